// CIF files written for publication: the template with the structure of one phase (the
// journal's single-crystal or powder form, or the structural data alone) and the skeleton of a
// powder-profile block.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::structures {

// Values that replace the placeholders of the template, as (item name, value text) pairs. A value
// goes where the item's "?" (or the "?" of its text field) stands; it is quoted when it holds
// blanks; "." is written as the inapplicable null value. An item the form does not hold is added
// right after the data-block line.
using CIF_Item_Values = std::vector<std::pair<std::string, std::string>>;

// Writes the phase as a CIF file: form kind 0 the single-crystal submission form, 1 the powder
// form, 2 and above the structural data only. The title names the data block (blanks become
// underscores, as data-block names hold no blank). The file is created or overwritten; a unit
// already connected to it is closed and reused, else unit 61 is used. Returns the I/O status
// (0 when written); the module's error state is not touched.
int Write_CIF_Template(std::string_view file_name, int form_kind, std::string_view title_text,
                       const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                       const atoms::Atom_List_Type& atm, const CIF_Item_Values* values = nullptr);

// The lines Write_CIF_Template writes.
std::vector<std::string> CIF_Template_Lines(int form_kind, std::string_view title_text, const metrics::Cell_Type& cell,
                                            const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atm,
                                            const CIF_Item_Values* values = nullptr);

// A text as one CIF value: as it is when it reads back unchanged, else quoted ("?" when blank).
std::string CIF_Value_Word(std::string_view text);

// One point of a powder-profile block: position, observed, calculated and background intensity
// and the least-squares weight.
struct CIF_Profile_Point {
  double X = 0.0;
  double Observed = 0.0, Calculated = 0.0, Background = 0.0, Weight = 0.0;
};

// One reflection of a powder-profile block.
struct CIF_Profile_Reflection {
  int H = 0, K = 0, L = 0;
  int Phase = 1;
  double D_Spacing = 0.0;
  double Position = 0.0;
};

// The measured profile of a powder-profile block. X_Item names the position column
// ("_pd_proc_2theta_corrected", "_pd_meas_time_of_flight" or "_pd_proc_energy_incident").
struct CIF_Profile_Data {
  std::string X_Item = "_pd_proc_2theta_corrected";
  std::vector<CIF_Profile_Point> Points;
  std::vector<CIF_Profile_Reflection> Reflections;
};

// Writes the skeleton of a powder-profile block with identifier block_id (0: not yet assigned),
// on its unit as Write_CIF_Template does; returns the I/O status. With data, the point loop holds
// the points (x, observed, calculated, background, weight) and a reflection loop follows.
int Write_CIF_Powder_Profile(std::string_view file_name, int block_id, const CIF_Profile_Data* data = nullptr);

// The lines Write_CIF_Powder_Profile writes.
std::vector<std::string> CIF_Powder_Profile_Lines(int block_id, const CIF_Profile_Data* data = nullptr);

}  // namespace quellix::structures
