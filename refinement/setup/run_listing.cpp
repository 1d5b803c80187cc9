// The run listing's account of how a run is set up.
#include "setup/run_listing.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/instrument_listing.h"
#include "setup/pattern_background.h"
#include "setup/pattern_points.h"
#include "setup/profile_setup.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "base/run_files.h"
#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "strings/fixed_text.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;
using quellix::strings::Fit_Text;
using quellix::strings::Trim_Right;

// Lines of the results-file header pass through here to Rpa_Unit, so that unit must be open first.
// Open_Optional_Files_And_Header opens it when PCR.Rpa is 1 or more and returns before its first
// Results_Line otherwise.
void Results_Line(std::string_view format, const auto&... values) {
  qs::Write_Format_To_Unit(Rpa_Unit, format, values...);
}

// The radiation line of the pattern's job, empty for the calculation jobs.
std::string Radiation_Line(const PCR_Pattern_Type& pat) {
  // A run with Cry other than Cry_Profile counts each pattern as integrated data. In a profile run
  // the pattern's own Int decides, so one run can mix both kinds. Write_Weighting_Scheme makes the
  // same test, and the two must agree or the radiation and weight lines would describe different
  // data.
  const bool integrated = PCR.Cry != Cry_Profile || pat.Int;
  switch (pat.Job) {
    case Job_Xray:
      return integrated ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"
                        : " => Global Refinement of X-ray powder diffraction data";
    case Job_Neutron:
    case Job_Neutron_TOF:
      return integrated ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or "
                          "Flipping Ratios"
                        : " => Global Refinement of neutron powder data ";
    case Job_Electron:
    case Job_Electron_SF:
      return PCR.Cry != Cry_Profile ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                                    : " => Global Refinement of Electron diffraction data ";
    // The empty string tells Write_Pattern_Conditions to write no radiation line.
    default: return {};
  }
}

// A null result means the code has no text. The caller tests it inside its if and then writes
// nothing, so a new geometry needs just one more case here.
const char* Geometry_Line(int ilo) {
  switch (ilo) {
    case Ilo_Bragg_Brentano: return "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)";
    case Ilo_Corrected: return "    Lorentz-Polarisation not applied: profile LP-corrected";
    case Ilo_Flat_Plate_PSD: return "    Flat plate with PSD";
    case Ilo_Transmission: return "    Transmission Geometry (Flat Sample)";
    case Ilo_Debye_Scherrer_Xray: return "    Debye-Scherrer Geometry (X-rays)";
    case Ilo_Synchrotron_Debye_Scherrer: return "    Synchrotron Debye-Scherrer Geometry";
    default: return nullptr;
  }
}

const char* Abscissa_Line(int uni) {
  switch (uni) {
    case Uni_TOF: return " => Abcisa variable is T.O.F. in microsecs";
    case Uni_Energy: return " => Abcisa variable is Energy in Kev";
    case 3: return " => Abcisa variable is Q in recipr. Angstr";
    case 4: return " => Abcisa variable is S in recipr. Angstr";
    default: return nullptr;
  }
}

// One scheme is listed per pattern, worded for integrated or for point-by-point data. It is called
// from Write_Pattern_Conditions after the return for other Cry values, so there Int alone settles
// which wording is used.
void Write_Weighting_Scheme(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const bool integrated = PCR.Cry != Cry_Profile || pat.Int;
  const auto& w = WGHT(pattern).W;  // a, b, c, d, e, f in 1..6
  switch (pat.Iwg) {
    case Iwg_Max_Likelihood:
      List_Line("(a)", integrated ? " => Same weights for all reflections will be applied, using average variance"
                                  : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
      return;
    case Iwg_Unit:
      List_Line("(a)", integrated ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                                  : " => Unit weights will be applied");
      return;
    case Iwg_Coefficients:
      if (integrated) {
        List_Line("(a)",
                  " => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]");
        List_Line("(a)", "    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
        List_Line("(a)", "    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
        List_Line("(a)", "    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
        List_Line("(/,a)", "    User=gigen weighting coefficients:   a        b        c        d        e        f");
        List_Line("(a,6f9.4)", "    WGHT                            ", w[1], w[2], w[3], w[4], w[5], w[6]);
      } else {
        List_Line("(a)", " => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
        List_Line("(a)", "    with P = f*max(0,yobs)+(1-f)*ycal");
        List_Line("(/,a)", "    User=gigen weighting coefficients:   a        b        d        f");
        // The powder formula has no c and no e, so places 3 and 5 are skipped: the columns a, b,
        // d, f take w[1], w[2], w[4], w[6]. The integrated case above prints the six in order.
        List_Line("(a,4f9.4)", "    WGHT                            ", w[1], w[2], w[4], w[6]);
      }
      return;
    // Any Iwg without a case of its own is listed as conventional weighting.
    default: List_Line("(a)", " => Conventional weights: w=1.0/Variance(yobs)"); return;
  }
}

}  // namespace

std::string Listed_Title() {
  const std::string& title = PCR.Title;
  // rfind with position 0 tests the start of the title and nowhere else. The four letters go but
  // the blank after them stays: "COMM LaB6" gives " LaB6".
  const std::string text = title.rfind("COMM", 0) == 0 ? title.substr(4) : title;
  // The cut to 150 characters comes before the trim, so blanks that end up last because of the cut
  // are removed too.
  return std::string(Trim_Right(text.substr(0, std::min<std::size_t>(text.size(), 150))));
}

void Write_Data_File_Lines() {
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const std::string name(Trim_Right(Data_File(p)));
    const std::string ext(Trim_Right(Data_Ext(p)));
    std::string file = name;
    file.append(ext);
    // With neither name nor extension, one blank stands in for the file, so the format still gets
    // a character for its second item.
    if (file.empty()) file.push_back(' ');
    const std::string line = Fit_Text(
        qs::Write_Format("(a,a,t40,a,f7.4)", " => DAT file code: ", file, " -> Relative contribution:", PCR.W_PAT[p]),
        132);
    Both_Lines("(a)", Trim_Right(line));
  }
}

void Write_Summary_Title() { Summary_Line("(a,a)", " => Title:", Listed_Title()); }

// Lines common to every kind of run come first. The block then ends early twice: after the
// background flag when Cry is not Cry_Profile, and after the weights when the pattern holds
// integrated data. A new line must be placed by which of these runs should show it.
void Write_Pattern_Conditions(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  Setup_Pattern_State& st = Setup_State.Setup_Patterns[pattern];
  Both_Lines("(/,a,i3,/)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", pattern);
  // The mark is set in the shared setup state, not in a local, and is read again below to decide
  // on the geometry line. It has to be set before that test.
  if (pat.Job == Job_Xray) st.Xray_Mark = true;
  const std::string radiation = Radiation_Line(pat);
  if (!radiation.empty()) Both_Lines("(a)", radiation);
  if (pat.Job == Job_Xray && pat.Uni == Uni_Energy) Both_Lines("(a)", " => Energy Dispersive X-ray data");
  if (pat.Job == Job_Neutron_TOF) Both_Lines("(a)", " => Neutron Time-Of-Flight data");
  if (pat.Job == Job_Electron_SF) Both_Lines("(a)", " => Calculation of Electron Diffraction structure factors");
  if (pat.Cor != 0) Both_Lines("(a)", " => Intensities corrections in file *.cor");
  // The background-file flag is the pattern's own, whatever the run does with the patterns.
  Set_Background_File_Flag(pattern);
  // Past this return the run is a profile run, so the job-type stop below is not reached by the
  // other values of Cry.
  if (PCR.Cry != Cry_Profile) return;
  if (pat.Job == Job_Xray_Calc) {
    st.Xray_Mark = true;
    List_Line("(a)", " => Pattern calculation, X-ray");
  }
  // The mark covers both measured X-ray data and the X-ray calculation job, which sets it just
  // above. Other patterns get no geometry line unless their mark was already set.
  if (st.Xray_Mark)
    if (const char* line = Geometry_Line(pat.Ilo)) Both_Lines("(a)", line);
  if (const char* line = Abscissa_Line(pat.Uni)) Both_Lines("(a)", line);
  if (std::abs(pat.Job) == Job_Neutron_Calc) List_Line("(a)", " => Pattern calculation, Neutrons");
  // The magnitude counts: 4 and -4 pass, 5 and -5 stop. The radiation lines are already in the
  // listing by then, which shows how far the setup came.
  if (std::abs(pat.Job) >= 5) Stop_Setup(" Invalid JOBTYP ");
  List_Line("(a,a,/)", " => Title:", Listed_Title());
  // Nsc may carry a sign, and the listing shows its size: -2 is listed as 2 supplied factors.
  List_Line("(a,i4,/,a,i4,/,a,i4)", " => Number of phases: ", PCR.Nph, " => Number of excluded regions: ", pat.Nex,
            " => Number of scattering factors supplied: ", std::abs(pat.Nsc));
  switch (pat.Nor) {
    case Nor_March_Dollase: List_Line("(a)", " => March-Dollase model for preferred orientation"); break;
    case Nor_Multi_Axial: List_Line("(a)", " => Multi-axial March-Dollase model for preferred orientation"); break;
    case Nor_Multi_Axial_Wright:
      List_Line("(a)", " => Multi-axial March-Dollase-Wright model for preferred orientation");
      break;
    default: break;
  }
  Write_Weighting_Scheme(pattern);
  // Asymmetry, background and peak profile describe a measured curve, so a pattern of integrated
  // intensities ends here.
  if (pat.Int) return;
  List_Line("(a)", " => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)");
  Both_Lines("(a)", Background_Model_Line(pattern));
  Both_Lines("(a,i4,a)", " => The ", pat.Npr, "th default profile function was selected");
  Write_Profile_Description(pattern);
}

// The banner is written before the zero test, so a run that stops for lack of parameters still
// shows which search was asked for. Other values of cry write nothing.
void Write_Search_Banner(int cry) {
  if (cry == Cry_Monte_Carlo) {
    Both_Lines("(a,i3,a)", " => Montecarlo search for a number of ", PCR.Nre, " parameters");
    if (PCR.Nre == 0) Stop_Setup("Montecarlo search for 0 parameters???");
  } else if (cry == Cry_Annealing) {
    Both_Lines("(a,i3,a)", " => Simulated Annealing for a number of ", PCR.Nre, " parameters");
    if (PCR.Nre == 0) Stop_Setup("Simulated Annealing for 0 parameters???");
  }
}

void List_Linear_Restraints() {
  if (PCR.NLI < 1) return;
  const PCR_Run_Settings_Type& s = PCR_Settings;
  List_Line("(/,a,/)", " ==>  GLOBAL LINEAR RESTRAINTS");
  List_Line("(a,i2,a)", " =>  A set of ", PCR.NLI, " linear restraints have been provided:");
  // The loop is bounded by the count given and by the size of the restraint table. The heading
  // above shows the full NLI even when the table holds fewer.
  for (int i = 1; i <= PCR.NLI && i <= Max_Linear_Restraints; ++i) {
    const std::size_t r = i;
    // The equation is cut to the terms the table can hold, while the line below names the full
    // count in LR_Ncoef.
    const int terms = std::min(s.LR_Ncoef[r], Max_Restraint_Terms);
    List_Line("(a,a,a,i3,a)", "    Restraint named: ", s.LR_Name[r], " with ", s.LR_Ncoef[r], " coefficients");
    std::vector<qs::Format_Value> values;
    // Each term adds four values in the order of the format group f8.4,a,i3,a: coefficient, text,
    // parameter number, text. Changing one side without the other would misprint every equation.
    // LR_Coef and LR_Par take the term first and the restraint second.
    for (int j = 1; j <= terms; ++j) {
      values.emplace_back(s.LR_Coef(j, i));
      values.emplace_back(" * Par(");
      values.emplace_back(s.LR_Par(j, i));
      values.emplace_back(") +");
    }
    std::string text;
    qs::Write_Format_Text(text, "(10(f8.4,a,i3,a))", values);
    // Padding to 256 characters gives the final "+" a blank after it, which the arrow below needs
    // for its second character.
    text = Fit_Text(text, 256);
    // The last "+" and the character after it become "->".
    const std::size_t last = text.find_last_not_of(' ');
    // With coefficients 1 and 1 on parameters 3 and 4, "1.0000 * Par(  3) +  1.0000 * Par(  4) +"
    // ends as "... Par(  4) ->", and the restraint's value follows. A blank text, or one whose
    // last character fills the last place, is left as it is, so the write to last + 1 stays inside
    // the string.
    if (last != std::string::npos && last + 1 < text.size()) {
      text[last] = '-';
      text[last + 1] = '>';
    }
    List_Line("(a,f10.5,a,f10.5)", Trim_Right(text), s.LR_Value[r], "+/-", s.LR_Sigma[r]);
  }
}

// Both files are opened and checked before the first line goes to either. The listing header is
// written in every run, and the return for Rpa below 1 comes after it.
void Open_Optional_Files_And_Header() {
  if (PCR.Sym >= 1) {
    Open_Run_File(run_file::Symmetry);
    Stop_On_Open_Error();
  }
  if (PCR.Rpa >= 1) {
    Open_Run_File(run_file::Rpa);
    Stop_On_Open_Error();
  }
  List_Line("(/,a,/)", " ==> INPUT/OUTPUT OPTIONS:");
  // Values of Sym above 1 open the file as well, but get no title here.
  if (PCR.Sym == 1) qs::Write_Format_To_Unit(Symmetry_Unit, "(1x,a)", Listed_Title());
  if (PCR.Rpa < 1) return;
  const int n = PCR.NPATT;
  Results_Line("(a,a)", "TITL ", Listed_Title());
  Results_Line("(a,a)", "FILES => PCR-file : ", std::string(Trim_Right(Shell_Files.Names[1])));
  std::vector<std::string> names;
  // Each name is cut or padded to 512 characters, so names start at fixed columns: the heading
  // takes 20, the first name starts at column 21 and the second at 533.
  for (int p = 1; p <= n; ++p) names.push_back(Fit_Text(Data_File(p), 512));
  Results_Line("(a,20a)", "FILES => DAT-files: ", names);
  Results_Line("(a,a)", "DATE & TIME ", Fit_Text(Date_Time_Stamp, 70));
  Results_Line("(a)", "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  Results_Line("(a,5(i5,3x))", "GLB1 ", PCR.Nph, PCR.Dum, PCR.Ias, PCR.Nre, PCR.Cry);
  Results_Line("(a)", "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
  // The tag GLB1 is used for the run-wide line above and again for one line per pattern. The REM
  // line before each group tells them apart.
  for (int p = 1; p <= n; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    Results_Line("(a,6(i5,3x))", "GLB1 ", pat.Job, pat.Npr, pat.Nba, pat.Nex, pat.Nsc, pat.Nor);
  }
  Results_Line("(a)", "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
  for (int p = 1; p <= n; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    Results_Line("(a,6(i5,3x))", "GLB2 ", pat.Iwg, pat.Ilo, pat.Res, pat.Ste, pat.Uni, pat.Cor);
  }
  Results_Line("(a,a)", "REM  ", " IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
  for (int p = 1; p <= n; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    // Mat, Pcr and NLI belong to the run, so they repeat with the same value on each pattern's
    // line.
    Results_Line("(a,10(i4,2x))", "OUT1 ", pat.Ipr, pat.Ppl, pat.Ioc, PCR.Mat, PCR.Pcr, pat.Ls1, pat.Ls2, pat.Ls3,
                 PCR.NLI, pat.Prf);
  }
  Results_Line("(a,a)", "REM  ", " instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
  for (int p = 1; p <= n; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    Results_Line("(a,7(i4,2x))", "OUT2 ", pat.Ins, PCR.Rpa, PCR.Sym, pat.Hkl, pat.Fou, PCR.Sho, pat.Ana);
  }
  // From here the options are given again, with the run-wide values on one line and the pattern
  // values on their own. OUT1 and OUT2 return with other columns than above, so a reader of the
  // file has to go by the REM line, not the tag alone.
  Results_Line("(a)", "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  Results_Line("(a,6(i4,2x))", "OUT1 ", PCR.Mat, PCR.Pcr, PCR.NLI, PCR.Rpa, PCR.Sym, PCR.Sho);
  Results_Line("(a)", "REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
  for (int p = 1; p <= n; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    Results_Line("(a,10(i4,2x))", "OUT2 ", pat.Ipr, pat.Ppl, pat.Ioc, pat.Ls1, pat.Ls2, pat.Ls3);
  }
  Results_Line("(a)", "REM  PL_PRF INSTR  JLKH JFOU  IANALY");
  for (int p = 1; p <= n; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    Results_Line("(a,10(i4,2x))", "OUT3 ", pat.Prf, pat.Ins, pat.Hkl, pat.Fou, pat.Ana);
  }
}

void Write_Output_Options() {
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    // Patterns of integrated data are skipped here, while the two run-wide lines after the loop
    // still appear.
    if (pat.Int) continue;
    if (pat.Ipr != 0) List_Line("(a)", " => Output Obs and Calc intensities on last cycle");
    if (pat.Ppl == 1) List_Line("(a)", " => Generate line printer plot");
    else if (pat.Ppl == 2) List_Line("(a)", " => Generate bacground file *.bac");
    else if (pat.Ppl == 3) List_Line("(a)", " => Difference curve in file *.bac ");
    if (pat.Prf != Prf_None) List_Line("(a)", " => Generate file *.PRF for plot");
    if (pat.Ioc != 0) List_Line("(a)", " => Output Integrated Intensities");
    if (pat.Ls1 != 0) List_Line("(a)", " => Print reflection list");
  }
  // A correlation needs two parameters, so with 0 or 1 refined the line is left out even if Mat
  // asks for it. Num_Refined must therefore be set before this call.
  if (PCR.Mat != 0 && PCR.Num_Refined >= 2) List_Line("(a)", " => Output Correlation Matrix");
  if (PCR.Pcr != 0) List_Line("(a)", " => Generate new input file *.PCR");
}

void Write_Data_Options() {
  if (PCR.Cry != Cry_Profile) return;
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    if (pat.Int) continue;
    // An empty text means the pattern's data format is not known. That is noted in the summary
    // alone, and the pattern's remaining options are still listed.
    const std::string format_line = Data_Format_Line(p);
    if (format_line.empty()) Summary_Line("(a,i3)", " => Invalid instr parameter for pattern:", p);
    else Both_Lines("(/,a,i3)", format_line, p);
    // Merging reflections concerns several phases, so a run with one phase does not announce it.
    if (pat.Ls3 != 0 && PCR.Nph != 1) List_Line("(a)", " => Print merged reflection list");
    if (pat.Ls2 == 1) List_Line("(a)", " => Print corrected data");
    else if (std::abs(pat.Ls2) == 4) List_Line("(a)", " => Plot pattern at each cycle");
    if (pat.Ana == 1) Summary_Line("(a)", " => Analysis of refinement at the end");
    // Uni decides which line follows: 0 or below gets the wavelength block, a positive unit gets
    // the absorption correction type instead.
    if (pat.Uni <= 0) Write_Wavelength_Block(p);
    else Both_Lines("(a,i2)", " => Absorption correction type:", pat.Iabscor);
    Both_Lines("(a,f8.2)", " => Base of peaks: 2.0*HW*", pat.Wdt);
  }
}

void Set_Cycle_Controls() {
  bool one_cycle = PCR.Cry >= 2;
  // One pattern whose job is not X-ray, neutron or electron, signs ignored, is enough to hold the
  // whole run to one cycle, even beside measured patterns.
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const int job = std::abs(PCR_Patterns[p].Job);
    if (job != Job_Xray && job != Job_Neutron && job != Job_Electron) one_cycle = true;
  }
  // This overwrites the number read from the input, so it must come before NCY is used to run
  // cycles. With 20 cycles asked for and Cry 3, both the listing and the later code see 1.
  if (one_cycle) PCR.NCY = 1;
  List_Line("(/,a,i4)", " => Number of cycles: ", PCR.NCY);
  // The factors for profile parameters and for lattice constants are listed for profile runs
  // alone.
  if (PCR.Cry != Cry_Profile)
    List_Line("(a,a,f5.2,/,a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", PCR.R_at,
              " => for anisotropic temperature factors: ", PCR.R_an);
  else
    List_Line("(a,a,f5.2,/,a,f5.2,/,a,f5.2,/,a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", PCR.R_at,
              " => for anisotropic temperature factors: ", PCR.R_an,
              " => for halfwidth/strain/size parameters: ", PCR.R_pr,
              " => for lattice constants and propagation vectors: ", PCR.R_gl);
  // The convergence limit is listed for Cry of -1, 0 or 1, and a search goes without it.
  if (std::abs(PCR.Cry) < 2) List_Line("(a,f6.1)", " => EPS-value for convergence: ", PCR.Eps);
}

void Write_Refined_Parameter_Count() {
  List_Line("(a,i5)", " => Number of Least-Squares parameters varied: ", PCR.Num_Refined);
}

}  // namespace tarnvale
