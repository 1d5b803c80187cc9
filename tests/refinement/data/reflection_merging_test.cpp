// Merging of equivalent reflections: weighted means and internal R factors against an
// independent numpy computation, one group per observation, and merged files that read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../common/temp_path.h"
#include "../setup/setup_fixture.h"
#include "data/integrated_intensities.h"
#include "data/reflection_merging.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {
namespace {

namespace qs = quellix::system;
using Key = std::tuple<int, int, int>;

Key Canonical(int h, int k, int l) {
  std::array<int, 3> a{std::abs(h), std::abs(k), std::abs(l)};
  std::sort(a.begin(), a.end(), std::greater<int>());
  return {a[0], a[1], a[2]};
}

struct Reference {
  std::vector<std::string> obs;                           // Fourier records
  std::map<Key, std::tuple<int, double, double>> groups;  // n, mean, sigma
  int n = 0, N = 0, Neq = 0;
  double rint = 0, rw = 0, avg = 0;
};

Reference Load_Reference() {
  Reference r;
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/merge_reference.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "obs") {
      int h, k, l;
      float c1, c2, i, sg, st;
      s >> h >> k >> l >> c1 >> c2 >> i >> sg >> st;
      r.obs.push_back(qs::Write_Format("(3i4,5f14.6)", h, k, l, c1, c2, i, sg, st));
    } else if (tag == "group") {
      int h, k, l, n;
      double m, sg;
      s >> h >> k >> l >> n >> m >> sg;
      r.groups[{h, k, l}] = {n, m, sg};
    } else if (tag == "totals") {
      s >> r.n >> r.N >> r.Neq >> r.rint >> r.rw >> r.avg;
    }
  }
  return r;
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

float Summary_Value(const std::vector<std::string>& report, const std::string& label) {
  for (const std::string& l : report)
    if (l.rfind(label, 0) == 0) return std::stof(l.substr(label.size()));
  ADD_FAILURE() << "no line " << label;
  return -1.0f;
}

TEST(Reflection_Merging, Fourier_File_Agrees_With_The_Numpy_Reference) {
  const Reference ref = Load_Reference();
  ASSERT_EQ(static_cast<int>(ref.obs.size()), ref.n);
  testing::Make_Small_Run(1, 200, 500, 20);
  testing::Set_Phase_Symmetry(1, "P m -3 m", 5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f);
  PCR_Patterns[1].Job = 1;  // neutrons: Friedel's law
  const std::string code = quellix::testing_support::Unique_Temp_Path("merge");
  Shell_Files.Names[1] = code;
  const std::string fou = code + ".fou";
  {
    std::ofstream f(fou);
    for (const std::string& o : ref.obs) f << o << "\n";
  }
  constexpr int unit = 9;
  ASSERT_EQ(qs::Open_Unit(unit, fou, {qs::File_Status::Old, qs::File_Action::Read_Write}), 0);
  Merge_Fourier_Reflections(unit, 1, 1);
  qs::Close_Unit(unit);

  // The rewritten file: one record per unique reflection with the reference mean.
  const std::vector<std::string> merged = Lines(fou);
  ASSERT_EQ(static_cast<int>(merged.size()), ref.N);
  for (const std::string& l : merged) {
    int h = 0, k = 0, l2 = 0;
    float mean = 0, c1 = 0, c2 = 0;
    ASSERT_EQ(qs::Read_Format(l, "(3i4,2f14.8,f12.4)", h, k, l2, mean, c1, c2), 0) << l;
    const auto it = ref.groups.find(Canonical(h, k, l2));
    ASSERT_NE(it, ref.groups.end()) << l;
    EXPECT_NEAR(mean, std::get<1>(it->second), 1e-5 * std::get<1>(it->second) + 1e-3) << l;
  }
  // The report: group sigmas and the agreement factors.
  const std::vector<std::string> report = Lines(code + ".mrg");
  int summaries = 0;
  for (const std::string& l : report) {
    if (l.rfind("   =>", 0) != 0) continue;
    int h, k, l2, neqv, ini, fin;
    float mean, sigma;
    ASSERT_EQ(qs::Read_Format(l, "(5x,3i4,3i6,2f12.3)", h, k, l2, neqv, ini, fin, mean, sigma), 0) << l;
    const auto& g = ref.groups.at(Canonical(h, k, l2));
    EXPECT_EQ(neqv, std::get<0>(g)) << l;
    EXPECT_NEAR(sigma, std::get<2>(g), 2e-3) << l;
    ++summaries;
  }
  EXPECT_EQ(summaries, ref.N);
  EXPECT_EQ(static_cast<int>(Summary_Value(report, " => Number of reflections read               : ")), ref.n);
  EXPECT_EQ(static_cast<int>(Summary_Value(report, " => Number of valid independent   reflections: ")), ref.N);
  EXPECT_EQ(static_cast<int>(Summary_Value(report, " => Number of equivalent          reflections: ")), ref.Neq);
  EXPECT_NEAR(Summary_Value(report, " => R-internal for equivalent reflections (%): "), ref.rint, 0.006);
  EXPECT_NEAR(Summary_Value(report, " => R-weighted for equivalent reflections (%): "), ref.rw, 0.006);
  EXPECT_NEAR(Summary_Value(report, " => Average sigfob  equivalent reflections   : "), ref.avg, 0.006);
  EXPECT_EQ(report.front(), " DATA REDUCTION FILE ");
  std::remove(fou.c_str());
  std::remove((code + ".mrg").c_str());
}

// A chain of equivalences (a ~ b, b ~ c, not a ~ c): b stays in the group it joined first, and
// the sum of the group sizes is the number of observations.
TEST(Reflection_Merging, Every_Observation_Belongs_To_One_Group) {
  std::vector<Merge_Item> items(3);
  const float ical[3] = {1.0f, 1.00015f, 1.00008f};
  for (int i = 0; i < 3; ++i) {
    items[i].Iobs = 10.0f * static_cast<float>(i + 1);
    items[i].Sigma = 1.0f;
    items[i].S = 0.25f;
    items[i].Ical = ical[i];
  }
  std::vector<int> mark;
  std::vector<Merge_Group> groups;
  Merge_Summary summary;
  Merge_Equivalents(
      items, [](const Merge_Item& a, const Merge_Item& b) { return std::fabs(a.Ical - b.Ical) < 1.0e-4f; }, mark,
      groups, summary);
  int members = 0;
  for (const Merge_Group& g : groups) members += g.NEqv;
  EXPECT_EQ(members, 3);
  ASSERT_EQ(groups.size(), 2u);
  // The first group holds the first and third observations: mean 20, S over its members only.
  EXPECT_FLOAT_EQ(groups[0].Mean, 20.0f);
  EXPECT_FLOAT_EQ(groups[0].Sigma, 10.0f);  // sqrt(V) = 10 > (1 + 1) / 1
  EXPECT_FLOAT_EQ(groups[1].Mean, 20.0f);
  EXPECT_FLOAT_EQ(groups[1].Sigma, 1.0f);
  EXPECT_EQ(summary.Equivalent, 2);
  EXPECT_NEAR(summary.R_Internal, 100.0f * 20.0f / 40.0f, 1e-4);
}

// An observation without a sigma (0) divides by nothing: it has no weight beside members with a
// sigma, a group of such observations takes their plain mean, the agreement stays finite, and
// the count is given in the report and on the screen; in the Fourier file it keeps its record.
TEST(Reflection_Merging, Observations_Without_Sigma_Have_No_Weight) {
  struct Case {
    std::vector<float> iobs, sigma;
    float mean, group_sigma;
    int without;
  };
  const std::vector<Case> cases = {
      // (10 + 20 / 4) / (1 + 1 / 4) = 12, sqrt(0.8 x 2^2 + 0.2 x 8^2) = 4 above (1 + 0 + 2) / 2
      {{10.0f, 999.0f, 20.0f}, {1.0f, 0.0f, 2.0f}, 12.0f, 4.0f, 1},
      {{10.0f, 20.0f}, {0.0f, 0.0f}, 15.0f, 5.0f, 2},  // plain mean, sqrt(V) = 5
      {{7.0f}, {0.0f}, 7.0f, 0.0f, 1},
  };
  for (const Case& c : cases) {
    std::vector<Merge_Item> items(c.iobs.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      items[i].Iobs = c.iobs[i];
      items[i].Sigma = c.sigma[i];
      items[i].S = 0.3f;
    }
    std::vector<int> mark;
    std::vector<Merge_Group> groups;
    Merge_Summary summary;
    Merge_Equivalents(
        items, [](const Merge_Item&, const Merge_Item&) { return true; }, mark, groups, summary);
    ASSERT_EQ(groups.size(), 1u) << c.iobs.size();
    EXPECT_NEAR(groups[0].Mean, c.mean, 1e-4) << c.iobs.size();
    EXPECT_NEAR(groups[0].Sigma, c.group_sigma, 1e-4) << c.iobs.size();
    EXPECT_EQ(summary.Without_Sigma, c.without);
    EXPECT_TRUE(std::isfinite(summary.R_Internal) && std::isfinite(summary.R_Weighted)) << c.iobs.size();
  }
  // The Fourier file: the record without a sigma stays, and the report and the screen say so.
  testing::Make_Small_Run(1, 200, 500, 20);
  testing::Set_Phase_Symmetry(1, "P m -3 m", 5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f);
  PCR_Patterns[1].Job = 1;
  std::string screen;
  Set_Screen_Line_Writer([&](std::string_view line) { screen += std::string(line) + "\n"; });
  const std::string code = quellix::testing_support::Unique_Temp_Path("merge_zero_sigma");
  Shell_Files.Names[1] = code;
  const std::string fou = code + ".fou";
  std::ofstream(fou) << qs::Write_Format("(3i4,5f14.6)", 1, 0, 0, 3.0f, 10.0f, 5.0f, 0.5f, 0.1f) << "\n"
                     << qs::Write_Format("(3i4,5f14.6)", 0, 1, 0, 3.0f, 10.0f, 6.0f, 0.0f, 0.100005f) << "\n"
                     << qs::Write_Format("(3i4,5f14.6)", 1, 1, 1, 2.0f, 20.0f, 0.0f, 0.0f, 0.1732f) << "\n";
  constexpr int unit = 9;
  ASSERT_EQ(qs::Open_Unit(unit, fou, {qs::File_Status::Old, qs::File_Action::Read_Write}), 0);
  Merge_Fourier_Reflections(unit, 1, 1);
  qs::Close_Unit(unit);
  const std::vector<std::string> merged = Lines(fou);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0], qs::Write_Format("(3i4,2f14.8,f12.4)", 1, 0, 0, 5.0f, 3.0f, 10.0f));
  EXPECT_EQ(merged[1], qs::Write_Format("(3i4,2f14.8,f12.4)", 1, 1, 1, 0.0f, 2.0f, 20.0f));
  const std::string word = " => 2 observation(s) without a sigma (0) merged with no weight";
  EXPECT_NE(screen.find(word), std::string::npos) << screen;
  bool reported = false;
  for (const std::string& l : Lines(code + ".mrg")) reported = reported || l.rfind(word, 0) == 0;
  EXPECT_TRUE(reported);
  Set_Screen_Line_Writer(nullptr);
  std::remove(fou.c_str());
  std::remove((code + ".mrg").c_str());
}

// The merged file of a phase reads back through the integrated-intensity reader to the means,
// the domain codes and the calculated intensities, large ones included.
TEST(Reflection_Merging, Merged_Int_File_Reads_Back) {
  testing::Run_Files files;
  testing::Make_Small_Run(1, 200, 500, 20);
  testing::Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  PCR_Phases[1].Irf[1] = 4;
  PCR_Phases[1].Jbt = 1;
  Set_Screen_Line_Writer([](std::string_view) {});
  PCR.Title = "Merged title";
  const std::string code = quellix::testing_support::Unique_Temp_Path("mergemag");
  Shell_Files.Names[1] = code;
  Data_File(1) = code + "_in";
  std::ofstream(code + "_in.int") << "T\n(3i4,2f13.4,i3,4f8.4)\n1.5400 1 0\n"
                                     "   1   0   0      10.0000       0.5000  2\n"
                                     "   0   1   0      12.0000       0.5000  2\n"
                                     "   1   1   0     120.0000       1.0000  1\n";
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  const Integrated_Data_Type& d = Integrated_Data[1][1];
  ASSERT_EQ(d.Nref, 3);
  PAR(1, 1, 1) = 1.0f;
  PAR(1, 2, 1) = 2.0f;  // Scale2 for domain 2
  for (int j = d.First_Slot; j < d.First_Slot + 3; ++j) Refl_Arrays.CORR(j, 1) = 1.0f;
  const int top = Run_Dimensions.MaxREFLX;
  Refl_Arrays.FF(top, 1) = 61.0f;      // (1 0 0): Ical 122
  Refl_Arrays.FF(top - 1, 1) = 61.0f;  // (0 1 0): the same, one group
  Refl_Arrays.FF(top - 2, 1) = 14000.0f;
  const float rf = Merge_Mag_Reflections(1, 1);
  EXPECT_TRUE(std::isfinite(rf));
  // Read back as the phase's data.
  Data_File(1) = Merge_Base_Name(1, 1) + "_merged";
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  const Integrated_Data_Type& b = Integrated_Data[1][1];
  ASSERT_EQ(b.Nref, 2);
  EXPECT_EQ(b.Itypdata, 0);  // F data were stored as F^2 and are written so
  // Weighted mean of 100 (sigma 10) and 144 (sigma 12).
  const float w1 = 1.0f / 100.0f, w2 = 1.0f / 144.0f;
  EXPECT_NEAR(Refl_Arrays.FOBS(top, 1), (w1 * 100.0f + w2 * 144.0f) / (w1 + w2), 1e-3);
  EXPECT_EQ(Refl_Arrays.ICOD(top, 1), 2);
  EXPECT_NEAR(Refl_Arrays.REFS(top, 1, 1), 122.0f, 1e-3);
  EXPECT_NEAR(Refl_Arrays.FOBS(top - 1, 1), 14400.0f, 1e-2);
  EXPECT_NEAR(Refl_Arrays.REFS(top - 1, 1, 1), 14000.0f, 0.5);
  EXPECT_EQ(Merge_Base_Name(12, 3), code + "_12_3");
  for (const std::string& f : {code + "_in.int", Merge_Base_Name(1, 1) + ".mrg", Merge_Base_Name(1, 1) + "_merged.int"})
    std::remove(f.c_str());
}

// A phase with a propagation vector: its merged file has the vector block and records of the
// vector layout, and reads back to the same vector indices, means and calculated intensities;
// the satellite's real indices (h + k) are kept as the record's extra text.
TEST(Reflection_Merging, Merged_File_With_Propagation_Vectors_Reads_Back) {
  testing::Run_Files files;
  testing::Make_Small_Run(1, 200, 500, 20);
  testing::Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Irf[1] = 4;
  ph.Jbt = 1;
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = {0.5f, 0.5f, 0.5f};
  Set_Screen_Line_Writer([](std::string_view) {});
  const std::string code = quellix::testing_support::Unique_Temp_Path("mergek");
  Shell_Files.Names[1] = code;
  Data_File(1) = code + "_in";
  std::ofstream(code + "_in.int") << "T\n(4i4,2f13.4,i3,4f8.4)\n1.5400 0 0\n1\n    1   0.50000   0.50000   0.50000\n"
                                     "   0   0   0   1      30.0000       1.0000  1\n"
                                     "   1   0   0   1      20.0000       1.0000  1\n";
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(Integrated_Data[1][1].Nref, 2);
  const int top = Run_Dimensions.MaxREFLX;
  PAR(1, 1, 1) = 1.0f;
  Refl_Arrays.FF(top, 1) = 29.0f;
  Refl_Arrays.FF(top - 1, 1) = 21.0f;
  Refl_Arrays.CORR(top, 1) = Refl_Arrays.CORR(top - 1, 1) = 1.0f;
  const float rf = Merge_Mag_Reflections(1, 1);
  EXPECT_NEAR(rf, 100.0f * 2.0f / 50.0f, 1e-3);
  Data_File(1) = Merge_Base_Name(1, 1) + "_merged";
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(Integrated_Data[1][1].Nref, 2);
  // The merged list is ordered by sin(theta)/lambda: (0 0 0)+k first.
  EXPECT_EQ(Refl_Arrays.IHKL(top, 1), 1);
  EXPECT_NEAR(Refl_Arrays.FOBS(top, 1), 30.0f, 1e-3);
  EXPECT_NEAR(Refl_Arrays.REFS(top, 1, 1), 29.0f, 1e-2);
  EXPECT_NEAR(Refl_Arrays.FOBS(top - 1, 1), 20.0f, 1e-3);
  const std::string extra(Refl_Arrays.extraSXinfo(top - 1, 1).Text.data(), 8);
  EXPECT_EQ(extra, "    0.50") << extra;
  for (const std::string& f : {code + "_in.int", Merge_Base_Name(1, 1) + ".mrg", Merge_Base_Name(1, 1) + "_merged.int"})
    std::remove(f.c_str());
}

}  // namespace
}  // namespace tarnvale
