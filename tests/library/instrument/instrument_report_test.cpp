// The current instrument written as an instrument file reads back to the same instrument; its
// listing; the UB update of an instrument file in place.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/instrument_description.h"
#include "instrument/instrument_file.h"
#include "instrument/instrument_report.h"
#include "instrument/numor_records.h"
#include "../../common/module_message.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;

namespace {

using ::testing_support::Module_Message;

// Gives a path that is new within the process and creates nothing there. The caller writes the
// file and removes it.
fs::path Scratch(const std::string& stem) {
  static int serial = 0;
  return fs::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
}

// Ends every line with one line feed, the last included, so a file has the sum of the line lengths
// plus one byte per line.
void Write_Lines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const auto& l : lines) out << l << "\n";
}

// While it lives, no file this process writes grows beyond `bytes` (the write fails with EFBIG).
struct File_Size_Limit {
  // The limits found at construction, put back by the destructor.
  struct rlimit saved {};
  // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit returns an
  // error that the code under test can report. The signal stays ignored after the object is gone.
  explicit File_Size_Limit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. The hard limit keeps its value, because a process without
    // privileges could not raise it again.
    struct rlimit low = saved;
    low.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &low);
  }
  ~File_Size_Limit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
};

// Drops the line feeds, so it returns the lines given to Write_Lines. A file that cannot be opened
// gives an empty list.
std::vector<std::string> Read_Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// The values have passed through decimal text, so most floats are compared within a tolerance.
// Displacement motors are compared by their number only.
void Expect_Same_Instrument(const qi::Diffractometer_Type& a, const qi::Diffractometer_Type& b) {
  EXPECT_EQ(a.info, b.info);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.geom, b.geom);
  EXPECT_EQ(a.geom_code, b.geom_code);
  EXPECT_EQ(a.det_type, b.det_type);
  EXPECT_EQ(a.ipsd, b.ipsd);
  EXPECT_FLOAT_EQ(a.dist_sdetr, b.dist_sdetr);
  EXPECT_FLOAT_EQ(a.lambda_min, b.lambda_min);
  EXPECT_FLOAT_EQ(a.lambda_max, b.lambda_max);
  EXPECT_EQ(a.horiz_pxel, b.horiz_pxel);
  EXPECT_EQ(a.vert_pxel, b.vert_pxel);
  EXPECT_FLOAT_EQ(a.anode_gap, b.anode_gap);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.e1[i], b.e1[i], 1e-6);
    EXPECT_NEAR(a.e2[i], b.e2[i], 1e-6);
    EXPECT_FLOAT_EQ(a.det_offset[i], b.det_offset[i]);
  }
  EXPECT_EQ(a.number_ang, b.number_ang);
  EXPECT_EQ(a.number_disp, b.number_disp);
  for (int k = 0; k < a.number_ang; ++k) {
    EXPECT_EQ(a.ang_names[k], b.ang_names[k]);
    EXPECT_NEAR(a.ang_limits[k][1], b.ang_limits[k][1], 1e-4);
    EXPECT_NEAR(a.ang_offsets[k], b.ang_offsets[k], 1e-5);
  }
  // The sizes must agree before the loop, which indexes both grids by the size of the first. A
  // failed ASSERT leaves this function only, not the test that called it.
  ASSERT_EQ(a.det_alphas.size(), b.det_alphas.size());
  for (std::size_t i = 0; i < a.det_alphas.size(); ++i) ASSERT_NEAR(a.det_alphas[i], b.det_alphas[i], 1e-5) << i;
}

// Sets up an instrument, writes it with Current_Instrm_Report_Lines(true), blanks the current
// instrument, reads the file and compares the result with the copy taken before.
TEST(InstrumentReport, FileReadsBackToTheSameInstrument) {
  struct Case {
    const char* name;
    bool laue;
    int horiz, vert, motors;
    bool setting;
  };
  // A large efficiency grid, a turned setting, a Laue band, an instrument without motors.
  for (const Case& c : {Case{"four-circle, 600 x 400 grid, turned setting", false, 600, 400, 4, true},
                        Case{"Laue band", true, 20, 10, 4, false}, Case{"no motors", false, 8, 4, 0, false}}) {
    SCOPED_TRACE(c.name);
    qi::Load_Default_Diffractometer(c.laue);
    auto& d = qi::Current_Instrm;
    d.det_type = "Cyl_horiz ipsd 3";
    // Must match the number at the end of det_type, since the reader takes ipsd from that text.
    d.ipsd = 3;
    d.horiz_pxel = d.alphas_horiz = c.horiz;
    d.vert_pxel = d.alphas_vert = c.vert;
    d.det_alphas.resize(static_cast<std::size_t>(c.horiz) * c.vert);
    // The values run from 0.5 to 1.496 and repeat after 997 elements. That is no multiple of the
    // row length 600, so rows that were shifted or exchanged would not compare equal.
    for (std::size_t i = 0; i < d.det_alphas.size(); ++i) d.det_alphas[i] = 0.5f + 0.001f * static_cast<float>(i % 997);
    d.number_ang = c.motors;
    d.number_disp = 1;
    d.disp_names[0] = "Xs";
    d.disp_limits[0] = {-12.5f, 12.5f};
    d.det_offset = {0.25f, -0.5f, 1.125f};
    d.ang_offsets[1] = 0.0625f;
    if (c.setting) {
      d.e1 = {0.0f, 0.6f, 0.8f};
      d.e2 = {1.0f, 0.0f, 0.0f};
      d.e3 = {0.0f, 0.8f, -0.6f};
      // The columns of s are e1, e2 and e3 from above, so a change to one of these vectors has to
      // be made here too. The columns are orthonormal, as 0.6 x 0.6 + 0.8 x 0.8 = 1.
      const quellix::Mat3f s = {{{0.0f, 1.0f, 0.0f}, {0.6f, 0.0f, 0.8f}, {0.8f, 0.0f, -0.6f}}};
      qi::Combine_UB_Setting_Matrices(1.25f, qi::Default_UB, &s);
    }
    // A monochromatic instrument read from a file has its wavelength as its band.
    if (!c.laue) d.lambda_min = d.lambda_max = qi::Current_Orientation.wave;
    // A copy, because d refers to Current_Instrm, which is blanked and read again below.
    const qi::Diffractometer_Type before = d;
    const qi::UB_Orientation_Type orientation = qi::Current_Orientation;
    const fs::path file = Scratch("report");
    Write_Lines(file, qi::Current_Instrm_Report_Lines(true));
    qi::Reset_Instrm_Data_Error();
    // A field that the file or the reader left out would otherwise keep its old value and pass the
    // comparison.
    qi::Current_Instrm = qi::Diffractometer_Type{};
    qi::Read_Current_Instrm(file.string());
    // Removed before the ASSERT, which would leave the test and the file behind.
    fs::remove(file);
    ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
    Expect_Same_Instrument(before, qi::Current_Instrm);
    // For a band the reader sets the wavelength to the middle of the limits, so the orientation is
    // compared for the monochromatic instruments only.
    if (!c.laue) {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(qi::Current_Orientation.ub[i][j], orientation.ub[i][j], 1e-6);
      EXPECT_FLOAT_EQ(qi::Current_Orientation.wave, orientation.wave);
    }
  }
}

TEST(InstrumentReport, ListingOfTheFourCircle) {
  qi::Load_Default_Diffractometer();
  const auto lines = qi::Current_Instrm_Report_Lines(false);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], " " + std::string(75, '-'));
  EXPECT_EQ(lines[1], " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  EXPECT_EQ(lines.back(), "  WAVELENGTH:  0.7100 angstroms");
  // Joined with line feeds so that a search text ending in one also checks that nothing follows on
  // its line.
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_NE(all.find("  NUMBER_ANG:     4\n"), std::string::npos);
  EXPECT_NE(all.find("         2Theta          2.000  130.000    0.000\n"), std::string::npos);
  EXPECT_EQ(all.find("NUMBER_DISP"), std::string::npos);
  EXPECT_NE(all.find("  DIST_SDETR:  488.000 mm\n"), std::string::npos);
}

TEST(InstrumentReport, RewriteUBInPlace) {
  const fs::path file = Scratch("rewrite");
  std::vector<std::string> lines;
  for (int i = 0; i < 34; ++i)
    lines.push_back("! comment line " + std::to_string(i) + std::string(i == 3 ? 150 : 0, 'x'));
  lines.push_back("  WAVE 1.000");
  lines.push_back("UBMAT");
  lines.push_back(" 1 0 0");
  lines.push_back(" 0 1 0");
  lines.push_back(" 0 0 1");
  lines.push_back("NAME kept");
  Write_Lines(file, lines);
  qi::Load_Default_Diffractometer();
  const quellix::Mat3f ub = {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.3f}}};
  qi::Reset_Instrm_Data_Error();
  qi::Rewrite_Instrm_File_UB(file.string(), ub, 1.54f);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  // The copy is the old file whole; the file differs only in the WAVE value and the UB rows.
  EXPECT_EQ(Read_Lines(file.string() + ".bak"), lines);
  auto expected = lines;
  // The blanks before the keyword stay. The value takes eleven characters with five decimals,
  // whatever width it had before.
  expected[34] = "  WAVE    1.54000";
  expected[36] = "   0.1000000   0.0000000   0.0000000";
  expected[37] = "   0.0000000   0.2000000   0.0000000";
  expected[38] = "   0.0000000   0.0000000   0.3000000";
  EXPECT_EQ(Read_Lines(file), expected);
  // A successful rewrite also puts the new matrix and wavelength into the current orientation.
  EXPECT_FLOAT_EQ(qi::Current_Orientation.wave, 1.54f);
  EXPECT_FLOAT_EQ(qi::Current_Orientation.ub[1][1], 0.2f);
  // No UB block: nothing rewritten.
  Write_Lines(file, {"WAVE 1.0", "NAME x"});
  qi::Reset_Instrm_Data_Error();
  // The file has a WAVE line, yet its value stays 1.0: without the UB rows the wavelength is not
  // replaced either.
  qi::Rewrite_Instrm_File_UB(file.string(), ub, 2.0f);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            Module_Message("Error in file: " + file.string() + ", no WAVE line or no UB-matrix to replace"));
  EXPECT_EQ(Read_Lines(file), (std::vector<std::string>{"WAVE 1.0", "NAME x"}));
  qi::Rewrite_Instrm_File_UB((file.string() + "_missing"), ub, 2.0f);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            Module_Message("Error opening the file: " + file.string() + "_missing => ZERO lines found!"));
  fs::remove(file);
  fs::remove(file.string() + ".bak");
}

// The rewritten file is longer than the one read (the WAVE value and the UB rows take their
// fields), so a limit between the two sizes lets the copy be written and stops the rewrite: the
// message names the line the write stopped at.
TEST(InstrumentReport, RewriteUBNamesTheLineAFailedWriteStoppedAt) {
  const fs::path file = Scratch("rewrite_full");
  std::vector<std::string> lines{"WAVE 1", "UBMAT", "1 0 0", "0 1 0", "0 0 1"};
  for (int i = 0; i < 20; ++i) lines.push_back("NAME x");
  Write_Lines(file, lines);  // 171 bytes
  qi::Load_Default_Diffractometer();
  const quellix::Mat3f ub = {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.3f}}};
  qi::Reset_Instrm_Data_Error();
  {
    // Lines 1 to 5 take 133 bytes, each "NAME x" line 7 more: line 15 would end at byte 203.
    const File_Size_Limit limit(200);
    qi::Rewrite_Instrm_File_UB(file.string(), ub, 1.54f);
  }
  EXPECT_TRUE(qi::Err_Instrm_Data);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, Module_Message("Error updating the file: " + file.string() + " at line:  15"));
  // The copy is complete although the rewrite failed, so the old contents can be restored from it.
  EXPECT_EQ(Read_Lines(file.string() + ".bak"), lines);
  fs::remove(file);
  fs::remove(file.string() + ".bak");
}

}  // namespace
