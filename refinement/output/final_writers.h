// Listings and exchange files of the final output that belong to one phase or one pattern.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/vesta_file.h"
#include "math/small_types.h"
#include "output/final_output.h"
#include "system/one_based.h"

namespace tarnvale {

// Recomputes phase `phase`'s cell-content mass: sets the phase's occupancy scale and every atom's
// site multiplicity, returns the content sum and ATZ (the scale squared times the sum), and with
// `list` lists each atom's element and mass on unit 7.
void Write_Atomic_Masses(int phase, float& total, float& atz, bool list = false);

// Writes the refined structure of phase 1 with pattern n's wavelength and species as the SHELX
// instruction file <code>.ins (unit 21); a file that cannot be opened stops the run.
void Write_SHELX_Ins_File(int n);

// The console Fourier program's control file <code>.inp (<code>_<n>.inp with numbered files)
// for a map of phase 1 from pattern n's Fourier reflection file; a file that cannot be opened
// stops the run.
void Write_Fourier_Template(int n);
// The name of pattern n's Fourier reflection file: the file open on unit 9, else the name the
// final output gives it (<code>, "_<n>" with numbered files, ".msf" for |Fou| 6, else ".fou").
std::string Fourier_Reflection_File_Name(int n);
// Site occupations of the atoms of a phase (entries 1..Nat) relative to the first site, which
// (shared by the first two atoms when they lie on one point) counts as fully occupied.
quellix::Slot_Vector<float> Relative_Site_Occupations(int phase);

// The charge-flipping program's input <code>.spf (unit 31) and its density interpreter's
// edma.input (unit 32) for phase 1 with pattern n's species; the reflection file named is the
// one the final output wrote for pattern n. A file that cannot be opened stops the run.
void Write_Superflip_File(int n);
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
void Write_ATM_File(int n, int s);

// What the microstructure line of a reflection gave: the flags are 1 when the reflection gives
// no apparent size (no strain), App-size 99999 (Max-strain 0) then.
struct Microstructure_Line {
  int No_Size = 0, No_Strain = 0;
  float Size = 99999.0f, Strain = 0.0f;
};
// Writes the microstructure line of reflection irf of pattern ipat on unit 29 (the
// resolution-limited form when the sample widths come out negative) and adds its size and
// strain to the sums (counting them in N_Size and N_Strain).
Microstructure_Line List_Microstructure_Per_Reflection(int ipat, int irf, float icalc, float iobs,
                                                       Microstructure_Sums& sums);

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

// The keyword structure file <code>_<n>.xtd of phase n (written unless the phase is described by
// symmetry modes, whose writer made it), read back through the library's reader, and the
// distances, angles and bond-valence sums of the read structure in <code>_<n>.dis, with the
// restraints template QXLM_Restraints_<n>.tpcr, <code>_<n>_dis.cif and <code>_<n>_sum.bvs as
// the phase's Jdi, its bond-valence keyword and the run's Rpa ask. A file that cannot be
// written or read is reported in the listing and the run goes on.
void Write_XTD_Distances_BVS(int n);
// <code>_<n>.
std::string XTD_Structure_Name(int n);
// "Atom ", the label and the species of a keyword-file atom record, two words whatever their
// lengths, without trailing blanks.
std::string Structure_Atom_Record(std::string_view label, std::string_view species);
// The text (without trailing blanks) placed from `column` (1-based) on: the line is cut or padded
// to the column before; a line already past it keeps its text and one blank separates the two,
// as does a blank added between two texts that would otherwise touch.
std::string Place_Field(std::string line, std::size_t column, std::string_view text);

// The profile-points file of pattern n (its control file's name, ".spr" added to a name without
// a dot): for the points under the reflections of the last profile-matching phase (Jbt 2), all
// but the last of them, the phase's calculated sum (for time of flight with one phase the net
// observed value), the variance, the net observed (or calculated) value, the background, the
// position, the phase-local range of contributing reflections with their positions, and the
// contribution of each of them at the point, eight to a record. A point no reflection of the
// phase reaches gets an empty range starting after the last range written.
void Write_Profile_Blocks_SPR(int n, int npts);
std::string Profile_Points_File_Name(int n);

// One scene file of the 3-D viewer per magnetic domain of phase `phase` (none for a TWIN set):
// the phase's moments carried by the domain's matrix, its positions too when the domains were
// given with translations; a basis-function phase expanded over the operators of its group.
void Write_Magnetic_Domain_ORX(int phase);
// <code>_ph<phase>_dom<domain>.orx, the numbers written in full.
std::string Magnetic_Domain_File_Name(int phase, int domain);

// The structures of symmetry-mode phase `phase` (its first nat atoms): the scene files
// <code>_<phase>_mode_<k>.orx of single modes or <code>_<phase>_Irrep_<r>.orx of single
// representations (with their VESTA files), the global amplitude of each representation, and
// the final structure with every mode in <code>_<phase>.xtd, the listing and the summary. The
// final positions and occupancies are written back into the phase's atoms.
void Write_Symmetry_Mode_Structures(int phase, int nat);
// The VESTA file <name><phase>.vesta (phase 0: <name>.vesta) that draws the arrows of a
// symmetry-mode structure on the imported parent structure <code>_parent.cif.
void Write_Modes_VESTA(const std::string& name, const std::vector<exchange::VESTA_Vector>& vectors,
                       const std::vector<std::string>& types, float scale, int phase = 0);

// Lists the run sizes of the arrays, the fixed limits and the approximate array memory on `unit`.
void Report_Array_Dimensions(int unit);

}  // namespace tarnvale
