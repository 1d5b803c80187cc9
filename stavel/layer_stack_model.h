// The layer-stack model: the in-memory form of one stacking-faults control file (.flts), its
// refinement bookkeeping, the average-cell and viewer settings, and the reader's state.
//
// Tables are 1-based (slot 0 unused). Transition tables t[j][i] describe the transition from
// layer type i to layer type j; atom tables a[layer][atom] run over the unique layers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "system/one_based.h"

namespace stavel {

inline constexpr int Model_Max_Layers = 20;
// The longest cell edge of a layer, in A.
inline constexpr float Max_Cell_Edge = 1000.0f;
inline constexpr int Model_Max_Atoms = 200;
inline constexpr int Model_Max_Sequence = 5000;
inline constexpr int Max_Occurrences = 300;
inline constexpr int Max_Global_Slots = 56;  // 17 fixed + 24 Chebyshev + 15 pattern scales
inline constexpr int Max_Chebyshev = 24;
inline constexpr int Max_Background_Patterns = 15;
inline constexpr int Max_Viewer_Commands = 40;
inline constexpr int Max_Average_Steps = 31;
inline constexpr int Control_Line_Length = 132;
inline constexpr double Size_Not_Given = 100000.0;  // D_g or D_l of a profile without that term

template <class T>
using Model_Layer_Table = quellix::Slots<T, Model_Max_Layers>;
template <class T>
using Model_Atom_Table = quellix::Slots<quellix::Slots<T, Model_Max_Atoms>, Model_Max_Layers>;
template <class T>
using Model_Transition_Table = quellix::Slots<quellix::Slots<T, Model_Max_Layers>, Model_Max_Layers>;

struct Layer_Stack_Model {
  int radiation_code = 0;  // 0 X-ray, 1 neutron, 2 electron
  float lambda1 = 0, lambda2 = 0, ratio = 0;
  int broad_type = 0;                                        // 3 pseudo-Voigt, 4 Gaussian, 5 Lorentzian
  float cell_a = 0, cell_b = 0, cell_c = 0, cell_gamma = 0;  // gamma in radians
  float diameter_a = 0, diameter_b = 0;
  float zero_shift = 0, sycos = 0, sysin = 0;
  float U = 0, V = 0, W = 0, x = 0, Dg = 0, Dl = 0;
  float tolerance = 0.01f;
  float Bckg_Level = 0;
  std::string symm_text;
  float ScaleF = 1.0f;
  int n_layers = 0;
  float l_cnt = 0;
  int symm_code = 0;
  int n_unique_layers = 0, n_occ = 0, n_seq = 0, n_bgr_patt = 0, n_cheb = 0;
  bool recursive_stack = false, explicit_seq = false, finite_lateral = false, infinite_stack = false;
  bool skip_origin = false, bgr_patt = false, bgr_inter = false, bgr_cheb = false;
  quellix::Slot_Vector<quellix::Slots<std::string, Model_Max_Atoms>> atom_label =
      quellix::Slot_Vector<quellix::Slots<std::string, Model_Max_Atoms>>(Model_Max_Layers);
  quellix::Slots<std::string, Max_Background_Patterns> bgr_file{}, hkl_file{};
  Model_Layer_Table<int> layer_sym_code{};
  Model_Atom_Table<int> atom_no{};
  quellix::Slots<int, Model_Max_Sequence> stack_sequence{};
  Model_Layer_Table<int> fundamental_of{}, layer_atom_count{};
  quellix::Slots<int, Max_Occurrences> occ_code{};
  quellix::Slots<float, Max_Occurrences> occ_mult{};
  Model_Atom_Table<float> atom_x{}, atom_y{}, atom_z{}, atom_biso{}, atom_occ{};
  Model_Layer_Table<float> high_z{}, low_z{};
  Model_Transition_Table<float> alpha_ij{}, Rx{}, Ry{}, Rz{};
  Model_Transition_Table<float> FW11{}, FW22{}, FW33{}, FW12{}, FW23{}, FW13{};
  quellix::Slots<float, Max_Chebyshev> cheb_coeff{};
  quellix::Slots<float, Max_Background_Patterns> bgr_scale{};
  quellix::Slots<float, Max_Occurrences> occ_val{}, par_val{};
  quellix::Slots<std::string, Max_Occurrences> occ_name{};  // parameter name of each occurrence
  quellix::Slots<std::string, Max_Occurrences> par_name{};  // name of each parameter number
  quellix::Slots<float, Max_Occurrences> occ_mult_eng{};    // the engine's copy of the multipliers
  std::string title;
  Model_Layer_Table<bool> l_unique{};
  bool random_stack = false, semirandom_stack = false, specific_stack = false;
  bool random_sequence = false;            // the sequence is drawn at random (RANDOM, SEMIRANDOM)
  quellix::Slots<bool, 10> table_given{};  // TABLE blocks read: 1 A 2 B 3 C 4 ALPHA 5-10 FW11 FW22 FW33 FW12 FW13 FW23
  Model_Layer_Table<int> l_equal_to{};
  quellix::Slots<int, 4> seq_last{};
};

// Refinement bookkeeping: value, code (later multiplier) and parameter number of every
// refinable number. Global slots: 1 scale, 2-4 aberrations, 5-10 u v w x Dg Dl, 11-14 cell
// (gamma in degrees), 15-16 widths, 17 layer count, then Chebyshev terms and pattern scales.
struct Refinement_Bookkeeping {
  quellix::Slots<float, Max_Global_Slots> glb_val{}, glb_mult{};
  quellix::Slots<int, Max_Global_Slots> glb_code{};
  int n_glob = 17;
  // [value 1..5: x y z Biso occupancy][layer][atom]
  quellix::Slots<Model_Atom_Table<float>, 5> atom_val{}, atom_mult{};
  quellix::Slots<Model_Atom_Table<int>, 5> atom_code{};
  // [value 1..10: alpha Rx Ry Rz FW11 FW22 FW33 FW12 FW13 FW23][j][i]
  quellix::Slots<Model_Transition_Table<float>, 10> trans_val{}, trans_mult{};
  quellix::Slots<Model_Transition_Table<int>, 10> trans_code{};
  int n_par = 0;
};

// Average structure and viewer settings of the STRUCTURAL section.
struct Average_Settings {
  std::string aver_spg_symbol;
  quellix::spacegroups::Spg_Type aver_spg;
  bool aver_spg_given = false;
  std::array<float, 3> aver_cell_par{}, aver_cell_ang{};
  quellix::metrics::Cell_Type aver_cell;
  bool aver_cell_given = false;
  int n_aver_seq = 0;
  quellix::Slots<int, Max_Average_Steps + 1> aver_seq{};
  bool calc_aver_cell = false;
  int n_orx_cmd = 0;
  quellix::Slots<std::string, Max_Viewer_Commands> orx_cmd{};
  bool orx_seq = false;
  bool aberrations = false;
};

// The control file held as lines and the reader's error state.
struct Reader_State {
  quellix::Slot_Vector<std::string> file_lines;  // lines 1..n_file_lines, slot 0 unused
  int n_file_lines = 0;
  std::array<int, 9> sect_line{};  // TITLE INSTRUMENTAL STRUCTURAL LAYER STACKING TRANSITIONS CALCULATION EXPERIMENTAL
  bool err_flts = false;
  std::string err_flts_mess;
  int n_layers_eng = 0;  // LAYER blocks counted by the reader
  // The numbers of a read that a '/' ended ("0.5/2"), refused: the next reader error names them.
  std::string slash_numbers;
  // The text of the last read when it held a number that is not finite (nan, inf, 1e400): a
  // reader that takes an unreadable line for its defaults refuses it instead.
  std::string not_finite_numbers;
};

extern Layer_Stack_Model Model;
extern Refinement_Bookkeeping Codes;
extern Average_Settings Average;
extern Reader_State Reader;

// Clears the flags and every table of the model (texts blank, numbers zero).
void Reset_Layer_Stack_Model();

}  // namespace stavel
