// The magnetic-structure block of a keyword structure file ("mag_structure" ... "end_mag"): the
// propagation-vector description of the structure with its operators, representations and basis
// functions, the magnetic atoms with Fourier or basis-function coefficients and local
// susceptibilities, the applied field, the magnetic S-domains and a Shubnikov group by symbol.
#pragma once

#include "atoms/atom_types.h"
#include "magnetic/magnetic_structure_listing.h"
#include "magnetic/magnetic_types.h"
#include "magnetic/shubnikov_groups.h"
#include "metrics/cell.h"
#include "structures/structure_file_frame.h"

namespace quellix::magnetic {

// Reads the last "mag_structure" block that ends before the first "end_mag" within lines
// n_ini..n_end (numbered from 1; 0 means the first and the last line). On return n_ini and
// n_end are the lines of "mag_structure" and "end_mag". Failures set Err_Magnetic and
// Err_Magnetic_Mess and end the reading; the outputs keep what was read up to there. The cell
// is needed for Fourier components in spherical form; the Shubnikov group, when asked for,
// must be given by a "shubnikov" line.
void Read_Magnetic_Structure_XTD(const structures::File_Lines_Type& lines, int& n_ini, int& n_end,
                                 Magnetic_Symmetry_K_Type& mag_sym, atoms::Mag_Atom_List_Type& atoms,
                                 Shubnikov_Group_Type* shubnikov = nullptr, Magnetic_Domain_Type* domains = nullptr,
                                 const metrics::Cell_Type* cell = nullptr);

}  // namespace quellix::magnetic
