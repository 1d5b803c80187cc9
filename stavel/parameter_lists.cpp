// Occurrence lists, parameter names and value transfer.
#include "parameter_lists.h"

#include <cstdio>
#include <string_view>

#include "control_file.h"
#include "engine_state.h"

namespace stavel {

namespace {
// Connects each refined parameter number with the places in the model where it occurs.
// Build_Occurrence_Lists must run first: it flattens the decoded codes into the occ_ lists of
// Model, which the other functions walk up to n_occ. An occurrence's name is also its address,
// since Apply_Parameter_Values finds the target quantity by parsing it and
// Set_Refined_Quantity_Flags derives the engine's flags from its prefix. A changed name in these
// tables therefore has to be changed in both functions too. Array positions follow the slot or
// kind index of the codes, with entry 0 unused.
const char* const Global_Names[18] = {
    "",   "Scale_Factor", "zero_shift", "sycos",  "sysin",  "U",          "V",          "W",          "x",
    "Dg", "Dl",           "cell_a",     "cell_b", "cell_c", "cell_gamma", "diameter_a", "diameter_b", "num_layers"};
const char* const Atom_Names[6] = {"", "pos_x", "pos_y", "pos_z", "Biso", "Occ"};
const char* const Trans_Names[11] = {"",      "alpha", "tx",    "ty",    "tz",   "FW_11",
                                     "FW_22", "FW_33", "FW_12", "FW_31", "FW_23"};

// Number_At reads exactly two digits back, so the pair agrees for indices from 0 to 99.
std::string Two(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Slots after the 17 fixed ones hold the Chebyshev coefficients and then the background scales, so
// Model.n_cheb must be set before names are made. With n_cheb = 6, slot 20 is ChebCoeff_03 and
// slot 24 is Bkg_Scale_01.
std::string Global_Name(int slot) {
  if (slot <= 17) return Global_Names[slot];
  if (slot <= 17 + Model.n_cheb) return "ChebCoeff_" + Two(slot - 17);
  return "Bkg_Scale_" + Two(slot - 17 - Model.n_cheb);
}

// Reads up to two digits from a fixed position: in pos_x0312, position 5 gives 3 and position 7
// gives 12. A name that ends too early gives 0, which the callers' range checks reject.
int Number_At(const std::string& name, std::size_t from) {
  int v = 0;
  for (std::size_t i = from; i < from + 2 && i < name.size(); ++i)
    if (name[i] >= '0' && name[i] <= '9') v = 10 * v + (name[i] - '0');
  return v;
}
}  // namespace

// Scans all codes once per parameter, so that the occurrences of parameter 1 come first, then
// those of 2, and so on. When a parameter occurs several times, par_val and par_name keep the last
// occurrence added; Apply_Final_Parameters measures its shift from that value.
bool Build_Occurrence_Lists(int n_par) {
  int count = 0;
  bool full = false;
  auto add = [&](int p, float value, float mult, const std::string& name) {
    if (count >= Max_Occurrences) {
      full = true;
      return;
    }
    ++count;
    Model.occ_val[count] = value;
    Model.occ_code[count] = p;
    Model.occ_mult[count] = mult;
    Model.occ_name[count] = name;
    Model.par_val[p] = value;
    Model.par_name[p] = name;
  };
  for (int p = 1; p <= n_par && p <= Max_Occurrences; ++p) {
    for (int j = 1; j <= Codes.n_glob && j <= Max_Global_Slots; ++j)
      if (Codes.glb_code[j] == p) add(p, Codes.glb_val[j], Codes.glb_mult[j], Global_Name(j));
    for (int l = 1; l <= Model.n_unique_layers; ++l)
      for (int a = 1; a <= Model.layer_atom_count[l]; ++a)
        for (int k = 1; k <= 5; ++k)
          if (Codes.atom_code[k][l][a] == p)
            add(p, Codes.atom_val[k][l][a], Codes.atom_mult[k][l][a], Atom_Names[k] + Two(a) + Two(l));
    for (int i = 1; i <= Model.n_layers; ++i)
      for (int j = 1; j <= Model.n_layers; ++j)
        for (int k = 1; k <= 10; ++k)
          if (Codes.trans_code[k][j][i] == p)
            add(p, Codes.trans_val[k][j][i], Codes.trans_mult[k][j][i], Trans_Names[k] + Two(i) + Two(j));
  }
  Model.n_occ = count;
  if (full || n_par > Max_Occurrences) return Reader_Error("ERROR: more than 300 refined values in the control file");
  for (int c = 1; c <= count; ++c) Model.occ_mult_eng[c] = Model.occ_mult[c];
  return true;
}

// Expects one value per occurrence, not per parameter, with element 0 unused. A shorter span
// leaves the remaining quantities unchanged.
void Apply_Parameter_Values(std::span<const float> values) {
  for (int c = 1; c <= Model.n_occ && c < static_cast<int>(values.size()); ++c) {
    const float v = values[c];
    const std::string& n = Model.occ_name[c];
    auto is = [&](const char* text) { return n == text; };
    auto starts = [&](const char* text) { return n.rfind(text, 0) == 0; };
    // Short global names such as U or x are compared whole; prefix tests serve the names that
    // carry indices.
    if (is("Scale_Factor")) Model.ScaleF = v;
    else if (is("U")) Eng.pv_u = v;
    else if (is("V")) Eng.pv_v = v;
    else if (is("W")) Eng.pv_w = v;
    else if (is("x")) Eng.pv_x = v;
    else if (is("Dg")) Eng.pv_dg = v;
    else if (is("Dl")) Eng.pv_dl = v;
    else if (is("cell_a")) Eng.cell_a = v;
    else if (is("cell_b")) Eng.cell_b = v;
    else if (is("cell_c")) Eng.cell_c = v;
    else if (is("num_layers")) Eng.l_cnt = v;
    else if (is("diameter_a")) Eng.diameter_a = v;
    else if (is("diameter_b")) Eng.diameter_b = v;
    else if (is("zero_shift")) Model.zero_shift = v;
    else if (is("sycos")) Model.sycos = v;
    else if (is("sysin")) Model.sysin = v;
    else if (starts("cell_gamma")) Eng.cell_gamma = v * Eng.deg2rad;
    else if (starts("ChebCoeff_")) {
      const int k = Number_At(n, 10);
      if (k >= 1 && k <= Max_Chebyshev) Model.cheb_coeff[k] = v;
    } else if (starts("Bkg_Scale_")) {
      const int k = Number_At(n, 10);
      if (k >= 1 && k <= Max_Background_Patterns) Model.bgr_scale[k] = v;
    } else if (Eng.n_layers >= 1 && Eng.n_atom_types >= 1) {
      // The name gives atom then layer, while the table is indexed layer first. Positions are
      // stored multiplied by two pi, so a pos_x of 0.25 becomes about 1.571; the position argument
      // is the length of the prefix.
      auto atom = [&](std::size_t at, auto& table, double factor) {
        const int a = Number_At(n, at), l = Number_At(n, at + 2);
        if (a >= 1 && a <= Max_Layer_Atoms && l >= 1 && l <= Max_Layers) table[l][a] = v * factor;
      };
      // The name gives the layer left and then the layer entered, the reverse of the table's index
      // order: tz0102 sets Rz[2][1], the step from layer 1 to layer 2.
      auto trans = [&](std::size_t at, auto& table) {
        const int i = Number_At(n, at), j = Number_At(n, at + 2);
        if (i >= 1 && i <= Max_Layers && j >= 1 && j <= Max_Layers) table[j][i] = v;
      };
      if (starts("pos_x")) atom(5, Eng.atom_x, Eng.two_pi);
      else if (starts("pos_y")) atom(5, Eng.atom_y, Eng.two_pi);
      else if (starts("pos_z")) atom(5, Eng.atom_z, Eng.two_pi);
      else if (starts("Biso")) atom(4, Eng.atom_biso, 1.0);
      else if (starts("Occ")) atom(3, Eng.atom_occ, 1.0);
      else if (starts("alpha")) trans(5, Eng.alpha_ij);
      else if (starts("tx")) trans(2, Eng.Rx);
      else if (starts("ty")) trans(2, Eng.Ry);
      else if (starts("tz")) trans(2, Eng.Rz);
      else if (starts("FW_11")) trans(5, Eng.FW11);
      else if (starts("FW_22")) trans(5, Eng.FW22);
      else if (starts("FW_33")) trans(5, Eng.FW33);
      else if (starts("FW_12")) trans(5, Eng.FW12);
      else if (starts("FW_31")) trans(5, Eng.FW13);
      else if (starts("FW_23")) trans(5, Eng.FW23);
    }
  }
}

// Suppose a parameter moves from 0.20 to 0.25 and an occurrence at 0.5 has multiplier -1: it ends
// at 0.5 - 0.05 = 0.45. The shifts are added to occ_val while par_val stays put, so a second call
// would add them again.
void Apply_Final_Parameters(const quellix::Slot_Vector<float>& final_values) {
  const int n_par = Codes.n_par;
  quellix::Slot_Vector<float> shift(n_par, 0.0f);
  for (int k = 1; k <= n_par && k <= final_values.Last(); ++k) shift[k] = final_values[k] - Model.par_val[k];
  quellix::Slot_Vector<float> values(Model.n_occ, 0.0f);
  for (int c = 1; c <= Model.n_occ; ++c) {
    const int p = Model.occ_code[c];
    if (p >= 1 && p <= n_par) Model.occ_val[c] += Model.occ_mult_eng[c] * shift[p];
    values[c] = Model.occ_val[c];
  }
  Apply_Parameter_Values(values);
}

void Set_Refined_Quantity_Flags() {
  for (int c = 1; c <= Model.n_occ && c <= Max_Occurrences; ++c) {
    const std::string_view name = Model.occ_name[c];
    auto starts = [name](std::string_view text) { return name.substr(0, text.size()) == text; };
    // Among the names built here only tx, ty and tz begin with a plain t.
    if (starts("t") || starts("alpha")) Eng.ref_trans = true;
    if (starts("cell")) Eng.ref_cell = true;
    if (starts("alpha")) Eng.ref_alpha = true;
    if (starts("num")) Eng.ref_num = true;
    if (starts("Biso")) Eng.ref_biso = true;
    if (starts("FW") || starts("diameter")) Eng.ref_width = true;
    // Every quantity of the unbroadened spectrum: occupancies, uncertainty factors and layer
    // widths as well as the stacking, the cell, the layer count, positions and Biso.
    if (starts("t") || starts("alpha") || starts("num") || starts("Biso") || starts("pos") || starts("cell") ||
        starts("Occ") || starts("FW") || starts("diameter"))
      Eng.ref_struct = true;
  }
}

}  // namespace stavel
