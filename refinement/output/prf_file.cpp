// The profile file for the plotter.
#include "output/prf_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "profile/peak_position.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {
namespace {

using quellix::system::Write_Format_To_Unit;

// Indexed by 4 - d, where d is the number of decimals, so the entries of all three format tables
// must stay in the same order. Decimals are given up as intensities grow because the field stays
// eight wide: 99.5 prints as 99.5000, but 99500 leaves room for one decimal only.
const std::array<const char*, 5> Point_Formats = {"(f12.4,4(a,f8.4))", "(f12.4,4(a,f8.3))", "(f12.4,4(a,f8.2))",
                                                  "(f12.4,4(a,f8.1))", "(f12.4,4(a,f8.0))"};
// The point layout of the same index followed by one reflection: position, tick row, hkl and two
// small integers. A change of decimals here has to be made in Point_Formats too.
const std::array<const char*, 5> Joined_Formats = {
    "(f12.4,4(a,f8.4),a,f12.4,a,i8,a,3i3,a,2i3)", "(f12.4,4(a,f8.3),a,f12.4,a,i8,a,3i3,a,2i3)",
    "(f12.4,4(a,f8.2),a,f12.4,a,i8,a,3i3,a,2i3)", "(f12.4,4(a,f8.1),a,f12.4,a,i8,a,3i3,a,2i3)",
    "(f12.4,4(a,f8.0),a,f12.4,a,i8,a,3i3,a,2i3)"};
// Used to print a single intensity exactly as the point lines will show it.
const std::array<const char*, 5> Value_Formats = {"(f8.4)", "(f8.3)", "(f8.2)", "(f8.1)", "(f8.0)"};

// Both ends of a region count as excluded. The number of regions is held to the array's capacity,
// and a pattern without regions gives false.
bool Inside_Excluded(const PCR_Pattern_Type& pat, float x) {
  for (int e = 1; e <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++e) {
    if (pat.Excl_Low[e] <= x && x <= pat.Excl_High[e]) return true;
  }
  return false;
}

// Sums over all phase slots, not just the first PCR.Nph; the result decides whether the joined
// layout is possible.
int Reflection_Count(int n) {
  int total = 0;
  for (int p = 1; p <= PCR_Max_Phases; ++p) total += PCR.Phase_Pattern_Count[n][p];
  return total;
}

}  // namespace

std::string Plot_File_Title(int n) {
  std::string_view title = quellix::strings::Trim_Right(PCR.Title);
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  // Each pattern has its own cell of a phase: the plot file of pattern n shows that one (the phase's
  // current cell is the one of the last pattern the cycle went through).
  int first = 1;
  // Counting down leaves the lowest contributing phase in first, without a break; the initial 1
  // remains when no phase contributes.
  for (int p = std::min(PCR.Nph, PCR_Max_Phases); p >= 1; --p)
    if (PCR_Phases[p].Contrib[n] != 0) first = p;
  const PCR_Phase_Type& ph = PCR_Phases[first];
  // A positive first length tells that this pattern holds a cell of its own; otherwise the phase's
  // common cell is printed.
  const bool own = ph.Cell_Pattern(1, n) > 0.0f;
  auto cell = [&](int i) {
    if (own) return ph.Cell_Pattern(i, n);
    // Indices 1 to 3 are lengths and 4 to 6 angles, moved to the zero-based arrays: cell(5) reads
    // Angles[1].
    return i <= 3 ? ph.Phase_Cell.Lengths[i - 1] : ph.Phase_Cell.Angles[i - 4];
  };
  const std::string middle = "   SPGR: " + quellix::strings::Fit_Text(ph.Magnetic.SpG_Symbol, 20) + "   TEMP:  ";
  const std::string cell_text =
      quellix::system::Write_Format("(A,3F10.5,3F10.4,A,F8.2)", "  CELL: ", cell(1), cell(2), cell(3), cell(4), cell(5),
                                    cell(6), middle, PCR_Patterns[1].Tsamp);
  return std::string(title) + "  " + std::string(quellix::strings::Trim_Right(cell_text));
}

// Note the reversed argument order: reflection first here, pattern first in the profile routine.
double Plot_Reflection_Position(int j, int n) { return Reflection_Peak_Position(n, j); }

// Writes in the order header, counts, vectors, excluded regions, labels, points, reflections. The
// unit is neither opened nor closed here, so the caller has to do both.
void Write_PRF_File(int n, int q, int r, float Bmin, float Imax) {
  PCR_Pattern_Type& pat = PCR_Patterns[n];
  if (pat.Prf != Prf_Plotter && pat.Prf != -Prf_Plotter) return;
  // An infinite Imax would stay above the limit in the scale loop below until s had shrunk to
  // zero, so such values are turned away before any line is written.
  if (!std::isfinite(Imax) || !std::isfinite(Bmin)) {
    Write_Screen_Message(" => The profile file is not written: the intensities of the pattern are not finite");
    return;
  }
  const auto& pa = Pattern_Arrays;
  // Points and reflections are held to the extents of the run arrays, as the loops below index
  // them directly.
  const int npts = static_cast<int>(std::min<std::int64_t>(pat.NPTS, pa.Y.n1));
  q = static_cast<int>(std::clamp<std::int64_t>(q, 0, Refl_Arrays.IREFS.n1));

  // Scale: the largest intensity written stays below 10^6.
  float s = 1.0f;
  // M is taken from Imax afresh at each step. With Imax = 2.5e6 one pass gives s = 0.1 and M =
  // 250000, which is then printed without decimals.
  float M = Imax;
  while (M >= 1.0e6f) {
    s /= 10.0f;
    M = Imax * s;
  }
  // M = 250 gives three decimals and so f = 1, the second entry of the format tables.
  const int d = M < 100.0f ? 4 : M < 1000.0f ? 3 : M < 10000.0f ? 2 : M < 100000.0f ? 1 : 0;
  const std::size_t f = 4 - d;
  // The difference curve is lowered by a quarter of the scaled maximum: for M = 1000 a perfect fit
  // is drawn at -250. The background is lowered likewise by a quarter of its scaled minimum.
  const float D = M / 4.0f;
  const float B = s * Bmin / 4.0f;
  // The tick step from the largest intensity as printed, which is what the plotter reads back
  // to tell the phases apart (printing rounds monotonically: the largest printed value is the
  // printed largest value).
  float top = 0.0f;
  for (int i = 1; i <= npts; ++i) top = std::max({top, s * pa.Y(i, n), s * pa.YC(i, n)});
  float printed = top;
  // The text carries its own decimal point, which overrides the zero decimals of the input format,
  // so printed gets the rounded value as it stands in the file.
  quellix::system::Read_Format(quellix::system::Write_Format(Value_Formats[f], top), "(f8.0)", printed);
  // The step is a sixteenth of the printed maximum, cut to an integer: 1000 gives 62.
  const int G = static_cast<int>(printed * 0.0625f);

  const int N = Reflection_Count(n);
  bool joined = pat.Prf == -Prf_Plotter;
  // The joined layout puts one reflection on a point line, so it needs at least as many points as
  // reflections. The change to pat.Prf outlasts this call.
  if (N > npts) {
    pat.Prf = Prf_Plotter;
    joined = false;
  }
  const char* tab = "\t";
  const int nph = std::clamp(PCR.Nph, 1, PCR_Max_Phases);

  Write_Format_To_Unit(Prf_Unit, "(A)", Plot_File_Title(n));
  if (pat.Uni == Uni_Angle) {
    Write_Format_To_Unit(Prf_Unit, "(I3,I7,5F12.5,I5)", nph, npts, pat.Lambda1, pat.Lambda2, pat.GLB[glb::Zero],
                         pat.GLB[glb::SyCos], pat.GLB[glb::SySin], 0);
  } else {
    Write_Format_To_Unit(Prf_Unit, "(I3,I7,5F12.5,I5)", nph, npts, pat.Lambda1, pat.Lambda2, pat.GLB[glb::Zero],
                         pat.GLB[glb::SyCos], pat.GLB[glb::SySin], pat.Uni);
  }
  {
    auto& values = quellix::system::detail::Value_Scratch();
    const auto& counts = PCR.Phase_Pattern_Count[n];
    const char* one = joined ? "(17I5)" : "(17I6)";
    const char* first = joined ? "(16I5)" : "(16I6)";
    // The scratch vector is shared, so it is emptied before each use. Ten phases give a first line
    // of eight reflection counts and eight vector counts, then a second with two of each and the
    // number of excluded regions.
    values.clear();
    const int upto = std::min(nph, 8);
    for (int p = 1; p <= upto; ++p) values.emplace_back(counts[p]);
    for (int p = 1; p <= upto; ++p) values.emplace_back(PCR_Phases[p].Nvk);
    if (nph <= 8) {
      values.emplace_back(pat.Nex);
      quellix::system::Write_Format_Unit(Prf_Unit, one, values);
    } else {
      quellix::system::Write_Format_Unit(Prf_Unit, first, values);
      values.clear();
      for (int p = 9; p <= nph; ++p) values.emplace_back(counts[p]);
      for (int p = 9; p <= nph; ++p) values.emplace_back(PCR_Phases[p].Nvk);
      values.emplace_back(pat.Nex);
      quellix::system::Write_Format_Unit(Prf_Unit, one, values);
    }
  }
  if (r != 0) {
    for (int p = 1; p <= nph; ++p) {
      const PCR_Phase_Type& ph = PCR_Phases[p];
      for (int v = 1; v <= std::min(ph.Nvk, Max_Vector_Slots); ++v) {
        const Vec3f& k = ph.Magnetic.Kvec[v];
        Write_Format_To_Unit(Prf_Unit, "(3F10.5)", k[0], k[1], k[2]);
      }
    }
  }
  for (int e = 1; e <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++e) {
    Write_Format_To_Unit(Prf_Unit, "(2F14.5)", pat.Excl_Low[e], pat.Excl_High[e]);
  }
  // Other x units get no label line at all.
  const char* xlabel = pat.Uni == Uni_Angle    ? " 2Theta"
                       : pat.Uni == Uni_TOF    ? " T.O.F."
                       : pat.Uni == Uni_Energy ? " Energy"
                                               : nullptr;
  if (xlabel != nullptr) {
    if (joined) {
      Write_Format_To_Unit(Prf_Unit, "(17A)", xlabel, tab, "Yobs", tab, "Ycal", tab, "Yobs-Ycal", tab, "Backg", tab,
                           "Bragg", tab, "Posr", tab, "(hkl)", tab, "K");
    } else {
      Write_Format_To_Unit(Prf_Unit, "(15A)", xlabel, tab, "Yobs", tab, "Ycal", tab, "Yobs-Ycal", tab, "Backg", tab,
                           "Posr", tab, "(hkl)", tab, "K");
    }
  }

  const std::string blanks8(8, ' ');
  // Inside an excluded region only the difference is flattened, to -D; the observed and calculated
  // values are still written as they are.
  auto point_values = [&](int i, float& yo, float& yc, float& diff, float& back) {
    const float x = pa.TXV(i, n);
    yo = s * pa.Y(i, n);
    yc = s * pa.YC(i, n);
    float dv = s * (pa.Y(i, n) - pa.YC(i, n));
    if (Inside_Excluded(pat, x)) dv = 0.0f;
    diff = dv - D;
    back = s * pa.BK(i, n) - B;
  };
  auto reflection = [&](int j, double& pos, int& tick, Reflection_Code_Parts& c) {
    c = Decode_Reflection_Code(Refl_Arrays.IREFS(j, n));
    pos = Plot_Reflection_Position(j, n);
    // Phase 1 lies at 0 and later phases below it: with G = 62 the ticks of phase 3 are at -124.
    tick = -(c.phase - 1) * G;
  };
  const int joined_lines = joined ? std::min(npts, q) : 0;
  for (int i = 1; i <= joined_lines; ++i) {
    float yo, yc, diff, back;
    point_values(i, yo, yc, diff, back);
    double pos;
    int tick;
    Reflection_Code_Parts c;
    reflection(i, pos, tick, c);
    Write_Format_To_Unit(Prf_Unit, Joined_Formats[f], pa.TXV(i, n), tab, yo, tab, yc, tab, diff, tab, back, tab,
                         static_cast<float>(pos), tab, tick, "\t(", c.h, c.k, c.l, ")\t", Refl_Arrays.IHKL(i, n), c.iw);
  }
  for (int i = joined_lines + 1; i <= npts; ++i) {
    float yo, yc, diff, back;
    point_values(i, yo, yc, diff, back);
    Write_Format_To_Unit(Prf_Unit, Point_Formats[f], pa.TXV(i, n), tab, yo, tab, yc, tab, diff, tab, back);
  }
  if (!joined) {
    // In the separate layout the reflections follow the points. Their position takes the x column,
    // and four blank cells stand for the intensities so that tick and hkl fall in the columns
    // after them.
    for (int j = 1; j <= q; ++j) {
      double pos;
      int tick;
      Reflection_Code_Parts c;
      reflection(j, pos, tick, c);
      Write_Format_To_Unit(Prf_Unit, "(F12.4,9A,I8,A,3I3,A,2I3)", static_cast<float>(pos), tab, blanks8, tab, blanks8,
                           tab, blanks8, tab, blanks8, tab, tick, "\t(", c.h, c.k, c.l, ")\t", Refl_Arrays.IHKL(j, n),
                           c.iw);
    }
  }
}

}  // namespace tarnvale
