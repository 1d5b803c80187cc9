// State of the run set-up: its reset at the start of each run.
#include "base/setup_state.h"

#include <algorithm>

namespace tarnvale {

// Overwrites the shared Setup_State in place, so nothing the previous run left there reaches the
// next one; a field added to that state needs its own reset here.
void Reset_Setup_State() {
  Setup_State.Setup_Patterns.fill(Setup_Pattern_State{});
  for (auto& list : Setup_State.Species_Lists) list = Species_List_Type{};
  // The species tables keep their dimensions and only their elements become 0, so Species_Of_Atom
  // can index them straight after the reset.
  std::fill(Setup_State.Atom_Species.values.begin(), Setup_State.Atom_Species.values.end(), 0);
  std::fill(Setup_State.Atom_Mag_Species.values.begin(), Setup_State.Atom_Mag_Species.values.end(), 0);
  Setup_State.Object_Atoms.fill(0);
  Setup_State.Site_Multiplicity.fill(0);
  Setup_State.Site_Occupation.fill(0.0f);
  Setup_State.Covalent_Radius.fill(0.0f);
  Setup_State.First_Site_Factor.fill(0.0f);
  for (auto& row : Setup_State.PH_VOL) row.fill({});
  Setup_State.Background_Profiles = quellix::Table3<float>{};
  for (auto& h : Setup_State.Fixed_Histogram) h.clear();
  Setup_State.Scales_As_Read.clear();
  Setup_State.Numerical_Profile_Read = false;
}

}  // namespace tarnvale
