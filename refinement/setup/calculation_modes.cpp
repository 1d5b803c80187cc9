// Calculation modes of the patterns and their X-ray anode indices.
#include "setup/calculation_modes.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "scattering/anomalous_table.h"

namespace tarnvale {

namespace {

// Fills two entries of each pattern in Setup_State from the control data in PCR, PCR_Patterns and
// PCR_Phases: the anode index and the calculation mode. Set_Anode_Index compares the pattern's
// first wavelength with a short reference table. Set_Calculation_Modes asks Phase_Mode_Kind for
// the kind of each contributing phase and merges the kinds into one number, so the phase data must
// be final before it runs. The two setters don't depend on each other.
constexpr int Listing = 7;

// Reference wavelengths of Cr, Fe, Cu and Mo K-alpha1.
constexpr std::array<float, 4> Anode_Wavelengths = {2.28962f, 1.93597f, 1.54051f, 0.70926f};

bool Contributes(const PCR_Phase_Type& ph, int pattern) { return ph.Contrib[pattern] != 0; }

}  // namespace

int Anode_From_Wavelength(float lambda) {
  // The margin lets a wavelength a little below a reference still match it: 1.45 becomes 1.55,
  // which passes 1.93597 and stops at 1.54051, index 3, while 1.40 becomes 1.50 and goes on to
  // index 4. The table has to stay in descending order, because the first entry below v wins.
  const float v = lambda + 0.1f;
  for (int k = 0; k < 4; ++k)
    if (Anode_Wavelengths[k] < v) return k + 1;
  return 5;
}

void List_Anode_Choice(float lambda, int anode) {
  if (anode < 1 || anode > quellix::scattering::Kalpha_Anodes) return;
  const auto& line = quellix::scattering::Xray_Line_Table[static_cast<std::size_t>(anode - 1)];
  if (std::fabs(lambda - line.Kalpha1) <= Anode_Line_Tolerance ||
      std::fabs(lambda - line.Kalpha2) <= Anode_Line_Tolerance)
    return;
  // The anode's element as it is written: "Mo".
  std::string target(line.Target);
  for (std::size_t i = 1; i < target.size(); ++i)
    target[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(target[i])));
  quellix::system::Write_Format_To_Unit(Listing, "(a,f8.5,a,a,a,f7.5,a)", " => No f', f'' tabulated at the wavelength",
                                        lambda, " A: those of ", target, " K-alpha1 (", line.Kalpha1, " A) are used");
}

void Set_Anode_Index() {
  // The whole range is cleared first, so patterns of other jobs and slots above NPATT hold 0 and
  // not an index from an earlier call.
  for (int p = 0; p <= Setup_Max_Patterns; ++p) Setup_State.Setup_Patterns[p].Anode = 0;
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    if (pat.Job == Job_Xray || pat.Job == Job_Xray_Calc || pat.Job == Job_Electron || pat.Job == Job_Electron_SF)
      Setup_State.Setup_Patterns[p].Anode = Anode_From_Wavelength(pat.Lambda1);
  }
}

int Phase_Mode_Kind(int phase, int pattern) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int jtyp = ph.Jtyp[pattern];
  const int npr = ph.Npr[pattern];
  const int jbt = ph.Jbt;
  const bool xray = jtyp == 0 || jtyp == 2, neutron = jtyp == 1 || jtyp == 3;
  if (jbt == Jbt_Rigid_Bodies) {
    if (xray) return 7;
    if (neutron || jtyp == -1 || jtyp == -3) return 4;
    return 0;
  }
  if (jbt == Jbt_Crystal || std::abs(jbt) == Jbt_Profile_Fixed_Scale || std::abs(jbt) == Jbt_Profile_Variable_Scale) {
    // Plain needs the simplest size and strain settings as well as one of three profiles, and
    // Npr_TCH counts only in an angle-dispersive pattern. Anything else moves the phase to a
    // general kind, 6 or 3.
    const bool plain = ph.Size_Model == 0 && ph.Str == Str_Profile_Strain && ph.Strain_Model == 0 &&
                       (npr == Npr_Pseudo_Voigt || npr == Npr_PV_Axial || (npr == Npr_TCH && pat.Uni == Uni_Angle));
    if (xray) return plain ? 5 : 6;
    if (neutron) return plain ? 1 : 3;
    return 0;
  }
  if (jbt == Jbt_Magnetic || jbt == -Jbt_Magnetic) return 2;
  return 0;
}

void Set_Calculation_Modes() {
  using quellix::system::Write_Format_To_Unit;
  Write_Format_To_Unit(Listing, "(a)", " ");
  if (!PCR.Opt) {
    for (int p = 1; p <= PCR.NPATT; ++p) Setup_State.Setup_Patterns[p].Calc_Mode = 0;
    Write_Format_To_Unit(Listing, "(a)", " => No optimization for routine tasks");
    return;
  }
  for (int p = 1; p <= PCR.NPATT; ++p) {
    // The optimised routine pairs serve constant-wavelength patterns only.
    if (PCR_Patterns[p].Uni != Uni_Angle) {
      Setup_State.Setup_Patterns[p].Calc_Mode = 0;
      continue;
    }
    int base = 10;
    int kind = -1;  // the kind shared by every contributing phase, 0 when they differ
    for (int k = 1; k <= PCR.Nph; ++k) {
      const PCR_Phase_Type& ph = PCR_Phases[k];
      if (!Contributes(ph, p)) continue;
      if (ph.Npr[p] != Npr_TCH) base = 0;
      const int this_kind = Phase_Mode_Kind(k, p);
      // -1 means no phase seen yet. Once two kinds differ the value is 0 and stays 0, since a
      // later kind either equals 0 or differs from it again.
      kind = kind < 0 ? this_kind : (kind == this_kind ? kind : 0);
    }
    // Only kinds 1 and 5 add to the base. Two phases of kind 1 with profile 7 give 10 + 1 = 11;
    // kinds 1 and 5 together merge to 0 and give 10.
    const int part = kind == 1 || kind == 5 ? kind : 0;
    Setup_State.Setup_Patterns[p].Calc_Mode = base + part;
  }
  Write_Format_To_Unit(Listing, "(a)", " => Optimizations for routine tasks applied:");
  for (int p = 1; p <= PCR.NPATT; ++p)
    Write_Format_To_Unit(Listing, "(a,i3,2x,a)", " => Calculation mode for patter#: ", p,
                         Calc_Mode_Names[Setup_State.Setup_Patterns[p].Calc_Mode]);
  Write_Format_To_Unit(Listing, "(a)", " ");
}

}  // namespace tarnvale
