// The space-group checker's start-up settings, control file, reflection-file preview and check.
#include "check_program.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "atoms/atom_types.h"
#include "messages/message_boxes.h"
#include "metrics/cell.h"
#include "reflection_readers.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace quendel {

namespace {

namespace qs = quellix::system;
namespace qm = quellix::messages;

// Columns count from 1, so "LAMB 1.54" from column 5 gives " 1.54". The length test keeps substr
// within the line; a line that ends before the column gives an empty text.
std::string from_column(const std::string& line, std::size_t column) {
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// Only the space counts as blank. A text without anything else gives ' ', by which
// Read_Check_Control_Lines recognises a SYST line that carries no letter.
char first_non_blank(const std::string& text) {
  const auto b = text.find_first_not_of(' ');
  return b == std::string::npos ? ' ' : text[b];
}

// The first real of a text read in free format; nothing when it is missing or not finite.
std::optional<float> one_real(const std::string& text) {
  float v = 0.0f;
  // Blank text is refused before the read and a NaN or infinity after it, so a caller that gets a
  // value can store it without a further test.
  if (text.find_first_not_of(' ') == std::string::npos || qs::Read_List(text, v) != 0 || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::string strip_quotes(std::string value) {
  // Trailing blanks must go first, or the closing quote would not be the last character. For an
  // all-blank value npos + 1 is 0, so everything is erased.
  value.erase(value.find_last_not_of(' ') + 1);
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
  return value;
}

// Entry of the crystal-system list for the name the library gives a group. The library calls the
// trigonal groups "Trigonal", so that name is taken with the rhombohedral one.
int entry_of_system_name(const std::string& name) {
  if (name == "Trigonal") return 4;
  const std::string three = name.substr(0, 3);
  // The order is that of the letters MOTRHC, so "Tetragonal" gives 3. An unknown name falls
  // through to 0, which the preview takes as "entry unchanged".
  const char* const names[] = {"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
  for (int i = 0; i < 6; ++i)
    if (three == names[i]) return i + 1;
  return 0;
}

Check_Settings selection_settings(const Check_Settings_Type& s) {
  Check_Settings c;
  c.Crystal_System = s.Crystal_System;
  c.Check_Centred = s.Check_Centred;
  c.Threshold_Percent = s.Threshold_Percent;
  c.N_Sigma = s.N_Sigma;
  c.Powder = s.Powder;
  c.Fwhm_Factor = s.Fwhm_Factor;
  c.Max_Angle = s.Max_Angle;
  c.Wavelength = s.Wavelength;
  c.Cell = s.Cell;
  c.Angles = s.Angles;
  return c;
}

void send_to_info_window(const std::vector<std::string>& lines, std::size_t from, bool first_of_check) {
  for (std::size_t i = from; i < lines.size(); ++i)
    qm::Append_Info_Window(lines[i], first_of_check && i == from ? 1 : 0);
}

}  // namespace

// The values repeat the member initialisers of Check_Settings_Type, so a new default has to be
// entered in both places. Title, Code and Blocked are not reset here.
void Set_Check_Defaults() {
  Settings.Reflection_File.clear();
  Settings.Centring_Letter = 'y';
  Settings.Check_Centred = true;
  Settings.Max_Angle = 40.0f;
  Settings.Fwhm_Factor = 1.5f;
  Settings.Threshold_Percent = 3.0f;
  Settings.N_Sigma = 3.0f;
  Settings.Crystal_System = 'M';
  Settings.Powder = false;
  Settings.Cif_Input = false;
  Settings.Hkl_Format = 0;
  Settings.Wavelength = 0.0f;
  Settings.Cell = {};
  Settings.Angles = {};
}

bool Get_Check_Argument(const std::vector<std::string>& args, const std::string& current_directory) {
  const char sep = Settings.Path_Separator;
  Settings.Control_File.clear();
  Settings.Code.clear();
  Settings.Working_Directory = current_directory;
  // Other code appends names directly to this directory's text, so the closing separator is added
  // when it is absent; an empty directory becomes the separator alone.
  if (Settings.Working_Directory.empty() || Settings.Working_Directory.back() != sep) Settings.Working_Directory += sep;
  if (args.empty() || quellix::strings::Trim_Blanks(args[0]).empty()) return false;
  Settings.Control_File = std::string(quellix::strings::Trim_Blanks(args[0]));
  bool change = false;
  // With '/' as separator, "/data/run/quartz.xtd" gives the directory "/data/run/", the control
  // file "quartz.xtd" and the code "quartz". Cutting the directory first keeps a point in a
  // directory name out of the search for the extension.
  const auto last = Settings.Control_File.rfind(sep);
  if (last != std::string::npos) {
    Settings.Working_Directory = Settings.Control_File.substr(0, last + 1);
    Settings.Control_File = Settings.Control_File.substr(last + 1);
    change = true;
  }
  // The first point ends the code, so "a.b.xtd" gives the code "a" while the control file keeps
  // its full name. A name without a point, such as "quartz", is itself the code and the file
  // becomes "quartz.xtd".
  const auto dot = Settings.Control_File.find('.');
  if (dot != std::string::npos) {
    Settings.Code = Settings.Control_File.substr(0, dot);
  } else {
    Settings.Code = Settings.Control_File;
    Settings.Control_File += ".xtd";
  }
  return change;
}

// The name carries no directory after Get_Check_Argument, so the change to Working_Directory that
// it asks for must be made before this call.
void Read_Check_Control_File() {
  Check_Settings_Type& s = Settings;
  std::ifstream in(s.Control_File);
  // On some systems a directory opens as a stream and then yields no lines, hence the separate
  // test.
  if (s.Control_File.empty() || !in || std::filesystem::is_directory(s.Control_File)) {
    qm::Show_Error_Box("Error opening the file: " + s.Control_File);
    s.Blocked = true;
    return;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // A file with CR LF line ends leaves the CR on each line; it would otherwise become part of a
    // title or file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, 132));
  }
  Read_Check_Control_Lines(lines);
}

// Keys are matched on the first four characters without regard to case, and unknown keys are
// passed over. A repeated key overrides the earlier one. The system and centring letters are
// checked after the loop, so the order of the lines does not matter for them.
void Read_Check_Control_Lines(const std::vector<std::string>& lines) {
  Check_Settings_Type& s = Settings;
  for (std::string line : lines) {
    line = line.substr(0, 132);
    const std::string key = quellix::strings::Make_Upper_Case(line.substr(0, 4));
    // TITL, FILE and HKL_ take their value from column 6, so column 5 is a gap that is not read:
    // "HKL_ 1" sets the format to 1, but "HKL_1" leaves it alone. The other keys start at column
    // 5.
    const std::string v5 = from_column(line, 5), v6 = from_column(line, 6);
    // An unreadable number leaves the field as it was, so the default or an earlier line's value
    // stays in force.
    auto real_into = [&v5](float& field) {
      if (const auto v = one_real(v5)) field = *v;
    };
    if (key == "TITL") {
      s.Title = std::string(quellix::strings::Trim_Left(v6)).substr(0, 80);
    } else if (key == "FILE") {
      s.Reflection_File = std::string(quellix::strings::Trim_Blanks(v6));
    } else if (key == "SYST") {
      s.Crystal_System = first_non_blank(v5);
    } else if (key == "CENT") {
      s.Centring_Letter = first_non_blank(v5);
    } else if (key == "THRE") {
      real_into(s.Threshold_Percent);
    } else if (key == "NSIG") {
      real_into(s.N_Sigma);
    } else if (key == "HKL_") {
      // An integer, tested as a real before it becomes one.
      if (const auto v = one_real(v6); v && *v == std::floor(*v) && std::fabs(*v) < 1.0e6f)
        s.Hkl_Format = static_cast<int>(*v);
    } else if (key == "LAMB" || key == "WAVE") {
      real_into(s.Wavelength);
    } else if (key == "CELL") {
      float p[6] = {};
      if (v5.find_first_not_of(' ') != std::string::npos &&
          qs::Read_List(v5, p[0], p[1], p[2], p[3], p[4], p[5]) == 0) {
        // The cell is stored only when all six numbers are read and finite. A bad line thus leaves
        // the former cell whole instead of mixing old and new values.
        bool finite = true;
        for (float x : p) finite = finite && std::isfinite(x);
        if (finite) {
          s.Cell = {p[0], p[1], p[2]};
          s.Angles = {p[3], p[4], p[5]};
        }
      }
    } else if (key == "POWD") {
      // The key alone switches powder mode on; whatever follows it on the line is ignored.
      s.Powder = true;
    } else if (key == "ANGM") {
      real_into(s.Max_Angle);
    } else if (key == "DFWH") {
      real_into(s.Fwhm_Factor);
    }
  }
  // The blank is tested before the list of letters, because it is not in that list either and
  // would be reported as an illegal system. Both failures return before the centring letter is
  // settled and the file name is cut.
  if (s.Crystal_System == ' ') {
    qm::Ask_Yes_No("Crystallographic system was undefined!");
    s.Blocked = true;
    return;
  }
  // toupper is undefined for negative char values, so the letter passes through unsigned char.
  s.Crystal_System = static_cast<char>(std::toupper(static_cast<unsigned char>(s.Crystal_System)));
  if (std::string_view("MOTRHC").find(s.Crystal_System) == std::string_view::npos) {
    qm::Ask_Yes_No(std::string("Illegal crystal system: ") + s.Crystal_System);
    s.Blocked = true;
    return;
  }
  // Only n or N turns centred groups off; a blank or any other letter means yes. Check_Centred is
  // derived here from the letter, so the two agree after a successful read.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s.Centring_Letter)));
  s.Centring_Letter = c == 'N' ? 'N' : 'Y';
  s.Check_Centred = c != 'N';
  // Only the name after the last separator is kept, so the file is looked for in the current
  // directory.
  const auto last = s.Reflection_File.rfind(s.Path_Separator);
  if (last != std::string::npos) s.Reflection_File = s.Reflection_File.substr(last + 1);
}

void Get_CIF_Setting_Item(std::istream& in, std::string_view key, std::string& value) {
  const std::string k = quellix::strings::Make_Lower_Case(key);
  if (k != "wave" && k != "symmetry") return;
  // An earlier search may have run to the end of the stream, and seekg fails while the fail bit is
  // set, so clear has to come first. Preview_Reflection_File relies on this when it asks for two
  // items from one stream.
  in.clear();
  in.seekg(0);
  const std::string tag = k == "wave" ? "_diffrn_radiation_wavelength" : "_symmetry_cell_setting";
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, 256);
    // The tag must start the line and match in case; the first such line ends the search.
    if (line.compare(0, tag.size(), tag) == 0) {
      found = true;
      break;
    }
  }
  if (found) {
    value = std::string(quellix::strings::Trim_Left(from_column(line, tag.size() + 1))).substr(0, 64);
    // In a CIF a '?' stands for an unknown value, so it is treated like an absent one. A line with
    // 'monoclinic' in quotes after the tag gives monoclinic.
    if (value.find_first_not_of(' ') != std::string::npos && value[0] != '?') {
      value = strip_quotes(value);
      return;
    }
  }
  // From here the value stays empty unless the loop form of the wavelength supplies one; the
  // stream now stands just after the tag line.
  value.clear();
  if (k != "wave" || !found) return;
  // The loop form: the tag, then "_diffrn_radiation_wavelength_id", then the value first.
  if (!std::getline(in, line)) return;
  // The tag is 31 characters long, so the cut also drops a CR or blanks that follow it.
  if (quellix::strings::Make_Lower_Case(line.substr(0, 31)) != "_diffrn_radiation_wavelength_id") return;
  if (!std::getline(in, line)) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string word;
  // Reading into one string takes the first item of the line: "0.71073 1" gives "0.71073".
  if (line.find_first_not_of(' ') == std::string::npos || qs::Read_List(line, word) != 0) return;
  value = word.substr(0, 64);
}

// The position in MOTRHC plus one is the entry, so 'R' gives 4. Lower-case letters are not in the
// list and give 7.
int Crystal_System_Entry(char letter) {
  const auto p = std::string_view("MOTRHC").find(letter);
  return letter == ' ' || p == std::string_view::npos ? 7 : static_cast<int>(p) + 1;
}

// The inverse of Crystal_System_Entry: entry 7 and any other outside 1 to 6 give the blank letter.
char Crystal_System_Letter(int entry) { return entry >= 1 && entry <= 6 ? "MOTRHC"[entry - 1] : ' '; }

std::string Cell_Field_Text(const Check_Settings_Type& st) {
  // Written as a negated "above", the test also gives a blank field when all three lengths are
  // NaN.
  if (!(st.Cell[0] > 0.1f || st.Cell[1] > 0.1f || st.Cell[2] > 0.1f)) return std::string();
  // Six fields of eight characters make 48; the rest up to 80 is filled with blanks.
  std::string t =
      qs::Write_Format("(3F8.4,3F8.3)", st.Cell[0], st.Cell[1], st.Cell[2], st.Angles[0], st.Angles[1], st.Angles[2]);
  t.resize(80, ' ');
  return t;
}

Reflection_Preview Preview_Reflection_File(const std::string& chosen, const std::string& code_field) {
  Check_Settings_Type& s = Settings;
  Reflection_Preview p;
  p.File_Field = chosen;
  const auto last = chosen.rfind(s.Path_Separator);
  // The directory is dropped because the chooser has already made it the current one; the stream
  // below opens this bare name.
  s.Reflection_File =
      std::string(quellix::strings::Trim_Blanks(last == std::string::npos ? chosen : chosen.substr(last + 1)));
  const std::string lower = quellix::strings::Make_Lower_Case(std::string(quellix::strings::Trim_Blanks(chosen)));
  const auto dot = lower.rfind('.');
  s.Cif_Input = dot != std::string::npos && lower.substr(dot) == ".cif";
  s.Code = std::string(quellix::strings::Trim_Blanks(code_field)).substr(0, 40);
  // A code shown in the dialog takes precedence. Without one it comes from the lower-cased name up
  // to its first point, so "/data/Quartz.HKL" gives "quartz"; a name without a point gives an
  // empty code.
  if (s.Code.empty()) {
    const auto sep = lower.rfind(s.Path_Separator);
    const std::string name = sep == std::string::npos ? lower : lower.substr(sep + 1);
    const auto first_dot = name.find('.');
    s.Code = first_dot == std::string::npos
                 ? std::string()
                 : std::string(quellix::strings::Trim_Blanks(name.substr(0, first_dot))).substr(0, 40);
    p.Code_Field = s.Code;
  }
  std::ifstream in(s.Reflection_File);
  // A file that cannot be opened still leaves the new file name, CIF flag and code in the
  // settings.
  if (!in) return p;
  if (s.Cif_Input) {
    s.Powder = false;
    p.Format_Entry = 3;
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type group;
    quellix::atoms::Atom_List_Type atoms;
    // Both error states are shared and outlast a call, so they are cleared before the read; a
    // former failure would otherwise hide this file's cell and group.
    quellix::structures::Err_Formats = false;
    quellix::spacegroups::Reset_Error_Symmetry();
    quellix::structures::Read_Structure_File(s.Reflection_File, cell, group, atoms, "CIF");
    if (!quellix::structures::Err_Formats) {
      p.Cell_Field = qs::Write_Format("(3(2X,F15.5),3(2X,F8.4))", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                                      cell.Angles[0], cell.Angles[1], cell.Angles[2]);
      p.System_Entry = entry_of_system_name(group.Crystal_System);
    }
    // When the library gave no usable system, the cell setting written in the CIF is tried. The
    // comparison is exact, so it depends on Get_CIF_Setting_Item having removed the quotes and
    // trailing blanks.
    if (p.System_Entry == 0) {
      std::string setting;
      Get_CIF_Setting_Item(in, "symmetry", setting);
      const std::pair<const char*, int> names[] = {{"monoclinic", 1},   {"orthorhombic", 2}, {"tetragonal", 3},
                                                   {"rhomboedric", 4},  {"trigonalh", 4},    {"trigonal", 4},
                                                   {"rhombohedral", 4}, {"hexagonal", 5},    {"cubic", 6}};
      for (const auto& [name, entry] : names)
        if (setting == name) p.System_Entry = entry;
    }
    std::string wave;
    Get_CIF_Setting_Item(in, "wave", wave);
    if (wave.find_first_not_of(' ') != std::string::npos) {
      // Only the first word is converted. If it is no number, the wavelength already in the
      // settings stays, and that is what the Lambda field then shows.
      const std::string first_word = std::string(quellix::strings::Trim_Left(wave))
                                         .substr(0, std::string(quellix::strings::Trim_Left(wave)).find(' '));
      if (const auto v = one_real(first_word)) s.Wavelength = *v;
    }
    p.Lambda_Field = qs::Write_Format("(f12.5)", s.Wavelength);
    return p;
  }
  std::vector<std::string> records;
  for (std::string record; records.size() < 2 && std::getline(in, record);) {
    if (!record.empty() && record.back() == '\r') record.pop_back();
    records.push_back(record);
  }
  Preview_List_Header(records, p);
  return p;
}

// An empty list of records changes nothing, not even the powder setting. Otherwise the word
// "Pattern" in the first 150 characters of the first record decides between powder and single
// crystal.
void Preview_List_Header(const std::vector<std::string>& records, Reflection_Preview& p) {
  Check_Settings_Type& s = Settings;
  std::string record;
  if (!records.empty()) {
    record = records[0].substr(0, 150);
    s.Powder = record.find("Pattern") != std::string::npos;
    p.Format_Entry = s.Powder ? 4 : 1;
    p.Mode_Fields = true;
    if (const auto l = record.find("Lambda:"); l != std::string::npos) {
      // The 7 is the length of "Lambda:". The record itself is shortened, so "CELL:" is then
      // searched only in the text after "Lambda:".
      record = record.substr(l + 7);
      if (const auto v = one_real(record)) {
        s.Wavelength = *v;
        p.Lambda_Field = qs::Write_Format("(f12.4)", s.Wavelength);
      }
    }
    if (const auto c = record.find("CELL:"); c != std::string::npos)
      p.Cell_Field = std::string(quellix::strings::Trim_Left(record.substr(c + 5)));
  }
  if (records.size() > 1) {
    record = records[1].substr(0, 150);
    if (const auto g = record.find("SPGr:"); g != std::string::npos) {
      const std::string rest(quellix::strings::Trim_Left(record.substr(g + 5)));
      // The symbol lies between "SPGr:" and "<-": "SPGr: P 21/c <-" gives "P 21/c". Without the
      // arrow no group is looked up.
      if (const auto arrow = rest.find("<-"); arrow != std::string::npos) {
        const std::string symbol(quellix::strings::Trim_Blanks(rest.substr(0, arrow)));
        if (!symbol.empty()) {
          if (quellix::sgtables::Space_Group_Info_Table.empty()) quellix::sgtables::Load_Space_Group_Info_Table();
          quellix::spacegroups::Spg_Type group;
          quellix::spacegroups::Reset_Error_Symmetry();
          quellix::spacegroups::Set_SpaceGroup(symbol, group);
          // A symbol the library refuses leaves System_Entry at 0, so the dialog keeps its system.
          if (!quellix::spacegroups::Symmetry_Error_Flag) p.System_Entry = entry_of_system_name(group.Crystal_System);
        }
      }
    }
  }
}

// Any system kind other than "WIND" gets the HTML page: "/opt/suite" gives
// "/opt/suite/Html/quendel.html". Whether the file exists is not tested.
std::string Check_Help_File(const Check_Settings_Type& st) {
  const std::string suite(quellix::strings::Trim_Blanks(st.Suite_Directory));
  if (suite.empty()) return std::string();
  const std::string sep(1, st.Path_Separator);
  const std::string file =
      st.Os_Kind == "WIND" ? suite + sep + "Help" + sep + "quendel.chm" : suite + sep + "Html" + sep + "quendel.html";
  return file;
}

bool Check_Space_Groups() {
  Check_Settings_Type& s = Settings;
  Reflection_Read_Settings rs;
  rs.Reflection_File = std::string(quellix::strings::Trim_Blanks(s.Reflection_File));
  rs.Cif_Input = s.Cif_Input;
  rs.Powder = s.Powder;
  rs.Hkl_Format = s.Hkl_Format;
  rs.Max_Angle = s.Max_Angle;
  rs.Fwhm_Factor = s.Fwhm_Factor;
  const Reflection_Read read = Read_Check_Reflections(rs);
  // The settled name is stored even when the read failed, so the settings then carry an appended
  // ".hkl".
  s.Reflection_File = read.File_Name;
  if (!read.Error.empty()) {
    qm::Show_Error_Box(read.Error);
    return false;
  }
  // A powder list brings its own title, which must replace the control file's before the heading
  // is listed.
  if (s.Powder) s.Title = read.Title;
  const Check_Settings cs = selection_settings(s);
  const Check_Result result = Select_Space_Groups(read.List, read.I_Max, cs);
  Check_Listing out;
  // The conditions are listed before the refusal is looked at, so a refused check still shows the
  // reflections and their good flags.
  List_Check_Conditions(out, read.File_Name, s.Title, cs, read.List, result);
  send_to_info_window(out.Screen, 0, true);
  const std::string spg(quellix::strings::Trim_Blanks(s.Code));
  if (!result.Refusal.empty()) {
    // The listing keeps what was written before the check stopped.
    Write_Spg_File(spg, out);
    qm::Ask_Yes_No(result.Refusal);
    return false;
  }
  // Marks how many lines the window already has; List_Check_Groups appends to the same listing,
  // and only the lines after this mark are sent.
  const std::size_t shown = out.Screen.size();
  List_Check_Groups(out, read.I_Max, cs, result);
  send_to_info_window(out.Screen, shown, false);
  if (!Write_Spg_File(spg, out)) {
    qm::Show_Error_Box("Error opening the file: " + spg + ".spg");
    return false;
  }
  return true;
}

}  // namespace quendel
