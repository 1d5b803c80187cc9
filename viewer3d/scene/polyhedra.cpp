#include "polyhedra.h"

#include <cmath>
#include <string>

#include "atoms.h"
#include "bonds.h"
#include "chull3d.h"
#include "scene_geometry.h"

namespace orrimex {

bool Build_Polyhedra(std::string_view label, std::vector<Polyhedron_Type>& polyhedra, bool draw_edges,
                     const Colour3& edge_colour, float edge_width, const std::optional<Colour>& colour) {
  polyhedra.clear();
  std::vector<Scene_Atom_Type> centres;
  if (!Find_Atoms_By_Label(label, centres)) return false;
  std::vector<Bond_Pair_Set_Type> search, gathered;
  bool any_rule = Get_Centre_Bonds(label, search);
  for (const auto& c : centres) {
    if (Get_Centre_Bonds(std::string(c.species), gathered)) {
      any_rule = true;
      search.insert(search.end(), gathered.begin(), gathered.end());
    }
  }
  if (!any_rule) return false;
  bool found = false;
  std::vector<Vec3f> scratch;  // the ligands of one image, reused for every image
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
      scratch.clear();
      for (const auto& inst : search)
        for (const auto& col : inst.ends) {
          const float d0 = centre[0] - col[0], d1 = centre[1] - col[1], d2 = centre[2] - col[2];
          if (std::sqrt(d0 * d0 + d1 * d1 + d2 * d2) < 1e-5f) scratch.push_back({col[3], col[4], col[5]});
        }
      // Every image keeps its own ligands: one that finds fewer than the first reads no
      // positions it does not have.
      poly.ligands[g] = scratch;
      if (g == 0) poly.ligand_count = static_cast<int>(scratch.size());
      if (!scratch.empty()) found = true;
      Frac_To_Cart_Array(scratch);
      chull3D(scratch, poly.hulls[g]);
    }
    polyhedra.push_back(std::move(poly));
  }
  return found;
}

void Add_Polyhedron(std::string_view label, bool hidden, const std::optional<Colour>& colour, bool draw_edges,
                    const Colour3& edge_colour, float edge_width) {
  Scene_Polyhedron_Type def;
  if (!Build_Polyhedra(label, def.polyhedra, draw_edges, edge_colour, edge_width, colour)) return;
  std::string_view l = label.substr(0, 10);
  while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
  def.label = std::string(l);
  def.hidden = hidden;
  Scene_Polyhedra.push_back(std::move(def));
}

void Delete_Polyhedron(int n) {
  if (n < 1 || n > static_cast<int>(Scene_Polyhedra.size())) return;
  Scene_Polyhedra.erase(Scene_Polyhedra.begin() + (n - 1));
}

void Delete_All_Polyhedra() { Scene_Polyhedra.clear(); }

std::vector<Polyhedron_Placement> Polyhedron_Placements(const Scene_Polyhedron_Type& definition) {
  std::vector<Polyhedron_Placement> out;
  if (!Scene_Box) Set_Default_Box();
  const auto& box = *Scene_Box;
  for (int a = Truncate_Limit(box[0]) - 1; a <= Truncate_Limit(box[1]); ++a)
    for (int b = Truncate_Limit(box[2]) - 1; b <= Truncate_Limit(box[3]); ++b)
      for (int c = Truncate_Limit(box[4]) - 1; c <= Truncate_Limit(box[5]); ++c)
        for (std::size_t e = 0; e < definition.polyhedra.size(); ++e) {
          const auto& poly = definition.polyhedra[e];
          for (std::size_t g = 0; g < poly.centres.size(); ++g) {
            const Vec3f& p = poly.centres[g];
            if (!Point_In_Box({p[0] + a, p[1] + b, p[2] + c})) continue;
            out.push_back({Frac_To_Cart({float(a), float(b), float(c)}), static_cast<int>(e), static_cast<int>(g)});
          }
        }
  return out;
}

}  // namespace orrimex
