// Builders of the symbolic parameter names and the naming of the refined parameters.
#include "codes/parameter_names.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "codes/code_arithmetic.h"
#include "codes/code_items.h"
#include "codes/refinement_codes.h"
#include "base/run_arrays.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

using quellix::strings::Trim_Right;
using quellix::system::Write_Format;

// What a formatted write into a field of `length` characters leaves: the text itself when it
// fits, else its first characters and " ..?" within the field.
std::string Fit_Name(const std::string& text, std::size_t length) {
  // With length 10, "Biso_Fe1_ph1" (12 characters) keeps its first 6 and becomes "Biso_F ..?",
  // which fills the field exactly.
  if (text.size() <= length) return std::string(Trim_Right(text));
  // The mark itself takes four characters, so a shorter field gets a bare cut; the subtraction
  // below would otherwise wrap.
  if (length < 4) return text.substr(0, length);
  return std::string(Trim_Right(text.substr(0, length - 4))) + " ..?";
}

// A text joined to the name field without a write: cut at the field, no mark.
std::string Cut_Name(const std::string& text, std::size_t length) {
  return std::string(Trim_Right(text.substr(0, std::min(text.size(), length))));
}

// "i1" below 10, else "i2": the width of a phase, vector or domain number inside a name.
const char* Small_Width(int n) { return n <= 9 ? "i1" : "i2"; }

// The model arrays are indexed from 1, so these two tests stand before the lookups made with a
// caller's phase or pattern number.
bool Phase_Ok(int phase) { return phase >= 1 && phase <= PCR_Max_Phases; }
bool Pattern_Ok(int pattern) { return pattern >= 1 && pattern <= PCR_Max_Patterns; }

// A pattern outside the array yields 0 rather than an out-of-range read, so the name builders can
// be called with any pattern number.
int Uni_Of(int pattern) { return Pattern_Ok(pattern) ? PCR_Patterns[pattern].Uni : 0; }

}  // namespace

// The slot number k picks a base name, which is joined to the atom label and the phase: slot X of
// atom Fe1 in phase 2 becomes "X_Fe1_ph2". What a slot is called depends on the phase's Jbt, Isy
// and Hel, so the same k can give different names in two phases. A slot, phase or atom out of
// range leaves the name empty.
void Get_Atom_Parameter_Name(int atom, int k, int phase, std::string& name, std::size_t length) {
  name.clear();
  if (k <= 0 || !Phase_Ok(phase) || atom < 1 || atom > PCR_Max_Atoms) return;
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Atom_Type& a = PCR_Atoms[atom];
  const int jbt = ph.Jbt, isy = ph.Isy, hel = ph.Hel;
  // The signed Jbt is kept beside its absolute value because the sign selects names: positive
  // magnetic types give "Rx_", "Ry_", "Rz_", negative ones "Rmom_", "RPhi_", "RThet_".
  const int ajbt = std::abs(jbt);
  const bool spherical_modes = a.Atom_Par[apar::Mode_Spherical] > 1.0f;  // Jbt -6: moment given as modulus and angles
  const char* base = "";
  // Each case names its slot by one of its meanings; the name written depends on the phase.
  switch (k) {
    case apar::X: base = "X_"; break;
    case apar::Y: base = "Y_"; break;
    case apar::Z: base = "Z_"; break;
    case apar::Biso: base = "Biso_"; break;
    case apar::Occ: base = "Occ_"; break;
    case apar::Rx:
      // The order of the tests is a priority: basis functions win over Hel, and Hel over Jbt. A
      // phase with Isy_Basis_Functions and Hel 2 therefore gets "C1_", not "Mr_". The slots down
      // to Iz put basis functions first in the same way.
      base = isy == Isy_Basis_Functions                             ? "C1_"
             : hel == 2                                             ? "Mr_"
             : (jbt == Jbt_Magnetic || jbt == Jbt_Nuclear_Magnetic) ? "Rx_"
             : jbt != -Jbt_Modes                                    ? "Rmom_"
             : spherical_modes                                      ? "Rmom_"
                                                                    : "Rx_";
      break;
    case apar::Ry:
      // Negative Jbt_Modes is tested after the magnetic and conical types; there the atom's own
      // spherical flag decides between the angle and the component, so two atoms of one phase may
      // differ in this name.
      base = isy == Isy_Basis_Functions                               ? "C2_"
             : hel == 2                                               ? "Mi_"
             : (jbt == Jbt_Magnetic || jbt == Jbt_Nuclear_Magnetic)   ? "Ry_"
             : (jbt == -Jbt_Magnetic || jbt == -Jbt_Nuclear_Magnetic) ? "RPhi_"
             : jbt == Jbt_Conical                                     ? "RPhi_"
             : jbt != -Jbt_Modes                                      ? "ThRGB_"
             : spherical_modes                                        ? "RPhi_"
                                                                      : "Ry_";
      break;
    case apar::Rz:
      base = isy == Isy_Basis_Functions                               ? "C3_"
             : hel == 2                                               ? "HChi_"
             : (jbt == Jbt_Magnetic || jbt == Jbt_Nuclear_Magnetic)   ? "Rz_"
             : (jbt == -Jbt_Magnetic || jbt == -Jbt_Nuclear_Magnetic) ? "RThet_"
             : jbt == Jbt_Conical                                     ? "Mphas_"
             : jbt == -Jbt_Modes                                      ? (spherical_modes ? "RThet_" : "Rz_")
                                                                      : "PhRGB_";
      break;
    case apar::Ix:
      // From this slot on the mode phases have no names of their own and share the last
      // alternative with the remaining types.
      base = isy == Isy_Basis_Functions                               ? "C4_"
             : hel == 2                                               ? "HPhi_"
             : (jbt == Jbt_Magnetic || jbt == Jbt_Nuclear_Magnetic)   ? "Ix_"
             : (jbt == -Jbt_Magnetic || jbt == -Jbt_Nuclear_Magnetic) ? "Imon_"
             : jbt == Jbt_Conical                                     ? "PhCon_"
                                                                      : "Dm_In_";
      break;
    case apar::Iy:
      base = isy == Isy_Basis_Functions                               ? "C5_"
             : hel == 2                                               ? "HThet_"
             : (jbt == Jbt_Magnetic || jbt == Jbt_Nuclear_Magnetic)   ? "Iy_"
             : (jbt == -Jbt_Magnetic || jbt == -Jbt_Nuclear_Magnetic) ? "IPhi_"
             : jbt == Jbt_Conical                                     ? "ThCon_"
                                                                      : "TheIn_";
      break;
    case apar::Iz:
      // Hel 2 and the conical type have no branch here, unlike in the slots before: Hel 2 is named
      // by its Jbt, and a conical phase without basis functions takes "PhiIn_".
      base = isy == Isy_Basis_Functions                               ? "C6_"
             : (jbt == Jbt_Magnetic || jbt == Jbt_Nuclear_Magnetic)   ? "Iz_"
             : (jbt == -Jbt_Magnetic || jbt == -Jbt_Nuclear_Magnetic) ? "IThet_"
                                                                      : "PhiIn_";
      break;
    // From here the sign of Jbt no longer matters, hence the absolute value.
    case apar::Mphas: base = (ajbt == Jbt_Magnetic || ajbt == Jbt_Nuclear_Magnetic) ? "Mphas_" : "X_RGB_"; break;
    // The three diagonal thermal slots are shared: basis functions use them as coefficients 7 to
    // 9, rigid bodies as further body parameters, other phases as the tensor terms.
    case apar::bet11: base = isy == Isy_Basis_Functions ? "C7_" : ajbt == Jbt_Rigid_Bodies ? "Y_RGB_" : "bet11_"; break;
    case apar::bet22: base = isy == Isy_Basis_Functions ? "C8_" : ajbt == Jbt_Rigid_Bodies ? "Z_RGB_" : "bet22_"; break;
    case apar::bet33: base = isy == Isy_Basis_Functions ? "C9_" : ajbt == Jbt_Rigid_Bodies ? "ChRGB_" : "bet33_"; break;
    case apar::bet12: base = "bet12_"; break;
    case apar::bet13: base = "bet13_"; break;
    case apar::bet23: base = "bet23_"; break;
    default: break;
  }
  const std::string label(Trim_Right(a.Atom));
  std::string text;
  // Slots up to bet23 have their base from the switch. Later ones left it empty and are named by
  // number instead.
  if (k <= apar::bet23) {
    text = Write_Format(std::string("(a,") + Small_Width(phase) + ")", std::string(base) + label + "_ph", phase);
  } else {
    // Slot FF1 gives j = 1, so atom Fe1 in phase 1 yields "FF1_Fe1_ph1" and the next slot
    // "FF2_Fe1_ph1". Parse_Parameter_Name reads this number back from between "FF" and the first
    // underscore.
    const int j = k - apar::FF1 + 1;  // form-factor parameter
    text = Write_Format(std::string("(a,") + Small_Width(j) + ",a," + Small_Width(phase) + ")", std::string("FF"), j,
                        "_" + label + "_ph", phase);
  }
  name = Fit_Name(text, length);
}

// Builds names such as "Kx_1_ph2" for component 1 of vector 1 in phase 2. Parse_Parameter_Name
// depends on this layout, taking the vector number from between the first underscore and "_ph".
// Phase and vector are just printed, not used as indices, so they need no range check; an unknown
// component still gives a visible name.
void Get_Kvector_Parameter_Name(int phase, int vector, int component, std::string& name, std::size_t length) {
  name.clear();
  const char* base = component == 1 ? "Kx_" : component == 2 ? "Ky_" : component == 3 ? "Kz_" : "PVK_unknown";
  const std::string format = std::string("(a,") + Small_Width(vector) + ",a," + Small_Width(phase) + ")";
  name = Fit_Name(Write_Format(format, std::string(base), vector, std::string("_ph"), phase), length);
}

// Same layout as the vector names: component 1 of domain 2 in phase 1 gives "Pop_MagD_2_ph1", and
// component 2 "Pop_Chir_MagD_2_ph1".
void Get_Domain_Parameter_Name(int phase, int component, int domain, std::string& name, std::size_t length) {
  name.clear();
  const char* base = component == 1 ? "Pop_MagD_" : component == 2 ? "Pop_Chir_MagD_" : "PMagD_unknown";
  const std::string format = std::string("(a,") + Small_Width(domain) + ",a," + Small_Width(phase) + ")";
  name = Fit_Name(Write_Format(format, std::string(base), domain, std::string("_ph"), phase), length);
}

// Widths are chosen to fit the digits, so that no blanks end up inside a name: n = 12 and pattern
// 3 give "(a,i2,a,i1)". The two text items are the base and "_pat".
void Format_Index_Suffix(int n, int pattern, std::string& format) {
  const char* first = n <= 9 ? "i1" : n <= 99 ? "i2" : "i3";
  const char* second = pattern <= 9 ? "i1" : "i2";
  format = std::string("(a,") + first + ",a," + second + ")";
}

// The pattern's Uni decides how the index is read. A Laue pattern has its own numbering and
// returns early; otherwise 1 to 13 are fixed names and 14 upwards the background.
void Get_Global_Parameter_Name(int index, int pattern, std::string& name, std::size_t length) {
  name.clear();
  const std::string short_format = pattern <= 9 ? "(a,i1)" : "(a,i2)";
  std::string format;
  auto numbered = [&](const char* base, int n) {
    Format_Index_Suffix(n, pattern, format);
    name = Fit_Name(Write_Format(format, std::string(base), n, std::string("_pat"), pattern), length);
  };
  const int uni = Uni_Of(pattern);
  if (uni == Uni_Laue) {
    // The first range counts from 1 and the other two from 0: index 11 is "Laue_DEff_11", 12 is
    // "Laue_Abs_0", 39 is "Laue_Abs_27" and 40 is "Laue_flux_0". An index below 1 leaves the name
    // empty here, while other patterns get "GLB_unknown_pat".
    if (index >= 1 && index <= 11) numbered("Laue_DEff_", index);
    else if (index >= 12 && index <= 39) numbered("Laue_Abs_", index - 12);
    else if (index >= 40) numbered("Laue_flux_", index - 40);
    return;
  }
  if (index <= 0) {
    name = Fit_Name(Write_Format(short_format, std::string("GLB_unknown_pat"), pattern), length);
    return;
  }
  // Background numbers start at 0, so index 14 is "Bck_0" and 17 is "Bck_3"; the parser adds the
  // same 14 back. Changing one side alone breaks the round trip.
  if (index >= 14) {
    numbered("Bck_", index - 14);
    return;
  }
  // The index is within 1 to 13 by now, so entry 0 is a filler that keeps the table aligned with
  // the numbering from 1.
  static constexpr std::array<const char*, 14> bases = {"",        "Zero",    "SyCos",    "SySin",     "Ztherm",
                                                        "Dtt1t",   "Dtt2t",   "Xcross",   "Wcross",    "Lambda",
                                                        "P0_mabs", "Cp_mabs", "Tau_mabs", "Lambda_rat"};
  std::string base = bases[index];
  // An energy-dispersive pattern converts by E = Zero + StE1 / d + StE2 / d^2, its zero line's
  // own names; time of flight by its Dtt1 and Dtt2.
  if (uni != Uni_Angle && index == 2) base = uni == Uni_Energy ? "StE1" : "Dtt1";
  if (uni != Uni_Angle && index == 3) base = uni == Uni_Energy ? "StE2" : "Dtt2";
  // Unlike indices 2 and 3, this one makes no difference between energy and time of flight.
  if (uni != Uni_Angle && index == 9) base = "TOF_2Theta";
  name = Fit_Name(Write_Format(short_format, base + "_pat", pattern), length);
}

// Fixed slots run to 97, followed by the names of Furth_Name and then by blocks of five for
// special reflections. The ranges are tested in ascending order, so a branch relies on the earlier
// ones having returned. The slot's meaning comes from the phase's Irf and Npr for this pattern and
// from the pattern's Uni. A slot with no meaning in the combination leaves the name empty.
void Get_Profile_Parameter_Name(int phase, int index, int pattern, std::string& name, std::size_t length) {
  name.clear();
  const std::string suffix = Write_Format("(a,i0,a,i0)", std::string("_ph"), phase, std::string("_pat"), pattern);
  // The model's choices for the pair (defaults when the numbers lie outside the model).
  int irf = 0, npr = 0, nsp = 0, n_domains = 0, mods = 0, furth = 0, last = 97;
  // A null pointer marks a phase outside the array. The defaults then hold, so the fixed slots
  // still get names and nothing is read from the model.
  const PCR_Phase_Type* ph = Phase_Ok(phase) ? &PCR_Phases[phase] : nullptr;
  if (ph) {
    n_domains = ph->N_Domains, mods = ph->ModS, furth = ph->Furth, last = ph->PAR_Last_Used;
    if (Pattern_Ok(pattern)) {
      irf = ph->Irf[pattern];
      npr = ph->Npr[pattern];
      nsp = ph->Nsp_Ref[pattern];
    }
  }
  const int uni = Uni_Of(pattern);
  const bool integrated = irf == Irf_Integrated;
  const bool domains = n_domains != 0;
  const int i = index;

  auto plain = [&](const std::string& base) { name = Fit_Name(base + suffix, length); };
  auto numbered = [&](const std::string& base, int n) {
    name = Fit_Name(Write_Format("(a,i0,a)", base, n, suffix), length);
  };
  // Irf = 4: a domain fraction (with domains) or a scale factor (without).
  auto scale_or_domain = [&](int domain, int scale) {
    // The two numberings run on across scattered slots: 2 to 5, 12, 20 to 34, then 36 to 38.
    // Domain numbers stay one below scale numbers because slot 1 is a scale in both cases: slot 5
    // is "Dom_x4" or "Scale5", slot 12 "Dom_x5" or "Scale6", and slot 38 ends with "Dom_x23" or
    // "Scale24". A changed offset in one case would duplicate or skip a number.
    if (domains) numbered("Dom_x", domain);
    else numbered("Scale", scale);
  };

  if (i < 1) {
    plain("PAR_unknown");
    return;
  }
  // Handled ahead of the switch, so the six cell slots have the same names for integrated and
  // profile data: 6 is "Cell_A" and 11 is "Cell_F".
  if (i >= 6 && i <= 11) {
    plain(std::string("Cell_") + static_cast<char>('A' + (i - 6)));
    return;
  }
  if (i <= 63) {
    switch (i) {
      case 1:
        // Without domains this is the first of several scales and carries a number; with domains
        // it is the single scale beside the fractions.
        if (integrated && !domains) numbered("Scale", 1);
        else plain("Scale");
        return;
      case 2:
        if (integrated) return scale_or_domain(1, 2);
        return plain("Bover");
      case 3:
      case 4:
      case 5: {
        if (integrated) return scale_or_domain(i - 1, i);
        static constexpr const char* tof[] = {"Sig-2", "Sig-1", "Sig-0"};
        static constexpr const char* left[] = {"U-left", "V-left", "W-left"};
        static constexpr const char* cagl[] = {"U-Cagl", "V-Cagl", "W-Cagl"};
        // Energy dispersive: the Gaussian FWHM^2 = U E^2 + V E + W.
        static constexpr const char* energy[] = {"U-Ener", "V-Ener", "W-Ener"};
        // i - 3 turns slots 3, 4 and 5 into positions 0, 1 and 2 of the chosen table. A Uni
        // outside the three cases leaves the name empty.
        if (uni == Uni_TOF) return plain(tof[i - 3]);
        if (uni == Uni_Angle) return plain(npr == Npr_Split_PV ? left[i - 3] : cagl[i - 3]);
        if (uni == Uni_Energy) return plain(energy[i - 3]);
        return;
      }
      case 12:
        if (integrated) return scale_or_domain(5, 6);
        return plain("Or1");
      case 13: return plain(integrated ? "Ext1" : "Or2");
      case 14: return plain(integrated ? "Ext2" : uni == Uni_TOF ? "Alpha0" : "Asym1");
      case 15:
        if (integrated) return plain("Ext3");
        if (uni == Uni_TOF) return plain("XTOF");
        if (uni == Uni_Angle) return plain(npr == Npr_Split_PV ? "X-left" : "X-tan");
        if (uni == Uni_Energy) return plain("X-Ener");  // the Lorentzian X E, or the mixing's slope
        return;
      case 16:
        if (integrated) return plain("Ext4");
        if (uni == Uni_TOF) return plain("YTOF");
        if (uni == Uni_Angle) return plain(npr == Npr_Split_PV ? "Y-left" : "Y-cos");
        if (uni == Uni_Energy) return plain("Y-Ener");
        return;
      case 17:
        if (integrated) return plain("Ext5");
        if (uni == Uni_TOF) return plain("ExtTOF");
        // This slot has a name just for the shapes that use a mixing or an exponent; with other
        // shapes in angle or energy it stays empty.
        if ((uni == Uni_Angle || uni == Uni_Energy) && (npr == Npr_Pseudo_Voigt || npr == Npr_PV_Axial))
          return plain("EtaPV");
        if ((uni == Uni_Angle || uni == Uni_Energy) && npr == Npr_Pearson_VII) return plain("MPears");
        return;
      case 18: return plain(integrated ? "Ext6" : "Strain1");
      case 19: return plain(integrated ? "Ext7" : "Strain2");
      case 33:
        if (integrated) return scale_or_domain(19, 20);
        return plain("LorStr");
      case 34:
        if (integrated) return scale_or_domain(20, 21);
        return plain(uni == Uni_TOF ? "Z1" : "G-Size");
      case 35:
        // Time of flight is tested before the integrated case here, the reverse of the
        // neighbouring slots. The integrated name also steps outside the scale numbering, which
        // passes from 34 straight to 36.
        if (uni == Uni_TOF) return plain("Beta0");
        return plain(integrated ? "x-Lamb1_2" : "Asym2");
      case 36:
        if (integrated) return scale_or_domain(21, 22);
        return plain(uni == Uni_TOF ? "Alpha1" : "Asym3");
      case 37:
        if (integrated) return scale_or_domain(22, 23);
        return plain(uni == Uni_TOF ? "Beta1" : "Asym4");
      case 38:
        if (integrated) return scale_or_domain(23, 24);
        return plain("Shift1");
      case 39: return plain(integrated ? "Chir_frac" : "Shift2");
      case 40:
        // Integrated data have no parameter in this slot, so its name stays empty.
        if (integrated) return;
        return plain("Shift3");
      case 41:
        if (uni == Uni_TOF) return plain("TOF_Abs1");
        // From slot 41 to 63 the integrated case is not looked at any more; Uni and the peak shape
        // alone choose between names.
        return plain((npr == Npr_TCH || npr == Npr_PV_Axial) ? "SL_asym" : "Shp1");
      case 42:
        if (uni == Uni_TOF) return plain("TOF_Abs2");
        return plain((npr == Npr_TCH || npr == Npr_PV_Axial) ? "DL_asym" : "Shp2");
      case 43: return plain("U-Lam2");
      case 44: return plain("V-Lam2");
      case 45: return plain("W-Lam2");
      case 46: return plain(uni == Uni_TOF ? "Gam-2" : "U-Rght");
      case 47: return plain(uni == Uni_TOF ? "Gam-1" : "V-Rght");
      case 48: return plain(uni == Uni_TOF ? "Gam-0" : "W-Rght");
      case 49: return plain(uni == Uni_TOF ? "LStr" : "EtaRght0");
      case 50: return plain(uni == Uni_TOF ? "LSiz" : "X-Rght");
      case 51: return plain(uni == Uni_TOF ? "Z0" : "L-Size");
      case 60: return plain("Alph0t");
      case 61: return plain("Beta0t");
      case 62: return plain("Alph1t");
      case 63: return plain("Beta1t");
      // Slots without a case of their own leave the switch and are matched by the ranges after it.
      default: break;
    }
    if (i >= 20 && i <= 32) {
      // Slot 20 is "Dom_x6" or "Scale7" and slot 32 "Dom_x18" or "Scale19", continuing from slot
      // 12 and followed by slot 33.
      if (integrated) return scale_or_domain(i - 14, i - 13);
      // Continues "Strain1" and "Strain2" of slots 18 and 19: slot 20 is "Strain3" and slot 32
      // "Strain15".
      return numbered("Strain", i - 17);
    }
    // Slot 52 gives "Size2" and slot 59 "Size9".
    if (i >= 52 && i <= 59) return numbered("Size", i - 50);
    return;
  }
  if (i <= 84) {
    // The 21 slots from 64 to 84 form one family, or with |ModS| of 100 or more two: 64 to 69 are
    // "D2_Shf1" to "D2_Shf6", and 70 to 84 are "D4_Shf1" to "D4_Shf15". The member counts in the
    // parser's family table match this split.
    if (std::abs(mods) >= 100) {
      if (i - 63 <= 6) return numbered("D2_Shf", i - 63);
      return numbered("D4_Shf", i - 69);
    }
    return numbered("Shf", i - 63);
  }
  if (i <= 94) {
    // Directions and fractions alternate, odd slots first: 85 is "PO_MDol_1", 86 "PO_Frac_1", 93
    // "PO_MDol_5" and 94 "PO_Frac_5". That is why the parser steps by 2 within either family.
    if (i % 2 == 1) return numbered("PO_MDol_", (i - 83) / 2);
    return numbered("PO_Frac_", (i - 84) / 2);
  }
  if (i <= 97) {
    static constexpr const char* phase_shifts[] = {"phZero", "phSyCos", "phSySin"};
    name = Cut_Name(phase_shifts[i - 95] + suffix, length);
    return;
  }
  // Slot 98 takes entry 1 of Furth_Name. The size test keeps the lookup inside the list even when
  // PAR_Last_Used reaches further than the stored names.
  if (ph && furth >= 1 && i <= last && i - 97 < static_cast<int>(ph->Furth_Name.size())) {
    name = Cut_Name(std::string(Trim_Right(ph->Furth_Name[i - 97])) + suffix, length);
    return;
  }
  const int m = i - last;
  if (nsp > 0 && m >= 1) {
    static constexpr const char* special[] = {"DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref", "DYG2_ref"};
    // m counts from 1 behind the last used slot. With last = 97, slot 105 has m = 8, so k = 2 and
    // r = 3, giving "Shft_ref2". The order of the five names must stay that of the parser's table.
    const int k = (m - 1) / 5 + 1;
    const int r = m - 5 * (k - 1);
    numbered(special[r - 1], k);
  }
}

// Goes through the model's items and names a refined parameter after the first item that carries
// its number. The walking order is thus a priority for parameters shared by several items: atoms,
// vectors and domains phase by phase, then for each pattern the profile slots ahead of the
// globals.
void Set_Parameter_Names(int count) {
  if (count <= 0) return;
  quellix::Slot_Vector<char> named(count, 0);
  quellix::Slot_Vector<std::string>& nampar = Refined_Params.NAMPAR;
  auto number_of = [](const Code_Item& item) {
    // Once the codes are decoded the parameter number is held in the item's number; before that it
    // has to be extracted from the code.
    return Codes_Decoded ? Number_Of(item.number) : Code_Number(item.code);
  };
  // Names parameter n after this item unless an earlier item did.
  auto name_it = [&](const Code_Item& item, auto&& build) {
    const int n = number_of(item);
    // Number 0 or below means the item is not refined. The bound on count must come before the
    // flag lookup, as the flags reach no further than count.
    if (n <= 0 || n > count || named[n]) return;
    if (static_cast<std::size_t>(n) >= nampar.size()) return;
    std::string text;
    // The name is built just for an item that will supply it, which spares the formatting for the
    // many uncoded items.
    build(text);
    nampar[n] = text;
    named[n] = 1;
  };
  // Atoms are stored in one array over all phases; offset is the number of atoms before the
  // current phase and moves on after its atoms are done.
  int offset = 0;
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
    for (int a = offset + 1; a <= std::min(offset + Atoms_Of(ph), PCR_Max_Atoms); ++a)
      for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k)
        name_it(Atom_Item(a, k), [&](std::string& t) { Get_Atom_Parameter_Name(a, k, ph, t); });
    offset += Atoms_Of(ph);
    for (int v = 1; v <= Vectors_Of(ph); ++v)
      for (int c = 1; c <= 3; ++c)
        name_it(Kvector_Item(ph, v, c), [&](std::string& t) { Get_Kvector_Parameter_Name(ph, v, c, t); });
    // A phase without a domain record gives a null pointer and is passed over.
    if (MagDom_Set_Type* d = Domain_Record(ph))
      for (int i = 1; i <= Domains_Of(*d); ++i)
        for (int c = 1; c <= 2; ++c)
          name_it(Domain_Item(*d, i, c), [&](std::string& t) { Get_Domain_Parameter_Name(ph, c, i, t); });
  }
  for (int p = 1; p <= Patterns_In_Use(); ++p) {
    for (int ph = 1; ph <= Phases_In_Use(); ++ph)
      for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k)
        name_it(Profile_Item(ph, k, p), [&](std::string& t) { Get_Profile_Parameter_Name(ph, k, p, t); });
    // Globals come last within a pattern, so one tied to an atom or profile parameter does not
    // replace the name already given.
    for (int k = 1; k <= PCR_Max_Global_Parameters; ++k)
      name_it(Global_Item(k, p), [&](std::string& t) { Get_Global_Parameter_Name(k, p, t); });
  }
}

}  // namespace tarnvale
