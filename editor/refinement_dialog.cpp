/*
 * Holds the refinement dialog's choices apart from the model: they are filled at the opening,
 * refreshed when a tab is chosen and written back on OK. Pattern and phase tabs are limited both
 * by the counts in PCR and by the number of tabs the dialog has. The fill functions also decide
 * which buttons a tab enables, and the page functions work out from the model which page a button
 * opens.
 */
#include "refinement_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

// Counts are held to the array bounds, so a negative or too large count cannot drive a loop
// outside PCR_Patterns or PCR_Phases.
int Patterns() { return std::clamp(PCR.NPATT, 0, PCR_Max_Patterns); }
int Phases() { return std::clamp(PCR.Nph, 0, PCR_Max_Phases); }

}  // namespace

Refinement_Dialog_State Open_Refinement_Dialog() {
  Refinement_Dialog_State s;
  s.Current_Pattern = Patterns() > 0 ? 1 : 0;
  s.Current_Phase = Phases() > 0 ? 1 : 0;
  // The opening changes the model here: a lone phase must contribute to a lone pattern. Without
  // this, a Contrib of 0 would make Fill_Phase_Tab find no pattern and disable the profile
  // buttons.
  if (PCR.NPATT == 1 && PCR.Nph == 1) PCR_Phases[1].Contrib[1] = 1;
  for (int k = 1; k <= Refinement_Pattern_Tabs; ++k) s.Patterns[k].Tab_Enabled = k <= Patterns();
  for (int f = 1; f <= Refinement_Phase_Tabs; ++f) s.Phases[f].Tab_Enabled = f <= Phases();
  s.Cycles = PCR.NCY;
  s.Eps = Field_Real_Text(PCR.Eps, Relaxation_Format);
  s.R_at = Field_Real_Text(PCR.R_at, Relaxation_Format);
  s.R_an = Field_Real_Text(PCR.R_an, Relaxation_Format);
  s.R_pr = Field_Real_Text(PCR.R_pr, Relaxation_Format);
  s.R_gl = Field_Real_Text(PCR.R_gl, Relaxation_Format);
  // Dum serves two controls: 0 to 2 select entries 1 to 3 of the stop list, while 3 checks the
  // Bragg box and disables the list. Another value leaves the defaults.
  if (PCR.Dum >= 0 && PCR.Dum <= 2) {
    s.Stop_Entry = PCR.Dum + 1;
  } else if (PCR.Dum == 3) {
    s.Stop_List_Enabled = false;
    s.Bragg_Excluded = true;
  }
  if (PCR.Ias == 0) s.Ordering = 1;
  if (PCR.Ias == 1) s.Ordering = 2;
  // Every page of a pattern in use is filled, not only the one in front: an OK reads all of
  // them, and a page never shown would otherwise give its pattern a weighting and a reduction
  // of 0.
  if (Patterns() == 0) Fill_Pattern_Tab(s, 1);
  for (int k = std::min(Patterns(), Refinement_Pattern_Tabs); k >= 1; --k) Fill_Pattern_Tab(s, k);
  // Page 1 is filled even when there are no phases, so that its buttons are disabled.
  Fill_Phase_Tab(s, std::max(s.Current_Phase, 1));
  return s;
}

void Fill_Pattern_Tab(Refinement_Dialog_State& s, int k) {
  if (k < 1 || k > Refinement_Pattern_Tabs) return;
  Pattern_Tab_State& t = s.Patterns[k];
  // The reset below clears what an earlier fill left, but Tab_Enabled is decided at the opening
  // and has to survive it. Fill_Phase_Tab does the same.
  const bool tab = t.Tab_Enabled;
  t = Pattern_Tab_State{};
  t.Tab_Enabled = tab;
  if (Patterns() == 0) {
    t.Background = t.Instrumental = t.Micro_Absorption = false;
    t.Reduction_Enabled = t.Weighting_Enabled = false;
    return;
  }
  const PCR_Pattern_Type& p = Pattern(k);
  t.Reduction = std::clamp(p.Ste, 0, 1000);
  // Iwg 0 to 2 becomes item 1 to 3, and another value keeps the default item; the store subtracts
  // the 1 again.
  if (p.Iwg >= 0 && p.Iwg <= 2) t.Weighting = p.Iwg + 1;
  if (p.Nba == -2) t.Background = false;
  if (PCR.Cry != Cry_Profile) t.Background = t.Instrumental = t.Micro_Absorption = false;
  if ((p.Job != Job_Xray && p.Job != Job_Xray_Calc) || p.Ilo != Ilo_Bragg_Brentano) t.Micro_Absorption = false;
}

void Fill_Phase_Tab(Refinement_Dialog_State& s, int f) {
  if (f < 1 || f > Refinement_Phase_Tabs) return;
  Phase_Tab_State& t = s.Phases[f];
  const bool tab = t.Tab_Enabled;
  t = Phase_Tab_State{};
  t.Tab_Enabled = tab;
  if (Phases() == 0) {
    t.Atoms = t.Vectors = t.Profile = t.Micro_Structure = t.Shifts = t.Further = false;
    return;
  }
  const PCR_Phase_Type& ph = Phase(f);
  // A nonzero Contrib is enough to open a radio, while the search below for the first pattern
  // wants exactly 1.
  for (int n = 1; n <= Refinement_Pattern_Tabs; ++n) t.Pattern_Radio_Enabled[n] = n <= Patterns() && ph.Contrib[n] != 0;
  if (Patterns() == 0) {
    t.Profile = t.Micro_Structure = t.Shifts = t.Further = false;
  } else {
    int first = 0;
    // The search also covers patterns beyond the tabs, so first can be larger than the last radio.
    // Pattern then keeps its default, though Irf is still taken from first.
    for (int n = 1; n <= Patterns() && first == 0; ++n)
      if (ph.Contrib[n] == 1) first = n;
    if (first == 0) {
      t.Profile = t.Micro_Structure = t.Shifts = t.Further = false;
    } else {
      if (first <= Refinement_Pattern_Tabs) t.Pattern = first;
      if (std::abs(ph.Irf[first]) == Irf_Integrated) {
        t.Profile_Caption = "Intensities";
        t.Micro_Structure = false;
      }
    }
  }
  if (std::abs(ph.Jbt) == Jbt_Profile_Fixed_Scale || std::abs(ph.Jbt) == Jbt_Profile_Variable_Scale) t.Atoms = false;
}

void Bragg_Check_Changed(Refinement_Dialog_State& s, bool checked) {
  s.Bragg_Excluded = checked;
  s.Stop_List_Enabled = !checked;
}

bool Refinement_Tab_Changed(Refinement_Dialog_State& s, int page) {
  // The page lists count from 0 and the tabs from 1. A page found in neither list changes nothing
  // and gives false.
  for (int k = 1; k <= Refinement_Pattern_Tabs; ++k)
    if (Pattern_Tab_Pages[k - 1] == page) {
      s.Current_Pattern = k;
      Fill_Pattern_Tab(s, k);
      return true;
    }
  for (int f = 1; f <= Refinement_Phase_Tabs; ++f)
    if (Phase_Tab_Pages[f - 1] == page) {
      s.Current_Phase = f;
      Fill_Phase_Tab(s, f);
      return true;
    }
  return false;
}

Refinement_Page Background_Page_For(int nba) {
  // The points page takes 2 and above and -6 and below. From -5 to 1 the polynomial page opens,
  // unless the value is Nba_Fourier_Filter, which has no page.
  if (nba >= 2 || nba <= -6) return Refinement_Page::Background_Points;
  return nba == Nba_Fourier_Filter ? Refinement_Page::None : Refinement_Page::Background_Polynomial;
}

Refinement_Page Atoms_Page_For(int jbt) {
  // The sign of Jbt does not matter here. It is widened before the negation because the most
  // negative int has no positive counterpart in int.
  switch (jbt < 0 ? -static_cast<long long>(jbt) : jbt) {
    case Jbt_Crystal:
    case Jbt_Profile_Fixed_Scale: return Refinement_Page::Atoms_Standard;
    case Jbt_Magnetic: return Refinement_Page::Atoms_Basis_Functions;
    case Jbt_Rigid_Bodies: return Refinement_Page::Atoms_Rigid_Bodies;
    case Jbt_Conical: return Refinement_Page::Atoms_Conical;
    case Jbt_Modes: return Refinement_Page::Atoms_Symmetry_Modes;
    case Jbt_Nuclear_Magnetic: return Refinement_Page::Atoms_Moment_Coefficients;
    case Jbt_Modulated: return Refinement_Page::Atoms_Complex_Moments;
    default: return Refinement_Page::None;
  }
}

Refinement_Page Pattern_Button_Page(int pattern, int button) {
  if (pattern < 1 || pattern > Patterns()) return Refinement_Page::None;
  const int nba = Pattern(pattern).Nba;
  switch (button) {
    case Button_Background: return Background_Page_For(nba);
    case Button_Instrumental: return Refinement_Page::Instrumental;
    case Button_Micro_Absorption: return Refinement_Page::Micro_Absorption;
    default: return Refinement_Page::None;
  }
}

Refinement_Page Phase_Button_Page(int phase, int pattern, int button) {
  if (phase < 1 || phase > Phases()) return Refinement_Page::None;
  const PCR_Phase_Type& ph = Phase(phase);
  // These three buttons depend on the phase alone, so they work even when no pattern is chosen.
  switch (button) {
    case Button_Atoms: return Atoms_Page_For(ph.Jbt);
    case Button_Vectors: return Refinement_Page::Propagation_Vectors;
    case Button_Further: return Refinement_Page::Further_Parameters;
    default: break;
  }
  // The phase-and-pattern pages need the pattern chosen on the phase's page.
  if (pattern < 1 || pattern > std::min(Patterns(), Refinement_Pattern_Tabs)) return Refinement_Page::None;
  switch (button) {
    case Button_Profile:
      return std::abs(ph.Irf[pattern]) == Irf_Integrated ? Refinement_Page::Intensities : Refinement_Page::Profile;
    case Button_Micro_Structure: return Refinement_Page::Micro_Structure;
    case Button_Shifts: return Refinement_Page::Shifts;
    default: return Refinement_Page::None;
  }
}

bool Store_Refinement_Dialog(const Refinement_Dialog_State& s) {
  double v = 0;
  // Each entry ties a text to its model value by reference, so the checking loop and the storing
  // loop run over the same pairs.
  const struct {
    const std::string& text;
    float& model;
  } fields[] = {{s.Eps, PCR.Eps}, {s.R_at, PCR.R_at}, {s.R_an, PCR.R_an}, {s.R_pr, PCR.R_pr}, {s.R_gl, PCR.R_gl}};
  // Every field is read before anything is stored.
  for (const auto& f : fields)
    if (!Field_Real_Value(f.text, f.model, Relaxation_Format, v)) return false;
  for (const auto& f : fields) Store_Field_Real(f.text, f.model, Relaxation_Format);
  PCR.NCY = std::clamp(s.Cycles, 0, 100000);
  if (s.Ordering == 1 || s.Ordering == 2) PCR.Ias = s.Ordering - 1;
  // The Bragg box takes precedence, since it shares Dum with the stop list. An entry outside 1 to
  // 3 leaves Dum unchanged.
  if (s.Bragg_Excluded) PCR.Dum = 3;
  else if (s.Stop_Entry >= 1 && s.Stop_Entry <= 3) PCR.Dum = s.Stop_Entry - 1;
  // Patterns beyond the last tab keep their Ste and Iwg. Item 3 goes back as Iwg 2, and an item of
  // 0 leaves Iwg alone.
  for (int n = 1; n <= std::min(Patterns(), Refinement_Pattern_Tabs); ++n) {
    const Pattern_Tab_State& t = s.Patterns[n];
    PCR_Pattern_Type& p = Pattern(n);
    p.Ste = std::clamp(t.Reduction, 0, 1000);
    if (t.Weighting >= 1 && t.Weighting <= 3) p.Iwg = t.Weighting - 1;
  }
  return true;
}

}  // namespace tarnvale::editor
