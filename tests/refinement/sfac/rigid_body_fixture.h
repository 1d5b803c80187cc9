// A rigid-body phase in a triclinic cell: a free atom with betas, a standard group, a TLS group
// keeping its centre of mass, a satellite of each (one with two reference atoms) and a
// Z-matrix group; X-ray species with f'' so that the Friedel mean differs from |F(h)|^2.
#pragma once

#include "../../common/temp_path.h"
#include "sf_fixture.h"
#include "sfac/refinement_molecules.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/rigid_body_sf.h"
#include "base/run_statistics.h"
#include "base/shell_state.h"

namespace rigid_test {

using namespace sfac_test;

struct Atom_Row {
  const char* label;
  const char* typ;
  int species;
  int kind;     // internal-coordinate kind: 0 spherical, 1 Cartesian, 2 cylindrical
  float p[17];  // positions 1..16 (entry 0 unused)
};

// The atoms in order; angles in radians, Z-matrix bond angles and torsions too.
inline const Atom_Row Rows[] = {
    {"O", "O", 1, 0, {0, 0.11f, 0.23f, 0.37f, 0.8f, 0.9f, 2, 0, 0, 0, 0, 0, 0.004f, 0.003f, 0.002f, 0.0005f, -0.0003f}},
    {"C1", "C", 2, 0, {0, 0, 0, 0, 0.6f, 1, 1, 0.4f, 1.1f, 0.5f, 0.7f, 0.2f, 0.3f, 0.4f, 0.2f, 0.3f, 0}},
    {"C2", "C", 2, 0, {0, 0, 0, 0, 0.7f, 1, 0, 0, 0, 1.45f, 1.2f, 0.5f, 0, 0, 0, 0, 0}},
    {"C3", "C", 2, 1, {0, 0, 0, 0, 0.7f, 0.8f, 0, 0, 0, 0.4f, -1.1f, 0.6f, 0, 0, 0, 0, 0}},
    {"C4", "C", 2, 2, {0, 0, 0, 0, 0.9f, 1, 0, 0, 0, 1.3f, 2.2f, -0.7f, 0, 0, 0, 0, 0}},
    {"N1", "N", 3, 0, {0, 0, 0, 0, 0.5f, 1, 5.01f, 1.3f, -0.6f, 0.4f, 0.3f, 0.9f, 0.7f, 0.1f, 0.6f, -0.4f, 0}},
    {"N2", "N", 3, 1, {0, 0, 0, 0, 0.5f, 1, 0, 0, 0, 1.1f, 0.3f, -0.5f, 0, 0, 0, 0, 0}},
    {"N3", "N", 3, 0, {0, 0, 0, 0, 0.6f, 1, 0, 0, 0, 1.5f, 2.0f, 1.7f, 0, 0, 0, 0, 0}},
    {"S1", "O", 1, 0, {0, 0, 0, 0, 0.8f, 1, 2.01f, 0, 0, 1.25f, 0.9f, 0.4f, 0, 0, 0, 0.7f, 3}},
    {"S2", "C", 2, 0, {0, 0, 0, 0, 0.8f, 1, 0, 0, 0, 1.6f, 2.1f, -1.2f, 0, 0, 0, 0, 0}},
    {"P1", "C", 2, 0, {0, 0, 0, 0, 0.7f, 1, 2.02f, 0, 0, 1.2f, 1.0f, 0.8f, 0, 0, 0, -0.3f, 7.08f}},
    {"P2", "O", 1, 2, {0, 0, 0, 0, 0.7f, 1, 0, 0, 0, 1.1f, 0.6f, 0.9f, 0, 0, 0, 0, 0}},
    {"Z1", "C", 2, 0, {0, 0, 0, 0, 0.6f, 1, 4, 0.9f, 0.2f, 0, 0, 0, 0.15f, 0.8f, 0.45f, 1.2f, 0}},
    {"Z2", "C", 2, 0, {0, 0, 0, 0, 0.6f, 1, 1, 0, 0, 1.5f, 0, 0, 0, 0, 0, 0, 0}},
    {"Z3", "N", 3, 0, {0, 0, 0, 0, 0.6f, 1, 1, 2, 0, 1.4f, 1.92f, 0, 0, 0, 0, 0, 0}},
    {"Z4", "O", 1, 0, {0, 0, 0, 0, 0.6f, 1, 3, 1, 2, 1.3f, 1.83f, 1.05f, 0, 0, 0, 0, 0}},
};
inline constexpr int N_Atoms = static_cast<int>(sizeof(Rows) / sizeof(Rows[0]));

// T, L, S (S22 is made dependent) of the TLS group, phase slots 98..118.
inline const float TLS_Values[21] = {0.012f,   0.015f,  0.010f,   0.002f,   -0.001f, 0.0015f,  0.0020f,
                                     0.0030f,  0.0025f, 0.0004f,  -0.0002f, 0.0003f, 0.0011f,  0.0f,
                                     -0.0007f, 0.0004f, -0.0003f, 0.0002f,  0.0005f, -0.0006f, 0.0001f};

// The phase (in "P -1" unless another symbol is given); reflections 1..n of pattern 1; the .ort file goes to a temporary name.
inline void Build_Phase(bool anomalous = true, const char* symbol = "P -1") {
  Reset_Store(8, 200);
  Set_Phase_Group(1, symbol, {7.1f, 8.3f, 9.2f}, {82.0f, 97.0f, 104.0f});
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 4;
  ph.Nat = N_Atoms;
  PCR.Nph = 1;
  PCR.NPATT = 1;
  const double ao[4] = {3.05, 2.29, 1.55, 0.87}, bo[4] = {13.3, 5.7, 0.32, 32.9};
  const double ac[4] = {2.31, 1.02, 1.59, 0.86}, bc[4] = {20.8, 10.2, 0.57, 51.7};
  const double an[4] = {12.2, 3.13, 2.01, 1.17}, bn[4] = {0.006, 9.89, 28.9, 0.58};
  Set_Species(1, ao, bo, 0.25, 8, 0.05f, anomalous ? 0.032f : 0.0f);
  Set_Species(2, ac, bc, 0.22, 6, 0.02f, anomalous ? 0.009f : 0.0f);
  Set_Species(3, an, bn, -11.5, 7, 0.03f, anomalous ? 0.018f : 0.0f);
  for (int i = 1; i <= N_Atoms; ++i) {
    const Atom_Row& r = Rows[i - 1];
    PCR_Atom_Type& a = PCR_Atoms[i];
    a = PCR_Atom_Type{};
    a.Atom = r.label;
    a.Typ = r.typ;
    a.Mag = r.kind;
    a.N_t = i == 1 ? 2 : 0;
    for (int k = 1; k <= 16; ++k) a.Atom_Par[k] = r.p[k];
    if (i == 1) a.Atom_Par[6] = 2.0f;
    SF_Data.Atom_Species(i, 1, 1) = r.species;
  }
  PCR_Phase_Type& pp = PCR_Phases[1];
  for (int k = 0; k < 21; ++k) {
    pp.PAR(98 + k, 1) = TLS_Values[k];
    pp.PAR_Aux(98 + k, 1) = 0.0f;
    pp.PAR_Code(98 + k, 1) = 0.0f;
  }
  Shell_Files.Names[1] = quellix::testing_support::Unique_Temp_Path("rigid_phase", "");
  Reset_Rigid_Body_Run();
  Run_Statistics.Current_Cycle = 1;
}

// F2 of reflection 1 with the set-up run again (as at a new cycle).
inline double F2(const Vec3f& h, int irf = 0) {
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Irf[1] = irf;
  Setup_Done_Flag.fill(0);
  SF_Setup_Done.Objects.fill(0);
  float v = 0.0f;
  const float s2 = 0.25f * 0.05f;  // a fixed s^2 keeps the form factors still
  Calc_RigidBody_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, v);
  return v;
}

}  // namespace rigid_test
