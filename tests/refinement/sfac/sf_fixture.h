// Small fixtures that fill the structure-factor store directly: a phase from a space-group
// symbol and a cell, atoms, scattering rows, and central differences of a routine's result.
#pragma once

#include <functional>
#include <string>

#include "metrics/cell.h"
#include "sfac/sf_common.h"
#include "spacegroups/set_spacegroup.h"

namespace sfac_test {

using namespace tarnvale;

template <class T>
void Make_Array(quellix::Slot_Vector<T>& a, int n) {
  a.Resize(n);
}
template <class T>
void Make_Array(quellix::Table2<T>& a, int n1, int n2) {
  a.Resize(n1, n2);
}

// Resets the store to one pattern of n reflections and the given number of refined parameters:
// the structure-factor store, the reflection run arrays, DERIV and the model switches.
inline void Reset_Store(int reflections = 4, int parameters = 40) {
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  // Atoms with a moment (N_t 1) in magnetic set or representation 1 unless a test says otherwise.
  for (PCR_Atom_Type& a : PCR_Atoms) {
    a = PCR_Atom_Type{};
    a.N_t = 1;
    a.Mag = 1;
  }
  for (auto* a : {&Refl_Arrays.ASFA, &Refl_Arrays.BSFA, &Refl_Arrays.FHASEN, &Refl_Arrays.FF})
    Make_Array(*a, reflections, 1);
  for (auto* a : {&Refl_Arrays.IHKL, &Refl_Arrays.MLT, &Refl_Arrays.IREFS}) Make_Array(*a, reflections, 1);
  Make_Array(Refl_Arrays.Mhv, 3, reflections);
  Make_Array(Refined_Params.DERIV, parameters);
  Make_Array(Refined_Params.SVALX, parameters);
  Make_Array(Pattern_Arrays.VAR, 64, 2);
  PCR.Cry = 0;
  PCR.Rpa = 0;
  PCR.Num_Refined = 0;
  PCR_Patterns[1].Nsc = 0;
  PCR_Patterns[1].Fou = 0;
  SF_Data.Size_Basis_Tables(48);
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
}

inline void Set_Cell(SF_Phase_Type& ph, Vec3f lengths, Vec3f angles) {
  quellix::metrics::Set_Cell_From_Parameters(lengths, angles, ph.Cell[1]);
  ph.Orth_Cr_cel = ph.Cell[1].Orth_Cr_cel;
}

// Phase 1 from a symbol: the reduced operators, Cen, Nlat and the group factors.
inline void Set_Phase_Group(int phase, const std::string& symbol, Vec3f lengths, Vec3f angles) {
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup(symbol, g);
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  ph.Nsym = g.Num_Reduced_Ops;
  ph.Cen = g.Centre_Code == 2 ? 2 : 1;
  ph.Nlat = g.Num_Centrings;
  ph.Ops.Resize(0);
  for (int s = 0; s < g.Num_Reduced_Ops; ++s) ph.Ops.Push_Back(g.Operators[s]);
  // A centre away from the origin (Centre_Code 0) is not in the reduced set: its images
  // x -> 2c - (R x + t) follow the reduced operators and the sum runs over both, with Cen 1.
  if (g.Centre_Code == 0) {
    for (int s = 0; s < g.Num_Reduced_Ops; ++s) {
      quellix::spacegroups::Symmetry_Operator_Type op = g.Operators[s];
      for (auto& row : op.Rotation)
        for (int& v : row) v = -v;
      for (int i = 0; i < 3; ++i) op.Translation[i] = 2.0f * g.Centre_Coord[i] - op.Translation[i];
      ph.Ops.Push_Back(op);
    }
    ph.Nsym = 2 * g.Num_Reduced_Ops;
  }
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, lengths, angles);
}

// Coefficient record of a species row: four Gaussians, c and Z; f' and f''.
inline void Set_Species(int row, const double* a, const double* b, double c, double z, float fp = 0, float fpp = 0) {
  auto& v = SF_Data.Patterns[1].FF_Val[row];
  for (int i = 0; i < 4; ++i) {
    v[1 + 2 * i] = static_cast<float>(a[i]);
    v[2 + 2 * i] = static_cast<float>(b[i]);
  }
  v[9] = static_cast<float>(c);
  v[11] = static_cast<float>(z);
  SF_Data.Patterns[1].Dfp[row] = fp;
  SF_Data.Patterns[1].Dfpp[row] = fpp;
}

// <j0> coefficients A a B b C c D of a magnetic row.
inline void Set_Magnetic_Row(int row, std::array<float, 7> c) {
  auto& v = SF_Data.Patterns[1].FF_Val[row];
  for (int i = 0; i < 7; ++i) v[1 + i] = c[i];
}

// Refines parameter k of atom iat as parameter n with multiplier mult.
inline void Refine(int iat, int k, int n, float mult = 1.0f) {
  PCR_Atoms[iat].Atom_Aux[k] = static_cast<float>(n);
  PCR_Atoms[iat].Atom_Codes[k] = mult;
  PCR.Num_Refined = std::max(PCR.Num_Refined, n);
}

// Central difference of value() with respect to xl(iat, k), the caches cleared between calls.
inline double Central_Difference(const std::function<double()>& value, int iat, int k, float step) {
  float& x = PCR_Atoms[iat].Atom_Par[k];
  const float x0 = x;
  const int saved = PCR.Num_Refined;
  PCR.Num_Refined = 0;
  x = x0 + step;
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  const double up = value();
  x = x0 - step;
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  const double down = value();
  x = x0;
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  PCR.Num_Refined = saved;
  return (up - down) / (2.0 * static_cast<double>(step));
}

// DERIV(n) after one call of value() with derivatives on.
inline double Analytic_Derivative(const std::function<double()>& value, int n) {
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  value();
  return Refined_Params.DERIV[n];
}

}  // namespace sfac_test
