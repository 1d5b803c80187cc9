// The magnetic symmetry of the scene and its magnetic atoms: the images of each atom under the
// magnetic operators and lattice centrings, with every Fourier component carried to every image,
// and the moment of any image in any cell.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene_model.h"

namespace orrimex {

// Replaces the whole setup. Texts are kept blank-padded to 80 characters; magnetic operator
// texts are given per symmetry operator, nset of them each (missing ones are blank).
void Set_Magnetic_Description(char lattice, const std::vector<Vec3f>& propagation_vectors,
                              const std::vector<std::string>& operator_texts,
                              const std::vector<std::vector<std::string>>& magnetic_operator_texts, int nk, int nsym,
                              int nset);
void Clear_Magnetic_Description();

// The centring translations of a lattice letter (the first is the origin); an unknown letter
// gives the origin alone.
std::vector<Vec3f> Lattice_Centrings(char lattice);

// One Fourier component as the caller gives it: k index and operator set (1-based), Sk along the
// crystal axes, phase in cycles and the colour of its arrows.
struct Fourier_Component {
  int k_index = 1;
  int operator_set = 1;
  std::array<std::complex<float>, 3> Sk{};
  float phase = 0;
  Colour colour{};
};

struct Envelope_Options {
  bool envelope = false;
  std::optional<Colour> envelope_colour;
  std::optional<bool> edge;
  std::optional<Colour> edge_colour;
  std::optional<float> edge_width;
};

// Appends a magnetic atom. Needs the setup; without one nothing is added and false is returned.
// A component whose k index or operator set lies outside the setup is left out.
bool Add_Magnetic_Atom(std::string_view label, std::string_view species, const Vec3f& position,
                       const std::vector<Fourier_Component>& components, float scale, bool hidden, bool group,
                       const Envelope_Options& envelope = {});

// The moment of image c (1-based) in the cell shifted by R, from Fourier line j (1-based), along
// the crystal axes. Zero for an image or line that does not exist.
Vec3f Compute_Image_Moment(const Scene_Mag_Atom_Type& atom, int c, const quellix::Vec3i& R, int j);
// The sum over every line of the atom.
Vec3f Total_Image_Moment(const Scene_Mag_Atom_Type& atom, int c, const quellix::Vec3i& R);

// Crystal-axis components turned Cartesian with the cell's unit-axes matrix (unchanged without
// a cell).
Vec3f Moment_To_Cartesian(const Vec3f& m);

// Point of the envelope of image c at angle theta (radians), Cartesian.
Vec3f Envelope_Point(const Scene_Mag_Atom_Type& atom, int c, float theta);

// The number of display lists an atom's block holds: 1, n + 1 with envelope, 2n + 1 with edge.
int Magnetic_List_Count(const Scene_Mag_Atom_Type& atom);

}  // namespace orrimex
