// The resolution-file reader: keywords of both forms, lines filed by their count of numbers,
// the limits of the record, and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "irf_reader.h"
#include "messages/message_boxes.h"

namespace fs = std::filesystem;
using namespace vistrell;
namespace qm = quellix::messages;

namespace {

// The tests write small resolution files into a temporary folder, have the reader parse them and
// inspect the global record it fills. Message boxes are redirected into a list, so the error texts
// can be checked without a display. The record outlives a single read, which is why the failure
// test also checks that its flags are cleared. The folder name holds the process number, which
// keeps parallel runs apart.
class Irf_Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vistrell_irf.v2_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    qm::Message_Backend b = qm::Console_Backend();
    b.Show_Box = [this](qm::Box_Kind, std::string_view, std::string_view text) { boxes.emplace_back(text); };
    qm::Set_Message_Backend(b);
  }
  // The console backend has to come back before the fixture goes away, because the installed
  // callback holds a pointer to this object.
  void TearDown() override {
    qm::Set_Message_Backend(qm::Console_Backend());
    fs::remove_all(dir);
  }
  fs::path dir;
  std::vector<std::string> boxes;
};

TEST_F(Irf_Reader, ConstantWavelengthKeywordsAndSixNumberLines) {
  std::ofstream(dir / "cw.irf")
      << "  Instrument D2B  ireso 3\n! comment\n"
      << "JOBT NEUT\nPROF 7  0.1 0.2 0.3\nWAVE 1.5940 1.5940 0.0\nGEOM TRMF  12.5\n"
      << "asym 0.01 0.02 9.9\nRKK 0.5\nTHRG 10.0 0.05 160.0\n"
      << "0.1 -0.2 0.3 0.0 0.05 0.0\n0.4 -0.5 0.6 0.0 0.0 0.0\n1 2 3 4 5 6\nCTHM notanumber\n";
  int status = -1;
  Read_Irf_File((dir / "cw").string(), status);  // ".irf" added
  ASSERT_EQ(status, 0);
  const IRF_Fit_Type& r = Fit_IRF;
  EXPECT_EQ(r.title, "Instrument D2B  ireso 3");
  // The kind comes from the number after "ireso" in the title line, which is itself kept whole
  // apart from its leading blanks.
  EXPECT_EQ(r.resolution_kind, 3);
  EXPECT_EQ(r.job, 3);
  EXPECT_EQ(r.jobt, 1);
  EXPECT_EQ(r.npr, 7);
  EXPECT_FLOAT_EQ(r.shapes[2], 0.3f);
  EXPECT_FLOAT_EQ(r.wave_values[0], 1.594f);
  EXPECT_EQ(r.geometry, 6);
  EXPECT_FLOAT_EQ(r.geometry_value, 12.5f);  // the value after TRMF, as the format writes it
  // The keyword is in lower case in the file, so keywords are matched without regard to case.
  EXPECT_FLOAT_EQ(r.asym_values[1], 0.02f);
  EXPECT_FLOAT_EQ(r.rkk_value, 0.5f);
  EXPECT_EQ(r.thrg, 1);
  EXPECT_FLOAT_EQ(r.range[2], 160.0f);
  EXPECT_EQ(r.n_six, 2);  // a third six-number line is not stored
  EXPECT_FLOAT_EQ(r.six[1][1], -0.5f);
  // A keyword without a readable number leaves its flag at 0 and does not make the whole read
  // fail.
  EXPECT_EQ(r.cthm, 0);
}

TEST_F(Irf_Reader, GeometryValueOnlyAfterTheWordsThatCarryOne) {
  struct Case {
    const char* line;
    int geometry;
    float value;
  } cases[] = {
      {"GEOM TRMB  12.4", 5, 0.0f},  // the transmission word without a value: what follows is not taken
      {"GEOM TRMF  12.4", 6, 12.4f}, {"GEOM SYNC  12.4", 3, 12.4f},
      {"GEOM PSD  12.4", 4, 12.4f},  {"GEOM BRAG  12.4", 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::ofstream(dir / "geom.irf") << "geometry\nJOBT NEUT\n" << c.line << "\n";
    int status = -1;
    Read_Irf_File((dir / "geom.irf").string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Fit_IRF.geom, 1);
    EXPECT_EQ(Fit_IRF.geometry, c.geometry);
    EXPECT_FLOAT_EQ(Fit_IRF.geometry_value, c.value);
  }
}

TEST_F(Irf_Reader, TimeOfFlightKeywordsAndPointTables) {
  std::ofstream out(dir / "tof.irf");
  out << "HRPD bank ireso 5\nJOBT TOF\nD2TOF 48000.0 -1.5\nSIGMA 1.0 2.0 3.0\nALFBE 0.1 0.2 0.3 0.4\nALFBT 1 2 3 4\n"
      << "TOFRG 1000 5 100000\n70\n";
  // The table holds 70 rows with the first column running from 10 to 79. The 60th row, index 59,
  // therefore starts with 69.
  for (int k = 0; k < 70; ++k) out << 10.0 + k << " 0.1 0.2\n";
  out.close();
  int status = -1;
  Read_Irf_File((dir / "tof.irf").string(), status);
  ASSERT_EQ(status, 0);
  const IRF_Fit_Type& r = Fit_IRF;
  EXPECT_EQ(r.job, 5);
  EXPECT_EQ(r.d2tof, 1);
  EXPECT_FLOAT_EQ(r.d2tof_values[1], -1.5f);  // kind 5 reads Dtt2 as well
  EXPECT_FLOAT_EQ(r.sigma_values[2], 3.0f);
  EXPECT_FLOAT_EQ(r.alfbe_values[2], 0.3f);
  EXPECT_FLOAT_EQ(r.alfbt_values[3], 4.0f);
  EXPECT_EQ(r.tofrg, 1);
  // The count announced in the file is kept as it is, apart from the number of rows stored.
  EXPECT_EQ(r.n_points, 70);
  EXPECT_EQ(r.points_stored, 60);  // nothing past 60 points
  EXPECT_FLOAT_EQ(r.points[59][0], 69.0f);
}

TEST_F(Irf_Reader, MissingAndEmptyFilesResetTheRecord) {
  int status = 0;
  Read_Irf_File((dir / "none.irf").string(), status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(boxes.back(), "Error when openning the IRF File: " + (dir / "none.irf").string());
  std::ofstream(dir / "empty.irf") << "";
  // An empty file opens but has no title line to read, so it gives the reading error and not the
  // opening one.
  Read_Irf_File((dir / "empty.irf").string(), status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(boxes.back(), "Error reading IRF File: " + (dir / "empty.irf").string());
  // A sum of 0 stands for all three keyword flags being cleared.
  EXPECT_EQ(Fit_IRF.jobt + Fit_IRF.wave + Fit_IRF.d2tof, 0);
}

}  // namespace
