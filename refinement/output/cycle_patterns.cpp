// The pattern part of the cycle listing: global parameters, wavelength, micro-absorption,
// backgrounds and instrument constants of every refined pattern, its R-factors, the general
// linear restraints, the out-of-limits list and the chi-square line.
#include <algorithm>
#include <cmath>
#include <string>

#include "cycle/restraints.h"
#include "output/cycle_listing.h"
#include "cycle/r_factors.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

int Parameter_Number(float aux) { return static_cast<int>(std::lround(aux)); }

// A slot counts as refined when its rounded number is 1 or more, so an entry of 0 or below means
// it is not refined. The wavelength and ratio lines of the listing depend on this test, as they
// are left out for an unrefined slot.
bool Refined_Slot(const PCR_Pattern_Type& pat, int k) { return Parameter_Number(pat.GLB_Aux[k]) > 0; }

// Lists the slots from..to, both ends included, with the two files kept apart: the listing line
// takes value, shift and deviation, the summary line value and deviation, so format_list has to
// provide three numbers and format_sum two. When from is greater than to, neither file gets a
// line.
void Write_Units(bool list, bool final, const char* format_list, const char* format_sum, const char* text, int from,
                 int to, const PCR_Pattern_Type& pat, const Pattern_Shifts& g) {
  for (int k = from; k <= to; ++k) {
    if (list) Write_Format_To_Unit(Listing_Unit, format_list, pat.GLB[k], g.Shift[k], g.Sigma[k]);
  }
  (void)text;
  for (int k = from; k <= to; ++k) {
    if (final) Write_Format_To_Unit(Summary_Unit, format_sum, pat.GLB[k], g.Sigma[k]);
  }
}

// "BACK "-type records with their "SIGM " record.
void Results_Record(const char* tag, const PCR_Pattern_Type& pat, const Pattern_Shifts& g, int from, int to,
                    const char* format) {
  // The scratch list is taken by reference and shared with the other writers that build a line
  // value by value, so it has to be emptied before use; leftovers would be printed ahead of the
  // tag.
  auto& values = quellix::system::detail::Value_Scratch();
  values.clear();
  values.emplace_back(tag);
  for (int k = from; k <= to; ++k) values.emplace_back(pat.GLB[k]);
  quellix::system::Write_Format_Unit(Rpa_Unit, format, values);
  // The list is emptied and refilled for the second record, which runs through the same format and
  // slot range, so a deviation stands in the same column as its value. "SIGM " has five characters
  // like the tags of the callers, which keeps this alignment.
  values.clear();
  values.emplace_back("SIGM ");
  for (int k = from; k <= to; ++k) values.emplace_back(g.Sigma[k]);
  quellix::system::Write_Format_Unit(Rpa_Unit, format, values);
}

// Picks the listing by the signed background code nba. The branches are tested one after the
// other, not as alternatives, so the Debye background passes through the polynomial branch and
// then its own. The results file is written just when f.Final is set and PCR.Rpa is positive.
void Background_Blocks(int n, const PCR_Pattern_Type& pat, const Pattern_Shifts& g, const Cycle_Flags& f) {
  // The code is kept as a magnitude and a separate sign, and a negative Nba_Sign alone flips it:
  // Nba 5 gives 5 with a sign of 0 or 1 and -5 with a sign of -1.
  const int nba = pat.Nba * (pat.Nba_Sign < 0 ? -1 : 1);
  // An interpolated background needs at least two points, and points that came from a background
  // file are not listed as parameters.
  const bool interpolated = nba >= 2 && !Setup_State.Setup_Patterns[n].Background_From_File;
  const bool rpa = f.Final && PCR.Rpa > 0;
  auto block = [&](const char* list_head, const char* sum_head, int from, int to, const char* lf, const char* sf) {
    if (f.List) Write_Format_To_Unit(Listing_Unit, "(A)", list_head);
    if (f.Final) Write_Format_To_Unit(Summary_Unit, "(A)", sum_head);
    Write_Units(f.List, f.Final, lf, sf, "", from, to, pat, g);
  };
  if (interpolated) {
    const int last = glb::Background(std::min(pat.Nba, PCR_Max_Background_Points));
    block(" => Background Parameters (linear interpolation)  ==>",
          " => Background Parameters (linear interpolation)  ==>", glb::Bck_0, last, "(5X,3E15.6)", "(29X,2E15.6)");
  }
  if (nba == Nba_Polynomial || nba == Nba_Debye || nba == Nba_Polynomial_9) {
    // The Debye background shares these first six polynomial slots, which is why it takes this
    // branch too. Nba_Polynomial_9 goes on to Background(12), twice as many coefficients as the
    // other two codes.
    block(" => Background Polynomial Parameters ==>", " => Background Polynomial Parameters ==>", glb::Bck_0,
          nba == Nba_Polynomial_9 ? glb::Background(12) : glb::Background(6), "(5X,3E12.5)", "(29X,2E12.5)");
    if (f.Final) Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    if (rpa) {
      Results_Record("BACK ", pat, g, glb::Bck_0, glb::Background(6), "(A,6E12.4)");
      if (nba == Nba_Polynomial_9)
        Results_Record("BACK ", pat, g, glb::Background(7), glb::Background(12), "(A,6E12.4)");
    }
  }
  if (nba == Nba_Debye) {
    if (f.List) {
      Write_Format_To_Unit(Listing_Unit, "(/,A,/,/,A,/)", " => Background Debye-Parameters ==>",
                           "     Bc       DBc       SBc           d       Dd        Sd");
      // The Debye terms come in six pairs: Bc in slots 13 to 18 and d six slots further on, so k +
      // 6 turns Background(13) into Background(19) and the last pair is 18 with 24. Moving either
      // group breaks this fixed distance.
      for (int k = glb::Background(13); k <= glb::Background(18); ++k) {
        Write_Format_To_Unit(Listing_Unit, "(3F10.4,2X,3F10.4)", pat.GLB[k], g.Shift[k], g.Sigma[k], pat.GLB[k + 6],
                             g.Shift[k + 6], g.Sigma[k + 6]);
      }
    }
    if (f.Final) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/,/,A,/)", " => Background Debye-Parameters ==>",
                           "      Bc        SBc            d       Sd");
      for (int k = glb::Background(13); k <= glb::Background(18); ++k) {
        Write_Format_To_Unit(Summary_Unit, "(2F10.4,2X,2F10.4)", pat.GLB[k], g.Sigma[k], pat.GLB[k + 6],
                             g.Sigma[k + 6]);
      }
      Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    }
    if (rpa) {
      Results_Record("BACQ ", pat, g, glb::Background(13), glb::Background(18), "(A,6E12.4)");
      Results_Record("BACD ", pat, g, glb::Background(19), glb::Background(24), "(A,6E12.4)");
    }
  }
  if (nba == Nba_Cosine_Series || nba == Nba_Chebychev) {
    const bool cosine = nba == Nba_Cosine_Series;
    block(
        cosine ? " =>  Cosine Fourier Background Parameters ==>"
               : " =>  Chebychev Polynomials Background Parameters ==>",
        cosine ? " => Cosine Fourier Background Parameters ==>" : " => Chebychev Polynomials Background Parameters ==>",
        glb::Bck_0, cosine ? glb::Background(18) : glb::Background(24), "(5X,3E12.5)", "(29X,2E12.5)");
    if (f.Final) Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    if (rpa) {
      Results_Record("BACK ", pat, g, glb::Bck_0, glb::Background(6), "(A,6E12.4)");
      Results_Record("BACK ", pat, g, glb::Background(7), glb::Background(12), "(A,6E12.4)");
    }
  }
  // MORE works as a combined switch: 1 stands for micro-absorption, 2 for these profiles and 3 for
  // both, as the test in List_Cycle_Pattern_Parameters shows. The condition does not look at nba,
  // so the profile coefficients can be added to whichever background was listed above.
  if ((pat.MORE == 2 || pat.MORE == 3) && pat.Nprof_Back > 0) {
    // The - 1 makes the range inclusive: 3 profiles give the slots Background_Profile_1 to
    // Background_Profile_1 + 2. The count is capped at PCR_Max_Background_Profiles.
    const int last = glb::Background_Profile_1 - 1 + std::min(pat.Nprof_Back, PCR_Max_Background_Profiles);
    const char* head = " => Additional background coefficients (linear combination of user-given profiles)";
    block(head, head, glb::Background_Profile_1, last, "(5X,3F15.6)", "(29X,2F15.6)");
    if (rpa) Results_Record("BACK ", pat, g, glb::Background_Profile_1, last, "(A,12E12.4)");
  }
  if (nba == Nba_File) {
    if (f.List) {
      Write_Format_To_Unit(Listing_Unit, "(/,A)", " => Background transforming coefficients ==>");
      const char* labels[] = {"a", "b", "c", "d"};
      for (int k = glb::Bck_0; k <= glb::Background(4); ++k) {
        // The offset from Bck_0 picks the letter, so the four slots have to stay adjacent and in
        // the order a, b, c, d.
        Write_Format_To_Unit(Listing_Unit, "(A10,3F16.6)", labels[k - glb::Bck_0], pat.GLB[k], g.Shift[k], g.Sigma[k]);
      }
    }
    if (f.Final) {
      Write_Format_To_Unit(
          Summary_Unit, "(/,A,/,/,A,/,/,4(F14.5),/,4(F14.5))", " => Background transforming coefficients  ==>",
          "         a/Sa          b/Sb          c/Sc          d/Sd ", pat.GLB[glb::Bck_0], pat.GLB[glb::Background(2)],
          pat.GLB[glb::Background(3)], pat.GLB[glb::Background(4)], g.Sigma[glb::Bck_0], g.Sigma[glb::Background(2)],
          g.Sigma[glb::Background(3)], g.Sigma[glb::Background(4)]);
      Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    }
    if (rpa) Results_Record("BACT ", pat, g, glb::Bck_0, glb::Background(4), "(A,6E12.4)");
  }
}

// The pattern unit Uni decides which constants apply: time-of-flight, energy, or the two angular
// shifts as the case left over. Laue patterns do not reach this point, as the caller handles them
// separately.
void Instrument_Constants(int n, const PCR_Pattern_Type& pat, const Pattern_Shifts& g, const Cycle_Flags& f) {
  auto lines = [&](int k, const char* text, const char* lf, const char* sf) {
    if (f.List) Write_Format_To_Unit(Listing_Unit, lf, text, pat.GLB[k], g.Shift[k], g.Sigma[k]);
    if (f.Final) Write_Format_To_Unit(Summary_Unit, sf, text, pat.GLB[k], g.Sigma[k]);
  };
  (void)n;
  if (pat.Uni == Uni_TOF) {
    lines(glb::Dtt1, " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", "(/,A,3F10.2)", "(/,A,2F10.2)");
    lines(glb::Dtt2, " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", "(A,3F10.2)", "(A,2F10.2)");
    if (pat.Npr == Npr_TOF_Epithermal) {
      // The texts are indexed by the distance from Zerot, so they must follow the slot order from
      // Zerot to Width, with one text for each slot.
      const char* texts[] = {" => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
                             " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
                             " => T.O.F.- Width of cross-over in  dsp :"};
      for (int k = glb::Zerot; k <= glb::Width; ++k) lines(k, texts[k - glb::Zerot], "(A,3F10.4)", "(A,2F10.4)");
    }
  } else if (pat.Uni == Uni_Energy) {
    lines(glb::StE1, " => Energy-StE1 (       Eo=StE1*s       ):", "(/,A,3F12.5)", "(/,A,2F12.5)");
    lines(glb::StE2, " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):", "(A,3F12.5)", "(A,2F12.5)");
  } else {
    // The cycle's SyCos term goes with cos 2theta under the Debye-Scherrer flag (neutrons, the
    // Debye-Scherrer X-ray geometries), with cos theta otherwise (Bragg-Brentano).
    lines(glb::SyCos, pat.Debye_Scherrer ? " => Cos(2theta)-shift parameter : " : " => Cos( theta)-shift parameter : ",
          "(/,A,3F8.4)", "(/,A,2F8.4)");
    lines(glb::SySin, " => Sin(2theta)-shift parameter : ", "(A,3F8.4)", "(A,2F8.4)");
  }
}

void Micro_Absorption(const PCR_Pattern_Type& pat, const Pattern_Shifts& g, const Cycle_Flags& f) {
  // Both warnings go to the listing whether or not f.List is set, so a parameter held at its
  // earlier value is reported even in a cycle that is not listed.
  if (g.P0_Above_One) {
    Write_Format_To_Unit(Listing_Unit, "(/,A,/,A)", " ----> Warning! Microabsorption parameter P0 >1 !",
                         "       Program is fixing P0 to previous value (s.d. unreliable)");
  }
  if (g.Micro_Absorption_Negative) {
    Write_Format_To_Unit(Listing_Unit, "(/,A,/,A)", " ----> Warning! Some microabsorption parameter is negative!",
                         "    Program is fixing such parameters to previous values (s.d. unreliables)");
  }
  if (f.List) {
    Write_Format_To_Unit(Listing_Unit, "(/,A,/,3(1X,3F12.5,/))", " => Microabsorption parameters ==> ",
                         pat.GLB[glb::P0_mabs], g.Shift[glb::P0_mabs], g.Sigma[glb::P0_mabs], pat.GLB[glb::Cp_mabs],
                         g.Shift[glb::Cp_mabs], g.Sigma[glb::Cp_mabs], pat.GLB[glb::Tau_mabs], g.Shift[glb::Tau_mabs],
                         g.Sigma[glb::Tau_mabs]);
  }
}

void Linear_Restraints(const Cycle_Flags& f) {
  // The count is held within the restraint arrays, and a run without linear restraints leaves
  // here, which also keeps nli from being zero in the division further down.
  const int nli = std::clamp(PCR.NLI, 0, Max_Linear_Restraints);
  if (nli < 1) return;
  const auto& s = PCR_Settings;
  const auto& rp = Refined_Params;
  if (f.List) {
    Write_Format_To_Unit(Listing_Unit, "(/,/,A,/)", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm");
    std::string equation;
    for (int m = 1; m <= nli; ++m) {
      const float obs = s.LR_Value[m];
      const float calc = Restraint_Results.Linear_Calc[m];
      const float sig = s.LR_Sigma[m];
      // The last column is the misfit in units of the deviation: observed 2.0, calculated 1.9 and
      // sigma 0.05 give 2.0. A zero sigma prints 0 rather than dividing by it.
      Write_Format_To_Unit(Listing_Unit, "(A,A,A,2F10.5,F12.5)",
                           "    Indentifier: ", quellix::strings::Fit_Text(s.LR_Name[m], 8), "      ", obs, calc,
                           sig != 0.0f ? (obs - calc) / sig : 0.0f);
      // The equation line is assembled at its full length: ten terms and more need more than
      // one fixed buffer holds.
      equation = quellix::system::Write_Format("(A,I2,A)", "    - Equation#", m, " -> ");
      const int terms = std::clamp(s.LR_Ncoef[m], 0, Max_Restraint_Terms);
      for (int t = 1; t <= terms; ++t) {
        const int i = s.LR_Par(t, m);
        // VALX less DVX is the value with the shift taken off again: 1.250 with a shift of 0.010
        // is listed as 1.240. A term that names parameter 0, a negative number or one past the end
        // of VALX gets 0 here, which keeps the lookup inside the array.
        const float before = i >= 1 && i < static_cast<int>(rp.VALX.size()) ? rp.VALX[i] - rp.DVX[i] : 0.0f;
        equation += quellix::system::Write_Format("(F10.5,A,F10.5)", s.LR_Coef(t, m), "*", before);
        if (t < terms) equation += "+";
      }
      equation += quellix::system::Write_Format("(2(A,F10.5))", " = ", calc, "        Obs:", obs);
      Write_Format_To_Unit(Listing_Unit, "(A)", quellix::strings::Trim_Right(equation));
    }
  }
  const float chi2 = Run_Statistics.Chi2_Current;
  const float lr = Restraint_Results.Chi2_Linear;
  const float s2 = Run_Statistics.Weighted_Residual_Total;
  // Dividing by chi2 takes out the factor that the printed formula for LR contains, and dividing
  // by nli gives the mean per restraint: LR 12 with 4 restraints and chi2 1.5 gives 2.0. With S2
  // of 600 the ratio below is 0.02. Either quotient is 0 when its divisor is not positive.
  const float mean = chi2 > 0.0f ? lr / (static_cast<float>(nli) * chi2) : 0.0f;
  const float ratio = s2 > 0.0f ? lr / s2 : 0.0f;
  for (int unit : {Listing_Unit, Summary_Unit}) {
    // The test compares with the plain numbers 7 and 8 for the listing and the summary, so it has
    // to be changed together with Listing_Unit and Summary_Unit.
    if ((unit == 7 && !f.List) || (unit == 8 && !f.Final)) continue;
    Write_Format_To_Unit(unit, "(/,A,/,A,I3,A,E12.3,4X,A,F12.5,/,A,E12.3,/,A,E12.3)",
                         " => Sum Restraints(linear):", "         Sum{W(Vobs-Vcal)**2}/", nli, " =", mean,
                         " LR/S2 =", ratio, "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", lr,
                         "    S2=      Sum{w(yobs-ycal)**2} =", s2);
  }
}

// Block C: the global parameters of a Laue or single-crystal pattern.
void Laue_Block(const PCR_Pattern_Type& pat, const Pattern_Shifts& g, const Cycle_Flags& f) {
  if (pat.Inc_Spect == 0 && pat.Abs_Model == 0 && pat.Det_Eff == 0) {
    const char* text = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    if (f.List) Write_Format_To_Unit(Listing_Unit, "(A)", text);
    if (f.Final) Write_Format_To_Unit(Summary_Unit, "(A)", text);
    return;
  }
  if (f.List) Write_Format_To_Unit(Listing_Unit, "(A,/)", " => Global parameters of Laue pattern");
  if (f.Final) Write_Format_To_Unit(Summary_Unit, "(A,/)", " => Global parameters of Laue pattern");
  // The order value, shift, deviation is relied on below, where group uses the row number as an
  // index into this triple.
  auto slot = [&](int k) { return std::array<float, 3>{pat.GLB[k], g.Shift[k], g.Sigma[k]}; };
  if (pat.Inc_Spect == 1) {
    const char* head = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    if (f.List) {
      Write_Format_To_Unit(Listing_Unit, "(A)", head);
      for (int k = glb::Laue_flux_0 + 1; k <= glb::Laue_flux_0 + glb::Laue_Flux_Term_Count; ++k) {
        const auto v = slot(k);
        Write_Format_To_Unit(Listing_Unit, "(1(1X,3F12.5,/))", v[0], v[1], v[2]);
      }
    }
    if (f.Final) {
      Write_Format_To_Unit(Summary_Unit, "(A)", head);
      for (int k = glb::Laue_flux_0 + 1; k <= glb::Laue_flux_0 + glb::Laue_Flux_Term_Count; ++k)
        Write_Format_To_Unit(Summary_Unit, "(1(1X,2F12.5,/))", pat.GLB[k], g.Sigma[k]);
    }
  } else if (pat.Inc_Spect != 0 && pat.Inc_Spect != 2) {
    // Reached for an Inc_Spect other than 0, 1 and 2; with 2 no spectrum coefficients are listed
    // and the function goes straight on to the absorption part.
    const char* head = " =>  Histogram coefficients for interpolating the incident spectrum ";
    int points = 0;
    for (int k = 1; k <= 60 && k < static_cast<int>(pat.Flux_Lambda.size()); ++k) {
      // Keeps the last index with a wavelength, not the number of them: entries at 1, 2 and 5 give
      // 5, and the empty rows 3 and 4 are listed too. A table without wavelengths leaves 0 and
      // prints just the headings.
      if (pat.Flux_Lambda[k] != 0.0f) points = k;
    }
    if (f.List) {
      Write_Format_To_Unit(Listing_Unit, "(A)", head);
      Write_Format_To_Unit(Listing_Unit, "(A)", "    Wavelength       Flux          Shift          Sigma ");
      for (int k = 1; k <= points; ++k) {
        const auto v = slot(glb::Laue_flux_0 + k);
        Write_Format_To_Unit(Listing_Unit, "(4F15.5)", pat.Flux_Lambda[k], v[0], v[1], v[2]);
      }
    }
    if (f.Final) {
      Write_Format_To_Unit(Summary_Unit, "(A)", head);
      for (int k = 1; k <= points; ++k) {
        Write_Format_To_Unit(Summary_Unit, "(3F15.5,/)", pat.Flux_Lambda[k], pat.GLB[glb::Laue_flux_0 + k],
                             g.Sigma[glb::Laue_flux_0 + k]);
      }
    }
  }
  if (!f.List) return;
  // Groups of six coefficients as values, shifts and deviations (listing file only).
  auto group = [&](int from) {
    auto& values = quellix::system::detail::Value_Scratch();
    const char* labels[] = {" Values: ", " Shifts: ", " Sigmas: "};
    for (int row = 0; row < 3; ++row) {
      values.clear();
      values.emplace_back(labels[row]);
      for (int k = from; k < from + 6; ++k) values.emplace_back(slot(k)[row]);
      quellix::system::Write_Format_Unit(Listing_Unit, row == 0 ? "(/,A,6F12.5)" : "(A,6F12.5)", values);
    }
  };
  if (pat.Abs_Model == 1) {
    Write_Format_To_Unit(Listing_Unit, "(A)", " => Coefficients for modelling the absorption correction");
    Write_Format_To_Unit(Listing_Unit, "(A)", " ->  A, B, C, D coefficients (exponential) ");
    Write_Format_To_Unit(Listing_Unit, "(4F12.5)", pat.GLB[glb::Laue_Abs_1], pat.GLB[glb::Laue_Abs_1 + 1],
                         pat.GLB[glb::Laue_Abs_1 + 2], pat.GLB[glb::Laue_Abs_1 + 3]);
    Write_Format_To_Unit(Listing_Unit, "(A)", " -> Absorption Chebychev coefficients for horizontal variable ");
    group(glb::Laue_Abs_Horizontal_1);
    // Under the vertical heading the listing shows the six slots after the first horizontal group
    // (the horizontal coefficients 7..12) and the first six vertical ones; the last six vertical
    // coefficients are not listed.
    Write_Format_To_Unit(Listing_Unit, "(A)", " -> Absorption Chebychev coefficients for vertical variable ");
    group(glb::Laue_Abs_Horizontal_1 + 6);
    group(glb::Laue_Abs_Vertical_1);
    Write_Format_To_Unit(Listing_Unit, "(A)", " ");
  } else if (pat.Abs_Model == 2) {
    Write_Format_To_Unit(Listing_Unit, "(A)", " -> Absorption Coefficients for pseudo-spherical correction ");
    // This model reads its six coefficients from the same first slot as the A to D coefficients
    // above, so the meaning of those slots depends on Abs_Model.
    group(glb::Laue_Abs_1);
  }
  if (pat.Det_Eff == 1) {
    Write_Format_To_Unit(Listing_Unit, "(A)", " ");
    Write_Format_To_Unit(Listing_Unit, "(A)", " -> Detector Efficiency correction coefficients ");
    group(glb::Laue_DEff_1);
    group(glb::Laue_DEff_1 + 6);
  }
}

}  // namespace

// Walks the refined patterns in order and then writes what belongs to the whole run: linear
// restraints, out-of-limits list and chi-square. Within a pattern the values come from its GLB
// slots, the shifts and deviations from the record of the cycle, so both must describe the same
// cycle when this is called.
void List_Cycle_Pattern_Parameters(const Cycle_Flags& f, const Cycle_Shift_Record& record) {
  for (int n = 1; n <= std::clamp(PCR.NPATT, 0, PCR_Max_Patterns); ++n) {
    const PCR_Pattern_Type& pat = PCR_Patterns[n];
    if (!Pattern_Refined(n, PCR)) continue;
    const bool single_crystal = PCR.Cry != Cry_Profile;
    // When PCR.Cry is not Cry_Profile, patterns in other than Laue units are passed over.
    if (single_crystal && pat.Uni != Uni_Laue) continue;
    const Pattern_Shifts& g = record.Pattern[n];
    if (f.List) Write_Format_To_Unit(Listing_Unit, "(/,A,I3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", n);
    if (f.Final) Write_Format_To_Unit(Summary_Unit, "(/,A,I3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", n);
    if (pat.Uni == Uni_Laue) {
      // A Laue pattern has its own block, so the zero point, background, instrument constants and
      // R-factors below are not written for it.
      Laue_Block(pat, g, f);
      continue;
    }
    if (f.List) {
      Write_Format_To_Unit(Listing_Unit, "(/,' => Zero-point: ',3F10.4)", pat.GLB[glb::Zero], g.Shift[glb::Zero],
                           g.Sigma[glb::Zero]);
      if (Refined_Slot(pat, glb::Lambda))
        Write_Format_To_Unit(Listing_Unit, "(A,3F10.6)", " => Refined wavelength: ", pat.GLB[glb::Lambda],
                             g.Shift[glb::Lambda], g.Sigma[glb::Lambda]);
      if (Refined_Slot(pat, glb::Lambda_rat)) {
        Write_Format_To_Unit(Listing_Unit, "(A,3F10.6)",
                             " => Refined ratio(Lamba2/Lambda1): ", pat.GLB[glb::Lambda_rat], g.Shift[glb::Lambda_rat],
                             g.Sigma[glb::Lambda_rat]);
      }
    }
    const bool micro = pat.MORE == 1 || pat.MORE == 3;
    if (micro) Micro_Absorption(pat, g, f);
    if (f.Final) {
      Write_Format_To_Unit(Summary_Unit, "(/,' => Zero-point: ',2F10.4)", pat.GLB[glb::Zero], g.Sigma[glb::Zero]);
      if (Refined_Slot(pat, glb::Lambda))
        Write_Format_To_Unit(Summary_Unit, "(A,2F10.6)", " => Refined wavelength: ", pat.GLB[glb::Lambda],
                             g.Sigma[glb::Lambda]);
      if (Refined_Slot(pat, glb::Lambda_rat))
        Write_Format_To_Unit(Summary_Unit, "(A,2F10.6)",
                             " => Refined ratio(Lamba2/Lambda1): ", pat.GLB[glb::Lambda_rat], g.Sigma[glb::Lambda_rat]);
      if (micro) {
        Write_Format_To_Unit(Summary_Unit, "(/,A,/,3(29X,2F12.5,/))", " => Microabsorption parameters ==> ",
                             pat.GLB[glb::P0_mabs], g.Sigma[glb::P0_mabs], pat.GLB[glb::Cp_mabs], g.Sigma[glb::Cp_mabs],
                             pat.GLB[glb::Tau_mabs], g.Sigma[glb::Tau_mabs]);
      }
      if (PCR.Rpa > 0) {
        Write_Format_To_Unit(Rpa_Unit, "(A,2F10.5)", "ZERO ", pat.GLB[glb::Zero], g.Sigma[glb::Zero]);
        if (Refined_Slot(pat, glb::Lambda))
          Write_Format_To_Unit(Rpa_Unit, "(A,2F10.5)", "LAMB ", pat.GLB[glb::Lambda], g.Sigma[glb::Lambda]);
        if (micro) {
          Write_Format_To_Unit(Rpa_Unit, "(A,6F10.5)", "MICR ", pat.GLB[glb::P0_mabs], g.Sigma[glb::P0_mabs],
                               pat.GLB[glb::Cp_mabs], g.Sigma[glb::Cp_mabs], pat.GLB[glb::Tau_mabs],
                               g.Sigma[glb::Tau_mabs]);
        }
      }
    }
    Background_Blocks(n, pat, g, f);
    Instrument_Constants(n, pat, g, f);
    List_Cycle_R_Factors(n, f.List, f.Final, f.Cycle, Pattern_Method_Label[n], PCR, Pattern_Statistics);
  }
  Linear_Restraints(f);
  // The f.List test has to be made here, because List_Out_Of_Limits writes to the listing without
  // a test of its own.
  if (f.List && PCR.Nre != 0 && record.NPOUT > 0) List_Out_Of_Limits(f.Final, record.NPOUT, PCR.Num_Refined);
  const char* chi = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  if (f.List) Write_Format_To_Unit(Listing_Unit, "(/,A,E10.3)", chi, Run_Statistics.Chi2_Current);
  if (f.Final) Write_Format_To_Unit(Summary_Unit, "(/,A,E10.3)", chi, Run_Statistics.Chi2_Current);
  // This message goes out in every call, whatever the two flags say.
  Write_Message_Value(chi, 0, Run_Statistics.Chi2_Current, 2);
}

void List_Out_Of_Limits(bool final, int NPOUT, int /*n*/) {
  using quellix::system::Write_Format_To_Unit;
  const char* title = " => WARNING!! the following parameters have gone out of limits!";
  Write_Format_To_Unit(Listing_Unit, "(/,A,/)", title);
  if (final) Write_Format_To_Unit(Summary_Unit, "(/,A,/)", title);
  const auto& rp = Refined_Params;
  for (int k = 1; k <= NPOUT; ++k) {
    // The sign of JPOUT tells which limit applies and its size gives the parameter: -7 is
    // parameter 7 held at VLIM1[7], 7 the same parameter held at VLIM2[7]. Entries count from 1.
    const int i = std::abs(rp.JPOUT[k]);
    const float limit = rp.JPOUT[k] <= 0 ? rp.VLIM1[i] : rp.VLIM2[i];
    Write_Format_To_Unit(Listing_Unit, "(A,I3,A,F10.4)", "  -> Parameter no.: ", i, " Fixed to: ", limit);
    if (final) Write_Format_To_Unit(Summary_Unit, "(A,I3,A,F10.4)", "  -> Parameter no.: ", i, " Fixed to: ", limit);
  }
  Write_Format_To_Unit(Listing_Unit, "(A)", " ");
  if (final) Write_Format_To_Unit(Summary_Unit, "(A)", " ");
}

}  // namespace tarnvale
