// Fixed-function GL and GLU on the kit's OpenGL targets under Mesa's software renderer: a lit
// sphere, a cylinder between two points and a display list drawn twice at their probe pixels,
// the depth order of two overlapping squares, an off-screen bitmap equal to the window's render
// pixel for pixel, GL text, the GL picture saved, and the 3-D model module with its model file.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../kit_fixture.h"
#include "graphics.h"
#include "hardcopy.h"
#include "model3d.h"
#include "opengl.h"
#include "pictures.h"

namespace {

using namespace kit;
namespace kt = kit::testing;

int Grey(int rgb) { return ((rgb & 255) + ((rgb >> 8) & 255) + ((rgb >> 16) & 255)) / 3; }
int R(int rgb) { return rgb & 255; }
int G(int rgb) { return (rgb >> 8) & 255; }
int B(int rgb) { return (rgb >> 16) & 255; }

class Gl_Scene : public kit_test::Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    Open_Main(300, 200);
    WindowOpenChild(window_, {.Flags = 7, .Width = 240, .Height = 240, .Title = "3D View"});
    kt::Idle(50);
    w_ = Window_Info(1);
    h_ = Window_Info(2);
    WglSelect(1, window_, 2);
    ASSERT_TRUE(Wgl_Ready());
    ASSERT_EQ(Wgl_Width(), w_);
  }
  void TearDown() override {
    WglSelect(0);
    Kit_Test::TearDown();
  }
  // The viewer's set-up: one light from the viewer, depth test, smooth shading, normalised
  // normals, an orthographic projection of -1..1.
  void Begin_Frame() {
    glViewport(0, 0, Wgl_Width(), Wgl_Height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat position[4] = {0, 0, 1, 0}, diffuse[4] = {1, 1, 1, 1}, ambient[4] = {0.05f, 0.05f, 0.05f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    const GLfloat model_ambient[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
  }
  void Material(float r, float g, float b) {
    const GLfloat c[4] = {r, g, b, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
  }
  // Pixel of a point of the -1..1 square.
  int At(double x, double y) const {
    return kt::Pixel(window_, static_cast<int>((x + 1) / 2 * w_), static_cast<int>((1 - y) / 2 * h_));
  }
  // A sphere, a cylinder between two points and a display list drawn twice.
  void Scene() {
    GLUquadric* q = gluNewQuadric();
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricDrawStyle(q, GLU_FILL);
    Material(1, 1, 1);
    glPushMatrix();
    glTranslatef(-0.45f, 0.45f, 0);
    gluSphere(q, 0.4, 32, 32);
    glPopMatrix();
    // Cylinder from (0.1, -0.9, 0) to (0.9, -0.1, 0): turn +z onto the direction.
    const double x1 = 0.1, y1 = -0.9, x2 = 0.9, y2 = -0.1, length = std::hypot(x2 - x1, y2 - y1);
    Material(1, 0, 0);
    glPushMatrix();
    glTranslated(x1, y1, 0);
    glRotated(std::atan2(y2 - y1, x2 - x1) * 180 / M_PI, 0, 0, 1);
    glRotated(90, 0, 1, 0);
    gluCylinder(q, 0.08, 0.08, length, 24, 1);
    glPopMatrix();
    // A display list of a disk facing the viewer, called at two places.
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    Material(0, 1, 0);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluDisk(q, 0, 0.1, 24, 1);
    glEndList();
    for (double x : {-0.7, -0.2}) {
      glPushMatrix();
      glTranslated(x, -0.5, 0);
      glCallList(list);
      glPopMatrix();
    }
    glDeleteLists(list, 1);
    gluDeleteQuadric(q);
  }
  int window_ = 0, w_ = 0, h_ = 0;
};

TEST_F(Gl_Scene, SphereCylinderAndDisplayListAtTheirProbes) {
  Begin_Frame();
  Scene();
  Wgl_Swap_Buffers();
  // Sphere: lit in the centre, darker towards the rim, background outside.
  const int centre = At(-0.45, 0.45), rim = At(-0.45 + 0.37, 0.45), outside = At(-0.45 + 0.44, 0.45 + 0.44);
  EXPECT_GT(Grey(centre), 230);
  EXPECT_LT(Grey(rim), Grey(centre) - 80);
  EXPECT_GT(Grey(rim), 10);
  EXPECT_EQ(outside, 0);
  // Cylinder: red along its axis, nothing beside it.
  for (double t : {0.25, 0.5, 0.75}) {
    const int p = At(0.1 + 0.8 * t, -0.9 + 0.8 * t);
    EXPECT_GT(R(p), 150) << t;
    EXPECT_LT(G(p) + B(p), 20) << t;
  }
  EXPECT_EQ(At(0.8, -0.8), 0);
  // The list drawn twice: both disks green, nothing between them.
  for (double x : {-0.7, -0.2}) EXPECT_GT(G(At(x, -0.5)), 200) << x;
  EXPECT_EQ(At(-0.45, -0.5), 0);
}

TEST_F(Gl_Scene, NearerSquareHidesTheFartherInEitherDrawingOrder) {
  for (bool near_first : {true, false}) {
    Begin_Frame();
    glDisable(GL_LIGHTING);
    auto square = [](float z, float r, float b, float dx) {
      glColor3f(r, 0, b);
      glBegin(GL_QUADS);
      glVertex3f(-0.5f + dx, -0.5f, z);
      glVertex3f(0.5f + dx, -0.5f, z);
      glVertex3f(0.5f + dx, 0.5f, z);
      glVertex3f(-0.5f + dx, 0.5f, z);
      glEnd();
    };
    if (near_first) square(0.5f, 1, 0, -0.2f);
    square(-0.5f, 0, 1, 0.2f);
    if (!near_first) square(0.5f, 1, 0, -0.2f);
    Wgl_Swap_Buffers();
    EXPECT_EQ(At(0, 0), 0x0000FF) << "red square in front, " << near_first;
    EXPECT_EQ(At(0.6, 0), 0xFF0000) << "blue beside it";
    EXPECT_EQ(At(-0.8, -0.8), 0);
  }
}

TEST_F(Gl_Scene, OffScreenBitmapEqualsTheWindowPixelForPixel) {
  Begin_Frame();
  Scene();
  Wgl_Swap_Buffers();
  int bitmap = 0;
  WBitmapCreate(bitmap, w_, h_);
  WglSelect(2, bitmap);
  ASSERT_TRUE(Wgl_Ready());
  Begin_Frame();
  Scene();
  Wgl_Swap_Buffers();
  long differ = 0, lit = 0;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const int a = kt::Pixel(window_, x, y), b = kt::Bitmap_Pixel(bitmap, x, y);
      differ += a != b;
      lit += a != 0;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(lit, w_ * h_ / 20);
  // The GL picture of the bitmap saved through the picture writers.
  const std::string file = quellix::testing_support::Unique_Temp_Path("gl_picture", ".png");
  ASSERT_TRUE(IGrSaveImage(file));
  int again = 0;
  WBitmapCreate(again, w_, h_);
  IGrSelect(2, again);
  ASSERT_TRUE(IGrLoadImage(file));
  EXPECT_EQ(kt::Bitmap_Pixel(again, w_ / 4, h_ / 4), kt::Bitmap_Pixel(bitmap, w_ / 4, h_ / 4));
  EXPECT_NE(kt::Bitmap_Pixel(again, w_ / 4, h_ / 4), 0);
  std::filesystem::remove(file);
  WBitmapDestroy(again);
  WglSelect(0);
  WBitmapDestroy(bitmap);
}

TEST_F(Gl_Scene, TextIsDrawnAsOutlinesInTheScene) {
  Begin_Frame();
  glDisable(GL_LIGHTING);
  glColor3f(1, 1, 0);
  WglTextFont(102, 0.5f);
  glTranslatef(-0.6f, -0.2f, 0);
  Wgl_Text("ab");
  Wgl_Swap_Buffers();
  int yellow = 0;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_ / 2 + 10; ++x) yellow += kt::Pixel(window_, x, y) == 0x00FFFF;
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(At(0.8, 0.8), 0);
}

TEST_F(Gl_Scene, ModelOfRevolvedProfileAndFacetsRendersAndItsFileReadsBack) {
  W3d_New_Model(200, 200, 30);
  W3dMaterial(1, 0x0000C0);  // red
  W3dMaterial(2, 0x00C000);  // green
  W3dMaterialN(1);
  // A closed cylinder of radius 0.4 along y: the profile (radius, position).
  W3dRevolve({0, 0.4f, 0.4f, 0}, {-0.6f, -0.6f, 0.6f, 0.6f}, 4, 24);
  // A green square behind it, from vertices of its own.
  W3dVertices({-1.2f, 1.2f, 1.2f, -1.2f}, {-1.2f, -1.2f, 1.2f, 1.2f}, {-1, -1, -1, -1}, 4);
  const int first = W3d_Vertex_Count() - 3;
  W3dFacet({first, first + 1, first + 2, first + 3, first}, 5, 2);
  W3d_Transform_Reset();
  W3d_Rotate(-90, 1);
  W3d_Translate(0, 0, 0.7f);
  W3d_Text("x");
  W3d_Light_Position(0, 0, 10);
  W3d_Eye_Position(0, 0, 6);
  Palette_Colour(0, 0xFFFFFF);
  IGrColourN(0x1000000);
  W3d_Render(4);
  Wgl_Swap_Buffers();
  const int front = kt::Pixel(window_, w_ / 2, h_ / 2);
  EXPECT_GT(R(front), 120);
  EXPECT_LT(G(front) + B(front), 40);
  // Beside the cylinder, the green square; beyond the square, the white background.
  const int beside = kt::Pixel(window_, w_ / 2 + w_ / 4, h_ / 2);
  EXPECT_GT(G(beside), 100);
  EXPECT_LT(R(beside) + B(beside), 40);
  EXPECT_EQ(kt::Pixel(window_, 1, 1), 0xFFFFFF);

  const std::string file = quellix::testing_support::Unique_Temp_Path("model", ".w3d");
  ASSERT_TRUE(W3dSave(file));
  const int vertices = W3d_Vertex_Count(), facets = W3d_Facet_Count();
  std::vector<std::array<float, 3>> before(vertices);
  for (int k = 1; k <= vertices; ++k) W3d_Get_Vertex(k, before[k - 1][0], before[k - 1][1], before[k - 1][2]);
  std::vector<int> last;
  int material = 0;
  W3d_Get_Facet(facets, last, material);
  EXPECT_EQ(last, (std::vector<int>{first, first + 1, first + 2, first + 3}));
  EXPECT_EQ(material, 2);
  EXPECT_EQ(facets, 3 * 24 + 1);
  W3d_New_Model(0, 0);
  EXPECT_EQ(W3d_Vertex_Count(), 0);
  ASSERT_TRUE(W3d_Load(file));
  ASSERT_EQ(W3d_Vertex_Count(), vertices);
  ASSERT_EQ(W3d_Facet_Count(), facets);
  for (int k = 1; k <= vertices; ++k) {
    float x, y, z;
    W3d_Get_Vertex(k, x, y, z);
    EXPECT_FLOAT_EQ(x, before[k - 1][0]);
    EXPECT_FLOAT_EQ(y, before[k - 1][1]);
    EXPECT_FLOAT_EQ(z, before[k - 1][2]);
  }
  std::vector<int> again;
  W3d_Get_Facet(facets, again, material);
  EXPECT_EQ(again, last);
  EXPECT_EQ(material, 2);
  EXPECT_EQ(W3d_Material_Colour(1), 0x0000C0);
  // A broken file is refused and leaves the model.
  std::ofstream(file) << "TARNVALE 3D MODEL 1\nVERTICES 2\n0 0 0\n";
  EXPECT_FALSE(W3d_Load(file));
  EXPECT_EQ(W3d_Vertex_Count(), vertices);
  std::filesystem::remove(file);

  // The model into a hard copy: its facets as filled polygons of the PostScript page.
  const std::string eps = quellix::testing_support::Unique_Temp_Path("model", ".eps");
  Hardcopy_Select(1, Device_PostScript);
  std::string name = eps;
  WHardcopyOptions(1, &name);
  IGrHardcopy(name);
  W3d_Render(3);
  ASSERT_TRUE(IGrHardcopy("S"));
  std::ifstream in(eps);
  int fills = 0;
  for (std::string line; std::getline(in, line);) fills += line == "closepath fill";
  EXPECT_EQ(fills, facets);
  std::filesystem::remove(eps);
}

TEST_F(Gl_Scene, TransformMatrixTurnsTheEyeAndTheEyeLooksAtItsPoint) {
  // The surface window's way of turning the view: the transform as a matrix calculator, the eye
  // on its rotated z axis, looking at the middle of a surface away from the origin.
  std::array<float, 16> base{}, turned{};
  W3d_Transform_Reset();
  W3d_Get_Transform(base);
  W3d_Rotate(30, 2);
  W3d_Rotate(-20, 1);
  W3d_Get_Transform(turned);
  W3d_Set_Transform(base);
  std::array<float, 16> back{};
  W3d_Get_Transform(back);
  EXPECT_EQ(back, base);
  // Elements 9 to 11 are the image of the z axis: a 30 degree turn about y, then -20 about x.
  const double a = 30 * M_PI / 180, b = -20 * M_PI / 180;
  EXPECT_NEAR(turned[8], std::sin(a) * std::cos(b), 1e-6);
  EXPECT_NEAR(turned[9], -std::sin(b), 1e-6);
  EXPECT_NEAR(turned[10], std::cos(a) * std::cos(b), 1e-6);
  // A set matrix places the points added after it.
  W3d_New_Model();
  W3d_Set_Transform(turned);
  W3dVertices({0}, {0}, {1}, 1);
  float x, y, z;
  W3d_Get_Vertex(1, x, y, z);
  EXPECT_NEAR(x, turned[8], 1e-6);
  EXPECT_NEAR(y, turned[9], 1e-6);
  EXPECT_NEAR(z, turned[10], 1e-6);

  // A small red square round (20, 10, 0), seen from above it and from the origin's side.
  W3d_New_Model();
  W3d_Transform_Reset();
  W3dMaterial(1, 0x0000FF);
  W3dVertices({19.5f, 20.5f, 20.5f, 19.5f}, {9.5f, 9.5f, 10.5f, 10.5f}, {0, 0, 0, 0}, 4);
  W3dFacet({1, 2, 3, 4}, 4, 1);
  W3d_Light_Position(0, 0, 10);
  Palette_Colour(0, 0xFFFFFF);
  IGrColourN(0x1000000);
  struct Case {
    float Target[3];
    bool Centre_Red;
  };
  for (const Case& c : {Case{{20, 10, 0}, true}, Case{{0, 0, 0}, false}}) {
    W3d_Eye_Position(20, 10, 5);
    W3d_Target_Position(c.Target[0], c.Target[1], c.Target[2]);
    W3d_Render(3);
    Wgl_Swap_Buffers();
    const int centre = kt::Pixel(window_, w_ / 2, h_ / 2);
    EXPECT_EQ(R(centre) > 120 && G(centre) + B(centre) < 40, c.Centre_Red) << c.Target[0];
    EXPECT_EQ(kt::Pixel(window_, 1, 1), 0xFFFFFF);
  }
  W3d_Target_Position(0, 0, 0);

  // 3-D text takes the current text size: a larger size covers more of the window.
  auto inked = [&](float size) {
    W3d_New_Model();
    W3d_Transform_Reset();
    W3d_Set_Text_Size(size);
    W3d_Set_Text_Size(-1);  // refused: the size stays
    EXPECT_FLOAT_EQ(W3d_Text_Size(), size);
    W3dMaterialN(1);
    W3d_Translate(-0.5f, -0.2f, 0);
    W3d_Text("WM");
    W3d_Eye_Position(0, 0, 4);
    W3d_Render(3);
    Wgl_Swap_Buffers();
    int n = 0;
    for (int y = 0; y < h_; y += 2)
      for (int x = 0; x < w_; x += 2) n += kt::Pixel(window_, x, y) != 0xFFFFFF;
    return n;
  };
  const int small = inked(0.2f), large = inked(0.6f);
  EXPECT_GT(small, 0);
  EXPECT_GT(large, 3 * small / 2);  // outlines: the ink grows with the size
}

}  // namespace

namespace {

using namespace kit;
namespace kt = kit::testing;

class Gl_Targets : public Gl_Scene {};

TEST_F(Gl_Targets, BlendingResizeAndADialogControl) {
  // Half-transparent red over blue, source alpha and one minus source alpha.
  Begin_Frame();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);  // the two squares lie at the same depth
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 1, 1);
  glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
  glColor4f(1, 0, 0, 0.5f);
  glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
  glDisable(GL_BLEND);
  Wgl_Swap_Buffers();
  const int mixed = At(0, 0);
  EXPECT_NEAR(R(mixed), 128, 3);
  EXPECT_NEAR(B(mixed), 127, 3);
  // The back buffer follows the window's size.
  kt::Resize_Window(window_, 180, 150);
  EXPECT_EQ(Wgl_Width(), 180);
  EXPECT_EQ(Wgl_Height(), 150);
  glViewport(0, 0, 180, 150);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Wgl_Swap_Buffers();
  EXPECT_EQ(kt::Pixel(window_, 170, 140), 0x00FF00);
  // A dialog's picture control as the target, saved through the picture writers.
  WDialogLoad(104);
  WDialogShow(-1, -1, 0, Modeless);
  kt::Idle(30);
  WglSelect(3, 1015);
  ASSERT_TRUE(Wgl_Ready());
  glViewport(0, 0, Wgl_Width(), Wgl_Height());
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Wgl_Swap_Buffers();
  EXPECT_GT(kt::Picture_Width(104, 1015), 10);
  const std::string file = quellix::testing_support::Unique_Temp_Path("gl_control", ".bmp");
  ASSERT_TRUE(IGrSaveImage(file));
  int bitmap = 0;
  WBitmapCreate(bitmap, 8, 8);
  IGrSelect(2, bitmap);
  ASSERT_TRUE(IGrLoadImage(file));
  EXPECT_EQ(kt::Bitmap_Pixel(bitmap, 4, 4), 0xFF00FF);
  WBitmapDestroy(bitmap);
  std::filesystem::remove(file);
}

}  // namespace
