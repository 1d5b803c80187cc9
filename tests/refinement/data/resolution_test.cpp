// The resolution file of each kind, instrumental widths from it, Voigt breadths against an
// independent Voigt profile, and the absorption coefficients of a time-of-flight bank.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "data/voigt_breadths.h"
#include "data/resolution_file.h"
#include "data/tof_absorption.h"
#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/units.h"

namespace tarnvale {
namespace {

std::string Irf_File(const std::string& text) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("res", ".irf");
  std::ofstream(path) << text;
  return path;
}

// Patterns 1..count read their resolution files as the control-file reader does, up to the
// first that could not be read; the status of the last one read. The reader's status and its
// run error agree.
Step_Status Read_Patterns(int count) {
  PCR.NPATT = count;
  Resolution_Reader.Keep_Open = false;
  Run_Error = false;
  Run_Error_Message.clear();
  Step_Status status = Step_Status::Done;
  for (int n = 1; n <= count && status == Step_Status::Done; ++n) {
    status = Read_Resolution_File(n);
    EXPECT_EQ(status == Step_Status::Run_Error, Run_Error) << n;
  }
  return status;
}

void Reset_Patterns() {
  for (auto& p : PCR_Patterns) p = PCR_Pattern_Type{};
  for (int n = 0; n <= 80; ++n) Resolution_File(n).clear();
}

void Allocate_Widths(int reflections, int patterns) {
  for (quellix::Table2<float>* a :
       {&Refl_Arrays.GGI, &Refl_Arrays.CCI, &Refl_Arrays.SL_I, &Refl_Arrays.DL_I, &Refl_Arrays.ALFI, &Refl_Arrays.BETI})
    a->Resize(reflections, patterns, 0.0f);
}

TEST(Resolution_File, Constant_Wavelength_Keywords_And_Widths) {
  Reset_Patterns();
  PCR_Patterns[1].Res = 1;
  PCR_Patterns[1].Job = 0;
  PCR_Patterns[1].Npr = 5;
  Resolution_File(1) = Irf_File(
      "Instrument title\n! comment\nJOBT  xrays\nWAVE 1.5406 1.5444 0.5\nGEOM sync 0.91\nCTHM 0.8\n"
      "PROF 5 0.4 0.01 0.02\nASYM 0.02 0.03\n0.01 -0.02 0.03 0.04 0.05 0.0\n");
  ASSERT_EQ(Read_Patterns(1), Step_Status::Done) << Run_Error_Message;
  const IRF_Type& irf = IRF[1];
  EXPECT_EQ(Resolution_Reader.Title, "Instrument title");
  EXPECT_TRUE(irf.Lambda_From_IRF && irf.Geometry_From_IRF && irf.Polar_From_IRF && irf.Asym_From_IRF);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda2, 1.5444f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Ratio[2], 0.5f);
  EXPECT_EQ(PCR_Patterns[1].Ilo, 3);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Rpolarz, 0.91f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Cthm, 0.8f);
  EXPECT_EQ(PCR_Patterns[1].Npr, 5);
  EXPECT_TRUE(irf.Prof_Given);
  // One width line: the second wavelength takes the first one's values.
  EXPECT_FLOAT_EQ(irf.U[2], 0.01f);
  EXPECT_FLOAT_EQ(irf.Y[2], 0.05f);
  EXPECT_FALSE(Resolution_Reader.Keep_Open);

  // Caglioti forms at 2theta = 40 degrees.
  Allocate_Widths(3, 1);
  const float th = 20.0f * 3.14159265f / 180.0f;
  const float t = std::tan(th);
  Calc_Instrumental_Widths(1, 1, 1, 40.0f, t * t, t, std::cos(th));
  EXPECT_NEAR(Refl_Arrays.GGI(1, 1), 0.01f * t * t - 0.02f * t + 0.03f, 1e-6);
  EXPECT_NEAR(Refl_Arrays.CCI(1, 1), 0.04f * t + 0.05f / std::cos(th), 1e-6);
  EXPECT_FLOAT_EQ(Refl_Arrays.SL_I(1, 1), 0.02f);
  EXPECT_FLOAT_EQ(Refl_Arrays.DL_I(1, 1), 0.03f);
  // Res 2 and 3: the Lorentzian (and Gaussian) as polynomials in the position.
  PCR_Patterns[1].Res = 3;
  Calc_Instrumental_Widths(1, 1, 2, 40.0f, t * t, t, std::cos(th));
  EXPECT_NEAR(Refl_Arrays.GGI(2, 1), (0.01f * 40.0f - 0.02f) * 40.0f + 0.03f, 1e-4);
  EXPECT_NEAR(Refl_Arrays.CCI(2, 1), 40.0f * (0.04f * 40.0f + 0.05f), 1e-4);
  // Res 0 (and the time-of-flight kinds) change nothing.
  PCR_Patterns[1].Res = 5;
  Calc_Instrumental_Widths(1, 1, 3, 40.0f, t * t, t, std::cos(th));
  EXPECT_EQ(Refl_Arrays.GGI(3, 1), 0.0f);
}

// Res -1: where U tan^2 + V tan + W falls below zero the width is zero, said once, never a NaN.
TEST(Resolution_File, Negative_Gaussian_Square_Of_Res_Minus_One_Gives_Zero_Width) {
  Reset_Patterns();
  PCR_Patterns[2].Res = -1;
  IRF[2] = IRF_Type{};
  IRF[2].U[1] = 0.0f;
  IRF[2].V[1] = -0.05f;  // negative for every tan above 0
  IRF[2].W[1] = 0.01f;
  IRF[2].X[1] = 0.3f;  // eta
  std::vector<std::string> screen;
  Set_Screen_Line_Writer([&](std::string_view line) { screen.emplace_back(line); });
  Allocate_Widths(3, 2);
  for (int r = 1; r <= 3; ++r) {
    const float th = (20.0f + 10.0f * static_cast<float>(r)) * 3.14159265f / 180.0f;
    const float t = std::tan(th);
    Calc_Instrumental_Widths(2, 1, r, 2.0f * th * 180.0f / 3.14159265f, t * t, t, std::cos(th));
    EXPECT_TRUE(std::isfinite(Refl_Arrays.GGI(r, 2))) << r;
    EXPECT_TRUE(std::isfinite(Refl_Arrays.CCI(r, 2))) << r;
    EXPECT_FLOAT_EQ(Refl_Arrays.GGI(r, 2), 0.0f) << r;  // a zero width has no Gaussian
    EXPECT_FLOAT_EQ(Refl_Arrays.CCI(r, 2), 0.0f) << r;  // nor Lorentzian part
  }
  Set_Screen_Line_Writer(nullptr);
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_EQ(screen[0].substr(0, 52), " => Negative instrumental H^2 = U tan^2 + V tan + W ");
}

TEST(Resolution_File, Tables_Give_Their_Values_At_Their_Points) {
  Reset_Patterns();
  PCR_Patterns[1].Res = 8;
  Resolution_File(1) = Irf_File(
      "Table with asymmetry\nWAVE 1.0 1.0 0.0\n3\n10 0.1 0.01 0.02 0.03\n"
      "20 0.2 0.02 0.04 0.06 30 0.3 0.03 0.06 0.09\n");
  ASSERT_EQ(Read_Patterns(1), Step_Status::Done) << Run_Error_Message;
  ASSERT_EQ(IRF[1].N_Table, 3);
  Allocate_Widths(5, 1);
  const float positions[] = {10.0f, 20.0f, 30.0f, 5.0f, 25.0f};
  const float gaussian[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.25f};
  for (int r = 1; r <= 5; ++r) {
    Calc_Instrumental_Widths(1, 1, r, positions[r - 1], 0, 0, 1);
    EXPECT_NEAR(Refl_Arrays.GGI(r, 1), gaussian[r - 1] * gaussian[r - 1], 1e-6) << r;
    EXPECT_NEAR(Refl_Arrays.CCI(r, 1), gaussian[r - 1] / 10.0f, 1e-6) << r;
    EXPECT_NEAR(Refl_Arrays.DL_I(r, 1), 0.3f * gaussian[r - 1], 1e-6) << r;
  }
  // A table of no points, or of more than 400, is refused.
  for (const char* count : {"0", "401"}) {
    Reset_Patterns();
    PCR_Patterns[1].Res = 4;
    Resolution_File(1) = Irf_File(std::string("t\n") + count + "\n10 0.1 0.01\n");
    EXPECT_EQ(Read_Patterns(1), Step_Status::Run_Error) << count;
  }
  // Section B reads an S2ENRG line as its count line: a fatal input error.
  Reset_Patterns();
  PCR_Patterns[1].Res = 8;
  Resolution_File(1) = Irf_File("t\nS2ENRG 1 2 3\n1\n10 0.1 0.01 0 0\n");
  EXPECT_EQ(Read_Patterns(1), Step_Status::Run_Error);
}

TEST(Resolution_File, Two_Time_Of_Flight_Banks_From_One_File) {
  Reset_Patterns();
  const std::string file = Irf_File(
      "TOF banks\nNPROF 9\nTOFRG 2000 5 18000\nD2TOF 7400.0 -2.5 4.0\nTWOTH 145\nSIGMA 100 20 3\n"
      "LIST_SIG_GAM_ALF_BET 2\n1.0 0.1 0.01 0.2 0.03\n2.0 0.3 0.03 0.4 0.05\nEND\n"
      "! bank 2\nD2TOF 3500.0 1.5\nALFBE 1 2 3 4\nEND\n");
  for (int n = 1; n <= 2; ++n) {
    PCR_Patterns[n].Res = 5;
    PCR_Patterns[n].Uni = 1;
    PCR_Patterns[n].Job = -1;
    Resolution_File(n) = file;
  }
  PCR.NPATT = 2;
  Resolution_Reader.Keep_Open = false;
  Run_Error = false;
  ASSERT_EQ(Read_Resolution_File(1), Step_Status::Done) << Run_Error_Message;
  EXPECT_TRUE(Resolution_Reader.Keep_Open);
  ASSERT_EQ(Read_Resolution_File(2), Step_Status::Done) << Run_Error_Message;
  EXPECT_FALSE(Resolution_Reader.Keep_Open);
  EXPECT_EQ(PCR_Patterns[1].Npr, 9);
  EXPECT_FLOAT_EQ(IRF[1].Zero_i, 4.0f);  // three values: Zero too
  EXPECT_FLOAT_EQ(IRF[1].Tofmin_i, 2000.0f);
  EXPECT_TRUE(IRF[1].AlfBet_Table && IRF[1].SigGam_Table && !IRF[1].Shift_Table);
  EXPECT_FLOAT_EQ(IRF[2].Dtt1_i, 3500.0f);
  EXPECT_FLOAT_EQ(IRF[2].Zero_i, 0.0f);  // bank 2 starts from a clear record
  EXPECT_FALSE(IRF[2].AlfBet_Table);
  EXPECT_FLOAT_EQ(IRF[2].Beta1_i, 4.0f);
  Allocate_Widths(2, 2);
  Interpolate_Resolution_Table(1, 1, 1.5f);
  EXPECT_NEAR(Refl_Arrays.GGI(1, 1), 0.2f, 1e-6);  // sigma^2 as tabulated, not squared
  EXPECT_NEAR(Refl_Arrays.BETI(1, 1), 0.04f, 1e-6);
  // The listing puts the tabulated polynomials to zero.
  Write_Resolution_Listing(1);
  EXPECT_EQ(IRF[1].Sig2_i, 0.0f);
  EXPECT_EQ(IRF[1].Alpha0_i, 0.0f);
}

TEST(Resolution_File, Missing_File_Raises_The_Run_Error) {
  Reset_Patterns();
  PCR_Patterns[1].Res = 1;
  Resolution_File(1) = "/nonexistent/none.irf";
  EXPECT_EQ(Read_Patterns(1), Step_Status::Run_Error);
  EXPECT_EQ(Run_Error_Message.substr(0, 44), "Error opening Instrumental Resolution File: ");
}

// A time-of-flight lookup table that cannot be read ends the reading with the run error, which
// names the line of the resolution file it stopped at and which the caller stops the run with; a
// table cut short is listed as well, and the file is closed.
TEST(Resolution_File, Lookup_Table_That_Cannot_Be_Read_Returns_The_Run_Error) {
  const std::string head = "TOF bank\nTWOTH 145\nD2TOF 7400.0\n";
  const struct {
    const char* name;
    std::string table;
    std::string message;
    int line;  // of the resolution file, where the reading stopped
    bool listed;
  } cases[] = {
      {"five columns cut short", "LIST_SIG_GAM_ALF_BET 3\n1.0 0.1 0.01 0.2 0.03\n",
       " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta", 5, true},
      {"six columns cut short", "LIST_SIG_GAM_ALF_BET_SHIFT 2\n1.0 0.1 0.01 0.2 0.03 0.5\n",
       " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift", 5, true},
      {"a row that is no numbers", "LIST_SIG_GAM_ALF_BET 2\n1.0 0.1 0.01 0.2 0.03\n2.0 x y z w\nEND\n",
       " => Error reading a line of the LOOKUP table of the resolution file", 6, false},
      {"a count beyond the table", "LIST_SIG_GAM_ALF_BET 401\n1.0 0.1 0.01 0.2 0.03\n",
       " => The resolution table must hold 1 to 400 points", 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset_Patterns();
    PCR_Patterns[1].Res = 5;
    PCR_Patterns[1].Uni = 1;
    PCR_Patterns[1].Job = -1;
    Resolution_File(1) = Irf_File(head + c.table);
    const std::string listing_path = quellix::testing_support::Unique_Temp_Path("res_listing");
    quellix::system::Open_Unit(7, listing_path, {quellix::system::File_Status::Replace});
    EXPECT_EQ(Read_Patterns(1), Step_Status::Run_Error);
    quellix::system::Close_Unit(7);
    EXPECT_EQ(Run_Error_Message, c.message + " (resolution file, line " + std::to_string(c.line) + ")");
    EXPECT_FALSE(Resolution_Reader.Keep_Open);
    EXPECT_FALSE(quellix::system::Is_Unit_Connected(IRF_Unit));
    std::ifstream in(listing_path);
    std::stringstream listing;
    listing << in.rdbuf();
    EXPECT_EQ(listing.str(), c.listed ? c.message + "\n" : std::string());
  }
}

TEST(Voigt_Breadths, Voigt_With_These_Breadths_Has_The_Pseudo_Voigt_Width) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_data/voigt_breadths.txt");
  ASSERT_TRUE(in);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double h, eta, g_ref, l_ref, voigt;
    s >> h >> eta >> g_ref >> l_ref >> voigt;
    float g = 0.0f, l = 0.0f;
    Calc_Voigt_Breadths(static_cast<float>(h), static_cast<float>(eta), g, l);
    EXPECT_NEAR(g, g_ref, 1e-5 * h) << line;
    EXPECT_NEAR(l, l_ref, 1e-5 * h) << line;
    EXPECT_NEAR(voigt, h, 0.01 * h) << line;  // scipy's Voigt with these breadths
    ++rows;
  }
  EXPECT_EQ(rows, 21);
}

TEST(Tof_Absorption, Coefficients_At_Both_Ends) {
  Set_Absorption_Coefficients(0.0f, 1);
  const TOF_Absorption_Coefficients& c = TOF_Absorption[1];
  EXPECT_FLOAT_EQ(c.a1, 1.71133f);
  EXPECT_FLOAT_EQ(c.a2, -0.0927f);
  EXPECT_NEAR(c.k1, -0.04582f, 1e-5);
  EXPECT_FLOAT_EQ(c.k2, -0.02489f);
  EXPECT_FLOAT_EQ(c.k3, 0.003045f);
  EXPECT_FLOAT_EQ(c.t0, 0.01433902f);
  EXPECT_NEAR(c.kt, 0.351763f, 1e-6);
  EXPECT_NEAR(c.at, 3.096631f, 1e-6);
  EXPECT_NEAR(c.ti, -0.00381535f, 1e-8);
  Set_Absorption_Coefficients(1.0f, 2);
  EXPECT_NEAR(TOF_Absorption[2].a1, 1.67453f, 1e-6);
  EXPECT_NEAR(TOF_Absorption[2].a2, -0.4677f, 1e-6);
  // One set per pattern: the first bank keeps its own.
  EXPECT_FLOAT_EQ(TOF_Absorption[1].a1, 1.71133f);
  EXPECT_NEAR(TOF_Transmission(TOF_Absorption[1], 2, 0.0f), 1.0f, 1e-6);
}

}  // namespace
}  // namespace tarnvale
