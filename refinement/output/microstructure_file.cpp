// The microstructure file (.mic) of a phase in a pattern with a resolution file: its head, and
// the averages of the apparent sizes and maximum strains written after the reflection lines.
#include <cmath>
#include <string>

#include "output/final_output.h"
#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

// The head lines of a 2theta pattern after the line of the date; "(a,a)" pairs are joined.
const char* const Head_Tail[] = {
    "!  Micro-structural analysis based in the parameters used in the input control file PCR",
    "!  The values are given for each individual reflection in order to take into account eventual anisotropic broadening",
    "!  In some cases the comment \"<- Resolution limited\" appears, this means that the reflection is not broadened",
    "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
    "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
    "!   ",
    "!  A summary of Micro-structural model is given at the end of the file.",
    "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
    "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
    "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
    "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
    "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
    "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
    "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
    "!",
    "!  An apparent size equal to 99999 means no size broadening",
    "!  The following items are output:",
    "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
    "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
    "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
    "!      ",
    "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
    "!     For internal calculations we use beta_TCH  (see below)  ",
    "!      ",
    "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed pseudo-Voigt profile ",
    "!      ",
    "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
    "!      ",
    "!      App-size (Angstroms) =  1/(Beta-size)",
    "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
    "!      ",
    "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
    "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
    "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
    "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
    "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
    "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
    "!      ",
    "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
    "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
    "!      ",
    "!      The standard deviations appearing in the global average apparent size and strain is",
    "!      calculated using the different reciprocal lattice directions. ",
    "!      It is a measure of the degree of anisotropy, not of the estimated error!",
    "!      ",
    // One header line, written over two literals to keep the source narrow.
    ("!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain    h     "
     "k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH"),
};

// Used when a sum has no entries; middle is the second reason, the one that differs between size
// and strain.
void Reasons(const char* middle) {
  Write_Format_To_Unit(Microstructure_Unit, "(a)",
                       "  Possible reasons: (1) The broadening of reflections is resolution limited");
  Write_Format_To_Unit(Microstructure_Unit, "(a)", middle);
  Write_Format_To_Unit(Microstructure_Unit, "(a)",
                       "                    (3) The resolution function is not properly given");
}

}  // namespace

// Must run before the reflection lines: it opens the file on Microstructure_Unit and leaves it
// open for List_Microstructure_Per_Reflection, until Write_Microstructure_Averages closes it.
void Write_Microstructure_Header(int p, int k) {
  Open_Run_File(run_file::Microstructure, p, k);
  // After a failed opening the warning is shown and no head is written.
  // Write_Microstructure_Averages tests the connection of the unit itself rather than this flag.
  if (Run_Error) {
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  const int uni = PCR_Patterns[p].Uni;
  // A time-of-flight pattern gets this notice as its whole head, and the file stays open.
  if (uni == Uni_TOF) {
    Write_Format_To_Unit(Microstructure_Unit, "(a)",
                         "!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  // A scattering variable other than angle or time of flight leaves the file opened but without a
  // head.
  if (uni != Uni_Angle) return;
  Write_Format_To_Unit(Microstructure_Unit, "(a)",
                       "!  MICRO-STRUCTURAL ANALYSIS FROM TARNVALE (still under development!)");
  Write_Format_To_Unit(Microstructure_Unit, "(a)",
                       "!  ==================================================================");
  Write_Format_To_Unit(Microstructure_Unit, "(2(a,i3),1x,a30)", "!  Pattern No:", p, " Phase No.: ", k,
                       quellix::strings::Fit_Text(PCR_Phases[k].Phase_Name, 30));
  Write_Format_To_Unit(Microstructure_Unit, "(a,a)", "!  Code of PCR-file: ", Shell_Files.Names[1]);
  std::string date, time;
  Write_Date_Time(date, time);
  Write_Format_To_Unit(Microstructure_Unit, "(a,a)",
                       "!  Date and Time   : ", quellix::strings::Trim_Right(Date_Time_Stamp));
  // Table order is file order: the column titles stand last so that they come directly above the
  // first reflection line.
  for (const char* line : Head_Tail) Write_Format_To_Unit(Microstructure_Unit, "(a)", line);
}

// Ends the file with the averages of the sums that List_Microstructure_Per_Reflection gathered,
// then goes on to the size and strain files. It belongs after the last reflection, because it
// closes the unit.
void Write_Microstructure_Averages(int p, int k, const Microstructure_Sums& sums) {
  // A unit that is not connected ends the call here, so the size and strain files are not written
  // either.
  if (!quellix::system::Is_Unit_Connected(Microstructure_Unit)) return;
  // Other profile types skip the averages but still reach the closing and the files below.
  if (PCR_Phases[k].Npr[p] == Npr_TCH) {
    // Reflections that were resolution limited or had no size term are not counted, so N_Size can
    // be 0; this test keeps the mean below from dividing by zero.
    if (sums.N_Size < 1) {
      Write_Format_To_Unit(Microstructure_Unit, "(/,a)",
                           "  Average apparent size cannot be calculated (no size broadening)! ");
      Reasons("                    (2) No size parameter has been refined");
    } else {
      const double m = sums.Sum_Size / sums.N_Size;
      // The spread is the root of the mean square less the squared mean, over N rather than N - 1.
      // Sizes 100 and 300 give m = 200, 100000 / 2 - 40000 = 10000 and s = 100. With equal sizes
      // rounding can make the difference slightly negative, and fabs keeps the root from becoming
      // NaN.
      const double s = std::sqrt(std::fabs(sums.Sum_Size2 / sums.N_Size - m * m));
      Write_Format_To_Unit(Microstructure_Unit, "(/,2(a,f9.2),a)",
                           "  Average apparent size   and standard deviation (anisotropy): ", m, " (", s, ")");
    }
    // Counted apart from the sizes: a reflection may add to one sum and not to the other, so one
    // average can appear while the other is reported as unavailable.
    if (sums.N_Strain < 1) {
      Write_Format_To_Unit(Microstructure_Unit, "(/,a)", "  Average apparent strain cannot be calculated! ");
      Reasons("                    (2) No strain parameter has been refined");
    } else {
      // The strains were summed already multiplied by 10000, so the mean is in that unit: 20 and
      // 30 give a mean of 25 and a deviation of 5.
      const double m = sums.Sum_Strain / sums.N_Strain;
      const double s = std::sqrt(std::fabs(sums.Sum_Strain2 / sums.N_Strain - m * m));
      Write_Format_To_Unit(Microstructure_Unit, "(2(a,f9.4),a)",
                           "  Average maximum strain and standard deviation (anisotropy): ", m, " (", s, ")");
    }
  }
  // Stands outside the Npr test so that the unit is released whatever the profile type.
  quellix::system::Close_Unit(Microstructure_Unit);
  // Jvi 5 and -5 both ask for the files, and a file is written if at least one reflection was
  // counted for it. These calls take the phase before the pattern, the reverse of this function's
  // own order.
  if (std::abs(PCR_Phases[k].Jvi) == 5) {
    if (sums.N_Size >= 1) Write_Size_File(k, p, 99999.0f);  // no cap below the no-size value
    if (sums.N_Strain >= 1) Write_Strain_File(k, p);
  }
}

}  // namespace tarnvale
