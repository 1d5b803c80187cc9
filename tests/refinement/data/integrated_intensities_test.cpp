// The integrated-intensity file: Becker-Coppens coefficients, the Lorentz-absorption factor of
// clusters, the format line and its records, and the reader's slots, statistics and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../setup/setup_fixture.h"
#include "data/int_file_format.h"
#include "data/integrated_intensities.h"
#include "data/sx_factors.h"
#include "cycle/sx_intensities.h"
#include "output/sx_final_files.h"
#include "base/reflection_code.h"
#include "base/live_plot.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "messages/message_boxes.h"
#include "system/format_engine.h"

namespace tarnvale {
namespace {

using testing::Has_Line;
using testing::Run_Files;

// Becker & Coppens, Acta Cryst. A30 (1974) 129, type I: Gaussian A = 0.58 + 0.48 c + 0.24 c^2,
// B = 0.02 - 0.025 c; Lorentzian A = 0.025 + 0.285 c, B = 0.15 - 0.2 (0.75 - c)^2 for c > 0 and
// -0.45 c otherwise; c = cos 2theta. Values worked out by hand from the published constants.
TEST(Becker_Coppens, Coefficients_Of_The_Published_Type_I_Fits) {
  struct Row {
    float c, a_gauss, b_gauss, a_lorentz, b_lorentz;
  };
  const Row rows[] = {
      {1.0f, 1.30f, -0.005f, 0.31f, 0.1375f},    {0.75f, 1.075f, 0.00125f, 0.23875f, 0.15f},
      {0.5f, 0.88f, 0.0075f, 0.1675f, 0.1375f},  {0.0f, 0.58f, 0.02f, 0.025f, 0.0f},
      {-0.5f, 0.40f, 0.0325f, -0.1175f, 0.225f}, {-1.0f, 0.34f, 0.045f, -0.26f, 0.45f},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(Calc_BC_A_Gauss(r.c), r.a_gauss, 1e-6) << r.c;
    EXPECT_NEAR(Calc_BC_B_Gauss(r.c), r.b_gauss, 1e-6) << r.c;
    EXPECT_NEAR(Calc_BC_A_Lorentz(r.c), r.a_lorentz, 1e-6) << r.c;
    EXPECT_NEAR(Calc_BC_B_Lorentz(r.c), r.b_lorentz, 1e-6) << r.c;
  }
  // The two Lorentzian branches do not meet at c = 0.
  EXPECT_NEAR(Calc_BC_B_Lorentz(1e-6f), 0.0375f, 1e-5);
}

TEST(Lorentz_Absorption, Factor_By_Kind_Absorption_And_Polarisation) {
  const double deg = 3.14159265358979 / 180.0;
  struct Row {
    int kind;
    float cos2m, K, muR, theta;
  };
  const Row rows[] = {{0, 0.0f, 0.0f, 0.0f, 30.0f},
                      {0, 0.0f, 0.5f, 0.0f, 45.0f},
                      {2, 0.8f, 0.0f, 0.3f, 20.0f},
                      {1, 0.8f, 0.5f, 1.2f, 35.0f},
                      {-1, 0.0f, 0.0f, 0.5f, 60.0f}};
  for (const Row& r : rows) {
    const double q = std::pow(std::sin(r.theta * deg), 2), cth = std::cos(r.theta * deg);
    const double absorption = std::exp(-(1.7133 - 0.0368 * q) * r.muR + (0.0927 + 0.375 * q) * r.muR * r.muR);
    const double c2 = std::pow(std::cos(2 * r.theta * deg), 2);
    double pol = 1.0;
    if (r.kind == 0 || r.kind == 2) pol = r.K > 0 ? 1 - r.K + r.K * c2 : 1 + c2 * r.cos2m;
    const double expected = absorption * pol / (std::sin(r.theta * deg) * std::sin(2 * r.theta * deg));
    float f = 0.0f;
    ASSERT_TRUE(
        Calc_LP_Absorption_Factor(r.kind, r.cos2m, r.K, r.muR, static_cast<float>(q), static_cast<float>(cth), f));
    EXPECT_NEAR(f, expected, 1e-5 * expected) << r.kind << " " << r.theta;
  }
  // theta = 45, K = 0.5: the polarisation factor is 0.5.
  float f = 0.0f;
  ASSERT_TRUE(Calc_LP_Absorption_Factor(0, 0.0f, 0.5f, 0.0f, 0.5f, std::sqrt(0.5f), f));
  EXPECT_NEAR(f * 2.0f * 0.5f * std::sqrt(0.5f), 0.5f, 1e-6);
  // theta = 90 degrees: no finite Lorentz factor, reported, never infinite.
  EXPECT_FALSE(Calc_LP_Absorption_Factor(0, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, f));
  EXPECT_EQ(f, 0.0f);
}

TEST(Int_Format, Format_Line_Real_Count_And_Extension) {
  std::string f;
  EXPECT_TRUE(Is_Int_Format_Line("   (3i4,2f13.4,i3,4f8.4)   ", f));
  EXPECT_EQ(f, "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_FALSE(Is_Int_Format_Line("! (3i4,2f13.4)", f));
  EXPECT_FALSE(Is_Int_Format_Line("(3i4,2f13.4", f));
  // The closing parenthesis past column 60 is not seen.
  EXPECT_FALSE(Is_Int_Format_Line("(3i4,2f13.4,i3,4f8.4," + std::string(40, ' ') + "1x)", f));
  struct Row {
    const char* format;
    int reals;
  };
  for (const Row& r : {Row{"(3i4,2f13.4,i3,4f8.4)", 6}, Row{"(3i4,2f8.2,i3,f8.2)", 3}, Row{"(3I4,2F10.2,I4)", 2},
                       Row{"(3i4,2e13.4,i3,g8.4,f8.2)", 1}, Row{"(4i4,2f13.4,i3,4f8.4)", 6}})
    EXPECT_EQ(Count_Int_Format_Reals(r.format), r.reals) << r.format;
  EXPECT_EQ(Extend_Int_Format("(3i4,2f8.2,i3,f8.2)", 2), "(3i4,2f8.2,i3,f8.2,2f8.0)");
  EXPECT_EQ(Extend_Int_Format("(3i4,2f10.2,i4)", 3), "(3i4,2f10.2,i4,3f8.0)");
  // An extension past 60 characters is kept whole.
  const std::string long_format = "(3i4,2f13.4,i3," + std::string(40, ' ') + "1x)";
  EXPECT_EQ(Extend_Int_Format(long_format, 3).substr(long_format.size() - 1), ",3f8.0)");
}

TEST(Int_Format, Records_Of_Each_Layout_And_Unreadable_Ones) {
  Int_Record r;
  ASSERT_TRUE(Read_Int_Record("   1   2  -3     100.5000       2.2500  2  0.1000  0.2000  0.3000",
                              "(3i4,2f13.4,i3,4f8.4)", Int_Record_Variant::A, r));
  EXPECT_EQ(r.h, 1);
  EXPECT_EQ(r.l, -3);
  EXPECT_FLOAT_EQ(r.f2, 100.5f);
  EXPECT_EQ(r.domain, 2);
  EXPECT_FLOAT_EQ(r.e[2], 0.3f);
  ASSERT_TRUE(Read_Int_Record("   1   0   0   2      10.0000       1.0000  1  0.1000  0.2000  0.3000  0.4000",
                              "(4i4,2f13.4,i3,4f8.4)", Int_Record_Variant::F, r));
  EXPECT_EQ(r.ivk, 2);
  EXPECT_FLOAT_EQ(r.e[3], 0.4f);
  // A blank tail of an extended format reads as 0.
  ASSERT_TRUE(Read_Int_Record("   1   1   1    5.00    1.00  1", "(3i4,2f8.2,i3,3f8.0)", Int_Record_Variant::A, r));
  EXPECT_EQ(r.e[0], 0.0f);
  // A letter in a numeric field, a format with too few descriptors.
  EXPECT_FALSE(Read_Int_Record("   1   x   1    5.00    1.00  1", "(3i4,2f8.2,i3,3f8.0)", Int_Record_Variant::A, r));
  EXPECT_FALSE(Read_Int_Record("   1   1   1    5.00    1.00  1", "(3i4,2f8.2)", Int_Record_Variant::A, r));
}

// A real of a record the system writes, in the descriptor it is given, reads back through the
// file's own format line (the classic F12.4 or F8.4): an observation to a millionth of itself
// with a blank before it, the others without stars; a value the classic field keeps is written
// as that field writes it.
TEST(Int_Format, Written_Reals_Read_Back_Through_The_Format_Line_Of_The_File) {
  struct Row {
    float value;
    Int_Real_Kind kind;
  };
  const Row rows[] = {{4553.25f, Int_Real_Kind::Observation},    {13949238.0f, Int_Real_Kind::Observation},
                      {99999999.0f, Int_Real_Kind::Observation}, {2.5e8f, Int_Real_Kind::Observation},
                      {1.23456e-4f, Int_Real_Kind::Observation}, {-0.00123457f, Int_Real_Kind::Observation},
                      {45.51234f, Int_Real_Kind::Observation},   {0.0f, Int_Real_Kind::Observation},
                      {3456.789f, Int_Real_Kind::Value},         {0.98765f, Int_Real_Kind::Value}};
  const std::string file_format = "(3i4,2f12.4,i4,3f8.4)";
  for (const Row& row : rows) {
    const bool observation = row.kind == Int_Real_Kind::Observation;
    const float v = row.value;
    const std::string observed = observation ? Int_Record_Real_Descriptor(v, 12, 4, row.kind) : "f12.4";
    const std::string trailing = observation ? "f8.4" : Int_Record_Real_Descriptor(v, 8, 4, row.kind);
    const std::string line = quellix::system::Write_Format(
        "(3i4," + observed + "," + observed + ",i4," + trailing + ",2f8.4)", 1, -2, 3, observation ? v : 1.0f,
        observation ? v : 1.0f, 1, observation ? 0.0f : v, 0.0f, 0.0f);
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
    Int_Record r;
    ASSERT_TRUE(Read_Int_Record(line, file_format, Int_Record_Variant::A, r)) << line;
    EXPECT_EQ(r.l, 3);
    EXPECT_EQ(r.domain, 1);
    if (observation) {
      EXPECT_NEAR(r.f2, v, 1e-6f * std::fabs(v)) << line;
      EXPECT_NEAR(r.sigma, v, 1e-6f * std::fabs(v)) << line;
      EXPECT_EQ(line[12], ' ') << line;
      EXPECT_EQ(line[24], ' ') << line;
      if (std::fabs(v) >= 10.0f && std::fabs(v) < 1.0e5f) {
        EXPECT_EQ(line.substr(12, 12), quellix::system::Write_Format("(f12.4)", v)) << line;
      }
    } else {
      EXPECT_NEAR(r.e[0], v, 5e-4f) << line;
    }
  }
}

// ---- The reader.

struct Reader_Run {
  Run_Files files;
  std::vector<std::string> paths;
  explicit Reader_Run(int phases = 1, int maxr = 200, int max_points = 500) {
    testing::Make_Small_Run(1, maxr, max_points, 20);
    PCR.Nph = phases;
    for (int k = 1; k <= phases; ++k) {
      testing::Set_Phase_Symmetry(k, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
      PCR_Phases[k].Irf[1] = 4;
      PCR_Phases[k].Rmub[1] = 0.0f;
    }
    Set_Screen_Line_Writer([](std::string_view) {});
  }
  ~Reader_Run() {
    for (const auto& p : paths) std::remove(p.c_str());
  }
  // The .int text of phase k, found through the pattern's data-file name.
  void File(const std::string& text) {
    const std::string base = quellix::testing_support::Unique_Temp_Path("sxint");
    Data_File(1) = base;
    paths.push_back(base + ".int");
    std::ofstream(base + ".int") << text;
  }
  void Read(int phase, const std::string& text) { EXPECT_EQ(Try_Read(phase, text), Read_Status::Done) << text; }
  Read_Status Try_Read(int phase, const std::string& text) {
    File(text);
    return Read_Integrated_Intensities(1, phase);
  }
};

const std::string Header = "Title of the data\n! a comment before the format\n(3i4,2f13.4,i3,4f8.4)\n";

TEST(Read_Integrated_Intensities, Slots_Codes_Domains_Sigmas_And_End_Of_List) {
  Reader_Run run;
  run.Read(1, Header +
                  "1.5400 0 0\n"
                  "   1   0   0     100.0000       5.0000  1  0.0000  0.0000  0.0000  0.0000 extra text\n"
                  "! skipped comment\n"
                  "   1   1   0      50.0000       0.0000 30  0.0000  0.0000  0.0000\n"
                  "   2   0   0      -3.0000       1.0000  1  0.0000  0.0000  0.0000\n"
                  "   0   0   0       0.0000       0.0000  0  0.0000  0.0000  0.0000\n"
                  "   3   0   0      10.0000       1.0000  1  0.0000  0.0000  0.0000\n");
  const int top = Run_Dimensions.MaxREFLX;
  const Integrated_Data_Type& d = Integrated_Data[1][1];
  EXPECT_EQ(d.Nref, 3);
  EXPECT_EQ(d.First_Slot, top - 2);
  EXPECT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
  EXPECT_FLOAT_EQ(d.polarp, 0.0f);
  EXPECT_EQ(d.UB_mat, 0);
  EXPECT_EQ(d.Nuc_SF, 0);
  const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(top, 1));
  EXPECT_EQ(c.h, 1);
  EXPECT_EQ(c.k, 0);
  EXPECT_EQ(c.phase, 1);
  EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top, 1), 100.0f);
  EXPECT_EQ(std::string(Refl_Arrays.extraSXinfo(top, 1).Text.data(), 11), " extra text");
  EXPECT_NEAR(Refl_Arrays.REFS(top, 4, 1), 0.125f, 1e-6);
  // Domain 30 becomes 0, sigma 0 becomes 2.
  EXPECT_EQ(Refl_Arrays.ICOD(top - 1, 1), 0);
  EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(top - 1, 1), 2.0f);
  const SX_Stats& st = SX_Statistics[1][1];
  EXPECT_EQ(st.Nobserv, 1);  // -3 lies below 0 x sigma; domain 0 is excluded
  EXPECT_FLOAT_EQ(st.SumF2, 100.0f);
  EXPECT_FLOAT_EQ(st.SumF2w, 400.0f);
  EXPECT_FLOAT_EQ(st.SumF, 10.0f);
  EXPECT_FLOAT_EQ(st.MeanVariance, 25.0f);
  const std::string out = run.files.Text(7);
  EXPECT_TRUE(Has_Line(out, " -> Title: Title of the data")) << out;
  EXPECT_TRUE(Has_Line(out, " -> Format of data: (3i4,2f13.4,i3,4f8.4)"));
  EXPECT_TRUE(Has_Line(out, " -> Type of data:  F2 and Sig(F2) have been input"));
  EXPECT_TRUE(Has_Line(out, " => Conventional weight: w(H)=1.0/Variance(GobsH)"));
}

TEST(Read_Integrated_Intensities, F_Data_Become_F2_And_Unit_Weights_Divide_By_Mean_Variance) {
  Reader_Run run;
  PCR_Patterns[1].Iwg = 1;
  run.Read(1, Header +
                  "1.5400 1 0\n"
                  "   1   0   0      10.0000       0.5000  1\n"
                  "   1   1   0       4.0000       1.0000  1\n");
  const int top = Run_Dimensions.MaxREFLX;
  EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top, 1), 100.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(top, 1), 10.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top - 1, 1), 16.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(top - 1, 1), 8.0f);
  const SX_Stats& st = SX_Statistics[1][1];
  EXPECT_FLOAT_EQ(st.SumF, 14.0f);
  EXPECT_FLOAT_EQ(st.SumF2, 116.0f);
  EXPECT_FLOAT_EQ(st.MeanVariance, (100.0f + 64.0f) / 2.0f);
  // Unit weights: sum of F^4 over the mean variance.
  EXPECT_NEAR(st.SumF2w, (10000.0f + 256.0f) / 82.0f, 1e-2);
  EXPECT_TRUE(Has_Line(run.files.Text(7), "    Mean Variance for unit Weighting:   82.0000    "));
}

// F data: sigma(F^2) is 2 F sigma(F), held at sigma(F)^2 below F = sigma(F)/2, where the
// propagation goes to 0 with F and gave F = 0.001 +- 0.2 a weight of 6e6. From sigma/2 up the
// deviation is the propagation's, exactly as before; a sigma of 0 is read as 2 first. The
// expected deviations are worked out by hand.
TEST(Read_Integrated_Intensities, An_F_Below_Half_Its_Sigma_Takes_The_Deviation_Of_Its_Sigma_Squared) {
  struct Row {
    const char* f;
    const char* sigma;
    float f2, deviation;  // F^2 and sigma(F^2) as stored
  };
  const Row rows[] = {
      {"0.0010", "0.2000", 1.0e-6f, 0.04f},  // sigma^2, not 2 F sigma = 4e-4
      {"0.0100", "0.2000", 1.0e-4f, 0.04f},  // not 4e-3
      {"0.1000", "0.2000", 0.01f, 0.04f},    // sigma/2: both forms
      {"0.2000", "0.2000", 0.04f, 0.08f},    // sigma: 2 F sigma
      {"2.0000", "0.2000", 4.0f, 0.8f},      // 10 sigma
      {"0.5000", "0.0000", 0.25f, 4.0f},     // sigma 0 read as 2: 2 F sigma would give 2
      {"3.0000", "0.0000", 9.0f, 12.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.f) + " +- " + r.sigma);
    Reader_Run run;
    // F and sigma in the two 13-column fields of the format.
    const std::string record = "   1   1   0" + std::string(13 - std::strlen(r.f), ' ') + r.f +
                               std::string(13 - std::strlen(r.sigma), ' ') + r.sigma + "  1\n";
    run.Read(1, Header + "1.5400 1 0\n   1   0   0      10.0000       0.5000  1\n" + record);
    const int slot = Run_Dimensions.MaxREFLX - 1;
    EXPECT_EQ(Refl_Arrays.ICOD(slot, 1), 1);
    EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(slot, 1), r.f2);
    EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(slot, 1), r.deviation);
    // The statistics take the same deviation: 10 +- 0.5 gives F^2 100 +- 10.
    const SX_Stats& st = SX_Statistics[1][1];
    EXPECT_EQ(st.Nobserv, 2);
    EXPECT_FLOAT_EQ(st.MeanVariance, (100.0f + r.deviation * r.deviation) / 2.0f);
    EXPECT_NEAR(st.SumF2w, 100.0f + (r.f2 / r.deviation) * (r.f2 / r.deviation), 1e-3);
  }
}

// Every road of the file on which an F and its sigma become F^2 and a weight: single crystals of
// constant wavelength (also with given structure-factor parts, Irf -4), of time of flight, with a
// propagation vector (of either), and the observation groups. On each, F = 0.001 +- 0.2 is kept
// with sigma(F^2) = sigma^2 = 0.04, a finite weight of 625 (2 F sigma(F) gave 4e-4 and a weight of
// 6e6), and F = 0 +- 0.2 is left out, the listing naming its line. Files of peak clusters are read
// as F^2 whatever their header says: there the same numbers stay as read, F^2 = 0 +- 0.2 included.
TEST(Read_Integrated_Intensities, A_Small_Or_Zero_F_Gets_A_Finite_Weight_Or_Is_Left_Out_On_Every_Road) {
  struct Road {
    const char* name;
    int irf, jtyp, nvk;
    const char* format;
    const char* header;  // the header line and what follows it up to the records
    const char* before;  // the records before the one of the row
    bool squared;        // F data turned into F^2
  };
  const char* const cw = "(3i4,2f13.4,i3,4f8.4)";
  const char* const kv = "(4i4,2f13.4,i3,4f8.4)";
  const char* const vector_block = "    1\n    1   0.50000   0.00000   0.00000\n";
  const std::string vector_header = std::string("1.5400 1 0\n") + vector_block;
  const std::string vector_tof_header = std::string("0.0000 1 0\n") + vector_block;
  const Road roads[] = {
      {"single crystal", 4, 0, 0, cw, "1.5400 1 0\n", "   1   0   0      10.0000       0.5000  1\n", true},
      {"given structure-factor parts", -4, 0, 0, cw, "1.5400 1 0\n",
       "   1   0   0      10.0000       0.5000  1  1.0000  0.5000  0.0000\n", true},
      {"time of flight", 4, -1, 0, cw, "0.0000 1 0\n",
       "   1   0   0      10.0000       0.5000  1  1.0000 90.0000  0.0000  0.0000\n", true},
      {"propagation vector", 4, 0, 1, kv, vector_header.c_str(), "   1   0   0   0      10.0000       0.5000  1\n",
       true},
      {"propagation vector, time of flight", 4, -1, 1, kv, vector_tof_header.c_str(),
       "   1   0   0   0      10.0000       0.5000  1  1.0000 90.0000  0.0000  0.0000\n", true},
      {"observation group", 4, 0, 0, cw, "1.5400 1 1\n",
       "   1   0   0      10.0000       0.5000  1\n   1   1   1      -1.0000       1.0000  1\n", true},
      {"peak clusters", 4, 1, 0, cw, "1.5400 1 2\n", "   1   0   0      10.0000       0.5000  1\n", false},
  };
  for (const Road& road : roads) {
    for (const char* f : {"0.0010", "0.0000"}) {
      SCOPED_TRACE(std::string(road.name) + ", F = " + f);
      Reader_Run run;
      PCR_Phases[1].Irf[1] = road.irf;
      PCR_Phases[1].Jtyp[1] = road.jtyp;
      PCR_Phases[1].Nvk = road.nvk;
      PCR_Phases[1].Magnetic.Kvec[1].fill(0.0f);
      PCR_Phases[1].Magnetic.Kvec[1][0] = 0.5f;
      const std::string head = "Title\n" + std::string(road.format) + "\n" + road.header + road.before;
      const std::string vector_index = road.nvk != 0 ? "   1" : "";
      const std::string record = "   1   1   0" + vector_index + "       " + f + "       0.2000  1" +
                                 (road.jtyp == -1 ? "  1.0000 90.0000  0.0000  0.0000" : "") + "\n";
      run.Read(1, head + record);
      const int line = static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1;
      const int slot = Integrated_Data[1][1].First_Slot;  // the last one stored
      const float fobs = Refl_Arrays.FOBS(slot, 1), sigma = Refl_Arrays.SIGM(slot, 1);
      const std::string out = run.files.Text(7);
      const bool zero = std::string(f) == "0.0000";
      if (zero && road.squared) {
        EXPECT_EQ(Refl_Arrays.ICOD(slot, 1), 0);
        EXPECT_NE(out.find(" -> Reflection: (   1   1   0) on line " + std::to_string(line) + " has F = 0"),
                  std::string::npos)
            << out;
        continue;
      }
      EXPECT_NE(Refl_Arrays.ICOD(slot, 1), 0);
      EXPECT_EQ(out.find("has F = 0"), std::string::npos) << out;
      EXPECT_FLOAT_EQ(fobs, road.squared ? 1.0e-6f : (zero ? 0.0f : 0.001f));
      EXPECT_FLOAT_EQ(sigma, road.squared ? 0.04f : 0.2f);
      EXPECT_TRUE(std::isfinite(1.0f / (sigma * sigma)));
    }
  }
}

TEST(Read_Integrated_Intensities, Second_Phase_Lands_Below_The_First_And_Phase_Nine_Codes_Negative) {
  Reader_Run run(9);
  for (int k = 2; k <= 8; ++k) PCR_Phases[k].Irf[1] = 0;
  const std::string body =
      "1.5400 0 0\n   1   2   3      10.0000       1.0000  1\n   2   0   0      10.0000       1.0000  1\n";
  run.Read(1, Header + body);
  run.Read(9, Header + "1.5400 0 0\n   1   2   3      20.0000       1.0000  1\n");
  const int top = Run_Dimensions.MaxREFLX;
  EXPECT_EQ(Integrated_Data[9][1].Nref, 1);
  EXPECT_EQ(Integrated_Data[9][1].First_Slot, top - 2);
  const std::int32_t code = Refl_Arrays.IREFS(top - 2, 1);
  EXPECT_LT(code, 0);
  const Reflection_Code_Parts c = Decode_Reflection_Code(code);
  EXPECT_EQ(c.h, 1);
  EXPECT_EQ(c.k, 2);
  EXPECT_EQ(c.l, 3);
  EXPECT_EQ(c.phase, 9);
  EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top - 2, 1), 20.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top - 1, 1), 10.0f);
}

TEST(Read_Integrated_Intensities, Flipping_Ratios_With_UB_Per_Phase_Polarisation) {
  Reader_Run run(2);
  run.Read(1,
           "Flipping\n(3i4,2f10.4,i3,5f8.4)\n1.0 2 0 0.0 0.0 1\n1 0 0\n0 1 0\n0 0 1\n"
           "   1   1   1    1.2000    0.0100  1  0.1000  0.2000  0.3000\n"
           "   1   0   0    1.0000    0.0100  1  0.1000  0.2000  0.3000\n");
  run.Read(2,
           "Flipping\n(3i4,2f10.4,i3,5f8.4)\n1.0 2 0 0.9 0.8 0\n"
           "   1   1   0    0.8000    0.0100  1  0.5000  0.1000  0.2000  0.3000\n");
  const int top = Run_Dimensions.MaxREFLX;
  EXPECT_FLOAT_EQ(Integrated_Data[1][1].polarp, 1.0f);
  EXPECT_FLOAT_EQ(Integrated_Data[1][1].polarm, 1.0f);
  EXPECT_FLOAT_EQ(Integrated_Data[2][1].polarp, 0.9f);
  EXPECT_FLOAT_EQ(Integrated_Data[2][1].polarm, 0.8f);
  // Identity UB: q = 1 - l^2/(h^2+k^2+l^2); the trailing reals are the extinction values.
  EXPECT_NEAR(Refl_Arrays.GAM(top, 1), 2.0f / 3.0f, 1e-6);
  EXPECT_NEAR(Refl_Arrays.GAM(top - 1, 1), 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(Refl_Arrays.REFS(top, 1, 1), 0.1f);
  EXPECT_FLOAT_EQ(Refl_Arrays.REFS(top, 3, 1), 0.3f);
  // Without UB: q is read first.
  EXPECT_FLOAT_EQ(Refl_Arrays.GAM(top - 2, 1), 0.5f);
  EXPECT_FLOAT_EQ(Refl_Arrays.REFS(top - 2, 1, 1), 0.1f);
  // R = 1 exactly is observed only with a sigma cut of 0 or less: here it is.
  EXPECT_EQ(SX_Statistics[1][1].Nobserv, 2);
  EXPECT_NEAR(SX_Statistics[1][1].SumF, 0.2f, 1e-6);
}

TEST(Read_Integrated_Intensities, Extinction_Kind_Computes_Argument_And_Lorentzian_Coefficients) {
  Reader_Run run;
  // (2 2 2) of a = 4 at 1.54: sin theta = 0.666, 2theta = 83.6; (3 2 2): 2theta = 105.
  run.Read(
      1,
      Header +
          "1.5400 0 0 0 0 0 2\n   2   2   2      10.0000       1.0000  1\n   3   2   2      10.0000       1.0000  1\n");
  const int top = Run_Dimensions.MaxREFLX;
  const float V = 64.0f;
  for (int i = 0; i < 2; ++i) {
    const float s = Refl_Arrays.REFS(top - i, 4, 1);
    const double theta = std::asin(s * 1.54);
    const double s2t = std::sin(2 * theta);
    EXPECT_NEAR(Refl_Arrays.REFS(top - i, 1, 1), 2000.0 * std::pow(1.54, 3) / (s2t * V * V), 1e-4);
    const float c = static_cast<float>(std::fabs(std::cos(2 * theta)));
    EXPECT_NEAR(Refl_Arrays.REFS(top - i, 2, 1), 0.025f + 0.285f * c, 1e-5);
    EXPECT_NEAR(Refl_Arrays.REFS(top - i, 3, 1), Calc_BC_B_Lorentz(c), 1e-5);
  }
}

TEST(Read_Integrated_Intensities, Indices_Beyond_The_Code_Are_Refused) {
  Reader_Run run;
  run.Read(
      1,
      "T\n(3i5,2f10.2,i3)\n1.54 0 0\n  200    0    0     10.00      1.00  1\n    1    0    0     10.00      1.00  1\n");
  EXPECT_EQ(Integrated_Data[1][1].Nref, 1);
  const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(Run_Dimensions.MaxREFLX, 1));
  EXPECT_EQ(c.h, 1);
  EXPECT_TRUE(Has_Line(run.files.Text(7),
                       " -> Reflection: (   200     0     0) has indices outside -128..127 and is not used"));
}

// Found by fuzzing: a sigma written as "0.1+34" reads as 1e33, whose square overflowed the
// variance sum to infinity: such a sigma now stops the reading at its line (below). Values and
// sigmas whose squares single precision holds but the sums of the statistics might not are listed
// and not used (F data from 1e7, their squares being taken).
TEST(Read_Integrated_Intensities, Values_Beyond_Single_Precision_Squares_Are_Refused) {
  struct Row {
    int itypdata;
    const char* record;
    bool kept;
  };
  const Row rows[] = {
      {0, "   2   0   0      1.0+16       1.0000  1", false}, {0, "   2   0   0      1.0+14       1.0000  1", true},
      {0, "   2   0   0      1.0+10       1.0-07  1", false},  // (F2/sigma)^2 overflows
      {0, "   2   0   0      1.0+10       1.0-04  1", true},  {1, "   2   0   0      2.0+07       1.0000  1", false},
      {1, "   2   0   0      9.0+06       1.0000  1", true}};
  for (const Row& r : rows) {
    Reader_Run run;
    run.Read(1, Header + "1.5400 " + std::to_string(r.itypdata) + " 0\n   1   0   0      10.0000       1.0000  1\n" +
                    r.record + "\n");
    EXPECT_EQ(Integrated_Data[1][1].Nref, r.kept ? 2 : 1) << r.record;
    EXPECT_TRUE(std::isfinite(SX_Statistics[1][1].MeanVariance)) << r.record;
    EXPECT_TRUE(std::isfinite(SX_Statistics[1][1].SumF2w)) << r.record;
    EXPECT_EQ(
        Has_Line(run.files.Text(7), " -> Reflection: (   2   0   0) has a value or sigma out of range and is not used"),
        !r.kept)
        << r.record;
  }
}

// A reflection whose intensity or variance, as the arrays keep them, is not a finite number stops
// the reading, naming the file and the line, on every road of the file: F^2 (a NaN, a sigma whose
// square overflows), F (an F whose square does, a NaN sigma) and flipping ratios (an infinity). The
// same file with the reflection as it was reads.
TEST(Read_Integrated_Intensities, A_Reflection_That_Is_Not_A_Finite_Number_Stops_At_Its_Line) {
  struct Row {
    const char* header;  // wavelength, data kind
    const char* record;
  };
  const Row rows[] = {
      {"1.5400 0 0", "   2   0   0          nan       1.0000  1"},
      {"1.5400 0 0", "   2   0   0      44.3135       0.1+34  1"},
      {"1.5400 1 0", "   2   0   0       1.0+20       1.0000  1"},
      {"1.5400 1 0", "   2   0   0      44.3135          NaN  1"},
      {"1.5400 2 0 1.0 1.0", "   2   0   0          Inf       0.0100  1  0.5000  0.0000  0.0000  0.0000"}};
  std::string box;
  quellix::messages::Message_Backend backend = quellix::messages::Console_Backend();
  backend.Show_Box = [&](quellix::messages::Box_Kind, std::string_view, std::string_view text) { box.assign(text); };
  quellix::messages::Set_Message_Backend(backend);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.record);
    const std::string before =
        Header + r.header + "\n   1   0   0      10.0000       1.0000  1  0.5000  0.0000  0.0000  0.0000\n";
    for (const char* record : {"   2   0   0      44.3135       1.0000  1  0.5000  0.0000  0.0000  0.0000", r.record}) {
      Reader_Run run;
      box.clear();
      const Read_Status status = run.Try_Read(1, before + record + "\n");
      if (record != r.record) {
        EXPECT_EQ(status, Read_Status::Done) << box;
        EXPECT_EQ(Integrated_Data[1][1].Nref, 2);
        continue;
      }
      EXPECT_EQ(status, Read_Status::Stopped);
      EXPECT_NE(box.find(" Error reading the integrated intensity file: a reflection whose intensity or variance (the "
                         "square of its standard deviation) is not a finite number"),
                std::string::npos)
          << box;
      EXPECT_NE(box.find(" => Reading of " + run.paths.back() + " stopped at line 6"), std::string::npos) << box;
    }
  }
  quellix::messages::Set_Message_Backend(quellix::messages::Console_Backend());
}

// A reflection whose indices, position or other reals are not finite numbers stops the reading at
// its line as well: an index given as nan or inf (which no integer field reads, and which ended
// the list there, the reflections after it left out unsaid), a time-of-flight wavelength or
// detector angle, an extinction value. A line the format cannot read that holds no such number
// still ends the list, and so does one whose only such word lies beyond the format's columns.
TEST(Read_Integrated_Intensities, A_Reflection_Whose_Indices_Or_Position_Are_Not_Finite_Stops_At_Its_Line) {
  struct Row {
    int jtyp;
    const char* record;
    bool stops;
  };
  const std::string tail = "  0.5000  0.0000  0.0000  0.0000";
  const Row rows[] = {
      {0, "   2 nan   0      44.3135       1.0000  1", true},
      {0, "   2   0 inf      44.3135       1.0000  1", true},
      {0, "-inf   0   0      44.3135       1.0000  1", true},
      {0, "   2   0   0      44.3135       1.0000  1     nan  0.0000  0.0000  0.0000", true},
      {-1, "   2   0   0      44.3135       1.0000  1     NaN 90.0000  0.0000  0.0000", true},
      {-1, "   2   0   0      44.3135       1.0000  1  1.0000     inf  0.0000  0.0000", true},
      {0, "   2   x   0      44.3135       1.0000  1  0.5000  0.0000  0.0000  0.0000", false},
      {0, "   2   x   0      44.3135       1.0000  1  0.5000  0.0000  0.0000  0.0000 nan", false},
  };
  std::string box;
  quellix::messages::Message_Backend backend = quellix::messages::Console_Backend();
  backend.Show_Box = [&](quellix::messages::Box_Kind, std::string_view, std::string_view text) { box.assign(text); };
  quellix::messages::Set_Message_Backend(backend);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.record);
    Reader_Run run;
    PCR_Phases[1].Jtyp[1] = r.jtyp;
    box.clear();
    const std::string before = Header + (r.jtyp == -1 ? "0.0000 0 0" : "1.5400 0 0") +
                               "\n   1   0   0      10.0000       1.0000  1  1.0000 90.0000  0.0000  0.0000\n";
    const Read_Status status =
        run.Try_Read(1, before + r.record + "\n   3   0   0      10.0000       1.0000  1" + tail + "\n");
    if (!r.stops) {
      EXPECT_EQ(status, Read_Status::Done) << box;
      EXPECT_EQ(Integrated_Data[1][1].Nref, 1);
      continue;
    }
    EXPECT_EQ(status, Read_Status::Stopped);
    EXPECT_NE(box.find(" Error reading the integrated intensity file: a reflection whose indices, position or another "
                       "of its numbers is not a finite number"),
              std::string::npos)
        << box;
    EXPECT_NE(box.find(" => Reading of " + run.paths.back() + " stopped at line 6"), std::string::npos) << box;
  }
  quellix::messages::Set_Message_Backend(quellix::messages::Console_Backend());
}

TEST(Read_Integrated_Intensities, No_Observation_Gives_A_Unit_Mean_Variance) {
  Reader_Run run;
  PCR_Phases[1].Rmub[1] = 3.0f;
  run.Read(1, Header + "1.5400 0 0\n   1   0   0       1.0000       1.0000  1\n");
  EXPECT_EQ(SX_Statistics[1][1].Nobserv, 0);
  EXPECT_FLOAT_EQ(SX_Statistics[1][1].MeanVariance, 1.0f);
}

// Agreement factors of observations that all fail the sigma cut: every sum is 0, the factors
// and the chi-square are 0, never a NaN; the statistics are forgotten at the start of a run.
TEST(SX_R_Factors, Zero_Sums_Give_Zero_Factors) {
  Reader_Run run;
  PCR_Phases[1].Rmub[1] = 100.0f;
  run.Read(
      1, Header + "1.5400 0 0\n   1   0   0      10.0000       1.0000  1\n   1   1   0       5.0000       1.0000  1\n");
  PAR(1, 1, 1) = 1.0f;
  for (int mode : {2, 0}) {
    Calc_SX_R_Factors(1, 1, mode, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                      Run_Statistics, Integrated_Data, SX_Statistics, SX_Bragg_R);
    const SX_Stats& st = SX_Statistics[1][1];
    EXPECT_EQ(st.Chi2_Intens, 0.0f) << mode;
    EXPECT_EQ(st.SumF2w, 0.0f) << mode;
    EXPECT_EQ(SX_Bragg_R[1][1], 0.0f) << mode;
  }
  const std::string out = run.files.Text(7);
  EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
  EXPECT_NE(out.find(" =>    RF2 -factor :   0.00"), std::string::npos) << out;
  Reset_Integrated_Data();
  EXPECT_FALSE(Integrated_Data[1][1].Read);
  EXPECT_EQ(SX_Statistics[1][1].Nobserv, 0);
}

// The factors of the fundamental and of the satellite reflections, each class from its own sums;
// a class whose |F| sum is not above 1 keeps factors of 0, and so does a weighted factor without
// a weighted sum. The same six lines go to the summary and to the listing, fundamental first.
TEST(SX_R_Factors, Fundamental_And_Satellite_Classes) {
  struct Row {
    float sum_f, sum_f2, sum_f2w;  // the class's sums of |F|, of F^2 and of weighted F^2
    float rf, rf2, rf2w;           // expected for the sums S 4, U 30, W 9 of the class
  };
  const Row rows[] = {
      {50.0f, 400.0f, 900.0f, 8.0f, 7.5f, 10.0f},  // 100 x 4/50, 100 x 30/400, 100 x sqrt(9/900)
      {1.0f, 400.0f, 900.0f, 0.0f, 0.0f, 0.0f},    // |F| sum of 1: not counted
      {20.0f, 0.0f, 0.0f, 20.0f, 0.0f, 0.0f},      // no F^2 sums: their factors 0, never a NaN
  };
  const Reflection_Class_Sums sums{4.0f, 9.0f, 30.0f};
  for (const Row& fundamental : rows) {
    for (const Row& satellite : rows) {
      SX_Stats st;
      st.SumF_Fund = fundamental.sum_f;
      st.SumF2_Fund = fundamental.sum_f2;
      st.SumF2w_Fund = fundamental.sum_f2w;
      st.SumF_Sat = satellite.sum_f;
      st.SumF2_Sat = satellite.sum_f2;
      st.SumF2w_Sat = satellite.sum_f2w;
      const Class_R_Factors r = Fundamental_And_Satellite_R(st, sums, sums);
      EXPECT_FLOAT_EQ(r.rf_f, fundamental.rf) << fundamental.sum_f;
      EXPECT_FLOAT_EQ(r.rf2_f, fundamental.rf2) << fundamental.sum_f;
      EXPECT_FLOAT_EQ(r.rf2w_f, fundamental.rf2w) << fundamental.sum_f;
      EXPECT_FLOAT_EQ(r.rf_s, satellite.rf) << satellite.sum_f;
      EXPECT_FLOAT_EQ(r.rf2_s, satellite.rf2) << satellite.sum_f;
      EXPECT_FLOAT_EQ(r.rf2w_s, satellite.rf2w) << satellite.sum_f;
    }
  }
  Reader_Run run;
  Write_Fundamental_And_Satellite_R({8.0f, 10.0f, 7.5f, 0.0f, 0.0f, 0.0f});
  const std::vector<std::string> expected = {
      " =>    RF2 - fundamental reflections:   7.50    ", " =>    RF  - fundamental reflections:   8.00    ",
      " =>    RF2w- fundamental reflections:   10.0    ", " =>    RF2 - satellite   reflections:   0.00    ",
      " =>    RF  - satellite   reflections:   0.00    ", " =>    RF2w- satellite   reflections:   0.00    "};
  for (int unit : {7, 8}) {
    std::string text = run.files.Text(unit);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_EQ(lines, expected) << unit;
  }
}

// The chi-square of three observations by weighting scheme, the variance scaled by the previous
// chi-square only above 0.1, and the scale of crystallographic domains.
TEST(SX_R_Factors, Weights_Chi2_Scaling_And_Domain_Scales) {
  Reader_Run run;
  run.Read(1, Header +
                  "1.5400 0 0\n   1   0   0     100.0000       2.0000  1\n   1   1   0      50.0000       1.0000  1\n"
                  "   1   1   1      20.0000       1.0000  2\n");
  const int top = Run_Dimensions.MaxREFLX;
  const float ff[3] = {90.0f, 55.0f, 20.0f};
  for (int i = 0; i < 3; ++i) {
    Refl_Arrays.FF(top - i, 1) = ff[i];
    Refl_Arrays.CORR(top - i, 1) = 1.0f;
  }
  PAR(1, 1, 1) = 1.0f;
  PAR(1, 2, 1) = 1.0f;
  SX_Stats& st = SX_Statistics[1][1];
  struct Row {
    int iwg;
    float rmuc, previous_chi2, expected;
  };
  // Iwg 2: P = sigma^2 + 0.01 ((Fo + 2 Fc) / 3)^2.
  const auto p2 = [](float fo, float fc, float s) {
    const float m = (fo + 2.0f * fc) / 3.0f;
    return (fo - fc) * (fo - fc) / (s * s + 0.01f * m * m);
  };
  const Row rows[] = {
      {0, 0.0f, 0.0f, 50.0f / 3.0f},        {2, 0.0f, 0.0f, (p2(100, 90, 2) + p2(50, 55, 1)) / 3.0f},
      {0, 1.0f, 0.05f, 50.0f / 3.0f},        // a previous chi-square of 0.05 scales nothing
      {0, 1.0f, 2.0f, 50.0f / 3.0f / 2.0f},  // one of 2 doubles every variance
      {0, 0.9f, 2.0f, 50.0f / 3.0f},         // Rmuc 0.9 is not above 0.9
  };
  for (const Row& r : rows) {
    PCR_Patterns[1].Iwg = r.iwg;
    PCR_Phases[1].Rmuc[1] = r.rmuc;
    st.Chi2_Intens = r.previous_chi2;
    Calc_SX_R_Factors(1, 1, 2, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                      Run_Statistics, Integrated_Data, SX_Statistics, SX_Bragg_R);
    EXPECT_NEAR(st.Chi2_Intens, r.expected, 1e-4 * r.expected) << r.iwg << " " << r.rmuc << " " << r.previous_chi2;
  }
  // Two domains: domain 1 takes Scale1 x f1 (f1 = Scale2 = 0.25), domain 2 Scale1 x (1 - f1).
  PCR_Patterns[1].Iwg = 0;
  PCR_Phases[1].Rmuc[1] = 0.0f;
  PCR_Phases[1].N_Domains = 2;
  PAR(1, 1, 1) = 2.0f;
  PAR(1, 2, 1) = 0.25f;
  Refl_Arrays.FF(top, 1) = 200.0f;            // 2 x 0.25 x 200 = 100
  Refl_Arrays.FF(top - 1, 1) = 100.0f;        // 50
  Refl_Arrays.FF(top - 2, 1) = 20.0f / 1.5f;  // domain 2: 2 x 0.75 x 13.33 = 20
  Calc_SX_R_Factors(1, 1, 2, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                    Run_Statistics, Integrated_Data, SX_Statistics, SX_Bragg_R);
  EXPECT_NEAR(st.Chi2_Intens, 0.0f, 1e-5);
  PCR_Phases[1].N_Domains = 0;
}

// With the live plot on (Ls2 4, Ipr not negative) each counted observation becomes a point of
// the pattern's plot: observed, calculated, sin(theta)/lambda; an excluded one does not.
TEST(SX_R_Factors, Counted_Observations_Feed_The_Live_Plot) {
  Reader_Run run;
  run.Read(1, Header +
                  "1.5400 0 0\n   1   0   0     100.0000       2.0000  1\n   1   1   0      50.0000       1.0000  0\n"
                  "   1   1   1      20.0000       1.0000  1\n");
  const int top = Run_Dimensions.MaxREFLX;
  for (int i = 0; i < 3; ++i) {
    Refl_Arrays.FF(top - i, 1) = 10.0f * static_cast<float>(i + 1);
    Refl_Arrays.CORR(top - i, 1) = 1.0f;
  }
  PAR(1, 1, 1) = 2.0f;
  PCR_Patterns[1].Ls2 = 4;
  PCR_Patterns[1].Ipr = 0;
  PCR.Pattern_to_plot = 1;
  Run_Statistics.Current_Cycle = 3;
  int drawn = 0;
  Set_Live_Plot_Drawer([&](int cycle) { drawn += cycle; });
  Calc_SX_R_Factors(1, 1, 2, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                    Run_Statistics, Integrated_Data, SX_Statistics, SX_Bragg_R);
  Set_Live_Plot_Drawer(nullptr);
  EXPECT_EQ(drawn, 3);
  ASSERT_EQ(PCR_Patterns[1].NPTS, 2);
  EXPECT_FLOAT_EQ(Pattern_Arrays.Y(1, 1), 100.0f);
  EXPECT_FLOAT_EQ(Pattern_Arrays.YC(1, 1), 20.0f);
  EXPECT_FLOAT_EQ(Pattern_Arrays.Y(2, 1), 20.0f);
  EXPECT_FLOAT_EQ(Pattern_Arrays.YC(2, 1), 60.0f);
  EXPECT_NEAR(Pattern_Arrays.TXV(2, 1), Refl_Arrays.REFS(top - 2, 4, 1), 1e-7);
  // Without the switch nothing is drawn.
  PCR_Patterns[1].Ls2 = 0;
  drawn = 0;
  Set_Live_Plot_Drawer([&](int cycle) { drawn += cycle; });
  Calc_SX_R_Factors(1, 1, 2, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                    Run_Statistics, Integrated_Data, SX_Statistics, SX_Bragg_R);
  Set_Live_Plot_Drawer(nullptr);
  EXPECT_EQ(drawn, 0);
}

// The run's bad-reflection file gets one head and a block per phase and pattern passed in the
// final pass, whichever routine (single-crystal or Laue) starts it; a new run starts it anew.
TEST(SX_R_Factors, Bad_Reflection_File_Has_A_Block_Per_Final_Pass_And_Restarts_Per_Run) {
  Reader_Run run;
  run.Read(
      1, Header + "1.5400 0 0\n   1   0   0     100.0000       2.0000  1\n   1   1   0      50.0000       1.0000  1\n");
  const int top = Run_Dimensions.MaxREFLX;
  for (int i = 0; i < 2; ++i) {
    Refl_Arrays.FF(top - i, 1) = 40.0f;
    Refl_Arrays.CORR(top - i, 1) = 1.0f;
  }
  PAR(1, 1, 1) = 1.0f;
  const std::string code = quellix::testing_support::Unique_Temp_Path("sxbad", "", false);
  Shell_Files.Names[1] = code;
  const std::string name = code + "_bad_refl.hkl";
  const auto count = [&](const std::string& what) {
    std::ifstream in(name);
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l.find(what) != std::string::npos ? 1 : 0;
    return n;
  };
  Calc_SX_R_Factors(1, 1, 0, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                    Run_Statistics, Integrated_Data, SX_Statistics, SX_Bragg_R);
  List_SX_Final_Agreement(1, 1);
  List_SX_Final_Agreement(1, 1);
  EXPECT_EQ(count("  LIST OF REFLECTIONS WITH DELTA/SIGMA"), 1);
  EXPECT_EQ(count("  => Phase:  1  Pattern:  1"), 2);
  EXPECT_EQ(count("   1   0   0   0     1"), 2);  // the worst observation, once per block
  EXPECT_TRUE(Bad_Reflection_File_Started);
  Reset_Integrated_Data();
  EXPECT_FALSE(Bad_Reflection_File_Started);
  run.Read(1, Header + "1.5400 0 0\n   1   0   0     100.0000       2.0000  1\n");
  Refl_Arrays.FF(top, 1) = 40.0f;
  List_SX_Final_Agreement(1, 1);
  EXPECT_EQ(count("  LIST OF REFLECTIONS WITH DELTA/SIGMA"), 1);
  EXPECT_EQ(count("  => Phase:  1  Pattern:  1"), 1);
  std::remove(name.c_str());
}

// The companion codes live in a per-point array: a run with fewer points than reflection slots
// gives the top slots no companion rather than writing past that array.
TEST(Read_Integrated_Intensities, Companions_Only_Where_Their_Codes_Can_Be_Kept) {
  // 199 points, 200 reflection slots: the top slot has no companion code, the next one has.
  Reader_Run run(1, 200, 199);
  PAR(1, 35, 1) = 0.1f;
  run.Read(1,
           Header + "1.54 0 0\n   1   0   0      10.0000       1.0000  1\n   1   1   0      10.0000       1.0000  1\n");
  EXPECT_EQ(Integrated_Data[1][1].Nref, 2);
  EXPECT_EQ(Integrated_Data[1][1].Companions, 1);
  EXPECT_EQ(Companion_Code(200, 1), 0);
  EXPECT_EQ(Companion_Code(199, 1), 1);
}

// The reflection slots share the per-point arrays with the pattern's profile (slot r at point
// MaxPOINT - MaxREFLX + r): a run with more slots than points and a short profile reads its
// file; a profile reaching the points of the lowest slot in use stops it.
TEST(Read_Integrated_Intensities, Slots_Below_The_Profile_Points_Are_Accepted) {
  Reader_Run run(1, 1000, 500);
  PCR_Patterns[1].NPTS = 300;
  run.Read(1,
           Header + "1.54 0 0\n   1   0   0      10.0000       1.0000  1\n   1   1   0      10.0000       1.0000  1\n");
  EXPECT_EQ(Integrated_Data[1][1].Nref, 2);
}

// A pattern without profile shares nothing: more reflections than points are read.
TEST(Read_Integrated_Intensities, A_Pattern_Without_Profile_Holds_More_Reflections_Than_Points) {
  Reader_Run run(1, 200, 2);
  PCR_Patterns[1].NPTS = 0;
  run.Read(1, Header +
                  "1.54 0 0\n   1   0   0      10.0000       1.0000  1\n   1   1   0      10.0000       1.0000  1\n"
                  "   1   1   1      10.0000       1.0000  1\n");
  EXPECT_EQ(Integrated_Data[1][1].Nref, 3);
}

TEST(Read_Integrated_Intensities_Death, Slots_Reaching_The_Profile_Points_Stop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Reader_Run run(1, 200, 300);
        PCR_Patterns[1].NPTS = 299;  // points 1..299; the two slots use points 299 and 300
        testing::End_Run_If_Stopped(run.Try_Read(
            1, Header +
                   "1.54 0 0\n   1   0   0      10.0000       1.0000  1\n   1   1   0      10.0000       1.0000  1\n"));
      },
      ::testing::ExitedWithCode(1), "Too many reflections");
}

// Each broken file stops with its message.
TEST(Read_Integrated_Intensities_Death, Broken_Files_Stop_With_Their_Messages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* text;
    int phase;
    const char* message;
  };
  const Row rows[] = {
      {"T\n! no format anywhere\n", 1, "Error reading the format item in the integrated intensity file"},
      {"T\n(3i4,2f13.4,i3,4f8.4)\n1.54 0 0 0 0 2\n", 1, "Illegal UB-matrix switch"},
      {"T\n(3i4,2f13.4,i3,4f8.4)\n0.0 0 0\n   1   0   0  1.0  1.0  1\n", 1,
       "wavelength of the integrated intensity file must be positive"},
      {"T\n(3i4,2f13.4,i3,4f8.4)\n1.54 0 0\n\n", 1, "Zero reflections!!"},
      {"T\n(3i4,2f13.4,i3,4f8.4)\n1.54 0 0\n   0   0   0\n", 2, "Zero reflections!!"},
      {"T\n(3i4,2f8.2,i3)\n1.54 0 0\n   1   0   0   10.00    1.00  1\n   1   1   0   10.00    1.00  1\n"
       "   1   1   1   10.00    1.00  1\n   2   0   0   10.00    1.00  1\n",
       1, "Too many reflections"},
  };
  for (const Row& r : rows) {
    EXPECT_EXIT(
        {
          testing::Boxes_To_Stderr();
          Reader_Run run(2, 3);
          if (r.phase == 2) run.Read(1, Header + "1.54 0 0\n   1   0   0      10.0000       1.0000  1\n");
          testing::End_Run_If_Stopped(run.Try_Read(r.phase, r.text));
        },
        ::testing::ExitedWithCode(1), r.message)
        << r.text;
  }
}

// A phase with a propagation vector: a block that gives another number of vectors, or a vector
// line that cannot be read, stops the reading.
TEST(Read_Integrated_Intensities_Death, Broken_Vector_Blocks_Stop_With_Their_Messages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {"T\n(4i4,2f13.4,i3,4f8.4)\n1.54 0 0\n    2\n    1   0.50000   0.00000   0.00000\n",
       "Wrong number of k-vectors!!"},
      {"T\n(4i4,2f13.4,i3,4f8.4)\n1.54 0 0\n    1\n    one half\n", "Error reading the k-vectors!!"},
  };
  for (const Row& r : rows) {
    EXPECT_EXIT(
        {
          testing::Boxes_To_Stderr();
          Reader_Run run(1, 3);
          PCR_Phases[1].Nvk = 1;
          PCR_Phases[1].Magnetic.Kvec[1].fill(0.0f);
          PCR_Phases[1].Magnetic.Kvec[1][0] = 0.5f;
          testing::End_Run_If_Stopped(run.Try_Read(1, r.text));
        },
        ::testing::ExitedWithCode(1), r.message)
        << r.text;
  }
}

// The lambda/2 companions take slots of their own: the capacity test counts them.
TEST(Read_Integrated_Intensities_Death, Companions_Count_In_The_Capacity) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Reader_Run run(1, 3);
        PAR(1, 35, 1) = 0.1f;
        testing::End_Run_If_Stopped(run.Try_Read(
            1, Header +
                   "1.54 0 0\n   1   0   0      10.0000       1.0000  1\n   1   1   0      10.0000       1.0000  1\n"));
      },
      ::testing::ExitedWithCode(1), "Too many reflections");
}

}  // namespace
}  // namespace tarnvale
