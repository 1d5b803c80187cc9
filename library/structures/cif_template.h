// CIF files written for publication: the template with the structure of one phase (the
// journal's single-crystal or powder form, or the structural data alone) and the skeleton of a
// powder-profile block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::structures {

// Writes the phase as a CIF file: form kind 0 the single-crystal submission form, 1 the powder
// form, 2 and above the structural data only. The title names the data block (blanks become
// underscores, as data-block names hold no blank). The file is created or overwritten; a unit
// already connected to it is closed and reused, else unit 61 is used. Returns the I/O status
// (0 when written); the module's error state is not touched.
int Write_CIF_Template(std::string_view file_name, int form_kind, std::string_view title_text,
                       const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                       const atoms::Atom_List_Type& atm);

// The lines Write_CIF_Template writes.
std::vector<std::string> CIF_Template_Lines(int form_kind, std::string_view title_text, const metrics::Cell_Type& cell,
                                            const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atm);

// Writes the skeleton of a powder-profile block with identifier block_id (0: not yet assigned),
// on its unit as Write_CIF_Template does; returns the I/O status.
int Write_CIF_Powder_Profile(std::string_view file_name, int block_id);

}  // namespace quellix::structures
