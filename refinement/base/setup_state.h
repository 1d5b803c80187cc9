// State of the run set-up that the set-up fills and the cycles read: per-pattern marks and
// working quantities, the calculation modes, the background-profile table, the chemical species of every pattern and the per-atom site data of every phase.
//
// Numbering as in the control-file model: pattern p (1..80), phase k (1..16) and atom i
// (1..830) index their own slots; entry 0 is unused.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "math/small_types.h"
#include "system/one_based.h"

namespace tarnvale {

inline constexpr int Setup_Max_Patterns = 80;
inline constexpr int Setup_Max_Phases = 16;
inline constexpr int Setup_Max_Atoms = 830;
inline constexpr int Max_Species = 30;

template <class T>
using Pattern_Slots = quellix::Slots<T, Setup_Max_Patterns>;

// Calculation modes: the cycle takes its special paths for 1, 5 and every mode of 10 or more.
inline constexpr std::array<const char*, 19> Calc_Mode_Names = {
    "CM_GENERAL",      "CM_NEUTRONS_N", "CM_NEUTRONS_NM", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
    "CM_XRAYS",        "CM_XRAYS_MIC",  "CM_XRAYS_RB",    "CM_PROFILEMATCH", "CM_GENERAL",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N", "PV_NEUTRONS_NM", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
    "PV_XRAYS",        "PV_XRAYS_MIC",  "PV_XRAYS_RB",    "PV_PROFILEMATCH"};

// Per pattern, what the set-up decided.
struct Setup_Pattern_State {
  bool Xray_Mark = false;             // X-ray job (0 or 2): geometry line, low-angle factor
  bool Background_From_File = false;  // the background is read from the pattern's .bac file
  int Anode = 0;                      // X-ray anode index 0..5 (0: no anode)
  int Calc_Mode = 0;                  // index into Calc_Mode_Names
  // Working quantities of the phase whose reflections are being built.
  quellix::Slots<float, 2> U{}, V{}, W{};  // per wavelength component 1, 2
  float X = 0.0f, Y = 0.0f;
  quellix::Mat3f Q{};  // cell-quadratic matrix, upper triangle
};

// One chemical species of a pattern: for X-rays and electrons Coeff(1..11) = a1 b1 a2 b2 a3 b3
// a4 b4 c f(0) Z; for magnetic species the seven coefficients of <j0> then <j2>, <j4>, <j6>.
struct Species_Type {
  std::string Name;             // [4]
  float Fp = 0.0f, Fpp = 0.0f;  // f' and f'' (X-rays); scattering length in Fp (neutrons)
  quellix::Slots<float, 60> Coeff{};
  int J0_Entry = 0;  // entry of a magnetic species in the <j0> table (1-based), 0 otherwise
};

struct Species_List_Type {
  int N = 0;
  quellix::Slots<Species_Type, Max_Species> Species;
};

// What the set-up decided for the run's patterns, phases and atoms.
struct Setup_State_Type {
  Pattern_Slots<Setup_Pattern_State> Setup_Patterns{};
  Pattern_Slots<Species_List_Type> Species_Lists{};

  // Species index of atom i in pattern p (negative: an object atom's associated species) and its
  // magnetic species index: tables (atom 0..Setup_Max_Atoms, pattern 1..Setup_Max_Patterns).
  quellix::Table2<int, 0, 1> Atom_Species = quellix::Table2<int, 0, 1>(Setup_Max_Atoms + 1, Setup_Max_Patterns);
  quellix::Table2<int, 0, 1> Atom_Mag_Species = quellix::Table2<int, 0, 1>(Setup_Max_Atoms + 1, Setup_Max_Patterns);
  // Objects (user-supplied form factors and magnetic models) met per phase.
  quellix::Slots<int, Setup_Max_Phases> Object_Atoms{};

  // Per atom (over all phases): site multiplicity, normalised occupation, covalent radius.
  quellix::Slots<int, Setup_Max_Atoms> Site_Multiplicity{};
  quellix::Slots<float, Setup_Max_Atoms> Site_Occupation{};
  quellix::Slots<float, Setup_Max_Atoms> Covalent_Radius{};
  // Per phase: factor of the first site (its normalised occupation, or of the first two atoms).
  quellix::Slots<float, Setup_Max_Phases> First_Site_Factor{};
  // Cell volume of phase k as used for pattern p, (k, p): [1] the volume (A^3), set from the phase's
  // cell for the pattern and renewed by each cycle's cell update, [2] its variance and [3] the
  // variance of the scale factor, both written by the cycle update.
  quellix::Slots<Pattern_Slots<quellix::Slots<float, 3>>, Setup_Max_Phases> PH_VOL{};

  // Additional background profiles: (i, c, p) is the value of point i (1..n1), profile c (1..n2),
  // pattern p (1..n3), made at the first pattern that needs them.
  quellix::Table3<float> Background_Profiles;

  // The (wavelength, flux) pairs of the fixed incident spectrum of each Laue pattern.
  Pattern_Slots<std::vector<std::pair<float, float>>> Fixed_Histogram{};

  // The numerical profile is read once per run.
  bool Numerical_Profile_Read = false;

  // The scale factors of pattern 1 that the set-up of a run without cycles rescaled (an
  // integrated-intensity phase far off), with the values read: the control file that run writes
  // gives them as read, the model it read.
  struct Read_Scale {
    int phase = 0, slot = 0;
    float value = 0.0f;
  };
  std::vector<Read_Scale> Scales_As_Read;
};

inline Setup_State_Type Setup_State;

inline int& Species_Of_Atom(int atom, int pattern) { return Setup_State.Atom_Species(atom, pattern); }
inline int& Mag_Species_Of_Atom(int atom, int pattern) { return Setup_State.Atom_Mag_Species(atom, pattern); }

// Puts every item above back to its start value (the start of each run).
void Reset_Setup_State();

}  // namespace tarnvale
