// The run data that the structure-factor routines read and write: atoms, phases, scattering
// tables and reflection values, the per-phase cache flags and the rotation table of magnetic
// and displacement matrices.
//
// Numbering follows the refinement's: phases 1..16, patterns 1..80, atoms 1..830, atom
// parameters 1..64, operators 1..n, species rows 1..30; entry 0 of each array is unused.
// The set-up fills these records from the control-file model and the scattering set-up before
// the first cycle; the cycle updates the atom parameters between cycles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "magnetic/magnetic_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "system/one_based.h"
#include "base/run_arrays.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;

inline constexpr int SF_Max_Phases = 16;
inline constexpr int SF_Max_Patterns = 80;
inline constexpr int SF_Max_Atoms = 830;
inline constexpr int SF_Atom_Parameters = 64;
inline constexpr int SF_Max_Species = 30;
inline constexpr int SF_Max_Form_Points = 60;
inline constexpr int SF_Max_Operators = 384;
inline constexpr int SF_Max_Magnetic_Sets = 8;
inline constexpr int SF_Max_Basis = 12;
inline constexpr int SF_Max_Coefficients = 9;  // C1..C9 of an atom of a basis-function phase
inline constexpr int SF_Max_Representations = 9;
inline constexpr int SF_Max_Waves = 6;  // waves of a modulated atom in 64 parameters
inline constexpr int SF_Max_Mode_Number = 1800;
inline constexpr int SF_Max_Amplitudes = 1703;

// The atoms are the control-file model's (PCR_Atoms, PCR_Atom_Type): xl(iat, k) is Atom_Par(k);
// with the codes decoded, Atom_Codes(k) holds the multiplier xl_mult and Atom_Aux(k) the
// parameter number xl_npar.
inline float& xl(PCR_Atom_Type& a, int k) { return a.Atom_Par[k]; }
inline int Npar(const PCR_Atom_Type& a, int k) { return static_cast<int>(a.Atom_Aux[k]); }
inline float Mult(const PCR_Atom_Type& a, int k) { return a.Atom_Codes[k]; }

// A symmetry-mode record of the blocks V_MODES and M_MODES (vector) or O_MODES (scalar).
struct SF_Mode_Record {
  int Nm = 0;
  std::string Atm;    // atom label
  std::string Irrep;  // not read by the structure factors
  float Coeff = 1.0f;
  Vec3f V{};  // polarisation vector (vector modes); V[0] holds Occ_funct (scalar)
};

// A mode amplitude: value, refined-parameter number and the code's multiplier.
struct SF_Amplitude {
  float Value = 0.0f;
  int Npar = 0;
  float Mult = 0.0f;
};

// One phase.
struct SF_Phase_Type {
  std::string Title;
  int Jbt = 0, Isy = 0, Hel = 0;
  int Nat = 0, Nsym = 1, Cen = 1, Nlat = 1;
  int MagMat = 0, Ireps = 0, N_Bas = 0, DepMat = 0;
  int Lattice_Factor_Sq = 1;    // (Cen Nlat)^2, the factor of the squared structure factors
  float Lattice_Factor = 1.0f;  // Cen Nlat, the factor of the stored structure factors
  bool No_Atom_Codes = false, MAG_ONLY = false, SAVE_MAG_STRF = false;
  // Operators 1..n of the phase's list (entry 0 unused); operator 1 the identity. A phase whose
  // magnetic sum doubles its operators holds 2 Nsym of them, the second half the first combined
  // with the centre of symmetry.
  quellix::Slot_Vector<quellix::spacegroups::Symmetry_Operator_Type> Ops = [] {
    quellix::Slot_Vector<quellix::spacegroups::Symmetry_Operator_Type> ops(1);
    ops[1].Rotation = quellix::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return ops;
  }();
  // Cells of the phase per pattern (1..80) and the Cartesian-to-crystal matrix of the phase.
  quellix::Slots<quellix::metrics::Cell_Type, SF_Max_Patterns> Cell{};
  Mat3f Orth_Cr_cel{};
  // Magnetic matrices and displacement matrices (set 1..8, operator 1..384) as signed indices
  // into Point_Rotation_Table and their phases in cycles.
  std::vector<int> MagMat_Index, DepMat_Index;
  std::vector<float> MagMat_Phase, DepMat_Phase;
  // Time reversal of operators 1..Nsym, then (entry Nsym + 1) of the centre of symmetry.
  quellix::Slots<int, SF_Max_Operators + 1> Time_Rev{};
  quellix::Slots<int, SF_Max_Basis> Ci_Indicator{};
  int Rep_Offset = 0;  // representations of the preceding phases (rows of BASR/BASI)
  // Propagation vectors 1..Nvk (after the set-up appended the opposites when asked).
  int Nvk = 0;
  bool Minus_K_Added = false;
  int NK = 0;
  quellix::Slots<Vec3f, 2 * SF_Max_Operators> K{};
  quellix::Slots<int, 2 * SF_Max_Operators> K_Equiv_Minus_K{};
  quellix::Slots<int, 2 * SF_Max_Operators> Magnetic_K_Flag{}, Displacive_K_Flag{};
  // The Shubnikov group of a phase whose symmetry code is 2 (and of a symmetry-mode phase).
  quellix::magnetic::Magnetic_Space_Group_Type MGp;
  // Symmetry modes and their amplitudes (1..n_disp, then magnetic, then occupational).
  std::vector<SF_Mode_Record> V_MODES, M_MODES, O_MODES;
  int N_Disp_Amplitudes = 0, N_Mag_Amplitudes = 0, N_Occ_Amplitudes = 0;
  quellix::Slot_Vector<SF_Amplitude> Amplitudes = quellix::Slot_Vector<SF_Amplitude>(0);  // amplitudes 1..n
  bool Has_Occupational_Modes = false;
  // Per pattern switches of the phase.
  quellix::Slots<int, SF_Max_Patterns> Irf{}, Jtyp{}, ipow{};
  float Phase_SF_Norm = 1.0f;

  int& Mag_Index(int set, int op) { return MagMat_Index[set + 9 * op]; }
  float& Mag_Phase(int set, int op) { return MagMat_Phase[set + 9 * op]; }
  int& Dep_Index(int set, int op) { return DepMat_Index[set + 9 * op]; }
  float& Dep_Phase(int set, int op) { return DepMat_Phase[set + 9 * op]; }
  int Mag_Index(int set, int op) const { return MagMat_Index[set + 9 * op]; }
  float Mag_Phase(int set, int op) const { return MagMat_Phase[set + 9 * op]; }
  int Dep_Index(int set, int op) const { return DepMat_Index[set + 9 * op]; }
  float Dep_Phase(int set, int op) const { return DepMat_Phase[set + 9 * op]; }
  SF_Phase_Type()
      : MagMat_Index(9 * (SF_Max_Operators + 1), 1),
        DepMat_Index(9 * (SF_Max_Operators + 1), 1),
        MagMat_Phase(9 * (SF_Max_Operators + 1), 0.0f),
        DepMat_Phase(9 * (SF_Max_Operators + 1), 0.0f) {
    Time_Rev.fill(1);
  }
};

// The scattering tables of one pattern.
struct SF_Pattern_Tables {
  quellix::Slots<quellix::Slots<float, SF_Max_Form_Points>, SF_Max_Species> FF_Val{}, FF_X{};
  quellix::Slots<int, SF_Max_Species> FF_Npts{};
  quellix::Slots<float, SF_Max_Species> Dfp{}, Dfpp{};
  // Range data of the magnetic reflection list.
  float Zero_Shift = 0.0f, Range_Low = 0.0f, Range_High = 180.0f;
  std::vector<std::array<float, 2>> Excluded;
  int List_Integer = 0;
  float List_Real = 0.0f;
};

// The run-array entries of one reflection of one pattern that the routines read and write.
struct SF_Reflection_Ref {
  float& ASFA;
  float& BSFA;
  float& FHASEN;
  std::int32_t& IHKL;
  std::complex<float>* Mhv;  // the three complex components (MRx + i MIx, ...)
};

// The whole store: phases and scattering tables. Reflection values, DERIV and the global
// search's store are the run arrays; the switches Cry, Rpa, Num_Refined, Nsc and Fou are the
// control-file model's.
struct SF_Run_Data {
  // Phases 1..SF_Max_Phases (slot 0 unused).
  quellix::Slot_Vector<SF_Phase_Type> Phases = quellix::Slot_Vector<SF_Phase_Type>(SF_Max_Phases);
  // The scattering tables of patterns 1..n (slot 0 unused).
  quellix::Slot_Vector<SF_Pattern_Tables> Patterns = quellix::Slot_Vector<SF_Pattern_Tables>(2);
  // Atom_Species(iat, kind, pattern): atom 0..SF_Max_Atoms, kind 0..2 (1 nuclear, 2 magnetic),
  // pattern 0..n.
  quellix::Table3<int, 0, 0, 0> Species = quellix::Table3<int, 0, 0, 0>(SF_Max_Atoms + 1, 3, 3);
  // Basis functions BASR(c, b, r, s), BASI(c, b, r, s): component 0..3, basis function 0..12,
  // representation 0..9, operator 0..n.
  quellix::Table4<float, 0, 0, 0, 0> Bas_Real_Table, Bas_Imag_Table;
  int& Atom_Species(int iat, int kind, int pattern) { return Species(iat, kind, pattern); }
  SF_Reflection_Ref Refl(int pattern, int reflection) {
    return {Refl_Arrays.ASFA(reflection, pattern), Refl_Arrays.BSFA(reflection, pattern),
            Refl_Arrays.FHASEN(reflection, pattern), Refl_Arrays.IHKL(reflection, pattern),
            &Refl_Arrays.Mhv(1, reflection)};
  }
  float& Bas_Real(int c, int b, int r, int s) { return Bas_Real_Table(c, b, r, s); }
  float& Bas_Imag(int c, int b, int r, int s) { return Bas_Imag_Table(c, b, r, s); }
  // Sizes the per-pattern tables and species rows for the run's patterns.
  void Size(int patterns);
  void Size_Basis_Tables(int operators);
};

// The run's one store.
inline SF_Run_Data SF_Data;

// The per-phase set-up flags (1..16) of the structure factors.
struct SF_Setup_Done_Type {
  // Cache flags: the moment cache and the mode-built positions.
  quellix::Slots<int, SF_Max_Phases> Magnetic{};
  quellix::Slots<int, SF_Max_Phases> Modes{};
  // Flag of the object register (orientation matrices and dimension copies of the phase's object
  // atoms): cleared with the other two, so the cycle and every search evaluation rebuild the
  // objects from the current parameters.
  quellix::Slots<int, SF_Max_Phases> Objects{};
};

inline SF_Setup_Done_Type SF_Setup_Done;

// Entry |j| (1..36) of the rotation table of magnetic and displacement matrices: the 24 cubic
// then the 12 hexagonal proper rotations; a negative index is the negated matrix.
Mat3f Point_Rotation_Table(int j);

// Makes the phase's Lattice_Factor_Sq and Lattice_Factor from Cen and Nlat: (Cen Nlat)^2 and Cen Nlat, or Nlat^2
// and Nlat for a phase whose operators come with magnetic matrices or basis functions.
void Set_Phase_Group_Factors(SF_Phase_Type& phase);

}  // namespace tarnvale
