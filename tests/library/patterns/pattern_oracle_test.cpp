// The readers against an independent reader, xylib: the fixtures and the real measured files of
// Debian's fityk samples give the same points through both.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../../common/installed.h"
#include "pattern_support.h"
#include "patterns/pattern_file.h"

#include <xylib/xylib.h>
// xylib keeps a few objects of its own until the process ends; the leak checker of the
// sanitizer build is told that they are the oracle's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libxy.so"; }

namespace quellix::patterns {
namespace {

using pattern_tests::Fixture;

struct Xy_Points {
  std::vector<double> x;
  std::vector<double> y;
};

// Every block of the file, as xylib reads it, points with a finite abscissa only.
std::vector<Xy_Points> Xylib_Blocks(const std::string& path, const char* format) {
  std::vector<Xy_Points> blocks;
  void* data = xylib_load_file(path.c_str(), format, "");
  if (data == nullptr) return blocks;
  for (int b = 0;; ++b) {
    void* block = xylib_get_block(data, b);
    if (block == nullptr) break;
    Xy_Points points;
    const int rows = xylib_count_rows(block, 2);
    for (int r = 0; r < rows; ++r) {
      const double x = xylib_get_data(block, 1, r);
      if (!std::isfinite(x)) continue;
      points.x.push_back(x);
      points.y.push_back(xylib_get_data(block, 2, r));
    }
    blocks.push_back(points);
    if (b + 1 >= 64) break;
  }
  xylib_free_dataset(data);
  return blocks;
}

struct Oracle_Case {
  std::string path;
  const char* xylib_format;
  const char* mode;
};

TEST(Pattern_Oracle, Readers_Agree_With_Xylib_Point_For_Point) {
  std::vector<Oracle_Case> cases = {
      {Fixture("free.dat"), "riet7", "DEFAULT"},          {Fixture("dmc.dat"), "riet7", "DMC"},
      {Fixture("pattern.uxd"), "uxd", "SOCABIM"},         {Fixture("pattern.udf"), "philips_udf", "PANALYTICAL"},
      {Fixture("pattern.csv"), "csv", "PANALYTICAL"},     {Fixture("pattern.cif"), "pdcif", "CIF"},
      {Fixture("pattern.xrdml"), "xrdml", "PANALYTICAL"}, {Fixture("pattern.xys"), "text", "XYSIGMA"},
  };
  for (const char* sample : {"/usr/share/fityk/samples/SiC_Zn.dat", "/usr/share/fityk/samples/nacl01.dat"}) {
    ASSERT_TRUE(quellix::testing_support::Installed(sample, "fityk"));
    cases.push_back({sample, "text", "XYSIGMA"});
  }
  for (const Oracle_Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::vector<Xy_Points> blocks = Xylib_Blocks(c.path, c.xylib_format);
    ASSERT_FALSE(blocks.empty());
    Diffraction_Pattern p;
    Read_Pattern_File(c.path, p, std::string_view(c.mode));
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
    // xylib gives each scan of an XRDML file as a block of its own: ours is their sum.
    const Xy_Points& first = blocks[0];
    ASSERT_EQ(p.n_points, std::ssize(first.x));
    for (std::size_t i = 0; i < first.x.size(); ++i) {
      double y = 0.0;
      for (const Xy_Points& b : blocks)
        if (i < b.y.size()) y += b.y[i];
      EXPECT_NEAR(p.x[i], first.x[i], 1e-4) << "point " << i;
      EXPECT_NEAR(p.y[i], y, 1e-6 * std::fabs(y) + 1e-4) << "point " << i;
    }
  }
}

TEST(Pattern_Oracle, Fityk_Samples_Have_Their_Published_Point_Counts) {
  const std::pair<const char*, int> samples[] = {{"/usr/share/fityk/samples/SiC_Zn.dat", 4001},
                                                 {"/usr/share/fityk/samples/nacl01.dat", 840}};
  for (const auto& [path, count] : samples) {
    ASSERT_TRUE(quellix::testing_support::Installed(path, "fityk"));
    Diffraction_Pattern p;
    Read_Pattern_File(path, p, std::string_view("XYSIGMA"));
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
    EXPECT_EQ(p.n_points, count) << path;
    EXPECT_FLOAT_EQ(p.sigma[0], std::fabs(p.y[0]));
  }
}

}  // namespace
}  // namespace quellix::patterns
