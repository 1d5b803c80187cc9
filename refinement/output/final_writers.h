// Listings and exchange files of the final output that belong to one phase or one pattern.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "output/final_output.h"

namespace tarnvale {

// Recomputes phase `phase`'s cell-content mass: sets the phase's occupancy scale and every atom's
// site multiplicity, returns the content sum and ATZ (the scale squared times the sum), and with
// `list` lists each atom's element and mass on unit 7.
void Write_Atomic_Masses(int phase, float& total, float& atz, bool list = false);

// Writes the refined structure of phase 1 with pattern n's wavelength and species as the SHELX
// instruction file <code>.ins (unit 21); a file that cannot be opened stops the run.
void Write_SHELX_Ins(int n);

// The console Fourier program's control file <code>.inp (<code>_<n>.inp with numbered files)
// for a map of phase 1 from pattern n's Fourier reflection file; a file that cannot be opened
// stops the run.
void Write_Fourier_Template(int n);
// The name of pattern n's Fourier reflection file: the file open on unit 9, else the name the
// final output gives it (<code>, "_<n>" with numbered files, ".msf" for |Fou| 6, else ".fou").
std::string Fourier_Reflection_File_Name(int n);
// Site occupations of the atoms of a phase (entries 1..Nat) relative to the first site, which
// (shared by the first two atoms when they lie on one point) counts as fully occupied.
std::vector<float> Relative_Site_Occupations(int phase);

// The charge-flipping program's input <code>.spf (unit 31) and its density interpreter's
// edma.input (unit 32) for phase 1 with pattern n's species; the reflection file named is the
// one the final output wrote for pattern n. A file that cannot be opened stops the run.
void Write_Superflip_Input(int n);
void Write_EDMA_Input(int n);
// The cell content of phase 1 with pattern n's species: per element, in the order the atoms
// first use it, two blanks, the symbol and the whole number of atoms ("  Ti2  O4").
std::string Cell_Composition_Text(int n);
// The element symbol of a species name: its leading letters, at most two, the first upper and
// the second lower case ("FE3+" -> "Fe", "O2-" -> "O").
std::string Species_Element_Symbol(std::string_view name);
// An operator text with its commas as two blanks, blank-padded to 48 characters or more.
std::string Operator_Record_Text(std::string_view op);

// The atom file <code><n>.atm of phase n (atoms s + 1 .. s + Nat): the atoms expanded into the
// cell by the phase's operators, numbered, with moments and phases for a magnetic phase.
void Write_Atom_File(int n, int s);

// What the microstructure line of a reflection gave: the flags are 1 when the reflection gives
// no apparent size (no strain), App-size 99999 (Max-strain 0) then.
struct Microstructure_Line {
  int No_Size = 0, No_Strain = 0;
  float Size = 99999.0f, Strain = 0.0f;
};
// Writes the microstructure line of reflection irf of pattern ipat on unit 29 (the
// resolution-limited form when the sample widths come out negative) and adds its size and
// strain to the sums (counting them in N_Size and N_Strain).
Microstructure_Line List_Microstructure_Per_Reflection(int ipat, int irf, float icalc, float iobs, Microstructure_Sums& sums);

// The apparent size (or maximum strain) of a phase for a unit reciprocal vector along the
// Cartesian direction u, with its deviation and the reciprocal components of u.
struct Size_Strain_Point {
  float Value = 0.0f, Sigma = 0.0f;
  quellix::Vec3f Hkl{};
};
// A negative anisotropic size term takes last_valid, which a valid one replaces.
Size_Strain_Point Size_Along(int iph, int ipat, const quellix::Vec3f& u, float& last_valid);
Size_Strain_Point Strain_Along(int iph, int ipat, const quellix::Vec3f& u);
// The listings <code>_size_<n>.siz and <code>_strain_<n>.str over 91 x 361 directions (theta 0..90,
// phi 0..360 degrees); sizes above size_cap are listed as the cap. The diagrams, divided by 1.05
// times their largest value, go to Write_Diagram_Binary.
void Write_Size_File(int iph, int ipat, float size_cap);
void Write_Strain_File(int iph, int ipat);

// The diagram D(theta, phi) (91 x 361, theta fastest) drawn as a solid of radius D along each
// direction on a 61^3 grid over [-1, 1]^3 (x fastest): 20 inside, 0 outside, the lower half
// mirrored from the upper one.
inline constexpr int Diagram_Grid_Points = 61;
std::vector<float> Diagram_Density(const std::vector<float>& d);
// Writes base + ".bin" (binary map of release "04.06" with a dummy cubic cell of 5 A and one
// dummy atom), base + ".vts" and base + ".ggrid".
void Write_Diagram_Binary(int iph, const std::vector<float>& d, const std::string& base, std::string_view kind);

// Lists the run sizes of the arrays, the fixed limits and the approximate array memory on `unit`.
void Report_Array_Dimensions(int unit);

}  // namespace tarnvale
