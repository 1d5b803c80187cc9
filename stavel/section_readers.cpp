// INSTRUMENTAL and STRUCTURAL sections of the control file.
#include "section_readers.h"

#include <cmath>

#include "control_file.h"
#include "engine_state.h"
#include "metrics/cell.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/trimming.h"

namespace stavel {

namespace {
// Fills the global Model, Average and Codes records from two line ranges of the control file. Both
// readers walk their range, split a line into keyword and rest, parse numbers into local arrays
// that start from defaults or current values, and then store them. Where refinement codes follow
// on the next line, the reader takes them at once and steps the loop index over that line. Flags
// collected on the way decide at the end whether the mandatory keywords were met; the SPGR and
// CALCAVERCELL helpers leave their results in Average.
bool Has_Word(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The profile's size terms divide the widths: they must be positive.
bool Sizes_Positive() { return Model.Dg > 0.0f && Model.Dl > 0.0f; }

// Reads the average space group from the written SPGR line.
bool Read_Average_Group(const std::string& written) {
  // Drops the four characters of the keyword. The size test matters because substr throws when the
  // start lies beyond the end of the string.
  std::string symbol = written.size() > 4 ? written.substr(4) : std::string();
  // Removes leading blanks; when nothing but blanks is left the whole text goes, since
  // find_first_not_of then returns npos.
  symbol.erase(0, symbol.find_first_not_of(' ') == std::string::npos ? symbol.size() : symbol.find_first_not_of(' '));
  // The cut to 20 characters comes before the search for '!', so a trailing comment counts towards
  // the 20. The blanks left in front of the '!' go last.
  symbol = symbol.substr(0, 20);
  if (std::size_t bang = symbol.find('!'); bang != std::string::npos) symbol.erase(bang);
  while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
  Average.aver_spg_symbol = symbol;
  // The error flag is global and is tested right after the call, so it is cleared first; otherwise
  // an earlier symbol's error would be blamed on this one.
  quellix::spacegroups::Reset_Error_Symmetry();
  quellix::spacegroups::Set_SpaceGroup(symbol, Average.aver_spg);
  if (quellix::spacegroups::Symmetry_Error_Flag) return Reader_Error("Error in space group symbol: " + symbol);
  Average.aver_spg_given = true;
  return true;
}

// Reads the CALCAVERCELL line n and its sequence of transitions; n becomes the sequence's line.
bool Read_Average_Steps(const std::string& rest, int& n) {
  Screen_Line(" => An average cell will be calculated at the end of the refinement.");
  int steps = 0;
  if (!Read_Integers(rest, &steps, 1))
    return Reader_Error("ERROR reading the number of transition vectors for calculating the average cell");
  // Checked before the vectors are read, because steps sets how many entries of aver_seq are
  // written and one more is added after them.
  if (steps < 1 || steps > Max_Average_Steps)
    return Reader_Error("ERROR reading the number of transition vectors for calculating the average cell: 1 to 31");
  Average.n_aver_seq = steps;
  int m = n + 1;
  // Passes over lines whose first nonblank character is '!'. A blank line ends the search and is
  // then read as the sequence. The bound is the end of the file, not the end of the section.
  while (m <= Reader.n_file_lines) {
    const std::string& s = Reader.file_lines[m];
    const std::size_t p = s.find_first_not_of(' ');
    if (p == std::string::npos || s[p] != '!') break;
    ++m;
  }
  // The test on m must stand first, as it keeps the index inside the file's lines. The entries are
  // stored from index 1.
  if (m > Reader.n_file_lines || !Read_Integers(Reader.file_lines[m], &Average.aver_seq[1], steps))
    return Reader_Error("ERROR reading the transition vectors for calculating the average cell");
  // Closes the sequence into a ring: with three steps 1 2 3, aver_seq[4] becomes 1, so the last
  // layer has a successor.
  Average.aver_seq[steps + 1] = Average.aver_seq[1];
  Average.calc_aver_cell = true;
  // The caller's loop adds one to n, so it goes on with the line after the sequence.
  n = m;
  return true;
}

}  // namespace

// Succeeds once a radiation, a wavelength and a broadening line have been accepted; ABERRATIONS is
// optional. Unlike the structural reader, it passes over unknown keywords without a warning.
bool Read_Instrumental_Section() {
  int first, last;
  Section_Range(Instrumental_Section, first, last);
  bool radiation = false, wavelength = false, broadening = false;
  for (int n = first; n <= last; ++n) {
    if (Is_Comment_Line(Reader.file_lines[n])) continue;
    const Control_Line line = Split_Control_Line(Reader.file_lines[n]);
    const std::string& k = line.keyword;
    if (k == "RADIATION") {
      if (Has_Word(line.rest, "X-RAY")) {
        Model.radiation_code = X_Ray;
      } else if (Has_Word(line.rest, "NEUTRON")) {
        Model.radiation_code = Neutron;
      } else if (Has_Word(line.rest, "ELECTRON")) {
        Model.radiation_code = Electron;
      } else {
        return Reader_Error("ERROR reading radiation type");
      }
      radiation = true;
    } else if (k == "WAVELENGTH") {
      // Tries three numbers, then two, then one. "1.5406 1.5444 0.5" sets both wavelengths and the
      // ratio; "1.5406" alone changes lambda1 and keeps the other two. Two readable numbers
      // without a third are refused, because a second wavelength needs its ratio.
      float v[3] = {Model.lambda1, Model.lambda2, Model.ratio};
      if (Read_Reals(line.rest, v, 3)) {
        Model.lambda1 = v[0], Model.lambda2 = v[1], Model.ratio = v[2];
      } else {
        float w[2] = {Model.lambda1, Model.lambda2};
        if (Read_Reals(line.rest, w, 2)) return Reader_Error("ERROR reading ratio");
        float one = Model.lambda1;
        if (!Read_Reals(line.rest, &one, 1)) return Reader_Error("ERROR reading wavelength instruction");
        Model.lambda1 = one;
      }
      // Written as a negated comparison so that nan is refused along with zero and negative
      // values.
      if (!(Model.lambda1 > 0.0f))
        return Reader_Error("ERROR reading wavelength instruction: the wavelength must be a positive number");
      wavelength = true;
    } else if (k == "ABERRATIONS") {
      float v[3] = {Model.zero_shift, Model.sycos, Model.sysin};
      if (!Read_Reals(line.rest, v, 3)) return Reader_Error("ERROR reading instrumental aberrations");
      Model.zero_shift = v[0], Model.sycos = v[1], Model.sysin = v[2];
      // Entries 2 to 4 of glb_val belong to the aberrations, and glb_mult uses the same indices
      // for their codes. The two arrays must stay in step.
      for (int s = 0; s < 3; ++s) Codes.glb_val[2 + s] = v[s];
      if (std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]) > 0.0001f) Average.aberrations = true;
      if (!Read_Codes_Line(n + 1, &Codes.glb_mult[2], 3))
        return Reader_Error("ERROR reading the refinement codes of the instrumental aberrations");
      // Nonzero codes switch the aberrations on even when the three starting values are zero.
      if (std::abs(Codes.glb_mult[2]) + std::abs(Codes.glb_mult[3]) + std::abs(Codes.glb_mult[4]) > 0.1f)
        Average.aberrations = true;
      // Steps over the codes line, which the loop would otherwise split as a keyword line.
      ++n;
    } else if (k == "PSEUDO-VOIGT") {
      Model.broad_type = 3;
      float v[6] = {Model.U, Model.V, Model.W, Model.x, Model.Dg, Model.Dl};
      if (!Read_Reals(line.rest, v, 6)) return Reader_Error("ERROR reading Pseudo-Voigt instruction");
      Model.U = v[0], Model.V = v[1], Model.W = v[2], Model.x = v[3], Model.Dg = v[4], Model.Dl = v[5];
      if (!Sizes_Positive()) return Reader_Error("ERROR reading Pseudo-Voigt instruction: Dg and Dl must be positive");
      // Entries 5 to 10 are U, V, W, x, Dg and Dl in this order; the Gaussian and Lorentzian
      // branch fills the same ones.
      for (int s = 0; s < 6; ++s) Codes.glb_val[5 + s] = v[s];
      if (Has_Word(line.rest, "TRIM")) Model.skip_origin = true;
      if (!Read_Codes_Line(n + 1, &Codes.glb_mult[5], 6))
        return Reader_Error("ERROR reading the refinement codes of the Pseudo-Voigt instruction");
      broadening = true;
      ++n;
    } else if (k == "GAUSSIAN" || k == "LORENTZIAN") {
      const bool gauss = k == "GAUSSIAN";
      Model.broad_type = gauss ? 4 : 5;
      // Four numbers (u v w size) or, as the program writes them, five (u v w x size).
      float v[5] = {Model.U, Model.V, Model.W, Model.x, 0.0f};
      float size;
      // Five numbers must be tried before four. In "0.1 -0.05 0.02 0.3 500" x is 0.3 and the size
      // 500; reading four first would take 0.3 for the size. With "0.1 -0.05 0.02 500" x keeps its
      // current value.
      if (Read_Reals(line.rest, v, 5)) {
        Model.U = v[0], Model.V = v[1], Model.W = v[2], Model.x = v[3];
        size = v[4];
      } else {
        float f[4] = {Model.U, Model.V, Model.W, gauss ? Model.Dg : Model.Dl};
        if (!Read_Reals(line.rest, f, 4)) return Reader_Error("ERROR reading Gaussian/Lorentzian instruction");
        Model.U = f[0], Model.V = f[1], Model.W = f[2];
        size = f[3];
      }
      // The size that the chosen shape does not use gets the constant Size_Not_Given, which has to
      // be positive to pass the check on both sizes below.
      if (gauss) {
        Model.Dg = size;
        Model.Dl = static_cast<float>(Size_Not_Given);
      } else {
        Model.Dl = size;
        Model.Dg = static_cast<float>(Size_Not_Given);
      }
      if (!Sizes_Positive())
        return Reader_Error("ERROR reading Gaussian/Lorentzian instruction: the size parameter must be positive");
      const float slots[6] = {Model.U, Model.V, Model.W, Model.x, Model.Dg, Model.Dl};
      for (int s = 0; s < 6; ++s) Codes.glb_val[5 + s] = slots[s];
      if (Has_Word(line.rest, "TRIM")) Model.skip_origin = true;
      float c[5] = {};
      if (!Read_Codes_Line(n + 1, c, 5))
        return Reader_Error("ERROR reading the refinement codes of the Gaussian/Lorentzian instruction");
      // The first four codes go to U, V, W and x. The fifth belongs to the size that was read:
      // entry 9 for a Gaussian, 10 for a Lorentzian. The unused size gets code zero.
      for (int s = 0; s < 4; ++s) Codes.glb_mult[5 + s] = c[s];
      Codes.glb_mult[gauss ? 9 : 10] = c[4];
      Codes.glb_mult[gauss ? 10 : 9] = 0.0f;
      broadening = true;
      ++n;
    }
  }
  if (!radiation || !wavelength || !broadening)
    return Reader_Error("ERROR: Radiation type, wavelength or UVW parameters missing!");
  return true;
}

bool Read_Structural_Section() {
  // With these bounds the loop does not run when the section has no start line, and the check at
  // the end then reports the required keywords.
  int first = 0, last = -1;
  {
    const int start = Reader.sect_line[Structural_Section];
    if (start > 0) {
      first = start + 1;
      // The section ends just before the layer section, or with the file when there is none. With
      // starts at 10 and 25 the range is 11 to 24.
      last = (Reader.sect_line[Layer_Section] > 0 ? Reader.sect_line[Layer_Section] : Reader.n_file_lines + 1) - 1;
    }
  }
  Average.n_orx_cmd = 0;
  Model.finite_lateral = false;
  bool cell = false, symm = false, count = false, width = false;
  for (int n = first; n <= last; ++n) {
    if (Is_Comment_Line(Reader.file_lines[n])) continue;
    const Control_Line line = Split_Control_Line(Reader.file_lines[n]);
    const std::string& k = line.keyword;
    if (k == "CELL") {
      float v[4] = {Model.cell_a, Model.cell_b, Model.cell_c, Model.cell_gamma};
      if (!Read_Reals(line.rest, v, 4)) return Reader_Error("ERROR reading cell parameters");
      // Each comparison is false for nan, so the negation refuses it too. Gamma is still in
      // degrees here.
      if (!(v[0] > 0.0f && v[1] > 0.0f && v[2] > 0.0f && v[3] > 0.0f && v[3] < 180.0f))
        return Reader_Error("ERROR reading cell parameters: a, b and c must be positive and gamma between 0 and 180");
      // The rods of reciprocal space, and the steps along them, grow with the edges.
      if (!(v[0] <= Max_Cell_Edge && v[1] <= Max_Cell_Edge && v[2] <= Max_Cell_Edge))
        return Reader_Error("ERROR reading cell parameters: a, b and c must not exceed 1000 A");
      Model.cell_a = v[0], Model.cell_b = v[1], Model.cell_c = v[2], Model.cell_gamma = v[3];
      for (int s = 0; s < 4; ++s) Codes.glb_val[11 + s] = v[s];
      // The conversion to radians comes after glb_val took its copy, so Codes keeps degrees and
      // Model radians: 120 is stored there as about 2.0944.
      Model.cell_gamma = static_cast<float>(Model.cell_gamma * 3.141592653589793 / 180.0);
      if (!Read_Codes_Line(n + 1, &Codes.glb_mult[11], 4))
        return Reader_Error("ERROR reading the refinement codes of the cell parameters");
      cell = true;
      ++n;
    } else if (k == "SYMM") {
      if (line.rest.empty()) return Reader_Error("ERROR reading the SYMM instruction");
      const std::size_t blank = line.rest.find(' ');
      Model.symm_text = line.rest.substr(0, blank);
      float tol = 1.0f;
      if (blank == std::string::npos || !Read_Reals(std::string_view(line.rest).substr(blank), &tol, 1)) {
        // A tolerance that cannot be read is 1; one written but unreadable (a word, nan, or a
        // number a '/' ends) with a word, where nan was 1 in silence.
        const std::string written = blank == std::string::npos
                                        ? std::string()
                                        : std::string(quellix::strings::Trim_Blanks(line.rest.substr(blank)));
        if (Numbers_Ended_By_Slash()) {
          Screen_Line(" => A '/' ends the numbers of \"" + Reader.slash_numbers + "\": the SYMM tolerance is 1");
          Reader.slash_numbers.clear();
        } else if (!written.empty()) {
          Screen_Line(" => The SYMM tolerance \"" + written + "\" cannot be read: the tolerance is 1");
        }
        Reader.not_finite_numbers.clear();
        tol = 1.0f;
      }
      // The tolerance is written in percent: the fallback of 1 becomes 0.01.
      Model.tolerance = tol * 0.01f;
      static const char* const words[] = {"-1",  "2/M(1)", "2/M(2)", "MMM",   "-3",   "-3M",
                                          "4/M", "4/MMM",  "6/M",    "6/MMM", "AXIAL"};
      // The code is the position in the table counted from one: "-1" gives 1, "MMM" 4 and "AXIAL"
      // 11. UNKNOWN gives -1, and a word not in the table leaves 0.
      Model.symm_code = 0;
      for (int c = 0; c < 11; ++c)
        if (Model.symm_text == words[c]) Model.symm_code = c + 1;
      if (Model.symm_text == "UNKNOWN") Model.symm_code = -1;
      symm = true;
    } else if (k == "NLAYERS") {
      int value = 0;
      if (!Read_Integers(line.rest, &value, 1)) return Reader_Error("ERROR reading number of layer types");
      if (value == 0) return Reader_Error("ERROR reading number of layer types. It can not be zero.");
      if (value < 1 || value > Model_Max_Layers)
        return Reader_Error("ERROR reading number of layer types. It must lie between 1 and 20.");
      Model.n_layers = value;
      count = true;
    } else if (k == "LWIDTH") {
      // An infinite width has no codes line, so n is not advanced and finite_lateral keeps the
      // false set before the loop.
      if (Has_Word(line.rest, "INFINITE")) {
        width = true;
        continue;
      }
      float v[2] = {Model.diameter_a, Model.diameter_b};
      const bool read = Read_Reals(line.rest, v, 2);
      Model.diameter_a = v[0], Model.diameter_b = v[1];
      Codes.glb_val[15] = v[0], Codes.glb_val[16] = v[1];
      Model.finite_lateral = true;
      // Tested before the read result, so a zero width gets its own message even when the other
      // number is unreadable.
      if (v[0] == 0.0f || v[1] == 0.0f)
        return Reader_Error("ERROR reading layer width parameters: width along a or b cannot be zero");
      if (!read) return Reader_Error("ERROR reading layer width parameters");
      if (!Read_Codes_Line(n + 1, &Codes.glb_mult[15], 2))
        return Reader_Error("ERROR reading the refinement codes of layer width parameters");
      width = true;
      ++n;
    } else if (k == "SPGR") {
      if (!Read_Average_Group(line.written)) return false;
    } else if (k == "AVERCELL") {
      float v[6] = {};
      if (!Read_Reals(line.rest, v, 6)) return Reader_Error("ERROR reading average cell parameters");
      for (int s = 0; s < 3; ++s) Average.aver_cell_par[s] = v[s], Average.aver_cell_ang[s] = v[3 + s];
      Average.aver_cell_given = true;
      quellix::metrics::Set_Cell_From_Parameters({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, Average.aver_cell);
    } else if (k == "CALCAVERCELL") {
      if (!Read_Average_Steps(line.rest, n)) return false;
    } else if (k == "ORX_CMD") {
      // Commands are stored from index 1, so the count is tested before it grows and then serves
      // as the index.
      if (Average.n_orx_cmd >= Max_Viewer_Commands) return Reader_Error("ERROR: more than 40 ORX_CMD lines");
      ++Average.n_orx_cmd;
      if (Has_Word(line.rest, "SEQ")) Average.orx_seq = true;
      // Drops the seven characters of the keyword and the blanks after it, and keeps at most 125
      // characters. A line with the keyword alone stores an empty command and still counts.
      std::string command = line.written.size() > 7 ? line.written.substr(7) : std::string();
      const std::size_t p = command.find_first_not_of(' ');
      command = p == std::string::npos ? std::string() : command.substr(p, 125);
      Average.orx_cmd[Average.n_orx_cmd] = command;
    } else {
      Screen_Line(" => WARNING! Unknown keyword: " + k);
    }
  }
  if (!cell || !symm || !count || !width)
    return Reader_Error("ERROR: cell parameters, Laue symmetry, number of layer types, or layers width missing!");
  return true;
}

}  // namespace stavel
