// STACKING and TRANSITIONS sections.
#include "stacking_sections.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "control_file.h"
#include "engine_state.h"
#include "layer_sections.h"

namespace stavel {

namespace {
// Reads how layers are stacked and how one layer type passes to the next, into Model and, for
// refinable values, Codes. The stacking reader picks a mode from the line after EXPLICIT or
// RECURSIVE and then takes the sequence or layer count that mode needs. The transitions reader
// fills matrices indexed by destination first and origin second, from LT and FW lines or from
// whole tables, and finally checks that the probabilities leaving a layer type add up to one.
// Layer types are checked against Model.n_layers, so that count has to be set beforehand.
std::string Adjusted_Upper(const std::string& s) {
  Control_Line c = Split_Control_Line(s);
  return c.upper;
}

// Returns at most 30 words, cut to 20 characters. Callers that test the number of words see this
// limited count.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  std::string w;
  while (in >> w && words.size() < 30) words.push_back(w.substr(0, 20));
  return words;
}

// The number of layers after a mode word: "RANDOM 200".
bool Count_After_Word(const std::string& line, float& count) {
  const std::vector<std::string> w = Words(line);
  if (w.size() < 2) return false;
  // Parsed into a copy, so count stays as it was when the word after the mode is not a number.
  float v = count;
  if (!Read_Reals(w[1], &v, 1)) return false;
  count = v;
  return true;
}

bool Valid_Type(int v) { return v >= 1 && v <= Model.n_layers; }
// Reads the explicit sequence of layer types on the lines after line m.
bool Read_Specific_Sequence(int m, int last) {
  int count = 0;
  // Line m holds the mode word itself, so the layer types start on the line below it and may run
  // to the end of the section.
  for (int q = m + 1; q <= last; ++q) {
    const std::vector<std::string> w = Words(Reader.file_lines[q]);
    for (const auto& word : w) {
      int v = 0;
      // A word that is not an integer ends its line, not the sequence, so text may follow the
      // numbers: "1 2 1 ! start" gives three layers. Numbers_Unusable separates this from numbers
      // that must be refused.
      if (!Read_Integers(word, &v, 1)) {
        if (Numbers_Unusable()) return Reader_Error("ERROR reading explicit layer sequence");
        break;
      }
      // Tested before the store, which increments count first: the sequence fills from index 1 to
      // Model_Max_Sequence.
      if (count >= Model_Max_Sequence)
        return Reader_Error("ERROR reading explicit layer sequence: more than 5000 layers");
      if (!Valid_Type(v)) return Reader_Error("ERROR reading explicit layer sequence: a layer type out of range");
      Model.stack_sequence[++count] = v;
    }
  }
  // The number of layers is not written in this mode; it is the number of types read.
  Model.l_cnt = static_cast<float>(count);
  return true;
}

// Reads the TABLE of line n (named by rest) from the lines after it; n becomes its last line.
bool Read_Probability_Table(const std::string& rest, int& n, int last, int nl, std::string& message) {
  static const char* const names[11] = {"", "A", "B", "C", "ALPHA", "FW11", "FW22", "FW33", "FW12", "FW13", "FW23"};
  std::string name = rest;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  int table = 0;
  for (int t = 1; t <= 10; ++t)
    if (name == names[t]) table = t;
  if (table == 0) return Reader_Error("ERROR reading transitions: unknown table " + name);
  Model.table_given[table] = true;
  // Translates the table number into the first index of Codes.trans_val, where the probability
  // comes first: ALPHA is table 4 but index 1, while A, B and C are 2 to 4. LT and FW lines store
  // under the same indices.
  static const int k_of[11] = {0, 2, 3, 4, 1, 5, 6, 7, 8, 9, 10};
  int row = 0;
  int q = n + 1;
  // Stops after nl rows. Comment lines between the rows do not count as rows.
  for (; q <= last && row < nl; ++q) {
    if (Is_Comment_Line(Reader.file_lines[q])) continue;
    ++row;
    const std::vector<std::string> w = Words(Reader.file_lines[q]);
    // Must come before the column loop, which indexes w up to nl - 1.
    if (static_cast<int>(w.size()) != nl)
      return Reader_Error("ERROR reading table of probabilities. Number of columns is not equal to n_layers.");
    for (int c = 1; c <= nl; ++c) {
      float v = 0;
      if (!Read_Real_Or_Fraction(w[c - 1], v, message)) {
        Screen_Line(message);
        return false;
      }
      auto& target = table == 1   ? Model.Rx
                     : table == 2 ? Model.Ry
                     : table == 3 ? Model.Rz
                     : table == 4 ? Model.alpha_ij
                     : table == 5 ? Model.FW11
                     : table == 6 ? Model.FW22
                     : table == 7 ? Model.FW33
                     : table == 8 ? Model.FW12
                     : table == 9 ? Model.FW13
                                  : Model.FW23;
      // A row is the origin and a column the destination, so the column is the first index. With
      // two types, a first ALPHA row "0.7 0.3" sets alpha_ij[1][1] to 0.7 and alpha_ij[2][1] to
      // 0.3.
      target[c][row] = v;
      Codes.trans_val[k_of[table]][c][row] = v;
    }
  }
  if (row < nl)
    return Reader_Error("ERROR reading table of probabilities. Number of columns is not equal to n_layers.");
  n = q - 1;
  return true;
}

}  // namespace

bool Read_Stacking_Section() {
  int first, last;
  Section_Range(Stacking_Section, first, last);
  // Clears the three explicit modes together, so that a mode from an earlier read does not remain
  // beside the new one.
  Model.random_stack = Model.semirandom_stack = Model.specific_stack = false;
  bool explicit_seen = false, recursive_seen = false;
  for (int n = first; n <= last && n >= 1; ++n) {
    if (Is_Comment_Line(Reader.file_lines[n])) continue;
    const Control_Line line = Split_Control_Line(Reader.file_lines[n]);
    // Finds the line that follows the keyword, stepping over at most one comment line, and leaves
    // its number in m. Past the end of the section it returns an empty string, which matches no
    // mode.
    auto mode_line = [&](int& m) -> std::string {
      m = n + 1;
      if (m <= last && Is_Comment_Line(Reader.file_lines[m])) ++m;
      return m <= last ? Adjusted_Upper(Reader.file_lines[m]) : std::string();
    };
    if (line.keyword == "EXPLICIT") {
      Model.explicit_seq = true;
      Model.l_cnt = 0;
      int m;
      const std::string mode = mode_line(m);
      if (mode.find("SPECIFIC") != std::string::npos) {
        Model.specific_stack = true;
        Model.infinite_stack = false;
        if (!Read_Specific_Sequence(m, last)) return false;
        // The explicit sequence took the remaining lines, so the loop ends here.
        n = last;
      } else if (mode.find("SEMIRANDOM") != std::string::npos) {
        Model.semirandom_stack = true;
        // A count of zero gets the same message as an absent one; the range test below deals with
        // the other values and, being negated, with nan.
        if (!Count_After_Word(mode, Model.l_cnt) || Model.l_cnt == 0.0f)
          return Reader_Error("ERROR :  Number of layers is missing");
        if (!(Model.l_cnt >= 1.0f && Model.l_cnt <= Model_Max_Sequence))
          return Reader_Error("ERROR :  Number of layers must lie between 1 and 5000");
        // Entry 17 is the number of layers. Its code is zero here; a recursive stack reads one
        // from the file instead.
        Codes.glb_val[17] = Model.l_cnt;
        Codes.glb_mult[17] = 0.0f;
        Model.infinite_stack = false;
        Model.random_sequence = true;
        Model.n_seq = 0;
        const int s = m + 1;
        const std::string seq = s <= last ? Adjusted_Upper(Reader.file_lines[s]) : std::string();
        if (s > last || Is_Comment_Line(seq)) {
          n = s;
          continue;
        }
        if (seq.rfind("SEQ", 0) != 0) {
          Screen_Line(" => ERROR : Layer explicit sequences missing");
          return false;
        }
        const std::vector<std::string> w = Words(seq);
        int v[4] = {};
        // The line is "SEQ i1 i2 t1 t2": first and last position, then the two layer types. The
        // word count is settled before w is indexed.
        bool read = w.size() >= 5;
        for (int c = 0; c < 4 && read; ++c) read = Read_Integers(w[1 + c], &v[c], 1);
        // The stretch i1..i2 lies inside the sequence and its two layers are layer types.
        if (!read || v[0] < 1 || v[1] < v[0] || v[1] > Model_Max_Sequence || !Valid_Type(v[2]) || !Valid_Type(v[3]))
          return Reader_Error("ERROR reading the SEQ line of a semi-random sequence");
        ++Model.n_seq;
        for (int c = 0; c < 4; ++c) Model.seq_last[1 + c] = v[c];
        Model.stack_sequence[v[0]] = v[2];
        // The two types alternate from the first position: "SEQ 3 6 1 2" puts types 1, 2, 1, 2 at
        // positions 3 to 6.
        for (int p = v[0] + 1; p <= v[1]; ++p) Model.stack_sequence[p] = ((p - v[0]) % 2 == 1) ? v[3] : v[2];
        n = s;
      } else if (mode.find("RANDOM") != std::string::npos) {
        Model.random_stack = true;
        if (!Count_After_Word(mode, Model.l_cnt) || Model.l_cnt == 0.0f)
          return Reader_Error("ERROR :  Number of layers is missing");
        if (!(Model.l_cnt >= 1.0f && Model.l_cnt <= Model_Max_Sequence))
          return Reader_Error("ERROR :  Number of layers must lie between 1 and 5000");
        Model.infinite_stack = false;
        Model.random_sequence = true;
        Codes.glb_val[17] = Model.l_cnt;
        Codes.glb_mult[17] = 0.0f;
        n = m;
      } else {
        return Reader_Error("ERROR reading explicit layer sequence");
      }
      explicit_seen = true;
    } else if (line.keyword == "RECURSIVE") {
      Model.recursive_stack = true;
      int m;
      const std::string count_line = mode_line(m);
      if (count_line.rfind("INFINITE", 0) == 0) {
        Model.infinite_stack = true;
        n = m;
      } else {
        float count = 0;
        // A count that cannot be read, or below one layer, would divide later.
        if (!Read_Reals(count_line, &count, 1) || !(count >= 1.0f))
          return Reader_Error("ERROR reading the number of layers in the crystal: at least one layer");
        Model.l_cnt = count;
        Codes.glb_val[17] = count;
        // From 1023 layers on the crystal is treated as infinite, though l_cnt and entry 17 keep
        // the written count.
        Model.infinite_stack = count >= 1023.0f;
        if (!Read_Codes_Line(m + 1, &Codes.glb_mult[17], 1))
          return Reader_Error("ERROR reading the refinement codes of the number of layers in the crystal");
        // Two lines were used here, the count and its codes, whereas INFINITE has no codes line.
        n = m + 1;
      }
      recursive_seen = true;
    }
  }
  if (!explicit_seen && !recursive_seen) return Reader_Error("ERROR: layer stacking parameters missing!");
  return true;
}

// Walks the layer pairs in file order, with i the origin and j the destination. LT lines carry no
// indices of their own, so their order decides which pair they describe.
bool Read_Transitions_Section() {
  int first, last;
  Section_Range(Transitions_Section, first, last);
  const int nl = Reader.n_layers_eng;
  // The first LT line raises j to 1. For two layer types, successive LT lines give the pairs
  // (1,1), (1,2), (2,1) and (2,2).
  int i = 1, j = 0;
  bool pair = false;
  std::string message;
  for (int n = first; n <= last && n >= 1; ++n) {
    if (Is_Comment_Line(Reader.file_lines[n])) continue;
    const Control_Line line = Split_Control_Line(Reader.file_lines[n]);
    if (line.keyword == "LT") {
      if (j == nl) {
        ++i;
        j = 1;
      } else {
        ++j;
      }
      // Stands before the stores below because i indexes the matrices.
      if (i > nl || i > Model_Max_Layers)
        return Reader_Error("ERROR reading transitions: more LT lines than pairs of layer types");
      const std::vector<std::string> w = Words(line.rest);
      float r[3] = {};
      for (int c = 0; c < 3; ++c) {
        // The probability is word 0 and the vector words 1 to 3. The size test comes first in the
        // condition, so a short line fails before w is indexed.
        if (static_cast<int>(w.size()) < 2 + c || !Read_Real_Or_Fraction(w[1 + c], r[c], message)) {
          Screen_Line(" => ERROR reading transition vectors coordinates");
          Screen_Line(message);
          return false;
        }
        Codes.trans_val[2 + c][j][i] = r[c];
      }
      Model.Rx[j][i] = r[0], Model.Ry[j][i] = r[1], Model.Rz[j][i] = r[2];
      float alpha = 0;
      if (w.empty() || !Read_Real_Or_Fraction(w[0], alpha, message)) {
        Screen_Line(" => ERROR reading layer probabilities");
        Screen_Line(message);
        return false;
      }
      Model.alpha_ij[j][i] = alpha;
      Codes.trans_val[1][j][i] = alpha;
      float codes[4] = {Codes.trans_mult[1][j][i], Codes.trans_mult[2][j][i], Codes.trans_mult[3][j][i],
                        Codes.trans_mult[4][j][i]};
      // The codes start from their current values, and a failed read is an error only when
      // Numbers_Unusable says so. Otherwise the transition is accepted, and the line is stepped
      // over in both cases.
      if (!Read_Codes_Line(n + 1, codes, 4) && Numbers_Unusable())
        return Reader_Error("ERROR reading the refinement codes of layer transitions");
      for (int c = 0; c < 4; ++c) Codes.trans_mult[1 + c][j][i] = codes[c];
      pair = true;
      ++n;
    } else if (line.keyword == "FW") {
      // An FW line describes the pair of the last LT line. Before the first one j is still 0 and
      // names no layer type.
      if (!pair) return Reader_Error("ERROR reading fats waller parameters: no LT line before the FW line");
      float fw[6] = {Model.FW11[j][i], Model.FW22[j][i], Model.FW33[j][i],
                     Model.FW12[j][i], Model.FW13[j][i], Model.FW23[j][i]};
      if (!Read_Reals(line.rest, fw, 6) && Numbers_Unusable())
        return Reader_Error("ERROR reading fats waller parameters");
      Model.FW11[j][i] = fw[0], Model.FW22[j][i] = fw[1], Model.FW33[j][i] = fw[2];
      Model.FW12[j][i] = fw[3], Model.FW13[j][i] = fw[4], Model.FW23[j][i] = fw[5];
      for (int c = 0; c < 6; ++c) Codes.trans_val[5 + c][j][i] = fw[c];
      float codes[6] = {};
      // Stricter than for LT: the codes start from zero and a failed read ends the section.
      if (!Read_Codes_Line(n + 1, codes, 6)) return Reader_Error("ERROR reading fats waller parameters");
      for (int c = 0; c < 6; ++c) Codes.trans_mult[5 + c][j][i] = codes[c];
      ++n;
    } else if (line.keyword == "TABLE") {
      if (!Read_Probability_Table(line.rest, n, last, nl, message)) return false;
      // Counting starts again at the first pair after a table, and an FW line then needs a new LT
      // line before it.
      i = 1;
      j = 0;
      pair = false;
    }
  }
  bool ok = true;
  // Sums over destinations for a fixed origin and goes on after a failure, so the layers that miss
  // the tolerance are reported together. Probabilities 0.7 and 0.2 give the sum 0.9 and fail; 0.7
  // and 0.3 pass.
  for (int t = 1; t <= Model.n_layers && t <= Model_Max_Layers; ++t) {
    float sum = 0.0f;
    for (int u = 1; u <= Model.n_layers && u <= Model_Max_Layers; ++u) sum += Model.alpha_ij[u][t];
    if (std::abs(sum - 1.0f) > 0.0001f) {
      Screen_Format("(a,i3,a)", " => Stacking probabilities from LAYER ", t, " do not sum  1.");
      Screen_Format("(a,f10.5)", " => The sum is ", sum);
      ok = false;
    }
  }
  return ok;
}

}  // namespace stavel
