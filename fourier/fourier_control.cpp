// The Fourier control file (.inp): title, cell, space group, kind of map, reflection limits,
// grid, column layout, files and peak count.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "fourier_state.h"
#include "fourier_text.h"
#include "scattering/element_table.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "structures/structure_file_frame.h"
#include "system/list_directed.h"
#include "system/paths.h"
#include "system/stream_lines.h"
#include "system/units.h"

namespace fourier {

// Reads the control stream line by line into the shared Fourier state. Read_Fourier_Control_File
// cuts and left-adjusts a line and hands it to Read_Instruction, where the first four letters
// choose a reader. That reader parses its words with the number and word helpers, stores the
// values and, except for F000, marks its entry in Keyword_Flags. A false return ends the reading,
// both at END and after an error message. Work that depends on several lines, the check for an
// upper reflection limit and the site multiplicities, waits until the loop is over.
bool Read_Number_Text(std::string_view word, double& value) {
  if (word.empty()) return false;
  std::string copy(word);
  for (char& c : copy) {
    // The exponent letter of the free-format decoder: d and D as e.
    if (c == 'd' || c == 'D') c = 'e';
    // Letters other than the exponent's are turned down before strtod sees them, as it would also
    // accept "inf", "nan" and hexadecimal numbers.
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  }
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  // The whole word must be consumed. "1.5d3" becomes "1.5e3" and gives 1500; an atom label "D1"
  // becomes "e1", passes the character test, but strtod takes nothing from it, so it is no number.
  return end == copy.c_str() + copy.size();
}

// On failure value keeps what it held. The magnitude is tested as a double, because a word such as
// "1e39" is finite there but beyond the range of a float.
bool Read_Number(std::string_view word, float& value) {
  double v = 0;
  if (!Read_Number_Text(word, v) || !std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
  value = static_cast<float>(v);
  return true;
}

// Takes the leading numbers of the text and returns how many there were, at most 15; the first
// word that is no number ends the count without an error. "1 2 x 4" gives 2 and the values 1, 2,
// 0, 0 and so on, so callers must compare the count with what they need.
int Read_Numbers(std::string_view text, std::array<float, 15>& values) {
  values.fill(0);
  int n = 0;
  for (const auto& word : quellix::strings::Split_Words_At(text, quellix::strings::Blanks_Tabs_CR)) {
    if (n == 15) break;
    float v = 0;
    if (!Read_Number(word, v)) break;
    values[n++] = v;
  }
  return n;
}

// Drops the first word and the blanks after it: "sran 0 0.6" gives "0 0.6". A text of one word, or
// of blanks, gives an empty string.
std::string Rest_After_First_Word(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  i = text.find(' ', i);
  if (i == std::string_view::npos) return {};
  const std::size_t j = text.find_first_not_of(' ', i);
  return j == std::string_view::npos ? std::string{} : std::string(text.substr(j));
}

namespace {

// The first four characters of a word, blank-padded (so "bin" matches only "bin" or "bin ...").
std::string Key4(std::string_view text) {
  std::string k(text.substr(0, std::min<std::size_t>(4, text.size())));
  k.resize(4, ' ');
  return k;
}

// Map_Kind becomes 1 for fobs, 2 for fcal, 3 for diff, 4 and 5 for patt with fosq and fcsq, and 6
// for aabb or user. The flag is set last, so a refused line leaves it as it was.
bool Read_Four_Line(const std::string& rest, const std::string& rest_raw) {
  auto& f = Fourier;
  const auto words = quellix::strings::Split_Words_At(rest, quellix::strings::Blanks_Tabs_CR);
  const std::string w = Key4(words.empty() ? "" : words[0]);
  if (w == "fobs") {
    f.Map_Kind = 1;
    if (rest.find("msf") != std::string::npos) f.Msf_Input = true;
    if (rest.find("sflist") != std::string::npos) f.Sf_List = true;
    // The position found in the lower-case text is used in the text as written, so the two must
    // match character for character. With "fobs mem Map.den" mem is at 5 and the name is cut from
    // 8 on. Everything after "mem" belongs to the name, inner blanks included, so other options
    // have to come before it.
    const auto mem = rest.find("mem");
    if (mem != std::string::npos) {
      // The name as written (file names are case-sensitive here).
      std::string name = rest_raw.size() > mem + 3 ? rest_raw.substr(mem + 3) : std::string{};
      const auto first = name.find_first_not_of(' ');
      name = first == std::string::npos ? std::string{} : name.substr(first);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      std::error_code ec;
      // The error_code overload reports a failure to look the file up as false instead of
      // throwing; a directory is refused as well.
      if (name.empty() || !std::filesystem::is_regular_file(name, ec)) {
        Fourier_Error_Message("File with Maximum Entropy Density doesn't exist!");
        return false;
      }
      f.Use_Mem_File = true;
      f.Mem_File_Name = name;
    }
  } else if (w == "fcal") {
    f.Map_Kind = 2;
  } else if (w == "diff") {
    f.Map_Kind = 3;
  } else if (w == "patt") {
    const std::string t = Key4(words.size() > 1 ? words[1] : "");
    if (t == "fosq") f.Map_Kind = 4;
    else if (t == "fcsq") f.Map_Kind = 5;
    else {
      Fourier_Error_Message("Patterson type wrong");
      return false;
    }
  } else if (w == "aabb" || w == "user") {
    f.Map_Kind = 6;
  } else {
    Fourier_Error_Message("Fourier Synthesis Type Wrong");
    return false;
  }
  f.Keyword_Flags[Flag_Four] = 1;
  return true;
}

// Column_Map holds, for h, k, l, fo, fc, sf, ph, a and b in that order, the column counted from 1,
// or 0 where the line does not name it. "h k l fo sf" gives 1, 2, 3, 4, 0, 5, 0, 0, 0.
bool Read_Form_Line(const std::string& rest) {
  auto& f = Fourier;
  const auto words = quellix::strings::Split_Words_At(rest, quellix::strings::Blanks_Tabs_CR);
  if (words.empty()) {
    Fourier_Error_Message("You are using an incorrect format for reading data...");
    return false;
  }
  static const char* names[9] = {"h ", "k ", "l ", "fo", "fc", "sf", "ph", "a ", "b "};
  std::array<int, 9> map{};
  // Words after the fifteenth are not looked at, the same limit as the numbers Read_Numbers takes
  // from a line.
  for (std::size_t i = 0; i < words.size() && i < 15; ++i) {
    // Two characters decide, a single letter being padded with a blank: "fobs" counts as "fo" and
    // "h" as "h ", while "hk" matches nothing.
    std::string two = words[i].substr(0, std::min<std::size_t>(2, words[i].size()));
    two.resize(2, ' ');
    int found = -1;
    for (int j = 0; j < 9; ++j)
      if (two == names[j]) found = j;
    if (found < 0) {
      Fourier_Error_Message("In the format instructions");
      return false;
    }
    // A name given twice keeps its later column.
    map[found] = static_cast<int>(i) + 1;
  }
  // The map is stored once the names have been recognised, so a refused line leaves the earlier
  // one in place.
  f.Column_Map = map;
  f.Keyword_Flags[Flag_Form] = 1;
  return true;
}

// The lower-case words choose the kind of file, while the name comes from the line as written,
// because paths can depend on case. The name is one word: a path with a blank in it ends at the
// blank.
bool Read_File_Line(const std::string& rest_lower, const std::string& rest_raw) {
  auto& f = Fourier;
  const auto words = quellix::strings::Split_Words_At(rest_lower, quellix::strings::Blanks_Tabs_CR);
  const auto raw = quellix::strings::Split_Words_At(rest_raw, quellix::strings::Blanks_Tabs_CR);
  const std::string w = Key4(words.empty() ? "" : words[0]);
  const std::string name = raw.size() > 1 ? raw[1] : std::string{};  // a path, kept whole
  std::error_code ec;
  if (w == "bin ") {
    if (!name.empty())
      f.Bin_File_Name = quellix::system::Extension_Point(name) == std::string::npos ? name + ".bin" : name;
    f.Keyword_Flags[Flag_Bin] = 1;
  } else if (w == "fou ") {
    // Without a name the reflection file is the one named after the control file.
    if (!name.empty()) f.Fou_File_Name = name;
    if (!std::filesystem::exists(f.Fou_File_Name, ec)) {
      Fourier_Error_Message("Opening the HKL - F's Data File: " + f.Fou_File_Name);
      return false;
    }
    // A second line of this kind replaces the first file. The stream is closed before it is opened
    // again, since open fails on a file stream that is still open.
    if (f.Fou_File.is_open()) f.Fou_File.close();
    f.Fou_File.open(f.Fou_File_Name);
    if (!f.Fou_File) {
      Fourier_Error_Message("Opening the HKL - F's Data File: " + f.Fou_File_Name);
      return false;
    }
    // Flag_Files records which files were given, whatever their order: 1 for the reflections, 2
    // for the atoms, 3 for both. An atom line followed by a fou line goes from 2 to 3, and a
    // repeated fou line leaves 1 or 3 unchanged.
    const int flag = f.Keyword_Flags[Flag_Files];
    f.Keyword_Flags[Flag_Files] = (flag == 2 || flag == 3) ? 3 : 1;
  } else if (w == "atom") {
    // Atoms already in the list came from other input, and the two sources are not mixed.
    if (f.Fourier_Atoms.Natoms > 0) {
      Fourier_Error_Message("Atom command incompatible with atoms file");
      return false;
    }
    // There is no default atoms file: a line without a name is a missing file.
    if (name.empty() || !std::filesystem::exists(name, ec)) {
      Fourier_Error_Message("Opening the ATM Data File: " + name);
      return false;
    }
    f.Atm_File_Name = name;
    if (f.Atm_File.is_open()) f.Atm_File.close();
    f.Atm_File.open(f.Atm_File_Name);
    if (!f.Atm_File) {
      Fourier_Error_Message("Opening the ATM Data File: " + name);
      return false;
    }
    const int flag = f.Keyword_Flags[Flag_Files];
    f.Keyword_Flags[Flag_Files] = (flag == 1 || flag == 3) ? 3 : 2;
  } else {
    Fourier_Error_Message("In File command...");
    return false;
  }
  return true;
}

bool Read_Cell_Line(const std::string& rest) {
  auto& f = Fourier;
  std::array<float, 15> v{};
  // Exactly six numbers, the three edges and then the three angles; a seventh number is refused
  // too.
  if (Read_Numbers(rest, v) != 6) {
    Fourier_Error_Message("Cell Parameters in Input File");
    return false;
  }
  // The metrics error is shared state, so it is cleared first; otherwise a failure left by an
  // earlier call could be taken for one of this cell.
  quellix::metrics::Reset_Metrics_Error();
  quellix::metrics::Set_Cell_From_Parameters({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, f.Fourier_Cell);
  if (quellix::metrics::Metrics_Error_State.Flag) {
    Fourier_Error_Message(quellix::metrics::Metrics_Error_State.Message);
    return false;
  }
  // An edge beyond a million angstroms has a metric, but the listing's fields fill with stars
  // and no grid resolves the map along it.
  if (const int edge = quellix::structures::Edge_Beyond_Bound({v[0], v[1], v[2]}); edge >= 0) {
    Fourier_Error_Message(" Bad cell parameters: " + quellix::structures::Edge_Bound_Message(edge, v[edge]));
    return false;
  }
  f.Keyword_Flags[Flag_Cell] = 1;
  return true;
}

// "F000 value [scale]": each a finite number of single precision.
bool Read_F000_Line(const std::string& rest) {
  auto& f = Fourier;
  std::array<float, 15> v{};
  const int n = Read_Numbers(rest, v);
  const auto words = quellix::strings::Split_Words_At(rest, quellix::strings::Blanks_Tabs_CR);
  // More words than numbers means that a word could not be read, and words[n] is that word: "12
  // abc" gives n = 1 and a message that the scale = abc is not a finite number. Three numbers or
  // more get the plain message.
  if (n >= 3 || static_cast<int>(words.size()) > n) {
    Fourier_Error_Message(n < static_cast<int>(words.size()) && n < 2
                              ? "F000 Parameters in Input File: " + std::string(n == 0 ? "F000" : "the scale") + " = " +
                                    words[n] + " is not a finite number"
                              : "F000 Parameters in Input File");
    return false;
  }
  // A line without numbers sets F000 to 0. Map_Scale changes only when a second number is given.
  f.F000_Value = n >= 1 ? v[0] : 0.0f;
  if (n == 2) f.Map_Scale = v[1];
  return true;
}

// "SPGR symbol": the group of its first 12 characters, upper case.
bool Read_Spgr_Line(const std::string& rest) {
  auto& f = Fourier;
  // The line arrives in lower case, so "p 21/c" is turned into "P 21/C" here. Trailing blanks left
  // by the cut at 12 characters are removed afterwards.
  std::string symbol = rest.substr(0, std::min<std::size_t>(12, rest.size()));
  for (auto& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
  if (symbol.empty()) {
    Fourier_Error_Message("You must provide the symbol of the Space Group");
    return false;
  }
  // As with the cell, the shared error flag is cleared before the call whose outcome is read from
  // it.
  quellix::spacegroups::Reset_Error_Symmetry();
  quellix::spacegroups::Set_SpaceGroup(symbol, f.Fourier_SpG);
  if (quellix::spacegroups::Symmetry_Error_Flag || f.Fourier_SpG.Multiplicity <= 0) {
    Fourier_Error_Message(quellix::spacegroups::Symmetry_Error_Flag ? quellix::spacegroups::Symmetry_Error_Text
                                                                    : "Wrong space group symbol: " + symbol);
    return false;
  }
  f.Keyword_Flags[Flag_Spgr] = 1;
  return true;
}

// "ATOM label x y z [occupancy]": an atom beyond the list's room is skipped with a message.
bool Read_Atom_Line(const std::string& rest_raw) {
  auto& f = Fourier;
  std::array<float, 15> v{};
  const auto words = quellix::strings::Split_Words_At(rest_raw, quellix::strings::Blanks_Tabs_CR);
  float dummy = 0;
  // A first word that reads as a number means the label was left out, as in "atom 0.1 0.2 0.3";
  // without this test the x coordinate would become the label.
  if (words.empty() || Read_Number(words[0], dummy)) {
    Fourier_Error_Message("Name of the atom not found");
    return false;
  }
  const int n = Read_Numbers(Rest_After_First_Word(rest_raw), v);
  if (n < 3) {
    Fourier_Error_Message("Coordinates of the atom are wrong");
    return false;
  }
  // Set before the test for room, so atoms count as given even when this one is skipped.
  f.Keyword_Flags[Flag_Atoms] = 1;
  auto& list = f.Fourier_Atoms;
  // Both the fixed limit and the real size of the vector are tested, so the index below stays
  // inside the list.
  if (list.Natoms >= Max_Fourier_Atoms || list.Natoms >= static_cast<int>(list.Atom.size())) {
    Fourier_Info_Message("You have exceeded the maximum number of atoms, skipping...");
    return true;
  }
  auto& atom = list.Atom[list.Natoms++];
  atom.Label = words[0].substr(0, 4);
  std::string chem;
  if (quellix::scattering::Lookup_Element_Symbol(atom.Label, chem)) atom.Chem = chem;
  atom.X = {v[0], v[1], v[2]};
  atom.Active = true;
  // The occupancy is taken with exactly four numbers. The 0 stored otherwise marks it as not
  // given, and Read_Fourier_Control_File replaces it once the space group is known.
  atom.Occ = n == 4 ? v[3] : 0.0f;
  return true;
}

// "REFL SRAN|SMAX|SMIN|SIGM values": the limits of the reflections taken.
bool Read_Refl_Line(const std::string& rest) {
  auto& f = Fourier;
  std::array<float, 15> v{};
  const auto words = quellix::strings::Split_Words_At(rest, quellix::strings::Blanks_Tabs_CR);
  const std::string w = Key4(words.empty() ? "" : words[0]);
  // The numbers start after the option word, which would otherwise end the count at 0.
  const int n = Read_Numbers(Rest_After_First_Word(rest), v);
  const auto need = [](bool enough, const char* message) {
    if (!enough) Fourier_Error_Message(message);
    return enough;
  };
  if (w == "sran") {
    if (!need(n >= 2, "You must write the values for (Smax-Smin) range")) return false;
    // The two limits may come in either order: "sran 0.6 0" gives 0 and 0.6.
    f.S_Min = std::min(v[0], v[1]);
    f.S_Max = std::max(v[0], v[1]);
    f.S_Max_Given = true;
  } else if (w == "smax") {
    if (!need(n >= 1, "Write the value for Smax")) return false;
    f.S_Max = v[0];
    f.S_Max_Given = true;
  } else if (w == "smin") {
    if (!need(n >= 1, "Write the value for Smin")) return false;
    // S_Max_Given stays as it was, here and for sigm: a lower limit or a cutoff alone does not
    // complete the window, which is checked when the reading is over.
    f.S_Min = v[0];
  } else if (w == "sigm") {
    if (!need(n >= 1, "Write the value for Sigma")) return false;
    f.Sigma_Cutoff = v[0];
  } else {
    Fourier_Error_Message("In reflections limits");
    return false;
  }
  f.Keyword_Flags[Flag_Refl] = 1;
  return true;
}

// "GRID na nb nc": the divisions of the cell, each from 1 to 2e9.
bool Read_Grid_Line(const std::string& rest) {
  auto& f = Fourier;
  std::array<float, 15> v{};
  // The range is tested on the floats because converting one too large for an int is undefined;
  // 2e9 lies below the largest 32-bit int, 2147483647. Fractions are cut off afterwards, so 64.7
  // gives 64 divisions and 0.5 is refused.
  if (Read_Numbers(rest, v) != 3 || v[0] < 1 || v[1] < 1 || v[2] < 1 || v[0] > 2.0e9f || v[1] > 2.0e9f ||
      v[2] > 2.0e9f) {
    Fourier_Error_Message("In Grid values");
    return false;
  }
  f.Grid_Divisions = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
  f.Keyword_Flags[Flag_Grid] = 1;
  return true;
}

// "SCAN n": the number of peaks to find. The count sizes the peak list: tested as a real
// against its limit before it becomes an int.
bool Read_Scan_Line(const std::string& rest) {
  auto& f = Fourier;
  std::array<float, 15> v{};
  if (Read_Numbers(rest, v) < 1 || !(v[0] >= 0 && v[0] <= Max_Fourier_Peaks)) {
    Fourier_Error_Message("You need indicate the number of peaks to found... (from 0 to " +
                          std::to_string(Max_Fourier_Peaks) + ")");
    return false;
  }
  // The fraction is dropped, so 20.9 asks for 20 peaks; 0 is a valid count.
  f.Peak_Count = static_cast<int>(v[0]);
  f.Keyword_Flags[Flag_Scan] = 1;
  return true;
}

// "LIST ATOM" or "LIST DIST [dmin dmax [angle]]".
bool Read_List_Line(const std::string& rest) {
  auto& f = Fourier;
  std::array<float, 15> v{};
  const auto words = quellix::strings::Split_Words_At(rest, quellix::strings::Blanks_Tabs_CR);
  const std::string w = Key4(words.empty() ? "" : words[0]);
  if (w == "atom") {
    // List_Mode adds up over the lines: 0 for none, 1 for atoms, 2 for distances, 3 for both.
    // "list atom" then "list dist" goes 0, 1, 3, and the reverse order 0, 2, 3.
    f.List_Mode = (f.List_Mode == 0 || f.List_Mode == 1) ? 1 : 3;
  } else if (w == "dist") {
    f.List_Mode = (f.List_Mode == 0 || f.List_Mode == 2) ? 2 : 3;
    const int n = Read_Numbers(Rest_After_First_Word(rest), v);
    // A single distance is ambiguous and refused, whereas no number at all keeps the limits
    // already in the state.
    if (n == 1) {
      Fourier_Error_Message("In List Dist values");
      return false;
    }
    // The third number is no angle but the distance out to which the angles are listed: any from
    // 0 on (beyond dmax all the angles among the listed neighbours), where a negative one listed
    // none without a word.
    if (n == 3 && !(v[2] >= 0.0f)) {
      Fourier_Error_Message("In List Dist values: the distance of the angles is negative");
      return false;
    }
    if (n >= 2) {
      f.Dist_Min = std::min(v[0], v[1]);
      f.Dist_Max = std::max(v[0], v[1]);
    }
    if (n == 3) f.Angle_Dist_Max = v[2];
  } else {
    Fourier_Error_Message("In List command...");
    return false;
  }
  // This flag carries the mode, from 1 to 3, and not just a 1.
  f.Keyword_Flags[Flag_List] = f.List_Mode;
  return true;
}

// "TRAN MATR [9 or 3 numbers]": the transformation matrix, its rows not on the line read from
// the lines after it (raw_line and line_number follow them).
bool Read_Tran_Line(const std::string& rest, std::string& raw_line, int& line_number) {
  auto& f = Fourier;
  std::array<float, 15> v{};
  const auto words = quellix::strings::Split_Words_At(rest, quellix::strings::Blanks_Tabs_CR);
  if (Key4(words.empty() ? "" : words[0]) == "matr") {
    const int n = Read_Numbers(Rest_After_First_Word(rest), v);
    // The matrix is put together locally and stored when its three rows are complete, so an error
    // on a later row does not leave a half-read matrix in the state.
    std::array<std::array<float, 3>, 3> m{};
    int rows = 0;
    if (n == 9) {
      // The nine numbers run row by row: the sixth, v[5], goes to m[1][2].
      for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = v[i];
      rows = 3;
    } else if (n == 3) {
      m[0] = {v[0], v[1], v[2]};
      rows = 1;
    } else if (n != 0) {
      Fourier_Error_Message("In U transformation matrix");
      return false;
    }
    // Starts at the first row still missing, so three rows are read after a bare "matr", two after
    // a line with three numbers and none after nine. These lines bypass the main loop: a blank or
    // '!' line among them is not skipped but refused as a row.
    for (; rows < 3; ++rows) {
      std::string row;
      if (!std::getline(f.Control, row)) {
        Fourier_Error_Message("Reading the Matrix...");
        return false;
      }
      // Both are the caller's own variables, updated before the row is checked so that an error
      // message names this row and not the TRAN line.
      ++line_number;
      raw_line = row;
      if (row.size() > 80) row.resize(80);
      std::array<float, 15> r{};
      // The word count is needed beside the number count, because Read_Numbers stops quietly at a
      // word: "1 0 0 x" would pass as three numbers.
      if (quellix::strings::Split_Words_At(row, quellix::strings::Blanks_Tabs_CR).size() != 3 ||
          Read_Numbers(row, r) != 3) {
        Fourier_Error_Message("Invalid format for transformation U matrix");
        return false;
      }
      m[rows] = {r[0], r[1], r[2]};
    }
    f.Transform_Matrix = m;
  }
  f.Keyword_Flags[Flag_Tran] = 1;
  return true;
}

// Reads one instruction line (raw: as written, left-adjusted); false at "END" or after an error,
// which end the reading.
bool Read_Instruction(const std::string& raw, std::string& raw_line, int& line_number) {
  auto& f = Fourier;
  const std::string line = quellix::strings::Make_Lower_Case(raw);
  // Four characters decide, so "title" and "fourier" are accepted as "titl" and "four", but the
  // end must be written as "end" alone.
  const std::string key = Key4(line);
  const std::string rest = Rest_After_First_Word(line);
  const std::string rest_raw = Rest_After_First_Word(raw);
  // A '/' before a number ends a line's numbers in free format ("atom o1 0 0 0 1/2" lost its
  // occupancy, "list dist 1 3 90/2" its angle): the lines of numbers refuse one.
  if ((key == "cell" || key == "f000" || key == "atom" || key == "refl" || key == "grid" || key == "scan" ||
       key == "list" || key == "tran") &&
      quellix::system::Slash_Hides_Values(rest)) {
    // The keywords outside the list are let through, since a '/' can belong to their text: a
    // symbol such as p 21/c, or a path.
    Fourier_Error_Message("A '/' ends the numbers of the " + std::string(quellix::strings::Trim_Right(key)) + " line");
    return false;
  }
  if (key == "titl") {
    f.Map_Title = rest.empty() ? " !****  Fourier Maps Calculations Program ****!" : rest;
    f.Keyword_Flags[Flag_Title] = 1;
    return true;
  }
  if (key == "cell") return Read_Cell_Line(rest);
  if (key == "f000") return Read_F000_Line(rest);
  if (key == "spgr") return Read_Spgr_Line(rest);
  if (key == "atom") return Read_Atom_Line(rest_raw);
  if (key == "four") return Read_Four_Line(rest, rest_raw);
  if (key == "refl") return Read_Refl_Line(rest);
  if (key == "grid") return Read_Grid_Line(rest);
  if (key == "form") return Read_Form_Line(rest);
  if (key == "file") return Read_File_Line(rest, rest_raw);
  if (key == "scan") return Read_Scan_Line(rest);
  if (key == "list") return Read_List_Line(rest);
  if (key == "tran") return Read_Tran_Line(rest, raw_line, line_number);
  // END gives the same false as a refused line but without a message; Fourier_Error tells the two
  // apart afterwards.
  if (key == "end ") return false;
  Fourier_Error_Message("Unknown command name: " + key);
  return false;
}

}  // namespace

// Control must already be open and Input_File_Name set, as the messages use it. Of the shared
// state only the error flag is reset here: flags, limits and the atom list keep what they hold on
// entry, and the lines read add to it.
void Read_Fourier_Control_File() {
  auto& f = Fourier;
  f.Fourier_Error = false;
  std::string raw_line;
  int line_status = 0;
  // The line read last (counted from 1), named with the message of an error; the first refl line.
  int line_number = 0, refl_line = 0;
  std::string refl_text;
  while ((line_status = quellix::system::Read_Stream_Line(f.Control, raw_line)) == 0) {
    ++line_number;
    // Text beyond column 80 is dropped, before the line is left-adjusted, so leading blanks use up
    // part of the 80. The carriage return of a CR LF line end goes with the trailing blanks.
    if (raw_line.size() > 80) raw_line.resize(80);
    while (!raw_line.empty() && (raw_line.back() == '\r' || raw_line.back() == ' ')) raw_line.pop_back();
    const auto first = raw_line.find_first_not_of(' ');
    // Blank and '!' lines are skipped after they have been counted, which keeps the line number in
    // messages equal to the one in the file.
    if (first == std::string::npos) continue;
    raw_line.erase(0, first);
    if (raw_line[0] == '!') continue;
    // Kept for the check after the loop, when raw_line holds a different line.
    if (refl_line == 0 && Key4(quellix::strings::Make_Lower_Case(raw_line)) == "refl")
      refl_line = line_number, refl_text = raw_line;
    // The copy keeps the instruction's text apart from raw_line, which Read_Tran_Line overwrites
    // with the rows it reads.
    if (!Read_Instruction(std::string(raw_line), raw_line, line_number)) break;
  }
  // bad() means a failure of the stream itself; an ordinary end of file does not set it.
  if (f.Control.bad()) Fourier_Error_Message("Reading instructions on Input File");
  if (line_status == quellix::system::IO_Record_Too_Long) {
    Fourier_Error_Message("A line of the Input File is longer than " +
                          std::to_string(quellix::system::Max_Record_Length) + " characters");
    // The loop ended before counting the overlong line, so it is counted here. Its text is cleared
    // so that the detail gives the line number alone.
    ++line_number;
    raw_line.clear();
  }
  if (f.Fourier_Error && line_number > 0)
    Fourier_Error_Detail("at line " + std::to_string(line_number) + " of " + f.Input_File_Name +
                         (raw_line.empty() ? std::string() : ": " + raw_line));
  // The window's upper limit is 0 until a refl line gives it: without one no reflection is taken.
  if (!f.Fourier_Error && f.Keyword_Flags[Flag_Refl] && !f.S_Max_Given) {
    Fourier_Error_Message(
        "The reflection limits give no upper limit of sin(theta)/lambda: a \"refl smin\" or \"refl sigm\" line needs "
        "\"refl smax\" or \"refl sran\" beside it");
    Fourier_Error_Detail("at line " + std::to_string(refl_line) + " of " + f.Input_File_Name + ": " + refl_text);
  }
  // Left until the end because atom lines may come before the spgr line. Without an accepted group
  // the multiplicities are not set here and an occupancy not given stays 0.
  if (f.Keyword_Flags[Flag_Spgr]) {
    const int general = std::max(1, f.Fourier_SpG.Multiplicity);
    for (int i = 0; i < f.Fourier_Atoms.Natoms; ++i) {
      auto& atom = f.Fourier_Atoms.Atom[i];
      atom.Mult = quellix::spacegroups::Get_Site_Multiplicity(atom.X, f.Fourier_SpG);
      // An occupancy not given, or given as 0 or less, becomes the site's share of the general
      // multiplicity: a site of multiplicity 2 in a group of 4 gets 0.5, a general position 1. The
      // cast comes before the division, which would otherwise be one of integers and give 0 for
      // the first.
      if (atom.Occ <= 1.0e-7f) atom.Occ = static_cast<float>(atom.Mult) / general;
    }
  }
}

}  // namespace fourier
