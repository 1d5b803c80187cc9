// The instrument description of each pattern in the listing.
#include "setup/instrument_listing.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "setup/pattern_background.h"
#include "setup/scattering_coefficients.h"
#include "base/run_units.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;
using quellix::strings::Trim_Right;

// Writes each pattern's instrument description to the listing and, on the way, settles some of the
// values it prints. The functions take a pattern number and work directly on PCR_Patterns, so
// several of them change the model: the refined wavelength, the wavelength range of a Laue
// spectrum and the scattering data are stored back before or while they are listed.
// Write_Pattern_Global_Parameters has to run before Write_Wavelength_Block if the latter is to
// show a refined wavelength. Only List_Laue_Sets can stop the run, through the histogram file it
// may read.
constexpr int Histogram_Unit = Background_Unit;  // the background file's unit

// Copies a run of consecutive global slots, either their values or their refinement codes, so that
// a row of numbers and the row of codes below it can be printed with the same first and count. The
// run first to first + count - 1 must lie inside the slot arrays.
std::vector<float> Global_Slots(const PCR_Pattern_Type& pat, int first, int count, bool codes) {
  std::vector<float> out;
  for (int s = first; s < first + count; ++s) out.push_back(codes ? pat.GLB_Code[s] : pat.GLB[s]);
  return out;
}

// Reads the (wavelength, flux) pairs of a fixed-histogram file; lines that begin "!", "XY" or
// "TIT" and lines that cannot be read are passed over. Stopped when the file cannot be opened.
Read_Status Read_Fixed_Histogram(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  qs::Open_Options options;
  // With status Old a missing file makes the open fail rather than creating an empty one, and that
  // failure becomes the Stopped result.
  options.status = qs::File_Status::Old;
  options.action = qs::File_Action::Read;
  const std::string name(Trim_Right(pat.Flux_File));
  if (qs::Open_Unit(Histogram_Unit, name, options) != 0)
    return Setup_Reading_Stopped(" => Error opening the file of the fixed incident spectrum: " + name);
  auto& histogram = Setup_State.Fixed_Histogram[pattern];
  // Emptied before reading, so a second call for the same pattern replaces the pairs and does not
  // append to them.
  histogram.clear();
  std::string line;
  while (qs::Read_Record(Histogram_Unit, line) == 0) {
    // Leading blanks go first because the tests below look only at the start of the text; an
    // indented "!" line is still recognised as a comment.
    const std::string text(quellix::strings::Trim_Left(line));
    if (text.rfind("!", 0) == 0 || text.rfind("XY", 0) == 0 || text.rfind("TIT", 0) == 0) continue;
    float lambda = 0.0f, flux = 0.0f;
    if (qs::Read_List(text, lambda, flux) != 0) continue;
    histogram.push_back({lambda, flux});
  }
  qs::Close_Unit(Histogram_Unit);
  // The range comes from the first and last pairs in file order, not from a search for the
  // extremes, so the file is expected to run from short to long wavelengths. Ends of 0.8 and 5.0
  // give a norm of 2.9. When no pair was read the earlier range is kept and the status is still
  // Done.
  if (!histogram.empty()) {
    pat.Lambda_min = histogram.front().first;
    pat.Lambda_max = histogram.back().first;
    pat.Lambda_norm = 0.5f * (pat.Lambda_min + pat.Lambda_max);
  }
  return Read_Status::Done;
}

}  // namespace

void Write_Pattern_Block_Header(int pattern) {
  List_Line("(/,a)", " =>--------------------------->");
  List_Line("(a,i3)", " =>------->  PATTERN number:", pattern);
  List_Line("(a)", " =>--------------------------->");
}

void Write_Pattern_Global_Parameters(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  List_Line("(a,/,a,2f10.4)", " => Global parameters and codes ==>", " => Zero-point: ", pat.GLB[glb::Zero],
            pat.GLB_Code[glb::Zero]);
  const float lambda = pat.GLB[glb::Lambda];
  // All three conditions must hold before the slot value replaces the input wavelengths; a zero
  // code or an unset slot leaves them alone. Both wavelengths get the same value, so a doublet
  // becomes a single line from here on.
  if (pat.GLB_Code[glb::Lambda] > 0.5f && lambda > 0.01f && pat.Uni == Uni_Angle) {
    pat.Lambda1 = lambda;
    pat.Lambda2 = lambda;
    Summary_Line("(a)", " => Wavelength is refined");
    List_Line("(a,f9.6,f8.2)", " => Refined Wavelength: ", lambda, pat.GLB_Code[glb::Lambda]);
  }
  if ((pat.MORE == 1 || pat.MORE == 3) &&
      (pat.Ilo == Ilo_Bragg_Brentano || pat.Ilo == Ilo_Synchrotron_Debye_Scherrer || pat.Ilo == Ilo_Corrected)) {
    Summary_Line("(a)", " => Microabsorption is refined");
    List_Line("(a,3(f8.4,f8.2))", " => Microabsorption parameters P0,Cp,Tau: ", pat.GLB[glb::P0_mabs],
              pat.GLB_Code[glb::P0_mabs], pat.GLB[glb::Cp_mabs], pat.GLB_Code[glb::Cp_mabs], pat.GLB[glb::Tau_mabs],
              pat.GLB_Code[glb::Tau_mabs]);
  }
  List_Background_Parameters(pattern);
  // The first matching branch decides which constants are listed. The last two branches print the
  // same slots, SyCos and SySin, and differ only in the meaning their labels give them, since a
  // displacement in Debye-Scherrer geometry shifts the peaks differently.
  if (pat.Uni == Uni_TOF) {
    List_Line("(a,2f10.3,/,a,2f10.3,/,a,f10.3)", " => D-spacing to T.O.F. coefficient dtt1 and code: ", pat.Dtt1_Total,
              pat.GLB_Code[glb::Dtt1], " => D-spacing to T.O.F. coefficient dtt2 and code: ", pat.Dtt2_Total,
              pat.GLB_Code[glb::Dtt2], " => T.O.F. 2theta average detector angle      : ", pat.TwoThetaBank);
    // The format repeats one text and two numbers five times, so the fifteen arguments must stay
    // in groups of label, value, code.
    if (pat.Npr == Npr_TOF_Epithermal)
      List_Line("(5(a,2f10.3,/))", " => T.O.F. Zero for Thermal spectrum and code : ", pat.GLB[glb::Zerot],
                pat.GLB_Code[glb::Zerot], " => D-spacing to T.O.F. coefficient 1 and code: ", pat.Dtt1t_Total,
                pat.GLB_Code[glb::Dtt1t], " => D-spacing to T.O.F. coefficient 2 and code: ", pat.Dtt2t_Total,
                pat.GLB_Code[glb::Dtt2t], " => Cross-over position in s=1/d      and code: ", pat.GLB[glb::x_cross],
                pat.GLB_Code[glb::x_cross], " => Width of the cross-over region    and code: ", pat.GLB[glb::Width],
                pat.GLB_Code[glb::Width]);
  } else if (pat.Uni == Uni_Energy) {
    List_Line("(a,2f10.3,/,a,2f10.3,/,a,f10.3)",
              " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", pat.Dtt1_Total, pat.GLB_Code[glb::StE1],
              " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", pat.Dtt2_Total, pat.GLB_Code[glb::StE2],
              " => X-rays Energy Dispersive 2theta detector angle: ", pat.TwoThetaBank);
  } else if (pat.Debye_Scherrer) {
    List_Line("(a,2f8.2,/,a,2f8.2)", " => Perpendicular Displacement parameter and code: ", pat.GLB[glb::SyCos],
              pat.GLB_Code[glb::SyCos], " => Parallel      Displacement parameter and code: ", pat.GLB[glb::SySin],
              pat.GLB_Code[glb::SySin]);
  } else {
    List_Line("(a,2f8.2,/,a,2f8.2)", " => Displacement peak-shift parameter and code: ", pat.GLB[glb::SyCos],
              pat.GLB_Code[glb::SyCos], " => Transparency peak-shift parameter and code: ", pat.GLB[glb::SySin],
              pat.GLB_Code[glb::SySin]);
  }
}

void Write_Wavelength_Block(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  Both_Lines("(a,2f8.5)", " => Wavelengths: ", pat.Lambda1, pat.Lambda2);
  List_Line("(a,f8.4)", " => Alpha2/Alpha1 ratio: ", pat.Ratio[2]);
  if (pat.Ratio_Negative != 0) List_Line("(a)", " => Different U,V,W parameters for Lambda(2) will be read");
  if (pat.Ins == 4)
    Both_Lines("(a,f8.4,/,a,f8.4)", " => Cos(Monochromator angle)= ", pat.Cthm, " => Polarization= ", pat.Rpolarz);
  else Both_Lines("(a,f8.4)", " => Cos(Monochromator angle)= ", pat.Cthm);
  List_Line("(a,f8.3,a)", " => Asymmetry correction for angles lower than ", pat.AsyLim, " degrees");
  // muR carries no refinement code in the model: its code is listed as 0.
  Both_Lines("(a,2f8.4)", " => Absorption correction (AC), muR-eff = ", pat.muR[1], 0.0f);
  // A muR at or below 1e-6 counts as no absorption, and then no geometry is named. Values of
  // Iabscor other than 1, 2 and 4 print nothing either.
  if (pat.muR[1] > 1.0e-6f) {
    if (pat.Iabscor == 1) Both_Lines("(a)", " => AC : Transmission geometry (STOE)");
    else if (pat.Iabscor == 2) Both_Lines("(a)", " => AC : Cylinder Debye-Scherrer (Hewat formula)");
    else if (pat.Iabscor == 4) Both_Lines("(a)", " => AC : Cylinder Debye-Scherrer (Lobanov & alte da Veiga formula)");
  }
}

void Write_Low_Angle_Line(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  // This function only reports the factor, it does not apply it. Integrated-intensity patterns and
  // those without the X-ray mark are left out before the geometry is looked at.
  if (pat.Int || !Setup_State.Setup_Patterns[pattern].Xray_Mark) return;
  if (pat.Sent0 > 0.0f &&
      (pat.Ilo == Ilo_Bragg_Brentano || pat.Ilo == Ilo_Synchrotron_Debye_Scherrer || pat.Ilo == Ilo_Corrected))
    List_Line("(a,f8.2)", " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", pat.Sent0);
}

// Lists in a fixed order: files, range, incident spectrum, absorption, efficiency. Only Inc_Spect
// 2 can return Stopped, and in that case the absorption and efficiency parts are not written.
Read_Status List_Laue_Sets(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  List_Line("(/,a,i4)", " => Number of Integrated intensity files to be read: ", pat.Laue_Sets);
  // The loop is bounded by the size of the file-name array as well as by the count, so a larger
  // Laue_Sets is printed in the line above but never indexes past the names.
  for (int f = 1; f <= pat.Laue_Sets && f <= pat.Intensity_File.Last(); ++f)
    List_Line("(a,i4,a)", "      -> File #", f, std::string(":").append(Trim_Right(pat.Intensity_File[f])));
  List_Line("(/,a,2f9.5,a)", " => Calculated intensities to be generated in the sinTheta/Lambda range: ", pat.Thmin,
            pat.Thmax, " reciprocal angstroms");
  List_Line("(a,f9.5,a)", " => The width for indexing is Delta(sinTheta/Lambda): ", pat.Delta_Stl,
            " reciprocal angstroms");
  const int model = pat.Inc_Spect;
  if (model == 0) {
    List_Line("(/,a)", " => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
  } else if (model == 1) {
    List_Line("(/,a)", " => Modelling of incident spectrum with exponential of Chebychev polynomials");
    List_Line("(a)", "           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    List_Line("(3f20.5)", pat.Lambda_min, pat.Lambda_max, pat.Lambda_norm);
    List_Line("(a)", " -> Chebychev coefficients and refinement codes:  ");
    // Ten rows of six cover slots Laue_flux_0 + 1 to Laue_flux_0 + 60; row 2, for example, starts
    // at Laue_flux_0 + 13. Each row of values is followed by its codes.
    for (int row = 0; row < 10; ++row) {
      List_Line("(6f12.5)", Global_Slots(pat, glb::Laue_flux_0 + 1 + 6 * row, 6, false));
      List_Line("(6f12.2)", Global_Slots(pat, glb::Laue_flux_0 + 1 + 6 * row, 6, true));
    }
  } else if (model == 2) {
    // The file is read before anything about it is listed, because the number of points and the
    // wavelength limits printed below are results of that reading.
    if (Read_Fixed_Histogram(pattern) == Read_Status::Stopped) return Read_Status::Stopped;
    const auto& histogram = Setup_State.Fixed_Histogram[pattern];
    List_Line("(/,a)", " => Modelling of incident spectrum with FIXED Histogram");
    List_Line("(a,a)", "    The histogram is stored in file: ", std::string(Trim_Right(pat.Flux_File)));
    List_Line("(a,i5,2(a,f10.5),a)", "    It contains ", static_cast<int>(histogram.size()),
              " points between Lambda_min =", pat.Lambda_min, " and lambda_max =", pat.Lambda_max, " angstroms");
  } else if (model >= 3) {
    List_Line("(/,a)", "=> Histogram coefficients for interpolating the incident spectrum ");
    List_Line("(a)", "    Wavelength       Flux             Code ");
    // The wavelengths stand in the background-point positions, the fluxes in Laue_flux_1 on.
    const int points = std::min(model, PCR_Max_Background_Points);
    // From 3 upwards the model number is itself the number of points, so Inc_Spect 5 lists five of
    // them. The second bound keeps the flux index inside the global parameters.
    for (int j = 1; j <= points && glb::Laue_flux_0 + j <= PCR_Max_Global_Parameters; ++j)
      List_Line("(2f15.5,f15.2)", pat.Bkg_Pos[j], pat.GLB[glb::Laue_flux_0 + j], pat.GLB_Code[glb::Laue_flux_0 + j]);
    // The range is taken from the first and last positions, so the points are expected in
    // increasing wavelength. It overwrites whatever limits the pattern had.
    pat.Lambda_min = pat.Bkg_Pos[1];
    pat.Lambda_max = pat.Bkg_Pos[points];
    pat.Lambda_norm = 0.5f * (pat.Lambda_min + pat.Lambda_max);
  }
  if (pat.Abs_Model == 0) {
    List_Line("(/,a)", " => No absorption correction (Transmission factor A=1)");
  } else if (pat.Abs_Model == 1) {
    List_Line("(a)", "!");
    List_Line("(a)", " => Coefficients for modelling the absorption correction");
    List_Line("(a)", " -> A, B, C, D coefficients (exponential) and codes");
    // Laue_Abs_1 is the start of the coefficients for both absorption models: model 1 takes four
    // slots as A to D, model 2 below takes six from the same place.
    List_Line("(4f12.5)", Global_Slots(pat, glb::Laue_Abs_1, 4, false));
    List_Line("(4f12.2)", Global_Slots(pat, glb::Laue_Abs_1, 4, true));
    List_Line("(a)", " -> Absorption Chebychev coefficients for horizontal variable ");
    for (int row = 0; row < 2; ++row) {
      const int first = glb::Laue_Abs_Horizontal_1 + 6 * row;
      List_Line("(6f12.5)", Global_Slots(pat, first, 6, false));
      List_Line("(6f12.2)", Global_Slots(pat, first, 6, true));
    }
    List_Line("(a)", " -> Absorption Chebychev coefficients for vertical variable ");
    for (int row = 0; row < 2; ++row) {
      const int first = glb::Laue_Abs_Vertical_1 + 6 * row;
      List_Line("(6f12.5)", Global_Slots(pat, first, 6, false));
      List_Line("(6f12.2)", Global_Slots(pat, first, 6, true));
    }
    List_Line("(a)", "");
  } else if (pat.Abs_Model == 2) {
    List_Line("(/,a)", " =>  Absorption Coefficients for pseudo-spherical correction ");
    List_Line("(6f12.5)", Global_Slots(pat, glb::Laue_Abs_1, 6, false));
    List_Line("(6f12.2)", Global_Slots(pat, glb::Laue_Abs_1, 6, true));
  }
  if (pat.Det_Eff == 0) {
    List_Line("(/,a)", " => No Efficiency correction (just use 1/cos(Nu))");
  } else if (pat.Det_Eff == 1) {
    List_Line("(/,a)", " => Detector Efficiency correction coefficients and codes");
    if (pat.Job == Job_Xray || pat.Job == Job_Xray_Calc)
      List_Line("(a)", " -> The First coefficient is the synchrotron polarisation: rho ");
    // Two rows of six, twelve coefficients in all, laid out like the horizontal and vertical
    // absorption rows.
    for (int row = 0; row < 2; ++row) {
      const int first = glb::Laue_DEff_1 + 6 * row;
      List_Line("(6f12.5)", Global_Slots(pat, first, 6, false));
      List_Line("(6f12.2)", Global_Slots(pat, first, 6, true));
    }
  }
  return Read_Status::Done;
}

void List_Supplied_Scattering_Data(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  if (pat.Nsc == 0) return;
  // The magnitude of Nsc is the number of sets and its sign selects their form: -3 means three
  // sets given as interpolation tables, 3 means three sets of coefficients or lengths. The count
  // is capped at the capacity of the arrays.
  const int n = std::min(std::abs(pat.Nsc), PCR_Max_Scattering_Sets);
  const int job = std::abs(pat.Job);
  const bool neutron_job = job == Job_Neutron || job == Job_Neutron_Calc;
  // Must come before the listing, which prints the names and coefficients that are settled here.
  // Neutron jobs skip it and keep their names as they were given.
  if (!neutron_job) {
    for (int j = 1; j <= n; ++j) {
      const std::size_t e = j;
      if (pat.Sc_Type[e] == 0) quellix::strings::Change_To_Lower_Case(pat.Sc_Name[e]);
      else if (pat.Sc_Type[e] == 2) Set_Xray_Coefficients_By_Name(j, pattern);
    }
  }
  bool all_kind_0 = true;
  for (int j = 1; j <= n; ++j) all_kind_0 = all_kind_0 && pat.Sc_Type[j] == 0;
  // Scattering lengths are listed only when every set is of kind 0 and the job is neither X-ray
  // nor electron. A single set of another kind sends the whole pattern to the scattering-factor
  // listing.
  if (pat.Job != Job_Xray && pat.Job != Job_Xray_Calc && all_kind_0 && job != Job_Electron) {
    List_Line("(a)", " => Scattering lengths (real & imaginary parts) ==>");
    for (int j = 1; j <= n; ++j) {
      const std::size_t e = j;
      List_Line("(a,a,1x,2f10.6)", "    For ", pat.Sc_Name[e], pat.Sc_Value1[e], pat.Sc_Value2[e]);
      // The form-factor coefficients are cleared so that a set given as a length carries only its
      // real and imaginary parts.
      pat.Sc_Coeff[e].fill(0.0f);
    }
    return;
  }
  List_Line("(a)", " => Scattering factors ==>");
  if (pat.Nsc < 0) {
    List_Line("(/,a,/)", "     *(Tables for Linear Interpolation)*");
    for (int j = 1; j <= n; ++j) {
      const std::size_t e = j;
      List_Line("(' => For ',a,' Dfp=',f10.6,' Dfpp=',f10.6,/,' =>  R*=1000/d       F(R*)   ',/)", pat.Sc_Name[e],
                pat.Sc_Value1[e], pat.Sc_Value2[e]);
      std::vector<float> pairs;
      // Table entries count from 1, and the loop also stops at the table's own size, so a count
      // larger than the table cannot read past it.
      for (int k = 1; k <= pat.Sc_Count[e] && k < static_cast<int>(pat.Sc_Table[e].size()); ++k) {
        pairs.push_back(pat.Sc_Table[e][k].First);
        pairs.push_back(pat.Sc_Table[e][k].Second);
      }
      // The format holds two numbers per record and is reused until the data run out, so each
      // table point gets its own line: four points are eight numbers on four lines.
      if (!pairs.empty()) List_Line("(2(4x,f10.5))", pairs);
      List_Line("(a)", "");
    }
    return;
  }
  if (job == Job_Electron) {
    List_Line("(a)", " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
    List_Line("(a)", "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
    // Electrons have no anomalous terms.
    for (int j = 1; j <= n; ++j) {
      // The zeros are stored in the pattern and not just printed, so any supplied values are lost
      // from here on. Table input has already returned above and keeps its values.
      pat.Sc_Value1[j] = 0.0f;
      pat.Sc_Value2[j] = 0.0f;
    }
  }
  // Reached by X-ray and electron jobs, and by other jobs with a set of a kind other than 0,
  // provided Nsc is positive. Coefficients are numbered from 1, so element 0 is not printed.
  for (int j = 1; j <= n; ++j) {
    const std::size_t e = j;
    const auto& c = pat.Sc_Coeff[e];
    List_Line("(' -> For ',a,' Dfp=',f10.6,' Dfpp=',f10.6,/,'    Coefficients: ',9f10.6)", pat.Sc_Name[e],
              pat.Sc_Value1[e], pat.Sc_Value2[e], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
  }
}

}  // namespace tarnvale
