// The data reduction program: control file, reflection layouts, averaging and the run as a process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "math/math_state.h"
#include "reflections/hkl_symmetry.h"
#include "sorbane.h"
#include "spacegroups/set_spacegroup.h"
#include "system/format_engine.h"
#include "../../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;
using namespace sorbane;

// The readers run with the screen captured: what they wrote there is appended to `screen`.
bool Reflections_Shown(const std::vector<std::string>& lines, Reduction_Control_Type& ctl, Observation_List_Type& obs,
                       std::string& screen, std::string& format) {
  // The capture is process-wide and has to be closed before returning, so the reader's result
  // waits in a local. A test that returned early between the two capture calls would leave
  // standard output captured for the tests after it.
  testing::internal::CaptureStdout();
  const bool ok = Read_Reflections(lines, ctl, obs, format);
  // Text accumulates over calls that share one `screen`. A test that must find a message from its
  // latest call alone clears the string first.
  screen += testing::internal::GetCapturedStdout();
  return ok;
}

bool Control_File_Shown(const std::string& name, Reduction_Control_Type& ctl, std::string& screen) {
  testing::internal::CaptureStdout();
  const bool ok = Read_Control_File(name, ctl);
  screen += testing::internal::GetCapturedStdout();
  return ok;
}

// The result is the exit status of the program, 0 for success. The program works inside `dir`, and
// what it shows ends up in screen.txt there, which the tests print when a run fails. `keyboard` is
// the text given to a run that asks its questions interactively.
int Run_Sorbane(const fs::path& dir, const std::vector<std::string>& args, const std::string& keyboard = "") {
  return Run_Tool(dir, SORBANE_EXE, args, keyboard);
}

// The symbol goes to the library as written, so an axis choice is part of it, as in "R -3 c:R".
quellix::spacegroups::Spg_Type Group(const char* symbol) {
  quellix::spacegroups::Spg_Type spg;
  quellix::spacegroups::Set_SpaceGroup(symbol, spg);
  return spg;
}

// Appends one observation to the parallel arrays and keeps `n` equal to their length; a new field
// has to be pushed here too, or its positions no longer match. The arrays used by SXD files (lam,
// cod, tt, absorption, tbar, ivk) are left empty and are filled by the test that needs them.
// Nothing is sorted: observations meant for averaging are stored in ascending tth or sorted
// afterwards.
void Store(Observation_List_Type& obs, Vec3f h, float I, float s, float tth) {
  obs.hkl.push_back(h);
  obs.I.push_back(I);
  obs.sigma.push_back(s);
  obs.tth.push_back(tth);
  obs.numor.push_back(0);
  obs.ang2.push_back(0);
  obs.ang3.push_back(0);
  obs.ang4.push_back(0);
  ++obs.n;
}

// ---- averaging

TEST(SorbaneAveraging, WeightedMeansDubiousFlagsAndSigmas) {
  // Without statistics the expected sigma is the larger of the weighted spread and the mean sigma.
  // In the third case the mean is 0.8*100 + 0.2*200 = 120 and the spread sqrt(0.8*20^2 + 0.2*80^2)
  // = 40, above the mean sigma of 15. The flag follows relative deviations: 20/120 passes, while
  // 50/150 and 80/120 are marked dubious.
  struct Case {
    const char* name;
    float i1, s1, i2, s2;
    bool stati;
    float mean, sigma;
    bool dubious;
  } cases[] = {
      {"close members", 100, 10, 140, 10, false, 120, 20, false},     // spread 20 > mean sigma 10
      {"far members", 100, 10, 200, 10, false, 150, 50, true},        // deviations of 1/3
      {"weights 1/sigma^2", 100, 10, 200, 20, false, 120, 40, true},  // w = 0.8, 0.2; spread 40 > 15
      {"statistics", 100, 10, 140, 10, true, 120, std::sqrt(200.0f) / 2, false},
  };
  // The inversion centre of P -1 makes 1 2 3 and -1 -2 -3 equivalent, and their angles lie 0.1
  // apart, inside the window of 0.2. The pair therefore merges and one reflection is expected for
  // two observations.
  const auto spg = Group("P -1");
  for (const auto& c : cases) {
    Observation_List_Type obs;
    Store(obs, {1, 2, 3}, c.i1, c.s1, 10.0f);
    Store(obs, {-1, -2, -3}, c.i2, c.s2, 10.1f);
    Reduction_Control_Type ctl;
    // With statistics on, sigma comes from the weights alone, 1/sqrt(1/100 + 1/100) = 7.07, and
    // the spread of 20 found in the first case no longer counts.
    ctl.statistics = c.stati;
    Averaging_Result r;
    Average_Equivalents(obs, spg, ctl, r);
    ASSERT_EQ(r.reflections.size(), 1u) << c.name;
    EXPECT_NEAR(r.reflections[0].mean, c.mean, 1e-3) << c.name;
    EXPECT_NEAR(r.reflections[0].sigma, c.sigma, 1e-3) << c.name;
    EXPECT_EQ(r.reflections[0].dubious, c.dubious) << c.name;
    EXPECT_EQ(r.nobs, 2) << c.name;
  }
}

TEST(SorbaneAveraging, WindowSpanAbsencesAndFriedel) {
  // Equivalents 0.25 apart in 2theta stay apart; one 0.1 after a non-equivalent joins the leader,
  // whose span then covers the one in between.
  const auto p1b = Group("P -1");
  // The leader at 10.0 reaches up to 10.2, so it takes observation 2 at 10.1 but not observation 3
  // at 10.35. Observation 1 at 10.05 is inside the window but is another reflection. Three
  // reflections result, led by observations 0, 1 and 3.
  Observation_List_Type obs;
  Store(obs, {1, 0, 0}, 100, 10, 10.0f);
  Store(obs, {0, 1, 0}, 50, 30, 10.05f);
  Store(obs, {-1, 0, 0}, 100, 10, 10.1f);
  Store(obs, {1, 0, 0}, 100, 10, 10.35f);
  Reduction_Control_Type ctl;
  Averaging_Result r;
  Average_Equivalents(obs, p1b, ctl, r);
  ASSERT_EQ(r.reflections.size(), 3u);
  // `neqv` counts the members, while `ini` and `fin` are the positions of the first and last one.
  // Here two members span positions 0 to 2, so the span can be longer than the member count.
  EXPECT_EQ(r.reflections[0].neqv, 2);
  EXPECT_EQ(r.reflections[0].fin, 2);
  // Both members have intensity 100, so the spread is zero and the mean sigma decides. It is taken
  // over the positions 0 to 2, which brings in the 30 of the observation that is not a member:
  // 50/3 = 16.67.
  EXPECT_NEAR(r.reflections[0].sigma, (10 + 30 + 10) / 3.0f, 1e-4);  // the span's mean sigma
  // Reflections are listed in the order of their leaders, and `ini` identifies the leader in the
  // observation list.
  EXPECT_EQ(r.reflections[1].ini, 1);
  EXPECT_EQ(r.reflections[2].ini, 3);

  // h0l with l odd is absent in P 1 21/c 1 and goes to the absences only.
  const auto p21c = Group("P 1 21/c 1");
  Observation_List_Type obs2;
  Store(obs2, {1, 0, 1}, 100, 10, 10.0f);
  Store(obs2, {1, 0, 2}, 100, 10, 12.0f);
  // The result object still holds three reflections from the call above. The exact sizes checked
  // next thus also require the averaging to start from an empty result.
  Average_Equivalents(obs2, p21c, ctl, r);
  ASSERT_EQ(r.absent.size(), 1u);
  // Absences are recorded as positions in the observation list, counted from 0, and not as indices
  // hkl.
  EXPECT_EQ(r.absent[0], 0);
  ASSERT_EQ(r.reflections.size(), 1u);
  EXPECT_EQ(r.reflections[0].ini, 1);
  // Single members only: both R values 0.
  EXPECT_EQ(r.r_internal, 0.0f);
  EXPECT_EQ(r.r_weighted, 0.0f);

  // Friedel pairs in P 21 21 21: merged by default, apart with Friedel's law off.
  const auto p212121 = Group("P 21 21 21");
  // Without Friedel's law only the rotations of 222 are left. They change two signs at a time, so
  // none of them takes 1 2 3 to -1 -2 -3. Equal angles keep the window from being the reason for
  // the separation.
  Observation_List_Type obs3;
  Store(obs3, {1, 2, 3}, 100, 10, 20.0f);
  Store(obs3, {-1, -2, -3}, 110, 10, 20.0f);
  Average_Equivalents(obs3, p212121, ctl, r);
  EXPECT_EQ(r.reflections.size(), 1u);
  // The control object is shared by the calls above, which rely on the default setting, so this
  // change has to come after them.
  ctl.friedel = false;
  Average_Equivalents(obs3, p212121, ctl, r);
  EXPECT_EQ(r.reflections.size(), 2u);
}

TEST(SorbaneAveraging, EveryObservationAbsentGivesZeroAverages) {
  const auto p21c = Group("P 1 21/c 1");
  // 1 0 1 is absent through the c glide (h0l with l odd); 0 1 0 and 0 3 0 are absent through the
  // 21 axis (0k0 with k odd). No reflection is left to average over.
  Observation_List_Type obs;
  Store(obs, {1, 0, 1}, 100, 10, 10.0f);
  Store(obs, {0, 1, 0}, 100, 10, 11.0f);
  Store(obs, {0, 3, 0}, 100, 10, 12.0f);
  Reduction_Control_Type ctl;
  Averaging_Result r;
  Average_Equivalents(obs, p21c, ctl, r);
  EXPECT_TRUE(r.reflections.empty());
  EXPECT_EQ(r.absent.size(), 3u);
  // An average over zero reflections must be exactly 0. A plain division 0/0 would give NaN, which
  // compares unequal to everything and would fail here.
  EXPECT_EQ(r.mean_intensity, 0.0f);
  EXPECT_EQ(r.mean_sigma, 0.0f);
}

namespace {

// The grouping of equivalents as its description states it: every observation after the leader
// within 0.2 of its tth tested against it in turn (wavelengths within 0.1 for SXD files).
Averaging_Result Plain_Scan(const Observation_List_Type& obs, const quellix::spacegroups::Spg_Type& spg,
                            const Reduction_Control_Type& ctl) {
  using quellix::reflections::Is_Hkl_Equivalent_Real;
  // Only `owner`, `absent` and the members `ini`, `fin` and `neqv` are filled; means and sigmas
  // are not worked out, so the comparison has to stay with these. `owner` holds the position of
  // the leader for a grouped observation and -1 for an absent one.
  Averaging_Result r;
  r.owner.assign(obs.n, -1);
  const bool sxd = ctl.format_code == 7;
  for (int g = 0; g < obs.n; ++g) {
    // An observation already claimed by an earlier leader cannot lead a group of its own. Without
    // this line the members of a group would appear again as reflections.
    if (r.owner[g] >= 0) continue;
    // The absence test gets whole indices, since the mixed data hold leaders such as 1.0001. The
    // equivalence test further down uses the indices as stored, because there the deviation itself
    // matters.
    const Vec3f lead{std::round(obs.hkl[g][0]), std::round(obs.hkl[g][1]), std::round(obs.hkl[g][2])};
    if (quellix::reflections::Is_Hkl_Absent_Real(lead, spg)) {
      // An absent leader collects no members: its `owner` stays -1, and equivalents of it are met
      // later in the outer loop and recorded one by one.
      r.absent.push_back(g);
      continue;
    }
    Independent_Reflection v;
    v.ini = v.fin = g;
    v.neqv = 1;
    r.owner[g] = g;
    // The scan ends at the first observation more than 0.2 from the leader, which is right only
    // for a list in ascending tth. The distance is measured from the leader and not from the last
    // member found, so a chain of close observations cannot extend a group.
    for (int l = g + 1; l < obs.n && std::fabs(obs.tth[g] - obs.tth[l]) <= 0.2f; ++l) {
      // This skips and does not end the scan: the list is ordered by angle, not by wavelength, so
      // a fitting wavelength may still follow an unfitting one.
      if (sxd && std::fabs(obs.lam[g] - obs.lam[l]) > 0.1f) continue;
      if (!Is_Hkl_Equivalent_Real(obs.hkl[g], obs.hkl[l], spg, ctl.friedel)) continue;
      r.owner[l] = g;
      ++v.neqv;
      // Positions are visited in ascending order, so the last assignment leaves the position of
      // the last member. Observations in between that do not belong remain inside the span.
      v.fin = l;
    }
    r.reflections.push_back(v);
  }
  return r;
}

// Observations of a few classes of each group with their members mixed, close in tth so that
// windows overlap: whole indices, indices off whole numbers within the tolerance of equivalence
// and beyond it, equal tth values, and for SXD files wavelengths near and far.
Observation_List_Type Mixed_Observations(const quellix::spacegroups::Spg_Type& spg, bool sxd, unsigned seed) {
  Observation_List_Type obs;
  // A linear congruential generator in unsigned arithmetic, where overflow wraps by definition. It
  // works on the function's own copy of `seed`, so a call depends on nothing left over from an
  // earlier one.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after a few steps, and the remainders taken below
    // would show it; bits 8 to 23 are used instead, giving values from 0 to 65535.
    return (seed >> 8) & 0xFFFFu;
  };
  // The count is used as the divisor of a remainder, so it must be at least 1.
  const int nops = std::max(spg.Num_Reduced_Ops, 1);
  for (int c = 0; c < 40; ++c) {
    // Gives indices from -4 to 4. The unsigned remainder is converted to int before 4 is
    // subtracted; in unsigned arithmetic 2 - 4 would wrap to a huge number.
    const quellix::Vec3i h{static_cast<int>(next() % 9) - 4, static_cast<int>(next() % 9) - 4,
                           static_cast<int>(next() % 9) - 4};
    // Forty classes share 13 angles from 10.00 to 10.60 in steps of 0.05, so at least three
    // classes start from the same angle and the windows of 0.2 contain members of many others.
    const float tth = 10.0f + 0.05f * static_cast<float>(c % 13);
    // Member 3 keeps the bare angle of its class, which produces equal tth values. Member 4 gets a
    // small index error, member 5 a half index in one class out of five, and the others are exact
    // images of the class.
    for (int m = 0; m < 6; ++m) {
      const auto& op = spg.Operators[next() % nops].Rotation;
      // A random sign turns some members into Friedel mates, so that the runs with and without
      // Friedel's law group the data differently wherever the group has no inversion centre.
      const float sign = next() % 2 ? 1.0f : -1.0f;
      Vec3f g{};
      // Indices transform as a row vector, h' = h R, so the sum runs over the rows of the
      // rotation. Using the columns would apply the transposed matrix, which in hexagonal axes
      // need not be an operation of the group.
      for (int j = 0; j < 3; ++j) g[j] = sign * static_cast<float>(h[0] * op[0][j] + h[1] * op[1][j] + h[2] * op[2][j]);
      if (m == 4) g[next() % 3] += 1.0e-4f;    // still equivalent within 2e-4
      if (m == 5 && c % 5 == 0) g[0] += 0.5f;  // equivalent to nothing whole
      // The offset from the bare angle is at most 0.15, below the window of 0.2. Members of one
      // class therefore always lie within reach of one another in angle, and only indices or
      // wavelengths can separate them.
      Store(obs, g, 100.0f + static_cast<float>(next() % 400), 5.0f + static_cast<float>(next() % 20),
            m == 3 ? tth : tth + 0.01f * static_cast<float>(next() % 16));
      // Wavelengths run from 1.00 to 1.20 in steps of 0.04. Two steps (0.08) are within the limit
      // of 0.1 and three (0.12) are beyond it, so both outcomes occur.
      if (sxd) obs.lam.push_back(1.0f + 0.04f * static_cast<float>(next() % 6));
    }
  }
  return obs;
}

}  // namespace

// The averaging meets only the members of each leader's class in the asymmetric unit, and the
// observations with indices off whole numbers: it finds the reflections, members, spans and
// absences the plain scan of every observation within 0.2 finds, in groups of every Laue class
// and both axes of the rhombohedral ones, with and without Friedel's law, and for SXD files.
TEST(SorbaneAveraging, ClassesOfTheAsymmetricUnitGiveThePlainScansReflections) {
  // The tolerance is global to the process and other tests set it to different values, so a test
  // that depends on it sets it first and does not rely on the order in which tests run.
  quellix::math::Set_Math_Tolerance(0.01f);
  // Counts the finished comparisons and also shifts the seed, so each combination of group,
  // Friedel setting and file kind starts from a different seed.
  int compared = 0;
  for (const char* symbol :
       {"P 1", "P -1", "C 1 2/c 1", "P 21 21 21", "P 42/m n m", "I 41/a m d", "P 31 2 1", "P 3 1 2", "P -3 m 1",
        "R -3 c", "R -3 c:R", "P 61 2 2", "P 63/m", "F d -3 m", "P 21 3", "I a -3 d"}) {
    const auto spg = Group(symbol);
    for (const bool friedel : {true, false}) {
      for (const bool sxd : {false, true}) {
        SCOPED_TRACE(std::string(symbol) + (friedel ? "" : " without Friedel's law") + (sxd ? " SXD" : ""));
        Observation_List_Type obs = Mixed_Observations(spg, sxd, 17u + static_cast<unsigned>(compared));
        if (sxd) {
          // `Store` does not fill these arrays. They are brought to length `n` before sorting, so
          // that there is a value to move for each observation of an SXD list.
          for (auto* v : {&obs.cod, &obs.tt, &obs.absorption, &obs.tbar}) v->assign(obs.n, 0.0f);
          obs.ivk.assign(obs.n, 0);
        }
        // Both groupings take the list in ascending tth and report positions in it, so it is
        // sorted once, before either of them runs. Sorting between the two calls would make the
        // positions incomparable.
        Sort_Observations(obs);
        Reduction_Control_Type ctl;
        ctl.friedel = friedel;
        // Code 7 is the SXD layout, for which wavelengths also have to agree; with code 1 the
        // array `lam` is empty and must not be consulted.
        ctl.format_code = sxd ? 7 : 1;
        Averaging_Result r;
        Average_Equivalents(obs, spg, ctl, r);
        const Averaging_Result plain = Plain_Scan(obs, spg, ctl);
        // Owners are compared first, as they pin down the membership of every observation. The
        // fatal checks also guarantee that both lists of reflections have the same length before
        // the loop below indexes them together.
        ASSERT_EQ(r.owner, plain.owner);
        ASSERT_EQ(r.absent, plain.absent);
        ASSERT_EQ(r.reflections.size(), plain.reflections.size());
        for (std::size_t v = 0; v < r.reflections.size(); ++v) {
          EXPECT_EQ(r.reflections[v].ini, plain.reflections[v].ini);
          EXPECT_EQ(r.reflections[v].fin, plain.reflections[v].fin);
          EXPECT_EQ(r.reflections[v].neqv, plain.reflections[v].neqv);
        }
        ++compared;
      }
    }
  }
  // 16 symbols times 2 Friedel settings times 2 file kinds. The number has to follow the list of
  // symbols when a group is added.
  EXPECT_EQ(compared, 64);
}

// The store is put in ascending order of tth with ties in reading order, as a stable sort puts
// it: negative angles first, -0 and +0 together, every field moved with its observation.
TEST(SorbaneAveraging, SortingKeepsTiesInReadingOrder) {
  // The expected reading positions after sorting are 1, 11, 8, 2, 4, 7, 5, 9, 0, 3, 6, 10. The two
  // zeros (positions 2 and 4) compare equal and keep their order although their bit patterns
  // differ, and the tiny values of either sign go to their two sides.
  const std::vector<float> tth = {10.5f, -2.0f, 0.0f, 10.5f, -0.0f, 3.25f, 10.5f, 1e-30f, -1e-30f, 3.25f, 90.0f, -2.0f};
  Observation_List_Type obs;
  for (std::size_t i = 0; i < tth.size(); ++i) {
    // The reading position is written into the first index, the intensity and `numor`, so a field
    // that was not moved along with the others shows up in the checks at the end.
    Store(obs, {static_cast<float>(i), 0, 0}, 100.0f + static_cast<float>(i), 1.0f, tth[i]);
    obs.numor.back() = static_cast<int>(i);
  }
  // The expected order is found by a stable sort of positions instead of the data, so it stays
  // independent of how the list itself is rearranged.
  std::vector<int> order(tth.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return tth[a] < tth[b]; });
  Sort_Observations(obs);
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(obs.numor[i], order[i]) << i;
    EXPECT_EQ(obs.hkl[i][0], static_cast<float>(order[i]));
    EXPECT_EQ(obs.I[i], 100.0f + static_cast<float>(order[i]));
  }
}

// ---- readers

Reduction_Control_Type Control_With_Cell(int code) {
  // Gives a control that passes the readers' checks for a cell and a wavelength, without a control
  // file. The values alone are not enough: the flags `cell_given` and `wave_given` are set with
  // them, as reading the keywords would do.
  Reduction_Control_Type ctl;
  ctl.format_code = code;
  quellix::metrics::Set_Cell_From_Parameters({5, 6, 7}, {90, 90, 90}, ctl.cell);
  ctl.cell_given = true;
  ctl.lambda = 0.8f;
  ctl.wave_given = true;
  return ctl;
}

TEST(SorbaneReaders, LayoutsEndsAndRepairs) {
  quellix::math::Set_Math_Tolerance(0.01f);
  // `n` is the number of reflections kept; `h0`, `I0` and `s0` describe the first of them after
  // the repairs. Where a layout has an end mark, a complete record follows it, so reading on past
  // the mark would give a count of 4 instead of 3.
  struct Case {
    const char* name;
    int code;
    std::vector<std::string> lines;
    int n;
    Vec3f h0;
    float I0, s0;
  } cases[] = {
      {"shelx stops at 000",
       0,
       {"   1   0   0  -50.00    0.00", "   0   1   0   10.00    1.00", "   0   0   1   10.00    1.00",
        "   0   0   0    0.00    0.00", "   1   1   1   10.00    1.00"},
       3,
       {1, 0, 0},
       0.0001f,
       0.01f},
      {"free reads 000", 1, {"1.004 2.000 -0.998 5 1", "0 1 0 10 1", "0 0 1 10 1", "0 0 0 4 1"}, 4, {1, 2, -1}, 5, 1},
      {"col stops at numor 0",
       4,
       {"     1   1   0   0    -50.00      0.00   10.00    5.00    0.00    0.00",
        "     2   0   1   0     50.00      2.00   10.00    5.00    0.00    0.00",
        "     3   0   0   1     50.00      2.00   10.00    5.00    0.00    0.00",
        "     0   1   1   1     50.00      2.00   10.00    5.00    0.00    0.00"},
       3,
       {1, 0, 0},
       0.001f,
       0.004f},
  };
  // The first record of the fixed layouts has intensity -50 and sigma 0, and both are replaced by
  // small positive values that depend on the layout: 0.0001 and 0.01 for code 0, 0.001 and 0.004
  // for code 4. In the free layout the indices 1.004 2.000 -0.998 become exactly 1 2 -1, since
  // they are within 0.01 of whole numbers.
  for (const auto& c : cases) {
    Reduction_Control_Type ctl = Control_With_Cell(c.code);
    Observation_List_Type obs;
    std::string screen;
    std::string format;
    ASSERT_TRUE(Reflections_Shown(c.lines, ctl, obs, screen, format)) << c.name << screen;
    EXPECT_EQ(obs.n, c.n) << c.name;
    EXPECT_EQ(obs.hkl[0], c.h0) << c.name;
    EXPECT_NEAR(obs.I[0], c.I0, 1e-6) << c.name;
    EXPECT_NEAR(obs.sigma[0], c.s0, 1e-6) << c.name;
  }
}

TEST(SorbaneReaders, NonIntegerIndicesTolerancesAndTooFew) {
  std::vector<std::string> lines{"1.004 2.000 -0.998 5 1", "0 1 0 10 1", "0 0 1 10 1", "0 1 1 10 1"};
  Reduction_Control_Type ctl = Control_With_Cell(1);
  Observation_List_Type obs;
  std::string screen;
  std::string format;
  // At this tolerance 1.004 is too far from 1, so the first of the four lines is removed and three
  // remain, which is still enough for the reader to succeed.
  quellix::math::Set_Math_Tolerance(0.001f);
  ASSERT_TRUE(Reflections_Shown(lines, ctl, obs, screen, format));
  EXPECT_EQ(obs.n, 3);
  EXPECT_NE(screen.find(" => Removed reflection (non-integer):    1.004   2.000  -0.998"), std::string::npos) << screen;
  // Back at 0.01 the line with 1.004 is accepted again. Both remaining lines then count, and the
  // refusal below is due to the number of reflections, 2, and not to a removed line.
  quellix::math::Set_Math_Tolerance(0.01f);
  lines.resize(2);
  // Without clearing, the text of the first call would remain in the string that is searched next.
  screen.clear();
  EXPECT_FALSE(Reflections_Shown(lines, ctl, obs, screen, format));
  EXPECT_NE(screen.find(" => The number of reflections is TOO LOW! ... there is a problem!"), std::string::npos);
  EXPECT_NE(screen.find(" => Last read line: 0 1 0 10 1"), std::string::npos);
  // A transformation makes 0.5 0 0 integral: new h = 2 old h.
  ctl.trans_given = true;
  // The transformation acts before the indices are tested for being whole: 2 * 0.5 = 1 is
  // accepted, while 0.5 itself would be removed as non-integer. The observation list is reused, so
  // its first entry also shows that a new read replaces the old contents.
  ctl.M = {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::vector<std::string> half{"0.5 0 0 5 1", "0 1 0 5 1", "0 0 1 5 1"};
  ASSERT_TRUE(Reflections_Shown(half, ctl, obs, screen, format));
  EXPECT_EQ(obs.hkl[0], (Vec3f{1, 0, 0}));
  // Missing cell, then missing wavelength.
  Reduction_Control_Type bare;
  // A default control has neither a cell nor a wavelength, and the message looked for here is the
  // one about the cell.
  EXPECT_FALSE(Reflections_Shown(half, bare, obs, screen, format));
  EXPECT_NE(screen.find(" => UNIT CELL not GIVEN! Modify your input file."), std::string::npos);
}

TEST(SorbaneReaders, DetectedFormatAndFullStore) {
  // With code 5 the layout is found from the data. In the lines below the first decimal point
  // stands in column 12, which fits indices written as f10.4 after a counter of six columns.
  Reduction_Control_Type ctl = Control_With_Cell(5);
  Observation_List_Type obs;
  std::string screen;
  std::string format;
  std::vector<std::string> lines{
      "     1    1.0000    0.0000    0.0000     50.00      2.00   10.00    5.00    0.00    0.00",
      "     2    0.0000    1.0000    0.0000     50.00      2.00   10.00    5.00    0.00    0.00",
      "     3    0.0000    0.0000    1.0000     50.00      2.00   10.00    5.00    0.00    0.00"};
  ASSERT_TRUE(Reflections_Shown(lines, ctl, obs, screen, format));
  EXPECT_EQ(format, "(i6,3f10.4,2f10.2,4f8.2)");
  EXPECT_EQ(obs.hkl[2], (Vec3f{0, 0, 1}));
  // Point in column 10: the fixed layout.
  std::vector<std::string> fixed{"     1  1.00  0.00  0.00     50.      2.   10.00    5.00    0.00    0.00"};
  // The result is deliberately not checked: one line is too few reflections for a successful read,
  // but the format has been determined by then, and only that is of interest.
  Reflections_Shown(fixed, ctl, obs, screen, format);
  EXPECT_EQ(format, "(i6,3f6.2,f8.0,f4.0,4f8.2)");
  // One reflection more than the store holds is refused, not written past its end.
  Reduction_Control_Type freef = Control_With_Cell(1);
  // One line more than the limit of 1000 passed to the reader below. The reader has to stop with
  // the list full, so `n` stays at 1000 while the call fails.
  std::vector<std::string> many(1001, "1 0 0 10 1");
  screen.clear();
  // The helper has no parameter for the limit, so the capture is written out here around a direct
  // call.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Read_Reflections(many, freef, obs, format, nullptr, 1000));
  screen += testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find(" => The reflection file holds more than    1000 reflections: the store is full"),
            std::string::npos)
      << screen;
  EXPECT_EQ(obs.n, 1000);
  // The store grows as the file needs: beyond the 400,000 places it once had.
  many.assign(400001, "1 0 0 10 1");
  screen.clear();
  ASSERT_TRUE(Reflections_Shown(many, freef, obs, screen, format));
  EXPECT_EQ(obs.n, 400001);
  EXPECT_NE(screen.find(" => Total number of reflections read: 400001"), std::string::npos);
}

// Counts and positions keep their columns and widen only when they need more digits, one more
// column where the field follows another number.
TEST(SorbaneReaders, IntegerFieldsWidenForLargeCounts) {
  // `w` is the usual width and acts as a minimum. The field is as wide as the digits of `largest`,
  // plus one column when it follows another number: 1000000 has 7 digits and needs i7 alone but i8
  // after a number. The last case expects i9 from a width of 7, so Max_Observations must have nine
  // digits.
  struct Case {
    int w;
    long long largest;
    bool after_number;
    const char* field;
  };
  for (const Case& c : {Case{6, 400000, false, "i6"}, Case{6, 999999, false, "i6"}, Case{6, 1000000, false, "i7"},
                        Case{7, 999999, true, "i7"}, Case{7, 1000000, true, "i8"}, Case{8, 99999999, false, "i8"},
                        Case{8, 100000000, false, "i9"}, Case{7, Max_Observations, false, "i9"}})
    EXPECT_EQ(Integer_Field(c.w, c.largest, c.after_number), c.field) << c.w << " " << c.largest;
}

TEST(SorbaneReaders, NormalBeamVector) {
  // gamma = nu = 0 is the direct beam; gamma = 90 in the plane gives (1, -1, 0)/lambda turned by omega.
  Vec3f z = Calc_Normal_Beam_Vector(1.0f, 0.0f, 30.0f, 0.0f);
  // The arguments are the wavelength, gamma, omega and nu, with angles in degrees. With no
  // deflection the diffracted and direct beams coincide and their difference vanishes, whatever
  // omega is; 30 is used so that this does not rest on omega being zero.
  for (float c : z) EXPECT_NEAR(c, 0.0f, 1e-6);
  // The vector is the diffracted minus the direct direction, divided by the wavelength: ((1,0,0) -
  // (0,1,0))/2 = (0.5, -0.5, 0).
  z = Calc_Normal_Beam_Vector(2.0f, 90.0f, 0.0f, 0.0f);
  EXPECT_NEAR(z[0], 0.5f, 1e-6);
  EXPECT_NEAR(z[1], -0.5f, 1e-6);
  // Turning by omega = 90 takes (x, y) to (-y, x), so (0.5, -0.5) becomes (0.5, 0.5). A rotation
  // of the opposite sense would give (-0.5, -0.5).
  z = Calc_Normal_Beam_Vector(2.0f, 90.0f, 90.0f, 0.0f);
  EXPECT_NEAR(z[0], 0.5f, 1e-6);
  EXPECT_NEAR(z[1], 0.5f, 1e-6);
  // nu lifts the diffracted beam out of the plane: at 90 degrees it points along z, and
  // subtracting the direct beam along y leaves (0, -1, 1).
  z = Calc_Normal_Beam_Vector(1.0f, 0.0f, 0.0f, 90.0f);
  EXPECT_NEAR(z[1], -1.0f, 1e-6);
  EXPECT_NEAR(z[2], 1.0f, 1e-6);
}

// ---- control file

TEST(SorbaneControl, KeywordsDefaultsAndErrors) {
  const fs::path dir = Fresh_Tool_Folder("sorbane", "control");
  std::string screen;
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the reader opens the file. The same form is used for the other input files written in one
  // statement.
  std::ofstream(dir / "min.red") << "Title line\nINPFIL  data.hkl\nOUTFIL out\n";
  Reduction_Control_Type ctl;
  ASSERT_TRUE(Control_File_Shown((dir / "min.red").string(), ctl, screen));
  // A control with just the title and the two file names is accepted. Free format, code 1, is then
  // the default, and cell and wavelength count as not given.
  EXPECT_EQ(ctl.format_code, 1);
  EXPECT_EQ(ctl.input_file, "data.hkl");
  EXPECT_EQ(ctl.output_code, "out");
  EXPECT_FALSE(ctl.cell_given);
  EXPECT_FALSE(ctl.wave_given);

  // Besides the keywords this text checks how lines are recognised: `kvec` in lower case counts,
  // the line beginning with '!' is skipped so that the scale is 2.5 and not 9, and TRANSF and
  // POWDER are accepted although other tests write TRANS and POWDE.
  std::ofstream(dir / "full.red") << "T\nINPFIL a.hkl\nOUTFIL b\n"
                                     "kvec 0.5 0 0\n"
                                     "! SCALE 9\n"
                                     "TWIN_nam outside a block\n"
                                     "TRANSF 0 1 0 1 0 0 0 0 -1\n"
                                     "SCALE 2.5\nSTATI\nSPGR   P 21 21 21\nEPSIL 0.001\nNFRDL\n"
                                     "CELL 5 6 7 90 90 90\nWAVE 1.2\nHKL_T 4\nWARN 0.3\nPOWDER\nDOMAIN\n";
  Reduction_Control_Type full;
  ASSERT_TRUE(Control_File_Shown((dir / "full.red").string(), full, screen)) << screen;
  EXPECT_TRUE(full.kvec_given);
  EXPECT_EQ(full.k, (Vec3f{0.5f, 0, 0}));
  EXPECT_TRUE(full.trans_given);
  EXPECT_EQ(full.M[2][2], -1.0f);
  EXPECT_EQ(full.M[0][1], 1.0f);
  EXPECT_EQ(full.scale, 2.5f);
  EXPECT_TRUE(full.statistics);
  EXPECT_EQ(full.spg_symbol, "P 21 21 21");
  EXPECT_FLOAT_EQ(full.epsilon, 0.001f);
  // NFRDL switches off Friedel's law, so the expected value is the opposite of the default.
  EXPECT_FALSE(full.friedel);
  EXPECT_TRUE(full.cell_given);
  EXPECT_FLOAT_EQ(full.cell.Lengths[2], 7.0f);
  EXPECT_FLOAT_EQ(full.lambda, 1.2f);
  EXPECT_EQ(full.format_code, 4);
  EXPECT_FLOAT_EQ(full.warning, 0.3f);
  EXPECT_TRUE(full.powder);
  EXPECT_TRUE(full.domain_averaging);
  // A TWIN_nam line without a preceding TWIN line must not open a twin block, although it begins
  // with the same four letters.
  EXPECT_FALSE(full.twin_given);

  // KVEC written without a blank before its value is not the keyword.
  std::ofstream(dir / "kv.red") << "T\nINPFIL a\nOUTFIL b\nKVEC0.5 0 0\n";
  // The file itself is accepted: the unrecognised line raises no error, and the propagation vector
  // simply stays unset.
  Reduction_Control_Type kv;
  ASSERT_TRUE(Control_File_Shown((dir / "kv.red").string(), kv, screen));
  EXPECT_FALSE(kv.kvec_given);

  // The first three texts have a word in place of a number, and the last one lacks the output
  // code. All four must be refused with their own message and not be read with default values.
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"T\nINPFIL a\nOUTFIL b\nKVEC 0.5 x 0\n", " => Error reading the propagation vector"},
      {"T\nINPFIL a\nOUTFIL b\nCELL 5 6 seven 90 90 90\n", " => Error reading the values of the keyword CELL "},
      {"T\nINPFIL a\nOUTFIL b\nHKL_T four\n", " => Error reading the values of the keyword HKL_T"},
      {"T\nINPFIL a\n", "must give a title, the input file and the output code"},
  };
  for (const auto& b : bad) {
    // Opening the file for writing empties it, so one name serves for all the texts. The screen
    // text and the control are new in each pass, so a message from the previous text cannot
    // satisfy the check.
    std::ofstream(dir / "bad.red") << b.text;
    std::string s;
    Reduction_Control_Type c;
    EXPECT_FALSE(Control_File_Shown((dir / "bad.red").string(), c, s)) << b.text;
    EXPECT_NE(s.find(b.message), std::string::npos) << s;
  }
}

// ---- the program as a process

struct Merged {
  int n;
  float mean, sigma;
};

// Reads a table of independently merged reflections. The first line ends with the number of
// absences, taken from the text after its last blank; each following row holds h, k, l, the number
// of observations, the mean and its sigma. If the file cannot be opened the line is empty and
// std::stoi throws, so a missing table does not pass as an empty one.
std::map<std::vector<int>, Merged> Reference(const std::string& name, int& absences) {
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "sorbane" / (name + "_merged.txt"));
  std::string line;
  std::getline(in, line);
  absences = std::stoi(line.substr(line.rfind(' ') + 1));
  std::map<std::vector<int>, Merged> rows;
  int h, k, l, n;
  float m, s;
  while (in >> h >> k >> l >> n >> m >> s) rows[{h, k, l}] = {n, m, s};
  return rows;
}

// Reduces the shipped example in every layout; each reduced file matches the independent merge.
TEST(SorbaneProgram, ShippedExamplesReduceToTheIndependentMerge) {
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / "sorbane";
  for (const char* name : {"p212121", "c2c"}) {
    const auto spg = Group(std::string(name) == "p212121" ? "P 21 21 21" : "C 1 2/c 1");
    int absences = 0;
    const auto reference = Reference(name, absences);
    // Codes 3, 7 and 8 are left out here and have tests of their own further down: reading back a
    // reduced file, SXD files and flipping ratios.
    for (int code : {0, 1, 2, 4, 5, 6, 9}) {
      const fs::path dir = Fresh_Tool_Folder("sorbane", std::string(name) + std::to_string(code));
      // The examples are copied so that the program writes its results beside the copies and
      // leaves the source tree unchanged.
      for (const auto& e : fs::directory_iterator(examples)) fs::copy(e.path(), dir / e.path().filename());
      const std::string code_name = std::string(name) + "_" + std::to_string(code);
      ASSERT_EQ(Run_Sorbane(dir, {code_name}), 0) << Read_Text_File(dir / "screen.txt");
      std::ifstream red(dir / (code_name + ".int"));
      std::string line;
      std::getline(red, line);
      EXPECT_EQ(line, "Reduction of the " + std::string(name) + " example, layout " + std::to_string(code));
      std::getline(red, line);
      ASSERT_EQ(line, "(3i4,2F14.4,i5,4f8.2)");
      // The rows are read with the format that the file itself declares in its second line. If the
      // written columns and the declared format disagreed, the read below would fail.
      const std::string format = line;
      std::getline(red, line);
      EXPECT_EQ(line, "  0.80000   0   0");
      std::map<std::vector<int>, int> seen;
      int rows = 0;
      while (std::getline(red, line)) {
        int h, k, l, one;
        float mean, sigma, tth, a2, a3, a4;
        ASSERT_EQ(quellix::system::Read_Format(line, format, h, k, l, mean, sigma, one, tth, a2, a3, a4), 0) << line;
        ++rows;
        // The reference row equivalent to the written one.
        bool found = false;
        // The program may name a merged reflection by a different member of its class than the
        // reference table does. A lookup by hkl could miss it, so the row is compared with each
        // key by symmetry.
        for (const auto& [key, m] : reference) {
          if (!quellix::reflections::Is_Hkl_Equivalent_Real(
                  Vec3f{float(h), float(k), float(l)}, Vec3f{float(key[0]), float(key[1]), float(key[2])}, spg, true))
            continue;
          found = true;
          ++seen[key];
          // The tolerance is relative with a small absolute part, which covers rounding in both
          // files: for a mean of 100 it is 0.021.
          EXPECT_NEAR(mean, m.mean, 2e-4f * m.mean + 1e-3f) << code_name << " " << line;
          EXPECT_NEAR(sigma, m.sigma, 2e-4f * m.sigma + 1e-3f) << code_name << " " << line;
        }
        EXPECT_TRUE(found) << code_name << " " << line;
      }
      // Three checks together make the match one to one: every row has a reference entry, no entry
      // is met twice, and the numbers of rows and entries are equal. Without the last one a
      // missing reflection would go unnoticed.
      EXPECT_EQ(rows, static_cast<int>(reference.size())) << code_name;
      for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << code_name;
      std::ifstream rej(dir / (code_name + ".rej"));
      // The rejection file of these runs has one line per absent observation, so its non-empty
      // lines are counted against the number in the reference table.
      int rejected = 0;
      while (std::getline(rej, line)) rejected += !line.empty();
      EXPECT_EQ(rejected, absences) << code_name;
      const std::string listing = Read_Text_File(dir / (code_name + ".out"));
      EXPECT_NE(listing.find("       DATA REDUCTION PROGRAM: Sorbane"), std::string::npos);
      EXPECT_NE(listing.find(quellix::system::Write_Format(
                    "(a,i10)", " => Number of valid independent   reflections: ", static_cast<int>(reference.size()))),
                std::string::npos);
    }
  }
}

// The reduced file is read back by the program's own reader of that layout.
TEST(SorbaneProgram, ReducedFileReadsBackAndPowderForm) {
  const fs::path dir = Fresh_Tool_Folder("sorbane", "readback");
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / "sorbane";
  for (const auto& e : fs::directory_iterator(examples)) fs::copy(e.path(), dir / e.path().filename());
  ASSERT_EQ(Run_Sorbane(dir, {"p212121_1"}), 0);
  // The output of the first run becomes the input of the second, read with code 3. The cell is
  // given here again because the reduced file carries only the wavelength.
  std::ofstream(dir / "again.red") << "Again\nINPFIL p212121_1.int\nOUTFIL again\nCELL 5.1 6.3 7.2 90 90 90\n"
                                      "WAVE 0.8\nSPGR P 21 21 21\nHKL_T 3\n";
  ASSERT_EQ(Run_Sorbane(dir, {"again"}), 0) << Read_Text_File(dir / "screen.txt");
  // Every reflection is already unique: the same lines come back.
  std::string first = Read_Text_File(dir / "p212121_1.int"), second = Read_Text_File(dir / "again.int");
  // The comparison starts at the first line end, since the title lines come from two different
  // control files.
  EXPECT_EQ(first.substr(first.find('\n')), second.substr(second.find('\n')));

  // In P m -3 m the first three lines are one reflection with multiplicity 6, and 1 1 0 has
  // multiplicity 12. The powder file lists the multiplicity, the root of the intensity and its
  // error sigma/(2 sqrt(I)): sqrt(400) = 20 with 20/40 = 0.5, and sqrt(100) = 10 with 10/20 = 0.5.
  std::ofstream(dir / "pow.red")
      << "Powder\nINPFIL pow.hkl\nOUTFIL pow\nCELL 5 5 5 90 90 90\nWAVE 1\nSPGR P m -3 m\nPOWDE\n";
  std::ofstream(dir / "pow.hkl") << "1 0 0 400 20\n0 -1 0 400 20\n0 0 1 400 20\n1 1 0 100 10\n";
  ASSERT_EQ(Run_Sorbane(dir, {"pow"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string powder = Read_Text_File(dir / "pow.int");
  EXPECT_NE(powder.find("Intensities to be read from Tarnvale JBT=-3, IRF=2\n"), std::string::npos);
  EXPECT_NE(powder.find("     6       20.0000        0.5000\n"), std::string::npos) << powder;
  EXPECT_NE(powder.find("    12       10.0000        0.5000\n"), std::string::npos) << powder;
}

// Merged reflections of Laue class -3m1 are named by the one member of their class in the
// asymmetric unit, whichever member comes first: the lines in either order give the same names.
TEST(SorbaneProgram, MergedReflectionsAreNamedAlikeForAnyLineOrder) {
  const fs::path dir = Fresh_Tool_Folder("sorbane", "order");
  // The lines form three pairs of equivalents. Reversing the file changes which member of a pair
  // is met first: 1 0 -7 leads in one pass and 0 1 7 in the other, but both passes must write 0 1
  // 7.
  const std::vector<std::string> lines = {"   1   0  -7  100.00    5.00", "   0   1   7  102.00    5.00",
                                          "   2   1   3   50.00    3.00", "   1   2  -3   52.00    3.00",
                                          "   1   1  -1   30.00    2.00", "   1   1   1   31.00    2.00"};
  std::set<std::string> names[2];
  for (int pass = 0; pass < 2; ++pass) {
    const std::string code = pass == 0 ? "forward" : "backward";
    std::ofstream(dir / (code + ".red")) << "Order\nINPFIL " << code << ".hkl\nOUTFIL " << code
                                         << "\nCELL 5 5 12 90 90 120\nWAVE 1\nSPGR P -3 m 1\nHKL_T 0\n";
    std::ofstream hkl(dir / (code + ".hkl"));
    for (std::size_t i = 0; i < lines.size(); ++i) hkl << lines[pass == 0 ? i : lines.size() - 1 - i] << '\n';
    // This stream has a name and would live to the end of the pass, so it is closed by hand;
    // otherwise the program could start before the buffered lines are written.
    hkl.close();
    ASSERT_EQ(Run_Sorbane(dir, {code}), 0) << Read_Text_File(dir / "screen.txt");
    std::istringstream red(Read_Text_File(dir / (code + ".int")));
    std::string line;
    // The title, the format and the wavelength line come before the reflections. After them the
    // first 12 columns of a line are the three indices of four columns each.
    for (int skip = 0; skip < 3; ++skip) std::getline(red, line);
    while (std::getline(red, line))
      if (line.size() >= 12) names[pass].insert(line.substr(0, 12));
  }
  // Sets are compared, so the order in which the reflections are written does not matter, only
  // their names.
  EXPECT_EQ(names[0], names[1]);
  EXPECT_EQ(names[0], (std::set<std::string>{"   0   1   7", "   2   1   3", "   1   1   1"}));
}

TEST(SorbaneProgram, BrokenInputsStopWithMessageAndStatus) {
  struct Case {
    const char* name;
    const char* control;  // nullptr: no control file at all
    const char* message;
  } cases[] = {
      {"missing control", nullptr, " => (1)File: run.red not found! (Err:"},
      {"blank group", "T\nINPFIL r.hkl\nOUTFIL run\nCELL 5 6 7 90 90 90\nWAVE 1\n", " => No space group given"},
      {"wrong group", "T\nINPFIL r.hkl\nOUTFIL run\nCELL 5 6 7 90 90 90\nWAVE 1\nSPGR Q 7 zz\n",
       "cannot be interpreted"},
      {"unreadable cell", "T\nINPFIL r.hkl\nOUTFIL run\nCELL 5 6 x 90 90 90\n",
       "Error reading the values of the keyword CELL"},
      {"no wavelength", "T\nINPFIL r.hkl\nOUTFIL run\nCELL 5 6 7 90 90 90\nSPGR P 1\n", " => WAVELENGTH not GIVEN!"},
      {"missing reflections", "T\nINPFIL none.hkl\nOUTFIL run\n", " => (2)File: none.hkl not found! (err:"},
      {"SXD file without cell", "T\nINPFIL r.hkl\nOUTFIL run\nHKL_T 7\n",
       " => UNIT CELL not GIVEN! Modify your input file."},
      {"twin domain group",
       "T\nINPFIL r.hkl\nOUTFIL run\nCELL 5 6 7 90 90 90\nWAVE 1\nSPGR P 1\nTWIN\nTWIN_typ 1\n"
       "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_spg Q zz\nTWIN_end\n",
       "The domains' space group symbol Q zz cannot be interpreted"},
  };
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Tool_Folder("sorbane", "broken");
    // The first case needs a folder without run.red, which is why a null text writes nothing
    // instead of an empty file.
    if (c.control) std::ofstream(dir / "run.red") << c.control;
    // The reflections are valid in all cases, so a failure has to come from the control file or
    // from the file it names.
    std::ofstream(dir / "r.hkl") << "1 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n";
    EXPECT_NE(Run_Sorbane(dir, {"run"}), 0) << c.name;
    EXPECT_NE(Read_Text_File(dir / "screen.txt").find(c.message), std::string::npos)
        << c.name << "\n"
        << Read_Text_File(dir / "screen.txt");
  }
}

const std::string Sxd_Head = "SXD data\n(3i4,2f10.2,f4.0,f8.4,f8.2,2f8.3)\n  1.0  3.0  ! wavelength range\n";
const std::string Sxd_Line_1 = "   1   0   0    100.00     10.00  1.  1.2000   30.00   0.900   0.100\n";
const std::string Sxd_Line_2 = "   0   1   0    120.00     10.00  1.  1.2500   31.00   0.900   0.100\n";
const std::string Sxd_Line_3 = "   0   0   1     80.00     10.00  1.  2.5000   60.00   0.900   0.100\n";

// An SXD record with the number of its propagation vector (1) after the indices.
std::string Satellite(const std::string& record) { return record.substr(0, 12) + "   1" + record.substr(12); }

// Physical quantities that are not positive finite numbers stop the run with their line and a
// non-zero status, before any reduced reflection is written; the inputs stay as they were.
TEST(SorbaneProgram, QuantitiesThatAreNotPositiveFiniteNumbersAreRefused) {
  const std::string head = "T\nINPFIL r.hkl\nOUTFIL run\nSPGR P 1\n";
  const std::string cell = "CELL 5 6 7 90 90 90\n";
  // A case that leaves out the reflections gets three valid free-format lines, so its only fault
  // is in the control text.
  struct Case {
    std::string control, message;
    std::string reflections = "1 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n";
  };
  const std::vector<Case> cases = {
      {head + cell + "WAVE nan\n", " => The wavelength (WAVE) must be a positive finite number: WAVE nan"},
      {head + cell + "WAVE 0\n", " => The wavelength (WAVE) must be a positive finite number: WAVE 0"},
      {head + cell + "WAVE -1.5\n", " => The wavelength (WAVE) must be a positive finite number: WAVE -1.5"},
      {head + cell + "WAVE inf\n", " => The wavelength (WAVE) must be a positive finite number: WAVE inf"},
      {head + "CELL 5 6 nan 90 90 90\nWAVE 1\n",
       " => Error in the cell parameters: they must be positive finite numbers"},
      {head + "CELL 5 6 0 90 90 90\nWAVE 1\n",
       " => Error in the cell parameters: they must be positive finite numbers"},
      {head + "CELL 5 6 7 90 -90 90\nWAVE 1\n",
       " => Error in the cell parameters: they must be positive finite numbers"},
      // An edge the listing's fields cannot hold.
      {head + "CELL 1e7 6 7 90 90 90\nWAVE 1\n",
       " => Error in the cell parameters: the cell edge a is not a length within 1.0E+06 angstroms: CELL 1e7 6 7 90 90 "
       "90"},
      // Angles that leave the cell no volume in single precision (once NaN in sin(theta)/lambda
      // and a* = Infinity in the listing).
      {head + "CELL 5 6 7 0.0005 90 90\nWAVE 1\n",
       " => Error in the cell parameters: Bad cell parameters: the cell angles leave the cell no volume: CELL 5 6 7 "
       "0.0005 90 90"},
      {head + cell + "WAVE 1\nSCALE 0\n", " => The scale factor (SCALE) must be a positive finite number: SCALE 0"},
      {head + cell + "WAVE 1\nSCALE nan\n", " => The scale factor (SCALE) must be a positive finite number: SCALE nan"},
      {head + cell + "WAVE 1\nEPSIL -0.1\n", " => The tolerance (EPSIL) must be a positive finite number: EPSIL -0.1"},
      {head + cell + "WAVE 1\nKVEC 0.5 nan 0\n", " => Error reading the propagation vector"},
      {head + cell + "WAVE 1\nTRANS 1 0 0 0 inf 0 0 0 1\n", " => Error reading the values of the keyword TRANS"},
      {head + cell + "WAVE 1\nHKL_T 1\n",
       " => Line 2 of the reflection file holds a number that is not finite: 0 1 0 10 inf",
       "1 0 0 10 1\n0 1 0 10 inf\n0 0 1 10 1\n"},
      {head + cell + "WAVE 1\nHKL_T 1\n",
       " => Line 3 of the reflection file holds a number that is not finite: 0 0 1 nan 1",
       "1 0 0 10 1\n0 1 0 10 1\n0 0 1 nan 1\n"},
      // An index given as nan or inf, which no integer field reads, ended the reflections there
      // with those after it left out unsaid, in free and fixed layouts alike.
      {head + cell + "WAVE 1\nHKL_T 1\n",
       " => Line 2 of the reflection file holds a number that is not finite: 0 nan 0 10 1",
       "1 0 0 10 1\n0 nan 0 10 1\n0 0 1 10 1\n1 1 0 10 1\n"},
      {head + cell + "WAVE 1\nHKL_T 0\n",
       " => Line 4 of the reflection file holds a number that is not finite:    1 inf   1   10.00    1.00",
       "   1   0   0   10.00    1.00\n   0   1   0   10.00    1.00\n   0   0   1   10.00    1.00\n"
       "   1 inf   1   10.00    1.00\n   1   1   0   10.00    1.00\n"},
      {head + cell + "HKL_T 7\n", " => Line 6 of the reflection file holds a number that is not finite:   nan   0   1",
       Sxd_Head + Sxd_Line_1 + Sxd_Line_2 + "  nan   0   1     80.00     10.00  1.  2.5000   60.00   0.900   0.100\n" +
           Sxd_Line_3},
      // A '/' ends a free-format line's numbers: "10/2" was an intensity of 10 with sigma 0.
      {head + cell + "WAVE 1\nHKL_T 1\n",
       " => Line 2 of the reflection file holds a '/' that ends its numbers: 0 1 0 10/2 1",
       "1 0 0 10 1\n0 1 0 10/2 1\n0 0 1 10 1\n"},
      {head + cell + "HKL_T 3\n",
       " => The wavelength of line 3 of the reflection file must be a positive finite number: nan",
       "title\n(3i4,2f8.2)\nnan\n   1   0   0   10.00    1.00\n"},
      {head + cell + "HKL_T 3\n",
       " => The wavelength of line 3 of the reflection file must be a positive finite number: 0.0",
       "title\n(3i4,2f8.2)\n0.0\n   1   0   0   10.00    1.00\n"},
      // SXD records: intensity, sigma, wavelength, angle and absorption numbers; the k vectors.
      {head + cell + "HKL_T 7\n",
       " => Line 5 of the reflection file holds a number that is not finite:    0   1   0       nan",
       Sxd_Head + Sxd_Line_1 + "   0   1   0       nan     10.00  1.  1.2500   31.00   0.900   0.100\n" + Sxd_Line_3},
      {head + cell + "HKL_T 7\n", " => Line 6 of the reflection file holds a number that is not finite:    0   0   1",
       Sxd_Head + Sxd_Line_1 + Sxd_Line_2 + "   0   0   1     80.00     10.00  1.     inf   60.00   0.900   0.100\n"},
      {head + cell + "HKL_T 7\n", " => Line 4 of the reflection file holds a number that is not finite:    1   0   0",
       Sxd_Head + "   1   0   0    100.00     10.00  1.  1.2000   30.00     nan   0.100\n" + Sxd_Line_2 + Sxd_Line_3},
      {head + cell + "HKL_T 7\nKVEC 0.5 0 0\n",
       " => Line 5 of the reflection file holds a propagation vector that is not finite:  1  0.5 nan 0",
       Sxd_Head + "   1\n 1  0.5 nan 0\n" + Sxd_Line_1 + Sxd_Line_2 + Sxd_Line_3},
      // The count of the file's propagation vectors, and the vector a satellite names, within the
      // list: a count that cannot be read took the vectors' lines for reflections, one beyond 48
      // the reflections' lines for vectors, and a satellite of vector 2 in a list of one was listed
      // as a fundamental reflection, each without a word.
      {head + cell + "HKL_T 7\nKVEC 0.5 0 0\n",
       " => Line 4 of the reflection file must give the number of propagation vectors (at most 48):    one",
       "SXD data\n(4i4,2f10.2,f4.0,f8.4,f8.2,2f8.3)\n  1.0  3.0  ! wavelength range\n   one\n 1  0.5 0 0\n" +
           Satellite(Sxd_Line_1) + Satellite(Sxd_Line_2)},
      {head + cell + "HKL_T 7\nKVEC 0.5 0 0\n",
       " => Line 4 of the reflection file must give the number of propagation vectors (at most 48):   49",
       "SXD data\n(4i4,2f10.2,f4.0,f8.4,f8.2,2f8.3)\n  1.0  3.0  ! wavelength range\n  49\n 1  0.5 0 0\n" +
           Satellite(Sxd_Line_1) + Satellite(Sxd_Line_2)},
      {head + cell + "HKL_T 7\nKVEC 0.5 0 0\n",
       " => Line 7 of the reflection file gives a propagation vector 2 beyond the 1 of its list:    0   1   0   2",
       "SXD data\n(4i4,2f10.2,f4.0,f8.4,f8.2,2f8.3)\n  1.0  3.0  ! wavelength range\n   1\n 1  0.5 0 0\n" +
           Satellite(Sxd_Line_1) + Sxd_Line_2.substr(0, 12) + "   2" + Sxd_Line_2.substr(12) + Satellite(Sxd_Line_3)},
      // A '/' ends the numbers of a line: "0 0 1/2" was the vector (0, 0, 1), "120/2" in a cell
      // an angle of 120, "1.5/2" was a wavelength of 1.5.
      {head + cell + "HKL_T 7\nKVEC 0 0 0.5\n",
       " => Line 5 of the reflection file holds a '/' that ends its numbers:  1  0 0 1/2",
       "SXD data\n(4i4,2f10.2,f4.0,f8.4,f8.2,2f8.3)\n  1.0  3.0  ! wavelength range\n   1\n 1  0 0 1/2\n" +
           Satellite(Sxd_Line_1) + Satellite(Sxd_Line_2) + Satellite(Sxd_Line_3)},
      {head + cell + "HKL_T 3\n", " => Line 3 of the reflection file holds a '/' that ends its numbers: 1.5/2",
       "title\n(3i4,2f8.2,i4,4f8.2)\n1.5/2\n"
       "   1   0   0   10.00    1.00   1   20.00    0.00    0.00    0.00\n"
       "   0   1   0   10.00    1.00   1   22.00    0.00    0.00    0.00\n"
       "   0   0   1   10.00    1.00   1   24.00    0.00    0.00    0.00\n"},
      {head + cell + "WAVE 1\nKVEC 0 0 1/2\n",
       " => Line 7 of the control file run.red holds a '/' that ends the numbers of the keyword KVEC: KVEC 0 0 1/2"},
      {head + "CELL 5 6 7 90 90 120/2\nWAVE 1\n",
       " => Line 5 of the control file run.red holds a '/' that ends the numbers of the keyword CELL: CELL 5 6 7 "
       "90 90 120/2"},
  };
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Tool_Folder("sorbane", "quantities");
    std::ofstream(dir / "run.red") << c.control;
    std::ofstream(dir / "r.hkl") << c.reflections;
    EXPECT_NE(Run_Sorbane(dir, {"run"}), 0) << c.control;
    const std::string screen = Read_Text_File(dir / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.control << "\n" << screen;
    // A refused run must leave both inputs exactly as written, so they are compared in full and
    // not just searched.
    EXPECT_EQ(Read_Text_File(dir / "run.red"), c.control);
    EXPECT_EQ(Read_Text_File(dir / "r.hkl"), c.reflections);
    // Both spellings are searched, since a number that is not finite could be printed by different
    // routines. The check covers the outputs a stopped run may have begun.
    for (const char* output : {"run.int", "run.out", "run.rej"}) {
      const std::string text = Read_Text_File(dir / output);
      EXPECT_EQ(text.find("NaN"), std::string::npos) << output << "\n" << text;
      EXPECT_EQ(text.find("nan"), std::string::npos) << output << "\n" << text;
    }
  }
}

TEST(SorbaneProgram, InteractiveRun) {
  const fs::path dir = Fresh_Tool_Folder("sorbane", "interactive");
  std::ofstream(dir / "r.hkl")
      << "   1   0   0   10.00    1.00\n   0   1   0   10.00    1.00\n   0   0   2   10.00    1.00\n";
  // Interactive runs have no cell: format 4 keeps the file's angles.
  std::ofstream(dir / "r.col") << "     1   2   0   0     10.00      1.00   10.00    5.00    0.00    0.00\n"
                                  "     2  -2   0   0     12.00      1.00   10.00    5.00    0.00    0.00\n"
                                  "     3   0   0   1     10.00      1.00   12.00    5.00    0.00    0.00\n";
  // The answers have to follow the order of the program's questions: among them the data file, the
  // output code, layout 4 and the space group. The y after the group answers the Friedel question,
  // which is asked because P 21 21 21 has no inversion centre; a centrosymmetric group would need
  // one answer fewer.
  ASSERT_EQ(Run_Sorbane(dir, {}, "r.col\nia\nno\nn\n4\nP 21 21 21\ny\n\n"), 0) << Read_Text_File(dir / "screen.txt");
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_NE(screen.find(" => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): "), std::string::npos);
  const std::string red = Read_Text_File(dir / "ia.int");
  // 2 0 0 and -2 0 0 merge to (10 + 12)/2 = 11. The spread is 1 and so is the mean sigma, which
  // gives the sigma of 1.
  EXPECT_NE(red.find("   2   0   0       11.0000        1.0000    1   10.00    5.00    0.00    0.00\n"),
            std::string::npos)
      << red;
  // 0 0 1 is absent through the 21 axis along c, so it goes to the rejection file with its angle
  // from the data and not to the reduced file.
  EXPECT_NE(Read_Text_File(dir / "ia.rej").find("   0   0   1      10.000       1.000   12.00"), std::string::npos);
}

// ---- twin laws

TEST(SorbaneTwin, BlockReadingTypesAndErrors) {
  // `read` tells whether the block was accepted and `N` how many domains were found, also when
  // reading failed. Type 4 counts the untwinned crystal as the first domain: two rotations give N
  // = 3, and a refused first rotation leaves N = 1.
  struct Case {
    const char* name;
    const char* block;
    bool read;
    int N;
    const char* message;
  } cases[] = {
      {"type 4 with two rotations",
       "TWIN_nam two rotations\nTWIN_typ 4\nTWIN_rot 0 0 1 90\n! comment\nTWIN_rot 1 0 0 180\nTWIN_end\nSCALE 2\n",
       true, 3, nullptr},
      {"eight numbers", "TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n", false, 0,
       " => Error reading the TWIN law file, item: TWIN_mat"},
      {"lower case is no keyword", "TWIN_typ 1\ntwin_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n",
       true, 1, nullptr},
      {"illegal type", "TWIN_typ 5\nTWIN_end\n", false, 0, " => Illegal TWIN_typ: It should be 1,2 or 3!"},
      // A '/' ends an item's numbers: this was a turn of 180 degrees about z.
      {"a '/' before numbers", "TWIN_typ 4\nTWIN_rot 0 0 1 180/2\nTWIN_end\n", false, 1,
       " => Error reading the TWIN law file, item: TWIN_rot: a '/' ends the numbers of \"TWIN_rot 0 0 1 180/2\""},
      {"end of file ends the block", "TWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\n", true, 1, nullptr},
      {"no domain matrix", "TWIN_typ 3\nTWIN_end\n", true, 0, nullptr},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.block);
    Twin_Law_Type twin;
    testing::internal::CaptureStdout();
    Read_Twin_Law(in, twin);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(twin.read, c.read) << c.name;
    EXPECT_EQ(twin.N, c.N) << c.name;
    if (c.message) {
      EXPECT_NE(screen.find(std::string(" => Message Error: ") + c.message), std::string::npos) << c.name << screen;
    }
    // Listing and domain indices of every block, even one without a domain matrix.
    quellix::metrics::Cell_Type cell;
    // Refused and empty blocks are also passed to the listing and to the domain indices. Both must
    // cope with zero domains, and the number of index triplets must still equal `N`.
    quellix::metrics::Set_Cell_From_Parameters({5, 6, 7}, {90, 90, 90}, cell);
    std::ostringstream listing;
    Report_Twin_Law(listing, &cell, twin);
    std::vector<Vec3f> hn;
    std::vector<int> flags;
    Get_Domain_Indices(twin, {1, 2, 3}, hn, flags, nullptr, nullptr);
    EXPECT_EQ(static_cast<int>(hn.size()), c.N) << c.name;
  }
  // The rotation domains: 90 degrees about z takes (1,0,0) to (0,1,0); the block ends at TWIN_end.
  std::istringstream in(cases[0].block);
  std::ostringstream listing;
  Twin_Law_Type twin;
  Read_Twin_Law(in, twin);
  std::string rest;
  // The reader must stop right after the TWIN_end line, because the control file continues in the
  // same stream. The next line read here has to be the untouched SCALE 2.
  std::getline(in, rest);
  EXPECT_EQ(rest, "SCALE 2");
  EXPECT_EQ(twin.name, "two rotations");
  Report_Twin_Law(listing, nullptr, twin);
  // The numbering starts at 2 because domain 1 is the crystal itself and has no axis or angle of
  // its own.
  EXPECT_NE(listing.str().find(" => Input axis and angle for domain Number:   2"), std::string::npos) << listing.str();
  EXPECT_NE(listing.str().find(" => Input axis and angle for domain Number:   3"), std::string::npos);
  std::vector<Vec3f> hn;
  std::vector<int> flags;
  Get_Domain_Indices(twin, {1, 0, 0}, hn, flags, nullptr, nullptr);
  ASSERT_EQ(hn.size(), 3u);
  EXPECT_NEAR(hn[1][1], 1.0f, 1e-5);
  EXPECT_NEAR(hn[1][0], 0.0f, 1e-5);
  // All three domains contribute: the indices remain whole under the identity, under the turn
  // about z and under the half turn about x.
  EXPECT_EQ(flags, (std::vector<int>{1, 1, 1}));
}

TEST(SorbaneTwin, TypeOneDomainsMatchTheIndependentTable) {
  quellix::math::Set_Math_Tolerance(0.01f);
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "sorbane" / "twin_type1.txt");
  std::string line;
  std::getline(in, line);
  std::string block = "TWIN_typ 1\n";
  // The lines after the table's heading are the matrices of three domains, nine numbers each. They
  // are turned into a control block, so the matrices pass through the ordinary reader.
  for (int n = 0; n < 3; ++n) {
    std::getline(in, line);
    block += "TWIN_mat " + line + "\n";
  }
  block += "TWIN_end\n";
  std::istringstream bin(block);
  std::ostringstream listing;
  Twin_Law_Type twin;
  Read_Twin_Law(bin, twin);
  ASSERT_TRUE(twin.read);
  Report_Twin_Law(listing, nullptr, twin);
  int rows = 0;
  float h, k, l;
  // One entry is an index triplet followed by three lines, one per domain, with the transformed
  // indices and the expected flag.
  while (in >> h >> k >> l) {
    std::vector<Vec3f> hn;
    std::vector<int> flags;
    Get_Domain_Indices(twin, {h, k, l}, hn, flags, nullptr, nullptr);
    ASSERT_EQ(hn.size(), 3u);
    for (int n = 0; n < 3; ++n) {
      float x, y, z;
      int flag;
      in >> x >> y >> z >> flag;
      EXPECT_NEAR(hn[n][0], x, 1e-4);
      EXPECT_NEAR(hn[n][1], y, 1e-4);
      EXPECT_NEAR(hn[n][2], z, 1e-4);
      EXPECT_EQ(flags[n], flag) << h << " " << k << " " << l << " domain " << n + 1;
    }
    ++rows;
  }
  // Without this count a missing or shortened table would end the loop early and the test would
  // pass with little or nothing compared.
  EXPECT_EQ(rows, 60);
  // A domain group makes absent domain indices forbidden.
  const auto p21 = Group("P 1 21 1");
  std::vector<Vec3f> hn;
  std::vector<int> flags;
  // With the group P 1 21 1 the reflection 0 3 0 is absent through the screw axis (k odd), so its
  // domains get the flag -1 in place of their usual one.
  Get_Domain_Indices(twin, {0, 3, 0}, hn, flags, nullptr, &p21);
  EXPECT_EQ(flags[0], -1);
  EXPECT_EQ(flags[1], -1);
}

TEST(SorbaneTwin, TypeTwoIdentityAndFourCircleAngles) {
  // Both domains are given the same matrix, so the matrix relating the second to the first must be
  // the identity, whatever the matrix itself is. `D` is indexed from 0, so D[1] belongs to domain
  // 2.
  std::istringstream in("TWIN_typ 2\nTWIN_mat 2 0 0 0 1 0 0 0 1\nTWIN_mat 2 0 0 0 1 0 0 0 1\nTWIN_end\n");
  std::ostringstream listing;
  Twin_Law_Type twin;
  Read_Twin_Law(in, twin);
  Report_Twin_Law(listing, nullptr, twin);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(twin.D[1][i][j], i == j ? 1.0f : 0.0f, 1e-6);
  // UB = identity/10: h = (1,0,0) has |z| = 0.1, theta = asin(0.1 lambda / 2), phi 0, chi 0; (0,0,1) has chi 90.
  const Mat3f ub{{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  float tth, th, chi, phi;
  Calc_Four_Circle_Angles(ub, {1, 0, 0}, 1.0f, 0, tth, th, chi, phi);
  // From sin(theta) = lambda |z| / 2 = 0.05 theta is 2.87 degrees.
  EXPECT_NEAR(th, std::asin(0.05) * 180 / M_PI, 1e-4);
  EXPECT_NEAR(tth, 2 * th, 1e-5);
  EXPECT_NEAR(chi, 0.0f, 1e-5);
  // Here z = (0, 0.1, 0.1): its projection on the xy plane lies along y, so phi = 90, and it rises
  // as much as it extends, so chi = 45.
  Calc_Four_Circle_Angles(ub, {0, 1, 1}, 1.0f, 0, tth, th, chi, phi);
  EXPECT_NEAR(phi, 90.0f, 1e-4);
  EXPECT_NEAR(chi, 45.0f, 1e-4);
  testing::internal::CaptureStdout();
  // |z| = 3 would need sin(theta) = 1.5, which no angle has. The function then reports the message
  // and returns tth = 0 instead of passing 1.5 to an arcsine, which would give NaN.
  Calc_Four_Circle_Angles(ub, {30, 0, 0}, 1.0f, 0, tth, th, chi, phi);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(tth, 0.0f);
  EXPECT_NE(screen.find(" => Message Error:  => Reciprocal vector outside resolution sphere!"), std::string::npos)
      << screen;
}

// Domain lines, first-domain lines and domain rejections of a twinned data set; for flipping
// ratios the format line describes the twin lines written.
TEST(SorbaneProgram, TwinFormOfTheReducedFile) {
  const fs::path dir = Fresh_Tool_Folder("sorbane", "twin");
  // Domain 1 halves h and domain 2 halves k, so a domain contributes only when the halved index
  // stays whole.
  const char* twin_block =
      "TWIN\nTWIN_nam halves\nTWIN_typ 1\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\nTWIN_mat 1 0 0 0 0.5 0 0 0 1\nTWIN_end\n";
  std::ofstream(dir / "tw.red") << "Twinned\nINPFIL tw.hkl\nOUTFIL tw\nCELL 5 6 7 90 90 90\nWAVE 1\nSPGR P -1\n"
                                << twin_block;
  // 2 2 1 fits both domains, as 1 2 1 and 2 1 1. 2 1 0 fits only domain 1 and 1 2 0 only domain 2,
  // both as 1 1 0. 1 1 1 gives 0.5 1 1 and 1 0.5 1, fits neither, and has to be rejected.
  std::ofstream(dir / "tw.hkl") << "2 2 1 100 10\n1 1 1 50 5\n2 1 0 70 7\n1 2 0 80 8\n";
  ASSERT_EQ(Run_Sorbane(dir, {"tw"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string red = Read_Text_File(dir / "tw.int");
  EXPECT_NE(red.find("(3i4,2F14.4,i5,4f8.2)\n  1.00000   0   1\n"), std::string::npos) << red;
  // 2 2 1: domain 2 first with intensity -1, then domain 1 with the mean.
  EXPECT_NE(red.find("   2   1   1       -1.0000        0.0000    2\n   1   2   1      100.0000       10.0000    1"),
            std::string::npos)
      << red;
  // Two lines carry the same indices 1 1 0 but belong to different observations; the domain number
  // at the end of the line tells them apart.
  EXPECT_NE(red.find("   1   1   0       70.0000        7.0000    1"), std::string::npos);
  EXPECT_NE(red.find("   1   1   0       80.0000        8.0000    2"), std::string::npos);
  const std::string rej = Read_Text_File(dir / "tw.rej");
  EXPECT_NE(rej.find(" => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:"), std::string::npos);
  EXPECT_NE(
      rej.find(" => Reflection:  1.00  1.00  1.00     50.00      5.00 has been rejected for the present TWIN LAW\n"
               "                Domain:  1    ->   0.50  1.00  1.00\n"),
      std::string::npos)
      << rej;
  EXPECT_NE(Read_Text_File(dir / "tw.out")
                .find(" => Number of domain rejected reflections    :          1\n"
                      " => Average intensity of domain rejected ref.:      50.00"),
            std::string::npos);

  std::ofstream(dir / "fr.red")
      << "Flipping\nINPFIL fr.dat\nOUTFIL fr\nCELL 5 6 7 90 90 90\nWAVE 1\nSPGR P -1\nHKL_T 8\n"
      << twin_block;
  std::ofstream(dir / "fr.dat") << "       1   2.000   2.000   1.000  10.000  20.000   5.000      1.20      0.01\n"
                                   "       2   2.000   1.000   0.000  10.000  20.000   5.000      0.90      0.02\n"
                                   "       3   1.000   2.000   0.000  10.000  20.000   5.000      1.10      0.03\n";
  ASSERT_EQ(Run_Sorbane(dir, {"fr"}), 0) << Read_Text_File(dir / "screen.txt");
  std::istringstream lines(Read_Text_File(dir / "fr.int"));
  std::string line, format;
  std::getline(lines, line);
  std::getline(lines, format);
  // Skips the wavelength line; the loop after it expects reflection lines only.
  std::getline(lines, line);
  int count = 0;
  while (std::getline(lines, line)) {
    int h, k, l, n;
    float r, s;
    EXPECT_EQ(quellix::system::Read_Format(line, format, h, k, l, r, s, n), 0) << line;
    // Lines of domain 1 carry the flipping ratio of the observation: 2 2 1 is written as 1 2 1
    // with 1.20, and 2 1 0 as 1 1 0 with 0.90.
    if (n == 1) {
      EXPECT_NEAR(r, h == 1 && k == 2 ? 1.2f : 0.9f, 1e-4) << line;
    }
    ++count;
  }
  // 2 2 1 contributes a line for each of its two domains, and the other two reflections one line
  // each.
  EXPECT_EQ(count, 4);
}

// Satellites of a propagation vector: classified by the star, averaged with their images under
// the group of k, written with H and the star number; domain averaging over k and -k.
TEST(SorbaneProgram, PropagationVectorForms) {
  const fs::path dir = Fresh_Tool_Folder("sorbane", "kvec");
  std::ofstream(dir / "k.red") << "Satellites\nINPFIL k.hkl\nOUTFIL k\nCELL 5 6 7 90 90 90\nWAVE 1.0\nSPGR P 2/m 1 1\n"
                                  "KVEC 0.5 0 0\n";
  // Indices are given as H + k with k = (0.5, 0, 0): 1.5 0 0 is H = 1 0 0 of vector 1, and whole
  // indices are fundamental reflections, written with vector 0. Here 2k is a reciprocal lattice
  // vector, so k and -k are the same arm and the star has a single vector.
  std::ofstream(dir / "k.hkl") << "1.5 0 0 100 10\n-1.5 0 0 110 10\n0.5 1 0 50 5\n-0.5 1 0 54 5\n2 0 0 300 10\n"
                                  "-2 0 0 320 10\n0 1 1 40 4\n";
  ASSERT_EQ(Run_Sorbane(dir, {"k"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string red = Read_Text_File(dir / "k.int");
  EXPECT_EQ(
      red.substr(0, red.find("   0   1   0")),
      "Satellites\n(3i4,i5,2F14.4,i5,4f8.2)\n  1.00000   0   0\n     1  ! Number of Propagation vectors (star_k)\n"
      "   1    0.5000    0.0000    0.0000\n");
  EXPECT_NE(red.find("   0   1   0    1       52.0000        5.0000    1   11.15"), std::string::npos) << red;
  // The mean of 100 and 110 is 105; the spread of 5 is below the mean sigma, so 10 is written. The
  // angle follows from the real indices and not from H: sin(theta) = 1.5/(2*5) = 0.15 gives 2theta
  // = 17.25.
  EXPECT_NE(red.find("   1   0   0    1      105.0000       10.0000    1   17.25"), std::string::npos) << red;
  EXPECT_NE(red.find("   2   0   0    0      310.0000       10.0000    1   23.07"), std::string::npos) << red;
  const std::string listing = Read_Text_File(dir / "k.out");
  EXPECT_NE(listing.find(" => hkl indices will be treated as real numbers "), std::string::npos);
  EXPECT_NE(
      listing.find("       2 -0.5000  1.0000  0.0000                        54.000       5.000      0   1   0    1"),
      std::string::npos)
      << listing;
  // The library's reports of the group, the cell and the group of k stand in the listing in that
  // order, after the symbol line and before the detailed treatment.
  {
    const std::vector<std::string> in_order = {" => Input Space Group Symbol: P 2/m 1 1",
                                               "        Information on Space Group: ",
                                               "        Metric information:",
                                               "      PROPAGATION VECTOR GROUP INFORMATION",
                                               " => The input propagation vector is: K=(",
                                               "    DETAILED TREATMENT OF REFLECTIONS"};
    std::size_t at = 0;
    for (const auto& text : in_order) {
      // Each search begins where the previous text ended, so the texts must occur in this order
      // and not merely be present somewhere.
      const std::size_t found = listing.find(text, at);
      ASSERT_NE(found, std::string::npos) << text << "\n" << listing;
      at = found + text.size();
    }
  }

  // P -1 with k = (0.3,0,0): the star is k, -k; 1.3 0 0 belongs to k and 0.7 0 0 to -k, with the same H.
  std::ofstream(dir / "d.red") << "Domains\nINPFIL d.hkl\nOUTFIL d\nCELL 5 6 7 90 90 90\nWAVE 1.0\nSPGR P -1\n"
                                  "KVEC 0.3 0 0\nDOMAIN\n";
  // 1.3 = 1 + 0.3 and 0.7 = 1 - 0.3, so both lines have H = 1 0 0 and differ in the arm only. They
  // must appear as two lines, numbered 1 and 2, and not be merged.
  std::ofstream(dir / "d.hkl") << "1.3 0 0 100 10\n0.7 0 0 80 8\n0 1 0 40 4\n";
  ASSERT_EQ(Run_Sorbane(dir, {"d"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string dred = Read_Text_File(dir / "d.int");
  EXPECT_NE(
      dred.find(
          "     2  ! Number of Propagation vectors (Domain averaged: only k,-k)\n   1    0.3000    0.0000    0.0000\n"
          "   2   -0.3000    0.0000    0.0000\n"),
      std::string::npos)
      << dred;
  EXPECT_NE(dred.find("   1   0   0    1      100.0000       10.0000    1"), std::string::npos) << dred;
  EXPECT_NE(dred.find("   1   0   0    2       80.0000        8.0000    1"), std::string::npos) << dred;
  EXPECT_NE(dred.find("         0.00    1\n"), std::string::npos);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find(" => Number of domain-averaged reflections    :      3"),
            std::string::npos);

  // In P 1 the star of (0.3,0,0) is k alone: domain averaging keeps the intensities (one domain)
  // instead of multiplying them by zero domains.
  std::ofstream(dir / "p1.red") << "One arm\nINPFIL d.hkl\nOUTFIL p1\nCELL 5 6 7 90 90 90\nWAVE 1.0\nSPGR P 1\n"
                                   "KVEC 0.3 0 0\nDOMAIN\n";
  // This run reads d.hkl again, so only the space group differs from the run before it.
  ASSERT_EQ(Run_Sorbane(dir, {"p1"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string p1 = Read_Text_File(dir / "p1.int");
  EXPECT_NE(p1.find("   1   0   0    1      100.0000       10.0000    1"), std::string::npos) << p1;
}

// SXD files: header and comments copied into the reduced file, equivalents merged only within
// 0.1 of wavelength, lines written in the file's own format; the reduced file reads back.
TEST(SorbaneProgram, SxdFileAndItsReducedFile) {
  const fs::path dir = Fresh_Tool_Folder("sorbane", "sxd");
  std::ofstream(dir / "s.red") << "SXD\nINPFIL s.hkl\nOUTFIL s\nCELL 5 5 5 90 90 90\nSPGR P m -3 m\nHKL_T 7\n";
  std::ofstream(dir / "s.hkl") << "SXD data of a cubic crystal\n"
                                  "(3i4,2f10.2,f4.0,f8.4,f8.2,2f8.3)\n"
                                  "  1.0  3.0  ! wavelength range\n"
                                  "   1   0   0    100.00     10.00  1.  1.2000   30.00   0.900   0.100\n"
                                  "# a comment\n"
                                  "   0   1   0    120.00     10.00  1.  1.2500   31.00   0.900   0.100\n"
                                  "   0   0   1     80.00     10.00  1.  2.5000   60.00   0.900   0.100\n"
                                  "   1   1   0     50.00      5.00  1.  1.5000   40.00   0.900   0.100\n"
                                  "   0   0   0      0.00      0.00  0.  0.0000    0.00   0.000   0.000\n"
                                  "   1   1   1     50.00      5.00  1.  1.5000   40.00   0.900   0.100\n";
  ASSERT_EQ(Run_Sorbane(dir, {"s"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string red = Read_Text_File(dir / "s.int");
  EXPECT_EQ(red.substr(0, red.find("# a comment")),
            "SXD data of a cubic crystal\n(3i4,2f10.2,f4.0,f8.4,f8.2,2f8.3)\n  1.0  3.0  ! wavelength range\n");
  // 1 0 0 and 0 1 0 merge (wavelengths 0.05 apart); 0 0 1 at 2.5 stays apart.
  EXPECT_NE(red.find("   1   0   0    110.00     10.00  1.  1.2000   30.00   0.900   0.100\n"), std::string::npos)
      << red;
  EXPECT_NE(red.find("   0   0   1     80.00     10.00  1.  2.5000   60.00   0.900   0.100\n"), std::string::npos)
      << red;
  // The record 0 0 0 ends the data, so the line after it must not reach the reduced file.
  EXPECT_EQ(red.find("   1   1   1"), std::string::npos);
  std::ofstream(dir / "again.red")
      << "Again\nINPFIL s.int\nOUTFIL again\nCELL 5 5 5 90 90 90\nSPGR P m -3 m\nHKL_T 7\n";
  ASSERT_EQ(Run_Sorbane(dir, {"again"}), 0) << Read_Text_File(dir / "screen.txt");
  // The files are compared from the first character, title included: for SXD data the first line
  // is copied from the data file and does not come from the control file, whose title differs
  // between the two runs.
  EXPECT_EQ(Read_Text_File(dir / "again.int"), red);
}

}  // namespace
