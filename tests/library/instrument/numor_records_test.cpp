// Numor records and lists: sizes, arrays and what a new initialisation leaves.
#include <gtest/gtest.h>

#include "instrument/numor_records.h"

namespace qi = quellix::instrument;

namespace {

// Sizes are passed by pointer, null meaning not given. A row lists them with the shapes expected
// afterwards; an array needs a positive frame count and a positive size of its own.
TEST(NumorRecords, InitSizesAllocateOnlyWithFrames) {
  struct Case {
    const char* name;
    const int* angles;
    const int* pixels;
    const int* frames;
    int tmc_rows, tmc_cols, count_rows, count_cols;
  };
  static const int five = 5, pixels = 1600, zero = 0, three = 3, minus = -2;
  // In the last row the negative pixel count empties the counts but leaves the angles at 5 x 3:
  // one bad size does not affect the other array.
  const Case cases[] = {
      {"no sizes", nullptr, nullptr, nullptr, 0, 0, 0, 0},    {"no frames", &five, &pixels, nullptr, 0, 0, 0, 0},
      {"zero frames", &five, &pixels, &zero, 0, 0, 0, 0},     {"three frames", &five, &pixels, &three, 5, 3, 1600, 3},
      {"no angles", nullptr, &pixels, &three, 0, 0, 1600, 3}, {"negative pixels", &five, &minus, &three, 5, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qi::Powder_Numor_Type num;
    // A record that held arrays and values before the call.
    num.numor = 77;
    num.title = "old";
    num.monitor = 3.0f;
    num.aux_ints[6] = 9;
    num.tmc_angles.allocate(4, 2);
    num.counts.allocate(8, 2);
    qi::Init_Powder_Numor(num, c.angles, c.pixels, c.frames);
    EXPECT_EQ(num.numor, 0);
    EXPECT_TRUE(num.title.empty());
    EXPECT_EQ(num.monitor, 0.0f);
    EXPECT_EQ(num.aux_ints[6], 0);
    EXPECT_EQ(num.n_angles, c.angles ? *c.angles : 0);
    // The sizes are stored as given even where nothing is allocated: n_pixels stays -2 while the
    // counts are 0 x 0.
    EXPECT_EQ(num.n_pixels, c.pixels ? *c.pixels : 0);
    EXPECT_EQ(num.n_frames, c.frames ? *c.frames : 0);
    EXPECT_EQ(num.tmc_angles.rows, c.tmc_rows);
    EXPECT_EQ(num.tmc_angles.cols, c.tmc_cols);
    EXPECT_EQ(num.counts.rows, c.count_rows);
    EXPECT_EQ(num.counts.cols, c.count_cols);
    EXPECT_EQ(std::ssize(num.counts.values), c.count_rows * c.count_cols);
    // Fatal, so a wrong fill stops at the first value instead of reporting up to 4800.
    for (float v : num.counts.values) ASSERT_EQ(v, 0.0f);
    for (float v : num.tmc_angles.values) ASSERT_EQ(v, 0.0f);
  }
}

TEST(NumorRecords, SxtalInitReleasesSelectedFramesAndHeader) {
  qi::SXTAL_Numor_Type num;
  num.selected_frames = {1, 4, 9};
  num.file_name = "/data/000123";
  num.ub[1][2] = 0.3f;
  num.header_lines = 25;
  num.frame_lines = 13;
  const int angles = 4, pixels = 16, frames = 2;
  // The shapes put pixels or angles in the rows and frames in the columns: 16 x 2 counts and 4 x 2
  // angles.
  qi::Init_SXTAL_Numor(num, &angles, &pixels, &frames);
  EXPECT_TRUE(num.selected_frames.empty());
  EXPECT_TRUE(num.file_name.empty());
  EXPECT_EQ(num.ub[1][2], 0.0f);
  EXPECT_EQ(num.header_lines, 0);
  EXPECT_EQ(num.frame_lines, 0);
  EXPECT_EQ(num.counts.rows, 16);
  EXPECT_EQ(num.tmc_angles.rows, 4);
}

TEST(NumorRecords, ListsFreeAndRebuild) {
  std::vector<qi::Powder_Numor_Type> list;
  const int pixels = 10, angles = 3, frames = 2;
  qi::Allocate_Powder_Numors(4, &pixels, &angles, &frames, list);
  ASSERT_EQ(list.size(), 4u);
  // Pixels before angles in the list call, angles before pixels in the record.
  EXPECT_EQ(list[3].n_pixels, 10);
  EXPECT_EQ(list[3].n_angles, 3);
  EXPECT_EQ(list[3].counts.rows, 10);
  EXPECT_EQ(list[3].tmc_angles.rows, 3);
  // The list still holds four records on the first pass, so a count of zero has to free them; a
  // negative count is treated like zero.
  for (int n : {0, -2}) {
    qi::Allocate_Powder_Numors(n, &pixels, &angles, &frames, list);
    EXPECT_TRUE(list.empty());
  }
  std::vector<qi::SXTAL_Numor_Type> sx;
  // Sizes of zero still give three records, but without arrays.
  const int none = 0;
  qi::Allocate_SXTAL_Numors(3, &none, &none, &none, sx);
  ASSERT_EQ(sx.size(), 3u);
  for (const auto& num : sx) {
    EXPECT_TRUE(num.instrument.empty());
    EXPECT_EQ(num.n_frames, 0);
    EXPECT_FALSE(num.counts.allocated());
    EXPECT_FALSE(num.tmc_angles.allocated());
  }
}

TEST(NumorRecords, CopyOwnsItsArrays) {
  qi::Powder_Numor_Type a;
  const int angles = 3, pixels = 2, frames = 1;
  qi::Init_Powder_Numor(a, &angles, &pixels, &frames);
  a.counts(1, 0) = 5.0f;
  // The copy must have its own storage: writing 7 through b may not change the 5 in a.
  qi::Powder_Numor_Type b = a;
  b.counts(1, 0) = 7.0f;
  EXPECT_EQ(a.counts(1, 0), 5.0f);
}

TEST(NumorRecords, ErrorStateResets) {
  // The blanks at the end are cut and the one at the start is kept. The error state is global, so
  // the reset also leaves it clear for tests that run later.
  qi::Set_Instrm_Data_Error(" something failed   ");
  EXPECT_TRUE(qi::Err_Instrm_Data);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " something failed");
  qi::Reset_Instrm_Data_Error();
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_TRUE(qi::Err_Instrm_Data_Mess.empty());
}

}  // namespace
