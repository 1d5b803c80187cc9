// The molecular PDF program's input from the plotter.
#include "pdf_program_input.h"

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>

#include "plotter_state.h"
#include "prf_reader.h"
#include "program_starts.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/trimming.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"
#include "structures/xtd_reader.h"
#include "structures/xtd_writer.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "xspace.h"

namespace vistrell {

namespace sys = quellix::system;

namespace {

char Separator() {
  const std::string& sep = State().Dir_Separator;
  return sep.empty() ? '/' : sep[0];
}

// Where the separator is a slash, a backslash can be part of a file name and does not split;
// elsewhere both characters do. Gives npos when the path has no folder.
std::size_t Last_Separator(std::string_view path) {
  return Separator() == '/' ? path.rfind('/') : path.find_last_of("\\/");
}

}  // namespace

// The one state behind the functions below, built at the first call. Import_PDF_Structure fills
// the structure, Put_Structure_Fields turns it into panel texts, and Write_PDF_Xtd_File reads
// those texts back, so edits made to them reach the file.
PDF_Input_State_Type& PDF_Input_State() {
  static PDF_Input_State_Type state;
  return state;
}

bool Import_PDF_Structure(const std::string& path, std::string_view mode, std::string& error) {
  PDF_Input_State_Type& st = PDF_Input_State();
  st.imported = true;
  st.import_name = path;
  // The error flag is shared by the structure readers; without this reset an earlier failure would
  // make a good file look bad.
  quellix::structures::Reset_Error_Formats();
  quellix::atoms::Atom_List_Type atoms;
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type group;
  quellix::structures::Read_Structure_File(path, cell, group, atoms, mode);
  if (quellix::structures::Err_Formats || atoms.Natoms <= 0) {
    // The reader's own message goes first. The texts below serve when it left none, as when a file
    // reads without error but holds no atoms.
    error = std::string(quellix::strings::Trim_Blanks_Tabs_CR_LF(quellix::structures::Err_Formats_Mess));
    if (error.empty()) {
      const std::string m(mode);
      error = m == "CIF"   ? "The number of atoms is zero!, Check the CIF file "
              : m == "PCR" ? "The number of atoms is zero!, Check the PCR file "
              : m == "SHX" ? "The number of atoms is zero!, Check the SHELX file "
                           : "The number of atoms is zero!, Check the XTD file ";
    }
    return false;
  }
  // Reached only after a good read: a failed import leaves the cell, group, atoms and panel texts
  // as they were.
  st.cell = cell;
  st.group = group;
  st.atoms = atoms;
  // Needed because Write_PDF_Xtd_File takes the structure from the panel texts, not from the cell
  // and atoms just stored; without it the previous structure would be written.
  Put_Structure_Fields();
  return true;
}

namespace {

// Values in fields of `width` columns with `decimals`, each with the few more decimals that give it
// back to a millionth of itself where the field would round it, after at least one blank: an
// occupancy weighed by its site's multiplicity (1/48 of a site of P m -3 m) shown in five decimals
// was given to the PDF program as 0.02083, and a DAMP of 0.03125 typed in the dialog as 0.0313.
std::string Kept_Fields(std::initializer_list<float> values, int width, int decimals) {
  return quellix::system::Write_Fixed_Fields_Within_A_Millionth(values, width, decimals);
}

}  // namespace

// The texts must stay readable by Write_PDF_Xtd_File: six numbers parted by blanks for the cell,
// and one line starting with "Atom" for each atom.
void Put_Structure_Fields() {
  PDF_Input_State_Type& st = PDF_Input_State();
  const auto& c = st.cell;
  st.cell_text = Kept_Fields({c.Lengths[0], c.Lengths[1], c.Lengths[2]}, 12, 5) +
                 Kept_Fields({c.Angles[0], c.Angles[1], c.Angles[2]}, 10, 4);
  st.symbol_text = std::string(quellix::strings::Trim_Blanks_Tabs_CR_LF(st.group.HM_Symbol));
  st.atom_text.clear();
  for (int k = 0; k < st.atoms.Natoms; ++k) {
    const auto& a = st.atoms.Atom[k];
    std::string chem = a.Chem;
    // Exactly two columns, padded or cut, so "O" becomes "O " and the numbers after it keep their
    // place.
    chem.resize(2, ' ');
    st.atom_text += "Atom " + std::string(quellix::strings::Trim_Blanks_Tabs_CR_LF(a.Label)) + "  " + chem + "  " +
                    Kept_Fields({a.X[0], a.X[1], a.X[2], a.Biso, a.Occ}, 9, 5) + "\r\n";
    // The six anisotropic values go on a second line that starts with their type, so it is not
    // counted as an atom when the panel is read back.
    if (a.Thermal_Type == "aniso") {
      std::string kind = a.U_Type;
      kind.resize(4, ' ');
      st.atom_text += kind + "    " + Kept_Fields({a.U[0], a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]}, 12, 6) + "\r\n";
    }
  }
}

// The cell, symbol and atoms are checked in turn into locals, and neither the state nor the file
// is touched until all three pass. A file that cannot be opened is found later, when the state
// already holds the new structure.
bool Write_PDF_Xtd_File(std::string& error) {
  PDF_Input_State_Type& st = PDF_Input_State();
  // The cell: six numbers.
  std::istringstream cell_in(st.cell_text);
  quellix::Vec3f lengths{}, angles{};
  // Five numbers or a word among them fail here; text after the sixth number is not looked at.
  if (!(cell_in >> lengths[0] >> lengths[1] >> lengths[2] >> angles[0] >> angles[1] >> angles[2])) {
    error = "The cell needs six numbers: a b c alpha beta gamma";
    return false;
  }
  quellix::metrics::Reset_Metrics_Error();
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters(lengths, angles, cell);
  if (quellix::metrics::Metrics_Error_State.Flag) {
    error = std::string(quellix::strings::Trim_Blanks_Tabs_CR_LF(quellix::metrics::Metrics_Error_State.Message));
    return false;
  }
  quellix::spacegroups::Reset_Error_Symmetry();
  quellix::spacegroups::Spg_Type group;
  const std::string symbol(quellix::strings::Trim_Blanks_Tabs_CR_LF(st.symbol_text));
  if (!symbol.empty()) quellix::spacegroups::Set_SpaceGroup(symbol, group);
  if (symbol.empty() || quellix::spacegroups::Symmetry_Error_Flag) {
    error = "Wrong space-group symbol: " + symbol;
    return false;
  }
  // The atom panel: every line, the last one also without a line end.
  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::string& text = st.atom_text;
  // The bound includes the text's size, so a text ending in a line end gives one last empty piece,
  // dropped as blank. For "A\r\nB", of four characters, the pieces are "A" and "B"; start then
  // becomes 5 and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!quellix::strings::Trim_Blanks_Tabs_CR_LF(line).empty()) lines.push_back(line);
    start = end + 1;
  }
  // The atom list is allocated before it is read, so the atom lines are counted first, in upper or
  // lower case.
  int count = 0;
  for (const std::string& line : lines) {
    std::string head = std::string(quellix::strings::Trim_Blanks_Tabs_CR_LF(line)).substr(0, 4);
    for (char& ch : head) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (head == "ATOM") ++count;
  }
  quellix::atoms::Atom_List_Type atoms;
  bool fail = false;
  quellix::structures::Reset_Error_Formats();
  if (count > 0) quellix::atoms::Allocate_Atom_List(count, atoms, &fail);
  if (count > 0 && !fail) quellix::structures::Read_XTD_Atoms(lines, 0, static_cast<int>(lines.size()) - 1, atoms);
  // The comparison with the count refuses a panel in which the reader did not take every atom
  // line; otherwise the file would be written with atoms missing.
  if (count == 0 || fail || quellix::structures::Err_Formats || atoms.Natoms != count) {
    error = "Error reading the atoms panel!";
    return false;
  }
  st.cell = cell;
  st.group = group;
  st.atoms = atoms;
  // Any radiation other than 2 is written as neutrons.
  st.radiation_word = st.radiation == 2 ? "X-rays" : "Neutrons";

  const std::string name(quellix::strings::Trim_Blanks_Tabs_CR_LF(st.output_name));
  const int unit = 91;
  sys::Open_Options options;
  // An existing file of this name is replaced without a question.
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  if (sys::Open_Unit(unit, name, options) != 0) {
    error = "Unable to write the file " + name;
    return false;
  }
  const auto& v = st.values;
  sys::Write_Record(unit, "PATTERN_1   1.00");
  sys::Write_Record(unit, st.imported ? "Title   XTD-file imported from file:" +
                                            std::string(quellix::strings::Trim_Blanks_Tabs_CR_LF(st.import_name))
                                      : std::string("Title   XTD-file created by Vistrell-2006:"));
  sys::Write_Record(unit, "!           Rmin    Rstep     Rmax ");
  // The values are kept as Rmin, Rmax, Rstep while the record has the step in the middle, hence
  // the order 0, 2, 1. DAMP and BROAD below likewise take 5 before 4.
  sys::Write_Record(unit, "PDF_RANGE " + Kept_Fields({v[0], v[2], v[1]}, 9, 4));
  sys::Write_Record(unit, "QMAX  " + Kept_Fields({v[3]}, 9, 4));
  sys::Write_Record(unit, "DAMP  " + Kept_Fields({v[5]}, 9, 4));
  sys::Write_Record(unit, "BROAD " + Kept_Fields({v[4]}, 9, 4));
  sys::Write_Record(unit, "JOBTYPE " + st.radiation_word);
  sys::Write_Record(unit, "PHASE_01   1.00");
  quellix::structures::Write_XTD(unit, cell, group, atoms);
  sys::Write_Record(unit, "DELTAS" + Kept_Fields({v[6], v[7]}, 9, 4));
  sys::Close_Unit(unit);
  return true;
}

// An empty list means failure, with the reason in error. Otherwise the words are the console
// prefix, the program, the file and the job word, in that order.
std::vector<std::string> PDF_Run_Argv(std::string_view xtd_file, std::string& error) {
  const Plotter_State& s = State();
  std::string program;
  if (!Suite_Program(std::string(quellix::strings::Trim_Blanks_Tabs_CR_LF(s.Pdf_Program_Exe)).empty()
                         ? "pelgrin"
                         : s.Pdf_Program_Exe,
                     program, error))
    return {};
  const std::string file(quellix::strings::Trim_Blanks_Tabs_CR_LF(xtd_file));
  const std::size_t sep = Last_Separator(file);
  std::vector<std::string> argv = Tool_Words(s.Console_Prefix);
  argv.push_back(program);
  // The folder is dropped, "/work/si.xtd" becoming "si.xtd", so the program finds the file only
  // when it is started in that folder.
  argv.push_back(sep == std::string::npos ? file : file.substr(sep + 1));
  argv.push_back("calcp");
  return argv;
}

// The start time tells this run's result from a profile left by an earlier one: an older file is
// passed over even when its name fits.
bool Load_PDF_Profile(std::string_view xtd_file, std::time_t started, std::string& error) {
  Plotter_State& s = State();
  if (s.nperfiles >= Max_Profiles) {
    error = "The maximum number of profiles has been attained!";
    return false;
  }
  const std::string file(quellix::strings::Trim_Blanks_Tabs_CR_LF(xtd_file));
  const std::size_t sep = Last_Separator(file);
  const std::size_t dot = file.rfind('.');
  // A point counts as the extension only after the last separator, so "/run.1/si" keeps its whole
  // name.
  std::string base = dot == std::string::npos || (sep != std::string::npos && dot < sep) ? file : file.substr(0, dot);
  // The search starts after the folder, so a folder with "_new" in its name is not cut.
  // "/work/si_new.xtd" leads to "/work/si.prf", then "/work/si_NP01.prf".
  const std::size_t at_new = base.find("_new", sep == std::string::npos ? 0 : sep + 1);
  if (at_new != std::string::npos) base.resize(at_new);
  std::string prf;
  for (const std::string& candidate : {base + ".prf", base + "_NP01.prf"}) {
    struct stat info {};
    // File times are compared in whole seconds, so a result written in the very second of the
    // start is accepted.
    if (::stat(candidate.c_str(), &info) == 0 && info.st_mtime >= started) {
      prf = candidate;
      break;
    }
  }
  if (prf.empty()) {
    error = "PRF File not found";
    return false;
  }
  const int n = s.nperfiles + 1;
  int ierr = 0;
  std::string message;
  // The profile is read into the slot just past the loaded ones, and the count is raised only
  // after a good read, so a failed one does not add to the list.
  Read_Prf_File(prf, s.PAT[n], s.Prf_Profiles[n], ierr, message, 256);
  if (ierr != 0) {
    error = message.rfind("ERROR 00", 0) == 0 ? "PRF File not found" : "Unknown PRF Format";
    return false;
  }
  s.nperfiles = n;
  Set_Plot_Xspace(s.PAT[n].scat_var, "PRF");
  return true;
}

}  // namespace vistrell
