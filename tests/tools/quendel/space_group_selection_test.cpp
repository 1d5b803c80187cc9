// Space-group selection from systematic absences: simulated lists of five groups (absences from
// gemmi) rank the true group first or tied first; refusals; candidates and the powder ranking.
#include "space_group_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "metrics/cell.h"
#include "reflections/hkl_symmetry.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"

#include <cstdint>

using namespace quendel;

namespace {

// The blank system and zero number remain when the file cannot be read; the callers notice this by
// the size of the list or by what the selection returns.
struct Simulated {
  char system = ' ';
  int number = 0;
  std::vector<Check_Reflection> list;
  float i_max = 0.0f;
};

Simulated read_list(const std::string& name) {
  Simulated s;
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/quendel/" + name + ".hkl");
  std::string line;
  std::getline(in, line);
  std::istringstream head(line);
  std::string hash, word;
  // The header is read as a mark, a word, the system letter, another word and the group number;
  // the two words are skipped.
  head >> hash >> word >> s.system >> word >> s.number;
  // Reading ends at the first record without five numbers, which includes the end of the file. r
  // is reused from record to record, and its powder fields keep their defaults.
  for (Check_Reflection r; in >> r.H[0] >> r.H[1] >> r.H[2] >> r.Intensity >> r.Sigma;) {
    s.list.push_back(r);
    s.i_max = std::max(s.i_max, r.Intensity);
  }
  return s;
}

// Table entries are settings, and several of them can share one group number. The index counts
// from 1, hence the -1, and the table is loaded on first use.
int number_of(int index) {
  if (quellix::sgtables::Space_Group_Info_Table.empty()) quellix::sgtables::Load_Space_Group_Info_Table();
  return quellix::sgtables::Space_Group_Info_Table[index - 1].Group_Number;
}

TEST(SpaceGroupSelection, SimulatedSingleCrystalListsRankTheTrueGroupFirstOrTied) {
  for (const char* name : {"p21c", "pnma", "i41amd", "fd3m", "r3c"}) {
    SCOPED_TRACE(name);
    const Simulated s = read_list(name);
    // Guards against a missing or cut data file, which would otherwise be reported as a wrong
    // ranking.
    ASSERT_GT(s.list.size(), 1000u);
    Check_Settings st;
    st.Crystal_System = s.system;
    const Check_Result r = Select_Space_Groups(s.list, s.i_max, st);
    ASSERT_TRUE(r.Refusal.empty()) << r.Refusal;
    ASSERT_FALSE(r.Ranked.empty());
    // Absences alone cannot always separate groups, for example a centrosymmetric one from an
    // acentric partner, so a tie with the front candidate is accepted.
    const int top = r.Ranked.front().Absences;
    bool found = false;
    for (const Check_Candidate& c : r.Ranked)
      if (c.Absences == top && number_of(c.Index) == s.number) found = true;
    EXPECT_TRUE(found) << "first: " << number_of(r.Ranked.front().Index);
    // Ranked by absences, most first; one candidate per group number.
    std::vector<int> numbers;
    for (std::size_t k = 0; k < r.Ranked.size(); ++k) {
      if (k > 0) {
        EXPECT_GE(r.Ranked[k - 1].Absences, r.Ranked[k].Absences);
      }
      numbers.push_back(number_of(r.Ranked[k].Index));
    }
    std::sort(numbers.begin(), numbers.end());
    // After sorting, equal group numbers would be neighbours, so finding no equal pair proves that
    // each group is listed once.
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    const auto [first, last] = Candidate_Range(s.system);
    // Both ends of the candidate range are included. Tested counts the settings tried, not the
    // groups that passed.
    EXPECT_EQ(r.Tested, last - first + 1);
  }
}

TEST(SpaceGroupSelection, CentredSettingsAreSkippedUnlessAsked) {
  const Simulated s = read_list("fd3m");
  Check_Settings st;
  st.Crystal_System = 'C';
  st.Check_Centred = false;
  const Check_Result r = Select_Space_Groups(s.list, s.i_max, st);
  ASSERT_TRUE(r.Refusal.empty());
  for (const Check_Candidate& c : r.Ranked) {
    const std::string hm = quellix::sgtables::Space_Group_Info_Table[c.Index - 1].HM_Symbol;
    // The symbol may start with blanks, so the lattice letter is its first character that is not
    // one.
    EXPECT_EQ(hm.substr(hm.find_first_not_of(' '), 1), "P") << hm;
  }
}

TEST(SpaceGroupSelection, TooFewGoodReflectionsOrABadPowderSettingAreRefused) {
  std::vector<Check_Reflection> list(5);
  // The values are the indices, intensity, sigma, two-theta and peak width; the peaks lie 5
  // degrees apart.
  for (int i = 0; i < 5; ++i) list[i] = {{i + 1, 0, 0}, 100.0f, 1.0f, 10.0f + 5 * i, 0.1f};
  list[4].Intensity = 2.0f;  // 2 < 3 sigma: four good reflections
  Check_Settings st;
  st.Crystal_System = 'O';
  Check_Result r = Select_Space_Groups(list, 100.0f, st);
  EXPECT_EQ(r.Refusal, "Too few GOOD reflections! \r\nHumm..., re-measure your crystal!");
  EXPECT_TRUE(r.Ranked.empty());
  list[4].Intensity = 3.5f;  // exactly five are enough
  r = Select_Space_Groups(list, 100.0f, st);
  EXPECT_TRUE(r.Refusal.empty());
  EXPECT_EQ(r.N_Good, 5);
  // Powder: the last reflection is never good, so six peaks give five.
  std::vector<Check_Reflection> peaks(6);
  for (int i = 0; i < 6; ++i) peaks[i] = {{i + 1, 0, 0}, 100.0f, 1.0f, 10.0f + 5 * i, 0.1f};
  st.Powder = true;
  st.Fwhm_Factor = 2.5f;
  st.Cell = {4, 5, 6};
  st.Angles = {90, 90, 90};
  st.Max_Angle = 60;
  st.Wavelength = 0.0f;
  r = Select_Space_Groups(peaks, 100.0f, st);
  // Five good peaks pass the count, so the refusal that follows is due to the zero wavelength.
  EXPECT_EQ(r.N_Good, 5);
  EXPECT_NE(r.Refusal.find("wavelength"), std::string::npos);
  st.Wavelength = 1.54f;
  // The wavelength is valid now, which leaves the zero cell edge as the reason for the refusal.
  st.Cell = {0, 5, 6};
  EXPECT_FALSE(Select_Space_Groups(peaks, 100.0f, st).Refusal.empty());
  // 60 x 0.1 gives 6 degrees, more than the 5 between peaks, whereas 2.5 x 0.1 gave 0.25. The cell
  // edge is still zero, yet the message is about the count, so good peaks are counted before the
  // cell is looked at.
  st.Fwhm_Factor = 60.0f;  // peaks too broad to be told apart
  r = Select_Space_Groups(peaks, 100.0f, st);
  EXPECT_EQ(r.Refusal, "Too few GOOD reflections! \r\n... diminish de value of DFW, now DFW=  60.0000");
}

// The simulated lists as powder peak lists: the observed reflections (absences, at noise level,
// left out) at their Bragg angles, those of one angle merged into one peak that carries the
// indices of its strongest reflection; only peaks apart from their neighbours are good ones.
// In each the true group is among those with the fewest distinct positions, and merits are
// P_max / positions.
TEST(SpaceGroupSelection, PowderRankingPutsTheTrueGroupAmongTheFewestPositions) {
  struct Case {
    const char* name;
    quellix::Vec3f cell, angles;
  };
  const Case cases[] = {
      {"p21c", {5.2f, 7.3f, 8.6f}, {90, 104.5f, 90}},  {"pnma", {5.5f, 7.1f, 9.3f}, {90, 90, 90}},
      {"i41amd", {6.62f, 6.62f, 5.93f}, {90, 90, 90}}, {"fd3m", {8.08f, 8.08f, 8.08f}, {90, 90, 90}},
      {"r3c", {4.95f, 4.95f, 13.9f}, {90, 90, 120}},
  };
  const float lambda = 1.54f;
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    const Simulated s = read_list(cs.name);
    quellix::metrics::Cell_Type cell;
    quellix::metrics::Set_Cell_From_Parameters(cs.cell, cs.angles, cell);
    std::vector<Check_Reflection> peaks;
    for (const Check_Reflection& r : s.list) {
      if (r.Intensity < 5.0f) continue;
      const float sl = quellix::reflections::Get_SinTheta_Lambda(r.H, cell);
      // sl * lambda is the sine of the Bragg angle. The limit keeps asin within its domain and
      // drops peaks close to backscattering.
      if (sl * lambda >= 0.98f) continue;
      Check_Reflection p = r;
      // The factor turns radians into degrees: a sine of 0.5 is an angle of 30 degrees and a peak
      // at 60.
      p.Two_Theta = 2.0f * std::asin(sl * lambda) * 57.29578f;
      p.Fwhm = 0.01f;
      peaks.push_back(p);
    }
    // The merging below compares a peak with the last merged one only, so it depends on ascending
    // angles.
    std::sort(peaks.begin(), peaks.end(), [](auto& a, auto& b) { return a.Two_Theta < b.Two_Theta; });
    std::vector<Check_Reflection> merged;
    for (const Check_Reflection& p : peaks) {
      // The merged peak keeps the angle of its first member, so the tolerance is measured from
      // there and cannot creep along a chain of close peaks.
      if (!merged.empty() && p.Two_Theta - merged.back().Two_Theta < 1.0e-3f) {
        Check_Reflection& m = merged.back();
        if (p.Intensity > m.Intensity) m.H = p.H;
        m.Intensity += p.Intensity;
        continue;
      }
      merged.push_back(p);
    }
    ASSERT_GE(merged.size(), 10u);
    float i_max = 0.0f;
    // Taken after merging, because summed peaks can exceed the largest single reflection of the
    // list.
    for (const Check_Reflection& p : merged) i_max = std::max(i_max, p.Intensity);
    Check_Settings st;
    st.Crystal_System = s.system;
    st.Powder = true;
    st.Fwhm_Factor = 1.0f;
    st.Cell = cs.cell;
    st.Angles = cs.angles;
    st.Wavelength = lambda;
    // Set to the last peak so that the range ends where the peak list does.
    st.Max_Angle = merged.back().Two_Theta;
    const Check_Result r = Select_Space_Groups(merged, i_max, st);
    ASSERT_TRUE(r.Refusal.empty()) << r.Refusal;
    ASSERT_FALSE(r.Ranked.empty());
    bool found = false;
    for (const Check_Candidate& c : r.Ranked)
      if (c.Positions == r.Ranked.front().Positions && number_of(c.Index) == s.number) found = true;
    EXPECT_TRUE(found) << "first: " << number_of(r.Ranked.front().Index) << " of " << r.Ranked.size() << ", "
                       << r.N_Good << " good peaks of " << merged.size();
    float best = 0.0f;
    for (std::size_t k = 0; k < r.Ranked.size(); ++k) {
      if (k > 0) {
        EXPECT_LE(r.Ranked[k - 1].Positions, r.Ranked[k].Positions);
      }
      // The merit is P_max / positions, and no candidate has more positions than P_max, so 1 is
      // the lowest value. The fewest positions give the highest merit, which is why the front
      // candidate must hold the best one.
      EXPECT_GE(r.Ranked[k].Merit, 1.0f);
      best = std::max(best, r.Ranked[k].Merit);
    }
    EXPECT_FLOAT_EQ(best, r.Ranked.front().Merit);
  }
}

}  // namespace

namespace {

// Is_Hkl_Absent over |h|, |k|, |l| <= 8 for every candidate setting, digested as the reference
// script digests gemmi's absences.
TEST(SpaceGroupSelection, AbsencesOfEveryCandidateAgreeWithGemmi) {
  if (quellix::sgtables::Space_Group_Info_Table.empty()) quellix::sgtables::Load_Space_Group_Info_Table();
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/quendel/absence_digests.txt");
  int checked = 0;
  // Each record holds a 1-based table entry, the number of absent reflections and their digest in
  // hexadecimal.
  for (int entry = 0, count = 0; in >> entry >> count;) {
    std::string hex;
    in >> hex;
    const auto& e = quellix::sgtables::Space_Group_Info_Table[entry - 1];
    quellix::spacegroups::Spg_Type g;
    // The error flag is global, so it is cleared before each symbol; otherwise an earlier failure
    // would be blamed on this entry.
    quellix::spacegroups::Symmetry_Error_Flag = false;
    quellix::spacegroups::Set_SpaceGroup(e.Hall_Symbol, g, nullptr, -1, "HAL");
    ASSERT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << entry << " " << e.Hall_Symbol;
    std::uint64_t digest = 0xCBF29CE484222325ull;
    int absent = 0;
    for (int h = -8; h <= 8; ++h)
      for (int k = -8; k <= 8; ++k)
        for (int l = -8; l <= 8; ++l) {
          // The reflection 0 0 0 is left out, so 17 x 17 x 17 - 1 = 4912 are tried. The digest
          // depends on the order of visits, so h, k, l must be nested as they are here.
          if ((h == 0 && k == 0 && l == 0) || !quellix::reflections::Is_Hkl_Absent({h, k, l}, g)) continue;
          ++absent;
          for (std::int32_t v : {h, k, l})
            for (int b = 0; b < 4; ++b) {
              // The bytes go in from the lowest up. The cast to unsigned gives negative indices a
              // fixed pattern: -1 enters as four bytes of 0xFF.
              digest ^= static_cast<std::uint32_t>(v) >> (8 * b) & 0xFFu;
              digest *= 0x100000001B3ull;
            }
        }
    // The count is compared as well as the digest because it tells how many absences are wrong,
    // which a differing digest cannot.
    EXPECT_EQ(absent, count) << entry << " " << e.Hall_Symbol;
    EXPECT_EQ(digest, std::stoull(hex, nullptr, 16)) << entry << " " << e.Hall_Symbol;
    ++checked;
  }
  // Without this total, a missing or shortened digest file would end the loop early and the test
  // would pass.
  EXPECT_EQ(checked, 598);
}

}  // namespace
