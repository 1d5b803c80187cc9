// Where the coded items of the control-file model live: the value, code and number slots of
// the five families (atom parameters, propagation-vector components, magnetic-domain
// populations, profile and phase parameters, global parameters of a pattern).
#pragma once

#include <algorithm>
#include <cmath>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

// One coded value of the model.
struct Code_Item {
  float& value;
  float& code;
  float& number;  // the parameter number, a whole number held as a real
};

// A number slot read as an integer.
inline int Number_Of(float slot) { return static_cast<int>(slot); }

// Phases and patterns in use, within the model's room.
inline int Phases_In_Use() { return std::clamp(PCR.Nph, 0, PCR_Max_Phases); }
inline int Patterns_In_Use() { return std::clamp(PCR.NPATT, 0, PCR_Max_Patterns); }
inline int Atoms_Of(int phase) { return std::clamp(PCR_Phases[phase].Nat, 0, PCR_Max_Atoms); }
// Vectors of a phase within the room of its tables.
inline int Vectors_Of(int phase) { return std::clamp(PCR_Phases[phase].Nvk, 0, Max_Vector_Slots); }

inline Code_Item Atom_Item(int atom, int k) {
  PCR_Atom_Type& a = PCR_Atoms[atom];
  return {a.Atom_Par[k], a.Atom_Codes[k], a.Atom_Aux[k]};
}

inline Code_Item Kvector_Item(int phase, int vector, int component) {
  Magnetic_Phase_Model& m = PCR_Phases[phase].Magnetic;
  const std::size_t v = vector;
  const std::size_t c = component - 1;
  return {m.Kvec[v][c], m.Kvec_Code[v][c], m.Kvec_Par[v][c]};
}

inline Code_Item Profile_Item(int phase, int k, int pattern) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  return {ph.PAR(k, pattern), ph.PAR_Code(k, pattern), ph.PAR_Aux(k, pattern)};
}

inline Code_Item Global_Item(int k, int pattern) {
  PCR_Pattern_Type& p = PCR_Patterns[pattern];
  const std::size_t i = k;
  return {p.GLB[i], p.GLB_Code[i], p.GLB_Aux[i]};
}

// The magnetic-domain record of a phase, or none. A set that an earlier phase names too is
// that phase's: each record is walked once.
inline MagDom_Set_Type* Domain_Record(int phase) {
  const int set = PCR_Phases[phase].Magnetic.MagDom_Set;
  if (set < 1 || set > Max_Domain_Sets) return nullptr;
  for (int q = 1; q < phase; ++q)
    if (PCR_Phases[q].Magnetic.MagDom_Set == set) return nullptr;
  return &Magnetic_Domains.Sets[set];
}
inline int Domains_Of(const MagDom_Set_Type& d) { return std::clamp(d.N_Dom, 0, Max_Domains); }

inline Code_Item Domain_Item(MagDom_Set_Type& d, int domain, int component) {
  const std::size_t i = domain;
  const std::size_t c = component;
  return {d.Dom_Pop[i][c], d.Dom_Pop_Code[i][c], d.Dom_Pop_Par[i][c]};
}

// Calls f(item) for every item of every family, all phases and patterns in use whatever their
// flags: atoms of all phases (unless left out), then per phase its vectors and domains, then per
// pattern the profile parameters of every phase and the global parameters (the order does not
// matter to the callers).
template <class F>
void For_Every_Item(F&& f, bool with_atoms = true) {
  int offset = 0;
  for (int ph = 1; ph <= Phases_In_Use() && with_atoms; ++ph) {
    for (int a = offset + 1; a <= std::min(offset + Atoms_Of(ph), PCR_Max_Atoms); ++a)
      for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) f(Atom_Item(a, k));
    offset += Atoms_Of(ph);
  }
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
    for (int v = 1; v <= Vectors_Of(ph); ++v)
      for (int c = 1; c <= 3; ++c) f(Kvector_Item(ph, v, c));
    if (MagDom_Set_Type* d = Domain_Record(ph))
      for (int i = 1; i <= Domains_Of(*d); ++i)
        for (int c = 1; c <= 2; ++c) f(Domain_Item(*d, i, c));
  }
  for (int p = 1; p <= Patterns_In_Use(); ++p) {
    for (int ph = 1; ph <= Phases_In_Use(); ++ph)
      for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) f(Profile_Item(ph, k, p));
    for (int k = 1; k <= PCR_Max_Global_Parameters; ++k) f(Global_Item(k, p));
  }
}

}  // namespace tarnvale
