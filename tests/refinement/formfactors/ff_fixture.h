// A small store for the form-factor tests: one pattern, atoms with a model keyword and their
// orbital records, magnetic species rows, and central differences of a routine's output.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "sfac/magnetic_form_factors.h"
#include "base/run_arrays.h"
#include "spacegroups/set_spacegroup.h"

namespace ff_test {

using namespace tarnvale;

template <class T>
void Make_Array(quellix::Slot_Vector<T>& a, int n) {
  a.Resize(n);
}
template <class T>
void Make_Array(quellix::Table2<T>& a, int n1, int n2) {
  a.Resize(n1, n2);
}

inline void Reset_Store() {
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  for (PCR_Atom_Type& a : PCR_Atoms) a = PCR_Atom_Type{};
  for (auto& r : Form_Factor_Records.Multipole_Records) r = Multipole_Record{};
  PCR.Cry = 0;
  PCR.Num_Refined = 0;
  Reset_Form_Factor_Reports();
}

inline float& P(int iat, int k) { return PCR_Atoms[iat].Atom_Par[k]; }
inline void Refine(int iat, int k, int n) {
  PCR_Atoms[iat].Atom_Aux[k] = static_cast<float>(n);
  PCR_Atoms[iat].Atom_Codes[k] = 1.0f;
  PCR.Num_Refined = std::max(PCR.Num_Refined, n);
}

// Atom iat of keyword typ with orbital record iat (identity frame) and the given integers.
inline void Make_Model_Atom(int iat, const std::string& typ, std::array<int, 6> ints = {}) {
  PCR_Atom_Type& a = PCR_Atoms[iat];
  a.Typ = typ;
  a.Spc = iat;
  a.N_t = 4;
  Multipole_Record& r = Form_Factor_Records.Multipole_Records[iat];
  for (int i = 0; i < 6; ++i) r.Exponents[i + 1] = ints[i];
  r.Rotation = quellix::Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// Magnetic species row: A a B b C c D for <j0>, <j2>, <j4>, <j6>.
inline void Set_Magnetic_Row(int row, const std::array<std::array<float, 7>, 4>& c) {
  auto& v = SF_Data.Patterns[1].FF_Val[row];
  for (int g = 0; g < 4; ++g)
    for (int i = 0; i < 7; ++i) v[1 + 7 * g + i] = c[g][i];
}

inline void Set_Cell(int phase, quellix::Vec3f lengths, quellix::Vec3f angles) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  quellix::metrics::Set_Cell_From_Parameters(lengths, angles, ph.Cell[1]);
  ph.Orth_Cr_cel = ph.Cell[1].Orth_Cr_cel;
}

// Phase from a symbol: reduced operators, Cen, Nlat.
inline void Set_Phase_Group(int phase, const std::string& symbol, quellix::Vec3f lengths, quellix::Vec3f angles) {
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup(symbol, g);
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  ph.Nsym = g.Num_Reduced_Ops;
  ph.Cen = g.Centre_Code == 2 ? 2 : 1;
  ph.Nlat = g.Num_Centrings;
  ph.Ops.Resize(0);
  for (int s = 0; s < g.Num_Reduced_Ops; ++s) ph.Ops.Push_Back(g.Operators[s]);
  Set_Phase_Group_Factors(ph);
  Set_Cell(phase, lengths, angles);
}

// Central difference of value() with respect to xl(iat, k).
inline double Central_Difference(const std::function<double()>& value, int iat, int k, float step) {
  float& x = P(iat, k);
  const float x0 = x;
  x = x0 + step;
  const double up = value();
  x = x0 - step;
  const double down = value();
  x = x0;
  return (up - down) / (2.0 * step);
}

}  // namespace ff_test
