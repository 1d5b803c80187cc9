// The shifts of one cycle in their order: per phase its atoms (coordinates, displacement and
// occupancy, modulation waves, betas or rigid-body parameters, form-factor coefficients), its
// moments, then its profile parameters in every pattern; then the global parameters of every
// pattern. A parameter met several times is tested against its limits the first time, so the
// order is part of the result.
#include "cycle/cycle_shifts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cycle/r_factors.h"
#include "cycle/shift_limits.h"
#include "base/parameter_slots.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "base/setup_state.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

int Parameter_Number(float aux) { return static_cast<int>(std::lround(aux)); }

bool Phase_Is_Nuclear(const PCR_Phase_Type& ph) {
  const int j = std::abs(ph.Jbt);
  if (j == 1 || j == 5 || ph.Magnetic.Shubnikov_Input) return false;
  if ((j == 10 || j == 15) && ph.Magnetic.MagMat != 0) return false;
  return true;
}

bool Any_Pattern_Refined(const PCR_Control_Type& pcr) {
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (pcr.Pattern_Refined[n] != 0) return true;
  }
  return false;
}

// Slot k of the atom shifted with relaxation r, its shift and deviation kept.
void Update_Atom_Slot(PCR_Atom_Type& atom, int k, float r, const PCR_Control_Type& pcr, Refined_Params_Type& params,
                      Atom_Slot_Changes& c, Cycle_Work_Type& work) {
  Update_Refined_Value(atom.Atom_Par[k], Parameter_Number(atom.Atom_Aux[k]), atom.Atom_Codes[k], r, c.Shift[k],
                       c.Sigma[k], pcr, params, work);
}

// Coordinates, displacement and occupancy (and the rigid-body angles 7 and 8 of a nuclear phase).
void Shift_Atom_Positions(int first, int Nat, bool nuclear, const PCR_Control_Type& pcr, PCR_Atom_List& atoms,
                          Refined_Params_Type& params, Cycle_Shift_Record& rec, Cycle_Work_Type& work) {
  const int last_slot = nuclear && Any_Pattern_Refined(pcr) ? apar::PhRGB : apar::Occ;
  for (int a = first; a < first + Nat; ++a) {
    for (int k = 1; k <= last_slot; ++k) Update_Atom_Slot(atoms[a], k, pcr.R_at, pcr, params, rec.Atoms[a].Main, work);
  }
}

// The displacement-modulation waves, seven slots a wave from slot 19.
void Shift_Modulation_Waves(int first, int Nat, const PCR_Control_Type& pcr, PCR_Atom_List& atoms,
                            Refined_Params_Type& params, Cycle_Shift_Record& rec, Cycle_Work_Type& work) {
  for (int a = first; a < first + Nat; ++a) {
    PCR_Atom_Type& atom = atoms[a];
    const int waves = std::clamp(atom.Nki, 0, Max_Modulation_Waves);
    for (int w = 1; w <= waves; ++w) {
      for (int k = apar::Wave_First(w); k <= apar::Wave_Phase(w) && k <= PCR_Max_Atom_Parameters; ++k) {
        Update_Atom_Slot(atom, k, pcr.R_at, pcr, params, rec.Atoms[a].Main, work);
      }
    }
  }
}

// Betas 13..18, or the rigid-body parameters 9..15.
void Shift_Betas(int first, int Nat, bool rigid, const PCR_Control_Type& pcr, PCR_Atom_List& atoms,
                 Refined_Params_Type& params, Cycle_Shift_Record& rec, Cycle_Work_Type& work) {
  const int k0 = rigid ? 9 : 13, k1 = rigid ? 15 : 18;
  for (int a = first; a < first + Nat; ++a) {
    for (int k = k0; k <= k1; ++k) Update_Atom_Slot(atoms[a], k, pcr.R_an, pcr, params, rec.Atoms[a].Main, work);
  }
}

// The form-factor and displacement coefficients 13..64; a shift beyond 10 in magnitude is
// discarded for the cycle.
void Shift_Form_Factors(int first, int Nat, const PCR_Phase_Type& ph, const PCR_Control_Type& pcr, PCR_Atom_List& atoms,
                        Refined_Params_Type& params, Cycle_Shift_Record& rec, Cycle_Work_Type& work) {
  for (int a = first; a < first + Nat; ++a) {
    PCR_Atom_Type& atom = atoms[a];
    if (ph.Jbt == Jbt_Rigid_Bodies && atom.N_t < 4) continue;
    Atom_Shifts& out = rec.Atoms[a];
    out.Discarded_Form_Factor_Shifts = 0;
    Atom_Slot_Changes& c = out.Form_Factor;
    for (int k = apar::bet11; k <= PCR_Max_Atom_Parameters; ++k) {
      c.Shift[k] = c.Sigma[k] = 0.0f;
      const int i = Parameter_Number(atom.Atom_Aux[k]);
      if (!Valid_Parameter(i, params)) continue;
      const float m = atom.Atom_Codes[k];
      float d = pcr.R_an * m * params.VX[i];
      float sg = Refined_Sigma(i, m, params);
      if (std::fabs(d) > 10.0f) {
        d = 0.0f;
        sg = 0.0f;
        Write_Screen_Message(" Warning! A form-factor parameter is undergoing a crazy variation!");
        Write_Screen_Message(" Program is fixing such parameter to its previous value! ");
        ++out.Discarded_Form_Factor_Shifts;
      }
      float& value = atom.Atom_Par[k];
      if (pcr.Nre != 0 && i <= pcr.Num_Refined) {
        Apply_Shift_With_Limits(value, d, m, i, params, work);
      } else {
        value += d;
      }
      Record_Refined_Value(i, value, sg, d, m, params, work);
      c.Shift[k] = d;
      c.Sigma[k] = sg;
    }
    c.Value = atom.Atom_Par;
  }
}

// The global parameters of pattern n with the guards of the wavelength, micro-absorption, the
// transforming-coefficient background and the conversion constants.
void Shift_Pattern_Globals(int n, const PCR_Control_Type& pcr, PCR_Pattern_List& patterns, Refined_Params_Type& params,
                           Pattern_Shifts& out, Cycle_Work_Type& work) {
  PCR_Pattern_Type& pat = patterns[n];
  for (int k = 1; k <= PCR_Max_Global_Parameters; ++k) {
    const int i = Parameter_Number(pat.GLB_Aux[k]);
    Update_Refined_Value(pat.GLB[k], i, pat.GLB_Code[k], pcr.R_gl, out.Shift[k], out.Sigma[k], pcr, params, work);
  }
  out.P0_Above_One = out.Micro_Absorption_Negative = false;
  if (pat.Uni == Uni_Laue) return;
  auto refined = [&](int k) { return Parameter_Number(pat.GLB_Aux[k]) > 0; };
  // Wavelength: a refined lambda keeps the doublet's ratio lambda2/lambda1.
  if (refined(glb::Lambda) && pat.GLB[glb::Lambda] > 0.0f) {
    const float ratio = pat.Lambda1 > 0.0f ? pat.Lambda2 / pat.Lambda1 : 1.0f;
    pat.Lambda1 = pat.GLB[glb::Lambda];
    pat.Lambda2 = pat.GLB[glb::Lambda] * ratio;
  }
  if (refined(glb::Lambda_rat) && pat.GLB[glb::Lambda_rat] > 0.0f) pat.Ratio[2] = pat.GLB[glb::Lambda_rat];
  if (pat.MORE == 1 || pat.MORE == 3) {
    auto previous = [&](int k) {
      pat.GLB[k] -= out.Shift[k];
      pat.GLB_Code[k] *= 0.5f;
    };
    if (pat.GLB[glb::P0_mabs] > 1.0f) {
      previous(glb::P0_mabs);
      Write_Screen_Message(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
      out.P0_Above_One = true;
    }
    for (int k = glb::P0_mabs; k <= glb::Tau_mabs; ++k) {
      if (pat.GLB[k] >= 0.0f) continue;
      previous(k);
      Write_Screen_Message(" Warning! Some microabsorption parameter < 0");
      Write_Screen_Message(" Program is fixing such parameters to previous values! ");
      out.Micro_Absorption_Negative = true;
      break;
    }
  }
  // The transforming-coefficient background keeps c and d within their ranges.
  const int nba = pat.Nba * (pat.Nba_Sign < 0 ? -1 : 1);
  if (nba == Nba_File) {
    if (refined(glb::Background(3)) && std::fabs(pat.GLB[glb::Background(3)]) > 0.1f) {
      pat.GLB[glb::Background(3)] = 0.0f;
      out.Sigma[glb::Background(3)] = 0.9999f;
    }
    if (refined(glb::Background(4)) && std::fabs(pat.GLB[glb::Background(4)]) > 3.0f) {
      pat.GLB[glb::Background(4)] = 0.0f;
      out.Sigma[glb::Background(4)] = 0.9999f;
    }
  }
  // The working conversion constants are the base constants plus Dtt1 and Dtt2 (StE1, StE2):
  // they move with those slots' shifts.
  if (pat.Uni == Uni_TOF || pat.Uni == Uni_Energy) {
    pat.Dtt1_Total += out.Shift[glb::Dtt1];
    pat.Dtt2_Total += out.Shift[glb::Dtt2];
  }
  // So do those of the thermal regime of the two-regime profile.
  if (pat.Uni == Uni_TOF) {
    pat.Dtt1t_Total += out.Shift[glb::Dtt1t];
    pat.Dtt2t_Total += out.Shift[glb::Dtt2t];
  }
}

}  // namespace

bool Phase_In_Pattern(int p, int n, const PCR_Phase_List& phases) { return phases[p].Contrib[n] != 0; }

bool Pattern_Refined(int n, const PCR_Control_Type& pcr) { return pcr.Pattern_Refined[n] != 0; }

const Profile_Shifts* Cycle_Shift_Record::Pair(int phase, int pattern) const {
  for (const Profile_Shifts& w : Pairs) {
    if (w.Phase == phase && w.Pattern == pattern) return &w;
  }
  return nullptr;
}

void Apply_Cycle_Shifts(int cycle, Cycle_Pass pass, bool chi2_statistics, const PCR_Control_Type& pcr,
                        PCR_Pattern_List& patterns, PCR_Phase_List& phases, PCR_Atom_List& atoms,
                        Refined_Params_Type& params, const Pattern_Arrays_Type& points, Magnetic_Domains_Type& domains,
                        const Mode_Tables_Type& modes, Setup_State_Type& setup,
                        Pattern_Statistics_Type& pattern_statistics, Moment_Store_Type& moments,
                        Cycle_Shift_Record& rec, Cycle_Work_Type& work) {
  rec.Cycle = cycle;
  rec.Convergence_Pass = pass == Cycle_Pass::Convergence;
  rec.Final_State_Pass = pass == Cycle_Pass::Final_State;
  if (rec.Convergence_Pass) {
    Write_Screen_Message(" ");
    if (rec.Kept_Cycle > 0)
      Write_Message_Value(" The state of the best cycle is kept, shifts set to zero: CYCLE No.", rec.Kept_Cycle, 0.0f,
                          1);
    else Write_Message_Value(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0f, 1);
  }
  Start_Cycle_Work(pcr.Num_Refined, pcr.Nre != 0, params, work);
  Next_Profile_Cycle();
  if (pcr.Cry == Cry_Profile) {
    for (int n = 1; n <= pcr.NPATT; ++n) {
      if (Pattern_Refined(n, pcr) && patterns[n].Uni != Uni_Laue && (!chi2_statistics || patterns[n].Int))
        Calc_Pattern_Statistics(n, pcr, patterns, points, pattern_statistics);
    }
  }
  rec.Phases = std::clamp(pcr.Nph, 0, PCR_Max_Phases);
  const int atom_count = rec.Phases > 0 ? Atom_Offset(rec.Phases) + phases[rec.Phases].Nat : 0;
  rec.Atoms.Resize(std::clamp(atom_count, 0, PCR_Max_Atoms));
  std::size_t pairs = 0;
  bool beta_switch = false;
  for (int p = 1; p <= rec.Phases; ++p) {
    PCR_Phase_Type& ph = phases[p];
    Phase_Shifts& out = rec.Phase[p];
    Keep_Phase_Cell(p, pcr, phases, rec);
    const int j = std::abs(ph.Jbt);
    const bool listed_atoms = j != 2 && j != 3;
    const bool nuclear = Phase_Is_Nuclear(ph);
    const int first = Atom_Offset(p) + 1;
    const int nat = std::clamp(ph.Nat, 0, rec.Atoms.Last() - first + 1);
    if (!nuclear) {
      for (int a = first; a < first + nat; ++a) {
        if (atoms[a].N_t == 3) beta_switch = true;
      }
    }
    for (int a = first; a < first + nat; ++a) rec.Atoms[a] = Atom_Shifts{};
    const int kind = ph.Atom_Parameter_Kind;
    out.Betas = listed_atoms && (kind == 1 || kind == 3 || beta_switch);
    out.Form_Factors = listed_atoms && kind == 3;
    if (listed_atoms) {
      Shift_Atom_Positions(first, nat, nuclear, pcr, atoms, params, rec, work);
      if (j == 15 && ph.Magnetic.DepMat != 0) Shift_Modulation_Waves(first, nat, pcr, atoms, params, rec, work);
      if (out.Betas) Shift_Betas(first, nat, j == Jbt_Rigid_Bodies, pcr, atoms, params, rec, work);
      // The steps so far shift disjoint slots: the values as they leave them.
      for (int a = first; a < first + nat; ++a) rec.Atoms[a].Main.Value = atoms[a].Atom_Par;
      if (out.Form_Factors) Shift_Form_Factors(first, nat, ph, pcr, atoms, params, rec, work);
    }
    if (!nuclear) {
      const int spherical = ph.Jbt < 0 && ph.Jbt != -Jbt_Modes ? 1 : 0;
      Apply_Moment_Shifts(ph.Nat, p, Atom_Offset(p), spherical, pcr, phases, atoms, params, domains, modes, moments,
                          rec, work);
    }
    for (int n = 1; n <= pcr.NPATT; ++n) {
      if (!Pattern_Refined(n, pcr) || !Phase_In_Pattern(p, n, phases)) continue;
      if (rec.Pairs.size() <= pairs) rec.Pairs.emplace_back();
      Profile_Shifts& w = rec.Pairs[pairs++];
      w.Phase = p;
      w.Pattern = n;
      Apply_Profile_Shifts(n, p, pcr, patterns, phases, params, setup, w, work);
    }
  }
  rec.Pairs.resize(pairs);
  for (int n = 1; n <= std::clamp(pcr.NPATT, 0, PCR_Max_Patterns); ++n) {
    if (!Pattern_Refined(n, pcr)) continue;
    if (pcr.Cry != Cry_Profile && patterns[n].Uni != Uni_Laue) continue;
    Shift_Pattern_Globals(n, pcr, patterns, params, rec.Pattern[n], work);
  }
  // The zero shifts after the final parameters were calculated again meet no limit: the
  // parameters the last cycle held at theirs stay listed.
  if (pass != Cycle_Pass::Final_State) rec.NPOUT = work.NPOUT;
}

}  // namespace tarnvale
