// Starting magnetic form factors of model atoms in the listing.
#include "setup/magnetic_form_factor_listing.h"

#include <array>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "sfac/magnetic_form_factors.h"
#include "sfac/sf_model_load.h"
#include "strings/fixed_text.h"

namespace tarnvale {

namespace {

// Tabulates the starting form factor of each model atom of a phase over a fixed grid.
// List_Initial_Magnetic_Form_Factors first searches the phase for a model keyword, then loads the
// structure-factor store once and evaluates the atoms one after the other.
bool Model_Keyword(const std::string& k) {
  return k == "MULT" || k == "DIPO" || k == "QUAD" || k == "HXAP" || k == "DISP" || k == "MPOL";
}

}  // namespace

void List_Initial_Magnetic_Form_Factors(int pattern, int phase) {
  const int first = Atom_Offset(phase);
  const int nat = PCR_Phases[phase].Nat;
  bool any = false;
  // The search stops at the first hit; a phase without model atoms returns before anything is
  // loaded or printed.
  for (int i = 1; i <= nat && !any; ++i) any = Model_Keyword(quellix::strings::Fit_Text(PCR_Atoms[first + i].Typ, 4));
  if (!any) return;
  // The form-factor routines read the structure-factor store: bring it to the set-up's species.
  Load_Structure_Factor_Model();
  for (int i = 1; i <= nat; ++i) {
    const int atom = first + i;
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    const std::string key = quellix::strings::Fit_Text(a.Typ, 4);
    if (!Model_Keyword(key)) continue;
    List_Line("(/,4a)", " => Initial magnetic form-factor for atom: ", quellix::strings::Fit_Text(a.Atom, 6), "  ",
              key);
    List_Line("(a,/)",
              "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    std::vector<float> values(100);
    std::array<float, 100> second{};  // the routines' second value, kept beside the listed one
    for (int k = 1; k <= 100; ++k) {
      // s is computed from k each time instead of being summed up, so rounding doesn't build up: k
      // = 50 gives 0.5. The routines take its square.
      const float s = static_cast<float>(k) * 0.01f, s2 = s * s;
      float ff = 0.0f, ff2 = 0.0f;
      if (key == "MPOL")
        Calc_Magnetic_Form_Factor_Expansion_Entry(pattern, -Mag_Species_Of_Atom(atom, pattern), atom, s2, ff, ff2);
      else Select_Form_Factor_Model_Entry(pattern, atom, s2, {0.0f, 0.0f, 1.0f}, ff, ff2);
      values[k - 1] = ff;
      second[k - 1] = ff2;
    }
    // The format holds ten numbers per line and repeats, so the 100 values fill ten lines.
    List_Line("(10f12.5)", values);
  }
}

}  // namespace tarnvale
