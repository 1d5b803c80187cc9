// The stacking-faults diffraction engine's module data: its own copy of the layer-stack model,
// the flags derived by the model checks, the per-rod work tables and the spectrum arrays.
//
// Numbering follows the engine's tables: layer types, distinct layers, atoms and sequence
// positions start at 1 (slot 0 unused). A real per-transition table t[j][i] describes the
// transition from layer type i to layer type j (j follows i); a complex stacking matrix
// M(i, j) holds the transition from i to j (row = preceding layer type).
#pragma once

#include <array>
#include <complex>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "system/one_based.h"

namespace stavel {

using Complex = std::complex<double>;

inline constexpr int Max_Layers = 20;        // layer types and distinct layers
inline constexpr int Max_Layer_Atoms = 200;  // atoms of one distinct layer
inline constexpr int Max_Atom_Types = 20;    // scattering species of a model
inline constexpr int Max_Sequence = 5000;    // layers of an explicit sequence
inline constexpr int Max_Spectrum = 200001;  // points of the powder spectrum
inline constexpr int Max_Pow_Digits = 10;    // binary digits of the finite-crystal exponent
inline constexpr int Centrosym = 1;          // layer_sym_code of a centrosymmetric layer

enum Radiation_Code { X_Ray = 0, Neutron = 1, Electron = 2 };

// A complex n x n block stored by columns with room for Max_Layers rows (the leading dimension
// handed to the matrix routines), 1-based.
using Complex_Matrix = quellix::Fixed_Table2<Complex, Max_Layers, Max_Layers>;

template <class T>
using Layer_Vector = quellix::Slots<T, Max_Layers>;
template <class T>
using Transition_Table = quellix::Slots<quellix::Slots<T, Max_Layers>, Max_Layers>;  // [j][i]
template <class T>
using Atom_Table = quellix::Slots<quellix::Slots<T, Max_Layer_Atoms>, Max_Layers>;  // [layer][atom]

struct Engine_State {
  // constants, set by Set_Engine_Constants
  double pi = 3.141592653589793;
  double two_pi = 6.283185307179586;
  double deg2rad = 3.141592653589793 / 180.0;
  double rad2deg = 180.0 / 3.141592653589793;

  // layer types and distinct layers
  int n_layers = 0;
  int n_fundamental = 0;
  Layer_Vector<int> fundamental_of{};
  Layer_Vector<int> layer_atom_count{};
  Layer_Vector<int> layer_sym_code{};
  Layer_Vector<bool> uniform_B{};
  Atom_Table<double> atom_x{}, atom_y{}, atom_z{};  // fractions; times 2 pi after Scale_Atom_Positions
  bool positions_scaled = false;                    // set by Scale_Atom_Positions
  Atom_Table<double> atom_biso{}, atom_occ{};
  Atom_Table<int> atom_type_of{};
  Atom_Table<int> atom_no{};
  Layer_Vector<double> high_z{}, low_z{};  // z extent of each distinct layer (fractions of c)
  // Names of the atoms, which name their types ([layer][atom]; texts kept on the heap).
  quellix::Slot_Vector<quellix::Slots<std::string, Max_Layer_Atoms>> atom_label =
      quellix::Slot_Vector<quellix::Slots<std::string, Max_Layer_Atoms>>(Max_Layers);
  Atom_Table<double> atom_hk_phase{};

  // scattering species
  int n_atom_types = 0;
  quellix::Slots<std::string, Max_Atom_Types> atom_type_name{};
  quellix::Slots<std::array<double, 9>, Max_Atom_Types> xray_coef{};  // a1 b1 a2 b2 a3 b3 a4 b4 c
  quellix::Slots<double, Max_Atom_Types> atomic_number{};
  quellix::Slots<double, Max_Atom_Types> neutron_length{};
  quellix::Slots<double, Max_Atom_Types> atom_sf{};
  quellix::Slots<bool, Max_Atom_Types> type_found{};
  std::string sfc_path;

  // radiation
  int radiation_code = X_Ray;
  double lambda = 1.5406, lambda2 = 0.0, ratio_lambda2 = 0.0;

  // layer cell (Angstrom, radians) and its reciprocal metric
  double cell_a = 1, cell_b = 1, cell_c = 1, cell_gamma = 3.141592653589793 / 2;
  double a0 = 1, b0 = 1, c0 = 1, d0 = 0, a0b0_root = 1, b0c0_root = 1, c0a0_root = 1;

  // transitions [j][i]: from i to j
  Transition_Table<double> alpha_ij{}, Rx{}, Ry{}, Rz{};
  Transition_Table<double> FW11{}, FW22{}, FW33{}, FW12{}, FW13{}, FW23{};
  Transition_Table<double> pair_factor{};
  Transition_Table<bool> trans_exists{}, fw_zero{};
  bool same_FW = false, all_FW_zero = true;
  double FW11_all = 0, FW22_all = 0, FW33_all = 0, FW12_all = 0, FW13_all = 0, FW23_all = 0;
  Layer_Vector<double> layer_prob{};

  // stacking
  bool recursive = true, infinite_stack = true, random_seq = false;
  float l_cnt = 1.0f;
  quellix::Slots<int, Max_Sequence> stack_sequence{};
  bool explicit_one_type = false, real_factors_only = false;
  quellix::Slots<int, Max_Pow_Digits> pow_bits{};
  int n_pow_digits = 0;

  // diffraction symmetry
  double tolerance = 0.01;
  int symm_code = -1;
  std::string symm_label = "UNKNOWN     ";
  int n_sym_trials = 0, h_trial_max = 0, k_trial_max = 0;
  double l_trial_max = 0, trial_angle_max = 0, threshold_intensity = 0, sym_deviation = 0;
  bool mirror_hl = false, mirror_kl = false, mirror_hhl = false;
  double wedge_h_start = 1, wedge_k_start = 0, wedge_h_end = 1, wedge_k_end = 0;
  double wedge_mult = 1, wedge_edge_weight = 1;
  bool wedge_edges_full = true, sad_symmetric = false;
  double phi_min = -3.141592653589793, phi_max = 3.141592653589793;

  // powder range and broadening
  double th2_min = 0, th2_max = 0, d_theta = 0;  // radians; d_theta is half the 2theta step
  int n_points = 0;
  int broad_type = 0;  // 0 none, 1 Gaussian, 2 Lorentzian, 3-5 pseudo-Voigt
  double FWHM = 0, pv_u = 0, pv_v = 0, pv_w = 0;
  float pv_x = 0, pv_dg = 0, pv_dl = 0, pv_gamma = 0;
  bool trim_origin = false;
  bool finite_lateral = false;
  double diameter_a = 0, diameter_b = 0, hk_width = 0;
  double width_table_step = 0, width_factor = 0;
  std::array<double, 201> width_table{};  // index 100 + i for i in -100..100
  bool l_step_valid = false;

  // refinement bookkeeping: the kinds of quantity refined (from the parameter names); GOSPEC
  // recomputes the spectrum when ref_struct is set; ref_width (uncertainty factors, layer
  // widths) re-runs the model checks, which build the tables these enter
  bool ref_trans = false, ref_cell = false, ref_alpha = false, ref_num = false, ref_biso = false;
  bool ref_struct = false, ref_width = false;
  int n_calls = 0;

  // per-rod and per-point work tables
  Complex_Matrix stack_mat_hk, hk_pair_phase, stack_mat, stack_mat_save, pow_acc, pow_tmp;
  quellix::Slots<Complex_Matrix, Max_Pow_Digits> pow_table{};
  quellix::Slots<int, Max_Layers> pivot_index{};
  double fw_hk_factor = 1;
  Complex psi_crystal{};

  // spectra, 1-based (index i belongs to theta = theta_min + (i - 1) d_theta)
  quellix::Slot_Vector<double> spectrum = quellix::Slot_Vector<double>(Max_Spectrum, 0.0);
  quellix::Slot_Vector<double> brd_spectrum = quellix::Slot_Vector<double>(Max_Spectrum, 0.0);

  // sharp reflections met by the powder spectrum
  struct Bragg_Entry {
    int h, k, l;
    float two_theta;
  };
  std::vector<Bragg_Entry> bragg;
  std::size_t bragg_capacity = 0;
};

// The engine's module data.
extern Engine_State Eng;

// Resets the module data to its start values.
void Reset_Engine();

// pi, 2 pi and the degree factors.
void Set_Engine_Constants();

// Screen lines of the engine (standard output unless a writer is installed).
void Screen_Line(std::string_view line);
void Set_Screen_Writer(std::function<void(std::string_view)> writer);

// Formats values through a Fortran-style format and writes the records as screen lines.
template <class... Args>
void Screen_Format(std::string_view format, const Args&... values);

// Rounds half away from zero.
inline long long Nint(double x) { return static_cast<long long>(x < 0 ? x - 0.5 : x + 0.5); }

}  // namespace stavel

#include "system/format_engine.h"

template <class... Args>
void stavel::Screen_Format(std::string_view format, const Args&... values) {
  std::string text = quellix::system::Write_Format(format, values...);
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    Screen_Line(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}
