// Single-crystal numor readers on the fixtures of scripts/reference/make_numor_fixtures.py: headers, frames
// (frame k: time 1000 k, monitor 500 + k, total 77 k, angles 20000 + 100 k + a thousandths,
// cell j counting 100 k + j), the KJ7 frame selection kept open between calls, and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "instrument/numor_records.h"
#include "instrument/sxtal_numors.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;

namespace {

// Four single-crystal formats are read through Read_SXTAL_Numor into one record type, and
// Expect_Frame checks each stored frame against the fixture formulas. The KJ7 reader can also be
// called directly with a list of frames; it keeps its file open between calls, so tests that read
// frames with it end with Close_Numor_KJ7. Refusals are checked through the shared error flag and
// message.
std::string Fixture(const char* name) {
  return (fs::path(TARNVALE_TEST_DATA) / "instrument" / "numors" / name).string();
}

// The column in the record and the frame number in the file are separate arguments because a frame
// selection can put any frame in any column. For k = 3 the rows are 3, 503, 231 and then angles
// from 20.3 in steps of 0.001. A failed ASSERT leaves only this helper, not the calling test.
void Expect_Frame(const qi::SXTAL_Numor_Type& num, int column, int k) {
  EXPECT_FLOAT_EQ(num.tmc_angles(0, column), static_cast<float>(k));
  EXPECT_EQ(num.tmc_angles(1, column), 500.0f + k);
  EXPECT_EQ(num.tmc_angles(2, column), 77.0f * k);
  for (int a = 0; a < num.n_angles; ++a)
    EXPECT_FLOAT_EQ(num.tmc_angles(3 + a, column), (20000.0f + 100 * k + a) / 1000.0f);
  for (int j = 1; j <= num.n_pixels; ++j) ASSERT_EQ(num.counts(j - 1, column), 100.0f * k + j);
}

TEST(SxtalNumors, HeaderAndAllFrames) {
  struct Case {
    const char* file;
    const char* instrument;
    int numor, n_angles, n_frames, n_pixels;
    const char* scan_type;
  };
  const Case cases[] = {
      // A blank scan type, and frames of six values: "q-scan".
      {"ke7_066006", "KE7", 66006, 3, 3, 16, "q-scan"},
      {"kf7_077007", "kf7", 77007, 2, 2, 16, "omega"},
      {"kh7_088008", "KH7", 88008, 2, 2, 9, "phi"},
      {"kj7_099009", "KJ7", 99009, 2, 10, 12, "omega"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    qi::SXTAL_Numor_Type num;
    qi::Read_SXTAL_Numor(Fixture(c.file), c.instrument, num);
    ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
    EXPECT_EQ(num.numor, c.numor);
    EXPECT_EQ(num.header, "usertest     19-Dec-26 10:20:30");
    // The title in the file has the name in upper case, while the KF7 case passes it in lower case
    // to test the matching.
    EXPECT_EQ(num.title, std::string("Single-crystal scan of ") + (c.instrument[1] == 'f' ? "KF7" : c.instrument));
    EXPECT_EQ(num.scan_type, c.scan_type);
    EXPECT_EQ(num.n_angles, c.n_angles);
    EXPECT_EQ(num.n_frames, c.n_frames);
    EXPECT_EQ(num.n_pixels, c.n_pixels);
    EXPECT_EQ(num.calc_angle_type, 1);
    EXPECT_EQ(num.aux_ints[6], 31);
    // Header reals: value i is 9 + i/4.
    EXPECT_EQ(num.hkl_min[2], 9.75f);
    EXPECT_EQ(num.angles[4], 11.0f);
    // The nine matrix elements are header values 9 to 17, between the angles and the wavelength:
    // the corners are 9 + 9/4 = 11.25 and 9 + 17/4 = 13.25.
    EXPECT_EQ(num.ub[0][0], 11.25f);
    EXPECT_EQ(num.ub[2][2], 13.25f);
    EXPECT_EQ(num.wavelength, 13.5f);
    EXPECT_EQ(num.hkl_max[0], 14.5f);
    EXPECT_EQ(num.delta_hkl[2], 15.75f);
    EXPECT_EQ(num.aux_real, 16.5f);
    EXPECT_EQ(num.scans[1], 18.25f);
    EXPECT_EQ(num.preset, 18.75f);
    EXPECT_EQ(num.coupling_factor, 19.75f);
    EXPECT_EQ(num.conditions[4], 21.5f);
    ASSERT_EQ(num.counts.cols, c.n_frames);
    // Three rows for time, monitor and total come before the angles.
    ASSERT_EQ(num.tmc_angles.rows, c.n_angles + 3);
    for (int k = 1; k <= c.n_frames; ++k) Expect_Frame(num, k - 1, k);
  }
  // The last case leaves the KJ7 file open; closing it keeps that state out of the next test.
  qi::Close_Numor_KJ7();
}

TEST(SxtalNumors, KJ7FramesOnDemand) {
  qi::SXTAL_Numor_Type num;
  const std::vector<int> twice = {3, 0, 3, 99};
  qi::Read_Numor_KJ7(Fixture("kj7_099009"), num, &twice);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  // The file has ten frames, so 0 and 99 are dropped, while the repeated 3 is kept and fills two
  // columns.
  EXPECT_EQ(num.selected_frames, (std::vector<int>{3, 3}));
  EXPECT_EQ(num.header_lines, 26);
  EXPECT_EQ(num.frame_lines, 9);
  ASSERT_EQ(num.counts.cols, 2);
  Expect_Frame(num, 0, 3);
  Expect_Frame(num, 1, 3);
  // The same file again: the header is kept, the file steps back and forth.
  num.title = "kept";
  // Coming from frame 3, the requests go forward to 5, back to 2, and then both ways within one
  // call. The columns follow the order of the request, not that of the file.
  for (const std::vector<int>& frames : {std::vector<int>{5}, std::vector<int>{2}, std::vector<int>{10, 1, 7}}) {
    qi::Read_Numor_KJ7(Fixture("kj7_099009"), num, &frames);
    ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
    // Reading the header again would overwrite this marker with the title from the file.
    EXPECT_EQ(num.title, "kept");
    ASSERT_EQ(num.counts.cols, static_cast<int>(frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) Expect_Frame(num, static_cast<int>(i), frames[i]);
  }
  // Out-of-range frames are dropped silently only while a valid one remains; a selection with none
  // left is an error, and so is an empty one.
  for (const std::vector<int>& frames : {std::vector<int>{0, 11}, std::vector<int>{}}) {
    qi::Read_Numor_KJ7(Fixture("kj7_099009"), num, &frames);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, " Invalid frames selection.");
  }
  // Header only on the file already read changes nothing.
  const bool header = true;
  const std::vector<int> one = {4};
  // A valid selection works again after the refused ones, without closing the file in between.
  qi::Read_Numor_KJ7(Fixture("kj7_099009"), num, &one);
  qi::Read_SXTAL_Numor(Fixture("kj7_099009"), "KJ7", num, &header);
  EXPECT_EQ(num.selected_frames, (std::vector<int>{4}));
  Expect_Frame(num, 0, 4);
  qi::Close_Numor_KJ7();
}

TEST(SxtalNumors, Refusals) {
  struct Case {
    const char* file;
    const char* instrument;
    const char* message;
  };
  const Case cases[] = {
      {"kf7_point_077008", "KF7", "This numor was made using Point detector in the KF7 Instrument"},
      {"kf7_077007", "KE7", "This numor does not correspond with KE7 Format"},
      {"kf7_077007", "KH7", "This numor does not correspond with KH7 Format"},
      {"kf7_077007", "KJ7", "This numor does not match with KJ7 Format"},
      {"ke7_066006", "KG7", " Not Implemented for the SXTAL Instrument name: KG7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    qi::SXTAL_Numor_Type num;
    qi::Read_SXTAL_Numor(Fixture(c.file), c.instrument, num);
    EXPECT_TRUE(qi::Err_Instrm_Data);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, c.message);
  }
  qi::SXTAL_Numor_Type num;
  // A point-detector file is refused only after part of its header has been stored: numor and scan
  // type are set, but no frames are reported.
  qi::Read_SXTAL_Numor(Fixture("kf7_point_077008"), "KF7", num);
  EXPECT_EQ(num.numor, 77008);
  EXPECT_EQ(num.scan_type, "omega");
  EXPECT_EQ(num.n_frames, 0);
  qi::Read_SXTAL_Numor("/data/ke7/066006.Z", "KE7", num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  qi::Read_SXTAL_Numor("/nonexistent/066006", "KE7", num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            " Problems trying to read the Numor for KE7 Instrument in file /nonexistent/066006");
  // KJ7 has its own wording for a missing file, unlike the KE7 message above.
  qi::Read_SXTAL_Numor("/nonexistent/066006", "KJ7", num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " The file /nonexistent/066006 does not exist.");
  // A failed header leaves no file name recorded.
  qi::Read_SXTAL_Numor(Fixture("kf7_077007"), "KJ7", num);
  // The KJ7 reader keeps the header of a file it has already read, so a refused file must not be
  // recorded as read.
  EXPECT_TRUE(num.file_name.empty());
}

}  // namespace
