/*
 * Keeps the scene's lists of atoms, magnetic atoms and propagation vectors, and turns one given
 * site into the set of its images in the cell. A new or moved atom goes through Make_Atom_Images,
 * which applies the space group and stores the orbit in the record; Atom_Sphere_Positions later
 * repeats that orbit over the cells of the box. The lists are shared globals, numbers n are
 * 1-based, and a number out of range changes no list. The functions that edit the atom lists raise
 * Scene_Revision first, even when nothing then changes.
 */
#include "atoms.h"

#include <cmath>

#include "element_table.h"
#include "math/vector_matrix.h"
#include "scene_geometry.h"
#include "spacegroups/operator_algebra.h"
#include "strings/fixed_text.h"

namespace orrimex {
namespace {

// Smallest coordinate kept in an orbit: an image at 0 is stored at 0.0001, just inside the cell's
// lower face.
constexpr float Nudge = 1.0e-4f;
// Compared with a sum over the three axes, so it bounds the total difference and not that of one
// coordinate.
constexpr float Duplicate_Distance = 2.0e-4f;

// Sum of the absolute differences of two fractional points, each difference taken to the
// nearest lattice translation.
float Lattice_Distance(const Vec3f& a, const Vec3f& b) {
  float s = 0;
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    // 0.99995 and 0.00002 differ by 0.99993; taking off the nearest integer, 1, leaves 0.00007, so
    // points on either side of a cell face count as near.
    s += std::fabs(d - std::nearbyint(d));
  }
  return s;
}

Vec3f Nudged(Vec3f g) {
  for (auto& x : g)
    if (x < Nudge) x = Nudge;
  return g;
}

}  // namespace

bool Same_Name(std::string_view a, std::string_view b) {
  return quellix::strings::Trim_Right(a) == quellix::strings::Trim_Right(b);
}

// The first image is the reduced position itself, and a later one is kept only when no earlier one
// matches it, so the multiplicity is the number of distinct images. In Molecule_Mode the position
// is used as given, neither reduced nor nudged, and the group is not read.
void Make_Atom_Images(Scene_Atom_Type& atom, const quellix::spacegroups::Spg_Type& group) {
  atom.orbit.clear();
  if (Molecule_Mode) {
    atom.orbit.push_back(atom.position);
    atom.multiplicity = 1;
    return;
  }
  // Images are compared before they are nudged off the cell faces, so that a nudge does not
  // part two images that differ by a lattice translation.
  const Vec3f first = quellix::math::Reduce_Vector_Modulo_One(atom.position);
  std::vector<Vec3f> unnudged{first};
  atom.orbit.push_back(Nudged(first));
  // The smaller count keeps k within Operators when Multiplicity is the larger. Starting at 1
  // takes operator 0 for the identity, whose image is already in the list.
  const int m = std::min<int>(group.Multiplicity, static_cast<int>(group.Operators.size()));
  for (int k = 1; k < m; ++k) {
    const Vec3f g = quellix::math::Reduce_Vector_Modulo_One(
        quellix::spacegroups::Apply_Symmetry_Operator(group.Operators[k], first));
    bool duplicate = false;
    for (const auto& kept : unnudged)
      if (Lattice_Distance(g, kept) < Duplicate_Distance) {
        duplicate = true;
        break;
      }
    if (duplicate) continue;
    unnudged.push_back(g);
    atom.orbit.push_back(Nudged(g));
  }
  atom.multiplicity = static_cast<int>(atom.orbit.size());
}

void Set_Atom_Images(std::string_view label, std::string_view species, const Vec3f& position, float second_radius,
                     float radius, const Colour& colour, const quellix::spacegroups::Spg_Type& group,
                     Scene_Atom_Type& atom) {
  atom.label = std::string(quellix::strings::Trim_Right(label.substr(0, 10)));
  atom.species = std::string(quellix::strings::Trim_Right(species.substr(0, 2)));
  atom.second_radius = second_radius;
  atom.radius = radius;
  atom.colour = colour;
  atom.position = Molecule_Mode ? position : quellix::math::Reduce_Vector_Modulo_One(position);
  // Reads atom.position, so it has to follow the line that sets it.
  Make_Atom_Images(atom, group);
}

void Add_Atom(std::string_view label, std::string_view species, const Vec3f& position, float radius, bool hidden,
              const std::optional<Colour>& colour) {
  ++Scene_Revision;
  // The group is dereferenced below, so a default one is set when none was given.
  if (!Scene_Space_Group) Set_Default_Group();
  Scene_Atom_Type atom;
  atom.colour_from_table = !colour.has_value();
  const Colour c = colour ? *colour : Element_Colour(quellix::strings::Fit_Text(species, 2));
  Set_Atom_Images(label, species, position, 0.5f, radius, c, *Scene_Space_Group, atom);
  atom.hidden = hidden;
  Scene_Atoms.push_back(std::move(atom));
}

void Delete_Atom(int n) {
  ++Scene_Revision;
  if (n < 1 || n > static_cast<int>(Scene_Atoms.size())) return;
  Scene_Atoms.erase(Scene_Atoms.begin() + (n - 1));
}

void Delete_All_Atoms() {
  ++Scene_Revision;
  Scene_Atoms.clear();
}

void Set_Atoms_Display(bool hidden) {
  ++Scene_Revision;
  for (auto& a : Scene_Atoms) a.hidden = hidden;
}

void Set_Hydrogens_Display(bool hidden) {
  ++Scene_Revision;
  for (auto& a : Scene_Atoms) {
    // The stored species is trimmed, so it is padded before the test: "H" becomes "H " and
    // matches, "He" does not.
    const std::string s = quellix::strings::Fit_Text(a.species, 2);
    if (s == "H " || s == "D ") a.hidden = hidden;
  }
}

void Modify_Atom(int n, const Atom_Changes& ch) {
  ++Scene_Revision;
  if (n < 1 || n > static_cast<int>(Scene_Atoms.size())) return;
  auto& atom = Scene_Atoms[n - 1];
  if (ch.label) atom.label = std::string(quellix::strings::Trim_Right(std::string_view(*ch.label).substr(0, 10)));
  if (ch.species) atom.species = std::string(quellix::strings::Trim_Right(std::string_view(*ch.species).substr(0, 2)));
  if (ch.hidden) atom.hidden = *ch.hidden;
  // Changes of label, species or visibility end here: a new species alone leaves the radius and
  // the colour as they were.
  if (!ch.radius && !ch.position && !ch.colour && !ch.colour_from_table) return;
  if (ch.radius) atom.radius = *ch.radius;
  if (ch.position) {
    atom.position = *ch.position;
    if (!Scene_Space_Group) Set_Default_Group();
    // The orbit follows from the position and is rebuilt at once; the old images would otherwise
    // still be drawn and searched for bonds.
    Make_Atom_Images(atom, *Scene_Space_Group);
  }
  if (ch.colour) {
    atom.colour = *ch.colour;
    atom.colour_from_table = false;
  }
  // Coming after the species and the explicit colour, this request wins over ch.colour and looks
  // up the new species.
  if (ch.colour_from_table) {
    atom.colour = Element_Colour(quellix::strings::Fit_Text(atom.species, 2));
    atom.colour_from_table = true;
  }
}

// The gathering tables grow with the list instead of stopping at a fixed count.
bool Find_Atoms_By_Label(std::string_view label, std::vector<Scene_Atom_Type>& atoms) {
  // The results are copies, so later edits of Scene_Atoms do not reach them; a search without a
  // match leaves the table empty.
  atoms.clear();
  for (const auto& a : Scene_Atoms)
    if (Same_Name(a.label, label)) atoms.push_back(a);
  return !atoms.empty();
}

bool Find_Atoms_By_Species(std::string_view species, std::vector<Scene_Atom_Type>& atoms) {
  atoms.clear();
  for (const auto& a : Scene_Atoms)
    if (Same_Name(a.species, species)) atoms.push_back(a);
  return !atoms.empty();
}

void Get_Atom_Names(int& count, std::vector<std::string>& names) {
  names.clear();
  for (const auto& a : Scene_Atoms)
    names.push_back(quellix::strings::Fit_Text(
        std::string(quellix::strings::Trim_Right(a.species)) + " " + std::string(quellix::strings::Trim_Right(a.label)),
        13));
  names.push_back(quellix::strings::Fit_Text("-New atom-", 13));
  count = static_cast<int>(names.size());
}

Atom_Data Get_Atom_Data(int n) {
  Atom_Data d;
  if (n < 1 || n > static_cast<int>(Scene_Atoms.size())) {
    d.label = quellix::strings::Fit_Text("???", 10);
    d.species = "??";
    return d;
  }
  const auto& a = Scene_Atoms[n - 1];
  d.label = a.label;
  d.species = a.species;
  d.position = a.position;
  d.radius = a.radius;
  d.hidden = a.hidden;
  d.colour = a.colour;
  d.multiplicity = a.multiplicity;
  d.colour_from_table = a.colour_from_table;
  return d;
}

std::vector<Vec3f> Atom_Sphere_Positions(const Scene_Atom_Type& atom) {
  std::vector<Vec3f> out;
  if (!Scene_Box) Set_Default_Box();
  if (Molecule_Mode) {
    // A molecule has no cell copies, and its one sphere is not tested against the box.
    if (!atom.orbit.empty()) out.push_back(Frac_To_Cart(atom.orbit[0]));
    return out;
  }
  const auto& b = *Scene_Box;
  // The ranges reach one cell beyond the truncated limits on both sides, and Point_In_Box makes
  // the choice. With limits truncated to 0 and 1, i runs from -1 to 2.
  for (int i = Truncate_Limit(b[0]) - 1; i <= Truncate_Limit(b[1]) + 1; ++i)
    for (int j = Truncate_Limit(b[2]) - 1; j <= Truncate_Limit(b[3]) + 1; ++j)
      for (int k = Truncate_Limit(b[4]) - 1; k <= Truncate_Limit(b[5]) + 1; ++k)
        for (const auto& p : atom.orbit) {
          const Vec3f q{p[0] + i, p[1] + j, p[2] + k};
          if (Point_In_Box(q)) out.push_back(Frac_To_Cart(q));
        }
  return out;
}

std::vector<int> Displayed_Atoms() {
  std::vector<int> out;
  // Hidden atoms still use up their number: with atom 2 of 3 hidden the result is 1, 3.
  for (std::size_t i = 0; i < Scene_Atoms.size(); ++i)
    if (!Scene_Atoms[i].hidden) out.push_back(static_cast<int>(i) + 1);
  return out;
}

void Delete_Magnetic_Atom(int n) {
  ++Scene_Revision;
  if (n < 1 || n > static_cast<int>(Scene_Mag_Atoms.size())) return;
  Scene_Mag_Atoms.erase(Scene_Mag_Atoms.begin() + (n - 1));
}

void Delete_All_Magnetic_Atoms() {
  ++Scene_Revision;
  Scene_Mag_Atoms.clear();
}

void Set_Magnetic_Atoms_Display(bool hidden) {
  ++Scene_Revision;
  for (auto& a : Scene_Mag_Atoms) a.hidden = hidden;
}

void Add_K_Vector(const Vec3f& k) {
  // The first vector creates the setup; deleting and replacing do nothing while there is none.
  if (!Magnetic_Setup) Magnetic_Setup = Magnetic_Setup_Type{};
  Magnetic_Setup->propagation_vectors.push_back(k);
}

void Delete_K_Vector(int n) {
  if (!Magnetic_Setup) return;
  auto& v = Magnetic_Setup->propagation_vectors;
  if (n < 1 || n > static_cast<int>(v.size())) return;
  v.erase(v.begin() + (n - 1));
}

void Replace_K_Vector(int n, const Vec3f& k) {
  if (!Magnetic_Setup) return;
  auto& v = Magnetic_Setup->propagation_vectors;
  if (n < 1 || n > static_cast<int>(v.size())) return;
  v[n - 1] = k;
}

}  // namespace orrimex
