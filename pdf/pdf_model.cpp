// The keyword reader of Pelgrin: pattern and phase blocks of code.xtd into the PDF model.
#include "pdf_model.h"

#include <cmath>
#include <cstdlib>

#include "pdf_compute.h"
#include "phase_structure.h"
#include "run_state.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "structures/structure_dispatch.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace pelgrin {

namespace sys = quellix::system;
namespace st = quellix::structures;
namespace strs = quellix::strings;

namespace {

// A keyword line: the line without leading blanks (140 characters), its upper-case copy, the
// keyword and what follows the first word.
struct Keyword_Line {
  std::string line;   // case as written, leading blanks removed
  std::string upper;  // upper-case copy
  std::string key;
  std::string rest;        // upper-case text after the first word
  std::string rest_as_is;  // the same in the case written
};

Keyword_Line Split_Line(const std::string& raw, std::string_view block_prefix) {
  Keyword_Line k;
  std::string l = raw;
  std::size_t b = 0;
  while (b < l.size() && (l[b] == ' ' || l[b] == '\t')) ++b;
  l.erase(0, b);
  k.line = l.substr(0, std::min<std::size_t>(l.size(), 256));
  std::string cut = l.substr(0, std::min<std::size_t>(l.size(), 140));
  k.upper = strs::Make_Upper_Case(cut);
  const std::size_t blank = k.upper.find_first_of(" \t");
  k.key = k.upper.substr(0, blank);
  if (!block_prefix.empty() && k.key.rfind(block_prefix, 0) == 0) k.key = std::string(block_prefix);
  k.rest = blank == std::string::npos ? std::string() : std::string(strs::Trim_Line(k.upper.substr(blank + 1)));
  const std::size_t blank2 = k.line.find_first_of(" \t");
  k.rest_as_is = blank2 == std::string::npos ? std::string() : std::string(strs::Trim_Line(k.line.substr(blank2 + 1)));
  return k;
}

// Text up to the first "!", or when there is none the first "#".
std::string Cut_Comment(const std::string& text) {
  std::size_t at = text.find('!');
  if (at == std::string::npos) at = text.find('#');
  return std::string(strs::Trim_Line(text.substr(0, at)));
}

// A '/' before a number on a keyword line of numbers ends them there ("QMAX 25/2" was 25, "PDF_RANGE
// 0.5 0.01 20/2" a range to 20): true, with a line on the screen and in the listing saying that the
// keyword takes what it takes for numbers it cannot read.
bool Slash_Ends_Numbers(const Keyword_Line& k, std::string_view taken) {
  if (!sys::Slash_Hides_Values(Cut_Comment(k.rest))) return false;
  const std::string message =
      " => A '/' ends the numbers of " + k.key + ": " + std::string(taken) + ". Line read as: " + k.line;
  Screen(message);
  Listing(message);
  return true;
}

// A keyword line whose numbers cannot be read (a word, too few of them) takes what the keyword
// takes for them, as it did, and the screen and the listing now say so with the line, where it
// was taken without a word. A keyword written without numbers takes it in silence. Returns true.
bool Numbers_Not_Read(const Keyword_Line& k, std::string_view taken) {
  if (Cut_Comment(k.rest).empty()) return true;
  const std::string message =
      " => The numbers of " + k.key + " cannot be read: " + std::string(taken) + ". Line read as: " + k.line;
  Screen(message);
  Listing(message);
  return true;
}

// Values and uncertainties of a numeric keyword; undecodable numbers end the run.
int Numbers(const Keyword_Line& k, std::vector<float>& v, std::vector<float>& s) {
  v.assign(6, 0.0f);
  s.assign(6, 0.0f);
  int n = 0;
  strs::Get_Numbers_Sigma(k.rest, v, s, n);
  if (strs::String_Error_Flag) Stop_Program(strs::String_Error_Message + " Line read as: " + k.line);
  return n;
}

// The first value of a fitted keyword of the pattern (scale, damping, broadening): a finite
// number within a million, far beyond any the patterns need, so that the fit's sums stay finite.
float Fitted_Value(const Keyword_Line& k, std::vector<float>& v, std::vector<float>& s, float& sigma) {
  Numbers(k, v, s);
  if (!(std::fabs(v[0]) <= 1.0e6f))
    Stop_Program(k.key + " must be a finite number within 1.0E+06. Line read as: " + k.line);
  sigma = s[0];
  return v[0];
}

// The first word of a text that reads as a number but not as a finite one ("nan", "inf",
// "1e99"), or nothing.
std::string Word_Not_Finite(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" ,;\t", at);
    if (start == std::string::npos) break;
    std::size_t end = text.find_first_of(" ,;\t", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    char* stop = nullptr;
    const float v = std::strtof(word.c_str(), &stop);
    if (stop == word.c_str() + word.size() && !std::isfinite(v)) return word;
    at = end;
  }
  return {};
}

void Fail(bool& ok, std::string_view message) {
  st::Set_Error_Formats(message);
  ok = false;
}

void Read_Pattern_Block(int j, bool& ok) {
  PDF_Pattern_Type& pat = PDF_Patterns[j];
  std::vector<float> v, s;
  for (int l = Pattern_First_Line[j]; l < Pattern_First_Line[j + 1]; ++l) {
    const Keyword_Line k = Split_Line(XTD_Lines.Line[l - 1], "PATTERN_");
    if (k.key.empty() || k.key[0] == '!' || k.key[0] == '#') continue;
    if (k.key == "PATTERN_") {
      float w = 1.0f;
      constexpr std::string_view taken = "the weight is 1";
      if (Slash_Ends_Numbers(k, taken) || (sys::Read_List(k.rest, w) != 0 && Numbers_Not_Read(k, taken))) w = 1.0f;
      pat.Weight = w;
    } else if (k.key == "TITLE") {
      pat.Title = k.rest_as_is.substr(0, std::min<std::size_t>(k.rest_as_is.size(), 180));
    } else if (k.key == "JOBTYPE" || k.key == "RADIATION") {
      const char c = k.rest.empty() ? ' ' : k.rest[0];
      if (c == 'N') {
        pat.Radiation = 1;
        Screen(" => Neutrons Job ....");
      } else if (c == 'X') {
        pat.Radiation = 0;
        Screen(" => X-rays Job ....");
      } else {
        Fail(ok, "Unknown radiation type: " + std::string(strs::Trim_Line(k.rest_as_is.substr(
                                                  0, std::min<std::size_t>(k.rest_as_is.size(), 8)))));
        return;
      }
    } else if (k.key == "PDFGETFILE") {
      pat.Pdf_File = Cut_Comment(k.rest_as_is);
      if (pat.Pdf_File.empty()) pat.Pdf_File = "pdf_pattern.dat";
      Listing(" => Observed PDF patterns are taken from '" + pat.Pdf_File + "' file");
    } else if (k.key == "PDFFORMAT") {
      std::string f = k.rest_as_is;
      if (f.empty()) f = "pdfgui";
      pat.Pdf_Format = Cut_Comment(f);
      Listing(" => PDF pattern format is '" + pat.Pdf_Format + "'");
    } else if (k.key == "PDF_RANGE") {
      float a = 0, b = 0, c = 0;
      constexpr std::string_view taken = "the range is 0.1 to 20 in steps of 0.01";
      if (Slash_Ends_Numbers(k, taken) || (sys::Read_List(k.rest, a, b, c) != 0 && Numbers_Not_Read(k, taken))) {
        a = 0.1f;
        b = 0.01f;
        c = 20.0f;
      }
      // A step that is not positive or an empty range has no grid.
      if (!(b > 0.0f) || !(c > a) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        Stop_Program("PDF_RANGE needs Rmin < Rmax and a positive step. Line read as: " + k.line);
      const double np = std::floor((static_cast<double>(c) - a) / b + 1.02);
      if (np > 1.0e7) Stop_Program("PDF_RANGE gives more than 10000000 points. Line read as: " + k.line);
      // A step beyond the range leaves one point, where no G(r) can be compared.
      if (np < 2.0)
        Stop_Program("PDF_RANGE gives a single point: the step must not exceed Rmax - Rmin. Line read as: " + k.line);
      pat.Rmin = a;
      pat.Step = b;
      pat.Rmax = c;
      pat.Npts = static_cast<int>(np);
    } else if (k.key == "SCALE_FACTOR") {
      pat.Scale = Fitted_Value(k, v, s, pat.Sig_Scale);
    } else if (k.key == "DAMP") {
      pat.Qdamp = Fitted_Value(k, v, s, pat.Sig_Qdamp);
    } else if (k.key == "BROAD") {
      pat.Qbroad = Fitted_Value(k, v, s, pat.Sig_Qbroad);
    } else if (k.key == "QMAX") {
      float q = 0.0f;
      constexpr std::string_view taken = "QMAX is 0";
      if (Slash_Ends_Numbers(k, taken) || (sys::Read_List(k.rest, q) != 0 && Numbers_Not_Read(k, taken))) q = 0.0f;
      // No diffractometer measures beyond a few tens of inverse angstroms.
      if (!(q >= 0.0f && q <= 1000.0f))
        Stop_Program("QMAX must be a finite number from 0 to 1000 (1/angstrom). Line read as: " + k.line);
      pat.Qmax = q;
      pat.Qmax_Large = q > 3.0f;
    } else if (k.key == "MODIF") {
      float a = 0, b = 0, c = 0;
      pat.Modif_Given = true;
      constexpr std::string_view taken = "its values are 0.95 10 0";
      if (Slash_Ends_Numbers(k, taken) || (sys::Read_List(k.rest, a, b, c) != 0 && Numbers_Not_Read(k, taken))) {
        a = 0.95f;
        b = 10.0f;
        c = 0.0f;
      }
      pat.Modif = {a, b, c};
    } else if (k.key == "PATT_NOACTIVE") {
      Pattern_Active[j] = false;
    } else if (k.key == "GLOBAL_ITERATIONS") {
      int n = 1;
      float value = 1.0f;
      constexpr std::string_view taken = "one iteration is made";
      if (Slash_Ends_Numbers(k, taken) || (sys::Read_List(k.rest, value) != 0 && Numbers_Not_Read(k, taken)) ||
          !(value >= 1.0f) || value > 1.0e6f)
        value = 1.0f;
      n = static_cast<int>(value);
      Max_Global_Iter = n;
    } else if (k.key == "NO_WRITE_SIGMA") {
      No_Write_Sigma = true;
    } else if (k.key == "JUST_CALC") {
      Just_Calc = true;
    }
  }
  sys::Flush_Unit(Lun_Out);
}

namespace {

// The MODEL_SHARPF line of phase i (rest_of_line after the keyword): the model of the
// sharpening and the distances it applies to.
void Read_Sharpening_Model(const std::string& rest_of_line, int i) {
  std::vector<std::string> words;
  std::string rest = rest_of_line;
  std::size_t p = 0;
  while (p < rest.size()) {
    while (p < rest.size() && (rest[p] == ' ' || rest[p] == '\t')) ++p;
    if (p >= rest.size() || rest[p] == '!' || rest[p] == '#') break;
    std::size_t e = rest.find_first_of(" \t", p);
    if (e == std::string::npos) e = rest.size();
    words.push_back(rest.substr(p, e - p));
    p = e;
  }
  std::string model = words.empty() ? std::string() : words[0].substr(0, 10);
  if (model != "EXPONENT" && model != "FACTOR") model = "Factor";
  Sharp_Model[i] = model;
  int set = 4;
  if (words.size() >= 2) {
    if (words[1] == "RESTR_DIST") set = 1;
    else if (words[1] == "INTRA_DIST") set = 2;
    else if (words[1] == "ALL_DIST") set = 3;
  }
  Sharp_Dist_Set[i] = set;
  if (words.size() >= 3) Write_Dist_Sharp = true;
}

// The restraint file of phase i, read when named; false when its lines cannot be loaded.
bool Read_Restraint_File(const std::string& name, int i, bool& ok) {
  const std::size_t u = i;
  Restr_File[u] = name;
  NoRest_Angl[u] = false;
  NoRest_Dist[u] = false;
  if (name.empty()) {
    Restr_Active[u] = false;
  } else {
    Restr_Active[u] = true;
    Screen(" => Information on distance and angle restraints is in '" + name + "' file");
    if (!sys::File_Exists(name)) {
      Restr_Active[u] = false;
      Stop_Program("Restraint file: " + name + " Not Found!");
    }
    st::Reset_Error_Formats();
    st::Load_File_Lines(name, Restr_Lines[u]);
    if (st::Err_Formats) {
      Screen(st::Err_Formats_Mess);
      ok = false;
      return false;
    }
  }
  return true;
}

}  // namespace

void Read_Phase_Block(int i, bool& ok) {
  PDF_Phase_Type& ph = PDF_Phases[i];
  std::vector<float> v, s;
  for (int l = Phase_First_Line[i]; l < Phase_First_Line[i + 1]; ++l) {
    const Keyword_Line k = Split_Line(XTD_Lines.Line[l - 1], "PHASE_");
    if (k.key.empty() || k.key[0] == '!' || k.key[0] == '#') continue;
    if (k.key == "ORX_CMD") {
      // The commands go to the viewers as written: a distance there that is no finite number
      // would reach the scene and VESTA files.
      if (const std::string word = Word_Not_Finite(k.rest_as_is); !word.empty())
        Stop_Program("The viewer commands (ORX_CMD) hold a number that is not finite: " + word +
                     ". Line read as: " + k.line);
      if (N_ORX_Cmd < Max_ORX_Commands) ++N_ORX_Cmd;
      ORX_Cmd[N_ORX_Cmd] = k.rest_as_is.substr(0, std::min<std::size_t>(k.rest_as_is.size(), 140));
    } else if (k.key == "PHASE_") {
      Numbers(k, v, s);
      ph.Conc = v[0];
      ph.Sig_Conc = s[0];
    } else if (k.key == "TITLE") {
      ph.Title = k.rest_as_is.substr(0, std::min<std::size_t>(k.rest_as_is.size(), 140));
    } else if (k.key == "SUPCEL") {
      float na = 0, nb = 0, nc = 0;
      std::string flag(1, ' ');
      constexpr std::string_view taken = "the cell is not multiplied";
      const bool slash = Slash_Ends_Numbers(k, taken);
      const bool read = !slash && sys::Read_List(k.rest, na, nb, nc, flag) == 0;
      if (!slash && !read) Numbers_Not_Read(k, taken);
      if (read) {
        // Multipliers are whole numbers from 1 to 99 (two digits in the generated labels).
        auto whole = [](float x) { return x >= 1.0f && x <= 99.0f && x == std::floor(x); };
        if (!whole(na) || !whole(nb) || !whole(nc))
          Stop_Program("SUPCEL needs three whole multipliers from 1 to 99. Line read as: " + k.line);
        ph.Supcel = {static_cast<int>(na), static_cast<int>(nb), static_cast<int>(nc)};
        Set_Supercell_Metric(i);
        if (!flag.empty() && (flag[0] == 'Y')) {
          List_Supercell = true;
          Screen(" => The generated atoms will be written in output file");
        }
      }
    } else if (k.key == "CHEM_FORM") {
      ph.Formula = Cut_Comment(k.rest_as_is).substr(0, 140);
    } else if (k.key == "DNS") {
      float d = -1.0f;
      constexpr std::string_view taken = "the density is calculated";
      if (Slash_Ends_Numbers(k, taken) || (sys::Read_List(k.rest, d) != 0 && Numbers_Not_Read(k, taken))) d = -1.0f;
      ph.Dns = d;
    } else if (k.key == "RCUT") {
      float r = 0.0f;
      constexpr std::string_view taken = "RCUT is 0";
      if (Slash_Ends_Numbers(k, taken) || (sys::Read_List(k.rest, r) != 0 && Numbers_Not_Read(k, taken))) r = 0.0f;
      ph.Rcut = r;
    } else if (k.key == "SRATIO") {
      float r = 1.0f;
      constexpr std::string_view taken = "SRATIO is 1";
      if (Slash_Ends_Numbers(k, taken) || (sys::Read_List(k.rest, r) != 0 && Numbers_Not_Read(k, taken))) r = 1.0f;
      ph.Sratio = r;
    } else if (k.key == "DELTAS") {
      const int n = Numbers(k, v, s);
      ph.Delta1 = v[0];
      ph.Sig_Delta1 = s[0];
      ph.Delta2 = n >= 2 ? v[1] : 0.0f;
      ph.Sig_Delta2 = n >= 2 ? s[1] : 0.0f;
    } else if (k.key == "SHARPF") {
      Numbers(k, v, s);
      ph.Sharpf = v[0];
      ph.Sig_Sharpf = s[0];
      Sharpf_Given[i] = true;
    } else if (k.key == "MODEL_SHARPF") {
      Read_Sharpening_Model(k.rest, i);
    } else if (k.key == "SPSIZE" || k.key == "SPHSIZE") {
      const int n = Numbers(k, v, s);
      if (n < 2) Stop_Program("The instruction SPHSIZE should be given as: SPHSIZE  n  D Given as: " + k.upper);
      ph.Size = v[1];
      ph.Sig_Size = s[1];
      if (!(std::fabs(v[0]) < 1.0e6f)) Stop_Program("SPHSIZE order out of range. Line read as: " + k.line);
      int order = static_cast<int>(std::round(v[0]));
      if (order < 3) order = 5;
      ph.Size_N = order;
    } else if (k.key == "PAIRFILE") {
      ph.Pairs_Out = true;
      ph.Pairs_File = k.rest_as_is.empty() ? std::string("pdf_pairs.dat") : k.rest_as_is;
      // The pairs list is written by runs without refinement only, and always under the run's
      // base name: the screen names that file, not the keyword's.
      Screen(" => Information on calculated pairs is written, by a run without refinement, in '" + Run_State.base_name +
             "_pairs.lst' file");
    } else if (k.key == "RESTR_FILE") {
      const std::string name = Cut_Comment(k.rest_as_is);
      if (!Read_Restraint_File(name, i, ok)) return;
    } else if (k.key == "NOREST_ANGL") {
      NoRest_Angl[i] = true;
    } else if (k.key == "NOREST_DIST") {
      NoRest_Dist[i] = true;
    } else if (k.key == "DEBUG") {
      ph.Debug = true;
      ph.Debug_File = k.rest_as_is;
      if (!ph.Debug_File.empty()) ph.Debug_Unit = 10;
    }
  }
}

}  // namespace

void Reset_PDF_Model() {
  XTD_Lines = {};
  N_Patterns = N_Phases = 0;
  Pattern_First_Line.fill(0);
  Phase_First_Line.fill(0);
  Pattern_Active = {};
  PDF_Patterns = {};
  R_Min_All = R_Max_All = 0.0f;
  Max_Global_Iter = 1;
  No_Write_Sigma = Just_Calc = false;
  Phase_Cell = {};
  Phase_SpG = {};
  Phase_Atoms = {};
  Supercell_Atoms = {};
  Supercell_Op = {};
  Supercell_Parent = {};
  PDF_Phases = {};
  Sharp_Model.fill("Factor");
  Sharp_Dist_Set.fill(2);
  Sharpf_Given.fill(false);
  Write_Dist_Sharp = false;
  Restr_File.fill("");
  Restr_Active.fill(false);
  Restr_Lines.fill({});
  NoRest_Angl.fill(false);
  NoRest_Dist.fill(false);
  N_ORX_Cmd = 0;
  ORX_Cmd.fill("");
  List_Supercell = false;
}

float Unit_Cell_Atom_Count(int phase) {
  const auto& atm = Phase_Atoms[phase];
  const float multip = static_cast<float>(Phase_SpG[phase].Multiplicity);
  float sum = 0.0f;
  for (int a = 0; a < atm.Natoms; ++a) sum += multip * atm.Atom[a].Occ;
  return sum;
}

namespace {

// Locates the phase and pattern blocks of the file's lines; ok false when there are too many.
void Locate_Blocks(int nlines, bool& ok) {
  // Every block ends at the line before the next start; one past the last line closes the last.
  Phase_First_Line.fill(nlines + 1);
  Pattern_First_Line.fill(nlines + 1);
  Phase_First_Line[1] = 1;
  Pattern_First_Line[1] = 1;
  for (int l = 1; l <= nlines; ++l) {
    std::string t = XTD_Lines.Line[l - 1];
    std::size_t b = 0;
    while (b < t.size() && (t[b] == ' ' || t[b] == '\t')) ++b;
    const std::string u = strs::Make_Upper_Case(t.substr(b, 140));
    if (u.rfind("PHASE_", 0) == 0) {
      ++N_Phases;
      if (N_Phases > Max_Phases) {
        Fail(ok, " => Too many phases in this file ");
        return;
      }
      Phase_First_Line[N_Phases] = l;
    } else if (u.rfind("PATTERN_", 0) == 0) {
      ++N_Patterns;
      if (N_Patterns > Max_Patterns) {
        Fail(ok, " => Too many patterns in this file ");
        return;
      }
      Pattern_First_Line[N_Patterns] = l;
    }
  }
  if (N_Phases == 0) N_Phases = 1;
  if (N_Patterns == 0) N_Patterns = 1;
  if (Phase_First_Line[1] > 1) Pattern_First_Line[N_Patterns + 1] = Phase_First_Line[1];
}

}  // namespace

void Read_PDF_Input(std::string_view code_in, std::string_view mode, bool& ok) {
  const std::string code(strs::Trim_Line(code_in));
  ok = true;
  N_Patterns = 0;
  N_Phases = 0;
  Max_Global_Iter = 1;
  No_Write_Sigma = false;
  Just_Calc = false;
  Sharp_Model.fill("Factor");
  Sharp_Dist_Set.fill(2);
  Sharpf_Given.fill(false);

  // 1. Loading and locating the blocks.
  st::Reset_Error_Formats();
  st::Load_File_Lines(code + ".xtd", XTD_Lines);
  if (st::Err_Formats) {
    Screen(st::Err_Formats_Mess);
    ok = false;
    return;
  }
  const int nlines = XTD_Lines.NLines;
  Locate_Blocks(nlines, ok);
  if (!ok) return;

  for (const std::string& line :
       {" => Initial information taken from '" + code + ".xtd' file",
        sys::Write_Format("(a,i2)", " => Number of patterns found in file " + code + ".xtd :", N_Patterns),
        sys::Write_Format("(a,i2)", " => Number of phases   found in file " + code + ".xtd :", N_Phases)})
    Listing(line);
  for (const std::string& line :
       {" => Initial information taken from '" + code + ".xtd' file",
        sys::Write_Format("(a,i2)", " => Number of patterns found in file " + code + ".xtd :", N_Patterns),
        sys::Write_Format("(a,i2)", " => Number of phases   found in file " + code + ".xtd :", N_Phases)})
    Screen(line);

  // 2-4. Patterns.
  Pattern_Active.Resize(N_Patterns, 1);
  PDF_Patterns.Resize(N_Patterns, PDF_Pattern_Type{});
  for (int j = 1; j <= N_Patterns; ++j) {
    Read_Pattern_Block(j, ok);
    if (!ok) return;
  }
  for (int j = 1; j <= N_Patterns; ++j) {
    R_Min_All = std::min(R_Min_All, PDF_Patterns[j].Rmin);
    R_Max_All = std::max(R_Max_All, PDF_Patterns[j].Rmax);
  }

  // 5-6. Phases.
  Phase_Cell.Resize(N_Phases, {});
  Phase_SpG.Resize(N_Phases, {});
  Phase_Atoms.Resize(N_Phases, {});
  Supercell_Atoms.Resize(N_Phases, {});
  Supercell_Op.Resize(N_Phases, {});
  Supercell_Parent.Resize(N_Phases, {});
  PDF_Phases.Resize(N_Phases, PDF_Phase_Type{});
  Restr_File.fill("");
  Restr_Active.fill(false);
  N_ORX_Cmd = 0;
  for (int i = 1; i <= N_Phases; ++i) {
    Read_Phase_Structure(code + ".xtd", mode, i, ok);
    if (!ok) return;
    PDF_Phases[i].Supcel = {1, 1, 1};
    Read_Phase_Block(i, ok);
    if (!ok) return;
    Complete_Phase(i, ok);
    if (!ok) return;
    // A lattice that cannot be searched up to the range stops the reading, not the first cycle.
    if (!(Lattice_Translation_Box(Phase_Cell[i], R_Max_All) <= Max_Translation_Box))
      Stop_Program(Translation_Box_Message(i, R_Max_All));
  }

  // 7-8. Concentrations and weights normalised; a zero sum has no normalisation.
  double sum_conc = 0.0, sum_weight = 0.0;
  for (int i = 1; i <= N_Phases; ++i) sum_conc += PDF_Phases[i].Conc;
  for (int j = 1; j <= N_Patterns; ++j) sum_weight += PDF_Patterns[j].Weight;
  if (!(sum_conc > 0.0) || !std::isfinite(sum_conc))
    Stop_Program("The concentrations of the phases (numbers of the PHASE_ lines) must add up to a positive value");
  if (!(sum_weight > 0.0) || !std::isfinite(sum_weight))
    Stop_Program("The weights of the patterns (numbers of the PATTERN_ lines) must add up to a positive value");
  for (int i = 1; i <= N_Phases; ++i) PDF_Phases[i].Conc = static_cast<float>(PDF_Phases[i].Conc / sum_conc);
  for (int j = 1; j <= N_Patterns; ++j)
    PDF_Patterns[j].Weight = static_cast<float>(PDF_Patterns[j].Weight / sum_weight);
}

}  // namespace pelgrin
