// Atom images in the cell by symmetry, and the operations on the atom list, the magnetic atom
// list and the propagation vectors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene_model.h"

namespace orrimex {

// Fills a new atom record and computes its orbit with the group (the position is reduced into
// the cell unless Molecule_Mode is on).
void Set_Atom_Images(std::string_view label, std::string_view species, const Vec3f& position, float second_radius,
                     float radius, const Colour& colour, const quellix::spacegroups::Spg_Type& group,
                     Scene_Atom_Type& atom);
// Recomputes the orbit from the stored position. Images that differ by a lattice translation
// are one image, so a site on a face or corner of the cell is counted once.
void Make_Atom_Images(Scene_Atom_Type& atom, const quellix::spacegroups::Spg_Type& group);

void Add_Atom(std::string_view label, std::string_view species, const Vec3f& position, float radius, bool hidden,
              const std::optional<Colour>& colour = std::nullopt);
void Delete_Atom(int n);
void Delete_All_Atoms();
void Set_Atoms_Display(bool hidden);
void Set_Hydrogens_Display(bool hidden);

struct Atom_Changes {
  std::optional<std::string> label;
  std::optional<std::string> species;
  std::optional<bool> hidden;
  std::optional<float> radius;
  std::optional<Vec3f> position;
  std::optional<Colour> colour;
  bool colour_from_table = false;  // request for the table colour, applied last
};
void Modify_Atom(int n, const Atom_Changes& changes);

// Copies of the atoms whose label (species) equals the argument, ignoring trailing blanks.
bool Find_Atoms_By_Label(std::string_view label, std::vector<Scene_Atom_Type>& atoms);
bool Find_Atoms_By_Species(std::string_view species, std::vector<Scene_Atom_Type>& atoms);
// "Fe Fe1" entries (13 characters, blank-padded) and a last "-New atom-".
void Get_Atom_Names(int& count, std::vector<std::string>& names);

struct Atom_Data {
  std::string label;
  std::string species;
  Vec3f position{};
  float radius = 1.0f;
  bool hidden = false;
  Colour colour{};
  int multiplicity = 0;
  bool colour_from_table = true;
};
// The fields of atom n (1-based); past the last atom the entry of a new atom.
Atom_Data Get_Atom_Data(int n);

// The Cartesian centres of the spheres that draw every copy of the atom in the box, in the
// order the atom's display list draws them.
std::vector<Vec3f> Atom_Sphere_Positions(const Scene_Atom_Type& atom);
// The atoms drawn by the combined list: the 1-based numbers of those not hidden.
std::vector<int> Displayed_Atoms();

void Delete_Magnetic_Atom(int n);
void Delete_All_Magnetic_Atoms();
void Set_Magnetic_Atoms_Display(bool hidden);

void Add_K_Vector(const Vec3f& k);
void Delete_K_Vector(int n);
void Replace_K_Vector(int n, const Vec3f& k);

// Text compared without trailing blanks.
bool Same_Name(std::string_view a, std::string_view b);

}  // namespace orrimex
