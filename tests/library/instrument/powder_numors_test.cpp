// Powder numor readers on the fixtures of scripts/reference/make_numor_fixtures.py: every header field,
// frame value and cell read back, the header-only reads, the layout checks and the refusals.
//
// Rules of the fixtures: F header value i is seed + i/4; cells and frame values follow the
// formulas written next to each case here and in the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/numor_records.h"
#include "instrument/powder_numors.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;

namespace {

// Each test reads a small fixture file through Read_Powder_Numor, which picks a reader from the
// instrument name, and compares the filled record with values computed from the fixture rules.
// Errors come back through the namespace-level Err_Instrm_Data and Err_Instrm_Data_Mess, so they
// have to be checked before the next read. Records are often reused across reads within a test,
// which also shows what a read resets. For damaged input, Edited_Fixture writes a scratch copy
// with one line changed and removes it when it goes out of scope.
std::string Fixture(const char* name) {
  return (fs::path(TARNVALE_TEST_DATA) / "instrument" / "numors" / name).string();
}

// Quarter steps are exact in binary floating point, so header values can be compared with
// EXPECT_EQ. Header_Value(0, 18) is 0 + 18/4 = 4.5; i counts from 1, as in the fixture rules.
float Header_Value(float seed, int i) { return seed + static_cast<float>(i) / 4.0f; }

const char* Shared_Header_Text = "usertest     19-Dec-26 10:20:30";

// A copy of a fixture with one line replaced (line numbers from 1), in a scratch file.
struct Edited_Fixture {
  fs::path path;
  // Lines are compared whole, so the text to replace must include its leading blanks. Occurrence
  // counts matching lines from 1, and the other matches are copied unchanged.
  Edited_Fixture(const char* name, const std::string& from, const std::string& to, int occurrence) {
    std::ifstream in(Fixture(name));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    int seen = 0;
    for (auto& l : lines)
      if (l == from && ++seen == occurrence) l = to;
    // A missing line fails here, so a changed fixture cannot leave a test reading an unedited copy
    // unnoticed. The check is non-fatal because gtest's ASSERT macros cannot be used in a
    // constructor.
    EXPECT_EQ(seen >= occurrence, true);
    // The process id keeps test processes running at the same time apart. Two edits of one fixture
    // in the same process would share the path, so each object belongs in its own scope.
    path = fs::temp_directory_path() / ("edited_" + std::string(name) + "_" + std::to_string(::getpid()));
    // The stream is local to the constructor, so the copy is flushed and closed before a reader
    // opens it.
    std::ofstream out(path);
    for (const auto& l : lines) out << l << "\n";
  }
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  ~Edited_Fixture() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
};

// Frame k counts from 1 in the fixture and lands in column k - 1 of both tables. The whole-number
// rows and the counts are compared exactly, the scaled ones with a float tolerance.
TEST(PowderNumors, KA7BankFrames) {
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor(Fixture("ka7_011001"), "KA7", num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(num.numor, 11001);
  EXPECT_EQ(num.instrument, "KA7");
  EXPECT_EQ(num.header, Shared_Header_Text);
  EXPECT_EQ(num.title, "Bank scan of the test sample");
  EXPECT_EQ(num.scan_type, "2theta");
  EXPECT_EQ(num.principal_angle, 3);
  EXPECT_EQ(num.n_angles, 2);
  EXPECT_EQ(num.n_frames, 3);
  EXPECT_EQ(num.n_pixels, 25);
  EXPECT_EQ(num.wavelength, Header_Value(0, 18));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(num.conditions[i], Header_Value(0, 46 + i));
  // The table sizes are fatal checks because the loops below index by them.
  ASSERT_EQ(num.tmc_angles.rows, 4);
  ASSERT_EQ(num.counts.rows, 25);
  ASSERT_EQ(num.counts.cols, 3);
  float time = 0;
  for (int k = 1; k <= 3; ++k) {
    // Times and angles are stored as integers in thousandths: frame 1 holds 60001, read as 60.001.
    // Scaling rounds, hence EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(num.tmc_angles(0, k - 1), (60000 + k) * 0.001f);
    EXPECT_EQ(num.tmc_angles(1, k - 1), 1000 + k);
    EXPECT_FLOAT_EQ(num.tmc_angles(2, k - 1), (10000 + 500 * k) * 0.001f);
    EXPECT_EQ(num.tmc_angles(3, k - 1), 0.0f);
    for (int j = 1; j <= 25; ++j) ASSERT_EQ(num.counts(j - 1, k - 1), 100 * k + j);
    // The sum runs over the values the reader stored, in frame order, so the exact comparison
    // after the loop can hold.
    time += num.tmc_angles(0, k - 1);
  }
  EXPECT_EQ(num.time, time);
  // The monitor of the record is the mean over frames, (1001 + 1002 + 1003) / 3 = 1002, while the
  // time is their sum.
  EXPECT_FLOAT_EQ(num.monitor, 1002.0f);
}

// One record goes through three layouts in turn, so values left over from an earlier layout would
// show up in the later checks.
TEST(PowderNumors, KB7Layouts) {
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor(Fixture("kb7_layout1_102576"), "kb7", num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(num.numor, 102576);
  EXPECT_FLOAT_EQ(num.scans[1], 0.2f);
  EXPECT_EQ(num.header, Shared_Header_Text);
  EXPECT_EQ(num.title, "Position-sensitive detector scan");
  EXPECT_EQ(num.principal_angle, 4);
  EXPECT_EQ(num.n_angles, 2);
  EXPECT_EQ(num.calc_angle_type, 1);
  EXPECT_EQ(num.n_pixels, 40);
  EXPECT_EQ(num.n_frames, 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(num.aux_ints[i], 25 + i);
  EXPECT_EQ(num.wavelength, Header_Value(1, 18));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(num.conditions[i], Header_Value(1, 46 + i));
  EXPECT_EQ(num.scans[0], Header_Value(1, 7));
  // Six values for the six rows (n_angles + 4): time and angles in thousandths.
  ASSERT_EQ(num.tmc_angles.rows, 6);
  const float column[] = {120.0f, 5000.0f, 777.0f, 45.0f, 1.5f, 0.999f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(num.tmc_angles(i, 0), column[i]);
  // With a single frame, the total time and mean monitor equal the first two rows of the column.
  EXPECT_FLOAT_EQ(num.time, 120.0f);
  EXPECT_EQ(num.monitor, 5000.0f);
  for (int j = 1; j <= 40; ++j) ASSERT_EQ(num.counts(j - 1, 0), j * j);

  qi::Read_Powder_Numor(Fixture("kb7_layout2_102577"), "KB7 powder diffractometer", num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_FLOAT_EQ(num.scans[1], 0.1f);
  EXPECT_EQ(num.aux_ints[0], 8);
  EXPECT_EQ(num.wavelength, Header_Value(2, 18));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(num.conditions[i], Header_Value(2, 46 + i));
  // The first layout left 1 + 49/4 = 13.25 here, so zero shows that the second read cleared it.
  EXPECT_EQ(num.conditions[3], 0.0f);
  EXPECT_EQ(num.n_pixels, 30);
  EXPECT_EQ(num.monitor, 4000.0f);
  EXPECT_FLOAT_EQ(num.time, 30.0f);
  EXPECT_FLOAT_EQ(num.scans[0], 12.5f);
  // The first read allocated this table; a layout without frame values has to release it.
  EXPECT_FALSE(num.tmc_angles.allocated());
  for (int j = 1; j <= 30; ++j) ASSERT_EQ(num.counts(j - 1, 0), 7 * j);

  qi::Read_Powder_Numor(Fixture("kb7_layout3_000777"), "KB7", num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  // This layout takes monitor, time and first scan value from header values 1 to 3, and the
  // conditions from 15 to 17 instead of 46 onwards. The wavelength stays at value 18.
  EXPECT_EQ(num.monitor, Header_Value(3, 1));
  EXPECT_EQ(num.time, Header_Value(3, 2));
  EXPECT_EQ(num.scans[0], Header_Value(3, 3));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(num.conditions[i], Header_Value(3, 15 + i));
  EXPECT_EQ(num.wavelength, Header_Value(3, 18));
  EXPECT_EQ(num.n_pixels, 20);
  for (int j = 1; j <= 20; ++j) ASSERT_EQ(num.counts(j - 1, 0), 3 * j);
}

TEST(PowderNumors, KC7Frames) {
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor(Fixture("kc7_033003"), "KC7", num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(num.numor, 33003);
  EXPECT_EQ(num.title, "Multidetector frames");
  EXPECT_EQ(num.scan_type, "omega");
  EXPECT_EQ(num.principal_angle, 4);
  EXPECT_EQ(num.n_frames, 2);
  EXPECT_EQ(num.calc_angle_type, 1);
  EXPECT_EQ(num.n_pixels, 10);
  EXPECT_EQ(num.wavelength, Header_Value(4, 18));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(num.scans[i], Header_Value(4, 36 + i));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(num.conditions[i], Header_Value(4, 46 + i));
  // Five rows per frame: time, monitor, a third value, then two angles. The KA7 table has no such
  // third value, so its angles start one row earlier.
  ASSERT_EQ(num.tmc_angles.rows, 5);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_FLOAT_EQ(num.tmc_angles(0, k - 1), 30.0f * k);
    EXPECT_EQ(num.tmc_angles(1, k - 1), 2000 + k);
    EXPECT_EQ(num.tmc_angles(2, k - 1), 500 + k);
    EXPECT_FLOAT_EQ(num.tmc_angles(3, k - 1), (15000 + k) * 0.001f);
    EXPECT_FLOAT_EQ(num.tmc_angles(4, k - 1), (25000 + k) * 0.001f);
    for (int j = 1; j <= 10; ++j) ASSERT_EQ(num.counts(j - 1, k - 1), 10 * k + j);
  }
  // Time is summed over the frames, 30 + 60 = 90, and the monitor averaged, (2001 + 2002) / 2 =
  // 2001.5.
  EXPECT_FLOAT_EQ(num.time, 90.0f);
  EXPECT_FLOAT_EQ(num.monitor, 2001.5f);
}

// Here the columns of the counts are nine detector banks of 64 cells, not frames. Bank 2, cell 10
// holds 2000 + 100 % 97 = 2003.
TEST(PowderNumors, KD7Banks) {
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor(Fixture("kd7_044004"), "KD7", num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(num.numor, 44004);
  EXPECT_EQ(num.instrument, "KD7");
  EXPECT_EQ(num.title, " sample in furnace");
  EXPECT_EQ(num.scan_type, "2Theta");
  EXPECT_EQ(num.monitor, Header_Value(5, 1));
  EXPECT_EQ(num.time, Header_Value(5, 2));
  EXPECT_EQ(num.wavelength, Header_Value(5, 5));
  EXPECT_EQ(num.scans[0], Header_Value(5, 12));
  // The header has the monitor as value 1 and the time as value 2; the table stores them the other
  // way round, time first.
  EXPECT_EQ(num.tmc_angles(0, 0), Header_Value(5, 2));
  EXPECT_EQ(num.tmc_angles(1, 0), Header_Value(5, 1));
  EXPECT_EQ(num.tmc_angles(2, 0), Header_Value(5, 11));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(num.tmc_angles(i, 1), Header_Value(5, 31 + i));
  // These three do not follow the header rule, and they are expected in descending index order.
  EXPECT_EQ(num.conditions[2], 300.5f);
  EXPECT_EQ(num.conditions[1], 301.25f);
  EXPECT_EQ(num.conditions[0], 302.0f);
  for (int b = 1; b <= 9; ++b)
    for (int i = 1; i <= 64; ++i) ASSERT_EQ(num.counts(i - 1, b - 1), 1000 * b + (i * i) % 97);
}

// The expected values come from three real blocks with seeds 6, 7 and 8, so a value taken from the
// wrong block differs by at least its seed rule.
TEST(PowderNumors, KL7Detector) {
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor(Fixture("kl7_055005"), "KL7", num);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(num.numor, 55005);
  // The expected title is 32 characters long, leading blank included, and stops in the middle of a
  // word.
  EXPECT_EQ(num.title, " Y3Al5O12 powder-- garnet at roo");
  EXPECT_EQ(num.wavelength, Header_Value(6, 4));
  EXPECT_EQ(num.monitor, Header_Value(7, 51));
  EXPECT_EQ(num.time, Header_Value(7, 52));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(num.conditions[i], Header_Value(8, 2 + i));
  EXPECT_EQ(num.scans[0], Header_Value(8, 5));
  EXPECT_EQ(num.n_pixels, 64);
  EXPECT_FLOAT_EQ(num.scans[1], 2.5f);
  for (int j = 1; j <= 64; ++j) ASSERT_EQ(num.counts(j - 1, 0), 5 * j + 1);
}

// What a header-only read leaves behind differs by instrument: KA7 allocates no tables, KB7, KC7
// and KD7 leave zeroed counts, and KL7 reports no cells.
TEST(PowderNumors, HeaderOnly) {
  const bool header = true;
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor(Fixture("ka7_011001"), "KA7", num, &header);
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ(num.n_pixels, 25);
  EXPECT_FALSE(num.counts.allocated());
  EXPECT_FALSE(num.tmc_angles.allocated());
  // The flag lives at namespace level and outlives the call, so it has to be false again
  // afterwards.
  EXPECT_FALSE(qi::Numor_Header_Only);

  qi::Read_Powder_Numor(Fixture("kb7_layout1_102576"), "KB7", num, &header);
  EXPECT_TRUE(num.counts.allocated());
  // A full read gives 1 in this cell, so zero shows the counts were skipped although the table
  // exists.
  EXPECT_EQ(num.counts(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(num.time, 120.0f);

  qi::Read_Powder_Numor(Fixture("kc7_033003"), "KC7", num, &header);
  // Time and monitor are those of the first frame alone; the full read gives 90 and 2001.5.
  EXPECT_FLOAT_EQ(num.time, 30.0f);
  EXPECT_EQ(num.monitor, 2001.0f);
  EXPECT_EQ(num.counts(0, 0), 0.0f);

  qi::Read_Powder_Numor(Fixture("kd7_044004"), "KD7", num, &header);
  EXPECT_TRUE(num.counts.allocated());
  EXPECT_EQ(num.counts(0, 0), 0.0f);

  qi::Read_Powder_Numor(Fixture("kl7_055005"), "KL7", num, &header);
  EXPECT_EQ(num.n_pixels, 0);
  EXPECT_EQ(num.scans[1], 0.0f);
  EXPECT_FALSE(qi::Numor_Header_Only);
}

// The name is matched without regard to case and only by its first word, but a leading blank or an
// extra letter is refused. The message repeats the name as given, hence the two blanks before KB7
// in one case.
TEST(PowderNumors, EntryPointChoices) {
  struct Case {
    const char* file;
    const char* instrument;
    const char* message;  // nullptr: read without error
  };
  const Case cases[] = {
      {"kb7_layout2_102577", "kb7", nullptr},
      {"kb7_layout2_102577", "KB7 and more words", nullptr},
      {"kb7_layout2_102577", " KB7", " Not Implemented for the Powder Instrument name:  KB7"},
      {"kb7_layout2_102577", "KB7X", " Not Implemented for the Powder Instrument name: KB7X"},
      {"kb7_layout2_102577", "kd7a", " Not Implemented for the Powder Instrument name: kd7a"},
      {"kb7_layout2_102577", "KE7", " Not Implemented for the Powder Instrument name: KE7"},
      // Block counts as KA7's, but the first A block names another instrument.
      {"kb7_layout2_102577", "KA7", "This numor does not correspond with KA7 Format"},
      {"ka7_011001", "KC7", "This numor does not correspond to KC7 Format"},
      {"ka7_011001", "KD7", "This numor does not correspond with KD7 Format"},
      {"kc7_033003", "KB7", "This numor does not correspond with KB7 Format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + c.instrument);
    qi::Powder_Numor_Type num;
    qi::Read_Powder_Numor(Fixture(c.file), c.instrument, num);
    EXPECT_EQ(qi::Err_Instrm_Data, c.message != nullptr);
    // A null message marks a successful read and cannot be compared as text.
    if (c.message != nullptr) {
      EXPECT_EQ(qi::Err_Instrm_Data_Mess, c.message);
    }
  }
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor(Fixture("ka7_011001"), "KL7", num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "This numor: " + Fixture("ka7_011001") + " does not correspond with KL7 Format");
  // Compressed names are refused, lower-case z is not; a blank instrument reads nothing.
  qi::Read_Powder_Numor("/data/kb7/012345.Z", "KB7", num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  // This name passes the check on the ending and fails only when the file is opened.
  qi::Read_Powder_Numor("/data/kb7/012345.z", "KB7", num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            " Problems trying to read the Numor for KB7 Instrument in file /data/kb7/012345.z");
  qi::Read_Powder_Numor(Fixture("ka7_011001"), "   ", num);
  // The call before ended in an error, so this also shows that the error flag is cleared even when
  // nothing is read.
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ(num.numor, 0);
  EXPECT_TRUE(num.header.empty());
}

TEST(PowderNumors, CountRefusals) {
  qi::Powder_Numor_Type num;
  {
    // 86 values for 3 frames of 25 cells and 2 angles.
    Edited_Fixture f("ka7_011001", "      87       0", "      86       0", 1);
    // The full count is 3 * (25 cells + 2 angles + time + monitor) = 87, so a block declaring 86
    // does not fit.
    qi::Read_Powder_Numor(f.path.string(), "KA7", num);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, "Counts problems in Numor format for KA7 Instrument");
  }
  {
    // The first frame's real block with n_angles + 2 values.
    Edited_Fixture f("kc7_033003", "       5       0", "       4       0", 1);
    qi::Read_Powder_Numor(f.path.string(), "KC7", num);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess,
              "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 1 Numor: 33003");
    // A bad first frame leaves the totals at zero.
    EXPECT_EQ(num.time, 0.0f);
    EXPECT_EQ(num.monitor, 0.0f);
  }
  {
    // The fourth matching line belongs to bank 4, which the message then names.
    Edited_Fixture f("kd7_044004", "      64       0", "      63       0", 4);
    qi::Read_Powder_Numor(f.path.string(), "KD7", num);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, "Problem reading Counts for Detector 4 for KD7 Instrument");
    // Banks before the bad one keep their counts: 64 * 64 = 4096, 4096 % 97 = 22, so this cell is
    // 3022. Bank 4 stays at zero.
    EXPECT_EQ(num.counts(63, 2), 3000.0f + (64 * 64) % 97);
    EXPECT_EQ(num.counts(0, 3), 0.0f);
  }
  {
    Edited_Fixture f("kb7_layout1_102576", "      40       0", "      39       0", 1);
    qi::Read_Powder_Numor(f.path.string(), "KB7", num);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, "Problem reading Counts in Numor:102576");
  }
  {
    // A failing block stops the reader with its own error, not cleared by the blocks after it.
    Edited_Fixture f("kl7_055005", "      52       0", "      52      90", 1);
    qi::Read_Powder_Numor(f.path.string(), "KL7", num);
    EXPECT_TRUE(qi::Err_Instrm_Data);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, " Impossible to read a line for this block!");
    // The intact file gives 64 cells; zero shows that the reader stopped before the counts.
    EXPECT_EQ(num.n_pixels, 0);
  }
  for (const char* instrument : {"KA7", "KB7", "KC7", "KD7"}) {
    qi::Read_Powder_Numor("/nonexistent/000001", instrument, num);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, std::string(" Problems trying to read the Numor for ") + instrument +
                                            " Instrument in file /nonexistent/000001");
  }
  // KL7 stands outside the loop because its message spells "numor" in lower case.
  qi::Read_Powder_Numor("/nonexistent/000001", "KL7", num);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            " Problems trying to read the numor for KL7 Instrument in file /nonexistent/000001");
}

}  // namespace
