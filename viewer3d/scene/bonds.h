// Bond rules by atom labels (BOND) or species (CONN): the search over the images in the cell
// and the neighbouring cell translations, the list operations and the bonds' drawn segments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene_model.h"

namespace orrimex {

// One instance per pair of selected atoms (each unordered pair once when both selections are
// the same), in the order of the rule. Reuses the storage of instances.
void Search_Bonds(const std::vector<Scene_Atom_Type>& first, const std::vector<Scene_Atom_Type>& second, float minimum,
                  float maximum, bool by_species, const std::optional<Colour>& colour,
                  std::vector<Bond_Pair_Set_Type>& instances);

void Add_Bond_By_Labels(std::string_view label1, std::string_view label2, float minimum, float maximum, float radius,
                        bool hidden, const std::optional<Colour>& colour = std::nullopt);
void Add_Bond_By_Species(std::string_view species1, std::string_view species2, float minimum, float maximum,
                         float radius, bool hidden, const std::optional<Colour>& colour = std::nullopt);
void Delete_Bond(int n);
void Delete_All_Bonds();
void Set_Bonds_Display(bool hidden);

// "Fe1--O1" entries (22 characters, blank-padded) and a last "-New bond-".
void Get_Bond_Entries(int& count, std::vector<std::string>& entries);

struct Bond_Properties {
  std::string first_name;
  std::string second_name;
  float minimum = 0.0f;
  float maximum = 2.0f;
  float radius = 1.0f;
  bool by_species = true;
  bool own_colour = true;
  bool hidden = false;
  Colour colour{1, 1, 1, 1};
};
// The fields of rule n (1-based); past the last rule those of a new rule.
Bond_Properties Get_Bond_Properties(int n);

// The instances of every rule whose first name is name, whose second name is another, and
// whose minimum distance is below Conn_Search_Distance. False when no rule qualified.
bool Get_Centre_Bonds(std::string_view name, std::vector<Bond_Pair_Set_Type>& instances);

// The Cartesian ends of every bond the rule's display list draws, in drawing order: for every
// instance, every cell translation of the box, every column with both ends in the box.
std::vector<std::array<Vec3f, 2>> Bond_Segments(const Scene_Bond_Type& rule);
// The same for one instance, appended to segments.
void Instance_Segments(const Bond_Pair_Set_Type& instance, std::vector<std::array<Vec3f, 2>>& segments);

}  // namespace orrimex
