// Excluded regions of the loaded profiles, headless part: adding a region to chosen profiles,
// the texts of the listing tree, and the deletions. The window's dialogs 121 and 110 call these.
#pragma once

#include <string>
#include <vector>

#include "system/one_based.h"

namespace vistrell {

// Adds the region between the two limits (in either order) to every slot j (1..nperfiles)
// with chosen[j] set. Returns the error text ("ERROR: minimal X value >= maximal X value",
// "ERROR: No profile selected to add excluded region") with nothing added, or blank; full[]
// receives the chosen slots that already held 100 regions and were left out (each reported by
// its own box, see Too_Many_Regions_Message).
std::string Add_Region_To_Profiles(float low, float high, const quellix::Slot_Vector<bool>& chosen,
                                   std::vector<int>& full);
std::string Too_Many_Regions_Message(int slot);

// The row label of slot j in the grid of dialog 121: j right-aligned in four characters.
std::string Region_Grid_Label(int slot);

// One item of the listing tree: a profile (region 0) or one of its regions (1..n_excl); a
// profile without regions has the single child "No excluded regions" (region -1).
struct Region_Tree_Item {
  int slot = 0;
  int region = 0;
  std::string text;
};
std::vector<Region_Tree_Item> Excluded_Region_Tree_Items();

// Deletions; the question texts are those the dialog asks before each.
void Delete_Excluded_Region(int slot, int region);
void Delete_Profile_Regions(int slot);
void Delete_All_Regions();
std::string Delete_Region_Question(int slot, int region);  // region 0: all of the profile
inline constexpr const char* Delete_All_Regions_Question =
    "Do you want to delete ALL excluded regions\rof ALL profiles?";

}  // namespace vistrell
