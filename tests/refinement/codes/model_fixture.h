// A small control-file model for the tests of the codes: defaults, small run sizes with the run
// arrays made, and helpers that put phases and atoms in place.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "codes/refinement_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "strings/findfmt.h"

namespace codes_test {

using namespace tarnvale;

// One pattern, one phase, every code 0, MaxPARAM 60 and VALX made.
inline void Reset_Model(int max_param = 60, int patterns = 1, int phases = 1) {
  Deallocate_Dynamic_Arrays();
  PCR.NPATT = patterns;
  for (int p = 1; p <= PCR_Max_Patterns; ++p) PCR.Pattern_Refined[p] = p <= patterns ? 1 : 0;
  Init_PCR_Defaults();
  Reset_Phase_Model();
  PCR.Nph = phases;
  PCR.Aut = false;
  PCR.Num_Refined = 0;
  for (int ph = 1; ph <= phases; ++ph)
    for (int p = 1; p <= patterns; ++p) PCR_Phases[ph].Contrib[p] = 1;
  Run_Dimensions.MaxPOINT = 20;
  Run_Dimensions.MaxREFLX = 20;
  Run_Dimensions.MaxPARAM = max_param;
  Run_Dimensions.MaxOVERL = 20;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  Codes_Decoded = false;
  Maximum_Lcode = 0;
  quellix::strings::FindFMT_Error_Code = 0;
  quellix::strings::FindFMT_Messages = {};
}

// Appends an atom to the last phase that has atoms so far (phase `phase` must be the last one
// given atoms): its number among all atoms.
inline int Add_Atom(int phase, const std::string& label, const std::string& type, int n_t, float x, float y, float z,
                    float biso = 0.5f) {
  int offset = 0;
  for (int ph = 1; ph < phase; ++ph) offset += PCR_Phases[ph].Nat;
  const int n = offset + (++PCR_Phases[phase].Nat);
  PCR_Atom_Type& a = PCR_Atoms[n];
  a = PCR_Atom_Type{};
  a.Atom = label;
  a.Typ = type;
  a.N_t = n_t;
  a.Atom_Par[1] = x, a.Atom_Par[2] = y, a.Atom_Par[3] = z, a.Atom_Par[4] = biso, a.Atom_Par[5] = 1.0f;
  return n;
}

inline float VALX(int n) { return Refined_Params.VALX[n]; }

}  // namespace codes_test
