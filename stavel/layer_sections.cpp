// LAYER sections and the fraction reader.
#include "layer_sections.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "control_file.h"
#include "engine_state.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace stavel {

namespace {
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  std::string w;
  while (in >> w && words.size() < 30) words.push_back(w.substr(0, 20));
  return words;
}

// Reads the ATOM line n (and the codes line after it) of layer type t.
bool Read_Layer_Atom(int n, int t, const std::string& rest) {
  const int a = Model.layer_atom_count[t] + 1;
  const std::vector<std::string> w = Words(rest);
  if (w.size() < 7) {
    Screen_Format("(3a,i3)", " => ERROR reading atomic parameters. Parameter missing in atom ",
                  w.size() > 1 ? w[1] : std::string(), " from layer ", t);
    return false;
  }
  if (a > Model_Max_Atoms) return Reader_Error("ERROR reading atomic parameters: more than 200 atoms in a layer");
  std::string message;
  float xyz[3];
  for (int c = 0; c < 3; ++c) {
    if (!Read_Real_Or_Fraction(w[2 + c], xyz[c], message)) {
      Screen_Line(std::string(quellix::strings::Trim_Right(message)));
      return false;
    }
    Codes.atom_val[1 + c][t][a] = xyz[c];
  }
  Model.atom_x[t][a] = xyz[0], Model.atom_y[t][a] = xyz[1], Model.atom_z[t][a] = xyz[2];
  Model.atom_label[t][a] = w[0].substr(0, 4);
  int number = 0;
  if (!Read_Integers(w[1], &number, 1) && Numbers_Unusable()) return Reader_Error("ERROR reading atomic parameters");
  Model.atom_no[t][a] = number;
  float biso = 0;
  const bool biso_read = Read_Reals(w[5], &biso, 1);
  Model.atom_biso[t][a] = biso;
  Codes.atom_val[4][t][a] = biso;
  float occ = 0;
  if (!Read_Real_Or_Fraction(w[6], occ, message)) {
    Screen_Line(std::string(quellix::strings::Trim_Right(message)));
    return false;
  }
  Model.atom_occ[t][a] = occ;
  Codes.atom_val[5][t][a] = occ;
  if (occ < 0.0f || occ > 1.0f)
    return Reader_Error("ERROR reading atomic parameters. Occupation must be between 0 and 1");
  if (!biso_read) return Reader_Error("ERROR reading atomic parameters");
  // The Debye-Waller factor exp(-B sin^2(theta) / lambda^2) of a negative B grows with the angle:
  // at sin(theta) = 1, the farthest any diffraction reaches, it must keep the squared structure
  // factors well within the numbers (exp(64)), or the pattern and the fit became NaN (B = -1e4).
  if (const double reach = 32.0 * static_cast<double>(Model.lambda1) * Model.lambda1;
      !std::isfinite(biso) || -static_cast<double>(biso) > reach)
    return Reader_Error("ERROR reading atomic parameters: the Biso " + w[5] + " of atom " + w[0] + " (line " +
                        std::to_string(n) + ") is below " +
                        std::string(quellix::strings::Trim_Blanks(
                            quellix::system::Write_Format("(f12.3)", static_cast<float>(-reach)))) +
                        ": exp(-B/lambda^2) overflows");
  float codes[5] = {};
  if (!Read_Codes_Line(n + 1, codes, 5)) return Reader_Error("ERROR reading atomic parameters refinement codes");
  for (int c = 0; c < 5; ++c) Codes.atom_mult[1 + c][t][a] = codes[c];
  Model.n_unique_layers = t;
  Model.layer_atom_count[t] = a;
  Model.high_z[t] = std::max(Model.high_z[t], xyz[2]);
  Model.low_z[t] = std::min(Model.low_z[t], xyz[2]);
  return true;
}

// A layer type is its LAYER line's place in the section, which the transitions and the sequences
// name: a line numbered otherwise (out of order, twice) is refused, where its number was passed
// over in silence. A line without a number keeps its place.
bool Layer_Number_Is_Its_Place(const std::string& rest, int place) {
  const std::vector<std::string> w = Words(rest);
  if (w.empty()) return true;
  int written = 0;
  if (Read_Integers(w[0], &written, 1)) {
    if (written == place) return true;
    return Reader_Error("ERROR: LAYER " + std::to_string(written) + " is the layer type " + std::to_string(place) +
                        " (layer types are numbered in the order of their LAYER lines)");
  }
  if (Numbers_Unusable()) return Reader_Error("ERROR reading the number of a LAYER line");
  return true;
}

}  // namespace

bool Read_Real_Or_Fraction(std::string_view word, float& value, std::string& message) {
  const std::string text(word.substr(0, 20));
  const std::size_t p = text.find('/');
  if (p == std::string::npos) {
    float v = 0;
    if (!Read_Reals(text, &v, 1)) {
      message = " Error reading a real number! ";
      return false;
    }
    value = v;
    return true;
  }
  float num = 0, den = 0;
  if (p == 0 || !Read_Reals(text.substr(0, p), &num, 1)) {
    message = " Error reading the numerator of a fraction! -> " + text.substr(0, p);
    return false;
  }
  const std::string rest(quellix::strings::Trim_Right(text.substr(p + 1)));
  if (rest.empty() || !Read_Reals(rest, &den, 1) || rest.find('/') != std::string::npos) {
    message = " Error reading the denominator of a fraction! -> " + rest;
    return false;
  }
  if (den == 0.0f) {
    // A zero denominator is no number.
    message = " Error reading the denominator of a fraction! -> " + rest;
    return false;
  }
  // Nor is a fraction beyond the numbers (1/1e-40), which went on as an infinity.
  if (!std::isfinite(num / den)) {
    message = " Error reading a fraction: " + text + " is no finite number";
    return false;
  }
  value = num / den;
  return true;
}

bool Read_Layer_Sections() {
  int first, last;
  Section_Range(Layer_Section, first, last);
  if (first > 0) --first;  // the section starts at its own LAYER line
  const int n_decl = Model.n_layers;
  for (int i = 0; i <= Model_Max_Layers; ++i) Model.l_unique[i] = false, Model.l_equal_to[i] = 0;
  int layers = 0, unique = 0, current = 0;
  bool lsym = false, atom = false;
  for (int n = first; n <= last && n >= 1; ++n) {
    if (Is_Comment_Line(Reader.file_lines[n])) continue;
    const Control_Line line = Split_Control_Line(Reader.file_lines[n]);
    if (line.keyword == "LAYER") {
      ++layers;
      if (layers > n_decl || layers > Model_Max_Layers) return Reader_Error("ERROR with the number of layer types.");
      const int i = layers;
      if (line.rest.find('=') == std::string::npos) {
        if (!Layer_Number_Is_Its_Place(line.rest, i)) return false;
        ++unique;
        current = unique;
        Model.fundamental_of[i] = unique;
        Model.l_unique[i] = true;
      } else {
        const std::vector<std::string> w = Words(line.rest);
        int j = 0, k = 0;
        if (w.size() < 3 || w[1] != "=" || !Read_Integers(w[0], &j, 1) || !Read_Integers(w[2], &k, 1))
          return Reader_Error("ERROR reading layer equivalencies");
        Model.l_unique[i] = false;
        Model.l_equal_to[i] = k;
        // Only an earlier layer type can be repeated (its atoms must have been read).
        if (k >= j || k < 1 || k >= i) {
          Screen_Format("(a,i0,a,i0,a)", " Layer ", j, " cannot be equal to layer ", k, ".");
          return false;
        }
        if (!Layer_Number_Is_Its_Place(line.rest, i)) return false;
        Model.fundamental_of[i] = Model.fundamental_of[k];
      }
      Model.n_unique_layers = unique;
      Reader.n_layers_eng = i;
    } else if (line.keyword == "LSYM") {
      if (current == 0) return Reader_Error("ERROR: error reading layer symmetry");
      if (line.rest.rfind("CENTROSYMMETRIC", 0) == 0) {
        Model.layer_sym_code[current] = 1;
      } else if (line.rest.rfind("NONE", 0) == 0) {
        Model.layer_sym_code[current] = 0;
      } else {
        return Reader_Error("ERROR: error reading layer symmetry");
      }
      lsym = true;
    } else if (line.keyword == "ATOM") {
      const int t = current;
      if (t == 0) return Reader_Error("ERROR reading atomic parameters");
      if (!Read_Layer_Atom(n, t, line.rest)) return false;
      atom = true;
      ++n;
    }
  }
  if (Model.n_layers != Reader.n_layers_eng) return Reader_Error("ERROR with the number of layer types.");
  if (!lsym || !atom) return Reader_Error("ERROR: layer symmetry or layer atomic parameters missing!");
  for (int t = 1; t <= Model.n_unique_layers; ++t) {
    if (Model.layer_sym_code[t] != 1) continue;
    if (-Model.low_z[t] > Model.high_z[t]) {
      Model.high_z[t] = -Model.low_z[t];
    } else if (Model.high_z[t] > -Model.low_z[t]) {
      Model.low_z[t] = -Model.high_z[t];
    }
  }
  return true;
}

}  // namespace stavel
