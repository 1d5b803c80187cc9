// The instrumental resolution file: its four layouts (2theta/energy tables, the same with
// asymmetry, time of flight, constant wavelength or energy dispersive) read into IRF_Type.
#include "data/resolution_file.h"

#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/pattern_text.h"
#include "model/pcr_model.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace qp = quellix::patterns;
namespace qs = quellix::system;

// The next line of the file, cut to 132 characters and left-adjusted; false at its end.
bool Next_Line(std::string& line) {
  // Any nonzero status from Read_Line counts as the end, so callers see one false for both a
  // finished file and a failed read.
  if (qp::Read_Line(IRF_Unit, line, 132) != 0) return false;
  // Keywords are tested at the first character, so leading blanks must go first. A line of blanks
  // alone comes out empty, not as the end of the file.
  const std::size_t first = line.find_first_not_of(' ');
  line.erase(0, first == std::string::npos ? line.size() : first);
  return true;
}

// An empty line is not a comment. Time_Of_Flight skips empty lines with its own test; in the other
// two readers one ends the keyword loop and is taken as the count or width line.
bool Comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

// Values of a keyword line from 1-based column `from` to its end.
std::string_view From(std::string_view line, std::size_t from) {
  // The size test matters because substr throws when its start lies past the end. A bare "WAVE"
  // with from = 5 gives an empty view instead.
  return from - 1 < line.size() ? line.substr(from - 1) : std::string_view();
}

bool Reals(std::string_view text, std::span<float> values) { return qp::Read_Free_All(text, values); }

// The first word of the value part, at most six characters.
std::string Word(std::string_view text) {
  const std::string_view t = quellix::strings::Trim_Blanks(text);
  // Without a blank, find returns npos and min settles on 6. "SYNCHROTRON 0.95" gives "SYNCHR", of
  // which the callers compare only the first two to four letters.
  return std::string(t.substr(0, std::min<std::size_t>(t.find(' '), 6)));
}

// The run error of a resolution file that cannot be read, with the line of the file it stopped at.
void Fail(std::string_view message) {
  // Only records the error; it does not stop anything itself. The readers return right after it,
  // while the unit is still open for the line number, and Read_Resolution_File then tests
  // Run_Error.
  Set_Run_Error(std::string(message) +
                qs::Write_Format("(a,i0,a)", " (resolution file, line ", qs::Unit_Line_Number(IRF_Unit), ")"));
}

// A resolution file that gives the instrument nothing (empty, a title alone, comments alone)
// leaves its widths at zero: the run goes on, but says so on the screen and in the listing.
void Warn_No_Widths(int n, std::string_view what) {
  const std::string line = " => WARNING: the resolution file " +
                           std::string(quellix::strings::Trim_Blanks(Resolution_File(n))) + " of pattern " +
                           std::to_string(n) + " ends before " + std::string(what) +
                           ": the instrumental widths are taken as zero";
  Write_Screen_Message(line);
  qs::Write_Record(Listing_Unit, line);
}

// The count line of a table: N read from its first item, 1..400.
bool Table_Count(std::string_view text, int& n) {
  // Parsed into a local so that the caller's n changes only once the count has passed both checks.
  int count = 0;
  if (!qp::Read_Free_Integer(text, count)) {
    Fail(" => Error reading the number of points of the resolution table");
    return false;
  }
  // The bound keeps every later write within entries 1..IRF_Table_Capacity of the tables.
  if (count < 1 || count > IRF_Table_Capacity) {
    Fail(" => The resolution table must hold 1 to 400 points");
    return false;
  }
  n = count;
  return true;
}

// Reads n groups of `columns` numbers in free format, spanning lines, into the named tables.
bool Free_Table(int n, std::initializer_list<quellix::Slots<float, IRF_Table_Capacity>*> tables) {
  const std::size_t columns = tables.size();
  // One flat buffer, group after group: with three tables, values 0, 1, 2 belong to point 1 and
  // values 3, 4, 5 to point 2.
  std::vector<float> values(static_cast<std::size_t>(n) * columns, 0.0f);
  std::string line;
  int filled = 0;
  const int status = qp::Read_Free_Reals_From_Unit(IRF_Unit, values, line, &filled);
  // Integer division drops an incomplete last group. With three tables and 7 numbers read, 7 / 3 =
  // 2 points are stored and the seventh number is ignored.
  const int groups = filled / static_cast<int>(columns);
  for (int i = 0; i < groups; ++i) {
    std::size_t c = 0;
    // The order of `tables` is the column order of the file; i + 1 turns the 0-based group into
    // the 1-based table entry.
    for (auto* table : tables) (*table)[i + 1] = values[static_cast<std::size_t>(i) * columns + c++];
  }
  return status == 0;
}

// Takes the two wavelengths and the ratio of the second to the first, whose own ratio is fixed at
// 1. If the numbers cannot be read, the pattern keeps its wavelengths and the flag stays down.
void Wave_Line(std::string_view line, PCR_Pattern_Type& pattern, IRF_Type& irf) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  if (!Reals(From(line, 5), v)) return;
  pattern.Lambda1 = v[0];
  pattern.Lambda2 = v[1];
  pattern.Ratio[1] = 1.0f;
  pattern.Ratio[2] = v[2];
  irf.Lambda_From_IRF = true;
}

// Reads the optional keyword lines, then the point count, then the points. The first line that is
// neither a comment nor a known keyword must be the count.
void Tables_A_B(int n, bool asymmetry) {
  PCR_Pattern_Type& pattern = PCR_Patterns[n];
  IRF_Type& irf = IRF[n];
  std::string line;
  for (;;) {
    if (!Next_Line(line)) return Fail(" => End of the resolution file before the number of table points");
    if (Comment(line)) continue;
    if (line.starts_with("WAVE")) {
      Wave_Line(line, pattern, irf);
      continue;
    }
    // Recognised only in the layout without asymmetry; in the other one such a line ends the loop
    // and is read as the count.
    if (!asymmetry && line.starts_with("S2ENRG")) {
      float v[3];
      if (Reals(From(line, 7), v)) {
        irf.Dtt1_i = v[0];
        irf.Dtt2_i = v[1];
        irf.Zero_i = v[2];
      }
      continue;
    }
    break;
  }
  int count = 0;
  if (!Table_Count(line, count)) return;
  irf.N_Table = count;
  // Comment lines between the count and the points (the editor's template writes a heading
  // there) are passed over.
  while (Next_Line(line)) {
    if (Comment(line)) continue;
    // Next_Line has already consumed the first line of points, while Free_Table reads from the
    // unit itself. Stepping back one record keeps that line in the table.
    qs::Backspace_Unit(IRF_Unit);
    break;
  }
  const bool ok = asymmetry ? Free_Table(count, {&irf.Tab_X, &irf.Tab_G, &irf.Tab_L, &irf.Tab_SL, &irf.Tab_DL})
                            : Free_Table(count, {&irf.Tab_X, &irf.Tab_G, &irf.Tab_L});
  if (!ok) Fail(" => Error reading the table of the resolution file");
}

// Reads keyword lines in whatever order they come, up to END or the end of the file. Stopping at
// END leaves the unit at the following bank, which the next pattern reads if it shares the file.
// Lines with an unknown keyword are passed over.
void Time_Of_Flight(int n) {
  PCR_Pattern_Type& pattern = PCR_Patterns[n];
  IRF_Type& irf = IRF[n];
  const int res = pattern.Res;
  std::string line;
  bool any = false;
  while (Next_Line(line)) {
    if (line.substr(0, 3) == "END") break;
    if (line.empty() || Comment(line)) continue;
    // Set by unknown keywords too, so the warning at the end appears only when the bank holds
    // nothing but blank and comment lines.
    any = true;
    const std::string_view t(line);
    float v[6] = {0, 0, 0, 0, 0, 0};
    // Reads `count` numbers from 1-based column `from` into v, which starts at zero for each line.
    // The columns used below are the keyword length plus one, as 7 for the six letters of ZD2TOF.
    auto take = [&](std::size_t from, std::size_t count) { return Reals(From(t, from), std::span<float>(v, count)); };
    if (t.starts_with("JOBT")) {
      const std::string word = Word(From(t, 5));
      // Lower case sets the job unconditionally, while upper case leaves a pattern already at
      // Job_Neutron_TOF_Calc as it is.
      if (word.substr(0, 3) == "tof") pattern.Job = -1;
      else if (word.substr(0, 3) == "TOF" && pattern.Job != Job_Neutron_TOF_Calc) pattern.Job = -1;
      // Must follow the three-letter tests, which "tofc" also meets: it is first set to -1 and
      // then to -3 here.
      if (word.substr(0, 4) == "tofc" || word.substr(0, 4) == "TOFC") pattern.Job = -3;
    } else if (t.starts_with("NPROF") || t.starts_with("PROF")) {
      int npr = 0;
      // Column 6 suits both spellings: it directly follows NPROF, and after PROF it skips the
      // separating blank in column 5.
      if (qp::Read_Free_Integer(From(t, 6), npr)) pattern.Npr = npr;
    } else if (t.starts_with("ZD2TOF")) {
      // Zero comes first on this line but last on a D2TOF line. With a Res other than 5 or 6 both
      // lines are ignored.
      if (res == 5 && take(7, 3)) {
        irf.Zero_i = v[0];
        irf.Dtt1_i = v[1];
        irf.Dtt2_i = v[2];
      } else if (res == 6 && take(7, 2)) {
        irf.Zero_i = v[0];
        irf.Dtt1_i = v[1];
        irf.Dtt2_i = 0.0f;
      }
    } else if (t.starts_with("D2TOF")) {
      const std::string_view values = From(t, 6);
      if (res == 5) {
        // The zero is optional here, so the items are counted first; with two of them Zero_i keeps
        // its earlier value.
        const bool three = quellix::strings::Count_Line_Items(values) == 3;
        if (take(6, three ? 3 : 2)) {
          irf.Dtt1_i = v[0];
          irf.Dtt2_i = v[1];
          if (three) irf.Zero_i = v[2];
        }
      } else if (res == 6) {
        // The profile is set even if the number after it cannot be read. A later NPROF or PROF
        // line still replaces it.
        pattern.Npr = 10;
        if (take(6, 1)) irf.Dtt1_i = v[0];
      }
    } else if (t.starts_with("TOFRG")) {
      if (take(6, 3)) {
        // The file order is minimum, step, maximum. The limits go both to the pattern and to the
        // resolution record, the step to the pattern only.
        pattern.Thmin = irf.Tofmin_i = v[0];
        pattern.Step = v[1];
        pattern.Thmax = irf.Tofmax_i = v[2];
        irf.Range_From_IRF = true;
      }
    } else if (t.starts_with("ZD2TOT")) {
      if (take(7, 5)) {
        irf.Zerot_i = v[0];
        irf.Dtt1t_i = v[1];
        irf.Dtt2t_i = v[2];
        irf.xcross_i = v[3];
        irf.wcross_i = v[4];
      }
    } else if (t.starts_with("D2TOT")) {
      if (take(6, 4)) {
        irf.Dtt1t_i = v[0];
        irf.Dtt2t_i = v[1];
        irf.xcross_i = v[2];
        irf.wcross_i = v[3];
      }
    } else if (t.starts_with("TWOTH")) {
      if (take(6, 1)) irf.TwoThetaBank = v[0];
    } else if (t.starts_with("SIGMA")) {
      if (take(6, 3)) {
        // The coefficients run from the highest index down, as on the GAMMA line.
        irf.Sig2_i = v[0];
        irf.Sig1_i = v[1];
        irf.Sig0_i = v[2];
      }
    } else if (t.starts_with("GAMMA")) {
      if (take(6, 3)) {
        irf.Gamma2_i = v[0];
        irf.Gamma1_i = v[1];
        irf.Gamma0_i = v[2];
      }
    } else if (t.starts_with("ALFBE")) {
      if (take(6, 4)) {
        irf.Alpha0_i = v[0];
        irf.Beta0_i = v[1];
        irf.Alpha1_i = v[2];
        irf.Beta1_i = v[3];
      }
    } else if (t.starts_with("ALFBT")) {
      if (take(6, 4)) {
        irf.Alpha0t_i = v[0];
        irf.Beta0t_i = v[1];
        irf.Alpha1t_i = v[2];
        irf.Beta1t_i = v[3];
      }
    } else if (t.starts_with("LIST_SIG_GAM_ALF_BET")) {
      // The shorter keyword is a prefix of the longer one, so the variant is settled here before
      // the count column is chosen: 21 after 20 letters, 27 after 26.
      const bool shift = t.starts_with("LIST_SIG_GAM_ALF_BET_SHIFT");
      int count = 0;
      if (!Table_Count(From(t, shift ? 27 : 21), count)) return;
      irf.N_Table = count;
      const std::size_t columns = shift ? 6 : 5;
      for (int i = 1; i <= count; ++i) {
        // Each point needs a line of its own here, with no comments or blank lines between; the
        // other lists go through Free_Table, where a point may span lines.
        if (!Next_Line(line)) {
          const std::string message =
              shift ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"
                    : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta";
          // Listed here; the run error carries it to the stop box.
          qs::Write_Record(Listing_Unit, message);
          return Fail(message);
        }
        float row[6] = {0, 0, 0, 0, 0, 0};
        if (!Reals(line, std::span<float>(row, columns))) {
          return Fail(" => Error reading a line of the LOOKUP table of the resolution file");
        }
        const std::size_t k = i;
        irf.Tab_X[k] = row[0];
        irf.Tab_G[k] = row[1];
        irf.Tab_L[k] = row[2];
        irf.Tab_Alpha[k] = row[3];
        irf.Tab_Beta[k] = row[4];
        // The variant without a shift column writes zeros, so shifts from an earlier list in the
        // same bank do not remain.
        irf.Tab_Shift[k] = shift ? row[5] : 0.0f;
      }
      // Raised only after the last row, so a table that stopped early never counts as present.
      irf.AlfBet_Table = irf.SigGam_Table = true;
      if (shift) irf.Shift_Table = true;
    } else if (t.starts_with("LISTALFBET")) {
      int count = 0;
      if (!Table_Count(From(t, 11), count)) return;
      // All the lists share N_Table and Tab_X. Separate lists in one bank therefore need the same
      // d-spacings and count, since the last one read sets both.
      irf.N_Table = count;
      irf.AlfBet_Table = Free_Table(count, {&irf.Tab_X, &irf.Tab_Alpha, &irf.Tab_Beta});
    } else if (t.starts_with("LIST_SHIFT")) {
      int count = 0;
      if (!Table_Count(From(t, 11), count)) return;
      irf.N_Table = count;
      irf.Shift_Table = Free_Table(count, {&irf.Tab_X, &irf.Tab_Shift});
    } else if (t.starts_with("LISTSIGGAM")) {
      int count = 0;
      if (!Table_Count(From(t, 11), count)) return;
      irf.N_Table = count;
      irf.SigGam_Table = Free_Table(count, {&irf.Tab_X, &irf.Tab_G, &irf.Tab_L});
    }
  }
  if (!any) Warn_No_Widths(n, "any keyword line of its time-of-flight bank");
}

// Handles keyword lines until one matches none of them; that line is the width line, and `line`
// still holds it after the loop. A second width line may follow for the second wavelength.
void Constant_Wavelength(int n) {
  PCR_Pattern_Type& pattern = PCR_Patterns[n];
  IRF_Type& irf = IRF[n];
  std::string line;
  for (;;) {
    // The widths keep their values, said as a warning.
    if (!Next_Line(line)) return Warn_No_Widths(n, "its line of widths U V W X Y Z");
    const std::string_view t(line);
    if (Comment(t)) continue;
    float v[3] = {0, 0, 0};
    if (t.starts_with("JOBT")) {
      const std::string word = Word(From(t, 5));
      const std::string w4 = word.substr(0, 4);
      if (w4 == "neuc" || w4 == "NEUC") pattern.Job = 3;
      if (w4 == "neut") pattern.Job = 1;
      // Upper case respects a pattern already set to the calculation job, while lower case
      // overrides it, as for the X-ray words below.
      if (w4 == "NEUT" && pattern.Job != Job_Neutron_Calc) pattern.Job = 1;
      if (word.substr(0, 2) == "xr") pattern.Job = 0;
      if (word.substr(0, 2) == "XR" && pattern.Job != Job_Xray_Calc) pattern.Job = 0;
      if (word.substr(0, 3) == "crx" || word.substr(0, 3) == "CRX") pattern.Job = 2;
      // Has to come after the "xr" tests, because "xrc" passes them as well and would otherwise
      // end with job 0.
      if (word == "xrc" || word == "XRC") pattern.Job = 2;
    } else if (t.starts_with("WAVE")) {
      Wave_Line(t, pattern, irf);
    } else if (t.starts_with("THRG") || t.starts_with("ENRG")) {
      if (Reals(From(t, 5), v)) {
        pattern.Thmin = v[0];
        pattern.Step = v[1];
        pattern.Thmax = v[2];
        irf.Range_From_IRF = true;
      }
    } else if (t.starts_with("S2ENRG")) {
      if (Reals(From(t, 7), v)) {
        irf.Dtt1_i = v[0];
        irf.Dtt2_i = v[1];
        irf.Zero_i = v[2];
      }
    } else if (t.starts_with("TWOTH")) {
      if (qp::Read_Free_Real(From(t, 6), v[0])) irf.TwoThetaBank = v[0];
    } else if (t.starts_with("CTHM")) {
      if (qp::Read_Free_Real(From(t, 5), v[0])) {
        pattern.Cthm = v[0];
        irf.Cthm_From_IRF = true;
      }
    } else if (t.starts_with("RKK")) {
      if (qp::Read_Free_Real(From(t, 4), v[0])) {
        pattern.Rpolarz = v[0];
        irf.Polar_From_IRF = true;
      }
    } else if (t.starts_with("GEOM")) {
      const std::string word = Word(From(t, 5));
      irf.Geometry_From_IRF = true;
      // Looks for the geometry word in the whole line and reads the number that follows it. Both
      // spellings have the same length, so lower.size() serves for either. Without a readable
      // number the target and the polarisation flag stay unchanged.
      auto number_after = [&](std::string_view lower, std::string_view upper, float& target, bool polar) {
        std::size_t at = t.find(lower);
        if (at == std::string_view::npos) at = t.find(upper);
        if (at == std::string_view::npos) return;
        float value = 0.0f;
        if (qp::Read_Free_Real(t.substr(at + lower.size()), value)) {
          target = value;
          if (polar) irf.Polar_From_IRF = true;
        }
      };
      const std::string w4 = word.substr(0, 4);
      if (w4 == "brag" || w4 == "BRAG") pattern.Ilo = 0;
      else if (w4 == "deby" || w4 == "DEBY") pattern.Ilo = -2;
      else if (w4 == "sync" || w4 == "SYNC") {
        pattern.Ilo = 3;
        number_after("sync", "SYNC", pattern.Rpolarz, true);
      } else if (word.substr(0, 3) == "psd" || word.substr(0, 3) == "PSD") {
        pattern.Ilo = 1;
        number_after("psd", "PSD", pattern.PSD, false);
      } else if (w4 == "trmb" || w4 == "TRMB") pattern.Ilo = 2;
      else if (w4 == "trmf" || w4 == "TRMF") {
        pattern.Ilo = 4;
        number_after("trmf", "TRMF", pattern.PSD, false);
      }
    } else if (t.starts_with("PROF")) {
      // The profile number, then Shape1, X and Y for every phase (not with profile 7).
      float p[4] = {0, 0, 0, 0};
      int npr = 0;
      const std::string_view values = From(t, 5);
      // Both reads start at the same column, so p[0] is the profile number again. "PROF 5 0.3 0.01
      // 0.02" gives npr = 5 and Shape1, X, Y from p[1] to p[3].
      if (qp::Read_Free_Integer(values, npr) && Reals(values, p)) {
        pattern.Npr = npr;
        if (npr != Npr_TCH) {
          irf.Prof_Given = true;
          irf.Prof_Shape1 = p[1];
          irf.Prof_X = p[2];
          irf.Prof_Y = p[3];
        }
      }
    } else if (t.starts_with("ASYM")) {
      float a[2] = {0, 0};
      if (Reals(From(t, 5), a)) {
        // The single asymmetry pair is kept as a table of one point; Asym_From_IRF tells where it
        // came from.
        irf.Tab_SL[1] = a[0];
        irf.Tab_DL[1] = a[1];
        irf.N_Table = 1;
        irf.Asym_From_IRF = true;
      }
    } else {
      break;  // the width line
    }
  }
  float w[6];
  if (!Reals(line, w)) return Fail(" => Error reading the U V W X Y Z line of the resolution file");
  // Both wavelengths first receive the same widths, so entry 2 is valid even when the file has
  // only one width line.
  for (int k = 1; k <= 2; ++k) {
    irf.U[k] = w[0];
    irf.V[k] = w[1];
    irf.W[k] = w[2];
    irf.X[k] = w[3];
    irf.Y[k] = w[4];
    irf.Z[k] = w[5];
  }
  float second[6];
  // Optional: at the end of the file, or when six numbers cannot be read, wavelength 2 keeps the
  // copy made above and no error is raised.
  if (Next_Line(line) && Reals(line, second)) {
    irf.U[2] = second[0];
    irf.V[2] = second[1];
    irf.W[2] = second[2];
    irf.X[2] = second[3];
    irf.Y[2] = second[4];
    irf.Z[2] = second[5];
  }
}

}  // namespace

void Close_Resolution_File() {
  // Keep_Open is the only record that the unit is still open, so it is cleared at once and a
  // second call does nothing.
  if (Resolution_Reader.Keep_Open) qs::Close_Unit(IRF_Unit);
  Resolution_Reader.Keep_Open = false;
}

Step_Status Read_Resolution_File(int n) {
  // Checked before IRF[n] and PCR_Patterns[n] are touched, since the resolution records run from 1
  // to 80.
  if (n > 80 || n < 1) {
    Set_Run_Error("The external instrumental function can be given only for " + qs::Write_Format("(i3)", 80) +
                  " patterns!");
    return Step_Status::Run_Error;
  }
  // When the previous pattern left the unit open, reading goes on from where its block ended and
  // Title is kept. Patterns that share a file must therefore be read in ascending order.
  if (!Resolution_Reader.Keep_Open) {
    Open_Run_File(run_file::IRF, n);
    if (Run_Error) return Step_Status::Run_Error;
    std::string title;
    // The first line is always taken as the title, so a keyword there would not be seen by the
    // readers.
    if (qp::Read_Line(IRF_Unit, title, 132) != 0) title.clear();
    while (!title.empty() && title.back() == ' ') title.pop_back();
    Resolution_Reader.Title = title;
  }
  // Each call starts from a clear record: nothing of an earlier run or file survives.
  IRF[n] = IRF_Type{};
  const PCR_Pattern_Type& pattern = PCR_Patterns[n];
  // The table layouts are chosen by Res before the unit is looked at, so Res 4 or 8 takes
  // precedence even for a time-of-flight pattern.
  if (pattern.Res == 4) Tables_A_B(n, false);
  else if (pattern.Res == 8) Tables_A_B(n, true);
  else if (pattern.Uni == Uni_TOF) Time_Of_Flight(n);
  else Constant_Wavelength(n);

  // The test n < PCR.NPATT comes first so that the name of pattern n + 1 is asked for only if that
  // pattern exists. After a run error the file is closed whatever the next name is.
  const bool same_next =
      n < PCR.NPATT && PCR.NPATT >= 2 && !Run_Error &&
      quellix::strings::Trim_Blanks(Resolution_File(n + 1)) == quellix::strings::Trim_Blanks(Resolution_File(n));
  if (same_next) {
    Resolution_Reader.Keep_Open = true;
  } else {
    qs::Close_Unit(IRF_Unit);
    Resolution_Reader.Keep_Open = false;
  }
  PCR_Pattern_Type& changed = PCR_Patterns[n];
  // Done after the reading because a JOBT line may have changed Job. It also clears a Cthm just
  // taken from a CTHM line; abs treats a negative job code like its positive counterpart.
  if (std::abs(changed.Job) == Job_Neutron || std::abs(changed.Job) == Job_Neutron_Calc) changed.Cthm = 0.0f;
  return Run_Error ? Step_Status::Run_Error : Step_Status::Done;
}

}  // namespace tarnvale
