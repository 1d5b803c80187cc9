// The final output of a refinement run: the parameter listing and correlations, the pattern
// files (.bac, difference, XYDATA, .sim, the raw-count re-read), the TOF resolution look-up
// file, the phase summaries with weight fractions and R-factors, the results files (.rpa BRAG
// records, .sav, .seq) and the microstructure file (.mic), with the module data they share.
//
// Arrays keep the refinement's 1-based numbering: per-phase vectors hold 17 entries (phases
// 1..16), per-pattern ones 81 (patterns 1..80), entry 0 unused.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/step_status.h"
#include "cycle/phase_r_factors.h"
#include "system/one_based.h"

namespace tarnvale {

inline constexpr int Final_Max_Phases = 16;
inline constexpr int Final_Max_Patterns = 80;

// R-factors and sums of each phase (1..16) in each pattern (1..80), cleared at the start of the
// final output and filled pattern by pattern while the reflections are listed.
struct Phase_Pattern_Summary_Type {
  quellix::Slots<quellix::Slots<float, Final_Max_Patterns>, Final_Max_Phases> R_Bragg{};
  quellix::Slots<quellix::Slots<float, Final_Max_Patterns>, Final_Max_Phases> R_F{};
  quellix::Slots<quellix::Slots<float, Final_Max_Patterns>, Final_Max_Phases> Sum_Iobs{};
  quellix::Slots<quellix::Slots<float, Final_Max_Patterns>, Final_Max_Phases> Chi{};
  // The phase has observed intensities in the pattern (not a calculated pattern, Sum(Iobs) not
  // 0): only then are its R-factors printed.
  quellix::Slots<quellix::Slots<bool, Final_Max_Patterns>, Final_Max_Phases> Observed{};
};

// Lowest background and highest observed or calculated intensity of each pattern, handed to the
// plot-file writers.
struct Pattern_Extremes_Type {
  quellix::Slots<float, Final_Max_Patterns> Lowest_Background{};
  quellix::Slots<float, Final_Max_Patterns> Highest_Intensity{};
};

// One row of a TOF look-up table: the peak shape of a reflection at d-spacing D.
struct TOF_IRF_Row {
  float D = 0, Sigma2 = 0, Gamma = 0, Alpha = 0, Beta = 0, Shift = 0;
};
// Patterns that get a TOF look-up file (time of flight without a resolution file), and the bank
// being gathered: its pattern (0 when none is), its rows and the d-spacing of its last row.
struct TOF_IRF_Flags_Type {
  quellix::Slots<bool, Final_Max_Patterns> Flag{};
  int Bank = 0;
  std::vector<TOF_IRF_Row> Rows;
  float Last_D = 0.0f;
};

// What the final output gathers while it lists the patterns and phases.
struct Final_Output_State_Type {
  Phase_Pattern_Summary_Type Phase_Pattern_Summary;
  Pattern_Extremes_Type Pattern_Extremes;
  TOF_IRF_Flags_Type TOF_IRF_Flags;
};
inline Final_Output_State_Type Final_Output;

// Clears the R-factors and sums of every phase and pattern, and puts the extremes at their
// starting values (lowest background 1.0e20, highest intensity 0).
void Clear_Phase_Pattern_Summary();

// The final output of a run, once, after the cycles or a global search; phase_limit is the
// phase-count limit of the model (16).
//   reads   the model and the pattern and reflection arrays as the cycles left them, the run
//           statistics
//   writes  the final listing and summary, the control file (through the writer, or diverted to
//           .new), the pattern, reflection, results and exchange files the output switches ask
//           for, and this file's module records (Phase_Pattern_Summary, Pattern_Extremes,
//           TOF_IRF_Flags)
// Returns Done, or Run_Error when Run_Error is set on return (an output that could not be put in
// place, such as the control file).
[[nodiscard]] Step_Status Write_Final_Output(int phase_limit);
// The structure-exchange files of every phase (simple magnetic CIF, viewer scene or
// structure-plot file), for pattern p of the final output.
void Write_Phase_Structure_Files(int p);

// ---- Parameter listing --------------------------------------------------------------------------

// The name of a refined parameter right-justified in 20 characters.
std::string Right_Justified_Name(const std::string& name);
// The inverse of the least-squares matrix (RJAC) with the final shifts (VX), n >= 2.
void Write_Inverse_Matrix(int n);
// The pairs of refined parameters with a correlation above 50 %, n >= 2.
void Write_Correlations(int n);
// The table of symbolic names with final values and deviations (VALX, SVALX); `cry` 3 gives the
// heading of the simulated annealing.
void Write_Final_Parameter_Table(int n, int cry);

// ---- Pattern files ------------------------------------------------------------------------------

// The background (Ppl 2), difference (Ppl 3) or XYDATA (Ppl 4) file of pattern p on unit 12,
// with `zero` the zero point of the pattern and background(i) (i = 1..points) the background of
// each point; YC does not hold the background yet.
void Write_Ppl_File(int p, float zero, const quellix::Slot_Vector<float>& background);
// The simulated pattern with counting noise (.sim, unit 14): Y of the pattern, which holds the
// calculated pattern with background, is replaced by Poisson deviates of it.
void Write_Simulated_Pattern(int p);
// The raw-count re-read of a pattern of data format -11: its data file with ".dat" gives the
// monitor and the counts of each point; YC is brought back to raw counts. Returns the number of
// points read.
int Reread_Raw_Counts(int p);

// ---- TOF resolution look-up file ---------------------------------------------------------------

// The look-up file of pattern p: the run's code with "_bank", p and ".irf".
std::string TOF_IRF_File_Name(int p);
// Starts the bank of pattern p: no rows, last d-spacing 0.
void Write_TOF_IRF_Bank_Head(int p);
// One row of the bank being gathered, when d exceeds the last row's d by more than 0.001.
void Write_TOF_IRF_Row(float d, float sigma2, float gamma, float alpha, float beta, float shift);
// Writes the look-up file of pattern p (its head, the row count and at most the 400 rows a
// resolution file holds, END), unless the name is a resolution file of the run.
void Close_TOF_IRF_Bank(int p);
// Writes a bank still being gathered.
void Close_TOF_IRF_File();

// ---- Phase summary, weight fractions and results files -----------------------------------------

// What the weight fractions of one phase in one pattern need: the scale S and its variance, the
// cell volume V and its variance.
struct Phase_Fraction_Data {
  float Scale = 0.0f, Scale_Variance = 0.0f;
  float Volume = 0.0f, Volume_Variance = 0.0f;
};

// Weight fractions f(k) in % and their deviations sf(k) of the phases in pattern p (Hill-Howard
// with the Brindley correction of the control file; a Brindley value below 1.0e-4 becomes 1.0 in
// the model). Phases whose pattern is not refined keep the values f and sf hold.
void Calc_Weight_Fractions(int p, const quellix::Slots<Phase_Fraction_Data, Final_Max_Phases>& data,
                           quellix::Slots<float, Final_Max_Phases>& f, quellix::Slots<float, Final_Max_Phases>& sf);

// The sums of one phase's reflection listing in a pattern.
struct Phase_R_Sums {
  double Sum_Iobs = 0.0;     // observed integrated intensities
  double Sum_Delta_I = 0.0;  // |Iobs - Icalc|
  double Sum_Fobs = 0.0;     // observed structure amplitudes
  double Sum_Delta_F = 0.0;  // |Fobs - Fcalc|
  double Chi = 0.0;          // ((Iobs - Icalc) / sigma)^2, terms of sigma above 1.0e-6
  // Adds one reflection.
  void Add(double iobs, double icalc, double sigma, double fobs, double fcalc);
};
// Turns the sums of phase k in pattern p into its R-factors in Phase_Pattern_Summary. A phase
// with nothing observed (a calculated pattern, or Sum(Iobs) 0) gets R-factors of 0 and is marked
// as not observed.
void Finish_Phase_R_Factors(int k, int p, const Phase_R_Sums& sums);

// The R-factor and weight-fraction summary of pattern p in .out (7) and .sum (8), and the BRAG
// records of .rpa (2) when Rpa >= 1; volume(k) and volume_sigma(k) are the cell volumes.
void Write_Pattern_Summary(int p, const quellix::Slots<float, Final_Max_Phases>& volume,
                           const quellix::Slots<float, Final_Max_Phases>& volume_sigma,
                           const quellix::Slots<float, Final_Max_Phases>& f,
                           const quellix::Slots<float, Final_Max_Phases>& sf);

// The head of pattern p's .sav file (unit 11), one record of a listed reflection and its end.
void Write_Sav_Head(int p);
void Write_Sav_Record(int p, int h, int k, int l, int mult, float iobs, float position, float d);
void Write_Sav_End();

// The block of this refinement in the .seq results file (Rpa -2 to -5): n refined parameters,
// the final global Chi2 and the sequential-run counter.
void Write_Seq_File(int n, float chi2, int run_counter, const quellix::Slots<float, Final_Max_Phases>& volume,
                    const quellix::Slots<float, Final_Max_Phases>& volume_sigma,
                    const quellix::Slots<float, Final_Max_Phases>& f,
                    const quellix::Slots<float, Final_Max_Phases>& sf);

// ---- Microstructure file -----------------------------------------------------------------------

// Counts, sums and sums of squares of the apparent sizes and maximum strains of the reflections
// of one phase, filled while its reflections are listed.
struct Microstructure_Sums {
  int N_Size = 0;
  double Sum_Size = 0.0, Sum_Size2 = 0.0;
  int N_Strain = 0;
  double Sum_Strain = 0.0, Sum_Strain2 = 0.0;
};
// Opens the .mic file of pattern p and phase k on unit 29 and writes its head.
void Write_Microstructure_Header(int p, int k);
// The averages of size and strain (profile function 7 only) and CLOSE 29.
void Write_Microstructure_Averages(int p, int k, const Microstructure_Sums& sums);

// ---- Reflection listings ----------------------------------------------------------------------

// The format of the Hkl = 4 reflection file, stated on its first line and used by its records.
const char* Hkl4_Format(bool vectors);
// The reflections of phase k that the reflection file of a profile-matching phase holds for
// pattern p: those of the first wavelength in the pattern's list. With none the file is not
// written, and the rewritten control file keeps the reflection file the run read.
int Phase_File_Reflection_Count(int p, int k);
// The listing of phase k's reflections among the `count` slots first_slot .. of pattern p (the
// phases may be interleaved: the reflection code names the phase) in .out and in the reflection
// files the pattern asks for; the R-factor sums are returned and stored.
void Write_Phase_Reflection_Listing(int p, int k, int first_slot, int count, Phase_R_Sums& sums,
                                    Microstructure_Sums& micro);

}  // namespace tarnvale
