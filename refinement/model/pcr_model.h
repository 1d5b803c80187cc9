// The control-file model, global and pattern parts: PCR_Control_Type, PCR_Pattern_Type, their
// process-wide instances and fixed limits, and Init_PCR_Defaults with its block initialisers.
//
// Arrays keep the control file's 1-based numbering: an array of N slots has N + 1 entries and
// entry 0 is unused. Texts are kept without trailing blanks (a blank text is empty).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/parameter_slots.h"
#include "base/run_arrays.h"
#include "base/shell_state.h"
#include "system/one_based.h"
#include "model/pcr_codes.h"

namespace tarnvale {

// Fixed limits of the model.
inline constexpr int PCR_Max_Patterns = 80;
inline constexpr int PCR_Max_Phases = 16;
inline constexpr int PCR_Max_Atoms = 830;
inline constexpr int PCR_Max_Atom_Parameters = 64;
inline constexpr int PCR_Max_Global_Parameters = 400;
inline constexpr int PCR_Max_Profile_Parameters = 1800;
inline constexpr int PCR_Max_Background_Points = 377;
inline constexpr int PCR_Max_Excluded_Regions = 30;
inline constexpr int PCR_Max_Scattering_Sets = 30;
// The analytic form-factor coefficients a1 b1 a2 b2 a3 b3 a4 b4 c of a scattering set (slots 1..9).
using Scattering_Coefficients = quellix::Slots<float, 9>;
inline constexpr int PCR_Max_Scattering_Pairs = 59;
inline constexpr int PCR_Max_Background_Profiles = 10;
inline constexpr int PCR_Max_Flux_Points = 360;
// The largest SinTheta/L(max) of a Laue pattern, in reciprocal angstrom.
inline constexpr float Laue_Max_Stl = 5.0f;
inline constexpr int PCR_Correction_Terms = 150;

// A value pair of a scattering-factor table.
struct Value_Pair {
  float First = 0.0f;
  float Second = 0.0f;
};

struct PCR_Control_Type {
  std::string Title;       // first line, at most 150 characters
  bool Print_PCR = false;  // the title contains "print_pcr": the debug echo is on
  float Chi2_Previous = 1.0e8f;
  int NPATT = 1;  // patterns of the run, 1..80
  bool Single_Pattern_Form = true;
  quellix::Slots<int, PCR_Max_Patterns> Pattern_Refined{};  // 1 or 0 per pattern
  quellix::Slots<float, PCR_Max_Patterns> W_PAT{};          // weight of each pattern
  // The weights as the W_PAT line gave them, before they were normalised to a sum of 1 over
  // the refined patterns: written back while W_PAT holds what they give, so that a rewrite
  // does not round the normalised weights and normalise the rounded ones again.
  quellix::Slots<float, PCR_Max_Patterns> W_PAT_Given{};
  int Nph = 1;
  int Dum = 0, Ias = 0, Nre = 0, Cry = 0;
  bool Opt = false, Aut = false;
  int Mat = 0, NLI = 0, Rpa = 0, Sym = 0, Sho = 0;
  int Pcr = 1;
  int NCY = 1;
  float Eps = 0.1f;
  float R_at = 1.0f, R_an = 1.0f, R_pr = 1.0f, R_gl = 1.0f;
  int Pattern_to_plot = 1;
  int Divergence_Check = 0;
  int Num_Refined = 0;
  // Run-wide flags the phase header raises.
  bool Any_Soft_Constraints = false;
  bool Any_Irf4 = false;
  // Per pattern and phase counters that later stages fill, (pattern, phase).
  quellix::Slots<quellix::Slots<int, PCR_Max_Phases>, PCR_Max_Patterns> Phase_Pattern_Count{};
  // Chemical species of each phase, counted by the scattering-factor set-up.
  quellix::Slots<int, PCR_Max_Phases> N_Species{};
  // Work flags of the reader: one per phase and one per pattern.
  quellix::Slots<int, PCR_Max_Phases> Phase_Work_Flags{};
  quellix::Slots<int, PCR_Max_Patterns> Pattern_Work_Flags{};
};

struct PCR_Pattern_Type {
  // Global flags line.
  int Job = 2, Npr = 7;
  int Nba = 0;       // magnitude, 0..377
  int Nba_Sign = 0;  // sign of Nba as read: +1 or -1
  int Nex = 0;
  int Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0, Res = 0, Ste = 0, Uni = 0, Cor = 0, Anm = 0;
  bool Int = false;
  bool Job_Ilo_Flag = false;
  float Dum_Factor = 0.0f;
  // Output switches.
  int Ipr = 0, Ppl = 0, Ls1 = 0, Ls2 = 0, Ls3 = 0, Ins = 0, Hkl = 0, Fou = 0, Ana = 0;
  int Ioc = 1;
  int Prf = 1;
  // File names: the data file is Data_File(p) / Data_Ext(p) and the resolution file
  // Resolution_File(p), all kept by the shell's catalogue (below).
  std::string Spr_File;
  // Keyword lines "VARY" and "FIX" after the wavelength or Laue lines.
  std::string Vary_Line, Fix_Line;
  bool Has_Vary = false, Has_Fix = false;
  // Wavelength line.
  float Lambda1 = 0.0f, Lambda2 = 0.0f;
  quellix::Slots<float, 2> Ratio{};  // Ratio(1) always 1.0, Ratio(2) the value read
  float Bkpos = 40.0f, Wdt = 8.0f;
  float Cthm = 0.91f;
  quellix::Slots<float, 2> muR{};  // muR(1) and the second muR(2)
  float AsyLim = 0.0f, Rpolarz = 0.0f;
  int Ratio_Negative = 0;
  // Absorption switch k of the sample: 4 for a muR given negative; for a muR above 1e-4, 1 with
  // Ilo 2 and 2 otherwise; 0 without absorption.
  int Abs_Switch = 0;
  // Debye-Scherrer-type geometry: neutron jobs 1 and 3, and Ilo 3 or -2.
  bool Debye_Scherrer = false;
  int Iabscor = 2;
  // Range line.
  float Thmin = 1.0f, Thmax = 150.0f, Step = 0.02f, PSD = 0.0f, Sent0 = 0.0f;
  // What the profile readers found in the data file: the number of points read, the step kind
  // (1: point i at Thmin + (i-1) Step; 0: x per point in TXV), the scale of the variances, the
  // sample temperature, the run number and the largest observed intensity.
  int NPTS = 0;
  int Constant_Step = 1;
  float Cnorm = 1.0f;
  float Tsamp = 0.0f;
  int Numor = 0;
  float Ymax = 0.0f;
  // Plot range.
  float Th1_TOF1 = 0.0f, Th2_TOF2 = 0.0f;
  // Background points (values and codes in GLB(13 + j), GLB_Code(13 + j)).
  quellix::Slots<float, PCR_Max_Background_Points> Bkg_Pos{};
  bool Bkg_Special_Form = false;
  bool Bkg_Refined = false;
  // Excluded regions.
  quellix::Slots<float, PCR_Max_Excluded_Regions> Excl_Low{}, Excl_High{};
  // Additional scattering-factor sets.
  quellix::Slots<std::string, PCR_Max_Scattering_Sets> Sc_Name{};
  quellix::Slots<float, PCR_Max_Scattering_Sets> Sc_Value1{}, Sc_Value2{};
  quellix::Slots<int, PCR_Max_Scattering_Sets> Sc_Type{};
  int Sc_Entries = 0;
  quellix::Slots<Scattering_Coefficients, PCR_Max_Scattering_Sets> Sc_Coeff{};
  quellix::Slots<quellix::Slots<Value_Pair, PCR_Max_Scattering_Pairs>, PCR_Max_Scattering_Sets> Sc_Pairs{};
  quellix::Slots<int, PCR_Max_Scattering_Sets> Sc_Pair_Count{};
  quellix::Slots<quellix::Slots<Value_Pair, PCR_Max_Scattering_Pairs>, PCR_Max_Scattering_Sets> Sc_Table{};
  quellix::Slots<int, PCR_Max_Scattering_Sets> Sc_Count{};
  // Intensity-correction data, filled by the set-up from the correction file.
  quellix::Slots<int, 2> Int_Cor_Counts{0, 1, 1};
  quellix::Slots<float, PCR_Correction_Terms> Int_Cor_Table1{}, Int_Cor_Table2{};
  float Pattern_Norm_Factor = 1.0f;
  // Global parameters: values, codes and, in GLB_Aux, the parameter numbers of the decoded codes.
  quellix::Slots<float, PCR_Max_Global_Parameters> GLB{}, GLB_Code{}, GLB_Aux{};
  // Instrument block.
  int MORE = 0;
  float TwoThetaBank = 0.0f;
  float Dtt1_Total = 0.0f, Dtt2_Total = 0.0f, Dtt1t_Total = 0.0f, Dtt2t_Total = 0.0f;
  int Nprof_Back = 0;
  quellix::Slots<std::string, PCR_Max_Background_Profiles> Bprof_Code{};
  float Fourier_Filter_Window = 0.0f;
  // Laue and single-crystal block.
  int Laue_Sets = 0, Inc_Spect = 0, Abs_Model = 0, Det_Eff = 0;
  float Delta_Stl = 0.0f;
  quellix::Slot_Vector<std::string> Intensity_File;  // entries 1..Laue_Sets (entry 0 unused)
  std::string Flux_File;
  float Lambda_min = 0.0f, Lambda_max = 0.0f, Lambda_norm = 0.0f;
  quellix::Slots<float, PCR_Max_Flux_Points> Flux_Lambda{};
  bool Multiphase = false;
};

// The process's one model: PCR the global part, PCR_Patterns(1..80) the patterns.
inline PCR_Control_Type PCR;
// The reference Chi2 of the run is the control-file reader's Chi2_Previous (1e8, or the value of
// the previous run's comment line); the first cycle replaces it when it holds less than 1e-4.
inline float& Chi2_Initial = PCR.Chi2_Previous;
// The pattern part of the model, patterns 1..NPATT.
using PCR_Pattern_List = quellix::Slot_Vector<PCR_Pattern_Type>;
inline PCR_Pattern_List PCR_Patterns(PCR_Max_Patterns);

// Names of a pattern that the shell's catalogue keeps (one storage for both): the file code is
// Data_File(0), the data file of pattern p Data_File(p) with Data_Ext(p), the resolution file
// Resolution_File(p).
inline std::string& Data_File(int p) { return Shell_Files.Names[p + 1]; }
inline std::string& Data_Ext(int p) { return Shell_Files.Data_Extensions[p]; }
inline std::string& Resolution_File(int p) { return Shell_Files.Open_Names[p]; }
// The weighting record of pattern p is the run array WGHT.
inline Weighting_Record_Type& WGHT(int p) { return Pattern_Arrays.WGHT[p]; }

// Resets the whole model before a control file is read; leaves NPATT, Pattern_Refined, W_PAT,
// W_PAT_Given, Title, Print_PCR, Chi2_Previous, Single_Pattern_Form and the file names alone.
// Every run array that exists is cleared, unless `run_arrays_made` says that each was made
// just before (Allocate_Dynamic_Arrays), every entry already at its initial value.
void Init_PCR_Defaults(bool run_arrays_made = false);
// The five block initialisers, called by Init_PCR_Defaults in this order.
void Init_Pattern_Global_Block();
void Init_Phase_Magnetic_Block();
void Init_Phase_Extras_Block();
void Init_Tables_Block(bool run_arrays_made = false);
void Init_Last_Block();

}  // namespace tarnvale
