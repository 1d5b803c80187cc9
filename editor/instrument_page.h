// The instrumental parameters page of a pattern (dialog 131) without its window: zero shift and
// the two further terms of the scattering variable, the wavelength or the detector-bank angle,
// and the thermal part of the epithermal time-of-flight conversion, laid out by the pattern's kind.
#pragma once

#include <array>
#include <string>

#include "code_cells.h"

namespace tarnvale::editor {

inline constexpr int Instrument_Dialog_Id = 131;
inline constexpr int Instrument_Upper_Grid_Id = 1415;
inline constexpr int Instrument_Lower_Grid_Id = 1416;
inline constexpr const char* Instrument_Lower_Format = "(f14.6)";
// The upper grid's labels of the dialog's own resource.
inline constexpr std::array<const char*, 4> Instrument_Resource_Labels{"Zero", "Displacement", "Transparency",
                                                                       "Wavelength"};
inline constexpr std::array<const char*, 5> Instrument_Lower_Labels{"Zero-thermal", "Dtt1-thermal", "Dtt2-thermal",
                                                                    "Centre Crossover", "Width Crossover"};
inline constexpr const char* Epithermal_Caption = "T.O.F. (TOF vs D_Spacing -> epithermal-thermal crossover)";

struct Instrument_Page {
  std::string Title;
  std::string Group_Caption;                  // group 1345, empty: the resource's text
  std::array<std::string, 4> Upper_Labels{};  // columns 1, 3, 5, 7
  std::string Upper_Format = "(f11.6)";
  int Height = 70;      // 140 shows the lower group too
  bool Filled = false;  // a kind of pattern the page knows
  bool Epithermal = false;
  Code_Grid Upper{Instrument_Upper_Grid_Id, 8, 1};
  Code_Grid Lower{Instrument_Lower_Grid_Id, 10, 1};
  std::string Help_Topic;
};

Instrument_Page Fill_Instrument_Page(int pattern);
// "Refine All" / "Fix All": the value cells of the layout in that state.
void Instrument_Set_All(Instrument_Page& page, const std::string& state);
// OK: the values and codes of the layout (the bank angle has no code). False with "Some fields
// are undefined", nothing stored, for an unreadable cell.
bool Store_Instrument_Page(int pattern, const Instrument_Page& page, std::string& message);

}  // namespace tarnvale::editor
