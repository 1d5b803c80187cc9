// The OpenGL drawing of the viewer's scene: the four primitives, the objects' display lists,
// the cell edges and axes, and one frame of the view. Every call needs a current GL context
// (the kit's view control or off-screen bitmap).
#pragma once

#include <array>

#include "scene_model.h"

namespace orrimex {

// View variables.
inline float View_Zoom = 1.0f;
inline std::array<int, 2> View_Pan{0, 0};
inline std::array<float, 16> View_Rotation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The lamp (a directional light: w = 0) and the front faces' highlight.
inline std::array<float, 4> Lamp_Position{0, 0, 50, 0};
inline Colour Lamp_Diffuse{0.9f, 0.9f, 0.9f, 1.0f};
inline Colour Specular_Colour{1, 1, 1, 1};
inline int Shininess = 80;

void Init_GL_View();
void Draw_Scene();

void Make_Atom_Sphere_List();
void Make_Bond_Cylinder_List();
void Make_Moment_Arrow_List();
void Make_Axis_Arrow_List();

// Compiles the cell edge and axes lists (after Set_Cell) and every object's list.
void Compile_Cell_Lists();
void Build_Atom_List(Scene_Atom_Type& atom);
void Remake_Atom_Lists();
void Build_Atoms_List();
void Make_Bond_List(Scene_Bond_Type& definition);
void Remake_Bond_Lists();
void Build_Bonds_List();
void Make_Polyhedron_List(Scene_Polyhedron_Type& definition);
void Remake_Polyhedron_Lists();
void Build_Polyhedra_List();
// The block of lists of a magnetic atom (main list, envelopes and their edges), all of them, and
// the combined list of the shown ones.
void Build_Magnetic_Atom_Lists(Scene_Mag_Atom_Type& atom);
void Remake_Magnetic_Atom_Lists();
void Build_Magnetic_Atoms_List();
void Draw_Magnetic_Atoms();
void Draw_Cells();
void Draw_Axes();
void Draw_Atoms();
void Draw_Bonds();
void Draw_Polyhedra();

}  // namespace orrimex
