// The control-file writer: the output file, the two layouts, the global block, the pattern
// blocks (instrument, ranges, background points, scattering sets, zero point and background
// coefficients), the phase loop and the blocks after the last phase.
#include "pcr/pcr_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "codes/refinement_codes.h"
#include "data/resolution_file.h"
#include "base/parameter_slots.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer_lines.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "math/trigonometry.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/checked_files.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace qs = quellix::strings;
using pcr_writer::Above;
using pcr_writer::Beyond;
using pcr_writer::Code;
using pcr_writer::Code_List;
using pcr_writer::Line;
using pcr_writer::Put;

namespace {

int Signed_Nba(const PCR_Pattern_Type& p) { return p.Nba_Sign < 0 ? -p.Nba : p.Nba; }

bool Flagged(int p) { return PCR.Pattern_Refined[p] != 0; }

// A file's name without its folder (either separator), as the files comment names it: the file
// lies beside the control file, wherever that is opened from.
std::string Bare_Name(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

// ---- Global block ----------------------------------------------------------------------------

void Write_WGHT_Line(int p) {
  const Weighting_Record_Type& w = WGHT(p);
  Put("(A,6F9.4,A)", "WGHT ", w.W[1], w.W[2], w.W[3], w.W[4], w.W[5], w.W[6], w.Refine ? "  refine" : "  fixed");
}

// The weights as the W_PAT line gave them when the weights are still in their proportions (none
// changed since; a pattern deleted in the editor leaves the others' proportions), else none.
// Both are normalised over the refined patterns and compared to the precision of the sums.
std::vector<float> Given_Weights() {
  double given_sum = 0.0, sum = 0.0;
  for (int p = 1; p <= PCR.NPATT; ++p)
    if (PCR.Pattern_Refined[p] != 0) {
      given_sum += PCR.W_PAT_Given[p];
      sum += PCR.W_PAT[p];
    }
  if (!(given_sum > 0.0) || !(sum > 0.0)) return {};
  std::vector<float> given;
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const double a = PCR.W_PAT_Given[p] / given_sum, b = PCR.W_PAT[p] / sum;
    if (!(std::fabs(a - b) <= 1.0e-6 * std::max(a, b))) return {};
    given.push_back(PCR.W_PAT_Given[p]);
  }
  return given;
}

// The W_PAT line of the given weights: each in six columns with three decimals, or with the
// further decimals that give it back, a blank before it at least.
std::string Given_Weights_Line(const std::vector<float>& given) {
  std::string line = "W_PAT  ";
  for (float w : given) {
    std::string text;
    for (int decimals = 3; decimals <= 12; ++decimals) {
      text = quellix::system::Write_Format("(F24." + std::to_string(decimals) + ")", w);
      if (std::strtof(text.c_str(), nullptr) == w) break;
    }
    if (std::strtof(text.c_str(), nullptr) != w) text = quellix::system::Write_Format("(G0)", w);
    text = std::string(qs::Trim_Blanks(text));
    line += std::string(text.size() < 6 ? 6 - text.size() : 1, ' ') + text;
  }
  return line;
}

void Write_Job_Lines(int opt, int aut) {
  if (pcr_writer::Writer_State.Single_Layout) {
    const PCR_Pattern_Type& p = PCR_Patterns[1];
    Put("(A,A)", "!Job Npr Nph Nba Nex Nsc Nor Dum", " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    Put("(19I4)", p.Job, p.Npr, PCR.Nph, Signed_Nba(p), p.Nex, p.Nsc, p.Nor, PCR.Dum, p.Iwg, p.Ilo, PCR.Ias, p.Res,
        p.Ste, PCR.Nre, PCR.Cry, p.Uni, p.Cor, opt, aut);
    if (p.Iwg == Iwg_Coefficients) Write_WGHT_Line(1);
    return;
  }
  std::vector<int> flags;
  std::vector<float> weights;
  for (int p = 1; p <= PCR.NPATT; ++p) {
    flags.push_back(PCR.Pattern_Refined[p]);
    weights.push_back(PCR.W_PAT[p]);
  }
  Line(std::string(qs::Trim_Right(pcr_writer::Format("(A,I5,6X,90I2)", "NPATT  ", PCR.NPATT, flags))) +
       " <- Flags for patterns (1:refined, 0: excluded)");
  // The weights are normalised to a sum of 1 as they are read: while they are those the file
  // gave, the file's weights are written with their digits, so that the next reading normalises
  // the same weights. Otherwise one so small beside the others that three decimals would make it
  // 0 (which drops the pattern) keeps its digits.
  if (const std::vector<float> given = Given_Weights(); !given.empty()) {
    Line(Given_Weights_Line(given));
  } else {
    const bool tiny = std::any_of(weights.begin(), weights.end(), [](float w) { return w != 0.0f && w < 0.0005f; });
    Put(tiny ? "(A,90(1X,G12.5))" : "(A,90F6.3)", "W_PAT  ", weights);
  }
  Line("!Nph Dum Ias Nre Cry Opt Aut");
  Put("(17I4)", PCR.Nph, PCR.Dum, PCR.Ias, PCR.Nre, PCR.Cry, opt, aut);
  Put("(A,A)", "!Job Npr Nba Nex Nsc Nor", " Iwg Ilo Res Ste Uni Cor Anm Int");
  for (int i = 1; i <= PCR.NPATT; ++i) {
    const PCR_Pattern_Type& p = PCR_Patterns[i];
    Put("(14I4,A,I2)", p.Job, p.Npr, Signed_Nba(p), p.Nex, p.Nsc, p.Nor, p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni, p.Cor,
        p.Anm, p.Int ? 1 : 0, "  !-> Patt#:", i);
  }
  Line("!");
  for (int i = 1; i <= PCR.NPATT; ++i)
    if (PCR_Patterns[i].Iwg == Iwg_Coefficients) Write_WGHT_Line(i);
}

void Write_Data_File_Names() {
  if (pcr_writer::Writer_State.Single_Layout) return;
  Line("!File names of data(patterns) files");
  for (int p = 1; p <= PCR.NPATT; ++p) {
    if (Shell_Modes.Sequential != 0 && Shell_Modes.Multi_Pattern_Form)
      Data_File(p) = Advance_Data_File_Name(Data_File(p), Data_Ext(p));
    Line(std::string(qs::Trim_Right(Data_File(p))) + std::string(qs::Trim_Right(Data_Ext(p))));
  }
}

int Written_Rpa() {
  return PCR.Rpa == Rpa_Sequence_New_CIF || PCR.Rpa == Rpa_Sequence_New ? Rpa_Sequence_Append : PCR.Rpa;
}

void Write_Output_Switches() {
  if (pcr_writer::Writer_State.Single_Layout) {
    const PCR_Pattern_Type& p = PCR_Patterns[1];
    Put("(A,A)", "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3", " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    Put("(17I4)", p.Ipr, p.Ppl, p.Ioc, PCR.Mat, PCR.Pcr, p.Ls1, p.Ls2, p.Ls3, PCR.NLI, p.Prf, p.Ins, Written_Rpa(),
        PCR.Sym, p.Hkl, p.Fou, PCR.Sho, p.Ana);
    if (p.Ipr == -2) {
      Line("!  File name (or filecode) of the *.spr file containing profile points information");
      pcr_writer::Full_Line(qs::Fit_Text(p.Spr_File, 512));
    }
    return;
  }
  Line("!Mat Pcr NLI Rpa Sym Sho");
  Put("(6I4)", PCR.Mat, PCR.Pcr, PCR.NLI, Written_Rpa(), PCR.Sym, PCR.Sho);
  Line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
  for (int i = 1; i <= PCR.NPATT; ++i) {
    const PCR_Pattern_Type& p = PCR_Patterns[i];
    Put("(11I4,A,I2)", p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3, p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana, "  !-> Patt#:", i);
    if (p.Ipr == -2) {
      Line("!  File name of the *.spr file containing profile points information");
      pcr_writer::Full_Line(qs::Fit_Text(p.Spr_File, 512));
    }
  }
}

// The ratio of each time of flight to the one before when the points of time-of-flight pattern p
// lie on logarithmic bins (GSAS's SLOG binning, as spallation sources write their banks): every
// step but the last (a bank's last bin may be cut short) within 5 % of the time times (ratio - 1)
// over a range whose steps grow by a fifth or more. 0 for any other pattern.
double Log_Bin_Ratio(int p) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const Pattern_Arrays_Type& a = Pattern_Arrays;
  const int n = pat.NPTS;
  if (pat.Uni != Uni_TOF || pat.Constant_Step != 0 || n < 3 || !a.TXV_Exists || p > a.TXV.n2) return 0.0;
  if (n > a.TXV.n1) return 0.0;
  const double first = a.TXV(1, p), last = a.TXV(n, p);
  if (!(first > 0.0) || !(last > 1.2 * first)) return 0.0;
  const double ratio = std::exp(std::log(last / first) / (n - 1));
  for (int i = 1; i < n - 1; ++i) {
    const double t = a.TXV(i, p), step = a.TXV(i + 1, p) - t;
    if (!(std::fabs(step - t * (ratio - 1.0)) <= 0.05 * t * (ratio - 1.0))) return 0.0;
  }
  return ratio;
}

// The convergence criterion keeps four decimals (the reader takes anything from 0.001). The step
// of the range is the mean step of the points, or the ratio of logarithmic bins (seven decimals in
// the step's twelve columns); a step keeps the digits that keep it above 0, since a calculated
// pattern refuses a step that is not.
void Write_Cycle_Line() {
  static const std::string head = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
  if (pcr_writer::Writer_State.Single_Layout) {
    const PCR_Pattern_Type& p = PCR_Patterns[1];
    switch (p.Uni) {
      case Uni_TOF: {
        Put("(A,A)", head, "    TOF-min      <Step>       TOF-max ");
        const double ratio = Log_Bin_Ratio(1);
        if (ratio > 0.0)
          Put("(I3,1X,F7.4,1X,4(F5.2,1X),f12.4,f12.7,f12.4)", PCR.NCY, PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl,
              p.Thmin, ratio, p.Thmax);
        else
          Put("(I3,1X,F7.4,1X,4(F5.2,1X),3f12.4)", PCR.NCY, PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl, p.Thmin,
              Above{p.Step}, p.Thmax);
        break;
      }
      case Uni_Laue:
        Line(head);
        Put("(I3,1X,F7.4,1X,4(F5.2,1X))", PCR.NCY, PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl);
        break;
      case Uni_Energy:
        Put("(A,A)", head, "      Emin       <Step>       Emax    ");
        Put("(I3,1X,F7.4,1X,4(F5.2,1X),f11.4,f11.6,f11.4)", PCR.NCY, PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl,
            p.Thmin, Above{p.Step}, p.Thmax);
        break;
      default:
        // Every other abscissa is read as 2theta: the 2theta line keeps the file readable.
        Put("(A,A)", head, "     Thmin       Step       Thmax    PSD    Sent0");
        Put("(I3,1X,F7.4,1X,4(F5.2,1X),f11.4,f11.6,f11.4,2F8.3)", PCR.NCY, PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr,
            PCR.R_gl, p.Thmin, Above{p.Step}, p.Thmax, p.PSD, p.Sent0);
        break;
    }
  } else {
    Line(head);
    Put("(I3,1X,F7.4,1X,4(F5.2,1X))", PCR.NCY, PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl);
    for (int i = 1; i <= PCR.NPATT; ++i) {
      const PCR_Pattern_Type& p = PCR_Patterns[i];
      if (p.Int) continue;
      switch (p.Uni) {
        case Uni_TOF: {
          Put("(A,I2)", "!    TOF-min      <Step>       TOF-max  -> Patt#:", i);
          const double ratio = Log_Bin_Ratio(i);
          if (ratio > 0.0) Put("(F12.4,F12.7,F12.4)", p.Thmin, ratio, p.Thmax);
          else Put("(3F12.4)", p.Thmin, Above{p.Step}, p.Thmax);
          break;
        }
        case Uni_Energy:
          Put("(A,I2)", "!      Emin      <Step>       Emax    -> Patt#:", i);
          Put("(F11.4,F11.6,F11.4)", p.Thmin, Above{p.Step}, p.Thmax);
          break;
        default:
          Put("(A,I2)", "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", i);
          Put("(F11.4,F11.6,F11.4,2F8.3)", p.Thmin, Above{p.Step}, p.Thmax, p.PSD, p.Sent0);
          break;
      }
    }
  }
  Line("!");
}

// ---- Instrument blocks -------------------------------------------------------------------------

void Write_Vary_Fix(const PCR_Pattern_Type& p, bool fix_then_mark) {
  if (p.Has_Vary) {
    Line("!");
    Line(p.Vary_Line);
  }
  if (p.Has_Fix) {
    Line(p.Fix_Line);
    if (fix_then_mark) Line("!");
  }
}

void Write_Six(const PCR_Pattern_Type& p, int first, bool codes) {
  std::vector<float> v;
  for (int k = first; k < first + 6; ++k) v.push_back(codes ? p.GLB_Code[k] : p.GLB[k]);
  if (codes) Put("(6F12.2)", Code_List{v});
  else Put("(6F12.5)", v);
}

void Write_Laue_Block(int n) {
  const PCR_Pattern_Type& p = PCR_Patterns[n];
  static const std::string columns =
      "  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)";
  if (p.Inc_Spect == 0 && p.Abs_Model == 0 && p.Det_Eff == 0) {
    Line("!   Information about Monochromatic multiphasic single crystals");
    Line("! SXtal_Sets" + columns);
  } else {
    Line("!   Information about Laue patterns");
    Line("! Laue_Sets " + columns);
  }
  // A step of 1e-6 or less is read as the default step.
  Put("(4I10,3F17.5)", p.Laue_Sets, p.Inc_Spect, p.Abs_Model, p.Det_Eff, p.Thmin, p.Thmax, Above{p.Delta_Stl, 1.0e-6f});
  Line("!   List of Intensity files:");
  for (int k = 1; k <= p.Laue_Sets && k <= p.Intensity_File.Last(); ++k)
    Line("     " + std::string(qs::Trim_Right(p.Intensity_File[k])));
  Write_Vary_Fix(p, true);
  if (p.Inc_Spect == 1) {
    Line("!");
    Line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    Line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    Line("!   Lambda_min     Lambda_max    Lambda_norm");
    Put("(3F15.5)", p.Lambda_min, p.Lambda_max, p.Lambda_norm);
    Line("!");
    for (int block = 0; block < 10; ++block) Write_Six(p, glb::Laue_flux_0 + 1 + 6 * block, false);
  } else if (p.Inc_Spect == 2) {
    Line("! The incident spectrum is fixed and stored in the file below");
    Line("W_HISTOGRAM  " + std::string(qs::Trim_Right(p.Flux_File)));
    Line("!");
  } else if (p.Inc_Spect != 0) {
    Line("!");
    Line("! Histogram coefficients for interpolating the incident spectrum ");
    Line("!    Wavelength         Flux             Code");
    for (int j = 1; j <= std::min(p.Inc_Spect, PCR_Max_Flux_Points); ++j)
      Put("(2F15.5,F15.2)", p.Flux_Lambda[j], p.GLB[glb::Laue_flux_0 + j], Code{p.GLB_Code[glb::Laue_flux_0 + j]});
  }
  if (p.Abs_Model == 1) {
    Line("!");
    Line("! Coefficients for modelling the absorption correction");
    Line("! A, B, C, D coefficients (exponential) and codes");
    std::vector<float> a, c;
    for (int k = glb::Laue_Abs_1; k < glb::Laue_Abs_1 + glb::Laue_Exponential_Count; ++k) {
      a.push_back(p.GLB[k]);
      c.push_back(p.GLB_Code[k]);
    }
    Put("(4F12.5)", a);
    Put("(4F12.2)", Code_List{c});
    Line("! Absorption Chebychev coefficients for horizontal variable ");
    Line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    Write_Six(p, glb::Laue_Abs_Horizontal_1, false);
    Write_Six(p, glb::Laue_Abs_Horizontal_1 + 6, false);
    Line("! Absorption Chebychev coefficients for vertical variable ");
    Write_Six(p, glb::Laue_Abs_Vertical_1, false);
    Write_Six(p, glb::Laue_Abs_Vertical_1 + 6, false);
    Line("!");
  } else if (p.Abs_Model == 2) {
    Line("!");
    Line("! Absorption Coefficients for pseudo-spherical correction ");
    Write_Six(p, glb::Laue_Abs_1, false);
    Write_Six(p, glb::Laue_Abs_1, true);
  }
  if (p.Det_Eff == 1) {
    Line("!");
    Line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    if (p.Job == Job_Xray || p.Job == Job_Xray_Calc)
      Line("! The First coefficient is the synchrotron polarisation: rho ");
    Write_Six(p, glb::Laue_DEff_1, false);
    Write_Six(p, glb::Laue_DEff_1 + 6, false);
  }
}

void Write_Instrument_Blocks() {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    const PCR_Pattern_Type& p = PCR_Patterns[n];
    if (p.Int && p.Uni != Uni_Laue) continue;
    if (PCR.Cry != Cry_Profile && p.Uni != Uni_Laue) continue;
    // A background origin of 0 or less is read as the middle of the range.
    if (p.Uni == Uni_TOF || p.Uni == Uni_Energy) {
      Put("(A,I3)", "!  Bkpos        Wdt    Iabscor for Pattern#", n);
      Put("(F12.3,F8.2,I6)", Above{p.Bkpos}, p.Wdt, p.Iabscor);
      Write_Vary_Fix(p, false);
    } else if (p.Uni == Uni_Laue) {
      Write_Laue_Block(n);
    } else {
      // The signs that the reader turns back into the flags: a negative Ratio for separate
      // U, V, W of the second wavelength, a negative muR for the absorption kind 4. A muR of
      // 1e-4 or less corrects no absorption, a second muR below 1e-9 is the first one's.
      const float ratio = p.Ratio_Negative == 1 ? -p.Ratio[2] : p.Ratio[2];
      const float mur = p.Abs_Switch == 4 ? -p.muR[1] : p.muR[1];
      Put("(A,A,I2)", "! Lambda1  Lambda2    Ratio",
          "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", n);
      Put("(2F9.6,F9.5,F9.3,3F8.4,F8.2,1X,F9.4,F8.4)", p.Lambda1, p.Lambda2, Beyond{ratio}, Above{p.Bkpos}, p.Wdt,
          p.Cthm, Beyond{mur, mur < 0.0f ? 0.0f : 1.0e-4f}, p.AsyLim, p.Rpolarz, Above{p.muR[2], 1.0e-9f});
      Write_Vary_Fix(p, false);
      Line("!");
    }
  }
}

// ---- Background points, excluded regions, scattering sets ------------------------------------

void Write_Background_Points() {
  if (PCR.Cry != Cry_Profile) return;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    const PCR_Pattern_Type& p = PCR_Patterns[n];
    // The reader takes the points and regions only of a profile pattern.
    if (p.Int) continue;
    const int nba = Signed_Nba(p);
    if (nba <= -6 || nba >= 2) {
      // Spline points carry their codes too: the reader takes three numbers for every point.
      Put("(A,I3)", "!2Theta/TOF/E(Kev)   Background  for Pattern#", n);
      for (int j = 1; j <= p.Nba; ++j)
        Put("(2(1X,F14.4),F14.2)", p.Bkg_Pos[j], p.GLB[glb::Background(j)], Code{p.GLB_Code[glb::Background(j)]});
      Line("! ");
    }
    if (p.Nex > 0) {
      Put("(A,I3)", "! Excluded regions (LowT  HighT) for Pattern#", n);
      for (int j = 1; j <= p.Nex; ++j) Put("(2F12.2)", p.Excl_Low[j], p.Excl_High[j]);
      Line("! ");
    }
  }
}

void Write_Scattering_Sets() {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    const PCR_Pattern_Type& p = PCR_Patterns[n];
    if (p.Nsc == 0) continue;
    Put("(A,I3)", "! Additional scattering factors for Pattern#", n);
    const bool neutron = std::abs(p.Job) == Job_Neutron || std::abs(p.Job) == Job_Neutron_Calc;
    for (int j = 1; j <= std::min(std::abs(p.Nsc), PCR_Max_Scattering_Sets); ++j) {
      const std::size_t k = j;
      Put("(A,1X,F10.5,1X,F10.5,I4)", qs::Fit_Text(p.Sc_Name[k], 4), p.Sc_Value1[k], p.Sc_Value2[k], p.Sc_Type[k]);
      // A neutron scattering length and a set named from the library's table have no more lines.
      if ((p.Sc_Type[k] == 0 && neutron) || p.Sc_Type[k] == 2) continue;
      if (p.Nsc < 0) {
        // A first value within 1e-4 of -100 ends the table.
        const int count = std::clamp(p.Sc_Count[k], 0, PCR_Max_Scattering_Pairs);
        for (int i = 1; i <= count; ++i)
          Put("(F8.3,1X,F12.5)", Beyond{p.Sc_Table[k][i].First, 1.0e-4f, -100.0f}, p.Sc_Table[k][i].Second);
        // The reader stops by itself after the largest table.
        if (count < PCR_Max_Scattering_Pairs) Line("  -100.0");
      } else {
        for (int i = 1; i <= std::clamp(p.Sc_Pair_Count[k], 0, PCR_Max_Scattering_Pairs); ++i)
          Put("(8(F12.5,1X),F12.5)", p.Sc_Pairs[k][i].First, p.Sc_Pairs[k][i].Second, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
              0.0f, 0.0f);
        // The coefficient line is the first whose third value is beyond 1e-6.
        const auto& c = p.Sc_Coeff[k];
        Put("(8(F12.5,1X),F12.5)", c[1], c[2], Beyond{c[3], 1.0e-6f}, c[4], c[5], c[6], c[7], c[8], c[9]);
      }
    }
  }
}

// ---- Zero point, shifts, micro-absorption, background coefficients ---------------------------

// The bank angle of a time-of-flight or energy-dispersive pattern in its field of ten columns.
// The reader takes a number above 2 for the angle in degrees and one of 2 or less for
// 2 sin(theta): an angle that three decimals would give as 2 or less (a bank within 2 degrees of
// the beam) is written as its 2 sin(theta), with the decimals (up to seven) that give the angle
// back to the field's 0.0005 degree.
std::string Bank_Angle_Field(float angle) {
  const std::string text = quellix::system::Write_Format("(F10.3)", angle);
  if (!std::isfinite(angle)) pcr_writer::Note_Non_Finite_Line();
  if (!std::isfinite(angle) || std::strtof(text.c_str(), nullptr) > 2.0f) return text;
  const float factor = 2.0f * quellix::math::Sin_Deg(angle / 2.0f);
  std::string written;
  for (int decimals = 3; decimals <= 7; ++decimals) {
    written = quellix::system::Write_Format("(F10." + std::to_string(decimals) + ")", factor);
    const float back = 2.0f * quellix::math::Arcsin_Deg(std::strtof(written.c_str(), nullptr) / 2.0f);
    if (std::fabs(back - angle) <= 0.0005f) break;
  }
  return written;
}

// With `floor`, the reader takes a value below it as 1: one above it keeps the digits that keep
// it there.
void Write_Six_Group(const PCR_Pattern_Type& p, int first, float floor = -1.0f) {
  std::vector<float> c;
  for (int k = first; k < first + 6; ++k) c.push_back(p.GLB_Code[k]);
  const auto v = [&](int k) { return Above{p.GLB[first + k], floor}; };
  if (floor < 0.0f) {
    std::vector<float> values(p.GLB.begin() + first, p.GLB.begin() + first + 6);
    Put("(6F12.3,/,6F12.2)", values, Code_List{c});
  } else {
    Put("(6F12.3,/,6F12.2)", v(0), v(1), v(2), v(3), v(4), v(5), Code_List{c});
  }
}

void Write_Zero_Point_Blocks() {
  if (PCR.Cry != Cry_Profile) return;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    const PCR_Pattern_Type& p = PCR_Patterns[n];
    if (p.Int) continue;
    const IRF_Type& irf = IRF[n];
    const auto& g = p.GLB;
    const auto& c = p.GLB_Code;
    Line("!");
    if (p.Uni == Uni_TOF || p.Uni == Uni_Energy) {
      // The bank angle in degrees is written (or its 2 sin(theta), Bank_Angle_Field); the model
      // keeps its 2 sin(theta) in slot 9.
      const float bank = p.TwoThetaBank;
      const int places = p.Uni == Uni_TOF ? 3 : 5;
      const auto shift = [&](int k) { return pcr_writer::As_Written(g[k], places); };
      if (p.Uni == Uni_TOF) {
        if (p.Res == 5) {
          Line("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
          Put("(A,4F14.5)", "!", irf.Zero_i + shift(glb::Zero), irf.Dtt1_i + shift(glb::Dtt1),
              irf.Dtt2_i + shift(glb::Dtt2), irf.TwoThetaBank);
        } else if (p.Res == 6) {
          Line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
          Put("(A,3F14.5)", "!", irf.Zero_i + shift(glb::Zero), irf.Dtt1_i + shift(glb::Dtt1), irf.TwoThetaBank);
        }
        Put("(A,A,I2)", "!    Zero    Code      Dtt1    Code", "      Dtt2    Code   2ThetaBank  -> Patt#", n);
        // The reader takes the bank's code and MORE after the angle.
        Put("(3(F10.3,f8.2),A10,f8.2,i4)", g[glb::Zero], Code{c[glb::Zero]}, g[glb::Dtt1], Code{c[glb::Dtt1]},
            g[glb::Dtt2], Code{c[glb::Dtt2]}, Bank_Angle_Field(bank), 0.0f, p.MORE);
      } else {
        if (p.Res != 0) {
          Line("!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
          Put("(A,4F14.5)", "!", irf.Zero_i + shift(glb::Zero), irf.Dtt1_i + shift(glb::StE1),
              irf.Dtt2_i + shift(glb::StE2), irf.TwoThetaBank);
        }
        Put("(A,A,I2)", "!    Zero    Code      StE1    Code", "      StE2    Code    2ThetaBank  -> Patt#", n);
        // Without a resolution file a StE1 of 1e-6 or less is read as hc over 2 sin(theta).
        Put("(3(F10.5,f8.2),A10,f8.2,i4)", g[glb::Zero], Code{c[glb::Zero]}, Above{g[glb::StE1], 1.0e-6f},
            Code{c[glb::StE1]}, g[glb::StE2], Code{c[glb::StE2]}, Bank_Angle_Field(bank), 0.0f, p.MORE);
      }
      // The thermal-neutron constants: the reader takes them for both abscissae with Npr 10.
      if (p.Npr == Npr_TOF_Epithermal) {
        if (p.Res == 6) {
          Line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
          const auto thermal = [&](int k) { return pcr_writer::As_Written(g[k], 4); };
          Put("(A,5F14.5)", "!", irf.Zerot_i + thermal(glb::Zerot), irf.Dtt1t_i + thermal(glb::Dtt1t),
              irf.Dtt2t_i + thermal(glb::Dtt2t), irf.xcross_i + thermal(glb::x_cross),
              irf.wcross_i + thermal(glb::Width));
        }
        Line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
        Put("(5F14.4,/,5F14.2)", g[glb::Zerot], g[glb::Dtt1t], g[glb::Dtt2t], g[glb::x_cross], g[glb::Width],
            Code_List{{c[glb::Zerot], c[glb::Dtt1t], c[glb::Dtt2t], c[glb::x_cross], c[glb::Width]}});
      }
    } else {
      Put("(A,A,I2)", "!  Zero    Code    SyCos    Code   SySin", "    Code  Lambda     Code MORE ->Patt#", n);
      Put("(3(F9.5,f7.1),f9.6,f8.2,i4)", g[glb::Zero], Code{c[glb::Zero]}, g[glb::SyCos], Code{c[glb::SyCos]},
          g[glb::SySin], Code{c[glb::SySin]}, g[glb::Lambda], Code{c[glb::Lambda]}, p.MORE);
    }
    if (p.MORE == 1 || p.MORE == 3) {
      Line("!");
      Put("(A,I3)", "! Microabsorption coefficients for Pattern#", n);
      Line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
      Put("(3(F8.4,F8.2))", g[glb::P0_mabs], Code{c[glb::P0_mabs]}, g[glb::Cp_mabs], Code{c[glb::Cp_mabs]},
          g[glb::Tau_mabs], Code{c[glb::Tau_mabs]});
    }
    if (p.MORE == 2 || p.MORE == 3) {
      const int count = std::clamp(p.Nprof_Back, 0, PCR_Max_Background_Profiles);
      std::vector<float> v, k;
      for (int j = 0; j < count; ++j) {
        v.push_back(g[glb::Background_Profile_1 + j]);
        k.push_back(c[glb::Background_Profile_1 + j]);
      }
      Line("!");
      Put("(A,I3)", "! Number and coefficients of profiles contributing to background of Pattern#", n);
      Put("(I4,10F12.4)", count, v);
      Put("(4X,10F12.4)", Code_List{k});
      if (!qs::Trim_Right(p.Bprof_Code[1]).empty()) {
        Line("! Codes of files containing additional background profiles");
        std::string codes = "    ";
        for (int j = 1; j <= count; ++j) codes += std::string(qs::Trim_Right(p.Bprof_Code[j])) + "  ";
        pcr_writer::Full_Line(codes);
      }
    }
    const int nba = Signed_Nba(p);
    if (nba == Nba_Fourier_Filter) {
      Line("!");
      Put("(F10.2,A,I3)", p.Fourier_Filter_Window, "    Window for Fourier filtering for Pattern#", n);
    }
    const char* comment = nba == Nba_Polynomial      ? "  (Polynomial of 6th degree)"
                          : nba == Nba_Debye         ? "  (Debye-like + Polynomial of 6th degree)"
                          : nba == Nba_Polynomial_9  ? "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)"
                          : nba == Nba_Cosine_Series ? "  (Fourier cosine series, up to 18 coefficients)"
                          : nba == Nba_Chebychev     ? "  (Chebychev polynomials, up to 24 coefficients)"
                                                     : "";
    auto header = [&] {
      Line(quellix::system::Write_Format("(A,I3,A)", "!   Background coefficients/codes  for Pattern#", n, comment));
    };
    switch (nba) {
      case Nba_Polynomial:
      case Nba_Debye:
      case Nba_Polynomial_9:
        header();
        Write_Six_Group(p, glb::Background(1));
        if (nba == Nba_Polynomial_9) Write_Six_Group(p, glb::Background(7));
        if (nba == Nba_Debye) {
          Put("(A,I3)", "!  Additional background coefficients/codes for Pattern#", n);
          Write_Six_Group(p, glb::Background(13));
          // The reader takes a value of this block below 1e-5 as 1.
          Write_Six_Group(p, glb::Background(19), 1.0e-5f);
        }
        break;
      case Nba_Cosine_Series:
      case Nba_Chebychev:
        Line("!");
        header();
        Write_Six_Group(p, glb::Background(1));
        Write_Six_Group(p, glb::Background(7));
        Write_Six_Group(p, glb::Background(13));
        if (nba == Nba_Chebychev) Write_Six_Group(p, glb::Background(19));
        break;
      case Nba_File:
        Put("(A,I3)", "!   Background Tranf_coefficients/codes for Pattern#", n);
        // A scale of the background file below 1e-10 is read as 1.
        Put("(4F14.5,/,4F14.5)", Above{g[glb::Background(1)], 1.0e-10f}, g[glb::Background(2)], g[glb::Background(3)],
            g[glb::Background(4)],
            Code_List{{c[glb::Background(1)], c[glb::Background(2)], c[glb::Background(3)], c[glb::Background(4)]}});
        break;
      default: break;
    }
  }
}

// ---- After the last phase ----------------------------------------------------------------------

void Write_Limits() {
  if (PCR.Nre == 0) return;
  Refresh_Cell_Parameter_Limits();
  Refined_Params_Type& rp = Refined_Params;
  // A search (a Monte Carlo search as well) says that its steps and boundary conditions follow.
  const bool search = std::abs(PCR.Cry) >= 2;
  Line(search ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
              : "! Limits for selected parameters :");
  for (int t = 1; t <= PCR.Nre; ++t) {
    const int n = rp.ILI[t];
    // The name follows the two blanks of its field: the set-up right-adjusts short names for
    // the listing, and those leading blanks are not part of the name (written, they would move
    // the name right on the first rewrite of a file).
    std::string name(qs::Trim_Right(rp.NAMPAR[n]));
    qs::Adjust_Left(name);
    name.resize(qs::Len_Trim(name));
    // Angles of rigid groups whose limits the set-up turned into radians (and marked) are given
    // back in degrees; the run keeps its radians.
    const bool angle = Exists(rp.VL_Ch) && n >= 1 && n <= rp.VL_Ch.Last() && rp.VL_Ch[n] != 0;
    const float factor = angle ? static_cast<float>(180.0 / 3.14159265358979323846) : 1.0f;
    // A refinement writes the steps and boundary codes its file gave too, which a search made of
    // the file takes: as the model holds them where no run took it (the editor's save), as the
    // reader kept them after a run, whose cycles keep their shifts and normal equations where the
    // reader put them. A step a search file gave negative is written negative, with the digits
    // that keep its sign (-0.001 when it is 0).
    const PCR_Run_Settings_Type& given = PCR_Settings;
    const bool kept = !search && pcr_writer::Writer_State.Run_Model;
    float step = rp.DVX[t] * factor;
    int bound = rp.JPOUT[t];
    if (kept) {
      const bool held =
          t < static_cast<int>(given.Limit_Step_Given.size()) && t < static_cast<int>(given.Limit_Bound_Given.size());
      step = held ? given.Limit_Step_Given[t] : 0.0f;
      bound = held ? given.Limit_Bound_Given[t] : 0;
    } else if (rp.VX[t] != 0.0f) {
      step = step > 0.0f ? -step : -0.001f;
    }
    Put("(I4,3F12.4,I4,2X,A)", n, rp.VLIM1[n] * factor, rp.VLIM2[n] * factor, Beyond{step}, bound,
        qs::Fit_Text(name, 20));
  }
}

void Write_Job_Settings() {
  const PCR_Run_Settings_Type& s = PCR_Settings;
  if (PCR.Cry == Cry_Monte_Carlo) {
    Line("! Nconfg   Nsolu  Num_Ref  Nscalef");
    Put("(4I8)", s.NCyclM, s.Nsolu, s.Num_Ref, s.Nscalef);
  } else if (PCR.Cry == Cry_Annealing) {
    // A negative acceptance sets the switch: it keeps the digits that keep its sign.
    const Beyond accept{s.Accept_Negative ? -s.Accept : s.Accept};
    if (s.Seed_Random[1] != 0) {
      Line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
      Put("(F9.5,F9.4,F9.5,3I9,I13)", s.T_ini, s.Anneal, accept, s.NumTemps, s.NumThCyc, s.InitConf, s.Seed_Random[1]);
    } else {
      Line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
      Put("(F9.5,F9.4,F9.5,3I9)", s.T_ini, s.Anneal, accept, s.NumTemps, s.NumThCyc, s.InitConf);
    }
    Line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
    Put("(5I8)", s.NCyclM, s.Nsolu, s.Num_Ref, s.Nscalef, s.NAlgor);
    Line("! ISwap     Var-Real/Imag");
    Put("(2I8)", s.ISwap, s.Var_Real_Imag);
    if (s.Var_Real_Imag > 0 && PCR_Phases[1].Isy == Isy_Basis_Functions) {
      // One line: the reader takes the coefficients from a single line.
      Line("! Coefficients for Real/Imag switch");
      std::vector<int> v;
      for (int i = 1; i <= std::min(s.Var_Real_Imag, Max_Real_Imag_Switches); ++i) v.push_back(s.Real_Imag_Switch[i]);
      Put("(12I8)", v);
    }
  } else if (PCR.Cry == Cry_All_Integrated) {
    Line("! Parameters for Single X-tal calculations");
    Line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
    Put("(F8.4,2I8,2F10.5,I5)", s.SX_Lambda, s.itypd, s.ipow, s.Polarp, s.Polarm, s.UB_Given ? 1 : 0);
    if (s.UB_Given) {
      Line("! UB_matrix");
      for (std::size_t r = 0; r < 3; ++r) Put("(3F12.6)", s.UB_matrix[r][0], s.UB_matrix[r][1], s.UB_matrix[r][2]);
    }
  }
}

void Write_Linear_Restraints() {
  if (PCR.NLI < 1) return;
  const PCR_Run_Settings_Type& s = PCR_Settings;
  Put("(A,I2,A)", "!  Set of ", PCR.NLI, " linear restraints:");
  Line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (int i = 1; i <= std::min(PCR.NLI, Max_Linear_Restraints); ++i) {
    const std::size_t q = i;
    float current = 0.0f;
    for (int j = 1; j <= s.LR_Ncoef[q]; ++j) {
      const int n = s.LR_Par(j, i);
      if (n >= 1 && Exists(Refined_Params.VALX) && n < static_cast<int>(Refined_Params.VALX.size()))
        current += s.LR_Coef(j, i) * Refined_Params.VALX[n];
    }
    Put("(A,I3,2F16.6,A,F16.6)", qs::Fit_Text(s.LR_Name[q], 8), s.LR_Ncoef[q], s.LR_Value[q], s.LR_Sigma[q],
        "          -> Current calculated value: ", current);
    // A blank between a coefficient and its parameter number, whatever the number's size.
    std::string line;
    for (int j = 1; j <= s.LR_Ncoef[q]; ++j)
      line += pcr_writer::Format("(F9.4,1X,I4,1X)", s.LR_Coef(j, i), s.LR_Par(j, i));
    pcr_writer::Line(line);
  }
}

void Write_Plot_Range() {
  const int p = std::clamp(PCR.Pattern_to_plot, 1, PCR_Max_Patterns);
  const PCR_Pattern_Type& q = PCR_Patterns[p];
  if (PCR.Rpa == Rpa_Results_And_Sav || std::abs(q.Ls2) == 4) {
    Line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
    Put("(2F12.3,I8)", q.Th1_TOF1, q.Th2_TOF2, p);
  }
}

}  // namespace

// ---- Interfaces ----------------------------------------------------------------------------------

std::string Advance_Data_File_Name(const std::string& name, const std::string& extension) {
  const std::string trimmed(qs::Trim_Right(name));
  const std::size_t u = trimmed.rfind('_');
  if (u == std::string::npos) return name;
  const std::size_t dot = trimmed.rfind('.');
  const std::size_t end = dot != std::string::npos && dot > u ? dot : trimmed.size();
  const std::size_t w = end - u - 1;
  if (w < 1 || w > 9) return name;
  const std::string digits = trimmed.substr(u + 1, w);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return name;
  const long long n0 = std::stoll(digits);
  const std::string stem = trimmed.substr(0, u + 1);
  const std::string tail = trimmed.substr(end) + std::string(qs::Trim_Right(extension));
  // One listing of the directory: the smallest later number whose file exists.
  namespace fs = std::filesystem;
  const fs::path full(stem);
  fs::path dir = full.parent_path();
  const std::string base = full.filename().string();
  std::error_code ec;
  long long best = -1;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), last; !ec && it != last; it.increment(ec)) {
    const std::string f = it->path().filename().string();
    if (f.size() != base.size() + w + tail.size()) continue;
    if (f.compare(0, base.size(), base) != 0 || f.compare(base.size() + w, tail.size(), tail) != 0) continue;
    const std::string number = f.substr(base.size(), w);
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    const long long n = std::stoll(number);
    if (n > n0 && (best < 0 || n < best)) best = n;
  }
  if (best < 0) return name;
  std::string number = std::to_string(best);
  number.insert(0, w - number.size(), '0');
  return stem + number + trimmed.substr(end);
}

void Refresh_Cell_Parameter_Limits() {
  if (PCR.Nre == 0) return;
  Refined_Params_Type& rp = Refined_Params;
  if (!Exists(rp.ILI)) return;
  for (int p = 1; p <= PCR.NPATT; ++p) {
    if (!Flagged(p)) continue;
    for (int ph = 1; ph <= PCR.Nph; ++ph) {
      const PCR_Phase_Type& f = PCR_Phases[ph];
      // Only limits that the set-up built for the phase.
      if (!f.Cell_Limits_Set) continue;
      for (int t = 1; t <= PCR.Nre; ++t) {
        const int n = rp.ILI[t];
        if (n < 1) continue;
        for (int s = 1; s <= 6; ++s) {
          const float code = f.PAR_Code(par::Cell_A - 1 + s, p);
          const int number = Codes_Decoded ? static_cast<int>(f.PAR_Aux(par::Cell_A - 1 + s, p))
                                           : static_cast<int>(std::fabs(code) / 10.0f);
          if (number == n) {
            rp.VLIM1[n] = f.Cell_Limit_Low[s];
            rp.VLIM2[n] = f.Cell_Limit_High[s];
          }
        }
      }
    }
  }
}

std::string PCR_File_Text() {
  using namespace pcr_writer;
  Writer_State.Text.clear();
  pcr_writer::Writer_State.First_Non_Finite_Line = 0;
  Writer_State.Next_Multipole = Writer_State.Next_SASH = 0;
  // A title that does not begin with "COMM" brings the file to the multi-pattern layout.
  if (PCR.NPATT == 1 && PCR.Title.substr(0, 4) != "COMM") PCR.Single_Pattern_Form = false;
  Writer_State.Single_Layout = PCR.NPATT == 1 && PCR.Single_Pattern_Form;

  Line(PCR.Title);
  if (Run_Statistics.Chi2_Current > 0.0f)
    Put("(A,E14.4)", "! Current global Chi2 (Bragg contrib.) = ", Run_Statistics.Chi2_Current);
  if (Writer_State.Single_Layout)
    Line("! Files => DAT-file: " + Bare_Name(qs::Trim_Right(Data_File(1))) + std::string(qs::Trim_Right(Data_Ext(1))) +
         ",  PCR-file: " + Bare_Name(qs::Trim_Right(Data_File(0))));
  Writer_State.Run_Model = Codes_Decoded;
  if (Codes_Decoded) Compose_Refinement_Codes();
  const int opt = PCR.Opt ? 1 : 0;
  // Aut as the model holds it, with the count of refined parameters: a profile-matching phase
  // that generates its reflections keeps both (its codes are numbered as any others).
  const int aut = PCR.Aut ? 1 : 0;

  Write_Job_Lines(opt, aut);
  Write_Data_File_Names();
  Line("!");
  for (int p = 1; p <= PCR.NPATT; ++p) {
    if (PCR_Patterns[p].Res == 0) continue;
    Put("(A,I3)", "!  Resolution file for Pattern# ", p);
    Line(Resolution_File(p));
  }
  Write_Output_Switches();
  Line("!");
  Write_Instrument_Blocks();
  Write_Cycle_Line();
  Write_Background_Points();
  Write_Scattering_Sets();
  Line("!");
  Put("(I8,A)", PCR.Num_Refined, "    !Number of refined parameters");
  Write_Zero_Point_Blocks();

  for (int ph = 1; ph <= PCR.Nph; ++ph) {
    Write_Phase_Head(ph);
    const PCR_Phase_Type& f = PCR_Phases[ph];
    const int jbt = std::abs(f.Jbt);
    // The reader takes atom lines, modes and the transformation unless the phase is a
    // profile-matching phase without atoms or takes its intensities from files.
    if (!(jbt == Jbt_Profile_Variable_Scale || (jbt == Jbt_Profile_Fixed_Scale && f.Nat == 0))) {
      Write_Atom_Lines(ph);
      if (jbt == Jbt_Modes) Write_Mode_Blocks(ph);
      Write_Cell_Transformation(ph);
    }
    for (int p = 1; p <= PCR.NPATT; ++p) {
      // In the single-pattern layout every phase contributes to the pattern: the reader takes
      // each phase's block whatever the model's flag holds, so the block is always written.
      if (!Writer_State.Single_Layout && f.Contrib[p] == 0) continue;
      Write_Phase_Pattern_Block(ph, p);
      Write_Microstructure_Lines(ph, p);
      Write_Pattern_Closing_Lines(ph, p);
    }
    Write_Phase_Closing_Lines(ph);
  }
  Write_Limits();
  Write_Job_Settings();
  Write_Linear_Restraints();
  Write_Plot_Range();
  return Writer_State.Text;
}

bool Write_PCR_File() {
  if (PCR.Pcr == 0) return true;
  const std::string code(qs::Trim_Right(Data_File(0)));
  return Write_PCR_File_Named(code + (PCR.Pcr == 1 ? ".pcr" : ".new"));
}

bool Write_PCR_File_Named(const std::string& name) {
  const std::string text = PCR_File_Text();
  // A value that is NaN or infinite would make a file its own reader refuses: none is written.
  if (const int line = pcr_writer::Writer_State.First_Non_Finite_Line; line > 0) {
    const std::string message =
        quellix::system::Write_Format("(a,a,a,i5,a,a)", " => The control file ", name, " is not written: its line",
                                      line, " would hold a value that is not finite; ", name + " is left as it was");
    Set_Run_Error(message);
    Shell_Modes.Not_Finite = true;
    Write_Screen_Message(message);
    return false;
  }
  // The whole file goes to a temporary file beside the target, then replaces it at once: a
  // write that fails leaves the old file whole.
  std::string failure;
  if (!quellix::system::Replace_File_Text(name, text, &failure)) {
    const std::string line =
        " => Error writing the control file " + name + ": " + failure + "; " + name + " is left as it was";
    Set_Run_Error(line);
    Write_Screen_Message(line);
    return false;
  }
  return true;
}

}  // namespace tarnvale
