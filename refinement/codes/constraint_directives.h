// The constraint directives of a phase block: VARY and FIX on the phase name line and in the
// command lines (groups of codes, atoms by label), FIX_ (atoms by scattering type), SAME (one
// isotropic B per type) and DLIM (a value per pattern).
//
// Directive words are whole blank-separated words, matched with their case ("xyz", "b",
// "cell", "mxmymz"); labels follow an underscore in one word ("xyz_Fe1", "b_O2").
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvale {

// Room of each label list and of the FIX_ and SAME word lists.
inline constexpr std::size_t Max_Directive_Labels = 48;
inline constexpr std::size_t Max_Fix_Types = 10;
inline constexpr std::size_t Max_Same_Words = 20;

// Label lists of the VARY and FIX directives.
enum Directive_List { List_xyz, List_x, List_y, List_z, List_b };

// What the directives of one phase ask for.
struct Phase_Directives {
  bool Vary_xyz = false, Vary_Moments = false, Vary_B = false, Vary_Cell = false;
  bool Fix_xyz = false, Fix_Moments = false, Fix_B = false, Fix_Cell = false;
  float M_xyz = 0.0f, M_Moments = 0.0f;
  std::array<std::vector<std::string>, 5> Vary_Labels;  // by Directive_List, labels of 6 characters
  std::array<std::vector<std::string>, 5> Fix_Labels;
  std::vector<std::string> Fix_Types;   // FIX_: scattering types of 4 characters
  std::vector<std::string> Same_Words;  // SAME: pairs of type and value, 12 characters each
  std::vector<int> Same_Numbers;        // one parameter number per pair
};

// The DLIM directives of a text (the name line or a DLIM command line): each DLIM word is
// followed by a pattern number and a value, stored as the phase's DLIM for that pattern.
void Apply_DLIM_Directives(int phase, std::string_view text);

// The VARY and FIX directives of the phase name line and every command line of the phase (DLIM
// command lines applied too). SAME pairs take new parameter numbers from Maximum_Lcode and the
// signs of their values are blanked in the stored command line.
void Read_Phase_Directives(int phase, Phase_Directives& directives);

}  // namespace tarnvale
