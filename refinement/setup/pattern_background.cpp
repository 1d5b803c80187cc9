// The background of each pattern at the start of a run.
#include "setup/pattern_background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/pcr_model.h"
#include "setup/background_models.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;

// Fills the background column BK of a pattern, one value per point, and lists the parameters
// behind it. Nba together with Nba_Sign chooses the model; Calc_Pattern_Background evaluates it
// from the GLB slots or has it read from a file, adds the weighted additional profiles and rejects
// values that are not finite. Read_Additional_Background_Profiles therefore has to run before it,
// and Set_Background_File_Flag before the list of points, which reads that flag. Both file readers
// use this one unit, so one file must be closed before the next is opened.
constexpr int Profile_Unit = Background_Unit;  // the unit of the .bac files, also of the additional profiles

// A view into the table, not a copy: writing to it writes to the table, and it is valid while the
// table keeps its storage. The view counts from 0, so point 1 is element 0. A negative n becomes
// 0, since converting it to size_t would give a huge length.
std::span<float> Column(quellix::Table2<float>& a, int pattern, int n) {
  return {a.Column(pattern), static_cast<std::size_t>(std::max(n, 0))};
}

// Views count consecutive slots, so element 0 is first_slot itself. The caller must keep
// first_slot + count - 1 within GLB.
std::span<const float> Coefficients(const PCR_Pattern_Type& pat, int first_slot, int count) {
  return {&pat.GLB[first_slot], static_cast<std::size_t>(count)};
}

// A '/' ends the values of a free-format line: "5/2" for a height was read as 5 and the heights
// after it kept what they held. The reading stops naming the file and the line.
Read_Status Slash_Stops_Reading(std::string_view what) {
  // The message is built before the unit is closed, because the line number and the file name are
  // asked of the open unit.
  const std::string message = " A " + std::string(what) + " at line " +
                              std::to_string(qs::Unit_Line_Number(Profile_Unit)) + " of " +
                              qs::Unit_File_Name(Profile_Unit) + " is no number: a '/' ends the line's values ";
  qs::Close_Unit(Profile_Unit);
  return Setup_Reading_Stopped(message);
}

}  // namespace

// The same Nba means different things under the two signs. Nba 4 is a cosine series with a minus
// sign and four linearly joined points without; Nba 12 is twelve points, joined by a spline or by
// straight lines. Calc_Pattern_Background selects its formula from this result, so
// Background_Model_Line must be kept in step with it.
Background_Kind Pattern_Background_Kind(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const bool minus = pat.Nba_Sign < 0;
  switch (pat.Nba) {
    case 0: return Background_Kind::Polynomial;
    case 1: return minus ? Background_Kind::Debye_Polynomial : Background_Kind::From_File;
    case 2: return minus ? Background_Kind::From_File : Background_Kind::Linear_Points;
    case 3: return minus ? Background_Kind::Polynomial : Background_Kind::Linear_Points;
    case 4: return minus ? Background_Kind::Cosine_Series : Background_Kind::Linear_Points;
    case 5: return minus ? Background_Kind::Chebyshev_Series : Background_Kind::Linear_Points;
    default: return minus ? Background_Kind::Spline_Points : Background_Kind::Linear_Points;
  }
}

std::string Background_Model_Line(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const bool minus = pat.Nba_Sign < 0;
  if (pat.Nba == 0) return " => Background refined by polynomial function";
  if (pat.Nba == 1)
    return minus ? " => Background refined by Debye-like and Polynomial functions" : " => Background read from file";
  // Here the minus numbers 2 to 5 are named models and not counts of points. Since 0 and 1 have
  // returned already, the default inside the switch means 5.
  if (minus && pat.Nba <= 5) {
    switch (pat.Nba) {
      case 2: return " => Background adjusted by Fourier filtering ";
      case 3: return " => Background adjusted by 12-terms polynomial function ";
      case 4: return " => Background adjusted by 12/18-terms cosine Fourier series ";
      default: return " => Background adjusted by 24-terms Chebychev polynomials ";
    }
  }
  if (minus)
    return qs::Write_Format("(a,i4,a)", " => Background interpolated by cubic splines between the ", pat.Nba,
                            " points given");
  return qs::Write_Format("(a,i4,a)", " => Background linearly interpolated between the ", pat.Nba, " points given");
}

void Set_Background_File_Flag(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const bool minus = pat.Nba_Sign < 0;
  Setup_Pattern_State& st = Setup_State.Setup_Patterns[pattern];
  // For Nba 1 the plus sign sets the flag; for 2 and 3 the minus sign does.
  st.Background_From_File = (pat.Nba == 1 && !minus) || (pat.Nba == 2 && minus) || (pat.Nba == 3 && minus);
  // Fourier filtering works on a background file that the run writes.
  if (pat.Nba == 2 && minus) pat.Ppl = 2;
}

// Values go straight into the BK column through b. The file layout depends on Constant_Step: a run
// of bare values for equal steps, otherwise one abscissa and value per line.
Read_Status Read_Background_File(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int n = pat.NPTS;
  Open_Run_File(run_file::Background, pattern);
  if (Open_Error_Stop() == Read_Status::Stopped) return Read_Status::Stopped;
  std::string line;
  // The first record is read and its text is not used; the background values start after it. A
  // file without even that record stops the set-up.
  if (qs::Read_Record(Profile_Unit, line) != 0) return Setup_Reading_Stopped(" End of file *.BAC ");
  std::span<float> b = Column(Pattern_Arrays.BK, pattern, n);
  if (pat.Constant_Step != 0) {
    // Equally spaced points: the n values in one free-format read.
    std::vector<qs::Format_Target> targets;
    // Each target refers to one element of b, so the single read below fills BK in place, n values
    // in point order.
    targets.reserve(b.size());
    for (float& v : b) targets.emplace_back(v);
    if (qs::Read_List_Unit(Profile_Unit, targets) != 0) return Setup_Reading_Stopped(" End of file *.BAC ");
    // A slash ends a list-directed read without an error and leaves the later targets as they
    // were, so a zero status is not proof that all values came. The record has to be checked as
    // well.
    if (qs::Slash_Hides_Values(qs::Last_List_Unit_Record())) return Slash_Stops_Reading("background value");
  } else {
    // Abscissa-value lines, values taken in file order; the file gives at most n of them.
    int i = 0;
    // The count is tested first, so no record is read once n values are in.
    while (i < n && qs::Read_Record(Profile_Unit, line) == 0) {
      const std::string text(quellix::strings::Trim_Left(line));
      // Comment lines do not advance i. The lines "10.0 52", "! note" and "10.1 50" give b[0] = 52
      // and b[1] = 50.
      if (!text.empty() && text[0] == '!') continue;
      float x = 0.0f, value = 0.0f;
      if (qs::Read_List(text, x, value) != 0) break;
      if (qs::Slash_Hides_Values(text)) return Slash_Stops_Reading("background value");
      // The abscissa x is read to get past it and is not compared with the pattern, so the lines
      // must stand at the pattern's own points and in their order.
      b[i++] = value;
    }
  }
  qs::Close_Unit(Profile_Unit);
  return Read_Status::Done;
}

// A code given for profile c names the file by itself: "cell" gives cell.bac. With a blank code
// the name is built from the data file and the profile number, so data file "run" and profile 2
// give run_2.bac.
std::string Background_Profile_File_Name(int pattern, int c) {
  const std::string code(
      quellix::strings::Trim_Left(quellix::strings::Trim_Right(PCR_Patterns[pattern].Bprof_Code[c])));
  if (!code.empty()) return code + ".bac";
  // All the digits of the number: profile 10 is "_10", not a field too narrow for it.
  return std::string(quellix::strings::Trim_Left(Data_File(pattern) + "_" + std::to_string(c) + ".bac"));
}

Read_Status Read_Additional_Background_Profiles(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int profiles = pat.Nprof_Back;
  if (profiles < 1) return Read_Status::Done;
  quellix::Table3<float>& table = Setup_State.Background_Profiles;
  // The first pattern with profiles creates the table; later calls find it filled and reuse it,
  // which is why its size must cover all patterns at once.
  if (table.values.empty()) {
    // One table for the run, as large as the largest pattern and profile count need.
    int points = 0, most_profiles = 0;
    for (int p = 1; p <= PCR.NPATT; ++p) {
      points = std::max(points, PCR_Patterns[p].NPTS);
      most_profiles = std::max(most_profiles, PCR_Patterns[p].Nprof_Back);
    }
    // Filled with zeros, so entries that no file supplies add nothing to a background. Two
    // patterns of 3000 and 5000 points with at most 2 profiles need 5000 * 2 * 2 floats, 80000
    // bytes at 4 bytes each.
    table.Resize(points, most_profiles, PCR.NPATT, 0.0f);
    Run_Array_State.Allocated_Bytes += static_cast<std::int64_t>(table.values.size() * sizeof(float));
  }
  // Limits the points to the first dimension of the table, which was fixed on an earlier call if
  // the table already existed.
  const int n = std::min(pat.NPTS, table.n1);
  quellix::Slot_Vector<std::string> names(profiles);
  for (int c = 1; c <= profiles; ++c) {
    const std::string name = Background_Profile_File_Name(pattern, c);
    names[c] = name;
    qs::Open_Options options;
    // Status Old demands an existing file, so a wrong name shows up as an open error instead of
    // creating an empty file.
    options.status = qs::File_Status::Old;
    options.action = qs::File_Action::Read;
    if (qs::Open_Unit(Profile_Unit, name, options) != 0) {
      Write_Screen_Message(" Error opening the file: " + name);
      return Setup_Reading_Stopped(" Error opening additional background file: " + name);
    }
    std::string line;
    // This layout has six leading records and then one abscissa and value per line; the other has
    // one leading record followed by the n values in free format.
    if (pat.Ins == 10) {
      for (int skip = 0; skip < 6; ++skip) qs::Read_Record(Profile_Unit, line);
      for (int i = 1; i <= n; ++i) {
        float x = 0.0f, value = 0.0f;
        if (qs::Read_Record(Profile_Unit, line) != 0 || qs::Read_List(line, x, value) != 0) {
          // A bad line costs one point and not the run: the value is set back to 0, since the
          // failed read may have changed it, and the message names the point.
          value = 0.0f;
          Write_Screen_Message(qs::Write_Format("(a,i6)", " Read background has been nullified at point: ", i));
        } else if (qs::Slash_Hides_Values(line)) {
          return Slash_Stops_Reading("background profile value");
        }
        table(i, c, pattern) = value;
      }
    } else {
      qs::Read_Record(Profile_Unit, line);
      // The values wait in a buffer until both the read and the slash check have passed, so a
      // failed file puts nothing into the table.
      std::vector<float> values(n);
      std::vector<qs::Format_Target> targets;
      targets.reserve(values.size());
      for (float& v : values) targets.emplace_back(v);
      if (qs::Read_List_Unit(Profile_Unit, targets) != 0) {
        Write_Screen_Message(" Error reading background profile in the file: " + name);
        return Setup_Reading_Stopped(" Error reading background profile in the file: " + name);
      }
      if (qs::Slash_Hides_Values(qs::Last_List_Unit_Record())) return Slash_Stops_Reading("background profile value");
      // The buffer counts from 0 and the table from 1.
      for (int i = 1; i <= n; ++i) table(i, c, pattern) = values[i - 1];
    }
    qs::Close_Unit(Profile_Unit);
  }
  List_Line("(/,a,i2)", " => Additional background profiles read : ", profiles);
  List_Line("(a)", "    Coefficients of the linear combination and codes : ");
  // Ten coefficients and codes are listed whatever the number of profiles, to match the 10f12.4
  // format.
  std::vector<float> coefficients(10), codes(10);
  for (int j = 0; j < 10; ++j) {
    coefficients[j] = pat.GLB[glb::Background_Profile_1 + j];
    codes[j] = pat.GLB_Code[glb::Background_Profile_1 + j];
  }
  List_Line("(10f12.4)", coefficients);
  List_Line("(10f12.4,/)", codes);
  for (int c = 1; c <= profiles; ++c)
    List_Line("(a,i0,a,a)", "    Background profile #", c, " read from file: ", names[c]);
  List_Line("(a)", "");
  return Read_Status::Done;
}

Read_Status Calc_Pattern_Background(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int n = pat.NPTS;
  // Returning here keeps the calls of front and back on x from touching an empty column.
  if (n < 1) return Read_Status::Done;
  std::span<float> b = Column(Pattern_Arrays.BK, pattern, n);
  std::span<const float> x = Column(Pattern_Arrays.TXV, pattern, n);
  // First and last abscissa stand for the range, which holds when the points are in ascending
  // order.
  const float x_min = x.front(), x_max = x.back();
  const bool constant_step = pat.Constant_Step != 0;
  // Built for every model but used by the two interpolations. The heights of the points lie in the
  // slots that hold the coefficients in the other models, from Background(1) on.
  const Background_Points points{{&pat.Bkg_Pos[1], static_cast<std::size_t>(pat.Nba)},
                                 Coefficients(pat, glb::Background(1), pat.Nba)};
  switch (Pattern_Background_Kind(pattern)) {
    case Background_Kind::Polynomial: {
      const auto c = Coefficients(pat, glb::Background(1), 12);
      for (int i = 0; i < n; ++i) b[i] = Background_Polynomial(x[i], pat.Bkpos, c);
      break;
    }
    case Background_Kind::Debye_Polynomial: {
      const auto c = Coefficients(pat, glb::Background(1), 12);
      // The 24 background slots are divided here: 1 to 12 for the polynomial, 13 to 18 for Bc and
      // 19 to 24 for D.
      const auto bc = Coefficients(pat, glb::Background(13), 6), d = Coefficients(pat, glb::Background(19), 6);
      for (int i = 0; i < n; ++i) {
        const float xi = x[i];
        b[i] = Background_Polynomial(xi, pat.Bkpos, c) + Background_Debye_Sum(xi, pat.Lambda1, bc, d);
      }
      break;
    }
    case Background_Kind::Cosine_Series: {
      const auto c = Coefficients(pat, glb::Background(1), 18);
      // For time of flight the abscissa is scaled so that its last point becomes 180. With x_max =
      // 20000 the scale is 0.009 and x = 10000 becomes 90. The test on zero avoids a division by
      // it.
      const float scale = pat.Uni == Uni_TOF && x_max != 0.0f ? 180.0f / x_max : 1.0f;
      for (int i = 0; i < n; ++i) b[i] = Background_Cosine_Series(x[i], scale, c);
      break;
    }
    case Background_Kind::Chebyshev_Series: {
      const auto c = Coefficients(pat, glb::Background(1), 24);
      for (int i = 0; i < n; ++i) b[i] = Background_Chebyshev_Series(x[i], x_min, x_max, c);
      break;
    }
    case Background_Kind::Linear_Points: Interpolate_Background_Linear(points, x, constant_step, pat.Step, b); break;
    case Background_Kind::Spline_Points: Interpolate_Background_Spline(points, x, constant_step, pat.Step, b); break;
    case Background_Kind::From_File:
      // The one model that can fail by itself; a stop is handed on before any profile is added.
      if (Read_Background_File(pattern) == Read_Status::Stopped) return Read_Status::Stopped;
      break;
  }
  // The profiles are added on top of the model, so this must follow the switch. It also needs the
  // table to have been filled by Read_Additional_Background_Profiles.
  if ((pat.MORE == 2 || pat.MORE == 3) && !Setup_State.Background_Profiles.values.empty()) {
    // Both limits come from the smaller of pattern and table, which keeps the table indices in
    // range.
    const int profiles = std::min(pat.Nprof_Back, Setup_State.Background_Profiles.n2);
    const int points = std::min(n, Setup_State.Background_Profiles.n1);
    for (int c = 1; c <= profiles; ++c) {
      // Profile 1 takes its weight from slot Background_Profile_1, hence the -1. With a weight of
      // 0.5, a profile value of 40 raises a model value of 100 to 120.
      const float w = pat.GLB[glb::Background_Profile_1 - 1 + c];
      for (int i = 1; i <= points; ++i) b[i - 1] += w * Setup_State.Background_Profiles(i, c, pattern);
    }
  }
  // A background that is no number stops the run before any cycle: an origin Bkpos of 1e-40
  // took the powers of the polynomial beyond the numbers, and the profile file held -Infinity.
  for (int i = 0; i < n; ++i) {
    // The check comes after the profiles, so it also catches values that they or a file brought
    // in. The first such point ends the search and is the one named in the message.
    if (std::isfinite(b[i])) continue;
    const Background_Kind kind = Pattern_Background_Kind(pattern);
    // Bkpos enters the two models with a polynomial, so the message mentions it for these and
    // leaves it out for the rest.
    const bool polynomial = kind == Background_Kind::Polynomial || kind == Background_Kind::Debye_Polynomial;
    const auto text = [](float v) {
      return std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(g12.5)", v)));
    };
    return Setup_Reading_Stopped(
        " The background of pattern " + std::to_string(pattern) + " is no finite number at " + text(x[i]) +
        (polynomial
             ? ": the origin Bkpos of its polynomial, " + text(pat.Bkpos) + ", takes its powers beyond the numbers"
             : std::string()));
  }
  return Read_Status::Done;
}

void List_Background_Parameters(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const bool minus = pat.Nba_Sign < 0;
  // Copies count slots starting at first: Background(7) with a count of 6 gives slots 7 to 12. The
  // codes lambda does the same for GLB_Code, so the two stay aligned.
  auto values = [&](int first, int count) { return std::vector<float>(&pat.GLB[first], &pat.GLB[first + count]); };
  auto codes = [&](int first, int count) {
    return std::vector<float>(&pat.GLB_Code[first], &pat.GLB_Code[first + count]);
  };
  // The minus forms have to be tested before a plain Nba 1. Models given by points match no branch
  // and print nothing here.
  if (pat.Nba == 0 || (pat.Nba == 3 && minus)) {
    List_Line("(a,/,a,f8.3,a,/,6e12.5,/,6f12.2)", " => Background parameters and codes ==>",
              " => Origin of polynomial at 2theta/TOF/E(KeV): ", pat.Bkpos, "  ", values(glb::Background(1), 6),
              codes(glb::Background(1), 6));
    // The 12-term polynomial goes on with slots 7 to 12; for Nba 0 the list ends after six.
    if (pat.Nba == 3) List_Line("(6e15.6,/,6f12.2)", values(glb::Background(7), 6), codes(glb::Background(7), 6));
  } else if (pat.Nba == 1 && minus) {
    List_Line("(a,/,/,6e12.5,/,6f12.2)", " => Background Polynomial parameters and codes ==>",
              values(glb::Background(1), 6), codes(glb::Background(1), 6));
    List_Line("(a,/,/,6e12.5,/,6f12.2)", " => Background Bc(i) parameters and codes ==>",
              values(glb::Background(13), 6), codes(glb::Background(13), 6));
    List_Line("(a,/,/,6e12.5,/,6f12.2)", " => Background D(i) parameters and codes ==>", values(glb::Background(19), 6),
              codes(glb::Background(19), 6));
  } else if (pat.Nba == 1) {
    List_Line("(/,a,/,a,/)", " => Background read from file and transformed according to:",
              "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
    // Slots 1 to 4 hold a, b, c and d in this order. With a = 2, b = 5, c = 0 and d = 0.1, the
    // printed rule at 20 degrees reads 2 * BackRead[20.1] + 5.
    List_Line("(a,/,/,10x,4f12.6,/,10x,4f12.2)", " => Background coefficients a,b,c,d and codes ==>",
              values(glb::Background(1), 4), codes(glb::Background(1), 4));
  } else if (pat.Nba == 2 && minus) {
    Both_Lines("(a,f8.2)", " => Window for Fourier filtering :", pat.Fourier_Filter_Window);
  } else if (pat.Nba == 4 && minus) {
    // The format alternates a row of six values with a row of six codes, three times for 18 slots,
    // and the arguments must keep that rhythm.
    List_Line("(a,/,6e12.5,/,6f12.2,/,6e12.5,/,6f12.2,/,6e12.5,/,6f12.2)",
              " => Background parameters and codes for cosine Fourier series ==>", values(glb::Background(1), 6),
              codes(glb::Background(1), 6), values(glb::Background(7), 6), codes(glb::Background(7), 6),
              values(glb::Background(13), 6), codes(glb::Background(13), 6));
  } else if (pat.Nba == 5 && minus) {
    List_Line("(a,/,6f12.5,/,6f12.2,/,6f12.5,/,6f12.2,/,6f12.5,/,6f12.2,/,6f12.5,/,6f12.2)",
              " => Background parameters and codes for Chebychev polynomials ==>", values(glb::Background(1), 6),
              codes(glb::Background(1), 6), values(glb::Background(7), 6), codes(glb::Background(7), 6),
              values(glb::Background(13), 6), codes(glb::Background(13), 6), values(glb::Background(19), 6),
              codes(glb::Background(19), 6));
  }
}

// The table of points is printed before codes are changed, so it shows them as they were given;
// the lines about fixed heights then report what changed. The pattern is modified here, not just
// listed.
void List_Background_Points_And_Excluded_Regions(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const Setup_Pattern_State& st = Setup_State.Setup_Patterns[pattern];
  if (pat.Nba >= 6 && !st.Background_From_File) {
    std::vector<float> rows;
    rows.reserve(3 * pat.Nba);
    for (int k = 1; k <= pat.Nba; ++k) {
      rows.push_back(pat.Bkg_Pos[k]);
      rows.push_back(pat.GLB[glb::Background(k)]);
      rows.push_back(pat.GLB_Code[glb::Background(k)]);
    }
    List_Line("(a,/,a,/,20(3f12.2,/))", " => Background ==> ", "    Position   Intensity", rows);
    List_Line("(a)", "");
  }
  if (pat.Nex < 1) return;
  if (pat.Bkg_Refined) {
    for (int k = 1; k <= pat.Nba; ++k) {
      const float position = pat.Bkg_Pos[k];
      for (int r = 1; r <= pat.Nex; ++r) {
        // Both limits belong to the region: with a region from 20 to 22, a point at 22 is fixed
        // and one at 22.5 is not.
        if (pat.Excl_Low[r] <= position && position <= pat.Excl_High[r]) {
          // A zero code takes the height out of the refinement; the height itself stays and still
          // shapes the interpolation.
          pat.GLB_Code[glb::Background(k)] = 0.0f;
          List_Line("(2(a,f12.2))", " => Background height fixed to", pat.GLB[glb::Background(k)],
                    " at point (in excluded region): ", position);
          // One region is enough, so a point inside two overlapping regions is reported once.
          break;
        }
      }
    }
  }
  // Low and high limits are laid out in turn, since the format prints them as pairs, two numbers
  // to a line.
  std::vector<float> regions;
  for (int r = 1; r <= pat.Nex; ++r) {
    regions.push_back(pat.Excl_Low[r]);
    regions.push_back(pat.Excl_High[r]);
  }
  List_Line("(/,a,i3,/,a,/,20(2f12.4,/))", " => Excluded regions for Pattern#", pattern, "    From     to", regions);
}

}  // namespace tarnvale
