// The listing of the profile and global parameters of a phase in a pattern, with the warnings of
// their guards.
#include <algorithm>
#include <cmath>
#include <string>

#include "output/cycle_listing.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

// K is equivalent to -K when 2K is a reciprocal-lattice vector.
bool Kvec_Equivalent_To_Minus(const Vec3f& k) {
  // Each component is doubled and must lie within 1.0e-5 of a whole number; the first that does
  // not settles the answer. (0.5, 0, 0) doubles to (1, 0, 0) and passes, (0.25, 0, 0) gives 0.5
  // and fails. The zero vector passes too. The tolerance absorbs the rounding of values stored as
  // floats.
  for (float c : k) {
    const float twice = 2.0f * c;
    if (std::fabs(twice - std::round(twice)) > 1.0e-5f) return false;
  }
  return true;
}

// The slots of the summary's main lines (and of the results file's), in their order.
constexpr par::Slot Summary_Slots[] = {par::Scale, par::Shape1, par::Bover, par::U,     par::V,     par::W, par::Pref1,
                                       par::Pref2, par::Asym1,  par::Asym2, par::Asym3, par::Asym4, par::X, par::Y};

// One scratch list serves the lines built here slot by slot, so a function clears it before the
// first Triple or Pair of a line, and a line has to be written out before the next one is begun.
auto& Values() { return quellix::system::detail::Value_Scratch(); }

// Adds the value, the shift and the deviation of slot k to the values of the next line.
void Triple(const Profile_Shifts& w, int k) {
  // The three numbers must meet a group of three in the format, so a slot added to a list needs
  // its own 3F group at the same place.
  auto& v = Values();
  v.emplace_back(w.Value[k]);
  v.emplace_back(w.PAR_SHIFT[k]);
  v.emplace_back(w.PAR_SIG[k]);
}

// Adds the value and the deviation of slot k to the values of the next line.
void Pair(const Profile_Shifts& w, int k) {
  auto& v = Values();
  v.emplace_back(w.Value[k]);
  v.emplace_back(w.PAR_SIG[k]);
}

// Lists the scale, the profile, cell, orientation, asymmetry, strain and size parameters with
// their shifts and deviations.
void List_Profile_Parameters(const Profile_Shifts& w) {
  const int pattern = w.Pattern;
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  // The sign of Irf plays no part here: plus or minus Irf_Integrated selects the
  // integrated-intensity case.
  const bool irf4 = std::abs(ph.Irf[pattern]) == Irf_Integrated;
  const bool tof = pat.Uni == Uni_TOF;
  auto& values = Values();
  std::string format;
  if (!tof) {
    format = ph.Str == Str_Profile_Strain
                 ? "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/"
                 : "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/";
    format +=
        "' => Overall tem. factor: ',3f12.6/' => Halfwidth parameters: ',/,3(5X,3F12.6,/),"
        "' => Cell parameters: ',/,6(4x,3F12.6,/),' => Preferred orientation: ',/,2(5X,3F12.6,/),"
        "' => Asymmetry parameters: ',/,4(5X,3F12.6,/),' => X and Y parameters: ',/,2(5X,3F12.6,/),";
    // The strain group is added to the format under the same condition that adds the strain values
    // further down. The two have to change together: with six cell parameters the format takes 22
    // triples without strain and 25 with it, and one triple too many or too few would shift the
    // size values under the wrong heading.
    if (ph.Str == Str_Profile_Strain) format += "' => Strain parameters: ',/,3(5x,3F12.6,/),";
    format += "' => Size   parameters (G,L): ',2(/5x,3F12.6) )";
  } else {
    format =
        "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/"
        "' => Overall tem. factor: ',3f12.6/' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/),"
        "' => Cell parameters: ',/,6(4x,3F12.6,/),' => Preferred orientation: ',/,2(5X,3F12.6,/),"
        "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/),";
    if (ph.Str == Str_Profile_Strain) format += "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/),";
    format += "' => Size   parameters z1,z0: ',2(/5X,3F12.6) )";
  }
  values.clear();
  // The order of filling is the order of the headings: scale, shape, overall tem. factor and
  // half-widths, then the cell, then orientation, asymmetry, X and Y, strain and size.
  for (int k : {par::Scale, par::Shape1, par::Bover, par::U, par::V, par::W}) Triple(w, k);
  for (int n = 1; n <= par::Cell_Count; ++n) {
    // The cell does not come through Triple, because its values are in NEW_CELL and its deviations
    // on the diagonal of CELL_COV; the shift alone comes from the common array.
    values.emplace_back(w.NEW_CELL[n]);
    values.emplace_back(w.PAR_SHIFT[par::Cell(n)]);
    values.emplace_back(w.CELL_COV[n][n]);
  }
  for (int k : {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4, par::X, par::Y}) Triple(w, k);
  if (ph.Str == Str_Profile_Strain) {
    for (int j = 1; j <= 3; ++j) Triple(w, par::Strain(j));
  }
  Triple(w, par::G_Size);
  Triple(w, par::L_Size);
  quellix::system::Write_Format_Unit(Listing_Unit, format, values);
  // These extra lines belong to the strain form of the phase and depend on the peak shape: the
  // split pseudo-Voigt adds five slots, U_Rght to X_Rght, and time-of-flight without that shape
  // adds the slots from Gam_2 to LStr. Other cases add nothing.
  if (ph.Str == Str_Profile_Strain && !irf4) {
    if (ph.Npr[pattern] == Npr_Split_PV) {
      values.clear();
      for (int k = par::U_Rght; k <= par::X_Rght; ++k) Triple(w, k);
      quellix::system::Write_Format_Unit(Listing_Unit, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))",
                                         values);
    } else if (tof) {
      values.clear();
      for (int k = par::Gam_2; k <= par::LStr; ++k) Triple(w, k);
      quellix::system::Write_Format_Unit(
          7, "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : ',/,(5X,3F12.6,/) )",
          values);
    }
  }
}

// Lists the propagation vectors (the first half of those equivalent to their opposite) with
// their shifts and deviations.
void List_Propagation_Vectors(const Profile_Shifts& w, int nvk) {
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  bool first = true;
  for (int j = 1; j <= nvk; ++j) {
    const bool minus_k = Kvec_Equivalent_To_Minus(ph.Magnetic.Kvec[j]);
    // A vector in the first half is kept whatever its kind, one in the second half just when it is
    // not equivalent to its opposite. With nvk 4, vectors 1 and 2 are listed, and 3 or 4 is passed
    // over if it is, say, (0.5, 0, 0).
    if (!(j <= nvk / 2 || !minus_k)) continue;
    // The column heading waits for the first vector that is really listed, so it does not appear
    // when they are all passed over.
    if (first)
      Write_Format_To_Unit(Listing_Unit, "(/,35X,A)",
                           "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
    first = false;
    const Vec3f& k = ph.Magnetic.Kvec[j];
    const Vec3f& dk = w.Kvec_Shift[j];
    const Vec3f& sk = w.Kvec_Sigma[j];
    // A conical phase gets no remark, whatever the sign of Jbt; otherwise the remark follows the
    // equivalence test.
    const char* tail = std::abs(ph.Jbt) == Jbt_Conical ? " "
                       : minus_k                       ? " -> K equivalent to -K "
                                                       : " -> K non-equivalent to -K (1/2 * Fourier_C)";
    Write_Format_To_Unit(Listing_Unit, "(A,I3,A,3(3F8.4,1X),A)", " => Propagation Vector", j, " [K]=", k[0], dk[0],
                         sk[0], k[1], dk[1], sk[1], k[2], dk[2], sk[2], quellix::strings::Fit_Text(tail, 50));
  }
}

// Writes the cell, the propagation vectors and the profile parameters with their deviations to
// the summary (and to the results file when one is kept).
void Summarise_Profile_Parameters(const Profile_Shifts& w, int nvk) {
  const int pattern = w.Pattern;
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const bool tof = pat.Uni == Uni_TOF;
  auto& values = Values();
  Write_Format_To_Unit(Summary_Unit, "(/,A)", " => Cell parameters      :");
  values.clear();
  for (int n = 1; n <= 6; ++n) {
    values.emplace_back(w.NEW_CELL[n]);
    values.emplace_back(w.CELL_COV[n][n]);
  }
  quellix::system::Write_Format_Unit(Summary_Unit, "(1(27X,2F10.5))", values);
  Write_Format_To_Unit(Summary_Unit, "(A)", " ");
  if (PCR.Rpa > 0) {
    Write_Format_To_Unit(Rpa_Unit, "(A,6F10.5)", "CELL ", w.NEW_CELL[1], w.NEW_CELL[2], w.NEW_CELL[3], w.NEW_CELL[4],
                         w.NEW_CELL[5], w.NEW_CELL[6]);
    Write_Format_To_Unit(Rpa_Unit, "(A,6F10.5)", "SIGM ", w.CELL_COV[1][1], w.CELL_COV[2][2], w.CELL_COV[3][3],
                         w.CELL_COV[4][4], w.CELL_COV[5][5], w.CELL_COV[6][6]);
    Write_Format_To_Unit(Rpa_Unit, "(A,I5)", "NNVK ", ph.Nvk);
  }
  if (nvk != 0) {
    Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Propagation vectors [K]:");
    // The summary goes through all nvk vectors, without the selection by halves that the listing
    // makes.
    for (int j = 1; j <= nvk; ++j) {
      const Vec3f& k = ph.Magnetic.Kvec[j];
      const Vec3f& sk = w.Kvec_Sigma[j];
      const bool minus_k = Kvec_Equivalent_To_Minus(k);
      const char* tail = std::abs(ph.Jbt) == Jbt_Conical ? " "
                         : minus_k                       ? " K equivalent to -K "
                                                         : "K non-equivalent to -K (1/2 * Fourier_C)";
      Write_Format_To_Unit(Summary_Unit, "(I5,3F10.5,' ->',A,/,5X,3F10.5)", j, k[0], k[1], k[2],
                           quellix::strings::Fit_Text(tail, 50), sk[0], sk[1], sk[2]);
      if (PCR.Rpa > 0)
        Write_Format_To_Unit(Rpa_Unit, "(A,I2,3F10.5,/,A,3F10.5)", "VECK", j, k[0], k[1], k[2], "SIGM ", sk[0], sk[1],
                             sk[2]);
    }
    Write_Format_To_Unit(Summary_Unit, "(A)", " ");
  }
  std::string format;
  if (!tof) {
    format =
        "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,"
        "' => Overall tem. factor  : ',2F10.5/,' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),"
        "' => Preferred orientation: ',2F10.5/27X,2F10.5/,' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),"
        "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
    // As in the listing, format and values must grow together: the 14 slots of Summary_Slots and
    // two size slots make 16 pairs, and strain raises this to 19.
    if (ph.Str == Str_Profile_Strain) format += "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
    format += "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
  } else {
    format =
        "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
        "' => Overall tem. factor  : ',2F10.5/,' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),"
        "' => Preferred orientation: ',2F10.5/27X,2F10.5/,' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
        "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,";
    if (ph.Str == Str_Profile_Strain) format += "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),";
    format += "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)";
  }
  values.clear();
  for (const int k : Summary_Slots) Pair(w, k);
  if (ph.Str == Str_Profile_Strain) {
    for (int j = 1; j <= 3; ++j) Pair(w, par::Strain(j));
  }
  Pair(w, par::G_Size);
  Pair(w, par::L_Size);
  quellix::system::Write_Format_Unit(Summary_Unit, format, values);
  if (PCR.Rpa > 0) {
    values.clear();
    for (const int k : Summary_Slots) Pair(w, k);
    // The results format is fixed, with the STRA field ahead of SIZE, so the size pairs are added
    // just when the strain pairs stand before them. Without strain they would fall into the STRA
    // field.
    if (ph.Str == Str_Profile_Strain) {
      for (int j = 1; j <= 3; ++j) Pair(w, par::Strain(j));
      Pair(w, par::G_Size);
      Pair(w, par::L_Size);
    }
    quellix::system::Write_Format_Unit(
        2,
        "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
        "'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)",
        values);
  }
  if (ph.Str == Str_Profile_Strain) {
    if (ph.Npr[pattern] == Npr_Split_PV) {
      values.clear();
      for (int k = par::U_Rght; k <= par::X_Rght; ++k) Pair(w, k);
      quellix::system::Write_Format_Unit(Summary_Unit,
                                         "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", values);
    } else if (tof) {
      values.clear();
      for (int k = par::Gam_2; k <= par::LStr; ++k) Pair(w, k);
      quellix::system::Write_Format_Unit(
          8, "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )", values);
    }
  }
}

// The pattern header, the main blocks, the second wavelength's half-widths, the further shape
// parameters, the propagation vectors and the phase-dependent shifts of the pair.
void List_Main_Blocks(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const int pattern = w.Pattern;
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const bool irf4 = std::abs(ph.Irf[pattern]) == Irf_Integrated;
  const bool tof = pat.Uni == Uni_TOF;
  auto& values = Values();
  const char* header =
      irf4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#" : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (list_out) Write_Format_To_Unit(Listing_Unit, "(/,A,I3)", header, pattern);
  if (list_sum) Write_Format_To_Unit(Summary_Unit, "(/,A,I3)", header, pattern);

  // The profile lines are left out just for an integrated-intensity phase with Str_Profile_Strain;
  // an integrated phase with another Str still gets them, besides its own block further down.
  if (list_out && (ph.Str != Str_Profile_Strain || !irf4)) List_Profile_Parameters(w);
  const int npr = ph.Npr[pattern];
  // The second pair of shape parameters is shown for Npr_Triple_PV and for the codes above
  // Npr_Pearson_VII. The comparison relies on the numeric order of the codes, so a new shape code
  // has to be placed with this in mind.
  const bool shape_pair = npr == Npr_Triple_PV || npr > Npr_Pearson_VII;
  // The half-widths of the second wavelength, when the pattern gives them their own U, V, W.
  const bool lambda2_uvw = pat.Ratio_Negative == 1;
  if (list_out && !irf4 && lambda2_uvw) {
    values.clear();
    values.emplace_back(" => U,V,W for Lambda(2): ");
    for (int k = par::U_Lam2; k <= par::W_Lam2; ++k) Triple(w, k);
    quellix::system::Write_Format_Unit(Listing_Unit, "(A,3(/,5X,3F8.5))", values);
  }
  if (list_out && !irf4 && shape_pair) {
    const char* title = tof              ? " => Absorption parameters: "
                        : npr == Npr_TCH ? " => Further shape parameters (S_L and D_L): "
                                         : " => Further shape parameters : ";
    values.clear();
    values.emplace_back(title);
    Triple(w, par::Shp1);
    Triple(w, par::Shp2);
    quellix::system::Write_Format_Unit(Listing_Unit, "(A,2(/,5X,3F10.6))", values);
  }
  if (irf4) List_Integrated_Intensity_Phase(w, list_out, list_sum);
  // Caps the vector count at Max_Vector_Slots, which bounds the loops over the shifts and
  // deviations of the vectors.
  const int nvk = std::min(ph.Nvk, Max_Vector_Slots);
  if (nvk > 0 && list_out) List_Propagation_Vectors(w, nvk);
  // An integrated-intensity phase has list_sum passed on to List_Integrated_Intensity_Phase, so
  // the profile summary is for the others. The vectors reach the summary inside this call, while
  // the listing has its own call above.
  if (list_sum && !irf4) Summarise_Profile_Parameters(w, nvk);
  if (list_sum && !irf4 && lambda2_uvw) {
    values.clear();
    values.emplace_back(" => U,V,W for Lambda(2)  : ");
    for (int k = par::U_Lam2; k <= par::W_Lam2; ++k) Pair(w, k);
    quellix::system::Write_Format_Unit(Summary_Unit, "(A,/,3(27X,2F10.5,/),/)", values);
  }
  if (list_sum && !irf4 && shape_pair) {
    values.clear();
    values.emplace_back(tof ? " => Absorption parameters: " : " => Add. shape parameters: ");
    Pair(w, par::Shp1);
    Pair(w, par::Shp2);
    quellix::system::Write_Format_Unit(Summary_Unit, "(/,A,/,2(27X,2F10.5,/),/)", values);
  }
  // Phase-dependent shifts.
  if (ph.Ph_Shift[pattern] != 0) {
    // The labels are indexed by the distance from phZero, so they must follow the slot order from
    // phZero to phSySin. This block does not depend on the integrated-intensity test.
    const char* labels[] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,/,A)", " =>  Phase-dependent shift parameters ");
      for (int k = par::phZero; k <= par::phSySin; ++k) {
        Write_Format_To_Unit(Listing_Unit, "(A,3F14.6)", labels[k - par::phZero], w.Value[k], w.PAR_SHIFT[k],
                             w.PAR_SIG[k]);
      }
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,/,A)", " =>  Phase-dependent shift parameters ");
      for (int k = par::phZero; k <= par::phSySin; ++k)
        Write_Format_To_Unit(Summary_Unit, "(A,2F14.6)", labels[k - par::phZero], w.Value[k], w.PAR_SIG[k]);
    }
  }
}

}  // namespace

// Lists one phase in one pattern, both taken from w. The three warning lists go to the listing
// without a test of list_out, and each stands ahead of the block it is printed with: slot warnings
// before the further parameters, pair warnings before the main blocks, axis warnings before the
// multi-axial and microstructure part. Moving a block therefore means moving its warnings as well.
void List_Cycle_Profile_Parameters(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  for (const std::string& line : w.Slot_Warnings) Write_Format_To_Unit(Listing_Unit, "(A)", line);
  if (w.Pattern == 1) {
    // The further parameters are written with pattern 1 and not repeated for the other patterns of
    // the phase. The loop ends at Furth or at the last parameter slot, whichever comes first.
    for (int e = 1; e <= ph.Furth && par::Further(e) <= PCR_Max_Profile_Parameters; ++e)
      List_Further_Parameter(w, e, list_out, list_sum);
  }
  for (const std::string& line : w.Pair_Warnings) Write_Format_To_Unit(Listing_Unit, "(A)", line);
  List_Main_Blocks(w, list_out, list_sum);
  for (const std::string& line : w.Axis_Warnings) Write_Format_To_Unit(Listing_Unit, "(A)", line);
  List_Multi_Axial_And_Microstructure(w, list_out, list_sum);
}

}  // namespace tarnvale
