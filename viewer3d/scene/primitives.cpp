/*
 * Changes the shared Graphic_Settings and then asks the drawing layer, through
 * Recompile_Primitive, to rebuild the primitives affected. Values out of range are refused without
 * a change or a rebuild.
 */
#include "primitives.h"

namespace orrimex {
namespace {

void Recompile(Primitive p) {
  // Without an installed callback only the settings change.
  if (Recompile_Primitive) Recompile_Primitive(p);
}

void Recompile_Three() {
  Recompile(Primitive::Atom_Sphere);
  Recompile(Primitive::Moment_Arrow);
  Recompile(Primitive::Bond_Cylinder);
}

}  // namespace

void Set_Detailed_Primitives() {
  auto& g = Graphic_Settings;
  g.sphere_resolution = g.detailed_sphere_resolution;
  g.bond_slices = g.detailed_bond_slices;
  g.bond_stacks = g.detailed_bond_stacks;
  g.arrow_slices = g.detailed_arrow_slices;
  g.arrow_stacks = g.detailed_arrow_stacks;
  Recompile_Three();
}

void Set_Fast_Primitives() {
  auto& g = Graphic_Settings;
  g.sphere_resolution = 6;
  g.arrow_slices = 6;
  g.arrow_stacks = 1;
  g.bond_slices = 2;
  g.bond_stacks = 1;
  Recompile_Three();
}

// Sets the current and the detailed values together, so a later switch to fast and back returns to
// q. The stacks are taken back from the detailed values because fast mode may have lowered them.
void Set_Graphic_Quality(int q) {
  if (q < 6 || q > 60) return;
  auto& g = Graphic_Settings;
  g.sphere_resolution = g.detailed_sphere_resolution = q;
  g.arrow_slices = g.detailed_arrow_slices = q;
  g.bond_slices = g.detailed_bond_slices = q;
  g.arrow_stacks = g.detailed_arrow_stacks;
  g.bond_stacks = g.detailed_bond_stacks;
  Recompile_Three();
}

void Set_Moment_Radius(int p) {
  if (p < 5) return;
  Graphic_Settings.shaft_radius = p / 100.0f;
  Recompile(Primitive::Moment_Arrow);
}

void Set_Arrow_Width(int p) {
  // The head may not be narrower than the shaft.
  if (p < 5 || p / 100.0f < Graphic_Settings.shaft_radius) return;
  Graphic_Settings.head_radius = p / 100.0f;
  Recompile(Primitive::Moment_Arrow);
}

void Set_Arrow_Length(int p) {
  if (p < 5 || p > 95) return;
  // p is the part of the length left to the head: 30 gives a shaft of 0.7.
  Graphic_Settings.shaft_length = (100 - p) / 100.0f;
  Recompile(Primitive::Moment_Arrow);
}

}  // namespace orrimex
