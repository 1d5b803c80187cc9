// The updated keyword file: the input's lines with the refined values of the model.
#include "xtd_update.h"

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "pdf_model.h"
#include "run_state.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/value_sigma_format.h"
#include "structures/xtd_writer.h"
#include "system/date_time.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "text_utilities.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

// Rewrites the input keyword file with the model's current values, keeping the lines it does not
// recognise. Each input line is first classified and assigned to its pattern and phase blocks;
// then the file is written in order: header, lines outside any block, patterns, phases. The
// written flags, shared by these passes, keep a line from appearing twice when its pattern and
// phase ranges overlap. Symmetry, cell and atoms are not copied from the input but produced again
// by the library writer.
const std::set<std::string> Pattern_Keywords = {
    "TITLE", "JOBTYPE", "RADIATION", "PDFGETFILE",    "PDFFORMAT",      "PDF_RANGE", "SCALE_FACTOR",     "DAMP",
    "BROAD", "QMAX",    "MODIF",     "PATT_NOACTIVE", "NO_WRITE_SIGMA", "JUST_CALC", "GLOBAL_ITERATIONS"};
const std::set<std::string> Phase_Keywords = {
    "TITLE",  "SUPCEL",  "CHEM_FORM", "DNS",        "RCUT",        "SRATIO",      "DELTAS", "SHARPF", "MODEL_SHARPF",
    "SPSIZE", "SPHSIZE", "PAIRFILE",  "RESTR_FILE", "NOREST_ANGL", "NOREST_DIST", "DEBUG",  "ORX_CMD"};
// Lines of the structure that the library writer gives again.
const std::set<std::string> Structure_Keywords = {"ATOM", "SPGR", "SPACEG", "CELL", "BETA",
                                                  "U_IJ", "B_IJ", "SYMM",   "GEN",  "GENR"};

// What the writing passes need to know about one input line. For a comment the key stays empty, so
// comment has to be tested before an empty key is taken as a line to skip.
struct Line_Kind {
  std::string as_read;   // trimmed, case as read
  std::string key;       // upper-case first word; empty for a line to skip
  bool comment = false;  // a "#" line, copied as read
};

// Keeps two views of the line: the text as read, which is what gets copied, and an upper-case key
// for comparisons, so keywords match in any case. The key is taken from the first 132 characters
// only.
Line_Kind Classify(const std::string& raw) {
  Line_Kind k;
  k.as_read = std::string(quellix::strings::Trim_Line(raw));
  const std::string u = quellix::strings::Make_Upper_Case(raw.substr(0, std::min<std::size_t>(raw.size(), 132)));
  if (k.as_read.empty() || u.empty() || u[0] == '!') return k;
  if (u[0] == '#') {
    k.comment = true;
    return k;
  }
  const std::string t(quellix::strings::Trim_Line(u));
  k.key = t.substr(0, t.find_first_of(" \t"));
  // The block number is dropped from the key, so "PATTERN_01" and "PATTERN_12" both compare equal
  // to "PATTERN_". The PHASE_ lines are treated the same way.
  if (k.key.rfind("PATTERN_", 0) == 0) k.key = "PATTERN_";
  if (k.key.rfind("PHASE_", 0) == 0) k.key = "PHASE_";
  return k;
}

std::string Value_Sigma(float v, float s) {
  return std::string(quellix::strings::Trim_Line(quellix::strings::Format_Value_Sigma(v, s, 132)));
}

// Without sigmas the value is written in fixed form with five decimals; otherwise value and sigma
// go out together through Format_Value_Sigma.
std::string Value_Line(const std::string& key, float v, float s) {
  if (No_Write_Sigma) return key + " " + sys::Write_Format("(f12.5)", v);
  return key + "   " + Value_Sigma(v, s);
}

// The block (from 1) of `first` entries holding line l; 0 when none.
template <class Table>
int Block_Of(const Table& first, int n, int l) {
  for (int b = 1; b <= n; ++b)
    if (l >= first[b] && l < first[b + 1]) return b;
  return 0;
}

}  // namespace

void Write_Updated_XTD_File(std::string_view name_in, std::optional<float> chi2) {
  const std::string name(quellix::strings::Trim_Line(name_in));
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  const int unit = Open_Or_Stop(name, options);
  auto put = [&](const std::string& line) { sys::Write_Record(unit, line); };

  const int nlines = XTD_Lines.NLines;
  quellix::Slot_Vector<Line_Kind> kinds(nlines);
  quellix::Slot_Vector<int> in_pattern(nlines), in_phase(nlines);
  quellix::Slot_Vector<bool> written(nlines);
  // The classification is complete before anything is written, because the pattern pass must
  // already know which lines also belong to a phase. Line numbers run from 1, while XTD_Lines.Line
  // is indexed from 0.
  for (int l = 1; l <= nlines; ++l) {
    kinds[l] = Classify(XTD_Lines.Line[l - 1]);
    in_pattern[l] = Block_Of(Pattern_First_Line, N_Patterns, l);
    in_phase[l] = Block_Of(Phase_First_Line, N_Phases, l);
  }

  // Header.
  std::string stamp;
  {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts months from 0 and years from 1900, hence the + 1 and + 1900.
    stamp = sys::Write_Format("(a,i2.2,a,i2.2,a,i4,a,i2.2,a,i2.2)", "! Created on ", tm.tm_mday, ".", tm.tm_mon + 1,
                              ".", tm.tm_year + 1900, " at ", tm.tm_hour, ":", tm.tm_min);
  }
  put("! Automatic xtd file with refined parameters");
  put(stamp);
  if (chi2) put(sys::Write_Format("(a,e12.5)", "! => Current Chi2: ", *chi2));
  put("");
  // Lines before the first block: they stay before every block.
  bool header = false;
  for (int l = 1; l <= nlines; ++l) {
    if (written[l]) continue;
    const Line_Kind& k = kinds[l];
    if (k.key.empty() && !k.comment) continue;
    // These lines are left for later even when they stand outside any block: block headings and
    // structure are generated afresh, and a copy here would give them twice.
    if (Structure_Keywords.count(k.key) || k.key == "PHASE_" || k.key == "PATTERN_") continue;
    if (in_pattern[l] != 0 || in_phase[l] != 0) continue;
    // The heading is written with the first line that qualifies, so a file with no such lines gets
    // no empty block.
    if (!header) {
      put("! Fit info block");
      put("");
      header = true;
    }
    put(std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(XTD_Lines.Line[l - 1])));
    written[l] = true;
  }
  if (header) put("");
  put("! Patterns and general info block");
  put("");

  // Patterns: the lines of the pattern keywords (and of any keyword the program does not know)
  // that stand in the pattern's lines and in no phase's.
  for (int i = 1; i <= N_Patterns; ++i) {
    const PDF_Pattern_Type& p = PDF_Patterns[i];
    put(sys::Write_Format("(a,i2.2,2x)", "PATTERN_", i) + sys::Write_Fixed_Within_A_Millionth(p.Weight, 6, 2));
    for (int l = 1; l <= nlines; ++l) {
      const Line_Kind& k = kinds[l];
      if (in_pattern[l] != i || written[l]) continue;
      const bool also_phase = in_phase[l] != 0;
      if (k.comment) {
        // The comment is left unmarked here so that the phase pass copies it among the phase's own
        // lines.
        if (also_phase) continue;
        put(k.as_read);
        written[l] = true;
        continue;
      }
      if (k.key.empty() || k.key == "PATTERN_") {
        // Blank lines and old headings count as done without being written, so the phase pass does
        // not meet them again when the ranges overlap. The new heading was written above from the
        // refined weight.
        written[l] = true;
        continue;
      }
      // A line that also lies in a phase's lines (a file without PHASE_ lines) is written by the
      // phase block unless it is a pattern keyword.
      if (also_phase && Pattern_Keywords.count(k.key) == 0) continue;
      // The line as read is the default; only the keywords below replace it. A keyword with no
      // branch here, known or not, is thus copied with its values untouched.
      std::string out = k.as_read;
      if (k.key == "TITLE") out = "TITLE  " + std::string(quellix::strings::Trim_Line(p.Title));
      else if (k.key == "GLOBAL_ITERATIONS") out = sys::Write_Format("(a,2x,i3)", k.key, Max_Global_Iter);
      else if (k.key == "SCALE_FACTOR") out = Value_Line(k.key, p.Scale, p.Sig_Scale);
      else if (k.key == "DAMP") out = Value_Line(k.key, p.Qdamp, p.Sig_Qdamp);
      else if (k.key == "BROAD") out = Value_Line(k.key, p.Qbroad, p.Sig_Qbroad);
      else if (k.key == "QMAX") out = k.key + sys::Write_Format("(f12.6)", p.Qmax);
      // The range in fields of two decimals unless a value needs more to come back: a step of
      // 0.005 was written 0.00 (or 0.01), which the next run refused (or took).
      else if (k.key == "PDF_RANGE")
        out = k.key + "  " + sys::Write_Fixed_Within_A_Millionth(p.Rmin, 6, 2) +
              sys::Write_Fixed_Within_A_Millionth(p.Step, 6, 2) + sys::Write_Fixed_Within_A_Millionth(p.Rmax, 6, 2);
      put(out);
      written[l] = true;
    }
    put("");
    put("");
  }

  // Phases.
  put("! Phases info block");
  put("");
  for (int f = 1; f <= N_Phases; ++f) {
    const std::size_t u = f;
    PDF_Phase_Type& ph = PDF_Phases[u];
    put("PHASE_" + sys::Write_Format("(i2.2)", f) + "  " +
        (No_Write_Sigma ? sys::Write_Format("(f12.5)", ph.Conc)
                        : std::string(quellix::strings::Trim_Line(
                              quellix::strings::Format_Value_Sigma(ph.Conc, ph.Sig_Conc, 20)))));
    // The structure with its unit cell (the super-cell comes again from SUPCEL).
    quellix::metrics::Cell_Type cell = ph.Unit_Cell;
    // The cell written is the unit cell, but its length sigmas are derived from the super-cell,
    // whose edge is Supcel times as long. For a doubled axis with a sigma of 0.004 the unit cell
    // gets 0.002. Angles are the same in both cells, so their sigmas are taken over as they are.
    const auto& big = Phase_Cell[u];
    for (int c = 0; c < 3; ++c) {
      cell.Lengths_Sigma[c] = big.Lengths_Sigma[c] / static_cast<float>(ph.Supcel[c]);
      cell.Angles_Sigma[c] = big.Angles_Sigma[c];
    }
    auto& atm = Phase_Atoms[u];
    // The local cell is a copy, but Phase_Cell and the atoms are the model itself: atm is a
    // reference. With No_Write_Sigma set, the model's sigmas are therefore zero after this call
    // too, not just in the file.
    if (No_Write_Sigma) {
      cell.Lengths_Sigma = {};
      cell.Angles_Sigma = {};
      Phase_Cell[u].Lengths_Sigma = {};
      Phase_Cell[u].Angles_Sigma = {};
      for (auto& a : atm.Atom) {
        a.X_Std = {};
        a.Biso_Std = 0;
        a.Occ_Std = 0;
        a.U_Std = {};
      }
    }
    // Writes into the unit already open, so the structure lands between the phase heading and the
    // phase's remaining lines.
    quellix::structures::Write_XTD(unit, cell, Phase_SpG[u], atm, std::string(quellix::strings::Trim_Line(ph.Title)));
    for (int l = 1; l <= nlines; ++l) {
      const Line_Kind& k = kinds[l];
      if (in_phase[l] != f || written[l]) continue;
      // Marked before the tests below, so the lines skipped there count as done too: their content
      // has already gone out with the phase heading or through Write_XTD.
      written[l] = true;
      if (k.comment) {
        put(k.as_read);
        continue;
      }
      if (k.key.empty() || k.key == "PHASE_" || k.key == "PATTERN_" || Structure_Keywords.count(k.key) ||
          k.key == "TITLE")
        continue;
      std::string out = k.as_read;
      // Both deltas share one line, so they are always written together, each with its own sigma
      // unless No_Write_Sigma is set.
      if (k.key == "DELTAS") {
        out = No_Write_Sigma ? k.key + " " + sys::Write_Format("(2f12.5)", ph.Delta1, ph.Delta2)
                             : k.key + "  " +
                                   std::string(quellix::strings::Trim_Line(
                                       quellix::strings::Format_Value_Sigma(ph.Delta1, ph.Sig_Delta1, 20))) +
                                   "  " +
                                   std::string(quellix::strings::Trim_Line(
                                       quellix::strings::Format_Value_Sigma(ph.Delta2, ph.Sig_Delta2, 20)));
      } else if (k.key == "SPSIZE" || k.key == "SPHSIZE") {
        // The integer Size_N is written as it stands in both forms; only Size carries a sigma.
        out = No_Write_Sigma ? k.key + " " + sys::Write_Format("(i5,f12.5)", ph.Size_N, ph.Size)
                             : k.key + sys::Write_Format("(i5)", ph.Size_N) + "  " + Value_Sigma(ph.Size, ph.Sig_Size);
      } else if (k.key == "SHARPF") {
        out = No_Write_Sigma ? k.key + " " + sys::Write_Format("(f12.5)", ph.Sharpf)
                             : k.key + " " + Value_Sigma(ph.Sharpf, ph.Sig_Sharpf);
      } else if (k.key == "CHEM_FORM") {
        out = k.key + "  " + std::string(quellix::strings::Trim_Line(ph.Formula));
      } else if (k.key == "DNS") {
        out = k.key + "  " + sys::Write_Format("(f12.6)", ph.Dns);
      } else if (Pattern_Keywords.count(k.key) && in_pattern[l] == 0) {
        out = k.as_read;  // a pattern keyword inside a phase block is kept where it stands
      }
      put(out);
    }
    put("");
    put("");
  }

  sys::Close_Unit(unit);
}

}  // namespace pelgrin
