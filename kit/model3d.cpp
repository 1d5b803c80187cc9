// The 3-D model module: vertices, facets, materials, revolved profiles, texts and their transform;
// rendering with one light in a perspective view from the eye towards the point looked at, with the same
// projection for the GL frame and for the facets of a hard copy; the model file.
#include "model3d.h"

#include <GL/gl.h>

#include <QPointF>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "display_list.h"
#include "graphics.h"
#include "kit_state.h"
#include "opengl.h"
#include "system/checked_files.h"

namespace kit {

using namespace detail;

namespace {

using Mat4 = std::array<double, 16>;  // column-major, as GL takes it

Mat4 Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Returns a times b for column vectors, so b acts on a point first and a after it. Element (row,
// col) sits at col * 4 + row, which puts a translation at 12, 13 and 14.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 c{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
      c[col * 4 + row] = s;
    }
  return c;
}

std::array<double, 4> Apply(const Mat4& m, double x, double y, double z, double w = 1) {
  return {m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
          m[2] * x + m[6] * y + m[10] * z + m[14] * w, m[3] * x + m[7] * y + m[11] * z + m[15] * w};
}

// One polygon of at least three vertices, given as indices into the model's vertex list. W3dFacet,
// W3dRevolve and W3d_Load keep the indices valid, and Normal and the drawing loops rely on that
// without testing. Drawing with GL_POLYGON requires a convex outline.
struct Facet {
  std::vector<int> Vertices;  // from 0
  int Material = 1;
};

// A text keeps its own copy of the transform, height and material number in force when it was
// added, unlike vertices, which are stored already transformed.
struct Text_Item {
  std::string Words;
  Mat4 Place;
  float Height;
  int Material;
};

// Materials maps a material number to a colour with red in the lowest byte, then green, then blue.
// Transform affects what is added later, not what is already stored.
struct Model {
  std::vector<std::array<float, 3>> Vertices;
  std::vector<Facet> Facets;
  std::vector<Text_Item> Texts;
  std::map<int, int> Materials;
  int Current_Material = 1;
  Mat4 Transform = Identity();
  float Text_Height = 0.1f;
  std::array<float, 3> Light = {3, 3, 10};
  std::array<float, 3> Eye = {0, 0, 8};
  std::array<float, 3> Target = {0, 0, 0};
};

// The one model that every function here works on, created at the first call.
Model& M() {
  static Model m;
  return m;
}

int Colour_Of(int material) {
  auto it = M().Materials.find(material);
  // An undefined material gives light grey (192, 192, 192); the lookup does not add it to the map,
  // so W3dSave does not write it.
  return it != M().Materials.end() ? it->second : 0xC0C0C0;
}

std::array<double, 3> Normal(const Facet& f) {
  // Newell's method: the facet's normal from all its vertices.
  double nx = 0, ny = 0, nz = 0;
  const auto& v = M().Vertices;
  for (std::size_t k = 0; k < f.Vertices.size(); ++k) {
    const auto& a = v[f.Vertices[k]];
    // The modulo pairs the last vertex with the first. For the square (0,0), (1,0), (1,1), (0,1)
    // in the plane z = 0 the sums give nz = 2 and the normal (0, 0, 1): anticlockwise order points
    // towards the viewer.
    const auto& b = v[f.Vertices[(k + 1) % f.Vertices.size()]];
    nx += (a[1] - b[1]) * (a[2] + b[2]);
    ny += (a[2] - b[2]) * (a[0] + b[0]);
    nz += (a[0] - b[0]) * (a[1] + b[1]);
  }
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A facet without area has no direction of its own; the z axis is returned instead of dividing
  // by zero.
  return len > 0 ? std::array<double, 3>{nx / len, ny / len, nz / len} : std::array<double, 3>{0, 0, 1};
}

// View from the eye towards the point looked at (y up, or z up when looking along y),
// perspective of 30 degrees over the target's aspect.
void View_Matrices(double aspect, Mat4& projection, Mat4& view) {
  const auto& e = M().Eye;
  const auto& o = M().Target;
  const double ex = e[0] - o[0], ey = e[1] - o[1], ez = e[2] - o[2];
  const double dist = std::max(1e-6, std::sqrt(ex * ex + ey * ey + ez * ez));
  double fx = -ex / dist, fy = -ey / dist, fz = -ez / dist;  // forward
  double ux = 0, uy = 1, uz = 0;
  // Close to the y axis the cross product of forward and y nearly vanishes, so negative z serves
  // as up. Looking straight down, this gives side = (1, 0, 0), and x still runs to the right.
  if (std::abs(fy) > 0.99) ux = 0, uy = 0, uz = -1;
  // side = forward x up, up' = side x forward
  double sx = fy * uz - fz * uy, sy = fz * ux - fx * uz, sz = fx * uy - fy * ux;
  const double sl = std::sqrt(sx * sx + sy * sy + sz * sz);
  sx /= sl, sy /= sl, sz /= sl;
  ux = sy * fz - sz * fy, uy = sz * fx - sx * fz, uz = sx * fy - sy * fx;
  // The rows of the rotation are side, up and backward, written column by column. The translation
  // by minus the eye is multiplied on the right below, so it acts first.
  view = {sx, ux, -fx, 0, sy, uy, -fy, 0, sz, uz, -fz, 0, 0, 0, 0, 1};
  view = Multiply(view, Mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -e[0], -e[1], -e[2], 1});
  // The planes scale with the viewing distance: the default eye, 8 from the target, gives near 0.4
  // and far 42.
  const double near_plane = std::max(0.01, dist / 20), far_plane = dist * 4 + 10;
  // Half of the 30 degrees goes to each side of the axis vertically, so f is about 3.73; dividing
  // by the aspect widens the horizontal angle to match.
  const double f = 1.0 / std::tan(15.0 * M_PI / 180.0);
  // The -1 puts the distance in front of the eye into w. After division by w, depth runs from -1
  // at the near plane to 1 at the far plane, which Record_Facets uses for its sorting.
  projection = {f / aspect,
                0,
                0,
                0,
                0,
                f,
                0,
                0,
                0,
                0,
                (far_plane + near_plane) / (near_plane - far_plane),
                -1,
                0,
                0,
                2 * far_plane * near_plane / (near_plane - far_plane),
                0};
}

// Repeats the picture as flat areas and lines for the display list, since that has no depth
// buffer: facets are projected, shaded, sorted by depth and painted over one another. Without an
// open list or a target image it does nothing.
void Record_Facets(double aspect, const Mat4& projection, const Mat4& view, int method) {
  Display_List& list = Recording();
  if (!list.Open) return;
  Drawing_Target t = Current_Target();
  if (t.Image == nullptr) return;
  const Mat4 pv = Multiply(projection, view);
  const auto& v = M().Vertices;
  struct Piece {
    double Depth;
    QPolygonF Points;
    int Colour;
  };
  std::vector<Piece> pieces;
  const auto& light = M().Light;
  const double ll = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
  for (const Facet& f : M().Facets) {
    Piece p;
    double depth = 0;
    for (int k : f.Vertices) {
      const auto c = Apply(pv, v[k][0], v[k][1], v[k][2]);
      const double w = c[3] != 0 ? c[3] : 1;
      // Maps -1..1 to image pixels; y is turned over because image rows count downwards.
      p.Points << QPointF((c[0] / w + 1) / 2 * t.Image->width(), (1 - c[1] / w) / 2 * t.Image->height());
      depth += c[2] / w;
    }
    // The mean depth of the vertices stands for the whole facet, so the order is approximate where
    // facets intersect or overlap in depth.
    p.Depth = depth / f.Vertices.size();
    const auto n = Normal(f);
    // The absolute value lights both sides of a facet alike, as two-sided lighting does in
    // W3d_Render. With the light at (3, 3, 10) and the normal (0, 0, 1) it is 10 / 10.86 = 0.92,
    // the shade is 0.94, and a grey of 192 becomes 180.
    const double lambert = ll > 0 ? std::abs(n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / ll : 1;
    const int rgb = Colour_Of(f.Material);
    const double shade = method <= 2 ? 1.0 : 0.25 + 0.75 * lambert;
    p.Colour = static_cast<int>((rgb & 255) * shade) + 256 * static_cast<int>(((rgb >> 8) & 255) * shade) +
               65536 * static_cast<int>(((rgb >> 16) & 255) * shade);
    pieces.push_back(std::move(p));
  }
  // Painter's order: the farthest first.
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.Depth > b.Depth; });
  // Read before the loop sets fill colours, so that the edges and the final call use the colour
  // current on entry.
  const int edge = Current_Colour();
  for (const Piece& p : pieces) {
    if (method != 1) {
      IGrColourN(p.Colour | 0x1000000);
      Record_Pixels(Display_Item::Area, t, p.Points);
    }
    // Each outline follows its own fill directly, so nearer facets painted later cover the edges
    // behind them.
    if (method == 1 || method == 2 || method >= 5) {
      IGrColourN(edge | 0x1000000);
      QPolygonF closed = p.Points;
      // The first point is repeated so that the line returns to its start.
      closed << p.Points.front();
      Record_Pixels(Display_Item::Line, t, closed);
    }
  }
  IGrColourN(edge | 0x1000000);
  (void)aspect;
}

void Set_Material(int material) {
  const int rgb = Colour_Of(material);
  const GLfloat c[4] = {(rgb & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, ((rgb >> 16) & 255) / 255.f, 1.f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
  // The plain colour is set as well because W3d_Render draws the texts with lighting off, where
  // the material has no effect.
  glColor4fv(c);
}

}  // namespace

// Empties the geometry and resets the transform, but keeps materials, current material number,
// text height, light, eye and target. The two counts merely reserve memory; more may be added.
void W3d_New_Model(int vertices, int facets, int) {
  Model& m = M();
  m.Vertices.clear();
  m.Facets.clear();
  m.Texts.clear();
  m.Vertices.reserve(std::max(0, vertices));
  m.Facets.reserve(std::max(0, facets));
  m.Transform = Identity();
}

// Appends points after the current transform has been applied, so later transform calls do not
// move them. The shortest of the three arrays and n limits the count.
void W3dVertices(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z, int n) {
  Model& m = M();
  const int count = std::min<int>(n, std::min({x.size(), y.size(), z.size()}));
  for (int k = 0; k < count; ++k) {
    const auto p = Apply(m.Transform, x[k], y[k], z[k]);
    m.Vertices.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
  }
}

// Takes vertex numbers from 1, which must already have been added. A bad number reports error 60
// and drops the whole facet; fewer than three vertices are dropped silently.
void W3dFacet(const std::vector<int>& vertices, int n, int material) {
  Model& m = M();
  Facet f;
  f.Material = material;
  const int count = std::min<int>(n, vertices.size());
  for (int k = 0; k < count; ++k) {
    // A repeated closing vertex is left out: 1, 2, 3, 1 becomes a triangle. The test needs more
    // than three entries, so a list of three is never shortened.
    if (k == count - 1 && count > 3 && vertices[k] == vertices[0]) break;
    const int v = vertices[k] - 1;
    if (v < 0 || v >= static_cast<int>(m.Vertices.size())) {
      Kit_Error(60, "W3dFacet: no vertex " + std::to_string(vertices[k]));
      return;
    }
    f.Vertices.push_back(v);
  }
  if (f.Vertices.size() >= 3) m.Facets.push_back(std::move(f));
}

// The number applies to later W3dRevolve and W3d_Text calls; W3dFacet takes its material as an
// argument.
void W3dMaterialN(int material) { M().Current_Material = material; }
// Facets and texts store the number, not the colour, so a new colour also shows on those already
// added.
void W3dMaterial(int material, int rgb) { M().Materials[material] = rgb & 0xFFFFFF; }

// Turns a profile of radius against position about the y axis into one ring of vertices per
// profile point, joined by quadrilaterals. Two points with option 4 give 8 vertices and 4 facets;
// an option below 3 gives 24 steps around.
void W3dRevolve(const std::vector<float>& radius, const std::vector<float>& position, int n, int option) {
  Model& m = M();
  const int count = std::min<int>(n, std::min(radius.size(), position.size()));
  const int around = option >= 3 ? option : 24;
  if (count < 2) return;
  // Taken before the rings are added, so the facet indices below start after the vertices already
  // in the model.
  const int first = static_cast<int>(m.Vertices.size());
  for (int k = 0; k < count; ++k)
    for (int a = 0; a < around; ++a) {
      const double phi = 2 * M_PI * a / around;
      const auto p = Apply(m.Transform, radius[k] * std::cos(phi), position[k], -radius[k] * std::sin(phi));
      m.Vertices.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
  for (int k = 0; k + 1 < count; ++k)
    for (int a = 0; a < around; ++a) {
      // The last step joins back to the first: with 24 steps, a = 23 gives b = 0. With positive
      // radii and rising positions the vertex order makes the normals point outwards.
      const int b = (a + 1) % around;
      Facet f;
      f.Material = m.Current_Material;
      f.Vertices = {first + k * around + a, first + k * around + b, first + (k + 1) * around + b,
                    first + (k + 1) * around + a};
      m.Facets.push_back(std::move(f));
    }
}

void W3d_Transform_Reset() { M().Transform = Identity(); }

// The new rotation is multiplied on the right, so the latest call acts first on added points:
// W3d_Translate(1, 0, 0) and then 90 degrees about axis 3 takes (1, 0, 0) to (1, 1, 0). Axes 1, 2,
// 3 are x, y, z; another number changes nothing.
void W3d_Rotate(float degrees, int axis) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  Mat4 r = Identity();
  if (axis == 1) r[5] = c, r[6] = s, r[9] = -s, r[10] = c;
  if (axis == 2) r[0] = c, r[2] = -s, r[8] = s, r[10] = c;
  if (axis == 3) r[0] = c, r[1] = s, r[4] = -s, r[5] = c;
  M().Transform = Multiply(M().Transform, r);
}

void W3d_Translate(float x, float y, float z) {
  Mat4 t = Identity();
  t[12] = x, t[13] = y, t[14] = z;
  M().Transform = Multiply(M().Transform, t);
}

void W3d_Get_Transform(std::array<float, 16>& matrix) {
  for (int k = 0; k < 16; ++k) matrix[k] = static_cast<float>(M().Transform[k]);
}

// Replaces the transform rather than adding to it; the 16 values are column by column, as
// W3d_Get_Transform returns them.
void W3d_Set_Transform(const std::array<float, 16>& matrix) {
  for (int k = 0; k < 16; ++k) M().Transform[k] = matrix[k];
}

void W3d_Text(std::string_view text) {
  M().Texts.push_back({std::string(text), M().Transform, M().Text_Height, M().Current_Material});
}

float W3d_Text_Size() { return M().Text_Height; }
void W3d_Set_Text_Size(float height) {
  // Zero and negative heights are ignored and the previous one stays.
  if (height > 0) M().Text_Height = height;
}

// Both renderings use the position as a direction from the origin, so (3, 3, 10) and (6, 6, 20)
// light alike.
void W3d_Light_Position(float x, float y, float z) { M().Light = {x, y, z}; }
void W3d_Eye_Position(float x, float y, float z) { M().Eye = {x, y, z}; }
void W3d_Target_Position(float x, float y, float z) { M().Target = {x, y, z}; }

// Draws faces, then edges, then texts into the GL frame, and finally hands the same matrices to
// Record_Facets. Without a GL target it reports error 61 and records nothing either.
void W3d_Render(int method) {
  if (!Wgl_Ready()) {
    Kit_Error(61, "W3d_Render: no OpenGL target");
    return;
  }
  const double aspect = std::max(1, Wgl_Width()) / static_cast<double>(std::max(1, Wgl_Height()));
  Mat4 projection, view;
  View_Matrices(aspect, projection, view);
  const int background = Palette_Get(0);
  glClearColor((background & 255) / 255.f, ((background >> 8) & 255) / 255.f, ((background >> 16) & 255) / 255.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, Wgl_Width(), Wgl_Height());
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(projection.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(view.data());
  glEnable(GL_DEPTH_TEST);
  // Needed because the summed vertex normals below are not of unit length and a text's matrix may
  // scale.
  glEnable(GL_NORMALIZE);
  const GLfloat light[4] = {M().Light[0], M().Light[1], M().Light[2], 0.f};  // a far light from there
  const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1.f}, diffuse[4] = {0.85f, 0.85f, 0.85f, 1.f};
  // GL transforms the position by the modelview matrix current at this call, so it must follow the
  // loading of the view; the light then stays fixed to the model when the eye moves.
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  // Method 1 draws edges alone, 2 background-coloured faces with edges, 3 flat faces, 4 smooth
  // faces, 5 flat faces with edges and 6 smooth faces with edges.
  const bool faces = method != 1;
  const bool smooth = method == 4 || method == 6;
  const bool edges = method == 1 || method == 2 || method >= 5;
  const auto& v = M().Vertices;
  // Vertex normals for smooth shading: the mean of the facets' normals at each vertex.
  std::vector<std::array<double, 3>> vertex_normals;
  if (smooth) {
    vertex_normals.assign(v.size(), {0, 0, 0});
    for (const Facet& f : M().Facets) {
      const auto n = Normal(f);
      for (int k : f.Vertices)
        for (int c = 0; c < 3; ++c) vertex_normals[k][c] += n[c];
    }
  }
  if (faces) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    // Pushes the faces slightly back in depth, so that edges drawn at the same coordinates are not
    // lost in them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.f, 1.f);
    for (const Facet& f : M().Facets) {
      Set_Material(method == 2 ? 0 : f.Material);
      if (method == 2) {
        const GLfloat c[4] = {(background & 255) / 255.f, ((background >> 8) & 255) / 255.f,
                              ((background >> 16) & 255) / 255.f, 1};
        // Replaces the material just set: in method 2 the faces serve to hide the edges behind
        // them.
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
      }
      const auto n = Normal(f);
      glBegin(GL_POLYGON);
      glNormal3d(n[0], n[1], n[2]);
      for (int k : f.Vertices) {
        if (smooth) glNormal3d(vertex_normals[k][0], vertex_normals[k][1], vertex_normals[k][2]);
        glVertex3f(v[k][0], v[k][1], v[k][2]);
      }
      glEnd();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // Edges and texts take their plain colour, unaffected by the light.
  glDisable(GL_LIGHTING);
  if (edges) {
    const int e = Current_Colour();
    glColor3f((e & 255) / 255.f, ((e >> 8) & 255) / 255.f, ((e >> 16) & 255) / 255.f);
    for (const Facet& f : M().Facets) {
      glBegin(GL_LINE_LOOP);
      for (int k : f.Vertices) glVertex3f(v[k][0], v[k][1], v[k][2]);
      glEnd();
    }
  }
  for (const Text_Item& t : M().Texts) {
    // Push and pop confine each text's place to that text; the next one starts from the view
    // alone.
    glPushMatrix();
    glMultMatrixd(t.Place.data());
    Set_Material(t.Material);
    WglTextFont(101, t.Height);
    Wgl_Text(t.Words);
    glPopMatrix();
  }
  Record_Facets(aspect, projection, view, method);
}

// Writes geometry, materials and texts as readable text in the section order W3d_Load expects.
// Light, eye, target, transform, text height and current material are not part of the file.
bool W3dSave(std::string_view file) {
  quellix::system::Checked_Ofstream out{std::string(file)};
  if (!out) {
    Kit_Error(62, "W3dSave: cannot write " + std::string(file));
    return false;
  }
  const Model& m = M();
  // Nine significant digits bring a float back exactly; the doubles of a text's place are rounded
  // to that.
  out.precision(9);
  out << "TARNVALE 3D MODEL 1\n";
  out << "VERTICES " << m.Vertices.size() << "\n";
  for (const auto& p : m.Vertices) out << p[0] << " " << p[1] << " " << p[2] << "\n";
  out << "MATERIALS " << m.Materials.size() << "\n";
  for (const auto& [k, rgb] : m.Materials) out << k << " " << rgb << "\n";
  out << "FACETS " << m.Facets.size() << "\n";
  for (const Facet& f : m.Facets) {
    out << f.Material << " " << f.Vertices.size();
    for (int k : f.Vertices) out << " " << k + 1;
    out << "\n";
  }
  out << "TEXTS " << m.Texts.size() << "\n";
  for (const Text_Item& t : m.Texts) {
    out << t.Material << " " << t.Height;
    for (double e : t.Place) out << " " << e;
    // The words come last because they may contain blanks; the loader takes the rest of the line.
    out << " " << t.Words << "\n";
  }
  out << "END\n";
  return static_cast<bool>(out);
}

// Reads into a separate model and replaces the current one after all sections succeeded, so a
// failure reports error 63 and leaves the current model as it was.
bool W3d_Load(std::string_view file) {
  std::ifstream in{std::string(file)};
  std::string line, word;
  if (!std::getline(in, line) || line != "TARNVALE 3D MODEL 1") {
    Kit_Error(63, "W3d_Load: not a model file: " + std::string(file));
    return false;
  }
  Model loaded;
  std::size_t count = 0;
  // Reads a section name and its count; the name thrown ends up in the message, such as "bad
  // FACETS in" and the file.
  auto header = [&](const char* name) {
    if (!(in >> word >> count) || word != name) throw std::runtime_error(name);
  };
  try {
    header("VERTICES");
    for (std::size_t k = 0; k < count; ++k) {
      std::array<float, 3> p;
      if (!(in >> p[0] >> p[1] >> p[2])) throw std::runtime_error("vertex");
      loaded.Vertices.push_back(p);
    }
    header("MATERIALS");
    for (std::size_t k = 0; k < count; ++k) {
      int id, rgb;
      if (!(in >> id >> rgb)) throw std::runtime_error("material");
      loaded.Materials[id] = rgb;
    }
    header("FACETS");
    for (std::size_t k = 0; k < count; ++k) {
      Facet f;
      std::size_t n = 0;
      if (!(in >> f.Material >> n) || n < 3 || n > 1000000) throw std::runtime_error("facet");
      for (std::size_t c = 0; c < n; ++c) {
        int v;
        // Possible because the vertices come first in the file; it keeps the index rule that
        // drawing relies on.
        if (!(in >> v) || v < 1 || v > static_cast<int>(loaded.Vertices.size()))
          throw std::runtime_error("facet vertex");
        f.Vertices.push_back(v - 1);
      }
      loaded.Facets.push_back(std::move(f));
    }
    header("TEXTS");
    for (std::size_t k = 0; k < count; ++k) {
      Text_Item t;
      if (!(in >> t.Material >> t.Height)) throw std::runtime_error("text");
      for (double& e : t.Place)
        if (!(in >> e)) throw std::runtime_error("text place");
      std::getline(in, t.Words);
      // Removes just the one blank the writer put before the words, so leading blanks of the text
      // itself survive.
      if (!t.Words.empty() && t.Words[0] == ' ') t.Words.erase(0, 1);
      loaded.Texts.push_back(std::move(t));
    }
  } catch (const std::exception& e) {
    Kit_Error(63, std::string("W3d_Load: bad ") + e.what() + " in " + std::string(file));
    return false;
  }
  Model& m = M();
  // Viewing settings and text height carry over from the current model, while the transform
  // returns to identity and the current material to 1.
  loaded.Light = m.Light;
  loaded.Eye = m.Eye;
  loaded.Target = m.Target;
  loaded.Text_Height = m.Text_Height;
  m = std::move(loaded);
  return true;
}

int W3d_Vertex_Count() { return static_cast<int>(M().Vertices.size()); }
int W3d_Facet_Count() { return static_cast<int>(M().Facets.size()); }

// Vertex numbers run from 1, and the coordinates are those after the transform. A number out of
// range leaves x, y and z untouched.
void W3d_Get_Vertex(int k, float& x, float& y, float& z) {
  if (k < 1 || k > W3d_Vertex_Count()) return;
  const auto& p = M().Vertices[k - 1];
  x = p[0], y = p[1], z = p[2];
}

// A number out of range gives an empty list and leaves material untouched, so the caller should
// test the list.
void W3d_Get_Facet(int k, std::vector<int>& vertices, int& material) {
  vertices.clear();
  if (k < 1 || k > W3d_Facet_Count()) return;
  const Facet& f = M().Facets[k - 1];
  for (int v : f.Vertices) vertices.push_back(v + 1);
  material = f.Material;
}

int W3d_Material_Colour(int material) { return Colour_Of(material); }

}  // namespace kit
