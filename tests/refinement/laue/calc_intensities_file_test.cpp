// The calculated-intensity file: its header and records, and every file it writes read back
// through the integrated-intensity reader to the values written.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "laue_fixture.h"

#include "data/calc_intensities_file.h"
#include "data/integrated_intensities.h"
#include "base/reflection_code.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"

namespace tarnvale::testing {
namespace {

struct Written {
  int h, k, l, iv;
  float value, corr, q;
};

// Phase 1 of one pattern with the reflections at the top of the arrays and the header values of
// its data in the pattern; the run's file code is a temporary name.
std::string Set_Phase(const std::vector<Written>& refl, int nvk, int itypdata, bool ub) {
  Make_Small_Run(1, 60, 500, 20);
  Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  PCR_Phase_Type& ph = Ph();
  ph.Irf[1] = 4;
  ph.Rmub[1] = 0.0f;
  ph.Contrib[1] = 1;
  ph.Nvk = nvk;
  if (nvk > 0) ph.Magnetic.Kvec[1] = {0.5f, 0.0f, 0.25f};
  PCR.Title = "Calculated intensities of a cubic test phase";
  Set_Screen_Line_Writer([](std::string_view) {});
  Integrated_Data_Type& d = Integrated_Data[1][1];
  d = Integrated_Data_Type{};
  d.Read = true;
  d.Lambda = 1.2f;
  d.Itypdata = itypdata;
  d.UB_mat = ub ? 1 : 0;
  d.polarp = 0.95f;
  d.polarm = 0.9f;
  d.UB = {{{0.1f, 0.2f, 0.0f}, {0.0f, 0.25f, 0.05f}, {0.01f, 0.0f, 0.25f}}};
  const int top = Run_Dimensions.MaxREFLX;
  PCR.Phase_Pattern_Count[1][1] = static_cast<int>(refl.size());
  for (std::size_t i = 0; i < refl.size(); ++i) {
    const int r = top - static_cast<int>(i);
    Make_Reflection_Code(refl[i].h, refl[i].k, refl[i].l, 1, 1, Refl_Arrays.IREFS(r, 1));
    Refl_Arrays.IHKL(r, 1) = refl[i].iv;
    Refl_Arrays.FOBS(r, 1) = refl[i].value;
    Refl_Arrays.CORR(r, 1) = refl[i].corr;
    Refl_Arrays.GAM(r, 1) = refl[i].q;
  }
  const std::string code = quellix::testing_support::Unique_Temp_Path("calc_int", "", false);
  Data_File(0) = code;
  Data_File(1) = code;
  return code;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Integrated intensities carry no q (0 for every one of them): each reflection is written all
// the same and reads back with its own format line to the calculated value, sigma 0.1, domain 1,
// e1 = the correction factor, e2 = q, e3 = 0.
TEST(Calc_Intensities_File, Records_Without_Vectors_Read_Back_To_Their_Values) {
  Run_Files files;
  const std::vector<Written> refl = {
      {1, 0, 0, 0, 1234.5678f, 0.9876f, 0.3f}, {1, 1, 0, 0, 55.25f, 0.5f, 0.0f}, {2, 1, 0, 0, 7.125f, 0.75f, 0.7f}};
  const std::string code = Set_Phase(refl, 0, 1, false);
  Write_Calc_Intensities_File(1, 1);
  const std::vector<std::string> text = Lines(code + ".int");
  ASSERT_EQ(text.size(), 8u);
  EXPECT_EQ(text[0], "Calculated intensities of a cubic test phase");
  EXPECT_EQ(text[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(text[2], "!  Lambda  Itypdata  iPow ");
  EXPECT_EQ(text[3], "  1.2000       0       0");  // F data are held, and written, as F^2
  EXPECT_EQ(text[5], "   1   0   0    1234.5677       0.1000  1  0.9876  0.3000");
  EXPECT_EQ(text[6], "   1   1   0      55.2500       0.1000  1  0.5000  0.0000");
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
  EXPECT_EQ(Integrated_Data[1][1].Itypdata, 0);
  EXPECT_FLOAT_EQ(Integrated_Data[1][1].Lambda, 1.2f);
  const int top = Run_Dimensions.MaxREFLX;
  for (int i = 0; i < 3; ++i) {
    const int r = top - i;
    const Written& w = refl[i];
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(r, 1));
    EXPECT_EQ(c.h, w.h);
    EXPECT_EQ(c.k, w.k);
    EXPECT_NEAR(Refl_Arrays.FOBS(r, 1), w.value, 1e-4f);
    EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(r, 1), 0.1f);
    EXPECT_EQ(Refl_Arrays.ICOD(r, 1), 1);
    EXPECT_NEAR(Refl_Arrays.REFS(r, 1, 1), w.corr, 1e-4f);
    EXPECT_NEAR(Refl_Arrays.REFS(r, 2, 1), w.q, 1e-4f);
    EXPECT_FLOAT_EQ(Refl_Arrays.REFS(r, 3, 1), 0.0f);
  }
  std::remove((code + ".int").c_str());
}

// Calculated intensities far below one are data as much as those of thousands: each reads back
// to a millionth of itself, where four decimals gave one or three significant digits.
TEST(Calc_Intensities_File, Small_Intensities_Read_Back_To_A_Millionth_Of_Themselves) {
  Run_Files files;
  const std::vector<Written> refl = {{1, 0, 0, 0, 1.234567e-4f, 0.9876f, 0.0f},
                                     {1, 1, 0, 0, 0.0456789f, 0.5f, 0.0f},
                                     {2, 1, 0, 0, 7.654321f, 0.75f, 0.0f}};
  const std::string code = Set_Phase(refl, 0, 0, false);
  Write_Calc_Intensities_File(1, 1);
  for (const std::string& l : Lines(code + ".int")) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
  const int top = Run_Dimensions.MaxREFLX;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Refl_Arrays.FOBS(top - i, 1), refl[i].value, 1e-6f * refl[i].value);
  std::remove((code + ".int").c_str());
}

// Flipping ratios without a UB matrix: the record gives q first (the reader's first value for
// them), so q and the correction factor read back in their places, and the header keeps the beam
// polarisations. With a UB matrix q is computed by the reader and the correction factor comes
// first.
TEST(Calc_Intensities_File, Flipping_Ratios_Read_Back_With_Their_Q_And_Polarisations) {
  struct Case {
    bool ub;
    const char* header;
  };
  const Case cases[] = {{false, "  1.2000       2       0   0.95000   0.90000    0"},
                        {true, "  1.2000       2       0   0.95000   0.90000    1"}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.ub ? "UB matrix" : "q given");
    Run_Files files;
    const std::vector<Written> refl = {
        {1, 0, 0, 0, 1.4321f, 0.9876f, 0.3f}, {1, 1, 0, 0, 0.8125f, 0.5f, 0.0f}, {2, 1, 0, 0, 1.0625f, 0.75f, 0.7f}};
    const std::string code = Set_Phase(refl, 0, 2, cs.ub);
    Write_Calc_Intensities_File(1, 1);
    const std::vector<std::string> text = Lines(code + ".int");
    ASSERT_EQ(text.size(), cs.ub ? 11u : 8u);
    EXPECT_EQ(text[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    EXPECT_EQ(text[3], cs.header);
    Integrated_Data[1][1].polarp = 0.0f;
    Integrated_Data[1][1].polarm = 0.0f;
    ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
    const Integrated_Data_Type& d = Integrated_Data[1][1];
    ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
    EXPECT_EQ(d.Itypdata, 2);
    EXPECT_EQ(d.UB_mat, cs.ub ? 1 : 0);
    EXPECT_NEAR(d.polarp, 0.95f, 1e-5f);
    EXPECT_NEAR(d.polarm, 0.9f, 1e-5f);
    const int top = Run_Dimensions.MaxREFLX;
    for (int i = 0; i < 3; ++i) {
      const int r = top - i;
      const Written& w = refl[i];
      EXPECT_NEAR(Refl_Arrays.FOBS(r, 1), w.value, 1e-4f);
      EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(r, 1), 0.1f);
      EXPECT_NEAR(Refl_Arrays.REFS(r, 1, 1), w.corr, 1e-4f);
      if (!cs.ub) {
        EXPECT_NEAR(Refl_Arrays.GAM(r, 1), w.q, 1e-4f);
      }
    }
    std::remove((code + ".int").c_str());
  }
}

// X-ray powder clusters: the header keeps muR, the monochromator line follows it, and values too
// wide for their columns (a correction factor in the thousands, a huge intensity) lose decimals
// instead of becoming stars, so that every record reads back.
TEST(Calc_Intensities_File, Xray_Clusters_Read_Back_With_Their_Line_And_Wide_Values) {
  Run_Files files;
  const std::vector<Written> refl = {
      {1, 0, 0, 0, 2.5e8f, 3456.789f, 1.0f}, {1, 1, 0, 0, 1234.5f, 98.25f, 1.0f}, {2, 1, 0, 0, 77.5f, 10.5f, 1.0f}};
  const std::string code = Set_Phase(refl, 0, 0, false);
  Ph().Jtyp[1] = 0;
  Integrated_Data_Type& d = Integrated_Data[1][1];
  d.iPow = 2;
  d.polarp = 0.3f;
  d.muR = 0.3f;
  d.Cos2_Mono = 0.8f;
  d.K_Polar = 0.5f;
  Write_Calc_Intensities_File(1, 1);
  const std::vector<std::string> text = Lines(code + ".int");
  ASSERT_EQ(text.size(), 9u);
  EXPECT_EQ(text[3], "  1.2000       0       2   0.30000   0.90000    0");
  EXPECT_EQ(text[4], "   0.80000   0.50000   0.30000");
  EXPECT_EQ(text[6], "   1   0   0 250000000.00       0.1000  13456.789  1.0000");
  for (const std::string& l : text) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  d = Integrated_Data_Type{};
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
  EXPECT_EQ(Integrated_Data[1][1].iPow, 2);
  EXPECT_NEAR(Integrated_Data[1][1].Cos2_Mono, 0.8f, 1e-6f);
  EXPECT_NEAR(Integrated_Data[1][1].K_Polar, 0.5f, 1e-6f);
  EXPECT_NEAR(Integrated_Data[1][1].muR, 0.3f, 1e-6f);
  const int top = Run_Dimensions.MaxREFLX;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Refl_Arrays.FOBS(top - i, 1), refl[i].value, 1e-7f * refl[i].value);
  std::remove((code + ".int").c_str());
}

TEST(Calc_Intensities_File, Vectors_And_UB_Matrix_Read_Back) {
  Run_Files files;
  const std::vector<Written> refl = {{1, 0, 0, 0, 100.0f, 1.0f, 0.0f}, {1, 0, 0, 1, 12.5f, 0.8f, 0.4f}};
  const std::string code = Set_Phase(refl, 1, 0, true);
  Write_Calc_Intensities_File(1, 1);
  const std::vector<std::string> text = Lines(code + ".int");
  ASSERT_GE(text.size(), 12u);
  EXPECT_EQ(text[1], "(4i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(text[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
  EXPECT_EQ(text[3], "  1.2000       0       0   0.95000   0.90000    1");
  EXPECT_EQ(text[4], "   0.1000   0.2000   0.0000");
  EXPECT_EQ(text[7], "    1");
  EXPECT_EQ(text[8], "    1   0.50000   0.00000   0.25000");
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 2);
  const Integrated_Data_Type& d = Integrated_Data[1][1];
  EXPECT_EQ(d.UB_mat, 1);
  EXPECT_NEAR(d.UB[1][2], 0.05f, 1e-5f);
  EXPECT_NEAR(d.polarp, 0.95f, 1e-5f);
  const int top = Run_Dimensions.MaxREFLX;
  for (int i = 0; i < 2; ++i) {
    const int r = top - i;
    EXPECT_EQ(Refl_Arrays.IHKL(r, 1), refl[i].iv);
    EXPECT_NEAR(Refl_Arrays.FOBS(r, 1), refl[i].value, 1e-4f);
    EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(r, 1), 0.1f);
    EXPECT_EQ(Refl_Arrays.ICOD(r, 1), 1);
  }
  std::remove((code + ".int").c_str());
}

// With a vector the reader computes no extinction values: under a Becker-Coppens model the
// records carry the reflection's argument factor and coefficients, which read back to the
// precision they were held with, and the correction factor after them.
TEST(Calc_Intensities_File, Vector_Records_Keep_Their_Becker_Coppens_Values) {
  Run_Files files;
  const std::vector<Written> refl = {{1, 0, 0, 0, 100.0f, 0.85f, 0.0f}, {1, 0, 0, 1, 12.5f, 0.97f, 0.4f}};
  const std::string code = Set_Phase(refl, 1, 0, false);
  Ph().Ext_Model = 2;
  const int top = Run_Dimensions.MaxREFLX;
  const float values[2][3] = {{0.0123456f, 0.612345f, 0.0098765f}, {0.00345678f, 0.598765f, -0.0123456f}};
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < 3; ++c) Refl_Arrays.REFS(top - i, c + 1, 1) = values[i][c];
  Write_Calc_Intensities_File(1, 1);
  const std::vector<std::string> text = Lines(code + ".int");
  ASSERT_EQ(text.size(), 9u);
  EXPECT_EQ(text[7], "   1   0   0   0     100.0000       0.1000  10.0123460.6123450.0098760.850000");
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < 3; ++c) Refl_Arrays.REFS(top - i, c + 1, 1) = 0.0f;
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(Refl_Arrays.FOBS(top - i, 1), refl[i].value, 1e-4f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(Refl_Arrays.REFS(top - i, c + 1, 1), values[i][c], 1e-5f) << i << c;
  }
  std::remove((code + ".int").c_str());
}

// A phase with given partial structure factors (Irf -4): the reader takes them from the first two
// reals of a record, so the file written carries them there and reads back to the same A and B
// (a negative part and one too wide for four decimals included), with and without vectors and
// for flipping ratios with a UB matrix. Flipping ratios without a UB matrix keep q first.
TEST(Calc_Intensities_File, Given_Structure_Factors_Read_Back_To_Their_Values) {
  struct Case {
    const char* name;
    int nvk, itypdata;
    bool ub;
    const char* record;  // the first record written
  };
  const Case cases[] = {
      {"integrated intensities", 0, 0, false, "   1   0   0     100.0000       0.1000  11234.567 -2.5000"},
      {"flipping ratios, UB matrix", 0, 2, true, "   1   0   0     100.0000       0.1000  11234.567 -2.5000"},
      {"vectors", 1, 0, false, "   1   0   0   0     100.0000       0.1000  11234.567 -2.5000"},
      {"flipping ratios, q given", 0, 2, false, "   1   0   0     100.0000       0.1000  1  0.3000  0.9876"},
  };
  const float parts[3][2] = {{1234.567f, -2.5f}, {0.125f, 3.75f}, {-17.0625f, 0.0f}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    Run_Files files;
    const std::vector<Written> refl = {
        {1, 0, 0, 0, 100.0f, 0.9876f, 0.3f}, {1, 1, 0, cs.nvk, 55.25f, 0.5f, 0.6f}, {2, 1, 0, 0, 7.125f, 0.75f, 0.7f}};
    const std::string code = Set_Phase(refl, cs.nvk, cs.itypdata, cs.ub);
    Ph().Irf[1] = -4;
    const int top = Run_Dimensions.MaxREFLX;
    for (int i = 0; i < 3; ++i) {
      Refl_Arrays.ASFA(top - i, 1) = parts[i][0];
      Refl_Arrays.BSFA(top - i, 1) = parts[i][1];
    }
    Write_Calc_Intensities_File(1, 1);
    const std::vector<std::string> text = Lines(code + ".int");
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text[text.size() - 3], cs.record);
    for (int i = 0; i < 3; ++i) {
      Refl_Arrays.ASFA(top - i, 1) = 0.0f;
      Refl_Arrays.BSFA(top - i, 1) = 0.0f;
    }
    ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
    ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
    for (int i = 0; i < 3; ++i) {
      const int r = top - i;
      const Written& w = refl[i];
      if (cs.nvk > 0) {
        EXPECT_EQ(Refl_Arrays.IHKL(r, 1), w.iv);
      }
      EXPECT_NEAR(Refl_Arrays.FOBS(r, 1), w.value, 1e-4f);
      EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(r, 1), 0.1f);
      if (cs.itypdata == 2 && !cs.ub) {
        EXPECT_NEAR(Refl_Arrays.GAM(r, 1), w.q, 1e-4f);
        EXPECT_NEAR(Refl_Arrays.REFS(r, 1, 1), w.corr, 1e-4f);
      } else {
        EXPECT_NEAR(Refl_Arrays.ASFA(r, 1), parts[i][0], 1e-3f) << i;
        EXPECT_NEAR(Refl_Arrays.BSFA(r, 1), parts[i][1], 1e-4f) << i;
      }
    }
    std::remove((code + ".int").c_str());
  }
}

// A run with two blocks of integrated data keeps both: each phase and pattern its own file, which
// reads back to its own values; no file under the plain code name.
TEST(Calc_Intensities_File, Every_Block_Of_A_Run_Keeps_Its_File) {
  Run_Files files;
  const std::string code = Set_Phase({{1, 0, 0, 0, 40.0f, 1.0f, 0.5f}}, 0, 0, false);
  PCR.Nph = 2;
  Set_Phase_Symmetry(2, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  Ph(2).Irf[1] = 4;
  Ph(2).Rmub[1] = 0.0f;
  Ph(2).Contrib[1] = 1;
  Integrated_Data[2][1] = Integrated_Data[1][1];
  const int top = Run_Dimensions.MaxREFLX;
  Integrated_Data[2][1].First_Slot = top - 1;
  PCR.Phase_Pattern_Count[1][2] = 1;
  Make_Reflection_Code(2, 1, 1, 2, 1, Refl_Arrays.IREFS(top - 1, 1));
  Refl_Arrays.FOBS(top - 1, 1) = 60.0f;
  Refl_Arrays.CORR(top - 1, 1) = 1.0f;
  Refl_Arrays.GAM(top - 1, 1) = 0.25f;
  EXPECT_EQ(Calc_Intensities_File_Name(1, 1), code + "_1_1.int");
  EXPECT_EQ(Calc_Intensities_File_Name(2, 1), code + "_2_1.int");
  Write_Calc_Intensities_File(1, 1);
  Write_Calc_Intensities_File(2, 1);
  EXPECT_FALSE(std::ifstream(code + ".int").good());
  const float expected[3] = {0.0f, 40.0f, 60.0f};
  for (int p = 1; p <= 2; ++p) {
    const std::string name = code + "_" + std::to_string(p) + "_1.int";
    const std::vector<std::string> text = Lines(name);
    ASSERT_EQ(text.size(), 6u) << name;
    // Read back as the single block of a run of its own.
    Integrated_Data[1][1] = Integrated_Data_Type{};
    Integrated_Data[2][1] = Integrated_Data_Type{};
    PCR.Nph = 1;
    Data_File(1) = code + "_" + std::to_string(p) + "_1";
    ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
    EXPECT_EQ(PCR.Phase_Pattern_Count[1][1], 1);
    EXPECT_NEAR(Refl_Arrays.FOBS(top, 1), expected[p], 1e-4f);
    std::remove(name.c_str());
  }
}

}  // namespace
}  // namespace tarnvale::testing
