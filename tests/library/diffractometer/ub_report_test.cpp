// The UB-matrix report: cells deduced from UB, its inverse and the axis angles, read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diffractometer/diffractometer_geometry.h"
#include "diffractometer/ub_matrix_report.h"
#include "metrics/cell.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::diffractometer;
namespace qs = quellix::system;

namespace {

// Feeds UB matrices to the report writer and checks what comes back, once as text and once as
// numbers. Report sends the text through unit 61 to a temporary file, closes it, reopens it for
// reading and collects records until the read status is non-zero, then deletes it. The first test
// compares those lines exactly with a fixed listing. The second skips the file and takes the two
// cells through output arrays, starting from a matrix built from a known cell.
std::vector<std::string> Report(const Mat3f& ub) {
  const std::string path = (std::filesystem::temp_directory_path() / "tv_ub_report.txt").string();
  qs::Open_Unit(61, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Write_UB_Matrix_Info(ub, 61);
  qs::Close_Unit(61);
  qs::Open_Unit(61, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  std::string line;
  while (qs::Read_Record(61, line) == 0) lines.push_back(line);
  qs::Close_Unit(61);
  std::filesystem::remove(path);
  return lines;
}

}  // namespace

// An identity matrix makes every number known in advance: both cells have unit edges and right
// angles, the inverse is the identity again, and each reciprocal axis lies on its own
// diffractometer axis, giving 0 on the diagonal and 90 elsewhere.
TEST(UBReport, IdentityGivesUnitCellAndAxisAngles) {
  const Mat3f id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const std::vector<std::string> want = {
      "",
      " => Parameters deduced from the UB matrix ",
      " => Direct     cell dimensions:      1.00000     1.00000     1.00000      90.0000  90.0000  90.0000",
      " => Reciprocal cell dimensions:   1.00000000  1.00000000  1.00000000      90.0000  90.0000  90.0000",
      "",
      " =>  Inverse of UB-Matrix ",
      "",
      "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)",
      "          H    1.00000000    0.00000000    0.00000000",
      "          K    0.00000000    1.00000000    0.00000000",
      "          L    0.00000000    0.00000000    1.00000000",
      "",
      "    With all diffractometer angles set to 0, the angles between the ",
      "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...",
      "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)",
      "    (A*-Y  B*-Y  C*-Y)  (     90.0000      0.0000     90.0000)",
      "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)",
  };
  std::vector<std::string> got = Report(id);
  // The sizes must match before the loop, which indexes got by the length of want.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i;
}

TEST(UBReport, CellsOfAnOrientationComeBackWithoutAUnit) {
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters(Vec3f{5.1f, 6.2f, 7.3f}, Vec3f{81.5f, 97.2f, 103.4f}, cell);
  Mat3f ub{};
  bool ok = false;
  std::string message;
  Calc_UB_From_Two_Reflections(1.1f, cell, Vec3f{1, 2, -1}, Vec3f{2, 0, 1}, 30.0f, ub, ok, message);
  ASSERT_TRUE(ok);
  std::array<float, 6> dir{}, rec{};
  Write_UB_Matrix_Info(ub, std::nullopt, &dir, &rec);
  const float want_dir[6] = {5.1f, 6.2f, 7.3f, 81.5f, 97.2f, 103.4f};
  // Elements 0 to 2 are lengths and 3 to 5 angles in degrees, which get a tolerance ten times
  // wider.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(dir[i], want_dir[i], i < 3 ? 2e-4f : 2e-3f) << i;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(rec[i], cell.Rec_Lengths[i], 1e-6f);
    EXPECT_NEAR(rec[i + 3], cell.Rec_Angles[i], 2e-3f);
  }
}
