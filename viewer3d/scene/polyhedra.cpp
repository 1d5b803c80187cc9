/*
 * Turns a label into coordination polyhedra and decides where they are drawn. Build_Polyhedra
 * joins the atoms of the label to the bonds that start at their images, and the far ends of those
 * bonds become ligands and a Cartesian hull. Add_Polyhedron stores the result in Scene_Polyhedra,
 * and Polyhedron_Placements later repeats the stored hulls over the cells of the display box.
 * Adding or deleting raises Scene_Revision, by which the drawing layer learns that display lists
 * are out of date.
 */
#include "polyhedra.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "atoms.h"
#include "bonds.h"
#include "chull3d.h"
#include "scene_geometry.h"

namespace orrimex {

// Ligands stay fractional in the result while hulls are Cartesian. The list is emptied first, so
// an unknown label or a label without a bond rule returns false with nothing in it.
bool Build_Polyhedra(std::string_view label, std::vector<Polyhedron_Type>& polyhedra, bool draw_edges,
                     const Colour3& edge_colour, float edge_width, const std::optional<Colour>& colour) {
  polyhedra.clear();
  std::vector<Scene_Atom_Type> centres;
  if (!Find_Atoms_By_Label(label, centres)) return false;
  std::vector<Bond_Pair_Set_Type> search, gathered;
  bool any_rule = Get_Centre_Bonds(label, search);
  // The bonds of each species are gathered once: repeating them for every centre of that
  // species would only repeat ligands.
  std::vector<std::string> species_done;
  for (const auto& c : centres) {
    bool seen = false;
    for (const auto& s : species_done) seen = seen || Same_Name(s, c.species);
    if (seen) continue;
    species_done.push_back(c.species);
    if (Get_Centre_Bonds(std::string(c.species), gathered)) {
      any_rule = true;
      search.insert(search.end(), gathered.begin(), gathered.end());
    }
  }
  if (!any_rule) return false;
  // Every bond of the search list by its end 1, sorted on x, so that the ligands of an image
  // are found by a range look-up instead of a walk over every bond.
  struct Bond_End {
    Vec3f end1, end2;
    // The rank in the search list. The sort on x loses that order, and the hits of an image are
    // put back into it before their ligands are stored.
    std::size_t order;
  };
  std::vector<Bond_End> ends;
  for (const auto& inst : search)
    for (const auto& col : inst.ends) ends.push_back({{col[0], col[1], col[2]}, {col[3], col[4], col[5]}, ends.size()});
  std::sort(ends.begin(), ends.end(), [](const Bond_End& a, const Bond_End& b) { return a.end1[0] < b.end1[0]; });
  bool found = false;
  std::vector<const Bond_End*> hits;  // reused for every image
  std::vector<Vec3f> scratch;
  for (const auto& c : centres) {
    Polyhedron_Type poly;
    poly.draw_edges = draw_edges;
    poly.edge_colour = edge_colour;
    poly.edge_width = edge_width;
    poly.centres = c.orbit;
    poly.colour = colour ? *colour : c.colour;
    const std::size_t n = c.orbit.size();
    poly.ligands.resize(n);
    poly.hulls.resize(n);
    poly.image_lists.assign(n, 0);
    for (std::size_t g = 0; g < n; ++g) {
      const Vec3f& centre = c.orbit[g];
      hits.clear();
      // Only x is ordered, so the look-up opens a window of 1e-5 on x and the full distance is
      // tested inside it. A centre at x = 0.25 looks at ends from 0.24999 to 0.25001.
      auto it = std::lower_bound(ends.begin(), ends.end(), centre[0] - 1e-5f,
                                 [](const Bond_End& e, float x) { return e.end1[0] < x; });
      for (; it != ends.end() && it->end1[0] <= centre[0] + 1e-5f; ++it) {
        const float d0 = centre[0] - it->end1[0], d1 = centre[1] - it->end1[1], d2 = centre[2] - it->end1[2];
        if (std::sqrt(d0 * d0 + d1 * d1 + d2 * d2) < 1e-5f) hits.push_back(&*it);
      }
      std::sort(hits.begin(), hits.end(), [](const Bond_End* a, const Bond_End* b) { return a->order < b->order; });
      scratch.clear();
      for (const auto* h : hits) scratch.push_back(h->end2);
      // Every image keeps its own ligands: one that finds fewer than the first reads no
      // positions it does not have.
      poly.ligands[g] = scratch;
      if (g == 0) poly.ligand_count = static_cast<int>(scratch.size());
      if (!scratch.empty()) found = true;
      Frac_To_Cart_Array(scratch);
      chull3D(scratch, poly.hulls[g]);
    }
    // An atom without ligands still gets its entry, with empty ligand lists; only the returned
    // flag tells whether an image found some.
    polyhedra.push_back(std::move(poly));
  }
  return found;
}

void Add_Polyhedron(std::string_view label, bool hidden, const std::optional<Colour>& colour, bool draw_edges,
                    const Colour3& edge_colour, float edge_width) {
  Scene_Polyhedron_Type def;
  // Nothing is stored and the revision stays as it was when no image has ligands.
  if (!Build_Polyhedra(label, def.polyhedra, draw_edges, edge_colour, edge_width, colour)) return;
  std::string_view l = label.substr(0, 10);
  while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
  def.label = std::string(l);
  def.hidden = hidden;
  Scene_Polyhedra.push_back(std::move(def));
  ++Scene_Revision;
}

// n counts from 1. The revision is raised even when n is out of range and the list stays
// unchanged.
void Delete_Polyhedron(int n) {
  ++Scene_Revision;
  if (n < 1 || n > static_cast<int>(Scene_Polyhedra.size())) return;
  Scene_Polyhedra.erase(Scene_Polyhedra.begin() + (n - 1));
}

void Delete_All_Polyhedra() {
  ++Scene_Revision;
  Scene_Polyhedra.clear();
}

std::vector<Polyhedron_Placement> Polyhedron_Placements(const Scene_Polyhedron_Type& definition) {
  std::vector<Polyhedron_Placement> out;
  if (!Scene_Box) Set_Default_Box();
  const auto& box = *Scene_Box;
  // Truncation goes towards zero, so the loops start one cell lower to reach images just below the
  // box. With limits -0.15 and 1.15, a runs from -1 to 1, and a centre at 0.9 is also found at
  // -0.1.
  for (int a = Truncate_Limit(box[0]) - 1; a <= Truncate_Limit(box[1]); ++a)
    for (int b = Truncate_Limit(box[2]) - 1; b <= Truncate_Limit(box[3]); ++b)
      for (int c = Truncate_Limit(box[4]) - 1; c <= Truncate_Limit(box[5]); ++c)
        for (std::size_t e = 0; e < definition.polyhedra.size(); ++e) {
          const auto& poly = definition.polyhedra[e];
          for (std::size_t g = 0; g < poly.centres.size(); ++g) {
            const Vec3f& p = poly.centres[g];
            if (!Point_In_Box({p[0] + a, p[1] + b, p[2] + c})) continue;
            // The shift is converted to Cartesian because the hulls it moves are already
            // Cartesian.
            out.push_back({Frac_To_Cart({float(a), float(b), float(c)}), static_cast<int>(e), static_cast<int>(g)});
          }
        }
  return out;
}

}  // namespace orrimex
