// Names of the control file's switch codes, one group per field. Each field keeps the integer
// the file holds; the names say what each value means, so that a test reads
// `pat.Uni == Uni_Laue` rather than `pat.Uni == 10`. Where the sign of a code selects a
// variant, the negative value is written as the negated name (`ph.Jbt == -Jbt_Modes`). Values
// without a name here are counts, limits or codes compared too rarely to need one.
#pragma once

#include "structures/pcr_switch_codes.h"

namespace tarnvale {

// Job, Npr and Ilo, which the indexing program writes too, are the library's.
using namespace quellix::structures::pcr_codes;

// Uni, the abscissa of a pattern (line "!Job Npr ... Cry Uni Cor ...", one value per pattern).
inline constexpr int Uni_Angle = 0;   // scattering angle 2theta in degrees, with a wavelength
inline constexpr int Uni_TOF = 1;     // time of flight in microseconds
inline constexpr int Uni_Energy = 2;  // energy-dispersive, in keV
inline constexpr int Uni_Laue = 10;   // Laue or monochromatic single-crystal intensities

// Jbt, the kind of a phase (line "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy ..." of each phase).
// A negative value keeps the kind and selects a variant of it, such as moments given as
// modulus and angles (-1, -10, -15), F^2 read instead of integrated intensities (-2, -3), or
// magnetic modes beside the structural ones (-6).
inline constexpr int Jbt_Crystal = 0;                 // crystal structure
inline constexpr int Jbt_Magnetic = 1;                // magnetic structure
inline constexpr int Jbt_Profile_Fixed_Scale = 2;     // profile matching with a fixed scale
inline constexpr int Jbt_Profile_Variable_Scale = 3;  // profile matching with a refined scale
inline constexpr int Jbt_Rigid_Bodies = 4;            // free atoms and rigid groups
inline constexpr int Jbt_Conical = 5;                 // magnetic moments on cones
inline constexpr int Jbt_Modes = 6;                   // parent structure and symmetry modes
inline constexpr int Jbt_Nuclear_Magnetic = 10;       // nuclear and magnetic structure together
inline constexpr int Jbt_Modulated = 15;              // commensurately modulated structure

// Cry, the kind of run (same line as Uni, one value for the run); the magnitude is compared,
// and a positive value makes pattern 1 an integrated-intensity pattern.
inline constexpr int Cry_Profile = 0;         // least-squares refinement of patterns
inline constexpr int Cry_Integrated = 1;      // integrated intensities
inline constexpr int Cry_Monte_Carlo = 2;     // Monte-Carlo search
inline constexpr int Cry_Annealing = 3;       // simulated annealing
inline constexpr int Cry_All_Integrated = 4;  // every phase in the integrated form

// Nba, the background of a pattern (same line as Uni), as written with its sign; the model
// keeps the magnitude in Nba and the sign in Nba_Sign. 2 or more: that many points with linear
// interpolation; -6 or less: that many points with cubic splines.
inline constexpr int Nba_File = 1;             // read from a file and transformed
inline constexpr int Nba_Polynomial = 0;       // polynomial of 6th degree
inline constexpr int Nba_Debye = -1;           // Debye-like terms and polynomial of 6th degree
inline constexpr int Nba_Fourier_Filter = -2;  // Fourier filtering
inline constexpr int Nba_Polynomial_9 = -3;    // polynomial of 9th degree and 1/T terms
inline constexpr int Nba_Cosine_Series = -4;   // Fourier cosine series
inline constexpr int Nba_Chebychev = -5;       // Chebychev polynomials

// Irf, where the reflections of a phase come from in a pattern (line "!Nat ... Jbt Irf Isy ...",
// or the contribution line of the phase in each pattern).
inline constexpr int Irf_Generated = 0;              // generated from the cell and the group
inline constexpr int Irf_Generated_Satellites = -1;  // the same for a phase with propagation vectors
inline constexpr int Irf_List = 1;                   // a reflection file: h k l mult (and the phase)
inline constexpr int Irf_List_F = 2;                 // the same with an intensity, or F for Jbt < 0
inline constexpr int Irf_List_AB = 3;                // the same with partial structure factors A, B
// The phase's integrated intensities or flipping ratios are the observations; -4: with partial
// structure factors read from a file.
inline constexpr int Irf_Integrated = 4;

// Isy, how the symmetry of a phase is given (same line as Irf).
inline constexpr int Isy_Symbol = 0;            // the space-group symbol
inline constexpr int Isy_Operators = 1;         // operator lines; -1 magnetic operator lines
inline constexpr int Isy_Shubnikov = 2;         // the operators of a Shubnikov group
inline constexpr int Isy_Basis_Functions = -2;  // irreducible representations and basis functions

// Nor, the preferred-orientation function of a pattern (line "!Job Npr ... Nor ...").
inline constexpr int Nor_Exponential = 0;         // G2 + (1 - G2) exp(G1 alpha^2)
inline constexpr int Nor_March_Dollase = 1;       // modified March-Dollase
inline constexpr int Nor_Multi_Axial = 2;         // multi-axial March-Dollase
inline constexpr int Nor_Multi_Axial_Wright = 3;  // multi-axial March-Dollase-Wright

// Iwg, the weights of a pattern's points (same line as Nor).
inline constexpr int Iwg_Variance = 0;        // 1/variance
inline constexpr int Iwg_Max_Likelihood = 1;  // maximum likelihood
inline constexpr int Iwg_Unit = 2;            // unit weights
inline constexpr int Iwg_Coefficients = 3;    // the coefficients of a WGHT line

// Rpa, the results files of the run (output-switch line "!... Rpa Sym ...", one value for the
// run). Positive values write the results file .rpa; negative ones CIF files or the sequential
// results file .seq. The reader of a sequential run turns 0 into -2 and -1 into -4; a control
// file written back holds -2 for -3 and -5, so that the next run of a series appends.
inline constexpr int Rpa_None = 0;                  // no results file
inline constexpr int Rpa_Results = 1;               // the .rpa results file
inline constexpr int Rpa_Results_And_Sav = 2;       // the same, the plot range and the .sav file
inline constexpr int Rpa_CIF = -1;                  // CIF files of the structures and instruments
inline constexpr int Rpa_Sequence_Append = -2;      // a block appended to the .seq file
inline constexpr int Rpa_Sequence_New = -3;         // the .seq file started afresh
inline constexpr int Rpa_Sequence_Append_CIF = -4;  // appended to the .seq file, and CIF files
inline constexpr int Rpa_Sequence_New_CIF = -5;     // the .seq file started afresh, and CIF files

// Prf, the plot file of a pattern's profile (same line as Rpa, one value per pattern).
inline constexpr int Prf_None = 0;
inline constexpr int Prf_Eight_Columns = 1;  // .prf of eight columns
inline constexpr int Prf_Igor = 2;           // .prf as an Igor text file of waves
// .prf as the suite's plotter reads it; -3 (-Prf_Plotter): the reflections on the lines of the
// points, the form an eight-column request becomes when the points are not equally spaced.
inline constexpr int Prf_Plotter = 3;
inline constexpr int Prf_PL_Without_Excluded = 4;  // .pl1/.pl2, the excluded regions set to zero
inline constexpr int Prf_PL_Counts = 5;            // .pl1/.pl2 of integer counts
inline constexpr int Prf_PL_Reals = 6;             // .pl1/.pl2 of real intensities
inline constexpr int Prf_Grace = 7;                // a Grace project .agr

// Str, the microstructure formulation of a phase (line "!Nat Dis Ang ... Jbt Isy Str ..."). It
// chooses the size and strain families; Size-Model and Strain-Model of each pattern block then
// choose the member, mostly by Laue class.
// Strain from the profile line's Str1..Str3 (slots 18-20); Strain-Model 7 adds an axis, 9 and
// above five further parameters.
inline constexpr int Str_Profile_Strain = 0;
// Strain as the generalised quartic S_hkl form of the Laue class given by Strain-Model (slots from
// 18; Strain-Model 0: twelve general strain parameters). -1 (-Str_Quartic_Strain): the same with a
// quadratic-form size (slots 51-56) beside it.
inline constexpr int Str_Quartic_Strain = 1;
inline constexpr int Str_Quadratic_Size = 2;  // size as a quadratic form in h, k, l (slots 51-56)
// The quadratic-form size together with twelve additional strain parameters (slots 21-32).
inline constexpr int Str_Quadratic_Size_General_Strain = 3;
// Strain as spherical harmonics of the Laue class given by Strain-Model (slots from 18).
inline constexpr int Str_Harmonic_Strain = 4;

// Fou, the Fourier-reflection file of a pattern (.fou; .msf for maximum entropy). A negative value
// asks for a difference synthesis. The values that choose a companion program's input mean the
// same in every writer:
inline constexpr int Fou_None = 0;
inline constexpr int Fou_SHELX = 2;            // with the SHELX .ins file
inline constexpr int Fou_Merged = 5;           // single crystal: the file merged after the last phase
inline constexpr int Fou_Maximum_Entropy = 6;  // with the maximum-entropy files
inline constexpr int Fou_Superflip = 7;        // with the Superflip and EDMA inputs
// The columns of each line differ between the powder and the single-crystal writers, so each
// writer has its own names for its layouts (magnitude of Fou):
//   value  powder pattern                       single crystal
//   1      h k l Fobs sigma(F) A B              h k l Fc phi Fo sigma
//   2      h k l Fobs^2 sigma(F^2)              h k l Fo sigma
//   3      h k l A B Fobs sin(theta)/lambda     h k l A B Fo sin(theta)/lambda
//   4      h k l Fobs Fcalc phi                 h k l Fo Fc phi
//   5      (no lines)                           h k l Fc phi Fo sigma sin(theta)/lambda
//   6      h k l Fobs A B                       h k l Fo cos(phi) [Fo sin(phi)] sigma; -6 the difference
//   7      as 2                                 (no lines)
inline constexpr int Powder_Fou_F_Sigma_AB = 1;
inline constexpr int Powder_Fou_AB_F_Stl = 3;
inline constexpr int Powder_Fou_F_Fc_Phi = 4;
inline constexpr int Single_Crystal_Fou_Fc_Phi_Fo_Sigma = 1;
inline constexpr int Single_Crystal_Fou_AB_Fo_Stl = 3;
inline constexpr int Single_Crystal_Fou_Fo_Fc_Phi = 4;

// Hkl, the reflection file of a pattern (.hkl), or 10: the magnetic-domain contributions.
inline constexpr int Hkl_None = 0;
inline constexpr int Hkl_Magnetic_Domains = 10;
// The powder writer's layouts (one line per reflection):
inline constexpr int Powder_Hkl_List =
    1;  // refined: code h k l mult d 2T HW Iobs Icalc; calculated: h k l mult I F 2T d Q
// h k l mult sin(theta)/lambda 2T FWHM F2 Iobs; -2 (-Powder_Hkl_F2): h k l FWHM F2
inline constexpr int Powder_Hkl_F2 = 2;
inline constexpr int Powder_Hkl_Complex_F = 3;     // h k l mult Freal Fimag 2T intensity code (also -3)
inline constexpr int Powder_Hkl_Observations = 4;  // h k l [ivk] Iobs sigma 1 0 0 0, under its own format line
inline constexpr int Powder_Hkl_F_Q_F2 = 5;        // h k l [ivk] mult F 2T d Q F^2
// The single-crystal writer's: the block of flipping ratios of each phase.
inline constexpr int Single_Crystal_Hkl_Flipping_Ratios = 2;

}  // namespace tarnvale
