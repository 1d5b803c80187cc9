// Scenes drawn by the viewer into the kit's GL target under Mesa's software renderer: each
// atom's colour at the pixel where the square viewport and the orthographic volume put it,
// nearer atoms in front, hidden atoms absent. A PNG of each frame is kept in the build folder.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "../../kit/kit_fixture.h"
#include "atoms.h"
#include "bonds.h"
#include "polyhedra.h"
#include "element_table.h"
#include "magnetic.h"
#include "opengl.h"
#include "pictures.h"
#include "primitives.h"
#include "scene_drawing.h"
#include "scene_geometry.h"

namespace orrimex {
namespace {

namespace kt = kit::testing;

class Scene_Render : public kit_test::Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    Reset_Scene();
    Open_Main(300, 200);
    kit::WindowOpenChild(window_, {.Flags = 7, .Width = 260, .Height = 220, .Title = "3D View"});
    kt::Idle(50);
    kit::WglSelect(1, window_, 2);
    ASSERT_TRUE(kit::Wgl_Ready());
    Init_GL_View();
  }
  void TearDown() override {
    kit::WglSelect(0);
    Reset_Scene();
    Kit_Test::TearDown();
  }
  // Window pixel (from the top left) of a Cartesian point with the identity orientation.
  std::array<int, 2> Project(const Vec3f& p) const {
    const int w = kit::Wgl_Width(), h = kit::Wgl_Height();
    const int big = std::max(w, h), small = std::min(w, h);
    const double s = View_Zoom * Scene_Extent;
    const double vx = View_Pan[0], vy = View_Pan[1] + (small - big) / 2;
    const double gx = vx + ((p[0] - Scene_Centre[0]) / s + 1) / 2 * big;
    const double gy = vy + ((p[1] - Scene_Centre[1]) / s + 1) / 2 * big;
    return {static_cast<int>(gx), static_cast<int>(h - gy)};
  }
  // The lit colour of a sphere where its normal makes cos = 0.8 with the light: diffuse 0.9,
  // lamp ambient 0.05 and the default scene ambient 0.2; the highlight has died away there.
  void Expect_Colour_At(const Vec3f& centre, float sphere_radius, const Colour& colour, const char* what) {
    const auto px = Project({centre[0] + 0.6f * sphere_radius, centre[1], centre[2]});
    const int rgb = kt::Pixel(window_, px[0], px[1]);
    const int got[3] = {rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[k], std::min(1.0f, colour[k] * 0.97f) * 255, 40) << what << " channel " << k;
  }
  void Save(const std::string& name) { kit::IGrSaveImage(name + ".png"); }
  int window_ = 0;
};

void Make_NaCl() {
  Set_Cell(5.64f, 5.64f, 5.64f, 90, 90, 90);
  Set_Group_From_Symbol("F m -3 m");
  Add_Atom("Na1", "Na", {0, 0, 0}, 2.0f, false);
  Add_Atom("Cl1", "Cl", {0.5f, 0.5f, 0.5f}, 2.0f, false);
}

TEST_F(Scene_Render, NaClShowsTheNearestAtomOfEachColumn) {
  Make_NaCl();
  Draw_Scene();
  Save("viewer3d_nacl");
  const float r = 0.6f;  // sphere primitive 0.3 scaled by the radius 2
  // Along c the column at (1/2, 1/2) ends in Na at z = 1, the one at (0, 1/2) in Cl.
  Expect_Colour_At(Frac_To_Cart({0.5f, 0.5f, 1}), r, Element_Colour("Na"), "Na column");
  Expect_Colour_At(Frac_To_Cart({0, 0.5f, 1}), r, Element_Colour("Cl"), "Cl column");
  Expect_Colour_At(Frac_To_Cart({0.5f, 0, 1}), r, Element_Colour("Cl"), "Cl column b");
  // Between the columns the background shows.
  const auto bg = Project(Frac_To_Cart({0.25f, 0.25f, 0.5f}));
  EXPECT_EQ(kt::Pixel(window_, bg[0], bg[1]) & 255, static_cast<int>(0.9f * 255 + 0.5f) & 255);
}

TEST_F(Scene_Render, HiddenAtomsUncoverWhatLiesBehind) {
  Make_NaCl();
  Atom_Changes hide;
  hide.hidden = true;
  Modify_Atom(1, hide);  // Na hidden: the Cl at z = 1/2 shows in the Na column
  Draw_Scene();
  Save("viewer3d_nacl_hidden");
  Expect_Colour_At(Frac_To_Cart({0.5f, 0.5f, 0.5f}), 0.6f, Element_Colour("Cl"), "Cl behind");
}

TEST_F(Scene_Render, FastPrimitivesAndAHexagonalCellKeepTheColours) {
  Set_Cell(3.0f, 3.0f, 5.0f, 90, 90, 120);
  Set_Group_From_Symbol("P 63/m m c");
  Add_Atom("Mg1", "Mg", {1.0f / 3, 2.0f / 3, 0.25f}, 2.0f, false);
  Set_Fast_Primitives();
  Draw_Scene();
  Save("viewer3d_hexagonal_fast");
  // The image at (1/3, 2/3, 1/4) and its partner at (2/3, 1/3, 3/4) are the only atoms of their
  // columns.
  Expect_Colour_At(Frac_To_Cart({1.0f / 3, 2.0f / 3, 0.25f}), 0.6f, Element_Colour("Mg"), "Mg 1");
  Expect_Colour_At(Frac_To_Cart({2.0f / 3, 1.0f / 3, 0.75f}), 0.6f, Element_Colour("Mg"), "Mg 2");
  Set_Detailed_Primitives();
}

TEST_F(Scene_Render, RutileOctahedraCoverTheirCentres) {
  Set_Cell(4.594f, 4.594f, 2.959f, 90, 90, 90);
  Set_Group_From_Symbol("P 42/m n m");
  Add_Atom("Ti1", "Ti", {0, 0, 0}, 1.0f, false);
  Add_Atom("O1", "O", {0.3053f, 0.3053f, 0}, 1.0f, false);
  Conn_Search_Distance = 2.1f;
  Add_Bond_By_Species("Ti", "O", 1.8f, 2.1f, 1, false);
  Draw_Scene();
  // Before the polyhedra the Ti at the cell centre is seen (as the top of its column).
  Expect_Colour_At(Frac_To_Cart({0.5f, 0.5f, 0.5f}), 0.3f, Element_Colour("Ti"), "Ti");
  Add_Polyhedron("Ti1", false, Colour{0, 0, 1, 1});
  Draw_Scene();
  Save("viewer3d_rutile_octahedra");
  // The octahedron's upper faces lie in front of the sphere.
  const auto px = Project(Frac_To_Cart({0.5f, 0.5f, 0.5f}));
  const int rgb = kt::Pixel(window_, px[0] + 3, px[1] + 3);
  const int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
  EXPECT_GT(b, r + 30);
  EXPECT_GT(b, g + 30);
}

TEST_F(Scene_Render, MultipleCellsDrawAnEdgePerLatticeTranslation) {
  Set_Cell(4, 4, 4, 90, 90, 90);
  Add_Atom("C1", "C", {0.5f, 0.5f, 0.5f}, 1.0f, false);
  Set_Box_Limits(0, 2, 0, 1, 0, 1);
  auto darkest_near = [&](const Vec3f& p) {
    const auto px = Project(p);
    int best = 255;
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy) best = std::min(best, kt::Pixel(window_, px[0] + dx, px[1] + dy) & 255);
    return best;
  };
  Draw_Scene();
  EXPECT_GT(darkest_near(Frac_To_Cart({1.5f, 0, 1})), 200);  // one cell at the origin only
  Scene_Cell->multiple = true;
  Draw_Scene();
  Save("viewer3d_multiple_cells");
  EXPECT_LT(darkest_near(Frac_To_Cart({1.5f, 0, 1})), 180);  // the edge of the second cell
}

TEST_F(Scene_Render, DeletedAtomsLeaveTheFrameAndReleaseTheirLists) {
  Make_NaCl();
  Draw_Scene();
  const unsigned na_list = Scene_Atoms[0].display_list;
  ASSERT_TRUE(glIsList(na_list));
  Delete_Atom(1);
  Draw_Scene();
  EXPECT_FALSE(glIsList(na_list));
  // The Na column now shows the Cl behind it.
  Expect_Colour_At(Frac_To_Cart({0.5f, 0.5f, 0.5f}), 0.6f, Element_Colour("Cl"), "Cl after delete");
  Delete_All_Atoms();
  Draw_Scene();
  const auto px = Project(Frac_To_Cart({0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(kt::Pixel(window_, px[0], px[1]) & 255, static_cast<int>(0.9f * 255 + 0.5f) & 255);
}

// One magnetic site alone in the box: the arrow head lies on the side the moment points to.
TEST_F(Scene_Render, MomentArrowPointsAlongTheMoment) {
  for (const float sign : {1.0f, -1.0f}) {
    Reset_Scene();
    Init_GL_View();
    Set_Cell(5, 5, 5, 90, 90, 90);
    Set_Box_Limits(0.4f, 0.6f, 0.4f, 0.6f, 0.4f, 0.6f);
    Set_Magnetic_Description('P', {{0, 0, 0}}, {"x,y,z"}, {{"u,v,w,0.0"}}, 1, 1, 1);
    Fourier_Component f;
    f.Sk = {sign, 0, 0};
    f.colour = {1, 0, 0, 1};
    ASSERT_TRUE(Add_Magnetic_Atom("Fe1", "Fe", {0.5f, 0.5f, 0.5f}, {f}, 3.0f, false, false));
    Draw_Scene();
    Save(sign > 0 ? "viewer3d_moment_plus" : "viewer3d_moment_minus");
    const Vec3f c = Frac_To_Cart({0.5f, 0.5f, 0.5f});
    // The head spans 0.6 to 1.5 A from the site for an arrow 3 A long centred on it.
    const auto head = Project({c[0] + sign * 0.8f, c[1], c[2]});
    const auto tail = Project({c[0] - sign * 0.8f, c[1] + 0.2f, c[2]});
    const int h = kt::Pixel(window_, head[0], head[1]), t = kt::Pixel(window_, tail[0], tail[1]);
    EXPECT_GT(h & 255, 150) << sign;
    EXPECT_LT((h >> 8) & 255, 90) << sign;
    EXPECT_EQ(t & 255, static_cast<int>(0.9f * 255 + 0.5f) & 255) << sign;  // background beside the shaft
    // Hidden, the site draws nothing.
    Set_Magnetic_Atoms_Display(true);
    Draw_Scene();
    EXPECT_EQ(kt::Pixel(window_, head[0], head[1]) & 255, static_cast<int>(0.9f * 255 + 0.5f) & 255) << sign;
  }
}

}  // namespace
}  // namespace orrimex
