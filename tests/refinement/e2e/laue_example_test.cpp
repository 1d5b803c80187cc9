// The shipped Laue example end to end (scripts/examples/make_laue_example.py: rock-salt neutron Laue
// intensities calculated independently of the suite): tarncon reads the raw intensities, refines
// scale and extinction to a near-perfect fit, lists the reflections with their corrections and
// writes the correction file, whose flux and efficiency columns follow the models the data were
// made with; broken raw files stop the run with their message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

class Laue_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_laue_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path examples = e2e::Examples_Folder();
    fs::copy_file(examples / "laue_nacl.pcr", dir_ / "laue_nacl.pcr");
    fs::copy_file(examples / "laue_nacl_1.hkl", dir_ / "laue_nacl_1.hkl");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// x(l) of the flux model on [0.8, 3.2] normalised at 1.5, as the example was made.
double Flux_Of(double lambda) {
  const auto x = [](double l) { return 2.0 * (l - 2.0) / 2.4; };
  return std::exp(-0.3 * (x(lambda) - x(1.5)));
}

TEST_F(Laue_Run, The_Rock_Salt_Example_Refines_And_Writes_Its_Listing_And_Correction_File) {
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"laue_nacl"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string out = e2e::Read(dir_ / "laue_nacl.out");
  const std::string sum = e2e::Read(dir_ / "laue_nacl.sum");
  EXPECT_NE(out.find(" => Reading Laue (or monochromatic) raw intensity data:"), std::string::npos);
  EXPECT_NE(out.find("   1   0   0) with intensity:       50.00(        5.00)  of set  1 is forbidden (excluded)"),
            std::string::npos);
  EXPECT_NE(out.find("    because it is outside then considered wavelength range. Observed Lambda = 3.50000"),
            std::string::npos);
  EXPECT_NE(out.find(" => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"), std::string::npos);
  for (const std::string* text : {&out, &sum}) {
    const std::size_t at = text->find(" =>    RF2 -factor : ");
    ASSERT_NE(at, std::string::npos);
    const double rf2 = std::stod(text->substr(at + 21, 10));
    EXPECT_LT(rf2, 1.0) << "RF2 in percent";
    EXPECT_NE(text->find("     R-Factors and Chi2 for Integrated Intensity Pattern #  1"), std::string::npos);
  }
  // The obliquity of each observation (h, k, l, lambda) from the raw file.
  std::map<std::pair<int, long>, double> beta;
  {
    std::istringstream raw(e2e::Read(dir_ / "laue_nacl_1.hkl"));
    std::string line;
    std::getline(raw, line);
    while (std::getline(raw, line)) {
      if (line.empty() || line[0] == '!') continue;
      std::istringstream in(line);
      int h, k, l;
      double I, s, i7, d, i9, b, lam;
      if (!(in >> h >> k >> l >> I >> s >> i7 >> d >> i9 >> b >> lam)) break;
      beta[{h * h + k * k + l * l, std::lround(lam * 1e4)}] = b;
    }
  }
  std::istringstream corr(e2e::Read(dir_ / "correction_file.inf"));
  std::string line;
  ASSERT_TRUE(std::getline(corr, line));
  EXPECT_EQ(line, "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  int records = 0;
  double previous = 0.0;
  while (std::getline(corr, line)) {
    std::istringstream in(line);
    int h, k, l;
    double lam, flux, absorption, eff, ext;
    ASSERT_TRUE(static_cast<bool>(in >> h >> k >> l >> lam >> flux >> absorption >> eff >> ext)) << line;
    ++records;
    EXPECT_GE(lam, previous) << "records by increasing wavelength";
    previous = lam;
    EXPECT_NEAR(flux, Flux_Of(lam), 2e-5) << line;
    EXPECT_EQ(absorption, 1.0);
    const auto b = beta.find({h * h + k * k + l * l, std::lround(lam * 1e4)});
    ASSERT_NE(b, beta.end()) << line;
    EXPECT_NEAR(eff, 1.0 / std::cos(b->second * 3.14159265358979 / 180.0), 2e-4) << line;
    EXPECT_GT(ext, 0.0);
    EXPECT_LE(ext, 1.0);
  }
  EXPECT_EQ(records, 16);  // every accepted observation, the two excluded ones have none
  const std::string hist = e2e::Read(dir_ / "exp_wavelength_histogram.dat");
  EXPECT_EQ(hist.substr(0, 74), "     0.80000     0.02424     3.20000  !  Histogram of observed wavelengths");
}

TEST_F(Laue_Run, Broken_Raw_Files_Stop_The_Run_With_Their_Message) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"title only\n", "Zero reflections!!"},
      {"title\n   1   1   1  10.0  1.0  0.0  3.2563  0.0  0.0  1.0  0.0  0.0\n 300   0   0  1 1 0 0.01 0 0 1 0 0\n",
       "Reflection indices outside -128..127"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    e2e::Write(dir_ / "laue_nacl_1.hkl", c.text);
    EXPECT_NE(e2e::Run_Tarncon(dir_, {"laue_nacl"}), 0);
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
  }
}

}  // namespace
