// The anomalous-dispersion table (f' and f'' of the elements hydrogen to californium at the
// K-alpha1 lines of seven X-ray tube anodes) and the tube-line table.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::scattering {

// One column per row of Xray_Line_Table: Cr, Fe, Cu, Mo, Ag, Co, Ni K-alpha1.
inline constexpr int Anomalous_Columns = 7;

// One element's corrections, in electrons.
struct Anomalous_Scattering_Type {
  std::string Symbol;  // 2 characters, lower case, blank-padded ("fe", "c ")
  std::array<float, Anomalous_Columns> Dfp{};
  std::array<float, Anomalous_Columns> Dfpp{};
  // False in the columns whose corrections are not tabulated (their values hold 0).
  std::array<bool, Anomalous_Columns> Tabulated{};
};

// The table; empty while absent. Record Z - 1 is the element of atomic number Z (1 to 98);
// the last record, "ze", is the zero scatterer with all values 0.
inline std::vector<Anomalous_Scattering_Type> Anomalous_Table;

// One anode's lines; wavelengths in angstrom.
struct Xray_Line_Type {
  std::string_view Target;  // upper-case element symbol of the anode
  float Kalpha1, Kalpha2, Kbeta;
};

// Cr, Fe, Cu, Mo, Ag, Co, Ni: row k goes with column k of Dfp and Dfpp.
extern const std::array<Xray_Line_Type, 7> Xray_Line_Table;

// Allocates the records when the table is absent, then writes every record anew.
void Load_Anomalous_Table();
// Releases the table when it is present; otherwise does nothing.
void Free_Anomalous_Table();

// Tube lines the structure-factor set-up and the scattering species choose from: Cr, Fe, Cu,
// Mo and Ag (cobalt and nickel are never used there).
inline constexpr int Kalpha_Anodes = 5;
// A wavelength this far (angstrom) or farther from every line selects no column.
inline constexpr float Anomalous_Reach = 1000.0f;

// The column for a wavelength (angstrom) among the first `anodes` tube lines (all seven by
// default, clamped to 0..7): the line whose K-alpha1 is nearest, on equal distances the longer
// wavelength (within the first five, the earlier line). -1 for a wavelength that is not positive
// and finite, or that lies Anomalous_Reach or more from every line considered.
int Anomalous_Column(float wavelength, int anodes = Anomalous_Columns);

// Index of the record whose symbol equals the key (lower case, blank-padded to 2 characters,
// case counts), or -1 when there is none or the table is absent.
int Find_Anomalous_Record(std::string_view symbol);

// f' and f'' of atomic number z (1 to 98) in a column; false, leaving both unchanged, when the
// table is absent, z or the column is out of range, or the element's values in that column are
// not tabulated.
bool Get_Anomalous_Terms(int z, int column, float& dfp, float& dfpp);

}  // namespace quellix::scattering
