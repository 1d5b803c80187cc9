// The irreducible-representation program Wendral: the run's shared state, the main routine and
// the input reader.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "reflections/propagation_vector.h"
#include "spacegroups/spg_types.h"
#include "system/one_based.h"

namespace wendral {

// Design limits of the tables.
inline constexpr int Max_Ops = 48;
inline constexpr int Max_Irreps = 24;
inline constexpr int Max_Irrep_Dim = 48;
inline constexpr int Max_Sites = 250;
inline constexpr int Max_Site_Atoms = 48;
inline constexpr int Max_Line_Length = 2530;

// Units of the input file, the listing and the block file for the refinement control file.
inline constexpr int Input_Unit = 1;
inline constexpr int Listing_Unit = 2;
inline constexpr int Block_Unit = 4;

// An orderly end of the run with an exit status; thrown by the routines, caught by the main
// routine, which closes the files and returns the status.
struct Run_Stop {
  int status;
};

// The state of one run, shared by every routine of the program. Arrays are 1-based (entry 0
// unused) as the listings number operators, irreps and sites.
struct Wendral_State {
  std::string File_Code, Input_File_Name, Listing_File_Name, Block_File_Name;
  std::string Title, Spg_Symbol, Generator_List;
  bool Long_Output = true;
  bool Spgr_Given = false, Generators_Given = false, Kvec_Given = false, Basir_Given = false;
  bool Sites_Given = false, Too_Many_Sites = false;
  bool Irreps_Read = false, Full_Group_Irreps = false, Extended_Group_Irreps = false;
  int Polar_Vectors = 1;
  bool Cell_Mode = false;

  quellix::Vec3f Kvec{};
  std::string K_Label;
  bool K_Equiv_Minus_K = false;
  quellix::spacegroups::Spg_Type Space_Group;
  quellix::reflections::Group_K_Type Group_K;
  char Lattice_Symbol = ' ';

  int Num_Ops = 0, Num_Irreps = 0;
  quellix::Slots<int, Max_Irreps> Irrep_Dim{};
  quellix::Slots<quellix::Mat3i, Max_Ops> Op_Rot{};
  quellix::Slots<quellix::Vec3f, Max_Ops> Op_Trans{};
  quellix::Slots<std::string, Max_Ops> Op_Label, Op_Text;
  quellix::Slots<float, Max_Ops> Phase_Factor{};
  quellix::Slots<int, Max_Ops> Op_Determinant{};
  // Characters (irrep, operator) and the matrix elements' moduli and phases in turns (row,
  // column, irrep, operator); Reset_State sizes them to the design limits.
  quellix::Table2<float> Irrep_Char_Re, Irrep_Char_Im;
  quellix::Table4<float> Irrep_Amp, Irrep_Phase;

  // Standard form of the operators (Standardise_And_List_Irreps): Seitz and international
  // symbols, and the phase constants of the irrep matrices with their symbols.
  quellix::Slots<std::string, Max_Ops> Seitz_Symbol, Int_Symbol;
  std::vector<float> Phase_Constants;
  std::vector<std::string> Phase_Symbols;

  int Num_Sites = 0;
  quellix::Slots<int, Max_Sites> Site_Num_Atoms{};
  // The atoms of each site (atom, site): position, label, generating operator and its text.
  quellix::Table2<std::string> Site_Atom_Label, Site_Atom_Generator, Site_Atom_Symm;
  quellix::Table2<quellix::Vec3f> Site_Atom_Pos;
};

// Nearest integer, halves away from zero; values beyond the integer range (from amplitudes read
// from a file) are held at its ends.
inline int Nint(double x) {
  const double r = x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
  if (!(r > -2147483647.0)) return r < 0 ? -2147483647 : 0;
  return r > 2147483647.0 ? 2147483647 : static_cast<int>(r);
}

// The text with all its blanks removed (the library's Remove_Blanks keeps the length).
inline std::string Without_Blanks(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != ' ') out += c;
  return out;
}

// A message on the console and in the listing, then the end of the run with status 1.
[[noreturn]] void Stop_Run(std::string_view message);

// The representation of the last site analysed: per operator g and atom i (1-based) the
// matrix acting on the atomic vectors, the characters, the image atom, the returning vector
// and its phase k·τ in turns; the multiplicities of the irreps in GAMMA and in the
// permutation representation.
struct Site_Representation_Type {
  quellix::Slots<quellix::Mat3i, Max_Ops> Vector_Rep_Matrix{};
  quellix::Slots<float, Max_Ops> Char_Vector{}, Char_Perm_Re{}, Char_Perm_Im{};
  quellix::Slots<quellix::Slots<int, Max_Site_Atoms>, Max_Ops> Atom_Image{};
  quellix::Slots<quellix::Slots<quellix::Vec3f, Max_Site_Atoms>, Max_Ops> Returning_Vector{};
  quellix::Slots<quellix::Slots<float, Max_Site_Atoms>, Max_Ops> Atom_Phase{};
  quellix::Slots<char, Max_Site_Atoms> Phase_Sign{};
  quellix::Slots<int, Max_Irreps> N_nu{}, N_nu_Perm{};
};
extern Site_Representation_Type Site_Rep;

// The run's state; Reset_State gives it its start values and sizes its tables.
extern Wendral_State State;
void Reset_State();

// The input file's name and the code of the listing and block files from the code or file name
// given: the text is cut before its first "!"; a file name with an extension names the input
// file and the code is the name less that extension (a "." of a directory is no extension);
// otherwise code.xtd when it exists, else code.smb. Sets File_Code and Input_File_Name.
void Resolve_Input_File(std::string_view given);

// Snaps each component of k within 0.001 of 1/2, 1/3, 2/3, 1/4, 3/4, 1/6, 5/6, 1/8, 3/8, 5/8 or
// 7/8 (in absolute value) to that fraction, keeping its sign.
void Snap_Kvec(quellix::Vec3f& k);

// Reads the whole input file (open on Input_Unit, `n` lines) and interprets its keywords in
// order, writing what it understood to the listing. Throws Run_Stop on input errors.
void Read_Input_File(int n);

// Builds the space group from the symbol and lists the irreps block read from the input.
void List_Read_Irreps(int unit, const quellix::Vec3f& k, std::string_view label, std::string_view symbol,
                      const std::vector<std::string>& lines);

// Brings the operators to their standard form (translations in [0,1)), corrects the irrep
// matrices by the phase factor of the lattice shift, lists them numerically and symbolically,
// and recomputes the characters; stores the determinants.
void Standardise_And_List_Irreps();
// The Seitz symbol of an operator text, "{2_00z|00p}" with the orientation label of
// Get_Point_Operator_Symbol's text, "{ 2 | 0 0 p}" without it; the international symbol.
void Get_Seitz_Symbol(std::string_view op_text, std::string& seitz, std::optional<std::string_view> orientation = {},
                      std::string* int_symbol = nullptr);

// Sites. An ATOM line: the orbit of its position under the space group, one site per orbit of
// the group in use; a SUBL line: a site given by all its positions, which must form one orbit.
void Process_Atom_Line(std::string_view line);
void Process_Subl_Line(const std::vector<std::string>& lines, std::size_t j);
// Fills the atoms of a site from the operators of the group in use.
void Add_Site_Orbit(bool cell_mode, std::string_view label, const quellix::Vec3f& x, int site);
// Fills the operator texts of every atom of the site; ends the run when the atoms are not one
// orbit of atom 1.
void Check_Site_Orbit(int site);
void Write_Site_Summary();
void Clear_Split_Messages();

// The image of a transformed position among the atoms of the site and the returning vector;
// when none is found, the warnings, and image = −n_a.
void Find_Returning_Vector(int site, const quellix::Vec3f& position, int& image, quellix::Vec3f& tau);
// The site representation of a site; ends the run when an image is not an atom of the site.
void Calc_Site_Representations(int site);
// Multiplicities of the irreps in GAMMA and the permutation representation, with the listing.
void Decompose_Site_Representation();
// Basis functions by projection operators and the block of lines for the control file.
void Calc_Basis_Functions(int site);
// "(x,y,z)" of three component expressions, with a constant common to all their terms
// factored out: "r0.(u-v,0,w)".
void Factor_Common_Constant(const std::array<std::string, 3>& parts, std::string& text);

// Columns (1-based, in positions[1..count]) where `part` less its trailing blanks occurs in
// `text`, overlapping occurrences counted apart.
void Find_Text_Positions(std::string_view text, std::string_view part, int& count,
                         quellix::Slot_Vector<int>* positions = nullptr);
// Columns of the "+" and "-" signs of the text.
void Find_Sign_Positions(std::string_view text, int& count, quellix::Slot_Vector<int>& positions);
// "Sk(1):r0.(1,0,0)+ir1.(1,0,0)" as "Sk(1): (r0+i.r1).(1,0,0)" (with "-i" when the imaginary
// vector is the negated real one); any other text unchanged after joining.
void Pair_Real_Imaginary_Text(std::string_view real_text, std::string_view imag_text, std::string& text);

// The whole run: banner, files, reader, per-site analysis. Returns the exit status.
int Irreps_Main(int argc, char** argv);

}  // namespace wendral
