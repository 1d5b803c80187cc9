// CIF to control-file template.
#include "cif_template_mode.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "atoms/atom_types.h"
#include "calculation_section.h"
#include "control_reader.h"
#include "engine_state.h"
#include "flts_writer.h"
#include "layer_stack_model.h"
#include "structures/cif_atoms.h"
#include "structures/cif_reader.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "system/checked_files.h"

namespace stavel {

namespace {
// Converts a CIF structure into a control file. Run_CIF_Template_Mode checks the arguments, and
// Make_Template_From_CIF reads the cell and atoms, sorts the atoms into slices along c and fills
// Model and Run. The model is then passed to the engine and written under a name derived from the
// CIF file. Each failure prints one screen line and stops the conversion, through false inside the
// template step and exit status 1 outside it.
bool Refuse(const std::string& text) {
  Screen_Line(" => ERROR: " + text);
  return false;
}

// True when some line has the item as its first text after blanks or tabs. It only shows that the
// item is present; the value is left to the CIF reader.
bool Has_Item(const std::vector<std::string>& lines, const std::string& item) {
  for (const auto& l : lines) {
    const std::size_t p = l.find_first_not_of(" \t");
    if (p != std::string::npos && l.compare(p, item.size(), item) == 0) return true;
  }
  return false;
}
}  // namespace

bool Make_Template_From_CIF(const std::string& cif_file, int n_layers, float t) {
  if (n_layers < 1 || n_layers > Model_Max_Layers)
    return Refuse(quellix::system::Write_Format("(a,i0,a)", "the number of layer types (", n_layers,
                                                ") must lie between 1 and 20"));
  // Written as a negated comparison so that a NaN thickness is refused too.
  if (!(t > 0.0f) || !std::isfinite(t)) return Refuse("the layer thickness must be a positive fraction of c");
  std::ifstream in(cif_file);
  if (!in) return Refuse("the CIF file " + cif_file + " cannot be opened");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // getline removes only the line feed, so a file with CR LF line ends would keep a carriage
    // return at the end of each value.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  // Only these four are demanded because only they reach the model: the other two cell angles are
  // not carried over.
  for (const char* item : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_gamma"})
    if (!Has_Item(lines, item)) return Refuse("the CIF file " + cif_file + " gives no " + item);
  const int last = static_cast<int>(lines.size()) - 1;
  int first = 0;
  std::array<float, 6> cell{};
  quellix::structures::Read_CIF_Cell(lines, first, last, cell);
  // The atom search starts again from the top, since atoms may be listed anywhere in the file.
  first = 0;
  int n_atoms = 0;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Read_CIF_Atoms(lines, first, last, n_atoms, atoms);
  // Keeps the loop over the atoms inside the list even if the reported count is larger than the
  // list.
  n_atoms = std::min<int>(n_atoms, static_cast<int>(atoms.Atom.size()));
  if (n_atoms < 1) return Refuse("the CIF file " + cif_file + " lists no atom");

  // Up to here a refusal leaves Model and Run untouched. The reset has to come before the atoms
  // are sorted in, because the layer counts are incremented from what it leaves.
  Reset_Layer_Stack_Model();
  Run = Run_Settings();
  Model.title = " Template from CIF file: " + cif_file;
  Model.radiation_code = 0;
  Model.lambda1 = 1.54056f, Model.lambda2 = 1.54439f, Model.ratio = 0.5f;
  Model.broad_type = 3;
  Model.U = 0.004133f, Model.V = -0.007618f, Model.W = 0.006255f, Model.x = 0.018961f;
  Model.Dg = Model.Dl = 50000.0f;
  Model.skip_origin = true;
  Model.ScaleF = 1.0f, Model.Bckg_Level = 100.0f;
  Model.cell_a = cell[0], Model.cell_b = cell[1], Model.cell_c = cell[2];
  // The CIF gives gamma in degrees and the model holds it in radians.
  Model.cell_gamma = static_cast<float>(cell[5] * 3.141592653589793 / 180.0);
  Model.symm_text = "-1";
  Model.symm_code = 1;
  Model.n_layers = n_layers;
  Model.n_unique_layers = n_layers;
  Model.recursive_stack = Model.infinite_stack = true;
  for (int j = 1; j <= n_layers; ++j) {
    Model.l_unique[j] = true;
    Model.l_equal_to[j] = j;
    Model.fundamental_of[j] = j;
  }
  for (int a = 0; a < n_atoms; ++a) {
    const auto& at = atoms.Atom[a];
    const float z = at.X[2];
    for (int j = 1; j <= n_layers; ++j) {
      // Each slice includes its lower bound and excludes its upper one, so an atom on a boundary
      // belongs to one layer only: with t = 0.5, z = 0.5 goes to layer 2. Both bounds use the same
      // float product, so neighbouring slices meet exactly. An atom outside all the slices is left
      // out.
      if (!(static_cast<float>(j - 1) * t <= z && z < static_cast<float>(j) * t)) continue;
      const int m = ++Model.layer_atom_count[j];
      // Tested before anything is stored, so the atom arrays are never written past their last
      // slot.
      if (m > Model_Max_Atoms)
        return Refuse(quellix::system::Write_Format("(a,i0,a)", "layer ", j, " would hold more than 200 atoms"));
      std::string symbol = at.Chem.substr(0, 2);
      symbol.resize(4, ' ');
      Model.atom_label[j][m] = symbol;
      Model.atom_no[j][m] = m;
      Model.atom_x[j][m] = at.X[0], Model.atom_y[j][m] = at.X[1], Model.atom_z[j][m] = z;
      Model.atom_occ[j][m] = at.Occ;
      break;
    }
  }
  // The reference atom of each layer: the lowest one, the last of equal ones.
  quellix::Slot_Vector<std::array<float, 3>> ref(n_layers, {0.0f, 0.0f, 0.0f});
  // The reference positions are copied out first, because the loop after this one needs the
  // unshifted positions of two layers at once.
  for (int j = 1; j <= n_layers; ++j) {
    int best = 1;
    for (int m = 1; m <= Model.layer_atom_count[j]; ++m)
      if (Model.atom_z[j][m] <= Model.atom_z[j][best]) best = m;
    ref[j] = {Model.atom_x[j][best], Model.atom_y[j][best], Model.atom_z[j][best]};
  }
  for (int j = 1; j <= n_layers; ++j) {
    // Each layer is followed by the next with probability 1, and the last by the first. The first
    // index is the layer stacked on top and the second the one below.
    const int next = j < n_layers ? j + 1 : 1;
    Model.alpha_ij[next][j] = 1.0f;
    Model.Rx[next][j] = ref[next][0] - ref[j][0];
    Model.Ry[next][j] = ref[next][1] - ref[j][1];
    // The last step returns to layer 1 one cell higher, hence the added 1. With reference heights
    // 0.1 and 0.6 the steps are 0.5 and 0.1 - 0.6 + 1 = 0.5, so a full round climbs exactly one c.
    Model.Rz[next][j] = ref[next][2] - ref[j][2] + (j == n_layers ? 1.0f : 0.0f);
    for (int m = 1; m <= Model.layer_atom_count[j]; ++m) {
      // Positions become relative to the reference atom, which lands on the origin. The stacking
      // vectors above already carry the offset that is taken away here.
      Model.atom_x[j][m] -= ref[j][0], Model.atom_y[j][m] -= ref[j][1], Model.atom_z[j][m] -= ref[j][2];
      Model.high_z[j] = std::max(Model.high_z[j], Model.atom_z[j][m]);
      Model.low_z[j] = std::min(Model.low_z[j], Model.atom_z[j][m]);
    }
  }
  for (int k : {1, 2, 3, 4}) Model.table_given[k] = true;
  Run.calc_type = 0, Run.sim_type = 3;
  Run.th2_min_deg = 10.0f, Run.th2_max_deg = 120.0f, Run.d_theta_deg = 0.01f;
  // Equals (120 - 10) / 0.01 + 1. The count, the degree values and the radian values below
  // describe the same range and must be changed together.
  Run.n_points = 11001;
  Run.th2_min = 10.0 * 3.141592653589793 / 180.0;
  Run.th2_max = 120.0 * 3.141592653589793 / 180.0;
  Run.d_theta = 0.005 * 3.141592653589793 / 180.0;
  return true;
}

int Run_CIF_Template_Mode(const std::vector<std::string>& args) {
  // Needs at least one argument; the number of arguments is tested only for the two that follow.
  const std::string& cif = args[0];
  int n = 0;
  float t = 0.0f;
  std::vector<quellix::system::Format_Target> a1 = {n}, a2 = {t};
  // A '/' ends a number in free format: a thickness "1/3" was 1.
  for (std::size_t i = 1; i < std::min<std::size_t>(args.size(), 3); ++i)
    if (quellix::system::Slash_Hides_Values(args[i])) {
      Screen_Line(" => ERROR: a '/' ends the number of the argument " + args[i] +
                  ": give the number of layer types and the layer thickness as numbers, for example: stavel "
                  "structure.cif 2 0.5");
      return 1;
    }
  const bool n_read =
      args.size() > 1 && quellix::system::Read_List(args[1], std::span<const quellix::system::Format_Target>(a1)) == 0;
  const bool t_read =
      args.size() > 2 && quellix::system::Read_List(args[2], std::span<const quellix::system::Format_Target>(a2)) == 0;
  if (!n_read || !t_read) {
    Screen_Line(
        " => ERROR: a CIF file is converted with two more arguments: the number of layer types and the layer thickness");
    Screen_Line("    (a fraction of c), for example: stavel structure.cif 2 0.5");
    return 1;
  }
  if (!Make_Template_From_CIF(cif, n, t)) return 1;
  Screen_Line(" => Structure input file is read: " + cif);
  Model_To_Engine();
  const std::size_t slash = cif.find_last_of("/\\");
  // The dot is searched for after the last separator, so one in a directory name is not taken:
  // "dir.v1/quartz.cif" becomes "dir.v1/quartz.flts". It is the first dot that counts, so
  // "a.b.cif" gives "a.flts". Without a dot the whole name is the stem.
  const std::size_t dot = cif.find('.', slash == std::string::npos ? 0 : slash + 1);
  const std::string stem = cif.substr(0, dot);
  std::string name = stem + ".flts";
  // An existing control file is kept: the template takes the first free numbered name.
  if (quellix::system::File_Exists(name) && !Make_Unique_File_Name(stem, name, ".flts")) return 1;
  std::ofstream out(name);
  // The stream is closed as part of the test because buffered output can still fail to reach the
  // disk at that point.
  if (!out || !Write_Flts_File(Model, out) || !quellix::system::Close_Written_Stream(out, name)) {
    Screen_Line(" => ERROR: the file " + name + " cannot be written");
    return 1;
  }
  Screen_Line(" => Rureve input file is written: " + name);
  return 0;
}

}  // namespace stavel
