// The coordination record and the silent searches that fill it.
#include "geometry/coordination.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/geometry_error.h"
#include "geometry/neighbour_search.h"
#include "strings/fixed_text.h"

namespace quellix::geometry {
namespace {

// Translations from -(trunc(dmax/a) + 1) to +(trunc(dmax/a) + 1) per axis.
Vec3i Silent_Half_Width(float dmax, const metrics::Cell_Type& cell) {
  Vec3i n{};
  for (int m = 0; m < 3; ++m) n[m] = static_cast<int>(std::trunc(dmax / cell.Lengths[m])) + 1;
  return n;
}

bool Record_Fits(int n_atoms) {
  const Coordination_Info_Type& c = Coordination_Info;
  if (c.Atom_Count >= n_atoms && static_cast<int>(c.Coordination_Number.size()) >= n_atoms) return true;
  Set_Error_Geometry(" => The coordination record is not allocated for the atom list");
  return false;
}

// The sphere of atom i: every image within dmax, in the order of the loops.
void Sphere_Of_Atom(Neighbour_Search& search, int i, const atoms::Atom_List_Type& atoms, bool with_translation) {
  Coordination_Info_Type& c = Coordination_Info;
  int count = 0;
  Search_Around(search, atoms.Atom[i].X, [&](const Found_Image& f) {
    if (count >= c.Max_Coordination) {
      Set_Error_Geometry(" => Too many distances around atom: " +
                         std::string(strings::Fit_Text(atoms.Atom[i].Label, 5)));
      return false;
    }
    c.Neighbour_Distance(i, count) = f.Distance;
    c.Neighbour_Atom(i, count) = f.Candidate->Atom;
    c.Neighbour_Operator(i, count) = f.Candidate->Operator;
    if (with_translation) c.Neighbour_Translation(i, count) = f.Translation;
    ++count;
    return true;
  });
  c.Coordination_Number[i] = count;
}

// One search and one pair of atom flags for every call: the searches run inside optimisation
// loops, where they must not allocate once the arrays have their size.
Neighbour_Search& Search_Workspace() {
  static Neighbour_Search search;
  return search;
}
std::vector<char>& Flags(int which) {
  static std::vector<char> flags[2];
  return flags[which];
}

void Prepare(Neighbour_Search& search, float dmax, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
             const atoms::Atom_List_Type& atoms) {
  Set_Operator_Images(search, atoms, spg, spg.Multiplicity);
  Prepare_Neighbour_Search(search, cell, dmax, Silent_Half_Width(dmax, cell));
}

}  // namespace

void Allocate_Coordination_Info(int n_atoms, int n_ops, float d_max, int& max_coord) {
  Coordination_Info_Type& c = Coordination_Info;
  Deallocate_Coordination_Info();
  const float q = d_max / 0.4f;
  const int sphere = static_cast<int>(std::trunc(q * q * q));
  max_coord = std::max(n_atoms * n_ops, sphere);
  c.Max_Coordination = max_coord;
  c.Atom_Count = n_atoms;
  const int na = std::max(n_atoms, 0);
  const int nc = std::max(max_coord, 0);
  c.Coordination_Number.assign(na, 0);
  c.Neighbour_Atom = Matrix<int>(na, nc);
  c.Neighbour_Operator = Matrix<int>(na, nc);
  c.Neighbour_Distance = Matrix<float>(na, nc);
  c.Neighbour_Distance_Sigma = Matrix<float>(na, nc);
  c.Neighbour_Translation = Matrix<Vec3f>(na, nc, Vec3f{0, 0, 0});
}

void Deallocate_Coordination_Info() { Coordination_Info = Coordination_Info_Type{}; }

void Set_Coordination_Info(int /*max_coor*/, float dmax, const metrics::Cell_Type& cell,
                           const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms) {
  // The image store of the search grows as needed, so max_coor bounds nothing here.
  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  if (!Record_Fits(n)) return;
  Neighbour_Search& search = Search_Workspace();
  Prepare(search, dmax, cell, spg, atoms);
  for (int i = 0; i < n; ++i) Sphere_Of_Atom(search, i, atoms, true);
}

void Update_Coordination_Info_Atom(int iat, int /*max_coor*/, float dmax, const metrics::Cell_Type& cell,
                                   const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms) {
  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  if (iat < 0 || iat >= n) return;
  if (!Record_Fits(n)) return;
  Coordination_Info_Type& c = Coordination_Info;
  std::vector<char>& old_flag = Flags(0);
  std::vector<char>& new_flag = Flags(1);
  old_flag.assign(n, 0);
  new_flag.assign(n, 0);
  old_flag[iat] = 1;
  for (int k = 0; k < c.Coordination_Number[iat]; ++k) old_flag[c.Neighbour_Atom(iat, k)] = 1;
  Neighbour_Search& search = Search_Workspace();
  Prepare(search, dmax, cell, spg, atoms);
  Sphere_Of_Atom(search, iat, atoms, false);
  old_flag[iat] = 0;
  for (int k = 0; k < c.Coordination_Number[iat]; ++k) new_flag[c.Neighbour_Atom(iat, k)] = 1;
  new_flag[iat] = 0;
  for (int i = 0; i < n; ++i)
    if (old_flag[i] || new_flag[i]) Sphere_Of_Atom(search, i, atoms, false);
}

}  // namespace quellix::geometry
