// The coordination record and the silent searches that fill it.
#include "geometry/coordination.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "geometry/geometry_error.h"
#include "geometry/neighbour_search.h"
#include "strings/fixed_text.h"
#include "system/list_directed.h"

namespace quellix::geometry {
namespace {

bool Record_Fits(int n_atoms, float dmax) {
  if (!Search_Distance_Fits(dmax)) return false;
  const Coordination_Info_Type& c = Coordination_Info;
  if (c.Atom_Count >= n_atoms && static_cast<int>(c.Coordination_Number.size()) >= n_atoms) return true;
  Set_Error_Geometry(" => The coordination record is not allocated for the atom list");
  return false;
}

std::string Short_Label(const atoms::Atom_List_Type& atoms, int i) {
  return std::string(strings::Fit_Text(atoms.Atom[i].Label, 5));
}

// The sphere of atom i: every image within dmax, in the order of the loops. False when the
// rows could not grow to hold it (the error state is then set).
bool Sphere_Of_Atom(Neighbour_Search& search, int i, const atoms::Atom_List_Type& atoms, bool with_translation) {
  Coordination_Info_Type& c = Coordination_Info;
  int count = 0;
  try {
    Search_Around(search, atoms.Atom[i].X, [&](const Found_Image& f) {
      if (count >= c.Max_Coordination) {
        Set_Error_Geometry(" => Too many distances around atom: " + Short_Label(atoms, i));
        return false;
      }
      c.Neighbour_Distance(i, count) = f.Distance;
      c.Neighbour_Atom(i, count) = f.Candidate->Atom;
      c.Neighbour_Operator(i, count) = f.Candidate->Operator;
      if (with_translation) c.Neighbour_Translation(i, count) = f.Translation;
      ++count;
      return true;
    });
  } catch (const std::bad_alloc&) {
    c.Coordination_Number[i] = count;
    Set_Error_Geometry(" => Not enough memory for the distances around atom: " + Short_Label(atoms, i));
    return false;
  }
  c.Coordination_Number[i] = count;
  return true;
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

bool Prepare(Neighbour_Search& search, float dmax, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
             const atoms::Atom_List_Type& atoms) {
  Set_Operator_Images(search, atoms, spg, spg.Multiplicity);
  return Prepare_Neighbour_Search(search, cell, dmax);
}

}  // namespace

bool Search_Distance_Fits(float d_max) {
  if (!std::isnan(d_max) && d_max <= Max_Search_Distance) return true;
  Set_Error_Geometry(" => The distance limit " + system::List_Directed_Real_Text(d_max) +
                     " of the search lies beyond its largest, " +
                     std::to_string(static_cast<int>(Max_Search_Distance)));
  return false;
}

void Allocate_Coordination_Info(int n_atoms, int n_ops, float d_max, int& max_coord) {
  Coordination_Info_Type& c = Coordination_Info;
  Deallocate_Coordination_Info();
  max_coord = 0;
  if (!Search_Distance_Fits(d_max)) return;
  // Both bounds in doubles: the product of the counts and the sphere of a distance that fits are
  // compared with the record's int counts before either becomes one.
  const double q = static_cast<double>(d_max) / 0.4;
  const double sphere = std::trunc(q * q * q);
  const double images = static_cast<double>(n_atoms) * static_cast<double>(n_ops);
  const double bound = std::max(images, sphere);
  if (bound > static_cast<double>(std::numeric_limits<int>::max())) {
    Set_Error_Geometry(" => The coordination record cannot count the " + std::to_string(n_atoms) + " atoms by " +
                       std::to_string(n_ops) + " operators");
    return;
  }
  max_coord = static_cast<int>(bound);
  c.Max_Coordination = max_coord;
  c.Atom_Count = n_atoms;
  const int na = std::max(n_atoms, 0);
  c.Coordination_Number.assign(na, 0);
  c.Neighbour_Atom = Neighbour_Rows<int>(na);
  c.Neighbour_Operator = Neighbour_Rows<int>(na);
  c.Neighbour_Distance = Neighbour_Rows<float>(na);
  c.Neighbour_Distance_Sigma = Neighbour_Rows<float>(na);
  c.Neighbour_Translation = Neighbour_Rows<Vec3f>(na);
}

void Deallocate_Coordination_Info() { Coordination_Info = Coordination_Info_Type{}; }

void Set_Coordination_Info(int /*max_coor*/, float dmax, const metrics::Cell_Type& cell,
                           const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms) {
  // The image store of the search grows as needed, so max_coor bounds nothing here.
  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  if (!Record_Fits(n, dmax)) return;
  Neighbour_Search& search = Search_Workspace();
  if (!Prepare(search, dmax, cell, spg, atoms)) return;
  for (int i = 0; i < n; ++i)
    if (!Sphere_Of_Atom(search, i, atoms, true)) return;
}

void Update_Coordination_Info_Atom(int iat, int /*max_coor*/, float dmax, const metrics::Cell_Type& cell,
                                   const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms) {
  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  if (iat < 0 || iat >= n) return;
  if (!Record_Fits(n, dmax)) return;
  Coordination_Info_Type& c = Coordination_Info;
  std::vector<char>& old_flag = Flags(0);
  std::vector<char>& new_flag = Flags(1);
  old_flag.assign(n, 0);
  new_flag.assign(n, 0);
  old_flag[iat] = 1;
  for (int k = 0; k < c.Coordination_Number[iat]; ++k) old_flag[c.Neighbour_Atom(iat, k)] = 1;
  Neighbour_Search& search = Search_Workspace();
  if (!Prepare(search, dmax, cell, spg, atoms)) return;
  if (!Sphere_Of_Atom(search, iat, atoms, false)) return;
  old_flag[iat] = 0;
  for (int k = 0; k < c.Coordination_Number[iat]; ++k) new_flag[c.Neighbour_Atom(iat, k)] = 1;
  new_flag[iat] = 0;
  for (int i = 0; i < n; ++i)
    if ((old_flag[i] || new_flag[i]) && !Sphere_Of_Atom(search, i, atoms, false)) return;
}

}  // namespace quellix::geometry
