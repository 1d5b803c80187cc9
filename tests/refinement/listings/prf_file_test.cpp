// The profile file for the plotter: a hand-written file byte for byte, and every layout read
// back with the plotter's reader formats to the same points, reflections, phases and regions.
#include "output/prf_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "listing_fixture.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "data/resolution_file.h"
#include "system/format_engine.h"

namespace tarnvale {
namespace {

using quellix::system::Read_Format;

// Writes pattern 1 through Write_PRF_File to unit 17 and compares the text literally or by parsing
// it with the plotter's formats. Small_Pattern and Layout_Pattern fill the global model and run
// arrays, which must be allocated before a reflection is stored. Read_With_Plotter_Formats goes
// through the lines in file order, because the counts near the top decide how many vector, region,
// point and reflection lines follow. The plotted positions are also checked directly against sums
// worked out by hand.
void Set_Reflection(int j, int n, int h, int k, int l, int phase, float position, float d = 1.0f, int iw = 1) {
  std::int32_t code = 0;
  // A failed ASSERT leaves only this helper: the slot keeps its old content and the calling test
  // goes on, already marked as failed.
  ASSERT_TRUE(Make_Reflection_Code(h, k, l, iw, phase, code));
  Refl_Arrays.IREFS(j, n) = code;
  Refl_Arrays.REFS(j, 2, n) = position;
  Refl_Arrays.REFS(j, 4, n) = d;
}

// Pattern 1 with four points, two phases of one reflection each and one excluded region.
void Small_Pattern() {
  testing::Make_Listing_Run(1, 50, 50);
  // The leading COMM does not reach the file, whose first line starts with " Test run".
  PCR.Title = "COMM Test run";
  PCR.Nph = 2;
  auto& ph = PCR_Phases[1];
  quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
  ph.Magnetic.SpG_Symbol = "P m -3 m";
  PCR_Phases[2].Nvk = 0;
  auto& pat = PCR_Patterns[1];
  pat.Tsamp = 295.0f;
  pat.Lambda1 = 1.5406f;
  pat.Lambda2 = 1.5444f;
  pat.GLB[1] = 0.01f;
  pat.NPTS = 4;
  pat.Nex = 1;
  // The region takes in the last point, 11.5, whose difference is therefore written as zero before
  // the offset.
  pat.Excl_Low[1] = 11.4f;
  pat.Excl_High[1] = 12.0f;
  pat.Prf = 3;
  const float x[] = {10.0f, 10.5f, 11.0f, 11.5f}, y[] = {10, 20, 90, 30}, yc[] = {12, 18, 80, 35};
  for (int i = 1; i <= 4; ++i) {
    Pattern_Arrays.TXV(i, 1) = x[i - 1];
    Pattern_Arrays.Y(i, 1) = y[i - 1];
    Pattern_Arrays.YC(i, 1) = yc[i - 1];
    Pattern_Arrays.BK(i, 1) = 5.0f;
  }
  PCR.Phase_Pattern_Count[1][1] = 1;
  PCR.Phase_Pattern_Count[1][2] = 1;
  Set_Reflection(1, 1, 1, 0, 0, 1, 10.6f);
  Set_Reflection(2, 1, 1, 1, 0, 2, 11.2f);
}

TEST(Prf_File, SeparateLayoutMatchesTheHandWrittenFile) {
  Small_Pattern();
  testing::Unit_Files files({17});
  Write_PRF_File(1, 2, 0, 5.0f, 90.0f);
  // The difference column is Yobs - Ycal lowered by a quarter of the maximum, 90 / 4 = 22.5: the
  // first point gives 10 - 12 - 22.5 = -24.5. The last point is in the excluded region and shows
  // -22.5 alone. Positions carry the zero of 0.01, so 10.6 becomes 10.61, and the tick of phase 2
  // lies at -trunc(90 / 16) = -5.
  const std::string expected =
      " Test run    CELL:    4.00000   4.00000   4.00000   90.0000   90.0000   90.0000   SPGR: P m -3 m"
      "               TEMP:    295.00\n"
      "  2      4     1.54060     1.54440     0.01000     0.00000     0.00000    0\n"
      "     1     1     0     0     1\n"
      "      11.40000      12.00000\n"
      " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
      "     10.0000\t 10.0000\t 12.0000\t-24.5000\t  3.7500\n"
      "     10.5000\t 20.0000\t 18.0000\t-20.5000\t  3.7500\n"
      "     11.0000\t 90.0000\t 80.0000\t-12.5000\t  3.7500\n"
      "     11.5000\t 30.0000\t 35.0000\t-22.5000\t  3.7500\n"
      "     10.6100\t        \t        \t        \t        \t       0\t(  1  0  0)\t  0  1\n"
      "     11.2100\t        \t        \t        \t        \t      -5\t(  1  1  0)\t  0  1\n";
  EXPECT_EQ(files.Text(17), expected);
}

TEST(Prf_File, JoinedLayoutCarriesReflectionsOnThePointLines) {
  Small_Pattern();
  // The negative sign asks for the joined layout, with reflection j at the end of the line of
  // point j.
  PCR_Patterns[1].Prf = -3;
  testing::Unit_Files files({17});
  Write_PRF_File(1, 2, 0, 5.0f, 90.0f);
  const auto lines = files.Lines(17);
  // Five lines of heading and four points; the two reflections add no lines of their own.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "    1    1    0    0    1");
  EXPECT_EQ(lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK");
  EXPECT_EQ(lines[5],
            "     10.0000\t 10.0000\t 12.0000\t-24.5000\t  3.7500\t     10.6100\t       0\t(  1  0  0)\t  0  1");
  EXPECT_EQ(lines[6],
            "     10.5000\t 20.0000\t 18.0000\t-20.5000\t  3.7500\t     11.2100\t      -5\t(  1  1  0)\t  0  1");
  // Points past the last reflection end after the background, without trailing tabs.
  EXPECT_EQ(lines[8], "     11.5000\t 30.0000\t 35.0000\t-22.5000\t  3.7500");
  EXPECT_EQ(PCR_Patterns[1].Prf, -3);
}

TEST(Prf_File, MoreReflectionsThanPointsFallBackToTheSeparateLayout) {
  Small_Pattern();
  PCR_Patterns[1].Prf = -3;
  // The joined layout has one reflection to a point line, so a fifth reflection would have no line
  // to go on.
  PCR.Phase_Pattern_Count[1][2] = 4;  // five reflections for four points
  for (int j = 3; j <= 5; ++j) Set_Reflection(j, 1, j, 0, 0, 2, 10.0f + 0.3f * j);
  testing::Unit_Files files({17});
  Write_PRF_File(1, 5, 0, 5.0f, 90.0f);
  // The change is made in the model itself and outlasts the call, so code that looks at Prf
  // afterwards sees the layout really written.
  EXPECT_EQ(PCR_Patterns[1].Prf, 3);
  const auto lines = files.Lines(17);
  // Five heading lines, four points and five reflections.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
}

TEST(Prf_File, NonFiniteIntensitiesWriteNothing) {
  Small_Pattern();
  testing::Unit_Files files({17});
  // Both calls go to the same unit, so the empty text shows that neither of them wrote even a
  // title.
  Write_PRF_File(1, 2, 0, 5.0f, std::nanf(""));
  Write_PRF_File(1, 2, 0, 5.0f, INFINITY);
  EXPECT_EQ(files.Text(17), "");
}

// ---- reading back with the plotter's formats ----

struct Read_Back {
  int nph = 0, npts = 0, flag = 0;
  float lambda1 = 0, lambda2 = 0, zero = 0, sycos = 0, sysin = 0;
  std::vector<int> nref, nvk;
  int nex = 0;
  std::vector<std::array<float, 3>> kvec;
  std::vector<std::array<float, 2>> regions;
  std::vector<std::array<float, 4>> points;  // x, yobs, ycal, back
  struct Refl {
    float pos;
    // The file has no phase number. The field phase is worked out afterwards from tick, the height
    // of the reflection's mark.
    int tick, h, k, l, kv, iw, phase;
  };
  std::vector<Refl> refl;
};

// Reads from the stream where the previous call stopped, so the order of the calls decides which
// counts go where.
std::vector<int> List_Integers(std::istringstream& in, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) {
    int x;
    in >> x;
    v.push_back(x);
  }
  return v;
}

Read_Back Read_With_Plotter_Formats(const std::vector<std::string>& lines) {
  Read_Back r;
  // Starts at the second line; the title and cell line is not parsed.
  std::size_t at = 1;
  EXPECT_EQ(Read_Format(lines[at++], "(I3,I7,5F12.5,I5)", r.nph, r.npts, r.lambda1, r.lambda2, r.zero, r.sycos, r.sysin,
                        r.flag),
            0);
  {
    std::string counts = lines[at++];
    // With more than eight phases the counts go on to a second line. Joining the two with a blank
    // lets the list reads run across the break.
    if (r.nph > 8) counts += " " + lines[at++];
    std::istringstream in(counts);
    const int first = std::min(r.nph, 8);
    // The two initialisers run from left to right, so a takes the reflection counts and b the
    // vector counts. For phases past the eighth the same pair follows, and the region count comes
    // last.
    auto a = List_Integers(in, first), b = List_Integers(in, first);
    std::vector<int> c, d;
    if (r.nph > 8) {
      c = List_Integers(in, r.nph - 8);
      d = List_Integers(in, r.nph - 8);
    }
    r.nref = a;
    r.nref.insert(r.nref.end(), c.begin(), c.end());
    r.nvk = b;
    r.nvk.insert(r.nvk.end(), d.begin(), d.end());
    in >> r.nex;
  }
  // These sums fix the number of lines ahead: one line for each vector, and one entry for each
  // reflection on either kind of line.
  int nk = 0, nrefl = 0;
  for (int v : r.nvk) nk += v;
  for (int v : r.nref) nrefl += v;
  for (int k = 0; k < nk; ++k) {
    std::array<float, 3> v{};
    EXPECT_EQ(Read_Format(lines[at++], "(3F10.5)", v[0], v[1], v[2]), 0);
    r.kvec.push_back(v);
  }
  for (int e = 0; e < r.nex; ++e) {
    std::array<float, 2> v{};
    EXPECT_EQ(Read_Format(lines[at++], "(2F14.5)", v[0], v[1]), 0);
    r.regions.push_back(v);
  }
  // The length of the heading tells the layouts apart: the joined one has "Bragg" and a tab more,
  // six characters, which makes 52 instead of 46.
  const std::size_t heading = lines[at++].size();
  EXPECT_TRUE(heading == 46 || heading == 52) << heading;
  const bool joined = heading == 52;
  // These take the tabs between the columns. An A edit without a width reads as many characters as
  // its target holds, so each string must be exactly one long.
  std::string s1(1, ' '), s2(1, ' '), s3(1, ' '), s4(1, ' '), s5(1, ' '), s6(1, ' '), s7(1, ' '), s8(1, ' ');
  for (int i = 0; i < r.npts; ++i) {
    std::array<float, 4> p{};
    float diff = 0;
    // The loop over the points can take every reflection in the joined layout because the writer
    // leaves that layout when there are more reflections than points.
    if (joined && i < nrefl) {
      Read_Back::Refl f{};
      EXPECT_EQ(Read_Format(lines[at++], "(F12.4,4(A,F8.0),A,F12.4,A,I8,A,A,3I3,A,A,2I3)", p[0], s1, p[1], s2, p[2], s3,
                            diff, s4, p[3], s5, f.pos, s6, f.tick, s7, s8, f.h, f.k, f.l, s1, s2, f.kv, f.iw),
                0);
      r.refl.push_back(f);
    } else {
      EXPECT_EQ(Read_Format(lines[at++], "(F12.4,4(A,F8.0))", p[0], s1, p[1], s2, p[2], s3, diff, s4, p[3]), 0);
    }
    r.points.push_back(p);
  }
  if (!joined) {
    for (int j = 0; j < nrefl; ++j) {
      Read_Back::Refl f{};
      // The 37 skipped columns are the four empty intensity fields, each a tab and eight blanks,
      // and one more tab before the tick.
      EXPECT_EQ(Read_Format(lines[at++], "(F12.4,37X,I8,A,A,3I3,A,A,2I3)", f.pos, f.tick, s1, s2, f.h, f.k, f.l, s3, s4,
                            f.kv, f.iw),
                0);
      r.refl.push_back(f);
    }
  }
  EXPECT_EQ(at, lines.size());
  // Phases from the tick rows, as the plotter tells them apart.
  float m0 = 0.0f;
  for (const auto& p : r.points) m0 = std::max({m0, p[1], p[2]});
  // The maximum is taken from the points as read, after any scaling by the writer, since the ticks
  // are in the same scale. A maximum of 90 gives w = 5 and puts phase 2 at -5.
  const int w = static_cast<int>(m0 * 0.0625f);
  for (auto& f : r.refl) {
    f.phase = 0;
    // Below a maximum of 16, w is zero and every tick would count as phase 1, so the intensities
    // of the cases must stay above that.
    for (int j = 1; j <= r.nph; ++j) {
      if (f.tick == -(j - 1) * w) {
        f.phase = j;
        break;
      }
    }
  }
  return r;
}

// One combination to write and read back. The sign of prf chooses the layout, uni the kind of
// axis, more than eight phases split the count line, and a large imax_scale makes the writer scale
// the intensities.
struct Layout_Case {
  int prf;
  int uni;
  int phases;
  bool vectors;
  float imax_scale;  // intensities multiplied by this
};

// Builds pattern 1: 60 points, `phases` phases with three reflections each, two excluded regions.
void Layout_Pattern(const Layout_Case& c) {
  testing::Make_Listing_Run(1, 200, 100);
  PCR.Title = "Layouts";
  PCR.Nph = c.phases;
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, PCR_Phases[1].Phase_Cell);
  PCR_Phases[1].Magnetic.SpG_Symbol = "P 1 21/c 1";
  auto& pat = PCR_Patterns[1];
  pat.Uni = c.uni;
  pat.Prf = c.prf;
  pat.NPTS = 60;
  pat.Lambda1 = pat.Lambda2 = 1.0f;
  pat.GLB[1] = c.uni == 0 ? -0.02f : 3.5f;
  pat.GLB[2] = c.uni == 0 ? 0.01f : 6000.0f;
  pat.GLB[3] = c.uni == 0 ? 0.003f : -1.5f;
  pat.Nex = 2;
  pat.Excl_Low[1] = 0.0f;
  pat.Excl_High[1] = 1.0f;
  pat.Excl_Low[2] = 50.0f;
  pat.Excl_High[2] = 51.0f;
  const float x0 = c.uni == 0 ? 5.0f : 1000.0f;
  const float step = c.uni == 0 ? 0.5f : 50.0f;
  for (int i = 1; i <= 60; ++i) {
    Pattern_Arrays.TXV(i, 1) = x0 + step * (i - 1);
    Pattern_Arrays.Y(i, 1) = c.imax_scale * (100.0f + 30.0f * std::sin(0.3f * i) + 0.25f * i);
    Pattern_Arrays.YC(i, 1) = c.imax_scale * (98.0f + 29.0f * std::sin(0.3f * i + 0.05f));
    Pattern_Arrays.BK(i, 1) = c.imax_scale * 40.0f;
  }
  int j = 0;
  for (int p = 1; p <= c.phases; ++p) {
    PCR.Phase_Pattern_Count[1][p] = 3;
    // Only odd phases get a vector, so nine phases give five. The third component grows with the
    // phase number, which makes 0.125 the mark of phase 1 in the first vector line.
    PCR_Phases[p].Nvk = c.vectors && p % 2 == 1 ? 1 : 0;
    PCR_Phases[p].Magnetic.Kvec[1] = {0.5f, 0.0f, 0.125f * p};
    for (int r = 1; r <= 3; ++r) {
      ++j;
      // The largest case has 16 phases and 48 reflections, so j % 50 is j itself and the positions
      // stay within the range of the 60 points. The l index is negative in order to test signs in
      // the I3 fields.
      Set_Reflection(j, 1, r, p % 3, -r, p, x0 + step * (j % 50) + 0.1f, 1.5f + 0.1f * r, 1 + r % 2);
      Refl_Arrays.IHKL(j, 1) = c.vectors ? r % 2 : 0;
    }
  }
}

TEST(Prf_File, EveryLayoutReadsBackWithThePlottersFormats) {
  // The 16-phase case fits its 48 reflections on 60 point lines and so stays joined. With the
  // scale 2.5e5 the maximum is about 3.5e7, which takes two divisions by ten to come below a
  // million.
  const Layout_Case cases[] = {
      {3, 0, 1, false, 1.0f},  {-3, 0, 1, false, 1.0f},  {3, 1, 2, false, 10.0f},
      {-3, 1, 2, false, 1.0f}, {3, 0, 9, false, 1.0f},   {-3, 0, 9, true, 100.0f},
      {3, 2, 3, true, 1.0f},   {3, 0, 12, true, 2.5e5f}, {-3, 0, 16, false, 0.3f},
  };
  for (const auto& c : cases) {
    Layout_Pattern(c);
    float imax = 0.0f, bmin = 1e20f;
    for (int i = 1; i <= 60; ++i) {
      // The writer is given the lowest background and the highest intensity and does not get them
      // from this loop's arrays by itself here, so both must match the data just made.
      imax = std::max({imax, Pattern_Arrays.Y(i, 1), Pattern_Arrays.YC(i, 1)});
      bmin = std::min(bmin, Pattern_Arrays.BK(i, 1));
    }
    const int q = 3 * c.phases;
    int r = 0;
    for (int p = 1; p <= c.phases; ++p) r += PCR_Phases[p].Nvk;
    testing::Unit_Files files({17});
    Write_PRF_File(1, q, r, bmin, imax);
    const auto lines = files.Lines(17);
    const std::string what =
        "Prf " + std::to_string(c.prf) + " Uni " + std::to_string(c.uni) + " phases " + std::to_string(c.phases);
    ASSERT_GT(lines.size(), 5u) << what;
    const Read_Back back = Read_With_Plotter_Formats(lines);
    EXPECT_EQ(back.nph, c.phases) << what;
    EXPECT_EQ(back.npts, 60) << what;
    EXPECT_EQ(back.flag, c.uni) << what;
    ASSERT_EQ(static_cast<int>(back.nref.size()), c.phases) << what;
    for (int p = 0; p < c.phases; ++p) {
      EXPECT_EQ(back.nref[p], 3) << what;
      EXPECT_EQ(back.nvk[p], PCR_Phases[p + 1].Nvk) << what;
    }
    EXPECT_EQ(back.nex, 2) << what;
    ASSERT_EQ(back.regions.size(), 2u) << what;
    EXPECT_FLOAT_EQ(back.regions[1][0], 50.0f);
    EXPECT_EQ(static_cast<int>(back.kvec.size()), r) << what;
    if (r > 0) {
      EXPECT_FLOAT_EQ(back.kvec[0][2], 0.125f) << what;
    }
    // The scale keeps the intensities within their fields; the points read back to it.
    float s = 1.0f;
    while (imax * s >= 1.0e6f) s /= 10.0f;
    for (int i = 1; i <= 60; ++i) {
      const auto& p = back.points[i - 1];
      EXPECT_NEAR(p[0], Pattern_Arrays.TXV(i, 1), 1e-4) << what;
      // The tolerance of about one half allows for large values being written as whole numbers.
      EXPECT_NEAR(p[1], s * Pattern_Arrays.Y(i, 1), 0.51f) << what;
      EXPECT_NEAR(p[2], s * Pattern_Arrays.YC(i, 1), 0.51f) << what;
    }
    ASSERT_EQ(static_cast<int>(back.refl.size()), q) << what;
    for (int j = 1; j <= q; ++j) {
      const auto& f = back.refl[j - 1];
      const Reflection_Code_Parts code = Decode_Reflection_Code(Refl_Arrays.IREFS(j, 1));
      // The phase found from the tick height must agree with the one packed in the reflection
      // code, which checks the spacing of the ticks as well.
      EXPECT_EQ(f.phase, code.phase) << what << " reflection " << j;
      EXPECT_EQ(f.h, code.h);
      EXPECT_EQ(f.k, code.k);
      EXPECT_EQ(f.l, code.l);
      EXPECT_EQ(f.iw, code.iw);
      EXPECT_EQ(f.kv, Refl_Arrays.IHKL(j, 1));
      EXPECT_NEAR(f.pos, Plot_Reflection_Position(j, 1), 1e-3) << what;
    }
  }
}

// The positions are the profile's (single precision): 2theta with the zero, the displacement
// terms of the geometry and the shifts of a phase that has them; time of flight and energy with
// the resolution file's zero and the totals of the d^2 and 1/d^2 terms; the two-regime profile of
// the reflection's phase its whole position.
TEST(Prf_File, PositionsCarryTheZeroAndDisplacementTerms) {
  Layout_Case c{3, 0, 2, false, 1.0f};
  Layout_Pattern(c);
  auto& pat = PCR_Patterns[1];
  // Only phase 2 has the shift turned on. Its 0.1 and the pattern's zero of -0.02 make the +0.08
  // expected for reflection 4, the first reflection of that phase.
  PCR_Phases[2].Ph_Shift[1] = 1;
  PAR(2, 95, 1) = 0.1f;
  // Both reflections are put at 60 degrees so that their expected positions differ by the phase
  // shift alone.
  Refl_Arrays.REFS(1, 2, 1) = 60.0f;
  Refl_Arrays.REFS(4, 2, 1) = 60.0f;
  const double t = 60.0 / 57.2958;
  EXPECT_NEAR(Plot_Reflection_Position(1, 1), 60.0 - 0.02 + 0.01 * std::cos(t / 2) + 0.003 * std::sin(t), 2e-5);
  EXPECT_NEAR(Plot_Reflection_Position(4, 1), 60.0 + 0.08 + 0.01 * std::cos(t / 2) + 0.003 * std::sin(t), 2e-5);
  pat.Debye_Scherrer = true;
  // With Debye_Scherrer set, the same coefficient multiplies cos(t) instead of cos(t / 2).
  EXPECT_NEAR(Plot_Reflection_Position(1, 1), 60.0 - 0.02 + 0.01 * std::cos(t) + 0.003 * std::sin(t), 2e-5);
  pat.Uni = 1;
  pat.Dtt2_Total = 0.004f;  // the pattern's 0.003 and the resolution file's 0.001
  IRF[1].Zero_i = 0.5f;
  Refl_Arrays.REFS(1, 4, 1) = 2.0f;
  // With d = 2 the squared term is 0.004 * 4 = 0.016, so the position is 60.496. The angular terms
  // no longer take part.
  EXPECT_NEAR(Plot_Reflection_Position(1, 1), 60.0 - 0.02 + 0.5 + 0.004 * 4.0, 2e-5);
  PCR_Phases[Decode_Reflection_Code(Refl_Arrays.IREFS(1, 1)).phase].Npr[1] = 10;
  EXPECT_NEAR(Plot_Reflection_Position(1, 1), 60.0, 2e-5);
  pat.Uni = 2;
  // For energy the term is divided by d squared, 0.004 / 4 = 0.001, giving 60.481. Npr is still 10
  // here, so taking the stored position as it is applies to time of flight and not to energy.
  EXPECT_NEAR(Plot_Reflection_Position(1, 1), 60.0 - 0.02 + 0.5 + 0.004 / 4.0, 2e-5);
  // IRF is global, so the zero set above is taken back for the tests that follow.
  IRF[1].Zero_i = 0.0f;
}

TEST(Prf_File, LargeIntensitiesAreScaledBelowAMillion) {
  Small_Pattern();
  for (int i = 1; i <= 4; ++i) {
    // Raises the highest value from 90 to 2.5e7, the same maximum that is passed to the writer.
    Pattern_Arrays.Y(i, 1) *= 2.5e7f / 90.0f;
    Pattern_Arrays.YC(i, 1) *= 2.5e7f / 90.0f;
  }
  testing::Unit_Files files({17});
  Write_PRF_File(1, 2, 0, 5.0f, 2.5e7f);
  const auto lines = files.Lines(17);
  // Two divisions by ten bring 2.5e7 to 250000. Index 7 is the third point, the one with the
  // maximum, and the nine characters are the tab and the Yobs field.
  EXPECT_EQ(lines[7].substr(12, 9), "\t 250000.");
}

}  // namespace
}  // namespace tarnvale
