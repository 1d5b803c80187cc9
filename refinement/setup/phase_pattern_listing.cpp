// What the set-up lists and settles of a phase's parameters in one pattern.
#include "setup/phase_pattern_listing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/tof_absorption.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;

// Names of the Laue classes of the strain models 1..14.
constexpr std::array<std::string_view, 15> Class_Names = {"     ", " -1  ", " 2/m ", " mmm ", " 4/m ",
                                                          "4/mmm", " -3 R", "-3m R", " -3  ", " -3m1",
                                                          " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};

// The S_hkl coefficient names of each strain model, by header line; the coefficients follow one
// another from par::Str1 on.
struct Strain_Header {
  std::string_view text;
  // The listing moves its slot on by this count after each line, so it must equal the number of
  // names in the text; a wrong count would shift the coefficients of every later line.
  int count;
};
// The sign of the model matters here: -2 has a list of its own, and a number without a case gives
// an empty list, so no coefficient line follows the title. Line order is slot order. For model 2
// the first line covers par::Str1 to par::Str1 + 4, the second par::Str1 + 5 to par::Str1 + 8.
std::vector<Strain_Header> Strain_Headers(int model) {
  switch (model) {
    case 1:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5},
              {"    S_022         S_211         S_121         S_112         S_310", 5},
              {"    S_301         S_130         S_103         S_013         S_031", 5}};
    case 2:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5},
              {"        S_022         S_121         S_301         S_103", 4}};
    // Nine coefficients as for model 2, but the last three slots mean something else: S_112,
    // S_310, S_130 instead of S_121, S_301, S_103.
    case -2:
      return {{"        S_400         S_040         S_004         S_220         S_202", 5},
              {"        S_022         S_112         S_310         S_130", 4}};
    // These names stand in columns of 13 characters instead of 14, which is why the codeword
    // listing switches to a 13-wide number format for model 3.
    case 3: return {{"       S_400        S_040        S_004        S_220        S_202        S_022", 6}};
    case 4:
    case 5: return {{"        S_400         S_004         S_220         S_202", 4}};
    case 6:
    case 7: return {{"        S_400         S_004         S_112         S_211", 4}};
    // Models 8 to 12 share these three coefficients, although their harmonic groups below are not
    // all alike.
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return {{"        S_400         S_004         S_112", 3}};
    case 13:
    case 14: return {{"        S_400         S_220", 2}};
    default: return {};
  }
}

// Coefficients per line of the strain harmonics of each class (Str 4).
std::vector<int> Harmonic_Groups(int model) {
  // Each entry becomes one line of values and one of codes, and the sum is the number of slots
  // used from par::Str1 on. Model 7 gives 4 and 3: par::Str1 to par::Str1 + 3, then par::Str1 + 4
  // to par::Str1 + 6. No entry exceeds 6, the number of fields in the format that prints them.
  switch (model) {
    case 1: return {5, 1};
    case 2:
    case -2: return {5, 4};
    case 3: return {6};
    case 4: return {4, 4};
    case 5: return {4, 2};
    case 6:
    case 8:
    case 12: return {4, 1};
    case 7:
    case 9:
    case 10: return {4, 3};
    case 11: return {4, 2};
    case 13: return {5};
    case 14: return {4};
    default: return {};
  }
}

// A zero contribution means that the phase is absent from the pattern.
bool Takes_Part(const PCR_Phase_Type& ph, int pattern) { return ph.Contrib[pattern] != 0; }

// Either the phase's own setting for this pattern, its sign dropped, or the run-wide setting is
// enough. The answer decides whether scale factors and extinction or a full profile are listed.
bool Integrated(const PCR_Phase_Type& ph, int pattern) {
  return std::abs(ph.Irf[pattern]) == Irf_Integrated || PCR.Cry == Cry_All_Integrated;
}

// Values or codes of count slots from first on.
std::vector<float> Slot_Range(int phase, int pattern, int first, int count, bool codes) {
  // Values and codes share slot numbers, so two calls with the same range, first without and then
  // with the codes flag, give two lines that agree column by column. A count of zero gives an
  // empty list.
  std::vector<float> out;
  for (int s = first; s < first + count; ++s)
    out.push_back(codes ? PAR_Code(phase, s, pattern) : PAR(phase, s, pattern));
  return out;
}

// Values or codes of scale factors first .. last (1..24) of a phase that gives integrated intensities.
std::vector<float> Scale_Factors(int phase, int pattern, int first, int last, bool codes) {
  std::vector<float> out;
  for (int j = first; j <= last; ++j) {
    // Scale factors are reached through a table of slots, indexed from 1, so the slots need not
    // follow one another; adding j to a first slot would not be equivalent.
    const int slot = par::Scale_Slots[j];
    out.push_back(codes ? PAR_Code(phase, slot, pattern) : PAR(phase, slot, pattern));
  }
  return out;
}

// Domain fraction j (1..23) is the slot of scale factor j + 1.
std::vector<float> Domain_Fractions(int phase, int pattern, int first, int last, bool codes) {
  // Scale factor 1 stays the common scale, hence the shift by one: fractions 1 to 5 are read from
  // scale factors 2 to 6.
  return Scale_Factors(phase, pattern, first + 1, last + 1, codes);
}

// The D - 1 domain fractions (values or codes) in the lines of their listing.
void List_Domain_Fractions(int phase, int pattern, int domains, bool codes) {
  const int fractions = domains - 1;
  // Up to six domains leave at most five fractions, which fit the single line of five fields. From
  // seven domains on, lines of six are used.
  if (domains < 7) {
    List_Line("(/,a,5f8.3)", " => Domain Fractions ( 1: 5): ", Domain_Fractions(phase, pattern, 1, fractions, codes));
    return;
  }
  static constexpr std::array<std::string_view, 4> heads = {
      " => Domain Fractions ( 1: 6): ", "                     ( 7:12): ", "                     (13:18): ",
      "                     (19:24): "};
  for (int line = 0; line * 6 < fractions && line < 4; ++line) {
    const int first = line * 6 + 1, last = std::min(fractions, first + 5);
    List_Line(line == 0 ? "(/,a,6f8.3)" : "(a,6f8.3)", heads[line],
              Domain_Fractions(phase, pattern, first, last, codes));
  }
}

}  // namespace

std::string_view Strain_Model_Class_Name(int strain_model) {
  // The sign is dropped, so 2 and -2 both give the 2/m name. The range is tested before the table
  // is indexed; 0 or 15, for example, falls back to the blank entry 0.
  const int m = std::abs(strain_model);
  return m >= 1 && m <= 14 ? Class_Names[m] : Class_Names[0];
}

void Write_Integrated_Banner(int pattern) {
  List_Line("(/,a,i3)", " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", pattern);
}

void Set_TOF_Bank_Absorption(int phase, int pattern) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int npr = ph.Npr[pattern];
  // All three conditions must hold: a profile function of the listed kinds, time-of-flight data
  // and absorption correction 2 or 4. The stored bank value is twice the sine, so half of it hands
  // on sin(theta) itself.
  if ((npr == Npr_Triple_PV || npr >= Npr_Numerical) && pat.Uni == Uni_TOF && (pat.Iabscor == 2 || pat.Iabscor == 4))
    Set_Absorption_Coefficients(0.5f * pat.GLB[glb::TOF_2Theta], pattern);  // 2 sin(theta) of the bank
}

void Fix_Profile_Matching_Scale(int phase, int pattern) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // A code below 1.0e-7 counts as already fixed, so the message appears only when a code is really
  // cleared, and a second call does nothing. The value of the scale is left as it is.
  if (std::abs(ph.Jbt) != Jbt_Profile_Fixed_Scale || std::fabs(PAR_Code(phase, par::Scale, pattern)) < 1.0e-7f) return;
  Write_Message_Value(" Scale factor fixed for phase:", phase, 0.0f, 1);
  PAR_Code(phase, par::Scale, pattern) = 0.0f;
}

void List_Integrated_Starting_Values(int phase, int pattern) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // With domains, the slots of scale factors 2 and up hold domain fractions, so they are listed
  // under that name and in a fixed-point format.
  if (ph.N_Domains > 0) {
    List_Line("(/,a)", " ==> Scale and Domain Fractions:");
    List_Line("(/,a,f8.3)", " => Scale factor : ", PAR(phase, par::Scale, pattern));
    List_Domain_Fractions(phase, pattern, ph.N_Domains, false);
  } else {
    // The first six factors are listed whatever the count; further lines depend on it. A count of
    // 14 gives three lines, and the third shows all of 13 to 18 although only 13 and 14 are
    // counted.
    const int n = ph.Num_ScaleFact[pattern];
    List_Line("(/,a,6e14.6)", " => Scale factors ( 1: 6) : ", Scale_Factors(phase, pattern, 1, 6, false));
    if (n >= 7) List_Line("(/,a,6e14.6)", " => Scale factors ( 7:12) :", Scale_Factors(phase, pattern, 7, 12, false));
    if (n >= 13) List_Line("(/,a,6e14.6)", " => Scale factors (13:18) :", Scale_Factors(phase, pattern, 13, 18, false));
    if (n >= 19) List_Line("(/,a,6e14.6)", " => Scale factors (19:24) :", Scale_Factors(phase, pattern, 19, 24, false));
  }
  std::vector<float> cell;
  // The starting cell is taken from the phase's cell for this pattern, indexed from 1, whereas the
  // codeword listing reads the codes of the slots from par::Cell_A on.
  for (int k = 1; k <= 6; ++k) cell.push_back(ph.Cell_Pattern(k, pattern));
  List_Line("(/,a,7f14.4,/,a,6f14.4,/,a,f14.4,/)",
            " => Extinction  parameters: ", Slot_Range(phase, pattern, par::Ext1, par::Extinction_Count, false),
            " => Direct cell parameters: ", cell, " => Lambda/2    parameters: ", PAR(phase, par::x_Lamb1_2, pattern));
}

void Adjust_First_Preferred_Orientation(int phase, int pattern) {
  if (PCR_Patterns[pattern].Nor != Nor_March_Dollase) return;
  // This is a reference into the parameter table, so the assignment below changes the stored
  // starting value.
  float& g1 = PAR(phase, par::Pref1, pattern);
  // At a ratio r of 1 the March-Dollase argument r^2 c2 + (1 - c2)/r is 1 for every reflection.
  // The term is then 1 too, and the derivative for the second parameter, 1 - term, is 0
  // throughout. Starting at 0.999 avoids this. A code below 0.2 counts as not refined, and such a
  // parameter keeps its value of 1.
  if (std::fabs(PAR_Code(phase, par::Pref1, pattern)) >= 0.2f && std::fabs(g1 - 1.0f) < 1.0e-5f) g1 = 0.999f;
}

void List_TOF_Profile_Parameters(int phase, int pattern) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  auto v = [&](int slot) { return PAR(phase, slot, pattern); };
  std::vector<float> cell;
  for (int k = 1; k <= 6; ++k) cell.push_back(ph.Cell_Pattern(k, pattern));
  // One format describes the whole block, and labels and values are consumed strictly in its
  // order. Adding or moving a value means changing the format and the argument list together; the
  // cell vector fills six fields at once.
  List_Line(
      "(/,a,e14.6,/,a,f8.4,/,a,f12.5,/,a,3f12.5,/,a,2f12.4,/,a,2f12.5,/,a,3f12.5,/,a,2f12.5,/,a,6f9.4,/,a,2f8.4,/,"
      "a,4f12.5,/,a,3f12.5,/)",
      " => Overall scale factor: ", v(par::Scale), " => T.O.F. Extinction parameter: ", v(par::ExtTOF),
      " => Overall temperature factor: ", v(par::Bover),
      " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", v(par::Sig_2), v(par::Sig_1), v(par::Sig_0),
      " => T.O.F. <Unused> Xt,Yt parameters: ", v(par::X), v(par::Y),
      " => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", v(par::Z1), v(par::Z0),
      " => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", v(par::Gam_2), v(par::Gam_1), v(par::Gam_0),
      " => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", v(par::LStr), v(par::LSiz),
      " => Direct cell parameters: ", cell, " => Preferred orientation parameters: ", v(par::Pref1), v(par::Pref2),
      " => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", v(par::Alpha0), v(par::Beta0),
      v(par::Alpha1), v(par::Beta1), " => Strain parameters s2,s1,s0: ", v(par::Str1), v(par::Str1 + 1),
      v(par::Str1 + 2));
  // The thermal constants have slots of their own and are listed for the epithermal profile alone.
  if (ph.Npr[pattern] == Npr_TOF_Epithermal)
    List_Line("(a,4f10.4)",
              " => Thermal alpha0t,beta0t,alpha1t,beta1t (epithermal-thermal cross-over form): ", v(par::Alph0t),
              v(par::Beta0t), v(par::Alph1t), v(par::Beta1t));
}

void Write_Codeword_Listing(int phase, int pattern) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  // Leaving here also skips the clamping of step 5, so the amplitudes of an absent phase stay as
  // they were.
  if (!Takes_Part(ph, pattern)) return;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const std::size_t p = pattern;
  const int npr = ph.Npr[p];
  // Reads codes under the same slot names that the starting-value listings use for values.
  auto c = [&](int slot) { return PAR_Code(phase, slot, pattern); };

  // 1. Scale, profile and extinction codewords.
  if (Integrated(ph, pattern)) {
    if (ph.N_Domains > 0) {
      List_Line("(/,a)", " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
      List_Line("(/,a,f8.3)", " => Scale factor : ", c(par::Scale));
      List_Domain_Fractions(phase, pattern, ph.N_Domains, true);
    } else {
      // The limits below agree with those of List_Integrated_Starting_Values, so each line of
      // scale factors has its line of codes.
      const int n = ph.Num_ScaleFact[p];
      List_Line("(/,a,i2)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", pattern);
      List_Line("(/,a,6f8.3)", " => Scale factors ( 1: 6): ", Scale_Factors(phase, pattern, 1, 6, true));
      if (n > 6) List_Line("(/,a,6f8.3)", " => Scale factors ( 7:12): ", Scale_Factors(phase, pattern, 7, 12, true));
      if (n > 12) List_Line("(/,a,6f8.3)", " => Scale factors (13:18): ", Scale_Factors(phase, pattern, 13, 18, true));
      if (n > 18) List_Line("(/,a,6f8.3)", " => Scale factors (19:24): ", Scale_Factors(phase, pattern, 19, 24, true));
    }
    List_Line("(/,a,7f8.3)",
              " => Extinction parameters: ", Slot_Range(phase, pattern, par::Ext1, par::Extinction_Count, true));
  } else {
    List_Line("(/,a,i3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", pattern);
    if (pat.Uni == Uni_TOF) {
      std::vector<float> cell = Slot_Range(phase, pattern, par::Cell_A, par::Cell_Count, true);
      List_Line(
          "(/,a,e13.6,/,a,f8.4,/,a,f12.5,/,a,3f12.5,/,a,2f12.4,/,a,2f12.5,/,a,3f12.5,/,a,2f12.5,/,a,6f9.4,/,a,2f8.4,"
          "/,a,4f12.5,/,a,3f12.5,/)",
          " => Codeword - Overall scale factor: ", c(par::Scale),
          " => Codeword  - T.O.F. Extinction parameter: ", c(par::ExtTOF),
          " => Codeword  - Overall temperature factor: ", c(par::Bover),
          " => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", c(par::Sig_2), c(par::Sig_1),
          c(par::Sig_0), " => Codewords - T.O.F. <Unused> Xt,Yt parameters: ", c(par::X), c(par::Y),
          " => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", c(par::Z1), c(par::Z0),
          " => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", c(par::Gam_2), c(par::Gam_1), c(par::Gam_0),
          " => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", c(par::LStr), c(par::LSiz),
          " => Codewords - Direct cell parameters: ", cell,
          " => Codewords - Preferred orientation parameters: ", c(par::Pref1), c(par::Pref2),
          " => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", c(par::Alpha0),
          c(par::Beta0), c(par::Alpha1), c(par::Beta1), " => Codewords - Strain parameters s2,s1,s0: ", c(par::Str1),
          c(par::Str1 + 1), c(par::Str1 + 2));
      if (npr == Npr_TOF_Epithermal)
        List_Line("(a,4f10.4)",
                  " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (epithermal-thermal cross-over form)",
                  c(par::Alph0t), c(par::Beta0t), c(par::Alph1t), c(par::Beta1t));
    } else {
      // The strain codewords of the profile line are those of Str 0 only.
      const bool strain = ph.Str == Str_Profile_Strain;
      // The strain fields print 0 unless Str is Str_Profile_Strain, because for other settings the
      // same slots hold coefficients that step 6 lists under their own names. The zeros keep the
      // field count that the format expects.
      List_Line("(/,a,f8.3,/,a,f8.3,/,a,f8.3,/,a,3f8.3,/,a,2f8.3,/,a,6f8.3,/,a,2f8.3,/,a,4f8.3,/,a,3f8.3,/,a,2f8.3)",
                " => Overall scale factor: ", c(par::Scale), " => ETA (p-Voigt) OR M (Pearson VII): ", c(par::EtaPV),
                " => Overall temperature factor: ", c(par::Bover), " => Halfwidth U,V,W: ", c(par::U), c(par::V),
                c(par::W), " => X and Y parameters: ", c(par::X), c(par::Y),
                " => Direct cell parameters: ", Slot_Range(phase, pattern, par::Cell_A, par::Cell_Count, true),
                " => Preferred orientation parameters: ", c(par::Pref1), c(par::Pref2),
                " => Asymmetry parameters     : ", c(par::Asym1), c(par::Asym2), c(par::Asym3), c(par::Asym4),
                " => Strain parameters        : ", strain ? c(par::Str1) : 0.0f, strain ? c(par::Str1 + 1) : 0.0f,
                strain ? c(par::Str1 + 2) : 0.0f, " => Size   parameters        : ", c(par::G_Size), c(par::L_Size));
    }
    // This test stands after both profile branches, so it rests on the sign setting of the ratio
    // and not on the unit of the pattern.
    if (pat.Ratio_Negative != 0)
      List_Line("(a,3f8.3)", " => CU2,CV2,CW2 for lambda(2) :", c(par::U_Lam2), c(par::V_Lam2), c(par::W_Lam2));
    // Shp1 and Shp2 are shared slots: left and right parameters for the split profile, further
    // shape parameters for the triple one.
    if (npr == Npr_Split_PV) {
      List_Line("(a,3f8.3)", " => Split pV right halfwidth parameters CUr,CVr,CWr: ", c(par::U_Rght), c(par::V_Rght),
                c(par::W_Rght));
      List_Line("(a,2f8.3)", " => Split pV right CEtaR0 and CXr parameters: ", c(par::EtaRght0), c(par::X_Rght));
      List_Line("(a,2f8.3)", " => Left and right CPar (FWHM~Par/TanT):", c(par::Shp1), c(par::Shp2));
    } else if (npr == Npr_Triple_PV) {
      List_Line("(a,2f8.3)", " => Further shape parameters :", c(par::Shp1), c(par::Shp2));
    }
  }

  // 2. Additional strain parameters.
  if (ph.Str == Str_Profile_Strain && ph.Strain_Model > 8) {
    List_Line("(a)", " => Additional strain parameters and codes: ");
    List_Line("(5e14.5)", Slot_Range(phase, pattern, par::Str1 + 3, 5, false));
    List_Line("(5e14.5)", Slot_Range(phase, pattern, par::Str1 + 3, 5, true));
  }

  // 3. TLS parameters, or 4. the bounds of the symmetry-mode amplitudes.
  if (ph.Furth != 0 && std::abs(ph.Jbt) == Jbt_Rigid_Bodies) {
    List_Line("(/,/,a,/,/)", " => TLS parameters : ");
    // The further parameters follow the last default slot, so number i sits at
    // Default_PAR_Last_Used + i. The second condition stops the loop at the end of the parameter
    // table if Furth is larger than the room left.
    for (int i = 1; i <= ph.Furth && Default_PAR_Last_Used + i <= PCR_Max_Profile_Parameters; ++i)
      List_Line("(2x,a,f12.4,f12.4)", quellix::strings::Fit_Text(ph.Furth_Name[i], 14),
                PAR(phase, Default_PAR_Last_Used + i, pattern), PAR_Code(phase, Default_PAR_Last_Used + i, pattern));
  } else if (ph.Furth != 0 && std::abs(ph.Jbt) == Jbt_Modes) {
    if (ph.Max_Amplitude_Given)
      List_Line("(a,2f8.4,a)", " => Amplitudes of symmetry modes limited to interval: (", -ph.Max_Amplitude,
                ph.Max_Amplitude, " )");
    else List_Line("(a)", " => Amplitudes of symmetry modes not constrained ");
    // Only the negative form of the mode job carries magnetic amplitudes, which have a bound of
    // their own.
    if (ph.Jbt == -Jbt_Modes) {
      if (ph.Max_Mag_Amplitude_Given)
        List_Line("(a,2f8.4,a)", " => Amplitudes of magnetic symmetry modes limited to interval: (",
                  -ph.Max_Mag_Amplitude, ph.Max_Mag_Amplitude, " )");
      else List_Line("(a)", " => Amplitudes of magnetic symmetry modes not constrained ");
    }
    // 5. The amplitudes start inside their bounds.
    const int n = ph.N_Amplitudes, m = ph.N_Mag_Amplitudes;
    // The first n further slots are the structural amplitudes. With a bound of 2, a start of -3.5
    // becomes max(-2, -3.5) = -2 and then min(2, -2) = -2, while 1.2 passes unchanged. Without a
    // given bound nothing is altered.
    if (ph.Max_Amplitude_Given && n > 0)
      for (int s = Default_PAR_Last_Used + 1; s <= Default_PAR_Last_Used + n && s <= PCR_Max_Profile_Parameters; ++s)
        PAR(phase, s, pattern) = std::min(ph.Max_Amplitude, std::max(-ph.Max_Amplitude, PAR(phase, s, pattern)));
    // Magnetic amplitudes begin right after the n structural ones: with n = 4 the first is at
    // Default_PAR_Last_Used + 5. The offset applies even when the structural amplitudes have no
    // bound.
    if (ph.Jbt == -Jbt_Modes && ph.Max_Mag_Amplitude_Given && m > 0)
      for (int s = Default_PAR_Last_Used + 1 + n; s <= Default_PAR_Last_Used + n + m && s <= PCR_Max_Profile_Parameters;
           ++s)
        PAR(phase, s, pattern) =
            std::min(ph.Max_Mag_Amplitude, std::max(-ph.Max_Mag_Amplitude, PAR(phase, s, pattern)));
  }

  // 6. Strain and size codewords.
  if (ph.Str != Str_Profile_Strain && ph.Str != Str_Quadratic_Size) {
    if (ph.Str == Str_Harmonic_Strain) {
      // Str 4 holds the strain harmonics of the class, from par::Str1 on, in the groups of the
      // control file's harmonic lines.
      List_Line("(/,/,a,a)", " => Strain harmonic coefficients and codes for Laue Class ",
                Strain_Model_Class_Name(ph.Strain_Model));
      // The slot runs on across the groups. For class 1 the groups 5 and 1 read par::Str1 to
      // par::Str1 + 4 and then par::Str1 + 5.
      int slot = par::Str1;
      for (int count : Harmonic_Groups(ph.Strain_Model)) {
        List_Line("(6f14.6)", Slot_Range(phase, pattern, slot, count, false));
        List_Line("(6f14.6)", Slot_Range(phase, pattern, slot, count, true));
        slot += count;
      }
    } else if (ph.Strain_Model != 0) {
      List_Line("(/,/,a,a)", " => Generalized S_HKL Strain parameters and codes for Laue Class ",
                Strain_Model_Class_Name(ph.Strain_Model));
      // As with the harmonics, the slot advances by the count of each header line, so names,
      // values and codes stay aligned only while those counts are right.
      int slot = par::Str1;
      for (const Strain_Header& h : Strain_Headers(ph.Strain_Model)) {
        const char* format = ph.Strain_Model == 3 ? "(6f13.6)" : "(6f14.6)";
        List_Line("(a)", h.text);
        List_Line(format, Slot_Range(phase, pattern, slot, h.count, false));
        List_Line(format, Slot_Range(phase, pattern, slot, h.count, true));
        slot += h.count;
      }
    } else {
      // Strain model 0 has no coefficient names, so ten slots from par::Str1 on are listed in two
      // blocks of five, each as values and then codes.
      List_Line("(/,/,a,/,/)", " => Generalized Strain parameters and codes");
      List_Line("(5e14.6)", Slot_Range(phase, pattern, par::Str1, 5, false));
      List_Line("(5f14.6)", Slot_Range(phase, pattern, par::Str1, 5, true));
      List_Line("(5e14.6)", Slot_Range(phase, pattern, par::Str1 + 5, 5, false));
      List_Line("(5f14.6)", Slot_Range(phase, pattern, par::Str1 + 5, 5, true));
    }
  }
  // Str_Quadratic_Size_General_Strain passes this test as well as that of step 6, so such a phase
  // gets its strain listing first and then these six size coefficients.
  if (ph.Str == Str_Quadratic_Size || ph.Str == Str_Quadratic_Size_General_Strain) {
    List_Line("(/,/,a,/,/)", " => Generalized Size parameters and codes");
    List_Line("(6e14.6)", Slot_Range(phase, pattern, par::Size1, 6, false));
    List_Line("(6f14.6)", Slot_Range(phase, pattern, par::Size1, 6, true));
  }

  // 7. Lorentzian strain.
  if (npr >= Npr_TCH && (ph.Str == Str_Quartic_Strain || ph.Str == -Str_Quartic_Strain || ph.Strain_Model != 0)) {
    List_Line("(a)", " =>  Lorentzian strain coeff.+ code ");
    List_Line("(2f14.6)", PAR(phase, par::LorStr, pattern), PAR_Code(phase, par::LorStr, pattern));
  }
}

}  // namespace tarnvale
