// Draskel: distances, bond-valence sums, bond-valence and energy maps, percolation of a mobile
// ion, polyhedra distortion and bond-length distributions from a keyword structure file
// (<code>.xtd, with its instruction lines) or a CIF (<code>.cif). The listing is <code>.bvs on
// unit 1; the summary, maps and exchange files are named after the code.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "bondvalence/bv_atom_list.h"
#include "densitymaps/density_grid.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "structures/structure_file_frame.h"

namespace draskel {

inline constexpr int Listing_Unit = 1;
inline constexpr int XTD_Unit = 2;
inline constexpr int Restraints_Unit = 3;
inline constexpr int Max_Instruction_Lines = 15;

struct Draskel_Options {
  std::string code;
  bool cif_input = false;
  bool pause_at_end = false;
  std::string title = " ";
  float dmax = 3.2f, dangl = 0.0f;
  float rdmax = 2.5f, ramin = 45.0f;
  std::string restraints_file;
  bool restraints_file_given = false;
  float radius_tolerance = 30.0f;
  bool list_distances = false;
  bool write_restraints = false;
  bool vdist = false;
  bool soft_bvs = false;
  bool out_map = false, dadi = false;
  bool percolation = false;
  float percolation_emax = 3.0f;
  bool bvs_map = false, bvel_map = false;
  std::array<int, 3> grid{32, 32, 32};
  std::string test_species = "    ";
  std::string test_symbol;
  float test_charge = 0.0f;
  bool test_charge_given = false;
  float drmax = 4.0f;
  float delta = 0.0f;
  std::vector<std::string> bvpar_lines, bvelpar_lines, orx_commands;  // at most 15 each
  bool user_bv_parameters = false, user_bvel_parameters = false;
  bool charges_given = true;
  double cpu_start = 0.0;
};

// ---- the run's state -------------------------------------------------------------------------
inline Draskel_Options Options;
inline quellix::metrics::Cell_Type Cell;
inline quellix::spacegroups::Spg_Type SpG;
inline quellix::atoms::Atom_List_Type Atoms;
inline quellix::structures::File_Lines_Type File_Lines;
inline quellix::bondvalence::BV_Atom_List_Type BV_Atoms;

// Code from the first argument: the first ".xtd", then the first ".cif", cut off (case sensitive).
std::string Code_From_Argument(std::string_view argument);

// The instruction keywords of the stored lines of a keyword file into Options. Lines beyond 15
// of one list are refused with a warning on the console (and in the listing when it is open).
void Read_Instructions(const std::vector<std::string>& lines);
// Reads a map line ("MAP " or "BVEL" and what follows) into the grid, test species, cut-off,
// delta, test symbol and charge.
void Read_Map_Line(const std::string& upper_line);

// Charge check and electro-neutrality lines on the listing; clears charges_given when an atom
// has no charge.
void Check_Charges();

// Bond-length distributions by species pair (atom list, distance limit, listing unit).
void Write_Bond_Distributions(const quellix::atoms::Atom_List_Type& atoms, float dmax, int unit);
// Distortion of every coordination polyhedron.
void Calc_Polyhedra_Distortion(const quellix::bondvalence::BV_Atom_List_Type& a,
                               const quellix::spacegroups::Spg_Type& spg, const quellix::metrics::Cell_Type& cell,
                               int unit);

// The VESTA file <code>_str.vesta for the map just computed.
void Write_Draskel_VESTA();
// The lines of the VESTA file (what Write_Draskel_VESTA writes).
std::vector<std::string> Draskel_VESTA_Lines();

// Percolation of an energy landscape E (first index along a). Levels from e_start by step
// until e_end; perc_energy(axis) gets level - ref at the first level an axis percolates. With
// axis (1..3) the scan ends when that axis percolates, else when all three do. With a unit above
// 0 the progress is listed there.
void PERCOL_ANALYSIS(const quellix::densitymaps::Rho_Grid& E, float ref, float e_start, float e_end, float step,
                     std::array<float, 3>& perc_energy, int axis = 0, int unit = 0);
// The flags of the last analysis, one per axis, and the node and component counts of its last level.
inline std::array<bool, 3> Percolates{};
struct Percolation_Counts {
  int points = 0, nodes = 0, interior_bonds = 0, exterior_bonds = 0, components = 0, final_components = 0;
  std::array<int, 4> by_class{};
};
inline Percolation_Counts Last_Level_Counts;

// A grid file written by the library's grid export: header, title, sizes, cell and values.
// False (E emptied) for a missing, short or inconsistent file.
struct Binary_Grid_Header {
  std::array<int, 4> head{};
  std::string title;
  std::array<float, 6> cell{};
};
inline Binary_Grid_Header Grid_Header;
bool Read_Binary_Grid(std::string_view file_name, int unit, quellix::densitymaps::Rho_Grid& E);

int Draskel_Main(int argc, char** argv);

}  // namespace draskel
