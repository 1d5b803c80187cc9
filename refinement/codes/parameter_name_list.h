// The list of the names of every parameter of the model that could be refined, coded or not,
// in a fixed walking order (globals, atoms, vectors, profile parameters).
#pragma once

#include <string>

#include "system/one_based.h"

namespace tarnvale {

// Length of the names of the list.
inline constexpr std::size_t Parameter_List_Name_Length = 30;

// Entries 1..count of the last list built (entry 0 unused).
inline quellix::Slot_Vector<std::string> Parameter_Name_List;
// Number of global names of pattern q (13 plus its background count), entries 1..80.
inline quellix::Slots<int, 80> Global_Name_Count{};
// Rebuilds the list from the model, count the number of entries filled; false, with the list
// empty and count 0, when no memory holds the list.
[[nodiscard]] bool Build_Parameter_Name_List(int& count);

}  // namespace tarnvale
