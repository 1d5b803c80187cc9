/*
 * Compiles the scene's atoms, bonds, polyhedra, magnetic moments, cell and axes into OpenGL
 * display lists and draws a frame by calling them. The lists are nested: a few unit shapes are
 * called by the lists of single objects, and those by combined lists that leave out hidden
 * objects. Draw_Scene decides from the change flags and Scene_Revision whether to compile again,
 * draws, and then clears the flags. Init_GL_View has to run first in each new context, because
 * list names from another context mean nothing there.
 */
#include "scene_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "atoms.h"
#include "bonds.h"
#include "magnetic.h"
#include "opengl.h"
#include "polyhedra.h"
#include "primitives.h"
#include "scene_geometry.h"

namespace orrimex {
namespace {

// The shared unit shapes; 0 means not made yet. Other lists call them by name and scale them to
// size.
GLuint Sphere_List = 0, Cylinder_List = 0, Moment_List = 0, Axis_List = 0;
GLuint Atoms_Combined = 0, Bonds_Combined = 0, Polyhedra_Combined = 0, Magnetic_Combined = 0;
// The blocks of lists of the magnetic atoms of the last compilation: first list and count.
std::vector<std::pair<GLuint, int>> Magnetic_Blocks;
// All bits set stands for nothing compiled yet, so the first comparison with Scene_Revision asks
// for a compilation.
unsigned Compiled_Revision = ~0u;
// Kept sorted because std::set_difference requires it. The magnetic lists are not in here;
// Magnetic_Blocks looks after them.
std::vector<GLuint> Owned_Lists;  // the objects' lists of the last compilation, sorted

const GLfloat Ambient_Light[4] = {0.05f, 0.05f, 0.05f, 1.0f};
const GLfloat Axis_Colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

// With lighting on, the colour comes from the material and not from glColor, so lit shapes set it
// here. Both faces are set, so a surface seen from behind has the same colour.
void Material(const Colour& c) { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c.data()); }

// A name once made is kept. A list stores calls to other lists by name, so compiling new contents
// under the old name also changes whatever calls it.
void Ensure_List(GLuint& list) {
  if (list == 0) list = glGenLists(1);
}

// The caller owns the quadric and has to release it with gluDeleteQuadric. Smooth normals are
// needed for the lighting of the round surfaces.
GLUquadric* New_Quadric() {
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  gluQuadricDrawStyle(q, GLU_FILL);
  return q;
}

// An arrow along +x of length 1 starting at x = displacement.
void Arrow_Geometry(GLUquadric* q, float displacement, float tail_radius, float shaft_radius, float shaft_length,
                    float head_radius, int slices, int stacks) {
  glPushMatrix();
  glTranslatef(displacement, 0, 0);
  glPushMatrix();
  // GLU builds disks and cylinders along +z; this turn lays them along +x, the direction the
  // callers rotate from.
  glRotatef(90, 0, 1, 0);
  // A disk's normal points along +z by default. The inside orientation turns it round, so the tail
  // disk is lit from behind the arrow, where it is seen.
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0, tail_radius, slices, stacks);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, shaft_radius, shaft_radius, shaft_length, slices, stacks);
  // In the turned frame this moves along the arrow, to the end of the shaft where the head begins.
  glTranslatef(0, 0, shaft_length);
  gluQuadricOrientation(q, GLU_INSIDE);
  // Closes the back of the head, which is wider than the shaft.
  gluDisk(q, 0, head_radius, slices, stacks);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  // The head takes what the shaft leaves, which keeps the whole length at 1: a shaft of 0.7 gives
  // a head of 0.3.
  gluCylinder(q, head_radius, Arrow_Tip_Radius, 1 - shaft_length, slices, stacks);
  glPopMatrix();
  glPopMatrix();
}

// Reached through Recompile_Primitive, which Init_GL_View sets. The shape keeps its list name, so
// objects already compiled show the new shape without being rebuilt.
void Recompile(Primitive p) {
  switch (p) {
    case Primitive::Atom_Sphere: Make_Atom_Sphere_List(); break;
    case Primitive::Bond_Cylinder: Make_Bond_Cylinder_List(); break;
    case Primitive::Moment_Arrow: Make_Moment_Arrow_List(); break;
    case Primitive::Axis_Arrow: Make_Axis_Arrow_List(); break;
  }
}

void Sphere_At(const Vec3f& c, float radius) {
  glPushMatrix();
  glTranslatef(c[0], c[1], c[2]);
  // The shared sphere has radius Sphere_Radius, so the radius drawn is the product of the two. The
  // normals are scaled too, which GL_NORMALIZE makes good.
  glScalef(radius, radius, radius);
  glCallList(Sphere_List);
  glPopMatrix();
}

void Draw_Hull(const Polyhedron_Type& poly, const Hull_Shape_Type& hull) {
  for (const auto& f : hull.faces) {
    Material(poly.colour);
    glBegin(GL_TRIANGLES);
    // One normal for the whole triangle gives flat, evenly lit faces.
    glNormal3fv(f.normal.data());
    for (const auto& v : f.vertex) glVertex3fv(v.data());
    glEnd();
  }
  if (!poly.draw_edges) return;
  // The edges are drawn in their plain colour without lighting; the push and pop bring back the
  // lighting switch for whatever is drawn next.
  glPushAttrib(GL_LIGHTING_BIT);
  glDisable(GL_LIGHTING);
  glLineWidth(poly.edge_width);
  glColor3fv(poly.edge_colour.data());
  for (const auto& e : hull.edges) {
    glBegin(GL_LINES);
    glVertex3fv(e[0].data());
    glVertex3fv(e[1].data());
    glEnd();
  }
  glPopAttrib();
}

// Works from the inside out: unit shapes, then the lists of single objects, then the combined
// lists. The names no longer in use are released last, when no new list calls them any more.
void Compile_Objects() {
  // Made only when there is something to draw with it, and before the object lists, since one list
  // cannot be compiled inside another.
  if (!Sphere_List && !Scene_Atoms.empty()) Make_Atom_Sphere_List();
  if (!Cylinder_List && !Scene_Bonds.empty()) Make_Bond_Cylinder_List();
  Remake_Atom_Lists();
  Build_Atoms_List();
  Remake_Bond_Lists();
  Build_Bonds_List();
  Remake_Polyhedron_Lists();
  Build_Polyhedra_List();
  Remake_Magnetic_Atom_Lists();
  Build_Magnetic_Atoms_List();
  Compiled_Revision = Scene_Revision;
  // The lists of objects deleted since the last compilation are released.
  std::vector<GLuint> now;
  for (const auto& a : Scene_Atoms) now.push_back(a.display_list);
  for (const auto& b : Scene_Bonds) now.push_back(b.display_list);
  for (const auto& p : Scene_Polyhedra) {
    now.push_back(p.display_list);
    for (const auto& e : p.polyhedra) now.insert(now.end(), e.image_lists.begin(), e.image_lists.end());
  }
  // Both sequences must be sorted for the difference. With 3, 4, 7 owned before and 3, 7, 9 now,
  // only 4 is released.
  std::sort(now.begin(), now.end());
  std::vector<GLuint> gone;
  std::set_difference(Owned_Lists.begin(), Owned_Lists.end(), now.begin(), now.end(), std::back_inserter(gone));
  for (GLuint l : gone)
    if (l) glDeleteLists(l, 1);
  Owned_Lists = std::move(now);
}

}  // namespace

// The one resolution setting serves as both slices and stacks. The quadric is needed only while
// compiling, as the list keeps the resulting vertices.
void Make_Atom_Sphere_List() {
  Ensure_List(Sphere_List);
  GLUquadric* q = New_Quadric();
  glNewList(Sphere_List, GL_COMPILE);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluSphere(q, Sphere_Radius, Graphic_Settings.sphere_resolution, Graphic_Settings.sphere_resolution);
  glEndList();
  gluDeleteQuadric(q);
}

// A cylinder from x = 0 to x = 1 with a disk at each end. Make_Bond_List stretches it along x to
// the length it needs.
void Make_Bond_Cylinder_List() {
  Ensure_List(Cylinder_List);
  GLUquadric* q = New_Quadric();
  const int s = Graphic_Settings.bond_slices, t = Graphic_Settings.bond_stacks;
  glNewList(Cylinder_List, GL_COMPILE);
  glPushMatrix();
  glRotatef(90, 0, 1, 0);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0, Bond_Cylinder_Radius, s, t);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, Bond_Cylinder_Radius, Bond_Cylinder_Radius, 1.0, s, t);
  glTranslatef(0, 0, 1);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0, Bond_Cylinder_Radius, s, t);
  glPopMatrix();
  glEndList();
  gluDeleteQuadric(q);
}

void Make_Moment_Arrow_List() {
  Ensure_List(Moment_List);
  GLUquadric* q = New_Quadric();
  const auto& g = Graphic_Settings;
  glNewList(Moment_List, GL_COMPILE);
  // The arrow runs from Arrow_Displacement to Arrow_Displacement + 1, so a value of -0.5 centres
  // it on the atom. The tail disk has the radius of the shaft and closes it.
  Arrow_Geometry(q, Arrow_Displacement, g.shaft_radius, g.shaft_radius, g.shaft_length, g.head_radius, g.arrow_slices,
                 g.arrow_stacks);
  glEndList();
  gluDeleteQuadric(q);
}

void Make_Axis_Arrow_List() {
  Ensure_List(Axis_List);
  GLUquadric* q = New_Quadric();
  glNewList(Axis_List, GL_COMPILE);
  // Runs from -0.5 to 0.5, with the head starting at 0.2. Compile_Cell_Lists moves it by half its
  // length so that it begins at the origin.
  Arrow_Geometry(q, -0.5f, 0.05f, 0.07f, 0.7f, 0.27f, 15, 1);
  glEndList();
  gluDeleteQuadric(q);
}

// Run once for each new context, with that context current. It also puts zoom, pan and rotation
// back to their starting values.
void Init_GL_View() {
  glReadBuffer(GL_BACK);
  glDrawBuffer(GL_BACK);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  View_Zoom = 1.0f;
  View_Pan = {0, 0};
  // The identity as a 4 by 4 matrix, so the first frame is drawn unrotated.
  View_Rotation = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  // Spheres, bonds and arrows are unit shapes under glScalef, which changes the length of their
  // normals as well. Without this their brightness would depend on their size.
  glEnable(GL_NORMALIZE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  kit::WglTextFont(102, 0.1f);
  Recompile_Primitive = Recompile;
  // Lists are names of this context: everything is compiled afresh in it.
  Sphere_List = Cylinder_List = Moment_List = Axis_List = 0;
  // The names are only forgotten, not deleted: a number from an earlier context could by now
  // belong to a list of this one.
  Atoms_Combined = Bonds_Combined = Polyhedra_Combined = Magnetic_Combined = 0;
  Magnetic_Blocks.clear();
  for (auto& m : Scene_Mag_Atoms) m.display_list_base = 0;
  if (Scene_Cell) Scene_Cell->display_list = 0;
  if (Axes_Marker) Axes_Marker->display_list = 0;
  for (auto& a : Scene_Atoms) a.display_list = 0;
  for (auto& b : Scene_Bonds) b.display_list = 0;
  for (auto& p : Scene_Polyhedra) {
    p.display_list = 0;
    // These must be zero as well, because Make_Polyhedron_List skips an image that already has a
    // name and would then call lists that do not exist here.
    for (auto& e : p.polyhedra) std::fill(e.image_lists.begin(), e.image_lists.end(), 0u);
  }
  Compiled_Revision = ~0u;
  Owned_Lists.clear();
}

// Needs both the cell and the axes marker and does nothing when either is absent. The cell is
// compiled once at the origin; Draw_Cells repeats it by translation.
void Compile_Cell_Lists() {
  if (!Scene_Cell || !Axes_Marker) return;
  auto& cell = *Scene_Cell;
  Ensure_List(cell.display_list);
  Ensure_List(Axes_Marker->display_list);
  // The indices are 0 for O, 1 to 3 for A, B, C, 4 for AB, 5 for AC, 6 for BC and 7 for ABC. The
  // edge table relies on this order: {4, 7} is the edge from AB to ABC.
  const Vec3f corner[8] = {Frac_To_Cart({0, 0, 0}), Frac_To_Cart({1, 0, 0}), Frac_To_Cart({0, 1, 0}),
                           Frac_To_Cart({0, 0, 1}), Frac_To_Cart({1, 1, 0}), Frac_To_Cart({1, 0, 1}),
                           Frac_To_Cart({0, 1, 1}), Frac_To_Cart({1, 1, 1})};
  // O-A, O-B, O-C, A-AB, A-AC, B-AB, B-BC, C-AC, C-BC, AB-ABC, AC-ABC, BC-ABC
  const int edges[12][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {2, 4},
                            {2, 6}, {3, 5}, {3, 6}, {4, 7}, {5, 7}, {6, 7}};
  glNewList(cell.display_list, GL_COMPILE);
  for (const auto& e : edges) {
    glBegin(GL_LINES);
    glVertex3fv(corner[e[0]].data());
    glVertex3fv(corner[e[1]].data());
    glEnd();
  }
  glEndList();
  // Has to be made before the next glNewList, since OpenGL refuses to open a list while another is
  // being compiled.
  if (!Axis_List) Make_Axis_Arrow_List();
  const float s = Axes_Marker->length_scale;
  const Vec3f v[3] = {{s, 0, 0}, {0, s, 0}, {0, 0, s}};
  const char* letters[3] = {"a", "b", "c"};
  glNewList(Axes_Marker->display_list, GL_COMPILE);
  for (int k = 0; k < 3; ++k) {
    const Vec3f w = Multiply_Column_Major(cell.U, v[k]);
    const auto [r, phi, theta] = Get_Length_And_Angles(w);
    glPushMatrix();
    // The two turns take +x onto the axis: the second line tilts it up by theta from the xy plane,
    // this one then swings it round z by phi.
    glRotatef(phi, 0, 0, 1);
    glRotatef(-theta, 0, 1, 0);
    // Stretches the arrow to the axis length r and thins it to 0.7. The shift on the next line is
    // in these scaled units, so the arrow from -0.5 to 0.5 ends up reaching from 0 to r.
    glScalef(r, 0.7f, 0.7f);
    glTranslatef(0.5f, 0, 0);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, Axis_Colours[k]);
    glCallList(Axis_List);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(v[k][0], v[k][1], v[k][2]);
    glColor4fv(Axis_Colours[k]);
    if (k > 0) {
      glRotatef(phi, 0, 0, 1);
      glRotatef(-theta, 0, 1, 0);
    }
    glScalef(1.5f, 1.5f, 1.5f);
    kit::Wgl_Text(letters[k]);
    glPopMatrix();
  }
  glEndList();
}

void Build_Atom_List(Scene_Atom_Type& a) {
  Ensure_List(a.display_list);
  glNewList(a.display_list, GL_COMPILE);
  Material(a.colour);
  for (const auto& p : Atom_Sphere_Positions(a)) Sphere_At(p, a.radius);
  glEndList();
}

void Remake_Atom_Lists() {
  // The images follow from the space group, so they are made anew only when it has changed, and
  // before the lists that place spheres on them. Draw_Scene clears the flag after the frame.
  if (Group_Changed && Scene_Space_Group)
    for (auto& a : Scene_Atoms) Make_Atom_Images(a, *Scene_Space_Group);
  for (auto& a : Scene_Atoms) Build_Atom_List(a);
}

void Build_Atoms_List() {
  // An existing list is rebuilt even with no atoms left; otherwise the atoms deleted last would go
  // on being drawn. The bonds, polyhedra and magnetic atoms follow the same rule.
  if (Scene_Atoms.empty() && !Atoms_Combined) return;
  Ensure_List(Atoms_Combined);
  glNewList(Atoms_Combined, GL_COMPILE);
  // Hidden atoms are left out while compiling, so a changed flag shows only after this list has
  // been built again.
  for (const auto& a : Scene_Atoms)
    if (!a.hidden) glCallList(a.display_list);
  glEndList();
}

// Each segment is drawn as two half cylinders, so that each half can have the colour of its own
// end.
void Make_Bond_List(Scene_Bond_Type& b) {
  {
    Ensure_List(b.display_list);
    glNewList(b.display_list, GL_COMPILE);
    std::vector<std::array<Vec3f, 2>> segments;  // reused for every instance
    for (const auto& inst : b.instances) {
      segments.clear();
      Instance_Segments(inst, segments);
      for (const auto& seg : segments) {
        const Vec3f d{seg[1][0] - seg[0][0], seg[1][1] - seg[0][1], seg[1][2] - seg[0][2]};
        const Vec3f mid{(seg[0][0] + seg[1][0]) / 2, (seg[0][1] + seg[1][1]) / 2, (seg[0][2] + seg[1][2]) / 2};
        const auto [l, phi, theta] = Get_Length_And_Angles(d);
        // The halves start at the first end and at the middle. A segment from x = 0 to x = 2 gives
        // l = 2, starts at 0 and 1, and a length of l / 2 = 1 for each.
        const Vec3f* start[2] = {&seg[0], &mid};
        const Colour* colour[2] = {&inst.colour1, &inst.colour2};
        for (int h = 0; h < 2; ++h) {
          glPushMatrix();
          glTranslatef((*start[h])[0], (*start[h])[1], (*start[h])[2]);
          glRotatef(phi, 0, 0, 1);
          glRotatef(-theta, 0, 1, 0);
          Material(*colour[h]);
          // Only x takes the length; y and z take the bond radius, which multiplies
          // Bond_Cylinder_Radius.
          glScalef(l / 2, b.radius, b.radius);
          glCallList(Cylinder_List);
          glPopMatrix();
        }
      }
    }
    glEndList();
  }
}

void Remake_Bond_Lists() {
  for (auto& b : Scene_Bonds) Make_Bond_List(b);
}

void Build_Bonds_List() {
  if (Scene_Bonds.empty() && !Bonds_Combined) return;
  Ensure_List(Bonds_Combined);
  glNewList(Bonds_Combined, GL_COMPILE);
  for (const auto& b : Scene_Bonds)
    if (!b.hidden) glCallList(b.display_list);
  glEndList();
}

// Works on two levels: each hull is compiled once into its own list, and the definition's list
// calls these at every placement. A change of the box therefore costs only the second part. The
// hull lists come first because lists cannot be compiled inside one another.
void Make_Polyhedron_List(Scene_Polyhedron_Type& def) {
  {
    for (auto& poly : def.polyhedra)
      for (std::size_t g = 0; g < poly.image_lists.size(); ++g) {
        // Colour and edges are compiled in with the hull, so an entry has to go back to 0 before a
        // change in them can show.
        if (poly.image_lists[g]) continue;  // the hulls do not follow the box
        poly.image_lists[g] = glGenLists(1);
        glNewList(poly.image_lists[g], GL_COMPILE);
        Draw_Hull(poly, poly.hulls[g]);
        glEndList();
      }
    Ensure_List(def.display_list);
    glNewList(def.display_list, GL_COMPILE);
    // A placement names the entry and the image whose hull is drawn and the translation it gets,
    // so one hull list serves many places.
    for (const auto& place : Polyhedron_Placements(def)) {
      glPushMatrix();
      glTranslatef(place.translation[0], place.translation[1], place.translation[2]);
      glCallList(def.polyhedra[place.entry].image_lists[place.image]);
      glPopMatrix();
    }
    glEndList();
  }
}

void Remake_Polyhedron_Lists() {
  for (auto& def : Scene_Polyhedra) Make_Polyhedron_List(def);
}

void Build_Polyhedra_List() {
  if (Scene_Polyhedra.empty() && !Polyhedra_Combined) return;
  Ensure_List(Polyhedra_Combined);
  glNewList(Polyhedra_Combined, GL_COMPILE);
  for (const auto& p : Scene_Polyhedra)
    if (!p.hidden) glCallList(p.display_list);
  glEndList();
}

void Draw_Cells() {
  if (!Scene_Cell || Scene_Cell->hidden || !Scene_Cell->display_list) return;
  // The edges are lines without normals; with lighting off they take the plain colour set below.
  // It is switched on again at the end for the shapes that follow.
  glDisable(GL_LIGHTING);
  glLineWidth(Scene_Cell->line_width);
  glColor4fv(Scene_Cell->colour.data());
  for (const auto& t : Cell_Edge_Translations()) {
    const Vec3f o = Frac_To_Cart({float(t[0]), float(t[1]), float(t[2])});
    glPushMatrix();
    glTranslatef(o[0], o[1], o[2]);
    glCallList(Scene_Cell->display_list);
    glPopMatrix();
  }
  glEnable(GL_LIGHTING);
}

void Draw_Axes() {
  if (!Axes_Marker || Axes_Marker->hidden || !Axes_Marker->display_list) return;
  // The marker's position is in fractions of the cell, so it moves with the cell when the cell
  // parameters change.
  const Vec3f p = Frac_To_Cart(Axes_Marker->position);
  glPushMatrix();
  glTranslatef(p[0], p[1], p[2]);
  glCallList(Axes_Marker->display_list);
  glPopMatrix();
}

void Draw_Atoms() {
  if (Atoms_Combined) glCallList(Atoms_Combined);
}

void Draw_Bonds() {
  if (Bonds_Combined) glCallList(Bonds_Combined);
}

void Draw_Polyhedra() {
  if (Polyhedra_Combined) glCallList(Polyhedra_Combined);
}

// One block of consecutive lists per atom: base draws everything, and the envelopes follow.
// Without an edge, image c has its envelope at base + c. With an edge the surface is at base + 2c
// - 1 and the line at base + 2c, so two images use base + 1 to base + 4.
void Build_Magnetic_Atom_Lists(Scene_Mag_Atom_Type& atom) {
  // The arrow has to exist before the first glNewList below. The box is dereferenced further down,
  // so a default is set when there is none.
  if (!Moment_List) Make_Moment_Arrow_List();
  if (!Scene_Box) Set_Default_Box();
  const int count = Magnetic_List_Count(atom);
  // The block gets its size only here. When the number of images, the envelope or the edge
  // changes, the base must go back to 0 first, as Remake_Magnetic_Atom_Lists does.
  if (!atom.display_list_base) {
    atom.display_list_base = glGenLists(count);
    Magnetic_Blocks.emplace_back(atom.display_list_base, count);
  }
  const GLuint base = atom.display_list_base;
  const int n = static_cast<int>(atom.images.size());
  // With an envelope but no images the main list is compiled empty, so that calling it is valid
  // and draws nothing.
  if (atom.envelope && n < 1) {
    glNewList(base, GL_COMPILE);
    glEndList();
    return;
  }
  constexpr int Points = 200;
  if (atom.envelope) {
    for (int c = 1; c <= n; ++c) {
      glNewList(atom.edge ? base + 2 * c - 1 : base + c, GL_COMPILE);
      Material(atom.envelope_colour);
      glBegin(GL_TRIANGLE_FAN);
      glVertex3f(0, 0, 0);
      // Gives 201 points for 200 steps: the last, at -2 pi, falls on the first and closes the
      // outline. Point 50 is at -pi / 2. The edge below uses the same points and so lies exactly
      // on the rim.
      for (int i = 0; i <= Points; ++i) {
        const Vec3f e = Envelope_Point(atom, c, -2.0f * float(M_PI) * float(i) / Points);
        glVertex3fv(e.data());
      }
      glEnd();
      glEndList();
      if (!atom.edge) continue;
      glNewList(base + 2 * c, GL_COMPILE);
      glLineWidth(atom.radius);
      glBegin(GL_LINE_STRIP);
      glColor4fv(atom.edge_colour.data());
      for (int i = 0; i <= Points; ++i) {
        const Vec3f e = Envelope_Point(atom, c, -2.0f * float(M_PI) * float(i) / Points);
        glVertex3fv(e.data());
      }
      glEnd();
      glEndList();
    }
  }
  glNewList(base, GL_COMPILE);
  const auto& box = *Scene_Box;
  auto arrow = [&](const Vec3f& m, const Colour& colour) {
    // The length and the two angles of the Cartesian moment turn +x onto its direction, in the
    // same way as for the axes and bonds.
    const auto [r, azimuth, elevation] = Get_Length_And_Angles(Moment_To_Cartesian(m));
    glPushMatrix();
    glRotatef(azimuth, 0, 0, 1);
    glRotatef(-elevation, 0, 1, 0);
    // A vanishing moment has no direction, so no arrow is drawn for it.
    if (r > 0.0001f) {
      // Only the length follows the moment: r = 2 with a scale of 0.5 gives an arrow of length 1,
      // as thick as any other. The arrow's displacement is stretched along with it.
      glScalef(r * atom.scale, 1, 1);
      Material(colour);
      glCallList(Moment_List);
    }
    glPopMatrix();
  };
  // Goes one cell beyond the truncated box limits on both sides, since an image need not lie
  // between 0 and 1: limits 0 and 1 are searched from -1 to 2. Point_In_Box then drops what lies
  // outside.
  for (int c = 1; c <= n; ++c)
    for (int i = Truncate_Limit(box[0]) - 1; i <= Truncate_Limit(box[1]) + 1; ++i)
      for (int j = Truncate_Limit(box[2]) - 1; j <= Truncate_Limit(box[3]) + 1; ++j)
        for (int k = Truncate_Limit(box[4]) - 1; k <= Truncate_Limit(box[5]) + 1; ++k) {
          const Vec3f& im = atom.images[c - 1];
          const Vec3f P{im[0] + float(i), im[1] + float(j), im[2] + float(k)};
          if (!Point_In_Box(P)) continue;
          glPushMatrix();
          const Vec3f t = Frac_To_Cart(P);
          glTranslatef(t[0], t[1], t[2]);
          // A grouped atom gets one arrow for its total moment, in the colour of the first Fourier
          // component; otherwise each component has its own arrow and colour. The cell i, j, k is
          // passed on because the moment can differ from cell to cell.
          if (atom.group) {
            if (!atom.fourier.empty()) arrow(Total_Image_Moment(atom, c, {i, j, k}), atom.fourier.front().colour);
          } else {
            for (int l = 1; l <= static_cast<int>(atom.fourier.size()); ++l)
              arrow(Compute_Image_Moment(atom, c, {i, j, k}, l), atom.fourier[l - 1].colour);
          }
          if (atom.envelope) {
            Material(atom.envelope_colour);
            if (atom.edge) {
              glCallList(base + 2 * c - 1);
              // A lit line would take the material's colour, so lighting is off for the edge and
              // restored before the next image.
              glPushAttrib(GL_LIGHTING_BIT);
              glDisable(GL_LIGHTING);
              glColor4fv(atom.edge_colour.data());
              glCallList(base + 2 * c);
              glPopAttrib();
            } else {
              glCallList(base + c);
            }
          }
          glPopMatrix();
        }
  glEndList();
}

void Remake_Magnetic_Atom_Lists() {
  // Every block is made anew: the lists of atoms deleted since are released with the others.
  for (const auto& [base, count] : Magnetic_Blocks) glDeleteLists(base, count);
  Magnetic_Blocks.clear();
  // The arrow is shifted by the scene's arrow displacement, which a file read may have changed.
  if (!Scene_Mag_Atoms.empty()) Make_Moment_Arrow_List();
  for (auto& a : Scene_Mag_Atoms) {
    // The old block has just been released. A base of 0 makes the next call reserve a new one that
    // fits the atom as it is now.
    a.display_list_base = 0;
    Build_Magnetic_Atom_Lists(a);
  }
}

void Build_Magnetic_Atoms_List() {
  if (Scene_Mag_Atoms.empty() && !Magnetic_Combined) return;
  Ensure_List(Magnetic_Combined);
  glNewList(Magnetic_Combined, GL_COMPILE);
  // Calling the base is enough, as that list calls the envelope and edge lists of its block
  // itself.
  for (const auto& a : Scene_Mag_Atoms)
    if (!a.hidden) glCallList(a.display_list_base);
  glEndList();
}

void Draw_Magnetic_Atoms() {
  if (Magnetic_Combined) glCallList(Magnetic_Combined);
}

void Draw_Scene() {
  // A new context leaves the cell without a list, so the second test compiles it even when no flag
  // is set.
  if (Cell_Changed || (Scene_Cell && !Scene_Cell->display_list)) Compile_Cell_Lists();
  if (Box_Changed || Cell_Changed || Group_Changed || Compiled_Revision != Scene_Revision) Compile_Objects();
  glClearColor(Background_Colour[0], Background_Colour[1], Background_Colour[2], Background_Colour[3]);
  glMaterialfv(GL_FRONT, GL_SPECULAR, Specular_Colour.data());
  glMateriali(GL_FRONT, GL_SHININESS, Shininess);
  const int w = kit::Wgl_Width(), h = kit::Wgl_Height();
  const int big = std::max(w, h), small = std::min(w, h);
  // The viewport is a square with the longer window side, so that the equal ranges of glOrtho do
  // not distort the scene. In a window of 800 by 600 it is 800 wide and starts 100 below the lower
  // edge, which puts its centre at mid-height.
  glViewport(View_Pan[0], View_Pan[1] + (small - big) / 2, big, big);
  const double s = View_Zoom * Scene_Extent;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // s is half the width shown, so a larger View_Zoom shows more of the space and draws the scene
  // smaller. The depth range is ten times as large, so that rotated parts are not cut off.
  glOrtho(-s, s, -s, s, -10 * s, 10 * s);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLightfv(GL_LIGHT0, GL_AMBIENT, Ambient_Light);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, Lamp_Diffuse.data());
  // OpenGL transforms the position by the modelview matrix of this moment. Set while that is still
  // the identity, the lamp stays fixed to the viewer and does not turn with the scene.
  glLightfv(GL_LIGHT0, GL_POSITION, Lamp_Position.data());
  const Vec3f c = Scene_Centre;
  glTranslatef(-c[0], -c[1], -c[2]);
  glPushMatrix();
  // Read with the lines below from last to first: the scene centre goes to the origin, the
  // rotation acts there, and the centre goes back. The scene thus turns about its own centre and
  // not about the cell origin.
  glTranslatef(c[0], c[1], c[2]);
  glMultMatrixf(View_Rotation.data());
  glTranslatef(-c[0], -c[1], -c[2]);
  if (!Molecule_Mode) {
    Draw_Cells();
    Draw_Axes();
  }
  Draw_Atoms();
  Draw_Bonds();
  Draw_Magnetic_Atoms();
  // Drawn last, so that translucent faces blend over the atoms and bonds already in the buffer.
  Draw_Polyhedra();
  glPopMatrix();
  kit::Wgl_Swap_Buffers();
  // Cleared only now, because the compilation above still reads them; Remake_Atom_Lists, for one,
  // needs Group_Changed.
  Box_Changed = Cell_Changed = Group_Changed = false;
}

}  // namespace orrimex
