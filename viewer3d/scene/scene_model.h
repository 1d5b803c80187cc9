// The one scene of the 3-D viewer: the crystal (cell, space group, box), the objects drawn in it
// (atoms, bond rules, polyhedra, magnetic atoms) and the settings a scene file carries. Plain
// data in module state; the geometry every object needs (images, bond ends, ligands, hulls) is
// computed when the object is added, so the model works without an OpenGL context.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace orrimex {

using quellix::Vec3f;
using Colour = std::array<float, 4>;  // red, green, blue, alpha in 0..1
using Colour3 = std::array<float, 3>;

// Column-major 3 x 3 matrix as OpenGL takes it: element (row r, column c) is m[3 * c + r].
using Mat3_Column_Major = std::array<float, 9>;

struct Scene_Cell_Type {
  float a = 0, b = 0, c = 0;
  float alpha = 0, beta = 0, gamma = 0;
  float volume = 0;
  Mat3_Column_Major M{};  // fractional to Cartesian
  Mat3_Column_Major U{};  // the same with unit lengths
  Colour colour{0.5f, 0.5f, 0.5f, 1.0f};
  float line_width = 1.45f;
  bool hidden = false;
  bool multiple = false;
  unsigned display_list = 0;
};

// The crystal axes drawn beside the cell, created with the cell.
struct Axes_Marker_Type {
  Vec3f position{-0.3f, -0.3f, -0.3f};
  float length_scale = 2.0f;
  bool hidden = false;
  unsigned display_list = 0;
};

struct Scene_Atom_Type {
  std::string label;    // 10 characters, kept without trailing blanks
  std::string species;  // 2 characters, kept as given (without trailing blanks)
  float radius = 1.0f;
  float second_radius = 0.5f;
  Colour colour{};
  Vec3f position{};
  int multiplicity = 0;
  bool colour_from_table = false;
  std::vector<Vec3f> orbit;  // multiplicity images, fractional
  bool hidden = false;
  unsigned display_list = 0;
};

// The bonds between atom i of the first selection and atom j of the second. A column is one
// bond: end 1 (an image of atom i) and end 2 (an image of atom j plus a cell translation).
struct Bond_Pair_Set_Type {
  Colour colour1{};
  Colour colour2{};
  std::vector<std::array<float, 6>> ends;  // at least one column; six zeros when none found
};

struct Scene_Bond_Type {
  std::string first_name;  // label, or species padded with blanks to 10
  std::string second_name;
  float minimum = 0;
  float maximum = 0;
  bool by_species = false;
  bool own_colour = false;
  Colour colour{};  // the rule's own colour (when own_colour), kept also without any instance
  float radius = 1.0f;
  std::vector<Bond_Pair_Set_Type> instances;
  bool hidden = false;
  unsigned display_list = 0;
};

// One triangle of a convex hull, vertices in its orientation, Cartesian.
struct Hull_Triangle_Type {
  std::array<Vec3f, 3> vertex;
  Vec3f normal;  // (B - A) x (C - B), not scaled
};

// The drawable result of one hull: its faces and its true edges (those between faces that are
// not coplanar). Empty when the hull could not be built.
struct Hull_Shape_Type {
  std::vector<Hull_Triangle_Type> faces;
  std::vector<std::array<Vec3f, 2>> edges;
};

// The polyhedra around one centre atom, one per image of it.
struct Polyhedron_Type {
  Colour colour{};
  Colour3 edge_colour{0, 0, 0};
  float edge_width = 1.0f;
  int ligand_count = 0;                     // the ligand count of image 1
  std::vector<Vec3f> centres;               // the centre atom's images, fractional
  std::vector<std::vector<Vec3f>> ligands;  // per image its own ligands, fractional
  std::vector<Hull_Shape_Type> hulls;       // per image the hull of its ligands, Cartesian
  std::vector<unsigned> image_lists;        // per image its display list
  bool draw_edges = true;
};

struct Scene_Polyhedron_Type {
  std::string label;
  std::vector<Polyhedron_Type> polyhedra;
  bool hidden = false;
  unsigned display_list = 0;
};

struct Magnetic_Setup_Type {
  char lattice_symbol = ' ';
  std::vector<Vec3f> propagation_vectors;                         // nk vectors
  std::vector<std::string> symmetry_operator_texts;               // nsym texts
  std::vector<std::vector<std::string>> magnetic_operator_texts;  // [symm][msym]
};

struct Scene_Skp_Type {
  int k_index = 1;
  int operator_set = 1;
  std::array<std::complex<float>, 3> Sk{};
  float phase = 0;
  std::vector<std::array<std::complex<float>, 3>> transformed;  // per image
  Colour colour{};
};

struct Scene_Mag_Atom_Type {
  std::string label;
  std::string species;
  Vec3f position{};
  std::vector<Vec3f> images;
  std::vector<Scene_Skp_Type> fourier;
  bool hidden = false;
  bool group = false;
  bool envelope = false;
  Colour envelope_colour{};
  bool edge = false;
  Colour edge_colour{};
  float radius = 0;
  float scale = 1.0f;
  unsigned display_list_base = 0;
};

// ---- Scene-wide items --------------------------------------------------------------------------
inline std::array<float, 4> View_Orientation{1, 0, 0, 0};
inline Colour Background_Colour{0.9f, 0.9f, 0.9f, 1.0f};
inline std::optional<quellix::spacegroups::Spg_Type> Scene_Space_Group;
inline std::optional<Scene_Cell_Type> Scene_Cell;
inline std::optional<Axes_Marker_Type> Axes_Marker;
inline std::optional<std::array<float, 6>> Scene_Box;  // xmin, xmax, ymin, ymax, zmin, zmax
inline std::vector<Scene_Atom_Type> Scene_Atoms;
inline std::vector<Scene_Bond_Type> Scene_Bonds;
inline std::vector<Scene_Polyhedron_Type> Scene_Polyhedra;
inline std::optional<Magnetic_Setup_Type> Magnetic_Setup;
inline std::vector<Scene_Mag_Atom_Type> Scene_Mag_Atoms;
inline float Conn_Search_Distance = 1.9f;
inline bool Molecule_Mode = false;
inline float Arrow_Displacement = -0.5f;

// Change flags, raised by the setters and lowered at the end of every frame.
inline bool Group_Changed = false;
inline bool Box_Changed = false;
inline bool Cell_Changed = false;

// Raised by every change of an object list (add, change, delete, hide), so that the drawing
// layer knows to recompile the objects' display lists.
inline unsigned Scene_Revision = 0;

// View variables derived from the box.
inline double Scene_Extent = 0;
inline Vec3f Scene_Centre{0, 0, 0};

// Empties the whole scene to its start state (lists, cell, box, group, flags).
void Reset_Scene();

}  // namespace orrimex
