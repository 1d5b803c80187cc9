// Maps over a regular grid of the unit cell for a test ion: the bond-valence sum it would
// receive (where another ion could be inserted) and its bond-valence energy landscape (where it
// can sit and move), written as text map files and binary grids.
//
// The text map file: two title lines, CELL and SPGR lines and Atom lines in the keyword
// structure-file conventions, comments, then a "GRID" line with the three sizes and bounds, the
// line "DENSITY_MAP" and the values, x fastest, ten G14.5 values per line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bondvalence/bv_atom_list.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::bondvalence {

// Bond-valence-sum map of the species point_atom ("LI+1"; the atoms of that species are left
// out of the structure) within drmax angstrom. Writes <code>.map and <code>_bvs.pgrid. With
// delta only the points whose sum is within delta of the ion's valence are kept and vol gets
// the volume they fill; without, the file lists the favourable positions.
void Calc_BVS_Map(const BV_Atom_List_Type& a, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                  const std::string& file_code, int ndimx, int ndimy, int ndimz, const std::string& point_atom,
                  float drmax, std::optional<float> delta = std::nullopt, float* vol = nullptr);

// Bond-valence energy landscape (eV) of the species point_atom with the Morse parameters of
// Set_BVEL_Table. Writes <code>_bvel.pgrid always and, with outp, <code>_bvel.map (true: the
// density-map layout; false: a table of points with their energies). The volume block (emin, the
// points within delta of it and their volume) runs when delta, vol, emin and npix are all given;
// bvel, when given, receives the map (x fastest).
void Calc_BVEL_Map(const BV_Atom_List_Type& a, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                   const std::string& file_code, int ndimx, int ndimy, int ndimz, const std::string& point_atom,
                   float drmax, std::optional<float> delta = std::nullopt, float* vol = nullptr, float* emin = nullptr,
                   int* npix = nullptr, std::optional<bool> outp = std::nullopt, std::vector<float>* bvel = nullptr);

}  // namespace quellix::bondvalence
