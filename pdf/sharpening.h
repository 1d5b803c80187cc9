// The pairs whose peaks a phase's sharpening factor narrows, and their listing.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_model.h"
#include "system/one_based.h"

namespace pelgrin {

// Per phase (entry 0 unused): a flag (i, j) for each asymmetric-unit atom i and cell atom j, both
// from 1; read for the zero lattice translation only.
inline quellix::Slot_Vector<quellix::Table2<char>> Sharpened_Pair;

inline bool Is_Sharpened(int phase, int j, int i) {
  if (phase > Sharpened_Pair.Last()) return false;
  const auto& t = Sharpened_Pair[phase];
  return i >= 1 && i <= t.n1 && j >= 1 && j <= t.n2 && t(i, j) != 0;
}

// The factor of a sharpened pair at distance d: 1 - exp(-Sharpf d) for the model "EXPONENT",
// Sharpf otherwise; and its derivative by Sharpf.
double Sharpening_Factor(int phase, double d, double* derivative = nullptr);

// Marks the sharpened pairs of every phase by its mode (1 the pairs of its distance restraints,
// 2 its intramolecular distances, 3 every pair), matching cell atoms to their asymmetric-unit
// parents by index; with write, lists them in code + "_dist_sharp.out". Mode 1 writes its
// headings only when some phase has a distance restraint.
void Write_Distance_Restraints_List(const quellix::Slots<int, Max_Phases>& modes, std::string_view code, bool write);

// Distances between the asymmetric-unit atoms a < b of a phase, without symmetry.
void Calc_Intra_Distances(int phase, std::vector<float>& dist, int& n, std::vector<std::string>& lab1,
                          std::vector<std::string>& lab2);

}  // namespace pelgrin
