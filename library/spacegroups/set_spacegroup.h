// Building a complete space-group record from a number, a Hermann-Mauguin or Hall symbol,
// generators or a full operator list, and the intersection of several groups.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// Modes (first three characters, any case): "HMS" Hermann-Mauguin symbol, "HAL" Hall symbol,
// "ITC" the table of standard generators, "GEN" close the generators, "FIX" the generators are
// the whole reduced set. Without a mode the form of the text decides. The outcome is read from
// Symmetry_Error_Flag / Symmetry_Error_Text.
void Set_SpaceGroup(std::string_view symbol, Spg_Type& group, const std::vector<std::string>* generators = nullptr,
                    int count = -1, std::string_view mode = "", bool hall_preference = false);

// True when the texts are every operator of the group, each once, as the generator road ("GEN")
// reads them: each a valid operator whose translation lies on the grid of 1/24, modulo whole
// translations. That road closes them into the group itself: the group is then taken for them
// without that reading, and the current lattice is set as the reading sets it. False (and
// nothing set) for any other list, which has to be read: a part of the group, a list with
// repeats, another setting, a text the road refuses.
bool Operator_Texts_List_Group(const std::vector<std::string>& texts, const Spg_Type& group);

// Forgets every reading kept: the finished records of table rows read from their own Hall
// symbols and which rows were read, the readings of Hall symbols and the Wyckoff sets made, so
// that every group is built in full again, as at its first reading; a row is kept again at its
// second reading after this. Records built before keep what they hold.
void Forget_Built_Rows();

// The row (0-based) of the space-group table of a Hermann-Mauguin symbol as people and files
// write it: with or without blanks and underscores ("P21/c", "P 21/c", "P4_2/mnm"), in any case,
// with a setting suffix ":1", ":2", ":H" or ":R" or the database letters S (origin choice 1),
// Z (origin choice 2) and, after R groups, H or R (the axes), and the e-glide names of
// International Tables (Cmce, Cmme, Ccce, Aem2, Aea2). Without a suffix the table's default
// setting (origin choice 2, hexagonal axes). -1 when the table has no such setting.
int Find_HM_Setting(std::string_view symbol);

// The tabulated setting a group is in but for an origin shift: its row (0-based) and the shift p
// in 24ths of the edges with t = t' + (R - 1) p for every operator (R, t) of the group and (R, t')
// of the row, up to lattice translations; false when no row is.
bool Find_Tabulated_Origin_Shift(const Spg_Type& group, int& row, std::array<int, 3>& shift);
// Every tabulated setting the group is in but for an origin shift, in the order of the rows, each
// with one shift p as above (the others differ from it by shifts that keep the group).
struct Tabulated_Origin_Shift {
  int Row = -1;
  std::array<int, 3> Shift{};
};
std::vector<Tabulated_Origin_Shift> Find_Tabulated_Origin_Shifts(const Spg_Type& group);

// The group of the operators common to every given group.
void Intersect_Space_Groups(const std::vector<Spg_Type>& groups, Spg_Type& result);

}  // namespace quellix::spacegroups
