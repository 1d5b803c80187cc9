// The resolution files the control-file editor's template writes are read by the plotter's
// reader of the peak-fitting dialogs: for every kind, each block the template writes comes back
// with its values (the instrument and geometry words as their list numbers, the six-number
// lines, the table's count and points, a value too wide for its field).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "irf_reader.h"
#include "resolution_template.h"

namespace fs = std::filesystem;

namespace {

using tarnvale::editor::IRF_Template_Type;

// Every constant-wavelength block the template has, with both six-number lines.
IRF_Template_Type Constant_Wavelength(int kind, int instrument, int geometry, double geometry_value) {
  // The instrument, geometry and geometry value come from the caller, so the same full set of
  // blocks serves for several kinds. The other numbers differ enough between blocks that a value
  // read into the wrong block shows up.
  IRF_Template_Type v;
  v.Title = "D1A constant wavelength";
  v.Kind = kind;
  v.Jobt = true;
  v.Instrument = instrument;
  v.Prof = true;
  v.Npr = 7;
  v.Shape = {0.375, -0.0125, 0.5};
  v.Wave = true;
  v.Wavelengths = {1.9110, 1.9150, 0.25};
  v.Geom = true;
  v.Geometry = geometry;
  v.Geometry_Value = geometry_value;
  v.Thrg = true;
  v.Range = {5.0, 0.05, 155.5};
  v.Cthm = true;
  v.Cthm_Value = 0.7998;
  v.Rkk = true;
  v.Rkk_Value = 0.125;
  v.Asym = true;
  v.Asym_Values = {0.0215, 0.0305};
  // Both lines of Uvw count only because Uvw_Lines is 2; the test then expects n_six to be 2 as
  // well.
  v.Uvw_Lines = 2;
  v.Uvw = {{{0.25, -0.375, 0.125, 0.0625, 0.5, 0.75}, {-0.0125, 0.0375, 0.0025, 0.125, 0.25, 1.5}}};
  return v;
}

// Every time-of-flight block, one value beyond its field's width.
IRF_Template_Type Time_Of_Flight(int kind, int instrument) {
  IRF_Template_Type v;
  v.Title = "bank 2 of the backscattering detectors";
  v.Kind = kind;
  v.Jobt = true;
  v.Instrument = instrument;
  v.Twoth = true;
  v.Twoth_Value = 144.875;
  v.Tofrg = true;
  v.Range = {1500.0, 2.5, 19500.0};
  v.D2tof = true;
  // The second number is nonzero for kind 5 only. For kind 6 the test still compares two values,
  // so 0.0 must come back.
  v.Dtt = {7476.875, kind == 5 ? -2.25 : 0.0};
  v.Sigma = true;
  v.Sigma_Values = {12.5, 123456789.5, 0.25};  // the middle one is wider than F14.5
  v.Gamma = true;
  v.Gamma_Values = {0.0, 1.625, -0.5};
  v.D2tot = true;
  v.D2tot_Values = {7480.5, -3.75, 0.125, 0.0625};
  v.Alfbe = true;
  v.Alfbe_Values = {0.0, 0.0325, 0.25, 0.0125};
  v.Alfbt = true;
  v.Alfbt_Values = {0.5, 0.0625, 0.75, 0.03125};
  return v;
}

// Builds the kind 4 case, which has points and no other block switched on. Table(3) gives the rows
// (5.0, 0.0625, 0.015625), (7.5, 0.065, 0.01575) and (10.0, 0.0675, 0.015875).
IRF_Template_Type Table(int count) {
  IRF_Template_Type v;
  v.Title = "table of half widths";
  v.Kind = 4;
  for (int i = 0; i < count; ++i) {
    const double x = 5.0 + 2.5 * i;
    v.Points.push_back({x, 0.0625 + 0.0025 * i, 0.015625 + 0.000125 * i});
  }
  return v;
}

// Compares the first count entries of two arrays that may differ in length, so count must not
// exceed N or M. The written double is narrowed to float first because the reader stores floats:
// 123456789.5 becomes 123456792, and that is the value expected back.
template <std::size_t N, std::size_t M>
void Expect_Values(const std::array<float, N>& read, const std::array<double, M>& written, std::size_t count,
                   const char* what) {
  for (std::size_t k = 0; k < count; ++k) EXPECT_FLOAT_EQ(read[k], static_cast<float>(written[k])) << what << ' ' << k;
}

class Template_Resolution_File : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    dir = fs::temp_directory_path() / ("vistrell_template_irf_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Runs a full round trip for each case: fill the template, write it, read it with the plotter's
// reader, and compare block by block. The kind decides which of three groups of checks applies:
// table, time of flight or constant wavelength.
TEST_F(Template_Resolution_File, EveryKindReadsWithItsValues) {
  struct Case {
    const char* name;
    IRF_Template_Type values;
  };
  // The order matters because the reader fills one shared record. The table cases follow cases
  // with two six-number lines and expect none, and the time-of-flight cases follow the largest
  // table and expect no points, so values left from an earlier read would fail.
  const std::vector<Case> cases = {
      {"kind -1, X-rays, Bragg-Brentano", Constant_Wavelength(-1, 1, 1, 0.0)},
      {"kind 1, X-ray calculation, synchrotron", Constant_Wavelength(1, 2, 3, 0.8125)},
      {"kind 2, neutrons, PSD", Constant_Wavelength(2, 3, 4, 12.5)},
      {"kind 3, neutron calculation, transmission with value", Constant_Wavelength(3, 4, 6, 0.25)},
      {"kind 3, Debye-Scherrer", Constant_Wavelength(3, 3, 2, 0.0)},
      {"kind 3, transmission", Constant_Wavelength(3, 1, 5, 0.0)},
      {"kind 4, a few points", Table(3)},
      {"kind 4, the most points", Table(tarnvale::editor::IRF_Max_Points)},
      {"kind 5, time of flight", Time_Of_Flight(5, 5)},
      {"kind 6, time-of-flight calculation", Time_Of_Flight(6, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IRF_Template_Type& v = c.values;
    // The name has no extension. The template writer and the reader both take it bare, while the
    // stream below opens it with ".irf". The cases share this name, so each write has to replace
    // the file of the case before.
    const std::string name = (dir / "template").string();
    std::string message;
    ASSERT_TRUE(tarnvale::editor::Write_IRF_Template(name, v, message)) << message;
    std::ifstream in(name + ".irf");
    std::string title;
    // The expected title is the file's own first line, not v.Title, so the check holds however the
    // writer lays out that line.
    std::getline(in, title);

    // Starts at a value other than 0, so a reader that never sets the status cannot pass.
    int status = -1;
    vistrell::Read_Irf_File(name, status);
    ASSERT_EQ(status, 0);
    const vistrell::IRF_Fit_Type& r = vistrell::Fit_IRF;
    EXPECT_EQ(r.title, title);
    EXPECT_EQ(r.resolution_kind, v.Kind);
    if (v.Kind == 4) {
      // No instrument word in a table file: its count and points only.
      EXPECT_EQ(r.jobt, 0);
      EXPECT_EQ(r.n_points, static_cast<int>(v.Points.size()));
      // n_points is the count given in the file and points_stored the number of rows kept. The
      // second is an ASSERT because the loop below indexes by it.
      ASSERT_EQ(r.points_stored, static_cast<int>(v.Points.size()));
      for (std::size_t i = 0; i < v.Points.size(); ++i) Expect_Values(r.points[i], v.Points[i], 3, "point");
      EXPECT_EQ(r.n_six, 0);
      continue;
    }
    EXPECT_EQ(r.jobt, 1);
    EXPECT_EQ(r.job, v.Instrument);
    EXPECT_EQ(r.points_stored, 0);
    if (v.Kind == 5 || v.Kind == 6) {
      EXPECT_EQ(r.twoth, 1);
      EXPECT_FLOAT_EQ(r.twoth_value, static_cast<float>(v.Twoth_Value));
      EXPECT_EQ(r.tofrg, 1);
      // The record has one range for both families: TOFRG fills it here and THRG fills it for
      // constant wavelength.
      Expect_Values(r.range, v.Range, 3, "TOFRG");
      EXPECT_EQ(r.d2tof, 1);
      Expect_Values(r.d2tof_values, v.Dtt, 2, "D2TOF");
      EXPECT_EQ(r.sigma, 1);
      Expect_Values(r.sigma_values, v.Sigma_Values, 3, "SIGMA");
      EXPECT_EQ(r.gamma, 1);
      Expect_Values(r.gamma_values, v.Gamma_Values, 3, "GAMMA");
      EXPECT_EQ(r.d2tot, 1);
      Expect_Values(r.d2tot_values, v.D2tot_Values, 4, "D2TOT");
      EXPECT_EQ(r.alfbe, 1);
      Expect_Values(r.alfbe_values, v.Alfbe_Values, 4, "ALFBE");
      EXPECT_EQ(r.alfbt, 1);
      Expect_Values(r.alfbt_values, v.Alfbt_Values, 4, "ALFBT");
      EXPECT_EQ(r.n_six, 0);
      continue;
    }
    EXPECT_EQ(r.prof, 1);
    EXPECT_EQ(r.npr, v.Npr);
    Expect_Values(r.shapes, v.Shape, 3, "PROF");
    EXPECT_EQ(r.wave, 1);
    Expect_Values(r.wave_values, v.Wavelengths, 3, "WAVE");
    EXPECT_EQ(r.geom, 1);
    EXPECT_EQ(r.geometry, v.Geometry);
    // Also compared for the geometries written with 0.0, which must therefore read back as zero
    // and not keep the value of an earlier case.
    EXPECT_FLOAT_EQ(r.geometry_value, static_cast<float>(v.Geometry_Value));
    EXPECT_EQ(r.thrg, 1);
    Expect_Values(r.range, v.Range, 3, "THRG");
    EXPECT_EQ(r.cthm, 1);
    EXPECT_FLOAT_EQ(r.cthm_value, static_cast<float>(v.Cthm_Value));
    EXPECT_EQ(r.rkk, 1);
    EXPECT_FLOAT_EQ(r.rkk_value, static_cast<float>(v.Rkk_Value));
    EXPECT_EQ(r.asym, 1);
    Expect_Values(r.asym_values, v.Asym_Values, 2, "ASYM");
    EXPECT_EQ(r.six_lines, 1);
    // Stops the test before the loop reads two lines that may not be there.
    ASSERT_EQ(r.n_six, 2);
    for (std::size_t line = 0; line < 2; ++line) Expect_Values(r.six[line], v.Uvw[line], 6, "six-number line");
  }
}

}  // namespace
