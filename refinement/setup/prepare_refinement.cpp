// The run set-up: Prepare_Refinement and its per-phase stages and closing checks.
#include "setup/prepare_refinement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codes/code_items.h"
#include "codes/parameter_names.h"
#include "codes/refinement_codes.h"
#include "sfac/sx_structure_factor.h"
#include "data/integrated_intensities.h"
#include "data/laue_data.h"
#include "data/pattern_data.h"
#include "data/resolution_file.h"
#include "math/math_state.h"
#include "metrics/cell_io.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "scattering/anomalous_table.h"
#include "scattering/element_table.h"
#include "scattering/magnetic_form_tables.h"
#include "scattering/xray_form_table.h"
#include "sfac/sf_model_load.h"
#include "setup/calculation_modes.h"
#include "setup/instrument_listing.h"
#include "setup/integrated_reflections.h"
#include "setup/magnetic_form_factor_listing.h"
#include "setup/magnetic_vectors.h"
#include "setup/microstructure_listing.h"
#include "setup/magnetic_atom_listing.h"
#include "setup/model_banners.h"
#include "setup/pattern_background.h"
#include "setup/pattern_points.h"
#include "setup/phase_content.h"
#include "setup/phase_pattern_listing.h"
#include "setup/profile_setup.h"
#include "setup/reflection_lists.h"
#include "setup/rigid_bodies.h"
#include "setup/run_listing.h"
#include "setup/scattering_coefficients.h"
#include "setup/scattering_setup.h"
#include "base/setup_output.h"
#include "setup/search_limits.h"
#include "base/setup_state.h"
#include "setup/shift_models.h"
#include "setup/soft_constraints.h"
#include "setup/symmetry_mode_listing.h"
#include "setup/site_symmetry.h"
#include "setup/variance_and_temperature.h"
#include "base/parameter_slots.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "base/series_state.h"
#include "base/shell_state.h"
#include "sfac/rigid_body_groups.h"
#include "strings/findfmt.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

// Tests whether the phase takes part in the pattern. The per-pattern loops of this set-up use it
// as their gate, so a phase with Contrib 0 there gets no listing, no cell refresh and no
// reflections for that pattern.
bool Contributes(int phase, int pattern) { return PCR_Phases[phase].Contrib[pattern] != 0; }

// A pattern of weight 0 stays in the run, but Set_Phase_Pattern_Scattering then neither generates
// nor reads its reflection lists. Integrated intensities and the all-integrated mode do not
// consult this test.
bool Pattern_Active(int pattern) { return PCR.W_PAT[pattern] > 0.0f; }

// The kind of data of a phase whose job differs from the pattern's.
const char* Phase_Data_Kind(int jtyp) {
  // Works on the signed job, so -1 (time of flight) is distinct from 1. A job without a text gives
  // nullptr, and Write_Phase_Header then prints just the line saying that the job differs.
  switch (jtyp) {
    case 0: return "    X-ray diffraction data";
    case 1: return "    Neutron diffraction data";
    case -1: return "    Neutron T.O.F. diffraction data";
    case 4: return "    Electron diffraction data";
    default: return nullptr;
  }
}

// Free_Tables releases the same four tables, so a table added here needs its counterpart there.
void Load_Tables() {
  quellix::scattering::Load_Element_Table();
  quellix::scattering::Load_Anomalous_Table();
  quellix::scattering::Load_Xray_Form_Table();
  quellix::scattering::Load_Magnetic_Form_Tables();
}

void Free_Tables() {
  quellix::scattering::Free_Element_Table();
  quellix::scattering::Free_Anomalous_Table();
  quellix::scattering::Free_Magnetic_Form_Tables();
  quellix::scattering::Free_Xray_Form_Table();
}

// The observed or calculated points of a pattern, step 17 of the set-up; Stopped when the
// observed profile could not be read.
Read_Status Prepare_Pattern_Points(int p) {
  PCR_Pattern_Type& pat = PCR_Patterns[p];
  Write_Pattern_Block_Header(p);
  // Laue data take their own path and leave here: the global parameters, the point reading, the
  // sample temperature and the limit check below do not apply to them.
  if (pat.Uni == Uni_Laue) return List_Laue_Sets(p);
  Write_Pattern_Global_Parameters(p);
  // The steps of the observed branch build on each other: the intensities are read, then
  // corrected, then given their variance corrections where Iwg asks for coefficients, and only
  // then finished. A job that reads no data gets a calculated grid instead, so both branches
  // arrive at the temperature and limit steps with their points laid out.
  if (Job_Reads_Data(pat.Job)) {
    Write_Screen_Message(quellix::system::Write_Format("(a,i2)", " => Reading intensity file of pattern ", p) + "  " +
                         std::string(quellix::strings::Trim_Right(Data_File(p))) +
                         std::string(quellix::strings::Trim_Right(Data_Ext(p))));
    if (Read_Pattern_Data(p) == Read_Status::Stopped) return Read_Status::Stopped;
    Apply_Intensity_Correction(p);
    if (pat.Iwg == Iwg_Coefficients) Read_Variance_Corrections(p, pat.NPTS);
    Finish_Observed_Pattern(p);
  } else {
    Make_Calculation_Grid(p);
  }
  if (Series_State.Temperature_File_Given) Read_Sample_Temperature(p);
  Check_Pattern_Limits(p);
  return Read_Status::Done;
}

// Parameter names and starting values of the refined parameters.
void List_Parameter_Names() {
  const int npar = PCR.Num_Refined;
  if (npar < 1) return;
  Set_Parameter_Names(npar);
  // Overwrites the refined cell entries of VALX with the phases' current cells. It has to come
  // before the listing loop below, which prints VALX as the initial values.
  Refresh_Cell_Values();
  auto& names = Refined_Params.NAMPAR;
  // Outside the profile mode the phase suffix is dropped and the rest is set flush right in eight
  // columns. For example "Scale_ph1" is cut to "Scale", five characters, and gets three blanks in
  // front. Characters beyond the eighth are kept as they are, and a name without the suffix is
  // left alone. The change is made in NAMPAR itself, not just in the listing.
  if (PCR.Cry != Cry_Profile) {
    for (int i = 1; i <= npar; ++i) {
      std::string& name = names[i];
      const std::size_t at = name.rfind("_ph1");
      if (at == std::string::npos) continue;
      name = name.substr(0, at);
      std::string head(quellix::strings::Trim_Right(quellix::strings::Fit_Text(name, 8)));
      name = std::string(8 - head.size(), ' ') + head + (name.size() > 8 ? name.substr(8) : std::string());
    }
  }
  List_Line("(/,5x,a)", "--------------------------------------------------------------");
  List_Line("(5x,a)", " SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
  List_Line("(5x,a,/)", "--------------------------------------------------------------");
  for (int i = 1; i <= npar; ++i) {
    const std::string name(quellix::strings::Trim_Right(names[i]));
    // Sets the name flush right in 20 columns so that the values line up; a longer name is cut to
    // its first 20 characters.
    const std::string right = name.size() >= 20 ? name.substr(0, 20) : std::string(20 - name.size(), ' ') + name;
    List_Line("(5x,a,i4,a,a,e18.8)", " ->  Parameter number ", i, "   -> Symbolic Name: ", right,
              Refined_Params.VALX[i]);
  }
}

// Phases fitted to integrated intensities whose starting scale is far off are rescaled by the
// ratio of observed to calculated intensities (one pattern, no domains, not Laue, not Cry 4).
void Rescale_Integrated_Data() {
  if (PCR.Cry == Cry_All_Integrated || PCR.NPATT >= 2 || PCR_Patterns[1].Uni == Uni_Laue) return;
  for (int k = 1; k <= PCR.Nph; ++k)
    if (PCR_Phases[k].N_Domains > 0) return;
  bool any = false;
  // Looking at pattern 1 alone is enough, because runs with two or more patterns have already
  // returned above.
  for (int k = 1; k <= PCR.Nph; ++k) any = any || PCR_Phases[k].Irf[1] == Irf_Integrated;
  if (!any) return;
  // The rescaling compares observed with calculated intensities, so the structure-factor model
  // must be loaded first. An empty string means success; otherwise the text is the reason handed
  // to Stop_Setup.
  const std::string why = Load_Structure_Factor_Model();
  if (!why.empty()) Stop_Setup(why);
  // Takes a copy of every scale slot of every phase before the rescaling changes them in place;
  // afterwards the values read from the control file could no longer be recovered from PAR.
  std::vector<Setup_State_Type::Read_Scale> read;
  for (int k = 1; k <= PCR.Nph; ++k)
    for (int c = 1; c <= par::Scale_Count; ++c)
      read.push_back({k, par::Scale_Slots[c], PAR(k, par::Scale_Slots[c], 1)});
  Rescale_Integrated_Phases(1);
  Setup_State.Scales_As_Read.clear();
  // Only a run without cycles remembers the scales as read, and only those that the rescaling
  // changed. A scale read as 1.0 and rescaled to 2.5 leaves an entry holding 1.0. The exact
  // comparison is enough, since an untouched scale still has the identical value. With one cycle
  // or more the list stays empty.
  if (PCR.NCY < 1)
    for (const auto& r : read)
      if (PAR(r.phase, r.slot, 1) != r.value) Setup_State.Scales_As_Read.push_back(r);
}

// Every angle of a pattern measured in 2theta turns into a d-spacing through its wavelength,
// and through the second one where that has a share. A pattern just added in the editor carries
// a wavelength of 0 until the user gives one, which the control file keeps; a run cannot start
// on it. A refined wavelength (its code and a value on the global-parameters line) replaces both.
// Time-of-flight and energy-dispersive patterns, Laue data and integrated intensities use none,
// nor does a pattern excluded from the refinement to which no phase contributes (as the editor
// adds one).
void Check_Pattern_Wavelengths() {
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    if (pat.Int || pat.Uni != Uni_Angle) continue;
    // A pattern counts as used when it is marked as refined or when at least one phase contributes
    // to it; the loop ends at the first such phase.
    bool used = PCR.Pattern_Refined[p] != 0;
    for (int k = 1; k <= PCR.Nph && !used; ++k) used = Contributes(k, p);
    if (!used) continue;
    // Both conditions must hold for the global parameter to stand in for the wavelength: a code
    // above 0.5 and a value above 0.01. A code on a value of 0 still falls through to the check
    // below.
    if (pat.GLB_Code[glb::Lambda] > 0.5f && pat.GLB[glb::Lambda] > 0.01f) continue;
    // Lambda1 is tested first, and Lambda2 only when its ratio is not zero. With Lambda1 = 1.54
    // and Lambda2 = 0, a ratio of 0.5 reports Lambda2, while a ratio of 0 passes. Writing the test
    // as "not greater than 0" also catches negative values and NaN.
    const char* missing = !(pat.Lambda1 > 0.0f)                           ? "Lambda1"
                          : pat.Ratio[2] != 0.0f && !(pat.Lambda2 > 0.0f) ? "Lambda2"
                                                                          : nullptr;
    if (missing == nullptr) continue;
    const std::string message = " The wavelength " + std::string(missing) + " of pattern " + std::to_string(p) +
                                " is 0: the angles of the pattern need a positive wavelength";
    Write_Screen_Message(message);
    List_Line("(a)", message);
    Stop_Setup(message);
  }
}

// The directions of the multi-axial preferred orientation of the phase in pattern p, each with
// its March-Dollase ratio and fraction and their codes.
void List_Multi_Axial_Directions(int phase, int p) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const int naxes = ph.naxes[p];
  List_Line("(a)", " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
  List_Line("(i6,i6)", naxes, ph.N_Int_steps[p]);
  List_Line("(a)", "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
  // The count line above shows naxes as given, while the loop is bounded by Max_Preferred_Axes so
  // that the axis number stays within the parameter slots.
  for (int a = 1; a <= std::min(naxes, Max_Preferred_Axes); ++a) {
    const auto& axis = ph.Pref_hkl(a, p);
    List_Line("(3f6.2,2(f12.4,f9.3))", axis[1], axis[2], axis[3], PAR(phase, par::PO_MDol(a), p),
              PAR_Code(phase, par::PO_MDol(a), p), PAR(phase, par::PO_Frac(a), p), PAR_Code(phase, par::PO_Frac(a), p));
  }
}

// Must run after the phase loop of Prepare_Refinement. Set_Phase_Pattern_Scattering chooses
// between generating and reading reflections by Irf, and setting it to 2 here any earlier would
// change that choice for the profile-matching phases with fixed scale.
void Check_Points_And_Reflections(int p) {
  int reflections = 0;
  for (int k = 1; k <= PCR.Nph; ++k) {
    if (std::abs(PCR_Phases[k].Jbt) == Jbt_Profile_Fixed_Scale) PCR_Phases[k].Irf[p] = 2;
    reflections += PCR.Phase_Pattern_Count[p][k];
  }
  // The points and the reflections of all phases of the pattern are counted against one limit.
  // With MaxPOINT = 10000 and 500 reflections, 9499 points pass and 9500 stop the run.
  if (PCR_Patterns[p].NPTS >= Run_Dimensions.MaxPOINT - reflections)
    Stop_Setup(" Too many reflections or too many points! ");
}

}  // namespace

// Writes the heading of a phase and, for every pattern it contributes to, the models and choices
// in force there. It is more than a listing: it stops the run on an illegal Jbt and Irf pair and
// has the quadrature tables prepared for profile functions that need them.
void Write_Phase_Header(int phase) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const std::string rule = " " + std::string(80, '-');
  List_Line("(a)", rule);
  List_Line("(a,i2,/,a,a70)", " => Phase  No.", phase, "      ", quellix::strings::Fit_Text(ph.Phase_Name, 70));
  List_Line("(a)", rule);
  Write_Phase_File_Note(phase);
  for (int p = 1; p <= PCR.NPATT; ++p) {
    if (!Contributes(phase, p)) continue;
    PCR_Pattern_Type& pat = PCR_Patterns[p];
    const std::size_t ip = p;
    Both_Lines("(a,i3)", " =>-------> Pattern#", p);
    if (ph.Jtyp[ip] != pat.Job) {
      Both_Lines("(a,i2)", " => Different job for phase:", phase);
      if (const char* kind = Phase_Data_Kind(ph.Jtyp[ip])) Both_Lines("(a)", kind);
    }
    Write_Integrated_Observations_Note(phase, p);
    const int irf = ph.Irf[ip];
    if (ph.Jbt == Jbt_Crystal) {
      List_Line("(a)", " => Crystal Structure Refinement");
      Summary_Line("(a,i2)", " => Crystal Structure Refinement for phase:", phase);
    }
    Write_Model_Banners(phase, p);
    List_Magnetic_Domains(phase, p);
    // The remaining lines concern profile data (profile matching, the profile function, preferred
    // orientation), so a pattern of integrated intensities ends here. The model banners and
    // magnetic domains above are written for both.
    if (pat.Int) continue;
    // The magnitude of Jbt selects the model; in profile matching its sign tells what a reflection
    // list holds, integrated intensities when positive and squared structure factors when
    // negative.
    const int ajbt = std::abs(ph.Jbt);
    if (ajbt == Jbt_Profile_Fixed_Scale || ajbt == Jbt_Profile_Variable_Scale) {
      const char* kind = ajbt == Jbt_Profile_Fixed_Scale ? " => Profile Matching (fixed scale)"
                                                         : " => Profile Matching (variable scale)";
      List_Line("(a)", kind);
      Summary_Line("(a,a,i2)", kind, " for phase:", phase);
      if (ph.Jbt > 0) List_Line("(a)", " => Input data if irf=2: Integrated Intensities");
      else List_Line("(a)", " => Input data if irf=2: F(H)^2");
      // Profile matching with variable scale is accepted only with a list of type Irf_List_F. The
      // pair is rejected here, before Set_Phase_Pattern_Scattering would act on Irf.
      if (ajbt == Jbt_Profile_Variable_Scale && irf != Irf_List_F) {
        Write_Message_Value("  Illegal JBT and IRF for phase:", phase, 0.0f, 1);
        Write_Screen_Message("  If ABS(JBT)=3 then IRF must be = 2");
        Stop_Setup(" Illegal JBT and IRF ");
      }
    }
    if (irf == Irf_List_AB) List_Line("(a)", " => Reflection list & partial structure factors read from file");
    const int npr = ph.Npr[ip];
    // Reports the function only when the phase departs from the pattern's own choice, and only for
    // data with a profile. The TCH and axial pseudo-Voigt choices then get their quadrature
    // tables; the phase's selection, not the pattern's, decides this.
    if (npr != pat.Npr && std::abs(irf) != Irf_Integrated && PCR.Cry != Cry_All_Integrated) {
      Both_Lines("(a,i4,a,i2)", " => The ", npr, "th profile function was selected for phase no. ", phase);
      if (npr == Npr_TCH || npr == Npr_PV_Axial) Ensure_Quadrature_Tables();
    }
    List_Line("(a,3f8.4)", " => Preferred orientation vector: ", Pr1(phase, p), Pr2(phase, p), Pr3(phase, p));
    if (pat.Nor == Nor_Multi_Axial || pat.Nor == Nor_Multi_Axial_Wright) List_Multi_Axial_Directions(phase, p);
  }
  List_Line("(/,a,i2)", " =>-------> Data for PHASE:", phase);
  const int ajbt = std::abs(ph.Jbt);
  // The third count depends on the model: magnetic and conical phases report their moment
  // constraints (Mom), the others their angle constraints (Ang).
  if (ajbt == Jbt_Magnetic || ajbt == Jbt_Conical)
    List_Line("(a,i4,/,a,i4,/,a,i4)", " => Number of atoms: ", ph.Nat,
              " => Number   of   distance    constraints: ", ph.Dis,
              " => Number of magnetic moment constraints: ", ph.Mom);
  else
    List_Line("(a,i4,/,a,i4,/,a,i4)", " => Number of atoms: ", ph.Nat, " => Number of distance  constraints: ", ph.Dis,
              " => Number of angle     constraints: ", ph.Ang);
}

void List_Phase_Atoms(int phase) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  // The atoms of all phases share the one array PCR_Atoms. Atom i of this phase, counted from 1,
  // is found at offset + i, and the per-atom arrays of Setup_State use the same index.
  const int offset = Atom_Offset(phase);
  List_Line("(/,a,/,a,/,a)", " => Initial parameters ==>",
            " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
            "                             B11       B22       B33       B12       B13       B23");
  for (int i = 1; i <= ph.Nat; ++i) {
    const int atom = offset + i;
    List_Site_Symmetry(phase, atom);
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    List_Line("(1x,a,1x,a,12x,5f10.5,7x,4i5)", quellix::strings::Fit_Text(a.Atom, 6),
              quellix::strings::Fit_Text(a.Typ, 4), a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z],
              a.Atom_Par[apar::Biso], a.Atom_Par[apar::Occ], a.In, a.Fin, a.Spc, Setup_State.Site_Multiplicity[atom]);
    List_Line("(17x,a,5f10.5)", "Codes: ", a.Atom_Codes[apar::X], a.Atom_Codes[apar::Y], a.Atom_Codes[apar::Z],
              a.Atom_Codes[apar::Biso], a.Atom_Codes[apar::Occ]);
    List_Structural_Atom_Extras(a);
  }
  // Both signs of Jdi = 2 print the same matrix, and the sign says only how to read it: +2 as
  // acting on the row of cell vectors, -2 as the transposed form acting on their column. The
  // fourth number of each row is the origin shift.
  if (std::abs(ph.Jdi) == 2) {
    List_Line("(a)", " => Transformation Matrix for Multiple Cell coordinate calculations: ");
    if (ph.Jdi == 2) {
      List_Line("(a)", "    International Tables convention :   (a',b',c') = (a, b, c) . M ");
    } else {
      List_Line("(a)", "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
    }
    for (int i = 0; i < 3; ++i)
      List_Line("(3f6.1,f8.5)", ph.Cell_Transformation[i][0], ph.Cell_Transformation[i][1],
                ph.Cell_Transformation[i][2], ph.Cell_Origin[i]);
  }
}

// Turns the coordinate along the layer axis from a length into a fraction of the cell edge, in
// place. With axis 3, an edge of 20 and a coordinate of 5, the atom ends with 0.25. An axis
// outside 1 to 3 means there is nothing to convert.
void Convert_Layer_Coordinates(int phase) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const int axis = ph.Layer_Axis;
  if (axis < 1 || axis > 3 || ph.Layer_Coordinates_Scaled) return;
  // The cell of pattern 1 is preferred and the phase's own cell is the fallback. When neither
  // length is positive the coordinates stay as they are and the flag stays unset, so a later call
  // can still convert them.
  float length = ph.Cell_Pattern(axis, 1);
  if (!(length > 0.0f)) length = ph.Phase_Cell.Lengths[axis - 1];
  if (!(length > 0.0f)) return;
  const int offset = Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat; ++i) PCR_Atoms[offset + i].Atom_Par[axis] /= length;
  // Marks the conversion as done. Without the flag a second call would divide the coordinates
  // again, turning 0.25 into 0.0125 for an edge of 20.
  ph.Layer_Coordinates_Scaled = true;
}

void List_Phase_Content(int phase) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const int offset = Atom_Offset(phase);
  // A phase without atoms has no content to list, and the mean occupation below divides by Nat.
  if (ph.Nat < 1) return;
  List_Line(
      "(/,a,/,a,/,a)", " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
      "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
      "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)");
  float content = 0.0f, atz = 0.0f;
  // Has to come before the rest of the routine, which uses the content for the density, atz for
  // the suggested ATZ and the site occupations for the mean and the two tables.
  Calc_Cell_Content(phase, content, atz, true);
  float mean = 0.0f;
  for (int i = 1; i <= ph.Nat; ++i) mean += Setup_State.Site_Occupation[offset + i];
  mean /= static_cast<float>(ph.Nat);
  const float f = Setup_State.First_Site_Factor[phase];
  // The limit lies just under 1 so that rounding in the sum does not mark a full structure as
  // partial. Two sites with occupations 1.0 and 0.5 have a mean of 0.75 and are reported as
  // partially occupied.
  if (mean < 0.9999999f) {
    List_Line("(a)", "    The phase contains sites partially occupied");
  } else if (mean >= 1.0f) {
    List_Line("(a,f8.4)", "    The given occupation factors have been obtained mutiplying m/M by ", f);
  }
  // A value of at least 2 in magnitude is kept: a negative one, which the set-up derives for a
  // phase with negative occupations and the run writes, is the file's for the next run too
  // (derived anew, it would follow each run's refined occupations).
  if (std::fabs(ph.ATZ) >= 2.0f && Shell_Modes.Sequential == 0) {
    List_Line("(2(a,f14.2))", " => The given value of ATZ is", ph.ATZ, " the program has calculated: ", atz);
    List_Line("(a)", "    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    ph.ATZ = atz;
    List_Line("(a,f10.2)", " => The suggested value of ATZ is", atz);
    List_Line("(a)", "    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }
  // The content and the site occupations, ten atoms a line.
  std::string line;
  List_Line("(a)", " => The chemical content of the unit cell is: ");
  for (int i = 1; i <= ph.Nat; ++i) {
    const int atom = offset + i;
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    // Number of atoms of this site in the cell: a multiplicity of 8 at occupation 0.5 counts 4.
    const float count = static_cast<float>(Setup_State.Site_Multiplicity[atom]) * Setup_State.Site_Occupation[atom];
    // A new line starts at atoms 1, 11, 21 and so on, and is written after each tenth atom or
    // after the last one. A phase with 23 atoms gives lines of 10, 10 and 3.
    if ((i - 1) % 10 == 0) line = "";
    line += "     " + quellix::system::Write_Format("(f8.4)", count) + " " + quellix::strings::Fit_Text(a.Typ, 4) +
            (i < ph.Nat ? " + " : "   ");
    if (i % 10 == 0 || i == ph.Nat) List_Line("(a)", line);
  }
  List_Line("(a)", " => The normalized site occupation numbers in % are: ");
  for (int i = 1; i <= ph.Nat; ++i) {
    const int atom = offset + i;
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    if ((i - 1) % 10 == 0) line = "";
    line += "     " + quellix::system::Write_Format("(f8.4)", 100.0f * Setup_State.Site_Occupation[atom]) + " " +
            quellix::strings::Fit_Text(a.Atom, 6) + (i < ph.Nat ? " : " : "   ");
    if (i % 10 == 0 || i == ph.Nat) List_Line("(a)", line);
  }
  const float density = Phase_Density(content, ph.Phase_Cell.Volume);
  List_Line("(a,f8.3,a)", " => The density (volumic mass) of the compound is: ", density, " g/cm3");
  Summary_Line("(a,i2,a,f8.3,a)", " => The density (volumic mass) of phase", phase, " is: ", density, " g/cm3");
}

// Prepares one phase in one pattern: working quantities, the reflections (generated, read from a
// list or taken from integrated data), the plot range and then the scattering coefficients.
// Returns Stopped when a file could not be read, and the caller then ends the set-up at once.
Read_Status Set_Phase_Pattern_Scattering(int phase, int pattern) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const std::size_t ip = pattern;
  Set_Pattern_Working_Quantities(phase, pattern);
  const int irf = ph.Irf[ip];
  const int maxr = Run_Dimensions.MaxREFLX;
  const int jtyp = std::abs(ph.Jtyp[ip]);
  int anode = Setup_State.Setup_Patterns[ip].Anode;
  const int ajbt = std::abs(ph.Jbt);
  // Profile matching with variable scale needs no scattering coefficients, nor does the
  // fixed-scale kind without atoms. Every other phase gets them, either early or after its
  // reflections.
  const bool wants_coefficients =
      !(ajbt == Jbt_Profile_Variable_Scale || (ajbt == Jbt_Profile_Fixed_Scale && ph.Nat == 0));
  // A profile-matching phase with atoms starts its generated reflections from their structure
  // factors, which need the phase's species first.
  const bool early = ajbt == Jbt_Profile_Fixed_Scale && ph.Nat > 0 &&
                     (irf == Irf_Generated || irf == Irf_Generated_Satellites) && PCR.Cry != Cry_All_Integrated;
  // The order matters: the coefficients come first, then the model is loaded, and only then can
  // the generation below compute structure factors.
  if (early) {
    Set_Scattering_Coefficients(pattern, phase, ph.Nat, std::abs(pat.Nsc), anode, jtyp);
    const std::string why = Load_Structure_Factor_Model();
    if (!why.empty()) Stop_Setup(why);
  }
  // Tested ahead of Irf, so in this mode the reflections are generated whatever Irf says. The
  // orientation matrix is passed only if one was given, otherwise a null pointer.
  if (PCR.Cry == Cry_All_Integrated) {
    Generate_Integrated_Intensity_Reflections(pattern, maxr, phase,
                                              PCR_Settings.UB_Given ? &PCR_Settings.UB_matrix : nullptr);
  } else if (irf == Irf_Generated || irf == Irf_Generated_Satellites) {
    if (Pattern_Active(pattern)) {
      Write_Message_Value("Generating reflections for pattern: ", pattern, 0.0f, 1);
      Write_Message_Value("                      Phase number: ", phase, 0.0f, 1);
      Generate_Phase_Reflections(pattern, maxr, phase);
    }
  } else if (irf == Irf_List || irf == Irf_List_F || irf == -Irf_List_F || irf == Irf_List_AB || irf == -Irf_List_AB) {
    if (Pattern_Active(pattern)) {
      Write_Message_Value(" Reading reflections for pattern: ", pattern, 0.0f, 1);
      Write_Message_Value("                    Phase number: ", phase, 0.0f, 1);
      if (Read_Reflection_List(pattern, maxr, phase) == Read_Status::Stopped) return Read_Status::Stopped;
    }
  } else if (irf == Irf_Integrated || irf == -Irf_Integrated) {
    const Read_Status read =
        pat.Uni != Uni_Laue ? Read_Integrated_Intensities(pattern, phase) : Read_Laue_Raw_Intensities(pattern, phase);
    if (read == Read_Status::Stopped) return Read_Status::Stopped;
  } else {
    Stop_Setup(" Illegal IRF value ");
  }
  // Placed after the branches above because each of them may have changed the reflections of the
  // pattern.
  Set_Plot_Range(pattern);
  // Integrated intensities carry their own wavelength (the header of the .int file, or the
  // calculation's): the pattern has none.
  const Integrated_Data_Type& data = Integrated_Data[phase][ip];
  // Jobs are compared by magnitude here, with 4, the electron data, counted along with 0 and 2.
  // That job is left out again below when the anode choice is listed.
  const bool xray = jtyp == 0 || jtyp == 2 || jtyp == 4;
  // This can only be decided once the integrated data are read, since their wavelength comes with
  // them. Phases handled early are not affected: their Irf is a generated kind and their mode is
  // not the all-integrated one.
  if (xray && (std::abs(irf) == Irf_Integrated || PCR.Cry == Cry_All_Integrated) && data.Read && data.Lambda > 0.0f)
    anode = Anode_From_Wavelength(data.Lambda);
  // The early phases already have their coefficients; without the second condition they would be
  // set twice.
  if (wants_coefficients && !early) {
    // An energy-dispersive pattern has no one wavelength to name.
    if (xray && jtyp != 4 && pat.Uni != Uni_Energy) {
      const float lambda = data.Read && data.Lambda > 0.0f ? data.Lambda : pat.Lambda1;
      List_Anode_Choice(lambda, anode);
    }
    Set_Scattering_Coefficients(pattern, phase, ph.Nat, std::abs(pat.Nsc), anode, jtyp);
  }
  if (ph.Nat > 0 && (wants_coefficients || early)) List_Initial_Magnetic_Form_Factors(pattern, phase);
  // Read integrated data carry no profile block of their own.
  if (std::abs(irf) != Irf_Integrated) Apply_Multiplicity_To_LP(phase, pattern);
  return Read_Status::Done;
}

// Copies the current cells into the vector of refined values, following the parameter number
// stored for each cell constant. Numbers below 1, the constants that are not refined, and numbers
// beyond the vector are skipped. When several constants carry the same number, the last one
// visited sets the value.
void Refresh_Cell_Values() {
  auto& valx = Refined_Params.VALX;
  for (int k = 1; k <= PCR.Nph; ++k) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    const bool hexagonal = ph.Magnetic.Laue >= 8 && ph.Magnetic.Laue <= 12;
    for (int p = 1; p <= PCR.NPATT; ++p) {
      if (!Contributes(k, p)) continue;
      for (int j = 1; j <= 6; ++j) {
        // For Laue classes 8 to 12 only a and c (j = 1 and 3) are written; b and the angles are
        // not independent in a hexagonal cell.
        if (hexagonal && j != 1 && j != 3) continue;
        const int number = Number_Of(PAR_Aux(k, par::Cell_A - 1 + j, p));
        if (number < 1 || number >= static_cast<int>(valx.size())) continue;
        valx[number] = ph.Cell_Pattern(j, p);
      }
    }
  }
}

// Checks that every number from 1 to count belongs to at least one code item. A number nobody
// carries would leave an empty row and column in the normal matrix, which could then not be
// inverted. With count = 3 and items numbered 1, 1 and 3, element 2 is reported. Sharing a number
// is allowed.
void Check_Normal_Matrix_Holes(int count) {
  if (count < 1) return;
  quellix::Slot_Vector<bool> found(count);
  For_Every_Item([&](const Code_Item& item) {
    const int k = Number_Of(item.number);
    if (k >= 1 && k <= count) found[k] = true;
  });
  bool hole = false;
  for (int k = 1; k <= count; ++k) {
    if (found[k]) continue;
    hole = true;
    Write_Message_Value(" => Hole in the matrix!, missing element:", k, 0.0f, 1);
    List_Line("(a,i3,a)", " => Hole in the matrix!, element ", k, "in the Normal matrix is missing");
  }
  // Stops only after the loop, so that the listing names every hole and not just the first.
  if (hole) Stop_Setup(" Hole(s) in the Normal Matrix ");
}

void Fix_Zero_Variance_Points(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  for (int i = 1; i <= pat.NPTS; ++i) {
    float& var = Pattern_Arrays.VAR(i, pattern);
    // Such a variance would give the point an enormous or infinite weight of 1/variance. With
    // 1.0e6 in its place the weight is about 1e-6 and the point hardly counts. Negative variances
    // are caught by the same test.
    if (var > 1.0e-6f) continue;
    List_Line("(a,i7,a,f14.4,a)", " => Zero counts at step no.", i,
              " at 2theta/TOF/E(KeV): ", Pattern_Arrays.TXV(i, pattern),
              "  Intensity fixed to 1.0 and variance to 1E6");
    Pattern_Arrays.Y(i, pattern) = 1.0f;
    var = 1.0e6f;
  }
}

namespace {

// What the run's state says of the set-up: the run error first, then the second decoding's.
Step_Status Setup_Status() {
  if (Run_Error) return Step_Status::Run_Error;
  if (quellix::strings::FindFMT_Error_Code > 0) return Step_Status::Format_Error;
  return Step_Status::Done;
}

}  // namespace

// Runs the whole set-up in a fixed order, since later stages use what earlier ones leave in the
// shared state: codes before listings, points before backgrounds, and both before the phases. A
// file that cannot be read returns Stopped from the middle, while inconsistent input goes through
// Stop_Setup.
Step_Status Prepare_Refinement() {
  const int npat = PCR.NPATT;
  // Laue data and integrated intensities are read anew by every run.
  Reset_Laue_State();
  Reset_Integrated_Data();
  Check_Pattern_Wavelengths();
  // 1. Tables and codes.
  Load_Tables();
  Decode_Refinement_Codes();
  Compose_Refinement_Codes();
  // 2-3. Data files and title.
  Write_Data_File_Lines();
  Write_Summary_Title();
  // 4. Conditions of every pattern.
  for (int p = 1; p <= npat; ++p) {
    // The need for a numerical profile does not depend on p. Once Numerical_Profile_Read is set,
    // the remaining patterns of the loop do not read it again.
    if (!Setup_State.Numerical_Profile_Read && Numerical_Profile_Needed() &&
        Read_Numerical_Profile() == Read_Status::Stopped)
      return Step_Status::Stopped;
    if (PCR_Patterns[p].Cor != 0 && Read_Correction_File(p) == Read_Status::Stopped) return Step_Status::Stopped;
    Write_Pattern_Conditions(p);
  }
  // 5-6. Search banner and linear restraints.
  if (PCR.Cry == Cry_Monte_Carlo || PCR.Cry == Cry_Annealing) Write_Search_Banner(PCR.Cry);
  if (PCR.NLI >= 1) List_Linear_Restraints();
  // 7-9. Optional files, options.
  Open_Optional_Files_And_Header();
  Write_Output_Options();
  // 10. Data options.
  if (PCR.Cry == Cry_Profile) Write_Data_Options();
  // 11. Cycles.
  Set_Cycle_Controls();
  // 12-16. Low-angle factor, background points, scattering data, resolution, parameters.
  for (int p = 1; p <= npat; ++p) Write_Low_Angle_Line(p);
  if (PCR.Cry == Cry_Profile)
    for (int p = 1; p <= npat; ++p)
      if (!PCR_Patterns[p].Int) List_Background_Points_And_Excluded_Regions(p);
  for (int p = 1; p <= npat; ++p) List_Supplied_Scattering_Data(p);
  for (int p = 1; p <= npat; ++p)
    if (PCR_Patterns[p].Res != 0) Write_Resolution_Listing(p);
  Write_Refined_Parameter_Count();
  // 17. The points of every pattern.
  for (int p = 1; p <= npat; ++p) {
    // Integrated intensities have no profile points, with one exception: Laue patterns still pass
    // through, because Prepare_Pattern_Points lists their sets.
    if (PCR_Patterns[p].Int && PCR_Patterns[p].Uni != Uni_Laue) continue;
    if (Prepare_Pattern_Points(p) == Read_Status::Stopped) return Step_Status::Stopped;
  }
  // 18-19. Backgrounds.
  for (int p = 1; p <= npat; ++p)
    if (!PCR_Patterns[p].Int && (PCR_Patterns[p].MORE == 2 || PCR_Patterns[p].MORE == 3) &&
        Read_Additional_Background_Profiles(p) == Read_Status::Stopped)
      return Step_Status::Stopped;
  // A separate loop, so the additional background profiles of all patterns have been read before
  // the first background is calculated.
  for (int p = 1; p <= npat; ++p)
    if (!PCR_Patterns[p].Int && Calc_Pattern_Background(p) == Read_Status::Stopped) return Step_Status::Stopped;
  // 20. Anodes.
  Set_Anode_Index();
  // 21. The phases; rigid-body groups are formed anew in this run's first cycle.
  Reset_Rigid_Body_Run();
  for (int k = 1; k <= PCR.Nph; ++k) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    Write_Phase_Header(k);
    List_Phase_Symmetry(k);
    const int ajbt = std::abs(ph.Jbt);
    // The looser tolerance covers the atom and symmetry work of this phase up to
    // Reset_Math_Tolerance below. The two calls belong together: leaving the block between them
    // would carry 0.001 into later calculations.
    quellix::math::Set_Math_Tolerance(0.001f);
    // The order of the tests counts: a phase with |Isy| = 2 is listed here even when its Jbt is
    // one of the magnetic models further down.
    if (ph.Jbt == Jbt_Crystal || ajbt == Jbt_Profile_Fixed_Scale || ajbt == Jbt_Modes || std::abs(ph.Isy) == 2) {
      List_Phase_Atoms(k);
      if (ajbt == Jbt_Modes) List_Symmetry_Modes(k);
    } else if (ajbt == Jbt_Rigid_Bodies) {
      List_Rigid_Body_Atoms(k);
    } else if (ajbt == Jbt_Magnetic || ajbt == Jbt_Conical || ajbt == Jbt_Nuclear_Magnetic || ajbt == Jbt_Modulated) {
      List_Magnetic_Atoms(k);
    } else {
      // The remaining models print no atom table here, but each atom still goes through the
      // site-symmetry step.
      for (int i = 1; i <= ph.Nat; ++i) List_Site_Symmetry(k, Atom_Offset(k) + i);
    }
    // Follows the atom listing, which therefore shows the coordinates as they were given, and
    // precedes the reflections and structure factors, which need fractions. Rigid-body phases have
    // their own conversion.
    if (ajbt == Jbt_Rigid_Bodies) Convert_Rigid_Body_Layer_Coordinates(k);
    else Convert_Layer_Coordinates(k);
    if (ATZ_From_Content(ph)) List_Phase_Content(k);
    quellix::math::Reset_Math_Tolerance();
    // The cell information and the local axes belong to the phase and not to a pattern, so they
    // are handled once, with the first pattern to which the phase contributes.
    bool first = true;
    for (int p = 1; p <= npat; ++p) {
      if (!Contributes(k, p)) continue;
      List_Phase_Profile_Parameters(k, p);
      Write_Codeword_Listing(k, p);
      List_Size_Strain_Models(k, p);
      List_Shift_Model(k, p);
      List_Line("(/,a,a)", " => Cell constraints according to Laue symmetry: ",
                quellix::strings::Fit_Text(ph.Magnetic.SpG.Laue_Class, 5));
      if (first) {
        const int unit = Listing_Unit;
        quellix::metrics::Write_Cell_Info(ph.Phase_Cell, &unit);
        Set_Local_Axes_Rotations(k);
        first = false;
      }
    }
    List_Propagation_Vectors(k);
    List_Soft_Constraints(k);
    for (int p = 1; p <= npat; ++p)
      if (Contributes(k, p) && Set_Phase_Pattern_Scattering(k, p) == Read_Status::Stopped) return Step_Status::Stopped;
  }
  // Laue patterns: generated lists, assignment of the observations, wavelength histograms.
  for (int p = 1; p <= npat; ++p) {
    // One call serves all Laue patterns together, so the loop ends at the first one found.
    if (PCR_Patterns[p].Uni != Uni_Laue) continue;
    Calc_Wavelength_Histogram();
    break;
  }
  // 22. Codes again.
  Decode_Refinement_Codes();
  if (quellix::strings::FindFMT_Error_Code != 0) {
    Write_Screen_Message(" => W A R N I N G : error after modifying codes! ");
    return Setup_Status();
  }
  // 23. Final checks.
  Flag_Phases_Without_Atom_Codes();
  List_Limits_And_Search();
  List_Parameter_Names();
  Convert_Rigid_Angle_Limits();
  List_Line("(a)", "  ");
  Write_Screen_Message(" => End of preliminary calculations !");
  // A single pattern with |Job| of 2 or more ends the set-up of the whole run here: the checks of
  // the matrix, the variances and the array sizes, and the rescaling, are not reached.
  for (int p = 1; p <= npat; ++p)
    if (std::abs(PCR_Patterns[p].Job) >= 2) return Setup_Status();
  if (std::abs(PCR.Cry) < 2) Check_Normal_Matrix_Holes(PCR.Num_Refined);
  if (PCR.Cry == Cry_Profile)
    for (int p = 1; p <= npat; ++p)
      if (!PCR_Patterns[p].Int) Fix_Zero_Variance_Points(p);
  // The size check comes after all phases have their reflections, because it adds up their counts
  // for each pattern.
  for (int p = 1; p <= npat; ++p) Check_Points_And_Reflections(p);
  Rescale_Integrated_Data();
  if (PCR.Sym == 1) quellix::system::Close_Unit(Symmetry_Unit);
  Free_Tables();
  Set_Calculation_Modes();
  return Setup_Status();
}

}  // namespace tarnvale
