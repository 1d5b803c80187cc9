// State of the run set-up: its reset at the start of each run.
#include "base/setup_state.h"

#include <algorithm>

namespace tarnvale {

void Reset_Setup_State() {
  Setup_Patterns.fill(Setup_Pattern_State{});
  for (auto& list : Species_Lists) list = Species_List_Type{};
  std::fill(Atom_Species.values.begin(), Atom_Species.values.end(), 0);
  std::fill(Atom_Mag_Species.values.begin(), Atom_Mag_Species.values.end(), 0);
  Object_Atoms.fill(0);
  Site_Multiplicity.fill(0);
  Site_Occupation.fill(0.0f);
  Covalent_Radius.fill(0.0f);
  First_Site_Factor.fill(0.0f);
  for (auto& row : PH_VOL) row.fill({});
  Background_Profiles = quellix::Table3<float>{};
  for (auto& h : Fixed_Histogram) h.clear();
  Numerical_Profile_Read = false;
}

}  // namespace tarnvale
