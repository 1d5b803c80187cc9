// Area-detector pixels and angles: the three detector shapes and the time-of-flight detector
// map pixels to angles and back, and the phi-axis vector of a frame's pixel agrees with the
// circle geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "diffractometer/area_detector.h"
#include "diffractometer/diffractometer_geometry.h"
#include "instrument/instrument_description.h"
#include "instrument/numor_records.h"
#include "instrument/psd_detector.h"

namespace qd = quellix::diffractometer;
namespace qi = quellix::instrument;

namespace {

// All five dimensions and the type go in by pointer, because a call that leaves one out takes the
// instrument's values instead, as the SettingsFromTheInstrument test shows. The offsets are not
// among the arguments, so they are written into the shared settings record after the call. That
// record outlives the test, so each test that depends on a detector sets it first.
void Set_Detector(int type, float xo, float yo, float zo) {
  const float distance = 760.0f, horiz_gap = 2.5f, vert_gap = 1.56f;
  const int horiz = 640, vert = 256;
  qd::Set_Diffractometer_Settings(&distance, &horiz_gap, &vert_gap, &horiz, &vert, &type);
  qd::Area_Detector_Settings.Xoff = xo;
  qd::Area_Detector_Settings.Yoff = yo;
  qd::Area_Detector_Settings.Zoff = zo;
}

TEST(AreaDetector, PixelToAnglesToPixel) {
  struct Offsets {
    float xo, yo, zo;
  };
  for (int type : {1, 2, 3}) {
    for (const Offsets& o : {Offsets{0, 0, 0}, Offsets{3.0f, -5.0f, 2.0f}}) {
      // The trace number joins shape and offset: shape 2 with Xoff 3 reports 203, and without
      // offsets 200.
      SCOPED_TRACE(type * 100 + static_cast<int>(o.xo));
      Set_Detector(type, o.xo, o.yo, o.zo);
      // Edge pixels belong to the detector.
      for (float column : {0.0f, 17.25f, 319.5f, 500.0f, 639.0f}) {
        // With 256 rows counted from 0, the last is 255 and the middle is 127.5. The fractional
        // values check that positions inside a pixel survive both conversions and are not rounded
        // to whole pixels.
        for (float row : {0.0f, 3.5f, 127.5f, 200.0f, 255.0f}) {
          float gamma = 0, nu = 0, h = 0, v = 0, c = column, r = row;
          // Starting from 1 proves that the call itself sets ierr to 0 on success.
          int ierr = 1;
          qd::Convert_Pixel_Angles(1, 30.0f, gamma, nu, h, v, c, r, ierr);
          ASSERT_EQ(ierr, 0);
          float c2 = -1, r2 = -1, h2 = 0, v2 = 0;
          // A first argument of -1 turns angles into a pixel, while 0 and 1 turn a pixel into
          // angles. The gamma and nu just computed are the input here, and the results go to fresh
          // variables, so the comparison with column and row cannot succeed on leftover values.
          qd::Convert_Pixel_Angles(-1, 30.0f, gamma, nu, h2, v2, c2, r2, ierr);
          ASSERT_EQ(ierr, 0) << column << " " << row;
          ASSERT_NEAR(c2, column, 2e-3f) << row;
          ASSERT_NEAR(r2, row, 2e-3f) << column;
        }
      }
    }
  }
}

TEST(AreaDetector, CentreAndSignsOfNu) {
  for (int type : {1, 2, 3}) {
    Set_Detector(type, 0, 0, 0);
    // The centre of 640 columns and 256 rows is (639 / 2, 255 / 2) = (319.5, 127.5). Without
    // offsets this point lies on the detector arm, so gamma must equal the arm's 42 degrees and nu
    // must be 0.
    float gamma = 0, nu = 0, h = 0, v = 0, c = 319.5f, r = 127.5f;
    int ierr = 1;
    qd::Convert_Pixel_Angles(0, 42.0f, gamma, nu, h, v, c, r, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(gamma, 42.0f, 1e-5f);
    EXPECT_NEAR(nu, 0.0f, 1e-5f);
    r = 200.0f;
    qd::Convert_Pixel_Angles(0, 42.0f, gamma, nu, h, v, c, r, ierr);
    // Row 200 lies 72.5 rows past the centre. On shape 2 nu grows with the row number, on shapes 1
    // and 3 it falls, so code that moves between rows and nu must know the shape.
    if (type == 2) {
      EXPECT_GT(nu, 0.0f);
    } else {
      EXPECT_LT(nu, 0.0f);
    }
    // Beyond the last column.
    float c2 = 0, r2 = 0;
    // Half the width is 319.5 * 2.5 = 798.75 at distance 760. That is about 46 degrees from the
    // arm on a flat face and about 60 degrees along an arc, so 80 degrees misses the detector
    // either way.
    float far_gamma = 42.0f + 80.0f, zero = 0.0f;
    qd::Convert_Pixel_Angles(-1, 42.0f, far_gamma, zero, h, v, c2, r2, ierr);
    EXPECT_EQ(ierr, -1) << type;
  }
  // An unknown shape has its own code, -2, apart from the -1 for angles that miss the detector.
  Set_Detector(7, 0, 0, 0);
  float gamma = 0, nu = 0, h = 0, v = 0, c = 1, r = 1;
  int ierr = 0;
  qd::Convert_Pixel_Angles(0, 0.0f, gamma, nu, h, v, c, r, ierr);
  EXPECT_EQ(ierr, -2);
}

TEST(AreaDetector, CentralColumn) {
  Set_Detector(1, 5.0f, 2.0f, -3.0f);
  float gamma = 25.0f, nu = 0, c = 0, r = 0;
  int ierr = 1;
  // The input nu has its own variable, so the 4 degrees expected in nu at the end can come only
  // from the conversion back.
  float nu_in = 4.0f;
  qd::Convert_Pixel_Angles_Central(-1, gamma, nu_in, c, r, ierr);
  ASSERT_EQ(ierr, 0);
  // Yoff is added to the central column as it stands, not divided by the 2.5 gap: 319.5 + 2.0 =
  // 321.5.
  EXPECT_FLOAT_EQ(c, 319.5f + 2.0f);
  qd::Convert_Pixel_Angles_Central(1, gamma, nu, c, r, ierr);
  EXPECT_NEAR(gamma, 25.0f, 1e-4f);
  EXPECT_NEAR(nu, 4.0f, 1e-4f);
}

TEST(AreaDetector, TimeOfFlightDetector) {
  // The settings are global, so they are cleared first; a field not assigned below then holds its
  // default and not a value from an earlier use.
  qd::TOF_Detector_Settings = {};
  auto& s = qd::TOF_Detector_Settings;
  s.primary_path = 10000.0f;
  s.distance = 800.0f;
  s.width = 400.0f;
  s.height = 300.0f;
  s.x_offset = 2.0f;
  s.y_offset = -1.0f;
  s.z_offset = 1.5f;
  s.time_offset = 12.0f;
  s.time_factor = 3.956f;
  s.horiz_pixels = 256;
  s.vert_pixels = 128;
  // Columns and rows count from the detector's centre here, unlike the pixel numbers from 0 above.
  // Column 128 is half of 256 and row -64 is half of 128, so the edges themselves must be
  // accepted.
  for (float column : {-100.0f, 0.0f, 57.5f, 128.0f}) {
    for (float row : {-64.0f, -3.0f, 40.0f}) {
      float lambda = 0, nu = 0, gamma = 0, h = 0, v = 0, c = column, t = 5000.0f, r = row;
      int ierr = 1;
      qd::Convert_Pixel_Angles_TOF(1, 60.0f, lambda, nu, gamma, h, v, c, t, r, ierr);
      ASSERT_EQ(ierr, 0);
      float c2 = 0, t2 = 0, r2 = 0;
      // The way back gets the wavelength and the two angles and must rebuild the time as well as
      // the position. This only works while both directions use the same paths, time offset and
      // time factor.
      qd::Convert_Pixel_Angles_TOF(-1, 60.0f, lambda, nu, gamma, h, v, c2, t2, r2, ierr);
      ASSERT_EQ(ierr, 0);
      EXPECT_NEAR(c2, column, 1e-3f);
      EXPECT_NEAR(r2, row, 1e-3f);
      // A tolerance of 0.05 on 5000 is one part in 100000, loose enough for the rounding of single
      // precision through the path and wavelength steps.
      EXPECT_NEAR(t2, 5000.0f, 0.05f);
    }
  }
  // Half the width, 200 at distance 800, spans about 14 degrees, so a direction 95 degrees from
  // the arm is far off the detector.
  float lambda = 1, nu = 0, gamma = 60.0f + 95.0f, h = 0, v = 0, c = 0, t = 0, r = 0;
  int ierr = 0;
  qd::Convert_Pixel_Angles_TOF(-1, 60.0f, lambda, nu, gamma, h, v, c, t, r, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(AreaDetector, FrameVectorsFollowTheCircles) {
  qi::Load_Default_Diffractometer();
  Set_Detector(3, 1.0f, 0.5f, -0.5f);
  qi::SXTAL_Numor_Type numor;
  const int angles = 7, frames = 3;
  qi::Init_SXTAL_Numor(numor, &angles, nullptr, &frames);
  // As the expected vector below uses them, the first value is phi, the second chi and the fourth
  // the detector's gamma. The third is omega at the first frame, which the scan replaces frame by
  // frame.
  numor.angles = {10.0f, 45.0f, 20.0f, 40.0f, 0.0f};
  numor.scan_type = "omega";
  // Row 3 of tmc_angles carries the scanned omega, one column per frame. Columns count from 0 but
  // Get_Frame_Angles counts frames from 1, so frame 3 reads column 2: 20 + 0.5 * 2 = 21 degrees.
  for (int f = 0; f < 3; ++f) numor.tmc_angles(3, f) = 20.0f + 0.5f * f;
  const float lambda = qi::Current_Orientation.wave;
  for (int frame : {1, 3}) {
    for (int row : {0, 100, 255}) {
      for (int column : {0, 320, 639}) {
        // The row comes before the column here, while Convert_Pixel_Angles takes the column first;
        // both are plain numbers, so the compiler cannot catch a swap.
        const quellix::Vec3f v = qd::Get_Frame_Angles(row, column, frame, numor);
        float gamma = 0, nu = 0, h = 0, p = 0, c = static_cast<float>(column), r = static_cast<float>(row);
        int ierr = 0;
        qd::Convert_Pixel_Angles(0, 40.0f, gamma, nu, h, p, c, r, ierr);
        const float omega = 20.0f + 0.5f * (frame - 1);
        const quellix::Vec3f expected = qd::Calc_Phi_Vector_From_Angles_Nu(lambda, 45.0f, 10.0f, gamma, omega, nu);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], expected[i], 1e-5f);
        // |v| = 2 sin(theta) / lambda with cos(2 theta) = cos(gamma) cos(nu).
        const double two_theta = std::acos(std::cos(gamma * M_PI / 180) * std::cos(nu * M_PI / 180));
        // Rotations keep lengths, so this check does not depend on omega, chi or phi. At gamma 40
        // and nu 0, for example, the length is 2 sin(20) / lambda = 0.684 / lambda.
        const double length = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
        EXPECT_NEAR(length, 2.0 * std::sin(two_theta / 2) / lambda, 1e-5);
      }
    }
  }
  // Get_Frame_Angles has no error argument, so a zero vector is how it reports an unknown shape.
  // The 9 stays in the shared record when the test ends.
  qd::Area_Detector_Settings.Ipsd = 9;
  const quellix::Vec3f none = qd::Get_Frame_Angles(1, 1, 1, numor);
  EXPECT_EQ(none, (quellix::Vec3f{0, 0, 0}));
}

TEST(AreaDetector, SettingsFromTheInstrument) {
  qi::Load_Default_Diffractometer();
  // The offsets have to be in Current_Instrm before the settings call, which copies them into the
  // detector record.
  qi::Current_Instrm.det_offset = {1.0f, 2.0f, 3.0f};
  const float distance = 100.0f;
  qd::Set_Diffractometer_Settings(&distance);  // any absent value: the instrument's
  const auto& s = qd::Area_Detector_Settings;
  // The distance of 100 passed above is ignored: once one argument is absent the whole set comes
  // from the instrument, with no mixing of the two sources.
  EXPECT_EQ(s.Radius, 488.0f);
  EXPECT_EQ(s.Nh, 32);
  EXPECT_EQ(s.Nv, 32);
  EXPECT_EQ(s.Cgap, 2.0f);
  EXPECT_EQ(s.Ipsd, 2);
  EXPECT_EQ(s.Xoff, 1.0f);
  EXPECT_EQ(s.Yoff, 2.0f);
  EXPECT_EQ(s.Zoff, 3.0f);
  // One record under both names: the instrument module's detector is the same storage.
  EXPECT_EQ(&qd::Area_Detector_Settings, &qi::Psd_Detector);
  EXPECT_EQ(qi::Psd_Detector.Name_Inst, "4C-Diff");
}

TEST(Orientation, CombineUBAndSetting) {
  qi::Reset_Instrm_Data_Error();
  // A cell of 1e6 cubic angstroms (a = 100): its UB is no singular matrix.
  const quellix::Mat3f large = {{{0.01f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}}};
  // This setting matrix swaps the first two axes and reverses the third, with determinant +1. The
  // product with 0.01 times the identity has 0.01 at [0][1] and -0.01 at [2][2], and its inverse
  // has 100 at [1][0]. Its determinant is only 1e-6, which a fixed threshold for singular matrices
  // must still let through.
  const quellix::Mat3f s = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  qi::Combine_UB_Setting_Matrices(1.5f, large, &s);
  EXPECT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_TRUE(qi::Current_Orientation.is_set);
  EXPECT_EQ(qi::Current_Orientation.ub[0][1], 0.01f);
  EXPECT_EQ(qi::Current_Orientation.ub[2][2], -0.01f);
  EXPECT_FLOAT_EQ(qi::Current_Orientation.ub_inv[1][0], 100.0f);
  // The second row is twice the first, so the determinant is 0. The refused call must leave the
  // earlier orientation in place, which is why wave is still 1.5 and not 2.0 below.
  const quellix::Mat3f dependent = {{{0.1f, 0.2f, 0.3f}, {0.2f, 0.4f, 0.6f}, {0, 0, 0.1f}}};
  qi::Combine_UB_Setting_Matrices(2.0f, dependent);
  EXPECT_TRUE(qi::Err_Instrm_Data);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "Singular UB or Setting Matrix");
  EXPECT_EQ(qi::Current_Orientation.wave, 1.5f);
  qi::Reset_Instrm_Data_Error();
  const std::array<float, 2> band = {0.5f, 4.0f};
  qi::Load_Default_Diffractometer(true, &band);
  EXPECT_EQ(qi::Current_Instrm.lambda_max, 4.0f);
  EXPECT_EQ(qi::Current_Orientation.wave, 2.0f);
  EXPECT_EQ(qi::Current_Instrm.det_alphas.size(), 5068800u);
  EXPECT_TRUE(qi::Current_Instrm_Set);
}

}  // namespace

namespace {

TEST(SettingAnglesOfTheCurrentInstrument, DefaultsFromTheInstrumentAndOrientation) {
  qi::Load_Default_Diffractometer();  // geometry code 2, 2theta from 2 to 130, chi up to 202
  const auto& o = qi::Current_Orientation;
  for (const quellix::Vec3f& hkl : {quellix::Vec3f{1, 0, 0}, quellix::Vec3f{1, 2, -1}, quellix::Vec3f{0, 1, 3}}) {
    float tt = 0, om = 0, chi = 0, phi = 0, tt2 = 0, om2 = 0, chi2 = 0, phi2 = 0;
    int e1 = -1, e2 = -1;
    // The short overload fills in wavelength, UB and geometry code from the current instrument.
    // Exact equality is asked for because both calls should run the same arithmetic on the same
    // numbers.
    qd::Calc_Angles_From_Hkl(hkl, tt, om, chi, phi, e1);
    qd::Calc_Angles_From_Hkl(hkl, o.wave, o.ub, 2, tt2, om2, chi2, phi2, e2);
    ASSERT_EQ(e1, 0);
    ASSERT_EQ(e2, 0);
    EXPECT_EQ(tt, tt2);
    EXPECT_EQ(om, om2);
    EXPECT_EQ(chi, chi2);
    EXPECT_EQ(phi, phi2);
    // The optional last argument overrides the instrument's geometry code 2 for this one call.
    const int bisecting = 1;
    qd::Calc_Angles_From_Hkl(hkl, tt, om, chi, phi, e1, &bisecting);
    qd::Calc_Angles_From_Hkl(hkl, o.wave, o.ub, 1, tt2, om2, chi2, phi2, e2);
    EXPECT_EQ(chi, chi2);
  }
  // Beyond the instrument's 2theta limit of 130 degrees, within the general 180.
  float tt = 0, om = 0, chi = 0, phi = 0;
  int ierr = 0;
  quellix::Vec3f far{};
  // The full overload does not apply the instrument's limit, so the loop steps outward along (k,
  // k, 0) until 2theta first passes 130. The bound on k ends the search if that never happens, and
  // the two asserts after it then stop the test.
  for (float k = 1; k < 40 && tt <= 130.0f; k += 0.25f) {
    far = {k, k, 0};
    qd::Calc_Angles_From_Hkl(far, o.wave, o.ub, 2, tt, om, chi, phi, ierr);
  }
  ASSERT_EQ(ierr, 0);
  ASSERT_GT(tt, 130.0f);
  // The same reflection now fails through the short overload, with the code 1 that the full one
  // uses for a reflection beyond the Ewald sphere.
  qd::Calc_Angles_From_Hkl(far, tt, om, chi, phi, ierr);
  EXPECT_EQ(ierr, 1);
}

}  // namespace
