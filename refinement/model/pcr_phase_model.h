// The phase side of the control-file model: the phase records, the atom table of all phases, the
// symmetry and magnetic description of each phase, the form-factor model records and the
// run-wide tables the phase readers fill, with the routines that put them back to their defaults.
//
// Numbering follows the refinement's own: a list of N slots holds N + 1 entries and is used 1..N
// (entry 0 unused unless a field says otherwise); a two-index table is a quellix::Table2 with
// slots from 0 on each axis (extents n1, n2; last indices Last1(), Last2()), used with 1-based
// indices, first index fastest, so that the column of one pattern (the last index) is
// contiguous. The 3-vectors and 3x3 matrices of the library (Vec3f, Mat3i ...) keep their own
// 0-based elements.
//
// Texts are held without trailing blanks and never longer than the length given with them in
// brackets (a blank text is the empty string); where the padding is visible (a warning quoting a
// label "as stored") the user pads with quellix::strings::Fit_Text.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "magnetic/magnetic_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "base/parameter_slots.h"
#include "base/run_dimensions.h"
#include "spacegroups/spg_types.h"
#include "system/one_based.h"
#include "model/pcr_codes.h"

namespace tarnvale {

using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;

// ---- Limits of the phase side (the model's own are in pcr_model.h and run_dimensions.h) ---------

inline constexpr int Max_Operators = Run_Dimensions_Type::N_EQ;           // 384 per phase
inline constexpr int Max_Rotation_Sets = Run_Dimensions_Type::NMAGM;      // 8 matrices per operator
inline constexpr int Max_Basis_Functions = Run_Dimensions_Type::NBASIS;   // 12
inline constexpr int Max_Irreps = Run_Dimensions_Type::NIREPS;            // 9, all phases together
inline constexpr int Max_Soft_Constraints = Run_Dimensions_Type::NCONST;  // 500 of each kind
inline constexpr int Max_Symmetry_Lines = 7680;                           // stored symmetry-block lines per phase
inline constexpr int Max_Command_Lines = 20;
inline constexpr int Max_Content_Entries = 30;  // CONTENT pairs (run-wide)
inline constexpr int Max_Domain_Sets = 3;
inline constexpr int Max_Domains = 24;              // per domain set, and the scale-form fraction slots
inline constexpr int Max_Bond_Valence_Ions = 30;    // cation and anion names each
inline constexpr int Max_Form_Factor_Records = 50;  // SASH records, and multipole records
inline constexpr int Max_SASH_Terms = 12;
inline constexpr int Max_Modulation_Waves = 6;      // wave j takes Atom_Par 7j+12 .. 7j+18
inline constexpr int Max_Propagation_Vectors = 12;  // read per phase
// Room of the propagation-vector tables: the vectors read and the opposite ones that the set-up
// appends for a phase whose Nvk was written negative. Vector numbers 0 .. this are valid.
inline constexpr int Max_Vector_Slots = 2 * Max_Propagation_Vectors;
inline constexpr int Max_Amplitude_Switches = 830;
inline constexpr int Default_PAR_Last_Used = 97;  // slots 98 on: TLS, mode amplitudes, special reflections
// The further parameters of a phase (Furth: TLS, mode amplitudes) fill the slots after 97.
inline constexpr int Max_Further_Parameters = PCR_Max_Profile_Parameters - Default_PAR_Last_Used;
inline constexpr int Max_Preferred_Axes = 5;
inline constexpr int Max_Selective_Size_Conditions = 9;
inline constexpr int Max_Shift_Conditions = 10;
inline constexpr int Min_Special_Reflection_Rows = 200;

template <class T>
using Per_Pattern = quellix::Slots<T, PCR_Max_Patterns>;
// The cell a, b, c, alpha, beta, gamma in slots 1..6.
using Cell_Slots = quellix::Slots<float, 6>;
// A direction h, k, l in slots 1..3 and its squared reciprocal length in slot 4.
using Axis_Slots = quellix::Slots<float, 4>;
// Population 1 and, in a chiral set, 2 of a magnetic domain (slots 1..2).
using Population_Slots = quellix::Slots<float, 2>;

// ---- Phase kind ------------------------------------------------------------------------------

// The kind of a phase, the integer Jbt of its phase line; the sign stays as written.
using Phase_Job_Code = int;
inline constexpr Phase_Job_Code Job_Nuclear = 0;
inline constexpr Phase_Job_Code Job_Magnetic = 1;            // and -1 (spherical components)
inline constexpr Phase_Job_Code Job_Profile_Matching = 2;    // and -2
inline constexpr Phase_Job_Code Job_Profile_From_Files = 3;  // and -3: reflections and F from files
inline constexpr Phase_Job_Code Job_Rigid_Bodies = 4;        // and -4
inline constexpr Phase_Job_Code Job_Conical_Spiral = 5;      // and -5
inline constexpr Phase_Job_Code Job_Symmetry_Modes = 6;      // -6: with magnetism in a magnetic group
inline constexpr Phase_Job_Code Job_Nuclear_Magnetic = 10;   // and -10
inline constexpr Phase_Job_Code Job_Modulated = 15;          // and -15

// ---- Magnetic domains ------------------------------------------------------------------------

// One set of magnetic domains filled by the MAGDOM or MAGDOMT commands of a phase.
struct MagDom_Set_Type {
  int N_Dom = 0;
  bool Dom_Chiral = false;       // populations come in pairs
  bool Dom_Twin = false;         // keyword TWIN on a MAGDOM line
  bool Dom_Trans_Given = false;  // the domains were given with translations (MAGDOMT)
  quellix::Slots<Mat3i, Max_Domains> Dom_Rot{};
  quellix::Slots<Vec3f, Max_Domains> Dom_Trans{};
  // Population 1 and, in a chiral set, 2 of each domain (elements 1..2).
  quellix::Slots<Population_Slots, Max_Domains> Dom_Pop{};
  quellix::Slots<Population_Slots, Max_Domains> Dom_Pop_Par{};  // parameter numbers, set later
  quellix::Slots<Population_Slots, Max_Domains> Dom_Pop_Code{};
};

// ---- Form-factor model records (shared by all phases of a file) --------------------------------

// A form factor of symmetry-adapted spherical harmonics (an atom of type "SASH").
struct SASH_Record {
  std::string SASH_Type;  // [4] "ylmp" or "klj"
  int N_Terms = 0;
  // Groups 1..12 of three integers: (l, m, p) for "ylmp"; (l, j) in the first two for "klj".
  quellix::Slots<std::array<int, 3>, Max_SASH_Terms> Indices{};
  // Orientation of the harmonics; the nine values of the file fill it column by column.
  Mat3f Rotation{};
};

// A multipolar or orbital magnetic form factor (atom types MULT, DIPO, QUAD, HXAP, DISP).
struct Multipole_Record {
  bool Neighbour_Frame = false;        // the local frame is given by neighbour atoms
  std::string Neighbour_Line;          // [80] the frame line: Ia, Ip and four atom labels
  quellix::Slots<int, 6> Exponents{};  // radial exponents 1..6
  float Local_Angle = 0.0f;
  Vec3f Local_Axis{};
  Mat3f Rotation{};  // computed by the run set-up
};

// ---- Symmetry and magnetic description of a phase -------------------------------------------------

// Basis functions of one representation for one operator: function b = 1..12, each a 3-vector.
using Basis_Function_Set = quellix::Slots<Vec3f, Max_Basis_Functions>;

struct Magnetic_Phase_Model {
  // What the phase header decides.
  bool Shubnikov_Input = false;  // the group is a magnetic space group given in the file
  bool Mag_Only = false;
  bool Mag_Merge = false;
  bool Eff_Moment = false;
  bool Save_Mag_Strf = false;
  int MagDom_Set = 0;  // 0..3: the domain set that the MAGDOM commands fill

  // The space-group line and the group built from it.
  std::string SpG_Symbol;  // [20]
  int SpG_Input_Kind = 0;  // 0 Hermann-Mauguin symbol, 1 Hall symbol, 2 operators
  int Mag_Below = 0;       // 1: the space-group line carries "Mag"
  // Lines 1..N_Mag_Group_Text [256 each]: the magnetic-group lines (the space-group line first)
  // or the lines of the symmetry block as read; entry 0 unused.
  quellix::Slot_Vector<std::string> Mag_Group_Text{0};
  int N_Mag_Group_Text = 0;
  quellix::spacegroups::Spg_Type SpG;
  quellix::magnetic::Magnetic_Space_Group_Type Mag_Group;

  // Counts of the symmetry block.
  int Nsym = 0;    // operators kept in Sym_Index / Sym_Trans
  int Cen = 0;     // 1 no centre to add, 2 a centre at the origin
  int Laue = 0;    // Laue class 1..14
  int DepMat = 0;  // displacement matrices per operator
  int MagMat = 0;  // magnetic matrices per operator (the number of representations with basis functions)
  int Ireps = 0;   // representations, negative for complex basis functions
  int N_Bas = 0;   // basis functions per representation
  quellix::Slots<int, Max_Basis_Functions> Ci_Imag{};  // 0 real, 1 imaginary coefficient

  // Kept operators 1..Nsym: signed number of the rotation in the point-operator table and translation.
  quellix::Slots<int, Max_Operators> Sym_Index{};
  quellix::Slots<Vec3f, Max_Operators> Sym_Trans{};
  // Matrix k of operator j (its position in the block): signed point-operator number and phase.
  quellix::Table2<int, 0, 0> MagMat_Index{Max_Rotation_Sets + 1, Max_Operators + 1};
  quellix::Table2<float, 0, 0> MagMat_Phase{Max_Rotation_Sets + 1, Max_Operators + 1};
  quellix::Table2<int, 0, 0> DepMat_Index{Max_Rotation_Sets + 1, Max_Operators + 1};
  quellix::Table2<float, 0, 0> DepMat_Phase{Max_Rotation_Sets + 1, Max_Operators + 1};
  // Time reversal +1 or -1 of operators 1..Nsym and, after them, of the centre.
  quellix::Slots<int, Max_Operators + 1> Time_Rev{};
  bool Time_Reversal_Given = false;  // the block's time-reversal line describes the magnetic symmetry

  float Lattice_Factor = 0.0f;  // multiplier of the structure factors
  int Lattice_Factor_Sq = 0;
  bool Sym_Fixed = false;  // the operators given were the complete list

  // Propagation vectors 1..Nvk (reciprocal-lattice units) and their codes.
  quellix::Slots<Vec3f, Max_Vector_Slots> Kvec{};
  quellix::Slots<Vec3f, Max_Vector_Slots> Kvec_Code{};
  // Parameter numbers of the decoded codes (whole numbers held as reals).
  quellix::Slots<Vec3f, Max_Vector_Slots> Kvec_Par{};
  // 1 for the vectors K equivalent to -K under the phase's lattice (2K a reciprocal-lattice
  // vector), set by the run set-up.
  quellix::Slots<int, Max_Vector_Slots> K_Equiv_Minus_K{};
  bool Chiral_Flag = false;
  // 1 for the vectors that a magnetic atom uses (1..), or that the modulation uses (0..).
  quellix::Slots<int, Max_Vector_Slots> Mag_K_Used{};
  quellix::Slots<int, Max_Vector_Slots> Mod_K_Used{};
};

// ---- Phase record ----------------------------------------------------------------------------

struct PCR_Phase_Type {
  // Phase lines.
  std::string Phase_Name;  // [164]
  int Nat = 0, Dis = 0, Ang = 0;
  Phase_Job_Code Jbt = 0;
  int Isy = 0, Str = 0, Furth = 0;
  float ATZ = 0.0f;
  int Nvk = 0;              // stored as a magnitude
  char Nvk_Negative = ' ';  // 'Y' when Nvk was written negative, else 'N'
  int More = 0;
  int Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Mom = 0, Ter = 0;
  int N_Domains = 0;

  // Commands.
  int Ncommands = 0;
  quellix::Slots<std::string, Max_Command_Lines> Command_Text;  // whole lines (keywords in 1..132)
  bool Has_Content = false;
  quellix::Slots<int, 3> NN_Grid{};  // grid divisions along a, b, c
  int Layer_Axis = 0;                // 0 none, 1 a, 2 b, 3 c
  int Layer_Order = 0;
  int Hkl_File_Phase = 1;  // phase number to look for in the phase's reflection files

  // Distance and bond-valence lines.
  float Max_dst = 2.5f;
  float Max_Ang = 0.0f;
  std::string BV_Calc;  // [3]
  int N_cations = 0, N_anions = 0;
  float Tolerance = 0.0f;
  quellix::Slots<std::string, Max_Bond_Valence_Ions> Cation_Name;  // [4]
  quellix::Slots<std::string, Max_Bond_Valence_Ions> Anion_Name;   // [4]

  Magnetic_Phase_Model Magnetic;

  // Per pattern (1..80).
  Per_Pattern<int> Contrib{}, Irf{}, Npr{}, Jtyp{}, Nsp_Ref{}, Ph_Shift{};
  Per_Pattern<float> DLIM{};  // the value of the phase's DLIM directives for each pattern
  Per_Pattern<float> Brind{}, Rmua{}, Rmub{}, Rmuc{};
  Per_Pattern<std::string> Hkl_File;  // [512]
  Per_Pattern<int> Num_ScaleFact{}, naxes{}, N_Int_steps{};
  // Preferred-orientation axis i (1..5) in pattern p: elements 1..3 the direction h, k, l, element
  // 4 its squared reciprocal length. Axis 1 is Pr1, Pr2, Pr3 of the phase line.
  quellix::Table2<Axis_Slots, 0, 0> Pref_hkl{Max_Preferred_Axes + 1, PCR_Max_Patterns + 1};
  // The direct cell a, b, c, alpha, beta, gamma (1..6) after the Laue-class constraints.
  quellix::Table2<float, 0, 0> Cell_Pattern{7, PCR_Max_Patterns + 1};

  // Parameter tables: slot k (1..1800) in pattern p (1..80): values, codes and, in PAR_Aux, the
  // parameter numbers of the decoded codes.
  // The tables take memory only for the slots and patterns a run writes.
  quellix::Zeroed_Table2<float, 0, 0> PAR{PCR_Max_Profile_Parameters + 1, PCR_Max_Patterns + 1};
  quellix::Zeroed_Table2<float, 0, 0> PAR_Code{PCR_Max_Profile_Parameters + 1, PCR_Max_Patterns + 1};
  quellix::Zeroed_Table2<float, 0, 0> PAR_Aux{PCR_Max_Profile_Parameters + 1, PCR_Max_Patterns + 1};
  // What the decoding of the codes finds: the phase contributes to no refined pattern; none of
  // its atom parameters is refined; the kind of its atom parameters (0..3: 1 betas or rigid
  // bodies, 2 an imaginary moment, 3 form-factor parameters).
  bool Phase_Without_Refined_Pattern = false;
  bool Phase_Without_Atom_Codes = false;
  int Atom_Parameter_Kind = 0;
  int PAR_Last_Used = Default_PAR_Last_Used;
  // Names [14] of the further parameters in slots 98 on: the TLS parameters of a rigid-body phase,
  // the amplitude labels (Amp_Label) of a symmetry-mode phase.
  quellix::Slot_Vector<std::string> Furth_Name{PCR_Max_Profile_Parameters - Default_PAR_Last_Used};

  // Cell and microstructure models.
  std::string Cell_Info;  // [80] the remark after the cell values of the first pattern
  quellix::metrics::Cell_Type Phase_Cell;
  bool Phase_Cell_Set = false;
  int Strain_Model = 0, Size_Model = 0, Ext_Model = 0, ModS = 0;
  // Directions (elements 1..3) with their squared reciprocal length (element 4).
  Axis_Slots Platelet_Vector{}, Axial_Vector{}, Shift_Axis{};
  quellix::Table2<int, 0, 0> Hkl_Cond{4, Max_Selective_Size_Conditions + 1};
  quellix::Table2<float, 0, 0> SelSize_Coeff{6, Max_Selective_Size_Conditions + 1};
  int SelSize_Free = 0;
  quellix::Table2<int, 0, 0> Shift_Cond{6, Max_Shift_Conditions + 1};

  // Lower and upper limits (1..6: a, b, c, alpha, beta, gamma) that the set-up builds for the
  // cell of the phase, and whether it built them; the writer gives them to the limited cell
  // parameters.
  Cell_Slots Cell_Limit_Low{}, Cell_Limit_High{};
  bool Cell_Limits_Set = false;
  // Conversions the set-up makes for the run and the written file undoes: the coordinate along
  // the layer axis held as a fraction (the file gives angstroms), the angles of a rigid-body
  // phase held in radians (the file gives degrees where DEG is on).
  bool Layer_Coordinates_Scaled = false;
  bool Rigid_Angles_In_Radians = false;

  // Atoms: the multiple-cell transformation of the phase.
  Mat3f Cell_Transformation{};
  Vec3f Cell_Origin{};

  // Symmetry-mode description.
  int N_vector_modes = 0, N_magnetic_modes = 0, N_scalar_modes = 0;
  int N_Amplitudes = 0, N_Mag_Amplitudes = 0, N_Occ_Amplitudes = 0;
  quellix::Slots<int, Max_Amplitude_Switches> Amp_State{};
  float Max_Amplitude = 2.0f;
  bool Max_Amplitude_Given = false;
  float Max_Mag_Amplitude = 2.0f;
  bool Max_Mag_Amplitude_Given = false;
  bool Mag_Amp_Refined = false, Occ_Amp_Refined = false;

  // Soft constraints 1..Dis, 1..Ang, 1..Mom.
  quellix::Table2<std::string, 0, 0> Dist_Label{3, Max_Soft_Constraints + 1};  // [6]
  quellix::Slot_Vector<int> Dist_Symop{Max_Soft_Constraints};
  quellix::Slot_Vector<Vec3f> Dist_Trans{Max_Soft_Constraints};
  quellix::Slot_Vector<float> Dist_Value{Max_Soft_Constraints};
  quellix::Slot_Vector<float> Dist_Sigma{Max_Soft_Constraints};
  quellix::Table2<int, 0, 0> Dist_Atom{3, Max_Soft_Constraints + 1};
  quellix::Table2<std::string, 0, 0> Ang_Label{4, Max_Soft_Constraints + 1};  // [6]
  quellix::Table2<int, 0, 0> Ang_Symop{3, Max_Soft_Constraints + 1};
  quellix::Table2<Vec3f, 0, 0> Ang_Trans{3, Max_Soft_Constraints + 1};
  quellix::Slot_Vector<float> Ang_Value{Max_Soft_Constraints};
  quellix::Slot_Vector<float> Ang_Sigma{Max_Soft_Constraints};
  quellix::Table2<int, 0, 0> Ang_Atom{4, Max_Soft_Constraints + 1};
  quellix::Slot_Vector<std::string> Mom_Label{Max_Soft_Constraints};  // [6]
  quellix::Slot_Vector<float> Mom_Value{Max_Soft_Constraints};
  quellix::Slot_Vector<float> Mom_Sigma{Max_Soft_Constraints};
};

// ---- Atom record -------------------------------------------------------------------------------

// The slots of an atom's parameter table (Atom_Par, and alike its Atom_Codes and Atom_Aux and the
// per-slot values, shifts and deviations of a cycle), named as the listings name the parameters.
// A slot's meaning can depend on the phase: slot 6 is Rx of a magnetic phase, C1 of a phase of
// basis functions, Mr of a helix and, in a rigid-body phase, the first connectivity entry of a
// molecule atom. All names of one slot are enumerators of the same value; write the name that the
// code at hand means.
namespace apar {

enum Slot : int {
  X = 1,
  Y = 2,
  Z = 3,
  Biso = 4,
  Occ = 5,
  // Slots 6..11: the moment, real and imaginary components along the axes (Cartesian) ...
  Rx = 6,
  Ry = 7,
  Rz = 8,
  Ix = 9,
  Iy = 10,
  Iz = 11,
  // ... or spherical (modulus and angles of the real and of the imaginary part).
  Rmom = 6,
  RPhi = 7,
  RThet = 8,
  Imon = 9,
  IPhi = 10,
  IThet = 11,
  // A helix: the real and imaginary moduli and the angles of its axis and plane.
  Mr = 6,
  Mi = 7,
  HChi = 8,
  HPhi = 9,
  HThet = 10,
  // A conical spiral: the phase of the moment and the angles of the cone's axis.
  Cone_Mphas = 8,
  PhCon = 9,
  ThCon = 10,
  // The coefficients of the basis functions, C1..C6 in slots 6..11, C7..C9 in 13..15.
  C1 = 6,
  C2 = 7,
  C3 = 8,
  C4 = 9,
  C5 = 10,
  C6 = 11,
  C7 = 13,
  C8 = 14,
  C9 = 15,
  Mphas = 12,           // the magnetic phase of the moment
  Mode_Spherical = 12,  // a phase of symmetry modes: above 1 when its moments are modulus and angles
  // Anisotropic displacement: the betas.
  bet11 = 13,
  bet22 = 14,
  bet33 = 15,
  bet12 = 16,
  bet13 = 17,
  bet23 = 18,
  // A rigid-body phase: P6 of a group's first atom packs its reference code (on a free atom it
  // holds N_t); a further atom of a molecule holds its three connectivity entries in slots 6..8.
  // Then the orientation of a first atom (ThRGB, PhRGB, ChRGB), the internal coordinates, the
  // group's centre and P16, which packs its reference atoms.
  P6 = 6,
  Free_Uij = 7,         // a free atom: 1 when its six betas are given as Uij
  Free_List_Betas = 8,  // a free atom: below 0 when its betas are listed
  Connectivity_1 = 6,
  Connectivity_2 = 7,
  Connectivity_3 = 8,
  ThRGB = 7,
  PhRGB = 8,
  Dm_In = 9,
  TheIn = 10,
  PhiIn = 11,
  X_RGB = 12,
  Y_RGB = 13,
  Z_RGB = 14,
  ChRGB = 15,
  P16 = 16,
  FF1 = 19,  // the first form-factor parameter (FF1, FF2 ...)
};

inline constexpr int Moment_Count = 6;     // Rx .. Iz
inline constexpr int Beta_Count = 6;       // bet11 .. bet23
inline constexpr int Wave_Slot_Count = 7;  // the slots of one modulation wave

// Basis-function coefficient n (1..9): C1..C6 in slots 6..11, C7..C9 in 13..15.
constexpr int C(int n) { return n <= 6 ? C1 - 1 + n : C7 - 7 + n; }
// Form-factor parameter j (FF j, j >= 1).
constexpr int FF(int j) { return FF1 - 1 + j; }
// Modulation wave w (1..Max_Modulation_Waves) takes Wave_Slot_Count slots from FF1 on: the cosine
// terms along x, y, z, the sine terms, then its phase.
constexpr int Wave_First(int w) { return FF1 + Wave_Slot_Count * (w - 1); }
constexpr int Wave_Cos(int w) { return Wave_First(w); }
constexpr int Wave_Sin(int w) { return Wave_First(w) + 3; }
constexpr int Wave_Phase(int w) { return Wave_First(w) + 6; }

}  // namespace apar

struct PCR_Atom_Type {
  std::string Atom;  // [6] label
  std::string Typ;   // [4] scattering type
  int Mag = 0;       // magnetic-atom indicator; KIND in a rigid-body phase
  int Vek = 0;       // propagation vector of the moment; DEG in a rigid-body phase
  int In = 0, Fin = 0;
  int N_t = 0;  // kind of the further lines
  int Spc = 0;  // species, or the number of the atom's form-factor model record
  int Nki = 0;  // modulation waves
  quellix::Slots<int, Max_Modulation_Waves> Dep{}, Dvek{};
  std::string Comment;  // [80] from the "#" of the first line
  quellix::Slots<float, PCR_Max_Atom_Parameters> Atom_Par{};
  quellix::Slots<float, PCR_Max_Atom_Parameters> Atom_Codes{};
  quellix::Slots<float, PCR_Max_Atom_Parameters> Atom_Aux{};  // parameter numbers of the decoded codes
};

// ---- Symmetry-mode tables (shared by the phases: rows from phase 1, one column per phase) --------

struct Vector_Mode_Type {
  int Nm = 0;
  std::string Atm;    // [6]
  std::string Irrep;  // [12]
  float Coeff = 0.0f;
  float Vx = 0.0f, Vy = 0.0f, Vz = 0.0f;
};

struct Magnetic_Mode_Type {
  int Nm = 0;
  std::string Atm;    // [6]
  std::string Irrep;  // [12]
  float Coeff = 0.0f;
  float Mx = 0.0f, My = 0.0f, Mz = 0.0f;
};

struct Scalar_Mode_Type {
  int No = 0;
  std::string Atm;    // [6]
  std::string Irrep;  // [12]
  float Occ_funct = 0.0f;
};

// ---- Special reflections ----------------------------------------------------------------------

// h, k, l and the propagation-vector number of special reflection r of phase ph in pattern p. The
// table is made once per process, at the first phase that has special reflections, with the rows
// that phase needs (at least 200) for every phase and pattern of the model, and keeps that shape.
// (r, ph, p): rows 1..n1, phases 1..n2, patterns 1..n3; the table exists when it has entries.
using Special_Reflection_Table = quellix::Table3<std::array<int, 4>>;

// ---- Settings read after the last phase ------------------------------------------------------------

inline constexpr int Max_Linear_Restraints = Run_Dimensions_Type::N_LINC;  // 30
inline constexpr int Max_Restraint_Terms = 10;
inline constexpr int Max_Real_Imag_Switches = 12;

// The settings of the job that Cry selects, and the general linear restraints (NLI of them).
struct PCR_Run_Settings_Type {
  // Monte Carlo search (Cry 2) and simulated annealing (Cry 3).
  int NCyclM = 0;  // also Nconfg, the configurations of a Monte Carlo search (one field)
  int Nsolu = 0, Num_Ref = 0, Nscalef = 0, NAlgor = 0;
  float T_ini = 0.0f, Anneal = 0.0f;
  float Accept = 0.0f;  // kept positive
  bool Accept_Negative = false;
  int NumTemps = 0, NumThCyc = 0, InitConf = 0;
  quellix::Slots<int, 8> Seed_Random{};
  int ISwap = 0;
  int Var_Real_Imag = 0;
  quellix::Slots<int, Max_Real_Imag_Switches> Real_Imag_Switch{};
  // Single-crystal calculation (Cry 4).
  float SX_Lambda = 0.0f;
  int itypd = 0, ipow = 0;
  float Polarp = 0.0f, Polarm = 0.0f;
  Mat3f UB_matrix{};
  bool UB_Given = false;
  // The step (as signed as given) and the boundary code of limit line i (1..Nre) as the file
  // gave them (slot 0 unused): a refinement's cycles keep their shifts and normal equations in
  // the run arrays the reader puts them in, and its rewrite gives back these.
  std::vector<float> Limit_Step_Given;
  std::vector<int> Limit_Bound_Given;
  // Linear restraint i (1..NLI): name [8], terms, target and sigma; term j: coefficient, parameter.
  quellix::Slots<std::string, Max_Linear_Restraints> LR_Name;
  quellix::Slots<int, Max_Linear_Restraints> LR_Ncoef{};
  quellix::Slots<float, Max_Linear_Restraints> LR_Value{}, LR_Sigma{};
  quellix::Table2<float, 0, 0> LR_Coef{Max_Restraint_Terms + 1, Max_Linear_Restraints + 1};
  quellix::Table2<int, 0, 0> LR_Par{Max_Restraint_Terms + 1, Max_Linear_Restraints + 1};
};

// ---- The instances ---------------------------------------------------------------------------

// The phases 1..Nph and the atom table of all phases.
using PCR_Phase_List = quellix::Slots<PCR_Phase_Type, PCR_Max_Phases>;
using PCR_Atom_List = quellix::Slots<PCR_Atom_Type, PCR_Max_Atoms>;
inline PCR_Phase_List PCR_Phases;
inline PCR_Atom_List PCR_Atoms;

inline PCR_Run_Settings_Type PCR_Settings;

// The SASH and multipole form-factor records, entries 1..N_SASH and 1..N_Multipole.
struct Form_Factor_Records_Type {
  quellix::Slots<SASH_Record, Max_Form_Factor_Records> SASH_Records;
  int N_SASH = 0;
  quellix::Slots<Multipole_Record, Max_Form_Factor_Records> Multipole_Records;
  int N_Multipole = 0;
};

inline Form_Factor_Records_Type Form_Factor_Records;

// The magnetic domain sets, and whether some phase has magnetic domains (the flags of soft
// constraints and integrated intensities are PCR.Any_Soft_Constraints and PCR.Any_Irf4).
struct Magnetic_Domains_Type {
  quellix::Slots<MagDom_Set_Type, Max_Domain_Sets> Sets;
  bool Any = false;
};

inline Magnetic_Domains_Type Magnetic_Domains;

// CONTENT of the phases: element symbols [2], counts and atomic numbers, entries 1..N_Entries.
struct Phase_Contents_Type {
  quellix::Slots<std::string, Max_Content_Entries> Symbol;
  quellix::Slots<int, Max_Content_Entries> Count{};
  quellix::Slots<int, Max_Content_Entries> Z{};
  int N_Entries = 0;
};

inline Phase_Contents_Type Phase_Contents;

// Basis functions of representation r (1..9, over all phases) for operator j (1..384).
struct Irrep_Basis_Type {
  quellix::Table2<Basis_Function_Set, 0, 0> Bas_Real =
      quellix::Table2<Basis_Function_Set, 0, 0>(Max_Irreps + 1, Max_Operators + 1);
  quellix::Table2<Basis_Function_Set, 0, 0> Bas_Imag =
      quellix::Table2<Basis_Function_Set, 0, 0>(Max_Irreps + 1, Max_Operators + 1);
  int N_Irreps_Total = 0;
};

inline Irrep_Basis_Type Irrep_Basis;

// Mode tables: entry (row, phase); made when phase 1 is read with the rows phase 1 needs.
struct Mode_Tables_Type {
  quellix::Table2<Vector_Mode_Type, 0, 0> Vector_Modes;
  quellix::Table2<Magnetic_Mode_Type, 0, 0> Magnetic_Modes;
  quellix::Table2<Scalar_Mode_Type, 0, 0> Scalar_Modes;
  bool Sym_Modes_Used = false;
  bool Occ_Modes_Used = false;
};

inline Mode_Tables_Type Mode_Tables;

inline Special_Reflection_Table Sp_Ref_Hkl;

// The last cell processed at the end of a phase's pattern block and the coefficients of its
// reciprocal quadratic form 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk: A, F, E in row 0,
// B, D in row 1, C in row 2, the lower triangle 0.
struct Work_Cell_Type {
  Cell_Slots Cell{};
  Mat3f Recip_Coeff{};
};

inline Work_Cell_Type Work_Cell;

// Accessors in the form the refinement writes them: PAR(ph, k, p).
inline float& PAR(int ph, int k, int p) { return PCR_Phases[ph].PAR(k, p); }
inline float& PAR_Code(int ph, int k, int p) { return PCR_Phases[ph].PAR_Code(k, p); }
inline float& PAR_Aux(int ph, int k, int p) { return PCR_Phases[ph].PAR_Aux(k, p); }
// The preferred-orientation direction of the phase line, axis 1 of Pref_hkl.
inline float& Pr1(int ph, int p) { return PCR_Phases[ph].Pref_hkl(1, p)[1]; }
inline float& Pr2(int ph, int p) { return PCR_Phases[ph].Pref_hkl(1, p)[2]; }
inline float& Pr3(int ph, int p) { return PCR_Phases[ph].Pref_hkl(1, p)[3]; }

// Number of the first atom of phase ph in PCR_Atoms, less one: Nat of the phases before it.
int Atom_Offset(int ph);

// Lattice letter (P, A, B, C, I, R, F or Z) of a phase: the lattice type of its group record,
// else the letter of the record's lattice symbol (which may carry a sign, "-P"), else the first
// letter of the symbol text after blanks and minus signs; P when none is given. The symbol text
// alone is no guide: a Hall symbol reads "HALL -I 4 2".
char Phase_Lattice_Letter(const Magnetic_Phase_Model& m);

// ---- Defaults ----------------------------------------------------------------------------------
// The control-file defaults reset the phase side through these, in this order: the last-used slot
// of every phase and the form-factor records first, then the phase-and-magnetic block, the phase
// extras, the tables and the last block. Reset_Phase_Model runs all of them.

void Reset_PAR_Last_Used();
void Reset_Form_Factor_Records();
// Phase lines, commands, symmetry and magnetic description, symmetry modes, the run-wide
// magnetic, content and mode tables.
void Reset_Phase_Magnetic_Block();
// Propagation vectors, scale and domain data, soft constraints, bond-valence data, special
// reflections (the table is cleared, not released), TLS names, the per-pattern contribution data,
// microstructure models, the run-wide flags of the phases and the settings read after them.
void Reset_Phase_Extras_Block();
// The atom table and the parameter tables PAR, PAR_Code, PAR_Aux (with the starting profile of
// phase 1 in pattern 1) and the large text tables of the phases.
void Reset_Phase_Tables_Block();
// The starting profile of the first phase in the first pattern: scale, U, V, W and X.
void Set_Starting_Profile();
// The work cell, the reciprocal coefficients and the constrained cells of every phase.
void Reset_Phase_Last_Block();
void Reset_Phase_Model();

}  // namespace tarnvale
