// The graphic settings of the four drawing primitives (atom sphere, bond cylinder, moment
// arrow, axis arrow) and their setters. The settings are plain data; the drawing layer
// installs Recompile_Primitive, which the setters call for each primitive to rebuild, in order.
#pragma once

namespace orrimex {

enum class Primitive { Atom_Sphere, Bond_Cylinder, Moment_Arrow, Axis_Arrow };

struct Graphic_Settings_Type {
  int sphere_resolution = 20;
  int bond_slices = 20, bond_stacks = 1;
  int arrow_slices = 20, arrow_stacks = 1;
  int detailed_sphere_resolution = 20;
  int detailed_bond_slices = 20, detailed_bond_stacks = 1;
  int detailed_arrow_slices = 20, detailed_arrow_stacks = 1;
  float shaft_radius = 0.07f;
  float head_radius = 0.27f;
  float shaft_length = 0.7f;
};

inline Graphic_Settings_Type Graphic_Settings;
inline constexpr float Sphere_Radius = 0.3f;
inline constexpr float Bond_Cylinder_Radius = 0.05f;
inline constexpr float Arrow_Tip_Radius = 0.005f;

// Rebuilds one primitive from the settings; none installed while no GL context exists.
inline void (*Recompile_Primitive)(Primitive) = nullptr;

void Set_Detailed_Primitives();
void Set_Fast_Primitives();
void Set_Graphic_Quality(int q);
void Set_Moment_Radius(int p);
void Set_Arrow_Width(int p);
void Set_Arrow_Length(int p);

}  // namespace orrimex
