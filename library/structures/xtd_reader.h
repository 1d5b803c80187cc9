// The keyword structure file (.xtd): cell, space group and atoms of one phase block, and the
// item readers that fetch one keyword line each.
//
// Line indices are 0-based; a range first..last is inclusive. Every routine clears the
// structure-file error state at its start and sets it on failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "structures/job_info.h"

namespace quellix::structures {

// Points labelled by atom labels (labels [12]), filled by Read_XTD_Atom_Points.
struct Labelled_Points_Type {
  int Count = 0;
  std::vector<std::string> Label;
  std::vector<int> Index;
  std::vector<Vec3f> Coord;
};

// The range first..last of phase block phase_number (1-based; absent: 1) of the first nlines
// lines. Blocks start at lines opening with "phase_" (any case); each range includes the
// phase_ line that opens the next block. Without phase_ lines the block is the whole file.
void Locate_XTD_Phase_Block(const std::vector<std::string>& lines, int nlines, std::optional<int> phase_number,
                            int& first, int& last);

// Reads one phase of a keyword file: cell, space group (symbol, or gen or symm lines) and atoms,
// with multiplicities, default occupancies and anisotropic values turned into betas.
void Read_XTD_Crystal(const std::vector<std::string>& lines, int nlines, metrics::Cell_Type& cell,
                      spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm,
                      std::optional<std::string_view> cartesian_frame = std::nullopt,
                      std::optional<int> phase_number = std::nullopt, Job_Info_Type* job_info = nullptr);

// The ATOM lines of the range (each with its anisotropic line) into a list the caller created
// with room for them; Natoms becomes the number read. Nothing is converted.
void Read_XTD_Atoms(const std::vector<std::string>& lines, int first, int last, atoms::Atom_List_Type& atm);
// The charge a species word carries: Fe3+, O2-, Fe+3 or O-2 (its first five characters); 0 for
// a word without one.
float Charge_Of_Species(std::string_view species);
// One ATOM line: "ATOM label species x y z [Biso [Occ [Spin [Charge]]]] [# info]"; a charge not
// given (or 0) is the species' own.
void Read_XTD_Atom(std::string_view line, atoms::Atom_Type& atom);
// One anisotropic line (keyword and six values) of kind "u_ij", "b_ij" or "beta" into the atom.
void Read_XTD_Aniso(std::string_view line, atoms::Atom_Type& atom, std::string_view aniso_type);
// The ATOM lines of the range as labelled points (label cut to 12, index 0, coordinates); the
// caller sizes the lists.
void Read_XTD_Atom_Points(const std::vector<std::string>& lines, int first, int last, Labelled_Points_Type& points);

// The six numbers of the cell line, without uncertainties.
void Read_XTD_Cell(const std::vector<std::string>& lines, int first, int last, std::array<float, 6>& cell_parameters);
// The cell line with its uncertainties as a cell record (frame "A" when none is given).
void Read_XTD_Cell_Record(const std::vector<std::string>& lines, int first, int last, metrics::Cell_Type& cell,
                          std::optional<std::string_view> cartesian_frame = std::nullopt);
// A single line that must start with the word CELL.
void Read_XTD_Cell_Line(std::string_view line, std::array<float, 6>& cell_parameters);
// "wave" lambda1 [lambda2 [ratio]].
void Read_XTD_Wave(const std::vector<std::string>& lines, int first, int last, float& lambda1, float& lambda2,
                   float& ratio);
// "rngsl" [min] max of sin(theta)/lambda.
void Read_XTD_Rngsl(const std::vector<std::string>& lines, int first, int last, float& stl_min, float& stl_max);
// The space-group text after "spgr" (after "subg" when subgroup is true), else after "spaceg".
void Read_XTD_Spgr(const std::vector<std::string>& lines, int first, int last, std::string& symbol,
                   bool subgroup = false);
// "trans" with nine matrix elements and three origin components, or a setting text a,b,c;x,y,z.
void Read_XTD_Trans(const std::vector<std::string>& lines, int first, int last, Mat3f& matrix, Vec3f& origin);

}  // namespace quellix::structures
