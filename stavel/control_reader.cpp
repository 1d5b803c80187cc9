// Control-file read in section order, the model-to-engine copy and numbered output names.
#include "control_reader.h"

#include "calculation_section.h"
#include "control_file.h"
#include "experimental_section.h"
#include "engine_state.h"
#include "layer_sections.h"
#include "parameter_lists.h"
#include "section_readers.h"
#include "stacking_sections.h"
#include "system/units.h"

namespace stavel {

// The state is cleared before the file is opened, so nothing of an earlier control file survives,
// even when the new one cannot be read.
bool Read_Control_File(std::string_view file_name) {
  Reset_Layer_Stack_Model();
  Reader = Reader_State();
  Average = Average_Settings();
  Run = Run_Settings();
  if (!Read_File_And_Find_Sections(file_name)) return false;
  return Read_Sections();
}

// Nothing is reset here, unlike in Read_Control_File: the model, reader and run settings enter the
// section readers as the caller left them.
bool Read_Control_Lines() {
  Find_Sections();
  return Read_Sections();
}

bool Read_Sections() {
  Read_Title();
  auto failed = [] {
    Screen_Line(" => " + Reader.err_flts_mess);
    return false;
  };
  // The || chain stops at the first reader that returns false, so the message shown by failed() is
  // the one of that section and no later reader can replace it.
  if (!Read_Instrumental_Section() || !Read_Structural_Section() || !Read_Layer_Sections() ||
      !Read_Stacking_Section() || !Read_Transitions_Section() || !Read_Calculation_Section())
    return failed();
  // This test has to come after the chain above, because Run.calc_type must be settled before it
  // can decide whether experimental data are wanted; type 0 skips them.
  if (Run.calc_type != 0 && !Read_Experimental_Section()) return failed();
  // The order matters: decoding closes the gaps in the parameter numbers and sets Codes.n_par,
  // which the occurrence lists are then built from. A code of 21.0, for example, is 10 x 2 + 1:
  // parameter 2 with multiplier 1.
  if (!Decode_Refinement_Codes() || !Build_Occurrence_Lists(Codes.n_par)) return failed();
  // A least-squares run without a refined value still runs: its fit keeps the starting values.
  if (Run.calc_type == 4 && Model.n_occ == 0) Screen_Line(" => WARNING: No parameters are being refined!");
  return true;
}

// A one-way copy: a later change of the model reaches the engine only when this runs again.
void Model_To_Engine() {
  Eng.radiation_code = Model.radiation_code;
  Eng.broad_type = Model.broad_type;
  Eng.lambda = Model.lambda1;
  Eng.lambda2 = Model.lambda2;
  Eng.ratio_lambda2 = Model.ratio;
  Eng.cell_a = Model.cell_a;
  Eng.cell_b = Model.cell_b;
  Eng.cell_c = Model.cell_c;
  Eng.cell_gamma = Model.cell_gamma;
  // Cut and then padded to exactly 12 characters, the width Symmetry_Symbol also gives; "-1"
  // becomes "-1" and ten blanks.
  Eng.symm_label = Model.symm_text.substr(0, 12);
  Eng.symm_label.resize(12, ' ');
  Eng.symm_code = Model.symm_code;
  Eng.tolerance = Model.tolerance;
  Eng.n_layers = Model.n_layers;
  Eng.n_fundamental = Model.n_unique_layers;
  // The loops run over the full array sizes, not just n_layers, so entries left by a larger
  // earlier model are overwritten too.
  for (int i = 1; i <= Model_Max_Layers; ++i) {
    Eng.fundamental_of[i] = Model.fundamental_of[i];
    Eng.layer_sym_code[i] = Model.layer_sym_code[i];
    Eng.layer_atom_count[i] = Model.layer_atom_count[i];
    Eng.high_z[i] = Model.high_z[i];
    Eng.low_z[i] = Model.low_z[i];
    for (int a = 1; a <= Model_Max_Atoms; ++a) {
      Eng.atom_label[i][a] = Model.atom_label[i][a];
      Eng.atom_no[i][a] = Model.atom_no[i][a];
      Eng.atom_x[i][a] = Model.atom_x[i][a];
      Eng.atom_y[i][a] = Model.atom_y[i][a];
      Eng.atom_z[i][a] = Model.atom_z[i][a];
      Eng.atom_biso[i][a] = Model.atom_biso[i][a];
      Eng.atom_occ[i][a] = Model.atom_occ[i][a];
    }
    for (int j = 1; j <= Model_Max_Layers; ++j) {
      Eng.alpha_ij[j][i] = Model.alpha_ij[j][i];
      Eng.Rx[j][i] = Model.Rx[j][i];
      Eng.Ry[j][i] = Model.Ry[j][i];
      Eng.Rz[j][i] = Model.Rz[j][i];
      Eng.FW11[j][i] = Model.FW11[j][i];
      Eng.FW22[j][i] = Model.FW22[j][i];
      Eng.FW33[j][i] = Model.FW33[j][i];
      Eng.FW12[j][i] = Model.FW12[j][i];
      Eng.FW13[j][i] = Model.FW13[j][i];
      Eng.FW23[j][i] = Model.FW23[j][i];
    }
  }
  Eng.finite_lateral = Model.finite_lateral;
  Eng.recursive = Model.recursive_stack;
  Eng.infinite_stack = Model.infinite_stack;
  Eng.random_seq = Model.random_sequence;
  Eng.trim_origin = Model.skip_origin;
  Eng.l_cnt = Model.l_cnt;
  Eng.stack_sequence = Model.stack_sequence;
  Eng.diameter_a = Model.diameter_a;
  Eng.diameter_b = Model.diameter_b;
  Eng.pv_u = Model.U;
  Eng.pv_v = Model.V;
  Eng.pv_w = Model.W;
  Eng.pv_x = Model.x;
  Eng.pv_dg = Model.Dg;
  Eng.pv_dl = Model.Dl;
  Eng.th2_min = Run.th2_min;
  Eng.th2_max = Run.th2_max;
  Eng.d_theta = Run.d_theta;
  Eng.n_points = Run.n_points;
}

bool Make_Unique_File_Name(std::string_view name_in, std::string& name_out, std::string_view ext, bool overwrite) {
  std::string stem(name_in);
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  // The extension is that of the file name, never a "." of its directories.
  const std::size_t slash = stem.find_last_of("/\\");
  // First character of the bare file name. In "runs.v2/sample" the last dot is at 4 and from is 8,
  // so nothing is cut; in "runs.v2/sample.flts" the dot at 14 is cut.
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  if (std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot >= from) stem.erase(dot);
  std::string e(ext);
  while (!e.empty() && e.back() == ' ') e.pop_back();
  if (overwrite) {
    name_out = stem + e;
    return true;
  }
  // The number goes between stem and extension: with sample1.dat present, "sample" and ".dat" give
  // sample2.dat. The name is only tested, not created, so a second call before the file is written
  // returns the same name.
  for (int n = 1; n <= 999; ++n) {
    const std::string candidate = stem + std::to_string(n) + e;
    if (!quellix::system::File_Exists(candidate)) {
      name_out = candidate;
      return true;
    }
  }
  // 999 numbered names exist: there is no free name to give.
  Screen_Line(" => ERROR: no free name: " + stem + "1" + e + " to " + stem + "999" + e + " all exist.");
  return false;
}

}  // namespace stavel
