// Numors to a pattern: sums of position-sensitive-detector numors with their normalisations and
// calibrations, the KA7 detector row and the KD7 banks (against numpy and scipy's CubicSpline).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instrument/calibration_files.h"
#include "instrument/numors_to_pattern.h"
#include "instrument/powder_numors.h"

namespace qi = quellix::instrument;
namespace qp = quellix::patterns;
namespace fs = std::filesystem;

namespace {

// Reports a failed read without stopping, because the fatal gtest checks cannot be used in a
// function that returns a value; the caller gets the record in either case.
qi::Powder_Numor_Type Read(const char* name, const char* instrument) {
  qi::Powder_Numor_Type num;
  qi::Read_Powder_Numor((fs::path(TARNVALE_TEST_DATA) / "instrument" / "numors" / name).string(), instrument, num);
  EXPECT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  return num;
}

TEST(NumorsToPattern, OneKB7Numor) {
  const std::vector<qi::Powder_Numor_Type> list = {Read("kb7_layout2_102577", "KB7")};
  qp::Diffraction_Pattern p;
  qi::Numors_To_Pattern(list, 1, {true}, p);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  ASSERT_EQ(p.n_points, 30);
  const auto& num = list[0];
  for (int i = 0; i < 30; ++i) {
    // scans[0] is the angle of the first cell and scans[1] the step between cells.
    EXPECT_FLOAT_EQ(p.x[i], num.scans[0] + i * num.scans[1]);
    EXPECT_EQ(p.y[i], 7.0f * (i + 1));
    // sigma holds variances, as the flag checked below says, and the variance of a raw count is
    // the count itself.
    EXPECT_EQ(p.sigma[i], p.y[i]);
    EXPECT_EQ(p.contributions[i], 1);
  }
  EXPECT_TRUE(p.sigma_is_variance);
  EXPECT_EQ(p.norm_monitor, num.monitor);
  EXPECT_EQ(p.monitor, num.monitor);
  EXPECT_EQ(p.format_tag, "KB7");
  EXPECT_EQ(p.scat_var, "2theta");
  EXPECT_EQ(p.radiation_kind, "neutrons_cw");
  EXPECT_EQ(p.y_min, 7.0f);
  EXPECT_EQ(p.y_max, 210.0f);
  // The numor numbers are right-aligned in eight characters, so 102577 has two blanks before it
  // and 100 has five.
  EXPECT_EQ(p.title,
            "Position-sensitive detector scan, Instr: KB7, Header:usertest     19-Dec-26 10:20:30  Numors added from "
            " 102577 to  102577");
}

TEST(NumorsToPattern, SumsAndNormalisations) {
  std::vector<qi::Powder_Numor_Type> list(4, Read("kl7_055005", "KL7"));
  const float monitors[] = {1000, 1000, 3000, 2000};
  // The active numors give a monitor of 1000 + 1000 + 2000 = 4000 and a time of 3 x 40 = 120.
  for (int i = 0; i < 4; ++i) {
    list[i].monitor = monitors[i];
    list[i].time = 40.0f;
    list[i].numor = 100 + i;
  }
  // The third numor is not active: it neither counts nor stops the sum with its wavelength.
  list[2].wavelength += 1.0f;
  const std::vector<bool> active = {true, true, false, true};
  struct Case {
    float norm;
    float factor, norm_monitor;
  };
  // A positive value normalises to a monitor: 1000 / 4000 = 0.25. A negative one normalises to a
  // time: 60 / 120 = 0.5, and the normalisation monitor then becomes 0.5 x 4000 = 2000.
  for (const Case& c : {Case{1000.0f, 0.25f, 1000.0f}, Case{-60.0f, 0.5f, 2000.0f}}) {
    SCOPED_TRACE(c.norm);
    qp::Diffraction_Pattern p;
    qi::Numor_Pattern_Options options;
    // The option holds a pointer, so the value has to live until the conversion returns.
    options.norm_value = &c.norm;
    qi::Numors_To_Pattern(list, 4, active, p, options);
    ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
    EXPECT_EQ(p.monitor, 4000.0f);
    EXPECT_EQ(p.count_time, 120.0f);
    EXPECT_EQ(p.norm_monitor, c.norm_monitor);
    for (int j = 0; j < 64; ++j) {
      // Cell j has 5 (j + 1) + 1 counts in one numor. For j = 0 the three active numors sum to 18;
      // with the factor 0.25 that gives 4.5, and a variance of 18 x 0.0625 = 1.125, since a
      // variance scales with the square of the factor.
      const float summed = 3.0f * (5 * (j + 1) + 1);
      ASSERT_FLOAT_EQ(p.y[j], c.factor * summed);
      ASSERT_FLOAT_EQ(p.sigma[j], c.factor * c.factor * summed);
    }
    EXPECT_NE(p.title.find("  Numors added from     100 to     103"), std::string::npos);
  }
  // Normalisations that would divide by zero or zero the pattern are refused.
  struct Refusal {
    float norm, monitor, time;
    const char* message;
  };
  for (const Refusal& r :
       {Refusal{0.0f, 1000, 40, " A normalisation monitor of 0 would leave no counts"},
        Refusal{500.0f, 0, 40, " The monitor of the numors is zero: they cannot be normalised to a monitor"},
        Refusal{-60.0f, 1000, 0, " The counting time of the numors is zero: they cannot be normalised to a time"}}) {
    std::vector<qi::Powder_Numor_Type> one = {list[0]};
    one[0].monitor = r.monitor;
    one[0].time = r.time;
    qp::Diffraction_Pattern p;
    qi::Numor_Pattern_Options options;
    options.norm_value = &r.norm;
    qi::Numors_To_Pattern(one, 1, {true}, p, options);
    EXPECT_TRUE(qi::Err_Instrm_Data);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, r.message);
    // The refusal comes after the sum, so the pattern is filled with the plain counts, 5 x 1 + 1 =
    // 6 in the first cell. Callers have to look at the error flag, not at the number of points.
    EXPECT_EQ(p.y[0], 6.0f);  // left unnormalised
  }
}

TEST(NumorsToPattern, SumRefusals) {
  const qi::Powder_Numor_Type base = Read("kl7_055005", "KL7");
  struct Case {
    const char* name;
    float wavelength_2, start_2;
    int cells_2;
    const char* message;
  };
  // The rows bracket the tolerances: a wavelength difference of 0.08 passes and 0.13 does not, a
  // start angle difference of 0.05 passes and 0.2 does not. The second row keeps its wavelength
  // within the tolerance, so the angle alone causes the refusal.
  const Case cases[] = {
      {"wavelengths 0.13 apart", base.wavelength + 0.13f, base.scans[0], 64,
       "Impossible to add the numors selected. Not all Numors have the same Wavelength!"},
      {"start angles 0.2 apart", base.wavelength + 0.08f, base.scans[0] + 0.2f, 64,
       "Impossible to add the numors selected. Not all Numors have the same initial Angle!"},
      {"fewer cells", base.wavelength, base.scans[0], 60,
       " Numor 55005 has fewer cells than the first numor of the sum"},
      {"within the tolerances", base.wavelength + 0.08f, base.scans[0] + 0.05f, 64, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<qi::Powder_Numor_Type> list = {base, base};
    list[1].wavelength = c.wavelength_2;
    list[1].scans[0] = c.start_2;
    if (c.cells_2 != 64) {
      const int frames = 1;
      // Initialising clears the whole record, so the fields that the sum compares have to be set
      // again after it and not before.
      qi::Init_Powder_Numor(list[1], nullptr, &c.cells_2, &frames);
      list[1].instrument = "KL7";
      list[1].numor = 55005;
      list[1].wavelength = c.wavelength_2;
      list[1].scans[0] = c.start_2;
    }
    qp::Diffraction_Pattern p;
    qi::Numors_To_Pattern(list, 2, {true, true}, p);
    EXPECT_EQ(qi::Err_Instrm_Data, c.message != nullptr);
    if (c.message != nullptr) {
      EXPECT_EQ(qi::Err_Instrm_Data_Mess, c.message);
      // Unlike a refused normalisation, a refused sum leaves no points.
      EXPECT_EQ(p.n_points, 0);
    }
  }
  std::vector<qi::Powder_Numor_Type> list = {base};
  qp::Diffraction_Pattern p;
  qi::Numors_To_Pattern(list, 0, {true}, p);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " Number of Numors in the List was zero!");
  // A list with records but none active has its own message, different from that for a count of
  // zero.
  qi::Numors_To_Pattern(list, 1, {false}, p);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " Number of active Numors in the List was zero!");
  // Leading blanks use up room in the name that is matched: the message shows KL, with the 7 lost.
  list[0].instrument = "  KL7";
  qi::Numors_To_Pattern(list, 1, {true}, p);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " No conversion of numors to a pattern for the instrument: KL");
  list[0].instrument = "   ";
  qi::Numors_To_Pattern(list, 1, {true}, p);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " The Instrument name for the first active numor was empty!");
  std::vector<qi::Powder_Numor_Type> kc7 = {Read("kc7_033003", "KC7")};
  qi::Numors_To_Pattern(kc7, 1, {true}, p);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " No conversion of numors to a pattern for the instrument: KC7");
  // The title is already built when the instrument is refused, so it is present without a usable
  // pattern.
  EXPECT_EQ(p.title, "  Numors added from   33003 to   33003");
}

TEST(NumorsToPattern, CalibratedCells) {
  // Four cells: positions out of order, inverse efficiencies 2 (e = 0.5), 1, 0 (dead), 4 (e = 0.25).
  const fs::path cal_file = fs::temp_directory_path() / ("kl7_cal_" + std::to_string(::getpid()));
  std::ofstream(cal_file) << "KL7 (4)\n 3.0 1.0 4.0 2.0\n 2.0 1.0 0.0 4.0\n";
  qi::Calibration_Detector_Type cal;
  qi::Read_Calibration_File(cal_file.string(), "KL7", cal);
  // Removed before the fatal check, so a failed read leaves no file behind.
  fs::remove(cal_file);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  qi::Powder_Numor_Type num;
  const int cells = 4, frames = 1;
  qi::Init_Powder_Numor(num, nullptr, &cells, &frames);
  num.instrument = "KL7";
  num.scans = {10.0f, 0.5f, 0.0f};
  num.monitor = 100.0f;
  const float counts[] = {10, 20, 30, 40};
  for (int j = 0; j < 4; ++j) num.counts(j, 0) = counts[j];
  std::vector<qi::Powder_Numor_Type> list = {num, num};
  qi::Numor_Pattern_Options options;
  options.calibration = &cal;
  qp::Diffraction_Pattern p;
  qi::Numors_To_Pattern(list, 2, {true, true}, p, options);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  // Sum of c / e and variance of sum c / e^2; the dead cell adds nothing.
  const float y[] = {2 * 10 / 0.5f, 2 * 20 / 1.0f, 0.0f, 2 * 40 / 0.25f};
  const float v[] = {2 * 10 / 0.25f, 2 * 20 / 1.0f, 0.0f, 2 * 40 / 0.0625f};
  for (int j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(p.y[j], y[j]);
    EXPECT_FLOAT_EQ(p.sigma[j], v[j]);
    // Without the cell options the points stay on the regular grid, whatever the calibrated
    // positions are.
    EXPECT_FLOAT_EQ(p.x[j], 10.0f + 0.5f * j);
  }
  // Cells in calibrated order (positions 1, 2, 3, 4: cells 2, 4, 1, 3), on the grid or at their angles.
  options.use_cell_order = true;
  qi::Numors_To_Pattern(list, 2, {true, true}, p, options);
  // The same order counted from 0. It gives the sums 40, 320, 40 and 0: the dead cell keeps its
  // place at the end.
  const int order[] = {1, 3, 0, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(p.y[i], y[order[i]]);
    EXPECT_FLOAT_EQ(p.sigma[i], v[order[i]]);
    EXPECT_FLOAT_EQ(p.x[i], 10.0f + 0.5f * i);
  }
  options.use_cell_angles = true;
  qi::Numors_To_Pattern(list, 2, {true, true}, p, options);
  // The calibrated positions 1 to 4 are added to the start angle, giving 11 to 14; the step of 0.5
  // no longer plays a part.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p.x[i], 10.0f + 1.0f + i);
  EXPECT_EQ(p.x_min, 10.0f);
}

TEST(NumorsToPattern, KA7DetectorRow) {
  const std::vector<qi::Powder_Numor_Type> list = {Read("ka7_011001", "KA7")};
  qp::Diffraction_Pattern p;
  qi::Numors_To_Pattern(list, 1, {true}, p);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  // Frames at 10.5, 11 and 11.5 degrees; detector d (from 0) 6 d degrees lower, counts of cell 25 - d.
  EXPECT_FLOAT_EQ(p.step, 0.5f);
  EXPECT_FLOAT_EQ(p.x_min, 10.5f - 6 * 24);
  EXPECT_FLOAT_EQ(p.x_max, 11.5f);
  // From -133.5 to 11.5 is 145 degrees, or 290 steps of 0.5 and so 291 points.
  ASSERT_EQ(p.n_points, 291);
  EXPECT_EQ(p.monitor, 1001.0f);
  EXPECT_EQ(p.format_tag, "KA7");
  for (int d = 0; d < 25; ++d) {
    for (int f = 0; f < 3; ++f) {
      // Six degrees are twelve grid steps and detector 24 is the lowest: d = 24, f = 0 falls on
      // point 0, and d = 0, f = 2 on point 290.
      const int i = (24 - d) * 12 + f;
      // The frames have monitors 1001, 1002 and 1003 and are scaled to that of the first. For d =
      // 0, f = 1 the count 225 becomes 225 x 1001 / 1002, about 224.78; its variance carries the
      // scale twice.
      const float scale = 1001.0f / (1001 + f);
      const float expected = (100.0f * (f + 1) + 25 - d) * scale;
      ASSERT_FLOAT_EQ(p.x[i], 10.5f + 0.5f * f - 6 * d);
      ASSERT_NEAR(p.y[i], expected, 2e-3f);
      ASSERT_NEAR(p.sigma[i], expected * scale, 2e-3f);
      ASSERT_EQ(p.contributions[i], 1);
    }
  }
  // Point 3, at -132 degrees, lies between the curves of two detectors. A point without data is
  // marked by zero contributions, and its variance is 1, not 0.
  EXPECT_EQ(p.contributions[3], 0);
  EXPECT_EQ(p.sigma[3], 1.0f);
  // One frame gives no step.
  std::vector<qi::Powder_Numor_Type> one = list;
  // The step is the difference between the angles of the first two frames.
  one[0].n_frames = 1;
  qi::Numors_To_Pattern(one, 1, {true}, p);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " The first numor needs two frames at different angles to give the step");
}

TEST(NumorsToPattern, KD7BanksAgainstScipy) {
  std::vector<qi::Powder_Numor_Type> list(2, Read("kd7_044004", "KD7"));
  // Moves the second numor by one grid step and doubles its monitor, so the reference depends on
  // both the angle shift and the scaling. The higher number lets the title show a range.
  list[1].tmc_angles(2, 0) += 0.125f;
  list[1].monitor *= 2.0f;
  list[1].numor += 1;
  qp::Diffraction_Pattern p;
  qi::Numors_To_Pattern(list, 2, {true, true}, p);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "instrument" / "kd7_pattern_reference.txt");
  std::vector<std::array<double, 4>> ref;
  std::array<double, 4> row;
  while (in >> row[0] >> row[1] >> row[2] >> row[3]) ref.push_back(row);
  // Has to come before the loop, which indexes ref: a reference file that cannot be opened leaves
  // it empty.
  ASSERT_EQ(p.n_points, static_cast<int>(ref.size()));
  for (int i = 0; i < p.n_points; ++i) {
    ASSERT_NEAR(p.x[i], ref[i][0], 1e-4) << i;
    // The tolerance is relative for values above 1 and absolute below, where a relative one would
    // shrink to nothing near zero.
    ASSERT_NEAR(p.y[i], ref[i][1], 2e-4 * std::max(1.0, std::fabs(ref[i][1]))) << i;
    ASSERT_NEAR(p.sigma[i], ref[i][2], 2e-4 * std::max(1.0, std::fabs(ref[i][2]))) << i;
    ASSERT_EQ(p.contributions[i], static_cast<int>(ref[i][3])) << i;
  }
  EXPECT_EQ(p.step, 0.125f);
  EXPECT_EQ(p.format_tag, "KD7");
  EXPECT_NE(p.title.find("Numors added from   44004 to   44005"), std::string::npos);
  // One bank only: the grid is kept, the other banks give nothing.
  const int bank = 3;
  qi::Numor_Pattern_Options options;
  options.bank = &bank;
  qi::Numors_To_Pattern(list, 2, {true, true}, p, options);
  ASSERT_EQ(p.n_points, static_cast<int>(ref.size()));
  for (int i = 0; i < p.n_points; ++i) {
    // Bank 3 starts 30 degrees above the first bank and spans 63 steps of 0.125, or 7.875 degrees.
    // The numors start at 7.75 and 7.875, so together they cover 37.75 to 45.75.
    const bool in_bank = p.x[i] >= 7.75f + 30.0f && p.x[i] <= 7.875f + 30.0f + 7.875f;
    ASSERT_EQ(p.contributions[i] > 0, in_bank) << p.x[i];
  }
  const float negative = -1000.0f;
  // Clears the bank as well, so the refusal is tested with the full set of banks. For KD7 a
  // negative value is refused; it does not select a time as it does for KL7.
  options = {};
  options.norm_value = &negative;
  qi::Numors_To_Pattern(list, 2, {true, true}, p, options);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " The normalisation monitor of the numors is not positive");
}

TEST(NumorsToPattern, KD7DeadCellsLeaveTheirSpan) {
  std::vector<qi::Powder_Numor_Type> list = {Read("kd7_044004", "KD7")};
  const fs::path cal_file = fs::temp_directory_path() / ("kd7_cal_" + std::to_string(::getpid()));
  std::ofstream(cal_file) << "angles\n";
  {
    std::ofstream out(cal_file, std::ios::app);
    for (int b = 1; b <= 9; ++b) out << b << " 0.0\n";
    out << "effic\n 2 10 -1.0\n";
  }
  qi::Calibration_Detector_Type cal;
  qi::Read_Calibration_File(cal_file.string(), "KD7", cal);
  fs::remove(cal_file);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  qi::Numor_Pattern_Options options;
  options.calibration = &cal;
  qp::Diffraction_Pattern p;
  qi::Numors_To_Pattern(list, 1, {true}, p, options);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  // Bank 2, cell 10 at 7.75 + 15 + 9 x 0.125: the point on it still counts (its cell is 9),
  // the point on cell 11 falls in the dead cell's span.
  const float cell10 = 7.75f + 15.0f + 9 * 0.125f;
  for (int i = 0; i < p.n_points; ++i) {
    // The tolerance is far below the step of 0.125, so at most one point can match.
    if (std::fabs(p.x[i] - cell10) < 1e-4f) {
      EXPECT_EQ(p.contributions[i], 1);
      EXPECT_EQ(p.contributions[i + 1], 0);
      EXPECT_EQ(p.contributions[i + 2], 1);
    }
  }
}

}  // namespace

namespace {

// A grid whose points times curves would take too long is refused, not computed.
TEST(NumorsToPattern, KA7GridTooLargeIsRefused) {
  std::vector<qi::Powder_Numor_Type> list = {Read("ka7_011001", "KA7")};
  list[0].tmc_angles(2, 1) = list[0].tmc_angles(2, 0) + 1.0e-5f;  // a step of 1e-5 degrees over 145 degrees
  qp::Diffraction_Pattern p;
  // At that step the 145 degrees would need about 14.5 million points for 25 detector curves. The
  // refusal comes before the pattern gets its size, which is why n_points stays 0.
  qi::Numors_To_Pattern(list, 1, {true}, p);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " The numors span too many steps for one pattern");
  EXPECT_EQ(p.n_points, 0);
}

}  // namespace

namespace {

TEST(NumorsToPattern, KA7CalibratedAgainstScipy) {
  const std::vector<qi::Powder_Numor_Type> list = {Read("ka7_011001", "KA7")};
  qi::Calibration_Detector_Type cal;
  cal.name = "KA7";
  cal.n_det = 25;
  cal.n_points_det = 1;
  cal.pos_x.assign(25, 0.0f);
  cal.pos_x[0] = 0.25f;
  // Offsets such as -0.75 fall between the points of a 0.5 degree grid, so the counts have to be
  // interpolated, unlike with the whole 6 degree spacing of KA7DetectorRow.
  for (int d = 1; d < 25; ++d) cal.pos_x[d] = -0.75f * d;
  cal.effic.resize(25);
  // Indexed by counts position, while pos_x starts from the highest detector: entry 0 of pos_x and
  // entry 24 here belong to the same detector. The factors differ from 1.01 to 1.25, so a mix-up
  // of the two orders would change the result.
  for (int q = 0; q < 25; ++q) cal.effic[q] = 1.0f + 0.01f * (q + 1);
  cal.active.assign(25, 1);
  qi::Numor_Pattern_Options options;
  // The options point to the calibration and do not copy it, so the change to cal.active further
  // down reaches the second conversion without setting them again.
  options.calibration = &cal;
  qp::Diffraction_Pattern p;
  qi::Numors_To_Pattern(list, 1, {true}, p, options);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "instrument" / "ka7_pattern_reference.txt");
  std::vector<std::array<double, 4>> ref;
  std::array<double, 4> row;
  while (in >> row[0] >> row[1] >> row[2] >> row[3]) ref.push_back(row);
  ASSERT_EQ(p.n_points, static_cast<int>(ref.size()));
  for (int i = 0; i < p.n_points; ++i) {
    ASSERT_NEAR(p.x[i], ref[i][0], 1e-4) << i;
    ASSERT_NEAR(p.y[i], ref[i][1], 2e-4 * std::max(1.0, std::fabs(ref[i][1]))) << i;
    ASSERT_NEAR(p.sigma[i], ref[i][2], 2e-4 * std::max(1.0, std::fabs(ref[i][2]))) << i;
    ASSERT_EQ(p.contributions[i], static_cast<int>(ref[i][3])) << i;
  }
  // A dead detector (the entry of its efficiency) leaves its curve of three grid points out: the
  // highest detector, at counts position 25.
  int before = 0, after = 0;
  // A point's contributions count the curves that reach it, so the sum over the pattern drops by
  // the three points of the curve left out.
  for (int c : p.contributions) before += c;
  cal.active[24] = 0;
  qi::Numors_To_Pattern(list, 1, {true}, p, options);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  for (int c : p.contributions) after += c;
  EXPECT_EQ(before - after, 3);
  EXPECT_FLOAT_EQ(p.x_max, 11.0f);
}

}  // namespace
