/*
 * Keeps the record Red_Input in step with a control file of keyword lines and builds the command
 * that runs sorbane on it. Reading only overwrites what the file mentions, so to load another
 * file, call Reset_Red_Data first, then Set_Names_From, which supplies the name, then
 * Read_Red_File. Red_File_Lines turns the record back into lines and Write_Red_File puts them on
 * disk. Problems are queued in Messages rather than shown here, and the functions signal them by
 * returning false or an empty command.
 */
#include "red_input.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "strings/string_utilities.h"
#include "strings/keyword_readers.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "system/checked_files.h"
#include "system/paths.h"
#include "system/program_commands.h"

namespace wsorbane {
namespace {

namespace fs = std::filesystem;
namespace sy = quellix::system;

// A shorter text comes back whole, so the lengths passed by the callers act as upper limits for
// the record's fields.
std::string Cut(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }
using quellix::strings::Text_After_First_Blank;
using quellix::strings::Trimmed_From;
void Error_Box(const std::string& text) { Messages.push_back({true, text}); }
void Info_Box(const std::string& text) { Messages.push_back({false, text}); }

// Drops the carriage return of files with Windows line ends, then leading blanks and tabs and
// trailing blanks. The cut to 132 characters comes first, so indentation counts towards it. A line
// of blanks and tabs alone becomes empty, which the readers skip.
std::string Left_Adjusted_Line(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = Cut(line, 132);
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  line.erase(0, first);
  const auto last = line.find_last_not_of(' ');
  return line.substr(0, last + 1);
}

bool Read_Nine(std::string_view text, Matrix9& m) {
  return sy::Read_List(text, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]) == 0;
}

std::string Nine_Text(const Matrix9& m) { return Fixed_Text(m, 12, 4); }

// Returns false so that Read_Twin_Block can queue its message and fail in a single statement.
bool Twin_Error(const std::string& text) {
  Error_Box(text);
  return false;
}

}  // namespace

// The working directory is the one value that survives. The control file name and file code are
// cleared too, so they have to be set again before a read or a save.
void Reset_Red_Data() {
  const std::string directory = Red_Input.Working_Directory;
  Red_Input = Red_Input_Type{};
  Red_Input.Working_Directory = directory;
}

// Splits a path at its last slash of either kind, and the file name at its last dot:
// "data/run.1.red" gives the directory "data/", the control file "run.1.red" and the code "run.1".
// Without a slash the working directory is left unchanged. The dot is looked for in the file name
// only, so one in a directory name does no harm.
void Set_Names_From(std::string_view raw) {
  Red_Input_Type& d = Red_Input;
  const std::string name(quellix::strings::Trim_Blanks(raw));
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) {
    d.Working_Directory = Cut(name.substr(0, slash + 1), 512);
    d.Control_File = Cut(name.substr(slash + 1), 256);
  } else {
    d.Control_File = Cut(name, 256);
  }
  const auto dot = d.Control_File.rfind('.');
  d.File_Code = Cut(dot == std::string::npos ? d.Control_File : d.Control_File.substr(0, dot), 40);
}

// The first argument may name the control file. Set_Names_From keeps the directory apart from the
// name, so the process has to move into that directory for Read_Red_File to find the file by its
// bare name. Without a directory the starting one is recorded instead.
void Read_Sorbane_Command_Line(const std::vector<std::string>& args) {
  Red_Input_Type& d = Red_Input;
  d.File_Code.clear();
  d.Control_File.clear();
  // Cleared first because an empty directory is the sign, further down, that the argument brought
  // none.
  d.Working_Directory.clear();
  std::error_code error;
  const std::string start = fs::current_path(error).string();
  if (!args.empty()) Set_Names_From(Cut(args[0], 256));
  if (d.Working_Directory.empty()) {
    d.Working_Directory = start;
  } else {
    fs::current_path(d.Working_Directory, error);
  }
}

// Takes over the stream just after the TWIN line and consumes lines up to TWIN_end. Item names are
// compared on eight characters with their case, unlike the main keywords, and unknown items are
// skipped. Matrices are appended at d.Domains, so the caller must zero that count first.
bool Read_Twin_Block(std::istream& in) {
  Red_Input_Type& d = Red_Input;
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line = Left_Adjusted_Line(raw);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const std::string item = Cut(line, 8);
    // The item's value ends before a trailing comment.
    const std::string value(quellix::strings::Trim_Blanks(
        line.substr(std::min<std::size_t>(8, line.size()), line.find('!') - std::min<std::size_t>(8, line.size()))));
    // The name is taken from the whole line and not from the value, so an exclamation mark inside
    // it is kept.
    if (item == "TWIN_nam") {
      d.Twin_Name = Cut(Trimmed_From(line, 9), 80);
    } else if (item == "TWIN_typ") {
      // Read into a local first, so the record only ever receives a type from 1 to 3 here.
      int type = 0;
      if (sy::Read_List(value, type) != 0) return Twin_Error("Error reading the TWIN law file, item: TWIN_typ");
      if (type < 1 || type > 3) return Twin_Error("Illegal TWIN_typ: It should be 1,2 or 3!");
      d.Twin_Type = type;
    } else if (item == "TWIN_trf") {
      d.UB_Transf_Given = true;
      if (!Read_Nine(value, d.UB_Transf)) return Twin_Error("Error reading the TWIN law file, item: TWIN_trf");
    } else if (item == "TWIN_mat") {
      // Tested before the matrix is read, since d.Domains is the index of the next free place. The
      // count goes up only after a good read, so it covers complete matrices only.
      if (d.Domains >= Max_Domains) return Twin_Error("More than 24 domains in the TWIN law file!");
      if (!Read_Nine(value, d.Domain_Matrices[d.Domains]))
        return Twin_Error("Error reading the TWIN law file, item: TWIN_mat");
      ++d.Domains;
    } else if (item == "TWIN_ubm") {
      d.UB_Given = true;
      if (!Read_Nine(value, d.UB)) return Twin_Error("Error reading the TWIN law file, item: TWIN_ubm");
    } else if (item == "TWIN_mac") {
      d.Diffractometer = Cut(value, 20);
    } else if (item == "TWIN_spg") {
      d.Twin_Spg_Given = true;
      d.Twin_Spg = Cut(value, 40);
    } else if (item == "TWIN_end") {
      // The lines that follow are left in the stream for Read_Red_File to go on with.
      return true;
    }
  }
  // A block that runs to the end of the file without TWIN_end is accepted as well.
  return true;
}

// Reads line by line and stops with false at the first value it cannot use; what was read before
// that stays in the record. Unknown keywords are passed over without a message, and since the
// record does not hold them or the comment lines, a later save does not write them.
bool Read_Red_File() {
  Red_Input_Type& d = Red_Input;
  const std::string name(quellix::strings::Trim_Blanks(d.Control_File));
  if (name.empty() || !sy::File_Exists(name)) {
    Error_Box("Cannot Found the Input Sorbane File!");
    return false;
  }
  std::ifstream in(name);
  if (!in) {
    Error_Box("Open procedure was impossible for the Input Sorbane File!");
    return false;
  }
  std::string raw;
  bool first_line = true;
  while (std::getline(in, raw)) {
    const std::string line = Left_Adjusted_Line(raw);
    // sorbane takes the file's first line as the title, with or without the keyword.
    const bool title_line = first_line;
    // Cleared before blank and comment lines are skipped, so such a first line uses up the title's
    // place and the second line is read as a keyword line.
    first_line = false;
    if (line.empty() || line[0] == '!') continue;
    std::string key = quellix::strings::Make_Upper_Case(Cut(line, 5));
    // Keywords are matched on five upper-case characters. Padding lets a bare four-letter one
    // match: "twin" becomes "TWIN ", while "TRANSF" is compared as "TRANS".
    key.resize(5, ' ');
    int status = 0;
    // Any other text on the first line is the title, even if it starts with a keyword such as
    // CELL.
    if (title_line && key != "TITLE") {
      d.Title = Cut(line, 80);
    } else if (key == "TITLE") {
      d.Title = Cut(Trimmed_From(Cut(line, 132), 6), 80);
    } else if (key == "INPFI") {
      // The value starts after the first blank and not at a fixed column, because the keyword may
      // be longer than the five characters compared, as in "INPFIL".
      d.Input_File = Cut(Text_After_First_Blank(line), 256);
    } else if (key == "OUTFI") {
      d.Output_Name = Cut(Text_After_First_Blank(line), 256);
    } else if (key == "KVEC ") {
      if (sy::Read_List(Trimmed_From(line, 6), d.Kvec[0], d.Kvec[1], d.Kvec[2]) != 0) {
        Error_Box("Error reading the propagation vector!");
        return false;
      }
      d.Kvec_Given = true;
    } else if (key == "TRANS") {
      status = Read_Nine(Text_After_First_Blank(line), d.Transf) ? 0 : 1;
      d.Transf_Given = true;
    } else if (key == "SCALE") {
      // Character 7 is the first one after a five-letter keyword and its blank; the four-letter
      // keywords start at 6.
      status = sy::Read_List(Trimmed_From(line, 7), d.Scale);
      d.Scale_Given = true;
    } else if (key == "SPGR ") {
      d.Spg_Text = Cut(Trimmed_From(line, 6), 60);
    } else if (key == "EPSIL") {
      status = sy::Read_List(Trimmed_From(line, 7), d.Epsilon);
      d.Epsilon_Given = true;
    } else if (key == "NFRDL") {
      d.Friedel = false;
    } else if (key == "STATI") {
      // Read by sorbane; the classic front end dropped it, and a save changed the run's sigmas.
      d.Statistics = true;
    } else if (key == "CELL ") {
      auto& c = d.Cell;
      status = sy::Read_List(Trimmed_From(line, 6), c[0], c[1], c[2], c[3], c[4], c[5]);
      d.Cell_Given = true;
    } else if (key == "WAVE ") {
      status = sy::Read_List(Trimmed_From(line, 6), d.Wavelength);
      d.Wave_Given = true;
    } else if (key == "HKL_T") {
      status = sy::Read_List(Trimmed_From(line, 6), d.Format_Code);
      // The ten codes 0 to 9 correspond to the positions in Format_Items. Anything else is
      // reported like an unreadable value.
      if (status == 0 && (d.Format_Code < 0 || d.Format_Code > 9)) status = 1;
    } else if (key == "WARN ") {
      // From character 6, after the blank of the four-letter keyword, as sorbane reads it: from
      // character 7 "WARN 2.5" was 0.5, which a save then wrote.
      status = sy::Read_List(Trimmed_From(line, 6), d.Warning);
      d.Warning_Given = status == 0;
    } else if (key == "POWDE") {
      d.Powder = true;
    } else if (key == "TWIN ") {
      // Starting from zero makes a second TWIN block replace the matrices of the first instead of
      // adding to them.
      d.Domains = 0;
      if (!Read_Twin_Block(in)) return false;
      d.Twin = true;
    } else if (key == "DOMAI") {
      d.Domain = true;
    }
    // Shared end of the branches that set a status; KVEC and TWIN queue their own messages and
    // return earlier.
    if (status != 0) {
      Error_Box("Error reading the values of the keyword " + std::string(quellix::strings::Trim_Blanks(key)) +
                " in the line: " + line);
      return false;
    }
  }
  return true;
}

// Joins the numbers in columns and trims only the ends, so the blanks that pad each column are
// what separates the values when they are read back.
std::string Fixed_Text(std::span<const float> values, int width, int decimals) {
  std::string text;
  for (const float v : values) text += sy::Write_Fixed_Within_A_Millionth(v, width, decimals);
  return std::string(quellix::strings::Trim_Blanks(text));
}

// Prefers the short general form, but only if reading it back gives the scale to within a
// millionth of its size. Otherwise a fixed form with more digits is used. The text may carry
// leading blanks, which the dialog trims.
std::string Scale_Text(float scale) {
  const std::string general = sy::Write_Format("(g12.4)", scale);
  float read = 0;
  if (sy::Read_List(general, read) == 0 && std::fabs(read - scale) <= 1.0e-6f * std::fabs(scale)) return general;
  // Digits enough for a millionth: six significant ones past the leading zeros of a small scale.
  const int magnitude = scale != 0 ? static_cast<int>(std::floor(std::log10(std::fabs(scale)))) : 0;
  // The decimals follow the size: 0.00123456 has magnitude -3 and asks for 7, while 12345.6 has
  // magnitude 4 and the resulting 0 is raised to 1. The test for zero above keeps the logarithm
  // away from a value it has no finite result for.
  return sy::Write_Fixed_Within_A_Millionth(scale, 12, std::clamp(4 - magnitude, 1, 9));
}

// TITLE has to stay first because the reader treats the first line as the title. Optional values
// appear only when their flag is on, so a value that was never given does not turn into a given
// one after a save and a reload.
std::vector<std::string> Red_File_Lines() {
  const Red_Input_Type& d = Red_Input;
  std::vector<std::string> out;
  out.push_back("TITLE " + std::string(quellix::strings::Trim_Blanks(d.Title)));
  out.push_back("INPFIL " + std::string(quellix::strings::Trim_Blanks(d.Input_File)));
  // The output name is always the file code; an OUTFIL name read from the file is not written
  // back.
  out.push_back("OUTFIL " + std::string(quellix::strings::Trim_Blanks(d.File_Code)));
  if (d.Cell_Given) {
    const auto& c = d.Cell;
    std::string text;
    for (int i = 0; i < 6; ++i) text += sy::Write_Fixed_Within_A_Millionth(c[i], 12, i < 3 ? 6 : 4);
    out.push_back("CELL " + std::string(quellix::strings::Trim_Blanks(text)));
  }
  if (!quellix::strings::Trim_Blanks(d.Spg_Text).empty())
    out.push_back("SPGR " + std::string(quellix::strings::Trim_Blanks(d.Spg_Text)));
  if (d.Wave_Given) out.push_back("WAVE " + Fixed_Text(std::span(&d.Wavelength, 1), 12, 5));
  out.push_back("HKL_T " + sy::Write_Format("(i4)", d.Format_Code));
  if (d.Warning_Given) out.push_back("WARN  " + Fixed_Text(std::span(&d.Warning, 1), 12, 4));
  if (d.Transf_Given) out.push_back("TRANSF " + Nine_Text(d.Transf));
  // NFRDL, POWDER, STATISTICS and DOMAIN carry no value: their presence alone sets the flag on
  // reading.
  if (!d.Friedel) out.push_back("NFRDL ");
  if (d.Scale_Given) out.push_back("SCALE " + Scale_Text(d.Scale));
  if (d.Powder) out.push_back("POWDER ");
  if (d.Epsilon_Given) out.push_back("EPSIL " + sy::Write_Fixed_Within_A_Millionth(d.Epsilon, 12, 4));
  if (d.Statistics) out.push_back("STATISTICS ");
  if (d.Kvec_Given) {
    std::string text;
    for (const float k : d.Kvec) text += sy::Write_Fixed_Within_A_Millionth(k, 12, 4);
    out.push_back("KVEC " + text);
  }
  if (d.Domain) out.push_back("DOMAIN ");
  if (d.Twin) {
    out.push_back("TWIN ");
    out.push_back("TWIN_nam " + std::string(quellix::strings::Trim_Blanks(d.Twin_Name)));
    out.push_back("TWIN_typ " + sy::Write_Format("(i4)", d.Twin_Type));
    if (d.UB_Transf_Given) out.push_back("TWIN_trf " + Nine_Text(d.UB_Transf));
    for (int i = 0; i < std::min(d.Domains, Max_Domains); ++i)
      out.push_back("TWIN_mat " + Nine_Text(d.Domain_Matrices[i]));
    if (d.UB_Given) out.push_back("TWIN_ubm " + Nine_Text(d.UB));
    out.push_back("TWIN_mac " + std::string(quellix::strings::Trim_Blanks(d.Diffractometer)));
    if (d.Twin_Spg_Given) out.push_back("TWIN_spg " + std::string(quellix::strings::Trim_Blanks(d.Twin_Spg)));
    // Closes the block, so that lines added after it would be read as main keywords again and not
    // as twin items.
    out.push_back("TWIN_end ");
  }
  return out;
}

bool Write_Red_File() {
  Red_Input_Type& d = Red_Input;
  const std::string name(quellix::strings::Trim_Blanks(d.Control_File));
  quellix::system::Checked_Ofstream out;
  if (!name.empty()) out.open(name, std::ios::trunc);
  if (!out) {
    Error_Box("Save procedure was impossible for the Input Sorbane File!");
    return false;
  }
  for (const std::string& line : Red_File_Lines()) out << line << '\n';
  out.close();
  // Tested again after closing, since output is buffered and a full disk may show only when the
  // last of it is written out.
  if (!out) {
    Error_Box("Save procedure was impossible for the Input Sorbane File!");
    return false;
  }
  // Brings the record in line with the OUTFIL line just written, and only once the save has
  // succeeded.
  d.Output_Name = std::string(quellix::strings::Trim_Blanks(d.File_Code));
  return true;
}

// Hands over the file code, not the control file name. An empty result means that there is nothing
// to run, so callers must test for it. Nothing is saved here: changes in Red_Input reach the disk
// only through Write_Red_File.
std::vector<std::string> Sorbane_Command(const quellix::system::Toolbar_Settings_Type& settings, bool visible) {
  const std::string code(quellix::strings::Trim_Blanks(Red_Input.File_Code));
  if (code.empty()) {
    Info_Box("The input file passed to Sorbane program was empty!");
    return {};
  }
  const std::string argument = quellix::system::Program_File_Argument(code);
  return quellix::system::Suite_Program_Run(settings, "sorbane", {argument}, visible);
}

}  // namespace wsorbane
