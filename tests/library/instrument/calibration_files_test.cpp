// Calibration files of the powder instruments: small files of each layout read back, and the
// refusals of each reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "instrument/calibration_files.h"
#include "instrument/numor_records.h"
#include "../../common/module_message.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;

namespace {

using ::testing_support::Module_Message;

// Writes small calibration files in the layout of each detector, reads them back and checks the
// stored positions, efficiencies and active flags, or the message of a refusal. A Scratch_File
// owns its file from construction to destruction, with a name made unique by the process id and a
// running number, and Numbers supplies the long rows. The reader reports through shared variables,
// so each test inspects the error flag, the message and Calibration_Read before its next read.
// Several tests reuse one calibration object for a good file and then a bad one, to see what a
// failure leaves in it.
struct Scratch_File {
  fs::path path;
  explicit Scratch_File(const std::string& text) {
    static int serial = 0;
    path = fs::temp_directory_path() / ("calibration_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::ofstream(path) << text;
  }
  ~Scratch_File() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  std::string name() const { return path.string(); }
};

// Each number follows a blank: Numbers(3, 10, 5) gives " 10 15 20". The stream prints six
// significant digits, enough for the largest value used here, 127128; a longer one would be
// rounded.
std::string Numbers(int n, double first, double step) {
  std::ostringstream out;
  for (int i = 0; i < n; ++i) out << " " << first + i * step;
  return out.str();
}

TEST(CalibrationFiles, KA7Detectors) {
  std::string effic = Numbers(25, 1.0, 0.0);
  // An entry " 1" takes two characters, so the search from offset 6 lands on the fourth.
  effic.replace(effic.find(" 1", 3 * 2), 2, " -1");  // the fourth detector is dead
  Scratch_File f("KA7 calibration\n" + Numbers(25, 10.0, 5.0) + "\n" + effic + "\n");
  qi::Calibration_Detector_Type c;
  // The name is given in lower case and must still be recognised; it is stored as KA7.
  qi::Read_Calibration_File(f.name(), "ka7", c);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_TRUE(qi::Calibration_Read);
  EXPECT_EQ(c.name, "KA7");
  EXPECT_EQ(c.n_det, 25);
  EXPECT_EQ(c.n_points_det, 1);
  EXPECT_EQ(c.pos_x[24], 130.0f);
  // The indices are point first, then detector, both from 0. A negative efficiency is kept as read
  // and marks the point inactive.
  EXPECT_EQ(c.efficiency(0, 3), -1.0f);
  EXPECT_FALSE(c.is_active(0, 3));
  EXPECT_TRUE(c.is_active(0, 4));

  // One position short of 25. This reader leaves the object allocated when it refuses, whereas the
  // KC7 and KD7 cases below expect it to be released.
  Scratch_File short_line("KA7\n" + Numbers(24, 10.0, 5.0) + "\n" + Numbers(25, 1.0, 0.0) + "\n");
  qi::Read_Calibration_File(short_line.name(), "KA7", c);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " Problems reading Positions of Detectors for KA7 Instrument");
  EXPECT_FALSE(qi::Calibration_Read);
  EXPECT_TRUE(c.allocated());
}

TEST(CalibrationFiles, KC7ZonesAndReversedEfficiencies) {
  std::string text = "KC7 calibration\nangles\n";
  // 21 lines of six numbers and one of two make the 128 angles.
  for (int line = 0; line < 22; ++line) text += Numbers(line < 21 ? 6 : 2, line * 6.0, 1.0) + "\n";
  text += "zones\n";
  // One line serves two detectors, so 64 lines cover 128. The first pair gets narrower zones, and
  // the rest are fully active.
  for (int pair = 0; pair < 64; ++pair) text += pair == 0 ? " 1 100 140 256\n" : " 1 128 129 256\n";
  text += "efficiencies\n";
  for (int d = 0; d < 128; ++d) {
    // The value is d * 1000 plus the point number from 1 to 128, so it names its own place:
    // reversed, the first point of the second detector reads 1128.
    for (int line = 0; line < 21; ++line) text += Numbers(6, d * 1000 + line * 6 + 1, 1.0) + "\n";
    text += Numbers(2, d * 1000 + 127, 1.0) + "\n";
  }
  Scratch_File f(text);
  qi::Calibration_Detector_Type c;
  qi::Read_Calibration_File(f.name(), "KC7", c);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(c.pos_x[127], 127.0f);
  // Zones 1-100 of detector 1, and points 257-256 = 1 to 257-140 = 117 of detector 2.
  EXPECT_TRUE(c.is_active(99, 0));
  EXPECT_FALSE(c.is_active(100, 0));
  EXPECT_TRUE(c.is_active(0, 1));
  EXPECT_TRUE(c.is_active(116, 1));
  EXPECT_FALSE(c.is_active(117, 1));
  EXPECT_TRUE(c.is_active(127, 2));
  // Odd detectors in file order, even ones reversed.
  EXPECT_EQ(c.efficiency(0, 0), 1.0f);
  EXPECT_EQ(c.efficiency(127, 0), 128.0f);
  EXPECT_EQ(c.efficiency(0, 1), 1128.0f);
  EXPECT_EQ(c.efficiency(127, 1), 1001.0f);

  std::string bad = text;
  // A replacement of length 0 is an insertion. It puts a line of five numbers right after the 13
  // characters of the heading, where a line of six is due.
  bad.replace(bad.find("efficiencies\n") + 13, 0, " 1 2 3 4 5\n");
  Scratch_File five(bad);
  qi::Read_Calibration_File(five.name(), "KC7", c);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " Problems reading Efficiencies values for Detectors in KC7 Instrument");
  EXPECT_FALSE(c.allocated());
}

TEST(CalibrationFiles, KD7AnglesAndEfficiencies) {
  std::string text = "KD7 calibration\nangles\n# detector angle\n\n";
  for (int d = 1; d <= 9; ++d) text += "  " + std::to_string(d) + " " + std::to_string(10 * d) + ".5\n";
  // The rows give detector, point and efficiency counted from 1, so "3 10 0.95" lands at
  // efficiency(9, 2). Points without a row keep 1.0, and the comment and blank lines are skipped.
  text += "effic\n# d p e\n 3 10 0.95\n\n 9 64 -0.5\n";
  Scratch_File f(text);
  qi::Calibration_Detector_Type c;
  qi::Read_Calibration_File(f.name(), "kd7", c);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(c.pos_x[8], 90.5f);
  EXPECT_FLOAT_EQ(c.efficiency(9, 2), 0.95f);
  EXPECT_EQ(c.efficiency(0, 0), 1.0f);
  EXPECT_FALSE(c.is_active(63, 8));
  // An angle line must hold a detector and its angle; a third number is refused.
  Scratch_File wrong("angles\n 1 2 3\neffic\n");
  qi::Read_Calibration_File(wrong.name(), "KD7", c);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " Problems reading Angles positions for Detectors in KD7 Instrument");
  EXPECT_FALSE(c.allocated());
}

TEST(CalibrationFiles, KL7CellsInOrder) {
  // The count comes from the parentheses in the title, and the positions and efficiencies may be
  // spread over lines of unequal length.
  Scratch_File f("KL7 detector (5) cells\n 10.0 30.0\n 20.0 5.0 40.0\n 2.0 1.0 0.0\n 4.0 -1.0\n");
  qi::Calibration_Detector_Type c;
  qi::Read_Calibration_File(f.name(), "KL7", c);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(c.n_det, 5);
  // The order lists cell indices by rising position: 5, 10, 20, 30, 40 stand at indices 3, 0, 2,
  // 1, 4.
  EXPECT_EQ(qi::Calibration_Cell_Order, (std::vector<int>{3, 0, 2, 1, 4}));
  // Positive efficiencies are stored as reciprocals, 2 becoming 0.5 and 4 becoming 0.25, and stay
  // in file order. Zero and negative ones are not inverted, and those cells are inactive.
  EXPECT_EQ(c.effic, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.25f, -1.0f}));
  EXPECT_EQ(c.active, (std::vector<std::uint8_t>{1, 1, 0, 1, 0}));
  Scratch_File few("KL7 (4)\n 1 2 3 4\n 1 1\n");
  qi::Read_Calibration_File(few.name(), "KL7", c);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            Module_Message(" Problem reading efficiencies of KL7 detector in calibration file: " + few.name()));
}

TEST(CalibrationFiles, Refusals) {
  // The file exists but has no lines, which separates a failure to read from a failure to open.
  // KL7 has a message for each of the two.
  Scratch_File empty("");
  struct Case {
    std::string file, instrument, message;
  };
  const Case cases[] = {
      {empty.name(), "KB7", " Problems reading Calibration File for KB7 Instrument"},
      {empty.name(), "KA7", " Problems reading Calibration File for KA7 Instrument"},
      {"/nonexistent/cal", "KC7", " Problems reading Calibration File for KC7 Instrument"},
      {"/nonexistent/cal", "KD7", " Problems reading Calibration File for KD7 Instrument"},
      {"/nonexistent/cal", "KL7", " Problems reading Calibration File: /nonexistent/cal, for KL7 Instrument"},
      {empty.name(), "KL7",
       " Problem reading the number of points of the KL7 detector in calibration file: " + empty.name()},
  };
  for (const auto& c : cases) {
    // A fresh object for each case keeps one refusal from influencing the next.
    qi::Calibration_Detector_Type cal;
    qi::Read_Calibration_File(c.file, c.instrument, cal);
    EXPECT_TRUE(qi::Err_Instrm_Data);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, Module_Message(c.message));
    EXPECT_FALSE(qi::Calibration_Read);
  }
}

}  // namespace
