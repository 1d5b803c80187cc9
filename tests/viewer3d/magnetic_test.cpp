// Magnetic moments of the images of a magnetic atom in every cell, their envelopes and the
// listing of the moments.
#include <gtest/gtest.h>

#include <cmath>

#include "magnetic.h"
#include "moment_list.h"
#include "scene_geometry.h"

namespace orrimex {
namespace {

// Checks the moments computed for the images of a magnetic atom, the envelope drawn round them and
// their text listing. The tests share the viewer's global scene, so it is reset before and after
// each one. Setup describes the lattice, propagation vectors and operators, atoms are then added,
// and a moment is asked for by image, cell and Fourier line. The order matters, because an atom is
// refused while there is no magnetic description.
class Magnetic : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Scene(); }
  void TearDown() override { Reset_Scene(); }
  // One operator set per operator, the given moment texts.
  static void Setup(char lattice, std::vector<Vec3f> k, std::vector<std::string> ops, std::vector<std::string> msyms) {
    // The moment texts are nested by operator and then by operator set, so each text becomes a
    // list of one entry to agree with the set count of 1 passed below.
    std::vector<std::vector<std::string>> m;
    for (auto& t : msyms) m.push_back({t});
    Set_Magnetic_Description(lattice, k, ops, m, int(k.size()), int(ops.size()), 1);
  }
  // k counts from 1, so the default picks the first vector given to Setup. The phase is in turns:
  // 0.5 reverses a real moment.
  static Fourier_Component Line(std::array<std::complex<float>, 3> Sk, float phase = 0, int k = 1) {
    Fourier_Component f;
    f.k_index = k;
    f.Sk = Sk;
    f.phase = phase;
    f.colour = {1, 0, 0, 1};
    return f;
  }
};

void Expect_Moment(const Vec3f& m, const Vec3f& e, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i], e[i], 1e-5f) << what << " component " << i;
}

// A cell R multiplies the component by exp(-2 pi i k.R): k = (1/2,0,0) with i = -1 gives half a
// turn and so -1. The C centring moves image 2 by (1/2,1/2,0), where k.t = 1/4 turns the real
// component into a purely imaginary one, whose real part is zero.
TEST_F(Magnetic, MomentsOfPropagationVectorsOperatorsAndCentrings) {
  struct Case {
    const char* what;
    char lattice;
    Vec3f k;
    std::vector<std::string> ops, msyms;
    Vec3f position;
    int image;
    quellix::Vec3i R;
    Vec3f expected;
  } cases[] = {
      {"k = 0 in any cell", 'P', {0, 0, 0}, {"x,y,z"}, {"u,v,w,0.0"}, {0.1f, 0.2f, 0.3f}, 1, {3, -1, 2}, {1, 0, 0}},
      {"k = (1/2,0,0), even i", 'P', {0.5f, 0, 0}, {"x,y,z"}, {"u,v,w,0.0"}, {0, 0, 0}, 1, {2, 1, 0}, {1, 0, 0}},
      {"k = (1/2,0,0), odd i", 'P', {0.5f, 0, 0}, {"x,y,z"}, {"u,v,w,0.0"}, {0, 0, 0}, 1, {-1, 0, 5}, {-1, 0, 0}},
      {"C centring: phase -i, no moment",
       'C',
       {0.5f, 0, 0},
       {"x,y,z"},
       {"u,v,w,0.0"},
       {0, 0, 0},
       2,
       {0, 0, 0},
       {0, 0, 0}},
      {"C centring, first image", 'C', {0.5f, 0, 0}, {"x,y,z"}, {"u,v,w,0.0"}, {0, 0, 0}, 1, {0, 0, 0}, {1, 0, 0}},
      {"-u,-v,-w reverses",
       'P',
       {0, 0, 0},
       {"x,y,z", "-x,-y,-z"},
       {"u,v,w,0.0", "-u,-v,-w,0.0"},
       {0.1f, 0.2f, 0.3f},
       2,
       {0, 0, 0},
       {-1, 0, 0}},
      {"u,v,w,0.5 reverses by the phase",
       'P',
       {0, 0, 0},
       {"x,y,z", "-x,-y,-z"},
       {"u,v,w,0.0", "u,v,w,0.5"},
       {0.1f, 0.2f, 0.3f},
       2,
       {0, 0, 0},
       {-1, 0, 0}},
  };
  // Atoms are appended to Scene_Mag_Atoms, so without the reset index 0 would still hold the atom
  // of the first case.
  for (const auto& c : cases) {
    Reset_Scene();
    Setup(c.lattice, {c.k}, c.ops, c.msyms);
    ASSERT_TRUE(Add_Magnetic_Atom("Fe1", "Fe", c.position, {Line({1, 0, 0})}, 1, false, false)) << c.what;
    Expect_Moment(Compute_Image_Moment(Scene_Mag_Atoms[0], c.image, c.R, 1), c.expected, c.what);
  }
}

// Reducing x = 1.25 to 0.25 takes off one cell, and the phase must take up k.1 = 0.5 for it: 0.1 -
// 0.5 = -0.4.
TEST_F(Magnetic, ReducedPositionShiftsThePhase) {
  Setup('P', {{0.5f, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"});
  ASSERT_TRUE(Add_Magnetic_Atom("Fe1", "Fe", {1.25f, 0, 0}, {Line({1, 0, 0}, 0.1f)}, 1, false, false));
  const auto& a = Scene_Mag_Atoms[0];
  EXPECT_NEAR(a.position[0], 0.25f, 1e-6f);
  EXPECT_NEAR(a.fourier[0].phase, 0.1f - 0.5f, 1e-6f);
  // The moment at the site is the one the given position had in the cell one along.
  Setup('P', {{0.5f, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"});
  // There is no reset since Fe1 was added, so Fe1 stays at index 0 and Fe2 goes to index 1.
  ASSERT_TRUE(Add_Magnetic_Atom("Fe2", "Fe", {0.25f, 0, 0}, {Line({1, 0, 0}, 0.1f)}, 1, false, false));
  // Fe1 in cell 1 has the half turn of k.R and its stored -0.4, together 0.1 of a turn, which is
  // the phase Fe2 has in cell 0.
  Expect_Moment(Compute_Image_Moment(Scene_Mag_Atoms[0], 1, {1, 0, 0}, 1),
                Compute_Image_Moment(Scene_Mag_Atoms[1], 1, {0, 0, 0}, 1), "shifted");
}

TEST_F(Magnetic, HelixKeepsItsLengthAndItsEnvelopeIsHalfTheScale) {
  Set_Cell(4, 4, 4, 90, 90, 90);
  Setup('P', {{0, 0, 0.1f}}, {"x,y,z"}, {"u,v,w,0.0"});
  Envelope_Options envelope;
  envelope.envelope = true;
  // Sk = (1, i, 0) has real and imaginary parts of equal length at right angles, so its real part
  // after any phase a is (cos a, sin a, 0), of length 1.
  ASSERT_TRUE(Add_Magnetic_Atom("Fe1", "Fe", {0, 0, 0},
                                {Line({std::complex<float>(1, 0), std::complex<float>(0, 1), 0})}, 3, false, false,
                                envelope));
  const auto& a = Scene_Mag_Atoms[0];
  // With k = 0.1 along c the helix repeats after ten cells; the eleven from -3 to 7 cover a full
  // turn and negative indices.
  for (int k = -3; k <= 7; ++k) {
    const Vec3f m = Compute_Image_Moment(a, 1, {0, 0, k}, 1);
    EXPECT_NEAR(std::hypot(m[0], m[1]), 1.0f, 1e-5f) << k;
    EXPECT_NEAR(m[2], 0.0f, 1e-6f);
  }
  // The moment turns by 36 degrees from one cell to the next along c.
  const Vec3f m0 = Compute_Image_Moment(a, 1, {0, 0, 0}, 1), m1 = Compute_Image_Moment(a, 1, {0, 0, 1}, 1);
  // Both moments have length 1, so their dot product is the cosine of the angle between them: 0.1
  // of a turn is 0.2 pi, about 0.809.
  EXPECT_NEAR(m0[0] * m1[0] + m0[1] * m1[1], std::cos(0.2f * float(M_PI)), 1e-5f);
  // Steps of 45 degrees go once round, and the last point falls on the first. The scale 3 gives
  // the radius 1.5.
  for (int i = 0; i <= 8; ++i) {
    const Vec3f e = Envelope_Point(a, 1, float(i) * float(M_PI) / 4);
    EXPECT_NEAR(std::hypot(e[0], e[1]), 0.5f * 3, 1e-5f) << i;
    EXPECT_NEAR(e[2], 0.0f, 1e-6f);
  }
  EXPECT_EQ(a.envelope_colour, (Colour{1, 0, 0, 0.5f}));
  EXPECT_EQ(Magnetic_List_Count(a), 2);
}

TEST_F(Magnetic, ComponentsOutsideTheSetupAreLeftOutAndNoSetupAddsNothing) {
  EXPECT_FALSE(Add_Magnetic_Atom("Fe1", "Fe", {0, 0, 0}, {Line({1, 0, 0})}, 1, false, false));
  EXPECT_TRUE(Scene_Mag_Atoms.empty());
  Setup('P', {{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"});
  // Setup gives one propagation vector and one operator set, so vector 2 here and set 3 below have
  // nothing to refer to.
  auto bad_k = Line({1, 0, 0}, 0, 2);
  auto bad_set = Line({1, 0, 0});
  bad_set.operator_set = 3;
  ASSERT_TRUE(Add_Magnetic_Atom("Fe1", "Fe", {0, 0, 0}, {bad_k, Line({0, 1, 0}), bad_set}, 1, false, false));
  ASSERT_EQ(Scene_Mag_Atoms[0].fourier.size(), 1u);
  Expect_Moment(Compute_Image_Moment(Scene_Mag_Atoms[0], 1, {0, 0, 0}, 1), {0, 1, 0}, "kept line");
  // A line or image number past the end gives a zero moment instead of an access outside the
  // lists.
  Expect_Moment(Compute_Image_Moment(Scene_Mag_Atoms[0], 1, {0, 0, 0}, 2), {0, 0, 0}, "no line 2");
  Expect_Moment(Compute_Image_Moment(Scene_Mag_Atoms[0], 5, {0, 0, 0}, 1), {0, 0, 0}, "no image 5");
}

TEST_F(Magnetic, MomentListing) {
  EXPECT_EQ(Moment_List_Lines(), std::vector<std::string>{"No moments found"});
  Set_Cell(4, 4, 4, 90, 90, 90);
  // Both limits of the box belong to it, so an atom at the origin is listed at all eight corners.
  Set_Box_Limits(0, 1, 0, 1, 0, 1);
  Setup('P', {{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"});
  ASSERT_TRUE(Add_Magnetic_Atom("Fe1", "Fe", {0, 0, 0}, {Line({2, 0, 0})}, 1, false, false));
  const auto lines = Moment_List_Lines();
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0], " Magnetic lattice type : P");
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], " Magnetic k-vectors :");
  EXPECT_EQ(lines[3], "   0.000   0.000   0.000");
  EXPECT_EQ(lines[5], " Symmetry operations :");
  // Operator and moment texts are padded to 80 characters: 5 + 75 here, 9 + 71 on the next line.
  EXPECT_EQ(lines[6], "SYMM " + std::string("x,y,z") + std::string(75, ' '));
  EXPECT_EQ(lines[7], "u,v,w,0.0" + std::string(71, ' '));
  EXPECT_EQ(lines[9], "Atom : Fe1       Fe");
  EXPECT_EQ(lines[10], std::string(84, '-'));
  EXPECT_EQ(lines[12], "    0.000    0.000    0.000");
  // The eight corners of the box, x outermost: (0,0,0), (0,0,1), (0,1,0), ...
  const std::string t000 = std::string(30, ' ') + "(   0,   0,   0)" + std::string(64, ' ');
  const std::string t001 = std::string(30, ' ') + "(   0,   0,   1)" + std::string(64, ' ');
  EXPECT_EQ(lines[13], t000);
  // The first 46 columns, taken up by the cell in the line above, are left blank here.
  EXPECT_EQ(lines[14], std::string(46, ' ') + "    1    1    2.000    0.000    0.000");
  EXPECT_EQ(lines[15], std::string(56, ' ') + std::string(36, '-'));
  // Below the rule come the summed components and a fourth number, equal here to the length of
  // (2,0,0). The rule spans these four columns of nine characters.
  EXPECT_EQ(lines[16], std::string(56, ' ') + "    2.000    0.000    0.000    2.000");
  EXPECT_EQ(lines[17], t001);
  // Thirteen heading lines, then four per corner: the cell, its one Fourier line, the rule and the
  // sum.
  EXPECT_EQ(lines.size(), 13u + 8u * 4u);
}

}  // namespace
}  // namespace orrimex
