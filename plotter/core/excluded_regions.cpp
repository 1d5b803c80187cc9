// Excluded regions of the loaded profiles.
#include "excluded_regions.h"

#include <algorithm>
#include <string_view>

#include "plotter_state.h"
#include "system/format_engine.h"

namespace vistrell {

namespace {

std::string Format(std::string_view format, int value) { return quellix::system::Write_Format(format, value); }

// A number written with a format, the trailing blank of each piece removed.
std::string Limit(float value) {
  std::string text = quellix::system::Write_Format("(F12.4)", value);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// The limits and the selection are checked before anything is stored; then each chosen slot gets
// the region appended behind its last one. Regions are neither sorted nor merged, so overlapping
// or repeated ones stay as separate entries.
std::string Add_Region_To_Profiles(float low, float high, const quellix::Slot_Vector<bool>& chosen,
                                   std::vector<int>& full) {
  Plotter_State& s = State();
  full.clear();
  const float from = std::min(low, high), to = std::max(low, high);
  // Written as a negation so that a NaN limit is refused along with two equal limits.
  if (!(from < to)) return "ERROR: minimal X value >= maximal X value";
  // The selection may be shorter than the list of loaded profiles; slots past its end count as not
  // chosen.
  const int n = std::min(s.nperfiles, chosen.Last());
  bool any = false;
  for (int j = 1; j <= n; ++j) any = any || chosen[j];
  if (!any) return "ERROR: No profile selected to add excluded region";
  for (int j = 1; j <= n; ++j) {
    if (!chosen[j]) continue;
    Profile_PRF_Type& prf = s.Prf_Profiles[j];
    // A full slot is reported and skipped while the others still get the region, so a blank return
    // can come with entries in full.
    if (prf.n_excl >= Max_Excluded_Regions) {
      full.push_back(j);
      continue;
    }
    prf.excl_min[prf.n_excl] = from;
    prf.excl_max[prf.n_excl] = to;
    ++prf.n_excl;
  }
  return {};
}

std::string Too_Many_Regions_Message(int slot) {
  return "Profile No " + Format("(I5)", slot) + " has too many Excluded Regions";
}

std::string Region_Grid_Label(int slot) { return Format("(I4)", slot); }

std::vector<Region_Tree_Item> Excluded_Region_Tree_Items() {
  const Plotter_State& s = State();
  std::vector<Region_Tree_Item> items;
  for (int j = 1; j <= s.nperfiles; ++j) {
    const Profile_PRF_Type& prf = s.Prf_Profiles[j];
    items.push_back({j, 0, prf.file_name});
    if (prf.n_excl <= 0) {
      items.push_back({j, -1, "No excluded regions"});
      continue;
    }
    // Regions are numbered from 1 here but stored from index 0, hence k - 1. The same number is
    // what Delete_Excluded_Region takes.
    for (int k = 1; k <= std::min(prf.n_excl, Max_Excluded_Regions); ++k)
      items.push_back(
          {j, k, "(" + Format("(I2)", k) + ")" + Limit(prf.excl_min[k - 1]) + " /" + Limit(prf.excl_max[k - 1])});
  }
  return items;
}

void Delete_Excluded_Region(int slot, int region) {
  Plotter_State& s = State();
  if (slot < 1 || slot > s.nperfiles) return;
  Profile_PRF_Type& prf = s.Prf_Profiles[slot];
  if (region < 1 || region > prf.n_excl) return;
  // Closes the gap so that the regions stay packed: with three regions and region 2 deleted, the
  // third moves to index 1, the count falls to 2 and index 2 is cleared.
  for (int k = region; k < prf.n_excl; ++k) {
    prf.excl_min[k - 1] = prf.excl_min[k];
    prf.excl_max[k - 1] = prf.excl_max[k];
  }
  --prf.n_excl;
  prf.excl_min[prf.n_excl] = prf.excl_max[prf.n_excl] = 0.0f;
}

void Delete_Profile_Regions(int slot) {
  Plotter_State& s = State();
  if (slot < 1 || slot > s.nperfiles) return;
  Profile_PRF_Type& prf = s.Prf_Profiles[slot];
  prf.n_excl = 0;
  prf.excl_min.fill(0.0f);
  prf.excl_max.fill(0.0f);
}

void Delete_All_Regions() {
  for (int j = 1; j <= State().nperfiles; ++j) Delete_Profile_Regions(j);
}

std::string Delete_Region_Question(int slot, int region) {
  const std::string& name = State().Prf_Profiles[slot].file_name;
  if (region == 0) return "Do you want to delete ALL excluded regions\rof profile: " + name + " ?";
  return "Do you want to delete the excluded region\rNo " + Format("(I3)", region) + " of profile: " + name + " ?";
}

}  // namespace vistrell
