// Models of the stacking-faults engine built in memory for the tests, the capture of its
// screen lines and the reader of the committed reference tables.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction_symmetry.h"
#include "engine_routines.h"
#include "engine_state.h"
#include "layer_probabilities.h"
#include "model_checks.h"

namespace stavel_test {

using namespace stavel;

// Collects the engine's screen lines while alive.
struct Screen_Capture {
  std::vector<std::string> lines;
  Screen_Capture() {
    Set_Screen_Writer([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~Screen_Capture() { Set_Screen_Writer(nullptr); }
  bool Has(std::string_view text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
};

struct Atom {
  int type;
  double x, y, z, occ, biso;
};

// A fresh engine with the cell (Angstrom, degrees) and the radiation.
inline void Begin_Model(double a, double b, double c, double gamma_deg, int radiation = Neutron,
                        double lambda = 1.5406) {
  Reset_Engine();
  Set_Engine_Constants();
  Eng.cell_a = a;
  Eng.cell_b = b;
  Eng.cell_c = c;
  Eng.cell_gamma = gamma_deg * Eng.deg2rad;
  Eng.radiation_code = radiation;
  Eng.lambda = lambda;
  Set_Reciprocal_Metrics();
}

// An atom type with its neutron length and (optionally) its nine X-ray coefficients.
inline int Add_Atom_Type(const std::string& name, double b, std::vector<double> coef = {}, double z = 0) {
  int t = ++Eng.n_atom_types;
  Eng.atom_type_name[t] = name;
  Eng.neutron_length[t] = b;
  Eng.atomic_number[t] = z;
  for (std::size_t i = 0; i < coef.size() && i < 9; ++i) Eng.xray_coef[t][i] = coef[i];
  return t;
}

// A distinct layer and a layer type that uses it; returns the layer type.
inline int Add_Layer(const std::vector<Atom>& atoms, bool centro = false) {
  int u = ++Eng.n_fundamental;
  Eng.layer_atom_count[u] = static_cast<int>(atoms.size());
  Eng.layer_sym_code[u] = centro ? Centrosym : 0;
  for (std::size_t m = 0; m < atoms.size(); ++m) {
    const int j = static_cast<int>(m) + 1;
    Eng.atom_type_of[u][j] = atoms[m].type;
    Eng.atom_x[u][j] = atoms[m].x;
    Eng.atom_y[u][j] = atoms[m].y;
    Eng.atom_z[u][j] = atoms[m].z;
    Eng.atom_occ[u][j] = atoms[m].occ;
    Eng.atom_biso[u][j] = atoms[m].biso;
  }
  int i = ++Eng.n_layers;
  Eng.fundamental_of[i] = u;
  return i;
}

// Another layer type equal to an earlier distinct layer.
inline int Add_Layer_Type(int fundamental) {
  int i = ++Eng.n_layers;
  Eng.fundamental_of[i] = fundamental;
  return i;
}

struct Tensor {
  double c11 = 0, c22 = 0, c33 = 0, c12 = 0, c13 = 0, c23 = 0;
};

// The transition from layer type i to layer type j.
inline void Set_Transition(int i, int j, double alpha, double rx, double ry, double rz, Tensor c = {}) {
  Eng.alpha_ij[j][i] = alpha;
  Eng.Rx[j][i] = rx;
  Eng.Ry[j][i] = ry;
  Eng.Rz[j][i] = rz;
  Eng.FW11[j][i] = c.c11;
  Eng.FW22[j][i] = c.c22;
  Eng.FW33[j][i] = c.c33;
  Eng.FW12[j][i] = c.c12;
  Eng.FW13[j][i] = c.c13;
  Eng.FW23[j][i] = c.c23;
}

// The run's preparation: positions as phases, probabilities, pair factors and the checks.
inline bool Prepare_Model() {
  Scale_Atom_Positions();
  if (!GET_G()) return false;
  Set_Layer_Pair_Factors();
  bool ok = true;
  OPTIMZ("test.flts", ok);
  return ok;
}

// The lines of a committed reference table that are not comments, split into words.
inline std::vector<std::vector<std::string>> Read_Reference(const std::string& name) {
  std::ifstream file(std::string(TARNVALE_TEST_DATA) + "/stavel/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    std::string w;
    while (words >> w) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}

// The two-layer neutron model of scripts/reference/make_stavel_reference.py.
inline void Build_Two_Layer_Model() {
  Begin_Model(3.0, 3.2, 6.0, 100.0, Neutron);
  int t1 = Add_Atom_Type("A", 5.8), t2 = Add_Atom_Type("B", -3.7), t3 = Add_Atom_Type("C", 9.4);
  Add_Layer({{t1, 0.0, 0.0, 0.0, 1.0, 0.0}, {t2, 0.3, 0.1, 0.2, 0.8, 0.5}});
  Add_Layer({{t3, 0.5, 0.5, 0.1, 1.0, 1.0}});
  Set_Transition(1, 1, 0.7, 0.0, 0.0, 1.0);
  Set_Transition(1, 2, 0.3, 0.5, 0.0, 1.1, {0.02, 0.03, 0.01, 0.005, 0.004, -0.003});
  Set_Transition(2, 1, 0.6, 0.2, 0.3, 0.9);
  Set_Transition(2, 2, 0.4, 0.0, 0.5, 1.0);
  Eng.symm_code = 1;
  Eng.symm_label = Symmetry_Symbol(1);
}

}  // namespace stavel_test
