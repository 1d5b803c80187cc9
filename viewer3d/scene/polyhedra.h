// Coordination polyhedra: around every image of every atom of a label, the convex hull of the
// far ends of the bonds that start at it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "scene_model.h"

namespace orrimex {

// Builds one entry per atom of the label, each image with its own ligands and hull. Returns
// whether any image found ligands.
bool Build_Polyhedra(std::string_view label, std::vector<Polyhedron_Type>& polyhedra, bool draw_edges,
                     const Colour3& edge_colour, float edge_width, const std::optional<Colour>& colour);
void Add_Polyhedron(std::string_view label, bool hidden, const std::optional<Colour>& colour = std::nullopt,
                    bool draw_edges = true, const Colour3& edge_colour = {0, 0, 0}, float edge_width = 1.0f);
void Delete_Polyhedron(int n);
void Delete_All_Polyhedra();

// Where the definition's display list places its image hulls: for every cell translation of
// the box (a outermost), every entry and every image whose centre lies in the box.
struct Polyhedron_Placement {
  Vec3f translation;  // Cartesian
  int entry;          // 0-based into the definition's polyhedra
  int image;          // 0-based image
};
std::vector<Polyhedron_Placement> Polyhedron_Placements(const Scene_Polyhedron_Type& definition);

}  // namespace orrimex
