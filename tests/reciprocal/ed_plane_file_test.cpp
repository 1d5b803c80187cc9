// Electron-diffraction plane file: the three forms of a plane line and their letters, the
// reference-angle register, labels, how blocks close, settings with their fallbacks and
// messages, scaling by the camera constant and the ordering of the planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ed_plane_file.h"
#include "system/units.h"
#include "viewer_model.h"

namespace qsys = quellix::system;
using reciprocal::Viewer_Model;

namespace {

// Reads the text as an ED plane file on unit 26; returns what went to the console.
std::string read_file(const std::string& text) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("ed_planes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                      "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
  std::ofstream(path) << text;
  qsys::Open_Options options;
  options.status = qsys::File_Status::Old;
  options.action = qsys::File_Action::Read;
  EXPECT_EQ(qsys::Open_Unit(26, path.string(), options), 0);
  ::testing::internal::CaptureStdout();
  reciprocal::Read_ED_Plane_File(26);
  std::fflush(stdout);
  const std::string shown = ::testing::internal::GetCapturedStdout();
  qsys::Close_Unit(26);
  std::filesystem::remove(path);
  return shown;
}

}  // namespace

TEST(EDPlaneFile, PlaneLinesInEachFormAndLetter) {
  Viewer_Model = {};
  read_file(
      "! a comment\n"
      "RECIPROCAL_BASES\n"
      "1.25 2.0 90 30 C ! centred net\n"
      "0.3 0.4 75 ! no reference angle\n"
      "0.5 0.6 80 45\n"
      "0.7 0.8 85\n"
      "0.9 1.0 95 P\n"
      "0.45 0.5 70 12 L\n"
      "0.55 0.65 60 20 X\n"
      "end_reciprocal_bases\n");
  ASSERT_EQ(Viewer_Model.N_ED_Planes, 7);
  // The planes end sorted: find each by its reference angle.
  auto find = [](float ref) -> const reciprocal::ED_Plane_Type* {
    for (int i = 0; i < Viewer_Model.N_ED_Planes; ++i)
      if (std::abs(Viewer_Model.ED_Planes[i].Reference_Angle - ref) < 1e-4f) return &Viewer_Model.ED_Planes[i];
    return nullptr;
  };
  const auto* c = find(30.0f);
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->U1_Modulus, 2.5f);
  EXPECT_NEAR(c->U2_Modulus, 2.3585f, 1e-4f);
  EXPECT_NEAR(c->Angle, 57.99f, 1e-2f);
  EXPECT_EQ(c->Centring, 'P');
  // Without reference angles the register runs on from the last one given: 40 (after 30),
  // 45 given, 55, 65 (the letter of "0.9 1.0 95 P" stands where a number is expected).
  ASSERT_NE(find(40.0f), nullptr);
  EXPECT_FLOAT_EQ(find(40.0f)->U1_Modulus, 0.3f);
  ASSERT_NE(find(55.0f), nullptr);
  EXPECT_FLOAT_EQ(find(55.0f)->U1_Modulus, 0.7f);
  ASSERT_NE(find(65.0f), nullptr);
  EXPECT_FLOAT_EQ(find(65.0f)->U1_Modulus, 0.9f);
  EXPECT_EQ(find(65.0f)->Centring, 'P');
  const auto* l = find(12.0f);
  ASSERT_NE(l, nullptr);
  EXPECT_FLOAT_EQ(l->U1_Modulus, 0.9f);
  EXPECT_FLOAT_EQ(l->U2_Modulus, 0.5f);
  EXPECT_EQ(l->Centring, 'P');
  const auto* x = find(20.0f);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Centring, 'X');
  EXPECT_EQ(x->U1_Modulus, 0.0f);
  for (int i = 0; i < Viewer_Model.N_ED_Planes; ++i) EXPECT_TRUE(Viewer_Model.ED_Planes[i].Shown);
  // Labels move with their planes.
  for (int i = 0; i < Viewer_Model.N_ED_Planes; ++i) {
    const auto& plane = Viewer_Model.ED_Planes[i];
    const std::string& label = Viewer_Model.ED_Plane_Labels[i];
    if (plane.Reference_Angle == 30.0f) {
      EXPECT_EQ(label, " centred net");
    } else if (plane.Reference_Angle == 40.0f) {
      EXPECT_EQ(label, " no reference angle");
    } else if (plane.Reference_Angle == 45.0f) {
      EXPECT_EQ(label, " Input plane number:   3");
    }
  }
}

TEST(EDPlaneFile, RegisterStartsAtZeroAndAScaledSortedList) {
  Viewer_Model = {};
  read_file(
      "camera_constant 2.0\n"
      "reciprocal_bases\n"
      "2.0 1.0 90 ! first\n"
      "1.5 3.0 90 ! second\n"
      "1.5 2.0 90 ! third\n");
  ASSERT_EQ(Viewer_Model.N_ED_Planes, 3);  // the block ends with the file
  const float expected[3][3] = {{3.0f, 4.0f, 20.0f}, {3.0f, 6.0f, 10.0f}, {4.0f, 2.0f, 0.0f}};
  const char* labels[3] = {" third", " second", " first"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Viewer_Model.ED_Planes[i].U1_Modulus, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(Viewer_Model.ED_Planes[i].U2_Modulus, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(Viewer_Model.ED_Planes[i].Reference_Angle, expected[i][2]) << i;
    EXPECT_EQ(Viewer_Model.ED_Plane_Labels[i], labels[i]);
  }
  // A later file without a block keeps the planes as they are: they are not scaled again.
  read_file("camera_constant 3.0\n");
  EXPECT_EQ(Viewer_Model.N_ED_Planes, 3);
  EXPECT_FLOAT_EQ(Viewer_Model.ED_Planes[0].U1_Modulus, 3.0f);
  EXPECT_FLOAT_EQ(Viewer_Model.Camera_Constant, 3.0f);
}

TEST(EDPlaneFile, SettingsTheirFallbacksAndTheLineThatClosesABlock) {
  Viewer_Model = {};
  const std::string shown = read_file(
      "  MAX_UNINDEXED 4\n"
      "angular_tolerance abc\n"
      "reciprocal_length_tolerance 0.01\n"
      "camera_constant x\n"
      "reciprocal_bases\n"
      "1.0 1.0 90 0\n"
      "max_unindexed 9\n"
      "reciprocal_bases\n"
      "1.0 2.0 60\n"
      "end_reciprocal_bases\n"
      "end_reciprocal_bases\n"
      "max_unindexed 7\n");
  EXPECT_EQ(Viewer_Model.Max_Unindexed, 4);  // the line after the block is consumed by it
  EXPECT_FLOAT_EQ(Viewer_Model.Angular_Tolerance, 3.0f);
  EXPECT_FLOAT_EQ(Viewer_Model.Reciprocal_Length_Tolerance, 0.01f);
  EXPECT_FLOAT_EQ(Viewer_Model.Camera_Constant, 1.0f);
  EXPECT_EQ(shown,
            " => Error reading angular_tolerance, line-> angular_tolerance abc\n"
            " => Error reading camera_constant, line-> camera_constant x\n");
  // The second block starts again at plane 1.
  ASSERT_EQ(Viewer_Model.N_ED_Planes, 1);
  EXPECT_FLOAT_EQ(Viewer_Model.ED_Planes[0].U2_Modulus, 2.0f);
  EXPECT_FLOAT_EQ(Viewer_Model.ED_Planes[0].Reference_Angle, 0.0f);
}

// A '/' ends a line's numbers: "3/2" was read as 3, and "1.0 1/2 90 10" as a plane with u2 1
// and no basis. A setting so written takes its fallback, a plane line closes the block.
TEST(EDPlaneFile, ASlashBeforeANumberIsNoValue) {
  struct Case {
    const char* file;
    const char* shown;
    float camera_constant, angular_tolerance;
    int planes;
  };
  const Case cases[] = {
      {"camera_constant 3/2\n", " => Error reading camera_constant: a '/' ends its value, line-> camera_constant 3/2\n",
       1.0f, 3.0f, 0},
      {"angular_tolerance 5 / 2\n",
       " => Error reading angular_tolerance: a '/' ends its value, line-> angular_tolerance 5 / 2\n", 1.0f, 3.0f, 0},
      {"reciprocal_bases\n1.0 2.0 90 0\n1.0 1/2 90 10 ! cut\n1.5 2.0 80 20\n",
       " => Error reading a plane line: a '/' ends its numbers, line-> 1.0 1/2 90 10 ! cut\n", 1.0f, 3.0f, 1},
      // A '/' in the label, or one with no number after it, is no fault.
      {"reciprocal_bases\n1.0 2.0 90 0 ! a/2\n1.5 2.0 80 20 /\n", "", 1.0f, 3.0f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Viewer_Model = {};
    Viewer_Model.Camera_Constant = 1.0f;
    Viewer_Model.Angular_Tolerance = 3.0f;
    EXPECT_EQ(read_file(c.file), c.shown);
    EXPECT_FLOAT_EQ(Viewer_Model.Camera_Constant, c.camera_constant);
    EXPECT_FLOAT_EQ(Viewer_Model.Angular_Tolerance, c.angular_tolerance);
    EXPECT_EQ(Viewer_Model.N_ED_Planes, c.planes);
  }
}

// The angle between u1 and u2 is a direction: 200 or -30 draw a net (the mirror images of those of
// 160 and 30), but u1 and u2 along one line, at 0 or 180 modulo 360, span no plane. Such a line
// closes the block with its message, where its net was drawn with no spot.
TEST(EDPlaneFile, AnAngleOfNoPlaneClosesTheBlock) {
  struct Case {
    const char* plane;
    bool refused;
  };
  const Case cases[] = {
      {"1.0 2.0 180 10", true},    {"1.0 2.0 0 10", true},      {"1.0 2.0 540 10", true},
      {"1.0 2.0 -360 10 L", true}, {"1.0 0 0 10 C", true},      {"1.0 2.0 200 10", false},
      {"1.0 2.0 -30 10", false},   {"1.0 2.0 450 10 P", false}, {"1.0 2.0 0 10 X", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    Viewer_Model = {};
    Viewer_Model.Camera_Constant = 1.0f;
    const std::string shown =
        read_file(std::string("reciprocal_bases\n1.0 2.0 90 0\n") + c.plane + "\n1.5 2.0 80 20\n");
    EXPECT_EQ(shown, c.refused ? std::string(" => Error reading a plane line: u1 and u2 along one line span no plane, "
                                             "line-> ") +
                                     c.plane + "\n"
                               : std::string());
    EXPECT_EQ(Viewer_Model.N_ED_Planes, c.refused ? 1 : 3);
  }
}

TEST(EDPlaneFile, ABlockHoldsAtMostFortyPlanes) {
  Viewer_Model = {};
  std::string text = "reciprocal_bases\n";
  for (int i = 0; i < 42; ++i) text += std::to_string(1.0 + 0.01 * i) + " 1.0 90\n";
  text += "max_unindexed 5\n";
  read_file(text);
  EXPECT_EQ(Viewer_Model.N_ED_Planes, 40);
  EXPECT_EQ(Viewer_Model.Max_Unindexed, 5);
  EXPECT_FLOAT_EQ(Viewer_Model.ED_Planes[39].U1_Modulus, 1.39f);
  EXPECT_FLOAT_EQ(Viewer_Model.ED_Planes[39].Reference_Angle, 390.0f);
}
