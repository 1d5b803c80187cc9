// The instrument description file read into the current instrument and its orientation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "instrument/instrument_description.h"
#include "instrument/instrument_file.h"
#include "instrument/numor_records.h"
#include "../../common/module_message.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;

namespace {

using ::testing_support::Module_Message;

// An instrument file that exists as long as the object. The process id keeps test processes
// running side by side apart, and the serial number keeps the files of one process apart.
struct Instrument_File {
  fs::path path;
  explicit Instrument_File(const std::string& text) {
    static int serial = 0;
    path = fs::temp_directory_path() / ("instrument_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before a reader opens it.
    std::ofstream(path) << text;
  }
  ~Instrument_File() {
    // The overload with an error code does not throw for a failed removal, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  std::string name() const { return path.string(); }
};

// Besides the keywords, this text covers the free layout of numbers: the second UB row is split
// over two lines, the third has words after its values, and the efficiency rows are one value too
// long and broken in two.
const char* Full_File =
    "! KJ7-like test instrument\n"
    "INFO   A test four-circle with a curved detector\n"
    "NAME   KJ7test\n"
    "GEOM   2  4C-Diff High-Chi, Eulerian cradle\n"
    "BLFR   z-up\n"
    "DIST_UNITS mm\n"
    "ANGL_UNITS deg\n"
    "DET_TYPE   Cyl_horiz ipsd 3\n"
    "dist_det   760.0\n"
    "WAVE_LIMITS 0.8, 3.2\n"
    "DIM_XY 1600.0 400.0 4 2\n"
    "GAPS_DET 1.56 2.5\n"
    "\n"
    "# orientation\n"
    "UBMAT\n"
    " 0.1 0.0 0.0\n"
    " 0.0 0.1\n"
    " 0.0\n"
    " 0.0 0.0 0.1 extra words ignored\n"
    "SETTING 0 1 0 1 0 0 0 0 -1\n"
    "NUM_ANG 2\n"
    "ANG_LIMITS\n"
    " Gamma 2.0 130.0 0.5\n"
    " Omega -180 180 0.0\n"
    "NUM_DISP 1\n"
    "DISP_LIMITS\n"
    " X -10 10 0.25\n"
    "DET_OFF 1.0 2.0 3.0\n"
    "DET_ALPHAS\n"
    " 1.0 1.1 1.2 1.3 9.9\n"
    " 2.0 2.1\n"
    " 2.2 2.3\n";

TEST(InstrumentFile, EveryKeyword) {
  qi::Reset_Instrm_Data_Error();
  Instrument_File f(Full_File);
  qi::Read_Current_Instrm(f.name());
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  const auto& d = qi::Current_Instrm;
  EXPECT_EQ(d.info, "A test four-circle with a curved detector");
  EXPECT_EQ(d.name, "KJ7test");
  EXPECT_EQ(d.geom_code, 2);
  EXPECT_EQ(d.geom, "4C-Diff High-Ch");  // the text after the code, cut to 15 characters
  EXPECT_EQ(d.bl_frame, "z-up");
  EXPECT_EQ(d.det_type, "Cyl_horiz ipsd 3");
  // The number comes from the end of the DET_TYPE line, whose text is still kept whole in
  // det_type.
  EXPECT_EQ(d.ipsd, 3);
  EXPECT_EQ(d.dist_sdetr, 760.0f);
  EXPECT_EQ(d.lambda_min, 0.8f);
  EXPECT_EQ(d.lambda_max, 3.2f);
  EXPECT_FLOAT_EQ(qi::Current_Orientation.wave, 2.0f);  // the middle of the band
  EXPECT_EQ(d.horiz_pxel, 4);
  EXPECT_EQ(d.vert_pxel, 2);
  EXPECT_EQ(d.anode_gap, 1.56f);
  EXPECT_EQ(d.cathode_gap, 2.5f);
  // S has the setting vectors as columns: S x UB swaps the first two rows and turns the third.
  EXPECT_FLOAT_EQ(qi::Current_Orientation.ub[0][1], 0.1f);
  EXPECT_FLOAT_EQ(qi::Current_Orientation.ub[1][0], 0.1f);
  EXPECT_FLOAT_EQ(qi::Current_Orientation.ub[2][2], -0.1f);
  EXPECT_EQ(d.number_ang, 2);
  EXPECT_EQ(d.ang_names[1], "Omega");
  // A motor line holds the name, the lower limit, the upper limit and the offset: for Gamma 2.0,
  // 130.0 and 0.5.
  EXPECT_EQ(d.ang_limits[0][1], 130.0f);
  EXPECT_EQ(d.ang_offsets[0], 0.5f);
  EXPECT_EQ(d.disp_names[0], "X");
  EXPECT_EQ(d.disp_offsets[0], 0.25f);
  EXPECT_EQ(d.det_offset[2], 3.0f);
  // A row takes horiz_pxel = 4 values. The 9.9 is a fifth one and is dropped, and the second row
  // continues on the next line for 2.2 and 2.3.
  EXPECT_EQ(d.det_alphas, (std::vector<float>{1.0f, 1.1f, 1.2f, 1.3f, 2.0f, 2.1f, 2.2f, 2.3f}));
  EXPECT_TRUE(qi::Current_Instrm_Set);
}

// Without a single keyword the read still succeeds and leaves a usable instrument: 32 x 32 = 1024
// efficiencies of 1 and a lower wavelength limit of 0.5.
TEST(InstrumentFile, CommentsOnlyGiveTheDefaultGrid) {
  qi::Current_Instrm.geom = "4C";
  Instrument_File f("! nothing\n\n# nothing either\n");
  qi::Reset_Instrm_Data_Error();
  qi::Read_Current_Instrm(f.name());
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ(qi::Current_Instrm.det_alphas.size(), 32u * 32u);
  EXPECT_EQ(qi::Current_Instrm.det_alphas[5], 1.0f);
  EXPECT_EQ(qi::Current_Instrm.lambda_min, 0.5f);
}

TEST(InstrumentFile, FailuresChangeNothing) {
  struct Case {
    const char* text;
    const char* what;
  };
  // Some cases sit on a boundary: 16 motors is one above the limit, SETTING has eight of its nine
  // numbers, and the 2 by 2 efficiency grid ends after three of four values. A motor number of 0
  // followed by limits gives the same message as no number at all.
  const Case cases[] = {
      {"NAME changed\nANG_LIMITS\n a 1 2 3\n", ", Number of angular motors missing!"},
      {"NUM_ANG 0\nANG_LIMITS\n", ", Number of angular motors missing!"},
      {"NUM_DISP 0\nDISP_LIMITS\n", ", Number of displacement motors missing!"},
      {"NUM_ANG 16\n", ", Number of angular motors above 15!"},
      {"SETTING 0 1 0 1 0 0 0 0\n", ", reading the setting vectors"},
      {"DIST_DET far\n", ", reading the distance sample-detector"},
      {"WAVE\n", ", reading the wavelength"},
      {"WAVE_LIMITS 1.0\n", ", reading the wavelength limits"},
      {"DIM_XY 10 10 4\n", ", reading the dimensions of the detector"},
      {"GAPS_DET 1\n", ", reading the gaps between anodes and between cathodes"},
      {"UBMAT\n 1 0 0\n 0 1 0\n", ", reading the UB-matrix"},
      {"NUM_ANG 1\nANG_LIMITS\n Gamma 1 x 0\n", ", reading the angular limits"},
      {"DET_OFF 1 2\n", ", reading the detector offsets"},
      {"DIM_XY 1 1 2 2\nDET_ALPHAS\n 1 1\n 1\n", ", reading the efficiency of 2D-detector"},
      {"DET_TYPE flat ipsd\n", ", reading the type of detector (ipsd)"},
      {"GEOM fourcircle\n", ", reading the geometry"},
  };
  qi::Load_Default_Diffractometer();
  // This has to be a copy. A reference would follow Current_Instrm and the comparison below could
  // not fail.
  const auto before = qi::Current_Instrm;
  const float wave = qi::Current_Orientation.wave;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The valid NAME, WAVE and UBMAT come before the faulty keyword, so a reader that stored
    // values while reading would already have changed the name and the wavelength when it met the
    // error.
    Instrument_File f(std::string("NAME changed\nWAVE 9.0\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n") + c.text);
    qi::Reset_Instrm_Data_Error();
    qi::Read_Current_Instrm(f.name());
    EXPECT_TRUE(qi::Err_Instrm_Data);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, Module_Message("Error in file: " + f.name() + c.what));
    EXPECT_EQ(qi::Current_Instrm.name, before.name);
    EXPECT_EQ(qi::Current_Orientation.wave, wave);
  }
  qi::Reset_Instrm_Data_Error();
  qi::Read_Current_Instrm("/nonexistent/instrument.geom");
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "Error opening the file: /nonexistent/instrument.geom");
  // A singular UB is reported, but the file is read.
  Instrument_File singular("NAME singular\nWAVE 1.0\nUBMAT\n1 2 3\n2 4 6\n0 0 1\n");
  qi::Reset_Instrm_Data_Error();
  // The second row, 2 4 6, is twice the first, so the determinant is 0. Unlike the cases above,
  // the new name is stored, so a message alone does not mean that the current instrument is
  // unchanged.
  qi::Read_Current_Instrm(singular.name());
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "Singular UB or Setting Matrix");
  EXPECT_EQ(qi::Current_Instrm.name, "singular");
}

}  // namespace
