/*
 * Keeps one draskel input in the shared record BV_Input and moves it between three forms: the
 * keyword file, the texts the dialog edits and the command lines of the runs. A chosen name is
 * split into codes, Load_BV_File makes its directory current, and Read_BV_File fills the record
 * from the structure reader and then from a keyword scan of the same lines. BV_File_Lines turns
 * the record back into text for Write_BV_File. Files are opened by the bare file code, so the
 * current directory must be right before a read or a write. Boxes for the user are queued in
 * Messages.
 */
#include "bv_input.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/keyword_readers.h"
#include "strings/trimming.h"
#include "structures/structure_dispatch.h"
#include "structures/xtd_reader.h"
#include "structures/xtd_writer.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "system/checked_files.h"
#include "system/paths.h"
#include "system/program_commands.h"

namespace wdraskel {
namespace {

namespace fs = std::filesystem;
using quellix::strings::Make_Upper_Case;

// A text shorter than the length comes back whole. The start is 0, so substr cannot throw, even on
// an empty text.
std::string Cut(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }
using quellix::strings::Text_After_First_Blank;
using quellix::strings::Trimmed_From;
// The flag true marks the box as an error and false as information. Nothing is shown here: the
// window empties the queue after the call, so a routine can queue several boxes in order.
void Error_Box(const std::string& text) { Messages.push_back({true, text}); }
void Info_Box(const std::string& text) { Messages.push_back({false, text}); }

// Gives the index where the file part begins, 0 when there is no directory. For "data/run.1/zro"
// it is 11. A name that ends in a separator gives its own length, which is still a valid start for
// substr.
std::size_t Last_Separator(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// The keyword of a left-adjusted upper-case line: up to its first blank.
std::string Keyword(std::string_view upper) { return std::string(upper.substr(0, upper.find(' '))); }

// draskel takes its parameter lines as "BVPAR" or "BVPARM": so does the front end.
bool Is_BV_Keyword(std::string_view key) { return key == "BVPARM" || key == "BVPAR"; }

// Lines of a kind counted as the keyword scan finds them (indented ones too).
int Count_Keyword(const std::vector<std::string>& lines, bool (*is_kind)(std::string_view)) {
  // The test must name a line's kind as the scan in Read_BV_File does, because the text lists get
  // their size from this count and the scan fills them by index.
  int count = 0;
  for (const std::string& line : lines)
    if (is_kind(Keyword(Make_Upper_Case(std::string(quellix::strings::Trim_Blanks(line)))))) ++count;
  return count;
}
bool Is_Orx_Keyword(std::string_view key) { return key == "ORX_CMD"; }

// Two reals of a keyword line in fields of `width` columns with three decimals, or with the
// digits that give a value back where three decimals do not: a limit written rounded by an
// unedited save would change the neighbours draskel finds.
std::string Two_Reals(std::string_view text, float first_default, float second_default, int width) {
  float a = 0, b = 0;
  // Both values fall back together: when the read fails, a first number that was readable is
  // replaced too. A slash is tested first, since it can end the list without a read error.
  if (quellix::system::Slash_Hides_Values(text) || quellix::system::Read_List(text, a, b) != 0) {
    a = first_default;
    b = second_default;
  }
  // The fields are joined without a separator, the blanks coming from the width: 2.9 and 1.25 in
  // width 6 give " 2.900 1.250".
  return quellix::system::Write_Fixed_Keeping_Value(a, width, 3) +
         quellix::system::Write_Fixed_Keeping_Value(b, width, 3);
}

// The limits and the tolerance as the reader gives them, from the numbers of their line or of
// the dialog's field (the defaults of an unreadable one): the writer and the dialog's defaults
// use them too, so that a file the front end wrote reads back to the texts it was written from
// and a second save writes it unchanged.
std::string Distance_Limits_Text(std::string_view numbers) { return Two_Reals(numbers, 3.2f, 0.0f, 6); }
std::string Restraint_Limits_Text(std::string_view numbers) { return Two_Reals(numbers, 2.5f, 45.0f, 8); }
std::string Tolerance_Text(std::string_view numbers) {
  // Works as Two_Reals does, for one value: a text without a readable number becomes 20 and is
  // written in eight columns as "  20.000".
  float tolerance = 0;
  if (quellix::system::Slash_Hides_Values(numbers) || quellix::system::Read_List(numbers, tolerance) != 0)
    tolerance = 20.0f;
  return quellix::system::Write_Fixed_Keeping_Value(tolerance, 8, 3);
}

// A text after its keyword as the reader takes it back: without the blanks around it.
std::string Trimmed(std::string_view text) { return std::string(quellix::strings::Trim_Blanks(text)); }

}  // namespace

// Starts a new input for New, for a chosen file, for an import and at program start. The codes are
// cleared as well, so a caller must set them after this call and not before it.
void Reset_BV_Data() {
  BV_Input_Type& d = BV_Input;
  d.Error_Mark = 0;
  d.Title.clear();
  d.Spg_Text.clear();
  d.Code_With_Directory.clear();
  d.File_Code.clear();
  d.Working_Directory.clear();
  d.Atom_Texts.clear();
  d.BV_Texts.clear();
  d.Orx_Texts.clear();
  d.Kept_Lines.clear();
  d.BV_List = d.Orx_List = false;
  d.Distances = d.Restraints = d.Soft_BVS = d.Percolation = 0;
  d.BV_Count = d.Orx_Count = 0;
  d.Operator_Mode = false;
  d.Cell_Text.clear();
  d.Map_Text.clear();
  // In the layout the reader gives them, so that a save of the defaults saves again unchanged.
  d.Distance_Limits = Distance_Limits_Text("3.2 0");
  d.Restraint_Limits = Restraint_Limits_Text("2.5 95");
  d.Percolation_Text = "3.00";
  d.Restraints_File = "QXLM_Restraints.tpcr";
  d.Tolerance = Tolerance_Text("30");
  d.Lines = {};
  d.Atom_Count = 0;
  d.Cell = {};
  d.SpG = {};
  d.Atoms = {};
}

void Set_Codes_From_Name(std::string_view raw) {
  const std::string name(quellix::strings::Trim_Blanks(raw));
  // The dot counts only inside the file part. "data/zro.xtd" has its file part at 5 and its dot at
  // 8, which gives the codes "data/zro" and "zro"; in "data/run.1/zro" the dot at 8 lies before
  // the file part at 11, so nothing is cut off.
  const std::size_t file_part = Last_Separator(name);
  const auto dot = name.rfind('.');
  const std::string code = dot != std::string::npos && dot >= file_part ? name.substr(0, dot) : name;
  // Both names are kept whole: the files are opened by them, in folders of any depth.
  BV_Input.Code_With_Directory = code;
  // The cut is never shorter than the directory part, so this index is at most the length of the
  // code. A name such as "data/.xtd" gives an empty file code and no exception.
  BV_Input.File_Code = code.substr(file_part);
}

void Read_Front_End_Command_Line(const std::vector<std::string>& args) {
  // The codes are cleared first, so an absent argument or one without an extension leaves them
  // empty, and Load_BV_File then returns false without a box.
  BV_Input.Code_With_Directory.clear();
  BV_Input.File_Code.clear();
  if (args.empty()) return;
  const std::string name = args[0];
  const std::size_t file_part = Last_Separator(name);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot < file_part) return;
  Set_Codes_From_Name(name);
}

bool Load_BV_File() {
  BV_Input_Type& d = BV_Input;
  // No name is not an error: the window calls this at start even when no file was given, and no
  // box is queued for that.
  if (quellix::strings::Trim_Blanks(d.Code_With_Directory).empty()) return false;
  const std::string code(quellix::strings::Trim_Blanks(d.Code_With_Directory));
  const std::size_t file_part = Last_Separator(code);
  if (file_part > 0) {
    std::error_code error;
    // This changes the directory of the whole process, and it stays changed after the call. The
    // reader, later saves, the runs and the result viewer all use names relative to it. The
    // error_code form reports a bad directory as a box where the other form would throw.
    fs::current_path(code.substr(0, file_part), error);
    if (error) {
      Error_Box("Operation Cancelled: File does not exist");
      return false;
    }
  }
  if (!quellix::system::File_Exists(std::string(quellix::strings::Trim_Blanks(d.File_Code)) + ".xtd")) {
    Error_Box("Operation Cancelled: File does not exist");
    return false;
  }
  if (!Read_BV_File()) return false;
  d.Atom_Count = d.Atoms.Natoms;
  return true;
}

bool Read_BV_File() {
  namespace st = quellix::structures;
  BV_Input_Type& d = BV_Input;
  // The parts the structure reader fills are emptied first, so that nothing of the file read
  // before can remain in them.
  d.Lines = {};
  d.Cell = {};
  d.SpG = {};
  d.Atoms = {};
  st::Reset_Error_Formats();
  // One read serves two purposes: the reader gives cell, group and atoms, and through the last
  // argument it also hands back the lines of the file, which the scan below searches for the
  // instructions.
  st::Read_Structure_File(std::string(quellix::strings::Trim_Blanks(d.File_Code)) + ".xtd", d.Cell, d.SpG, d.Atoms,
                          "xtd", std::nullopt, nullptr, &d.Lines);
  // The error state belongs to the structure library, which is why it is reset before the read. A
  // file that reads without an error but holds no atoms is refused as well, with a message of its
  // own when the library gives none.
  if (st::Err_Formats || d.Atoms.Natoms <= 0) {
    const std::string message(quellix::strings::Trim_Blanks(st::Err_Formats_Mess));
    Error_Box(message.empty() ? "The number of atoms is zero!, Check the CIF file " : message);
    return false;
  }
  const std::string symbol(quellix::strings::Trim_Blanks(Cut(d.SpG.HM_Symbol, 20)));
  // Without a usable symbol the group is known by its operators only. BV_File_Lines then writes
  // Symm lines in place of Spgr, and Get_BV_Data does not ask for a space group.
  d.Operator_Mode = symbol.empty() || symbol == "unknown";
  d.Atom_Count = d.Atoms.Natoms;
  // One text for each atom the reader found. Atom lines are stored by a running index up to this
  // size, so if there are fewer lines than atoms the last texts stay empty.
  d.Atom_Texts.assign(d.Atom_Count, std::string());

  // Counted as the scan below finds them (indented lines too), at most a grid's worth each.
  const std::vector<std::string> stored(d.Lines.Line.begin(), d.Lines.Line.begin() + d.Lines.NLines);
  const int bv_lines = Count_Keyword(stored, Is_BV_Keyword);
  const int orx_lines = Count_Keyword(stored, Is_Orx_Keyword);
  // With 17 BVPARM lines the count becomes 15: the first 15 texts are stored, the index check in
  // the scan drops the last two, and a box tells the user.
  d.BV_Count = std::min(bv_lines, Max_List_Rows);
  d.Orx_Count = std::min(orx_lines, Max_List_Rows);
  d.BV_Texts.assign(d.BV_Count, std::string());
  d.Orx_Texts.assign(d.Orx_Count, std::string());
  if (bv_lines > Max_List_Rows)
    Info_Box("More than 15 BVPARM lines: only the first 15 are kept! ... Check the XTD file!");
  if (orx_lines > Max_List_Rows)
    Info_Box("More than 15 ORX_CMD lines: only the first 15 are kept! ... Check the XTD file!");

  d.Kept_Lines.clear();
  int atom = 0, bv = 0, orx = 0;
  for (int i = 0; i < d.Lines.NLines; ++i) {
    std::string& line = d.Lines.Line[i];
    const auto first = line.find_first_not_of(' ');
    // The stored line itself is changed: leading and trailing blanks go, so that the keyword
    // starts at index 0 and the fixed offsets below fit indented lines too. A line of blanks
    // becomes empty.
    line = first == std::string::npos ? std::string() : std::string(quellix::strings::Trim_Right(line.substr(first)));
    // Keywords are matched on an upper-case copy, while titles, file names and the like are taken
    // from the line itself, so that their case survives.
    const std::string work = Make_Upper_Case(Cut(line, 140));
    // Blank lines and comment lines are not stored. A save writes only the comment lines that
    // BV_File_Lines puts in itself.
    if (work.empty() || work[0] == '!' || work[0] == '#') continue;
    const std::string key = Keyword(work);
    // A '/' ends a line's numbers ("DMAX 2.9/2 1.25" was 2.9 and 0): such limits take their
    // defaults, as unreadable ones do, and a box says so.
    if ((key == "DMAX" || key == "TOL" || key == "RESTDA") &&
        quellix::system::Slash_Hides_Values(std::string_view(work).substr(key.size())))
      Info_Box("A '/' ends the numbers of the line \"" + line + "\": its defaults are taken! ... Check the XTD file!");
    // The keywords are compared whole, except those in the last branch. A keyword the file does
    // not hold leaves its field as it was, apart from the lists sized above and the kept lines.
    if (key == "TITLE") {
      d.Title = Cut(Trimmed_From(line, 6), 80);
    } else if (key == "CELL") {
      d.Cell_Text = Cut(Trimmed_From(work, 5), 130);
    } else if (key == "SPGR") {
      d.Spg_Text = Cut(Trimmed_From(line, 6), 80);
    } else if (key == "ATOM") {
      // The index moves only when a text is stored, so it cannot pass the end of the list. Each
      // further atom line queues its own box.
      if (atom < d.Atom_Count) d.Atom_Texts[atom++] = Cut(Trimmed_From(line, 5), 130);
      else Info_Box("Some atoms have not been read correctly! ... Check the XTD file!");
    } else if (Is_BV_Keyword(key)) {
      if (bv < d.BV_Count) d.BV_Texts[bv++] = Cut(Text_After_First_Blank(work), 80);
    } else if (Is_Orx_Keyword(key)) {
      // Taken from the line as written, unlike the bond-valence parameters above, which are stored
      // in upper case.
      if (orx < d.Orx_Count) d.Orx_Texts[orx++] = Cut(Text_After_First_Blank(line), 80);
    } else if (key == "DMAX") {
      d.Distance_Limits = Distance_Limits_Text(work.size() > 4 ? std::string_view(work).substr(4) : "");
    } else if (key == "TOL") {
      d.Tolerance = Tolerance_Text(work.size() > 3 ? std::string_view(work).substr(3) : "");
    } else if (key == "DISTANCE" || key == "DIST") {
      d.Distances = 1;
    } else if (key == "RESTRAINTS") {
      d.Restraints = 1;
    } else if (key == "RESTR_FILE") {
      d.Restraints_File = Trimmed_From(line, 11);
    } else if (key == "RESTDA") {
      d.Restraint_Limits = Restraint_Limits_Text(work.size() > 6 ? std::string_view(work).substr(6) : "");
    } else if (key == "SOFTBVS") {
      d.Soft_BVS = 1;
    } else if (key == "PERCOLATION") {
      d.Percolation = 1;
      d.Percolation_Text = Cut(Trimmed_From(line, 12), 130);
    } else if (key == "MAP") {
      // MAP and BVEL share the kind and the text, so in a file with both the later line wins.
      d.Map_Kind = 1;
      d.Map_Text = Cut(Trimmed_From(line, 5), 130);
    } else if (key == "OUTMAP") {
      // "OUTMAP" alone gives 2, and LUNM anywhere in the line gives 3. These are the values
      // BV_File_Lines turns back into the same two lines.
      d.Ascii_Map = work.find("LUNM") != std::string::npos ? 3 : 2;
    } else if (key == "BVEL") {
      d.Map_Kind = 2;
      d.Map_Text = Cut(Trimmed_From(line, 6), 130);
    } else if (key.starts_with("BVELPAR") || key.starts_with("VDIST")) {
      // Read by draskel (as words that begin so): the classic front end dropped them, and a save
      // lost the bond-valence energy parameters given and the list of distances asked for.
      d.Kept_Lines.push_back(line);
    }
  }
  d.BV_List = d.BV_Count > 0;
  d.Orx_List = d.Orx_Count > 0;
  return true;
}

std::vector<std::string> BV_File_Lines() {
  const BV_Input_Type& d = BV_Input;
  std::vector<std::string> out;
  out.push_back("Title " + Trimmed(d.Title));
  out.push_back("!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma");
  out.push_back("Cell  " + Trimmed(d.Cell_Text));
  if (d.Operator_Mode) {
    out.push_back("!     Symmetry operators");
    // Bounded by both the multiplicity and the number of texts, so a multiplicity larger than the
    // stored list does not read past its end.
    const int count = std::min<int>(d.SpG.Multiplicity, static_cast<int>(d.SpG.Operator_Texts.size()));
    for (int i = 0; i < count; ++i)
      out.push_back("Symm  " + std::string(quellix::strings::Trim_Blanks(d.SpG.Operator_Texts[i])));
  } else {
    out.push_back("!     Space Group");
    out.push_back("Spgr  " + Trimmed(d.Spg_Text));
  }
  if (d.Atom_Count > 0) {
    out.push_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (const std::string& atom : d.Atom_Texts) out.push_back("Atom " + Trimmed(atom));
  }
  out.push_back("!   Draskel instructions ");
  // Distances, restraints, and the DMAX and TOL lines further down are written only when no map is
  // asked for.
  if (d.Map_Kind == 3) {
    if (d.Distances == 1) out.push_back("DISTANCE ");
    if (d.Restraints == 1) {
      out.push_back("RESTRAINTS ");
      out.push_back("RESTR_FILE   " + Trimmed(d.Restraints_File));
      out.push_back("RESTDA   " + std::string(quellix::strings::Trim_Right(Restraint_Limits_Text(d.Restraint_Limits))));
    }
  }
  if (d.Map_Kind == 1) {
    // A bond-valence map gets this line whatever the flag says. The energy landscape below writes
    // it only when the flag is set.
    out.push_back("SOFTBVS");
    out.push_back(
        "!   Nx, Ny, Nz, Species, Dmax, Delta(v.u.): Nominal+/-Delta values are output in the map and used for "
        "fractional volume estimation");
    out.push_back("MAP " + Trimmed(d.Map_Text));
  } else if (d.Map_Kind == 2) {
    if (d.Soft_BVS == 1) out.push_back("SOFTBVS");
    out.push_back(
        "!   Nx, Ny, Nz, Species, Dmax, Delta(eV): Values within Emin+delta are counted for fractional "
        "volume estimation");
    out.push_back("BVEL " + Trimmed(d.Map_Text));
    if (d.Percolation == 1) out.push_back("PERCOLATION   " + Trimmed(d.Percolation_Text));
  }
  if (d.Ascii_Map == 2) out.push_back("OUTMAP");
  if (d.Ascii_Map == 3) out.push_back("OUTMAP LUNM");
  if (d.BV_List && d.BV_Count > 0)
    for (const std::string& text : d.BV_Texts) out.push_back("BVPARM " + Trimmed(text));
  out.insert(out.end(), d.Kept_Lines.begin(), d.Kept_Lines.end());
  if (d.Map_Kind == 3) {
    // The text from the dialog goes through the reader's own formatter, so unreadable limits are
    // saved as the defaults. Five columns of keyword and at most 130 of text fit the 135 columns,
    // and the padding is dropped again when the line is read.
    std::string dmax = "DMAX " + Cut(Distance_Limits_Text(d.Distance_Limits), 130);
    dmax.resize(135, ' ');
    std::string tol = "TOL  " + Cut(Tolerance_Text(d.Tolerance), 130);
    tol.resize(135, ' ');
    out.push_back(dmax);
    out.push_back(tol);
  }
  if (d.Orx_List && d.Orx_Count > 0)
    for (const std::string& text : d.Orx_Texts) out.push_back("ORX_CMD " + Trimmed(text));
  return out;
}

bool Write_BV_File() {
  const std::string name = std::string(quellix::strings::Trim_Blanks(BV_Input.File_Code)) + ".xtd";
  // Opening with trunc empties an existing file at once, so the old content is gone even if a
  // later write fails.
  quellix::system::Checked_Ofstream out(name, std::ios::trunc);
  if (!out) {
    Error_Box("The file " + name + " cannot be written!");
    return false;
  }
  for (const std::string& line : BV_File_Lines()) out << line << '\n';
  // Output is buffered, so a full disk may show only when the file is closed. The stream is
  // therefore tested again after the close.
  out.close();
  if (!out) {
    Error_Box("The file " + name + " cannot be written!");
    return false;
  }
  return true;
}

bool Write_BV_File_As(std::string_view chosen) {
  if (quellix::strings::Trim_Blanks(chosen).empty()) return false;
  // The record takes the new name before anything is written and keeps it when the directory or
  // the file fails, so later saves use that name as well.
  Set_Codes_From_Name(chosen);
  const std::string code(quellix::strings::Trim_Blanks(BV_Input.Code_With_Directory));
  const std::size_t file_part = Last_Separator(code);
  if (file_part > 0) {
    std::error_code error;
    fs::current_path(code.substr(0, file_part), error);
    if (error) {
      Error_Box("The file " + code + ".xtd cannot be written!");
      return false;
    }
  }
  return Write_BV_File();
}

bool Import_CIF_File(std::string_view chosen) {
  namespace st = quellix::structures;
  if (quellix::strings::Trim_Blanks(chosen).empty()) return false;
  // Comes after the test for an empty name, so a cancelled chooser leaves the current data alone.
  // Past this point the former input is gone, whether or not the import succeeds.
  Reset_BV_Data();
  BV_Input_Type& d = BV_Input;
  Set_Codes_From_Name(chosen);
  const std::string full(quellix::strings::Trim_Blanks(d.Code_With_Directory));
  const std::size_t file_part = Last_Separator(full);
  if (file_part > 0) {
    std::error_code error;
    fs::current_path(full.substr(0, file_part), error);
  }
  const std::string code(quellix::strings::Trim_Blanks(d.File_Code));
  st::Reset_Error_Formats();
  st::Read_Structure_File(code + ".cif", d.Cell, d.SpG, d.Atoms, "CIF");
  if (st::Err_Formats || d.Atoms.Natoms <= 0) {
    const std::string message(quellix::strings::Trim_Blanks(st::Err_Formats_Mess));
    Error_Box(message.empty() ? "The number of atoms is zero!, Check the CIF file " : message);
    // With both codes empty a later Load_BV_File does nothing, so the failed name is not taken for
    // a current file.
    d.File_Code.clear();
    d.Code_With_Directory.clear();
    return false;
  }
  d.Atom_Count = d.Atoms.Natoms;
  // The CIF gives the ions by their type symbols ("Zr4+", "O2-"), which the reader keeps without
  // their charges: the charges are taken from them, as draskel takes them from the same CIF, so
  // that the file written gives the bond-valence sums.
  for (int i = 0; i < d.Atoms.Natoms; ++i) {
    quellix::atoms::Atom_Type& atom = d.Atoms.Atom[i];
    // Only a charge that is practically zero is replaced, so one that the reader did supply is
    // kept.
    if (std::fabs(atom.Charge) < 1.0e-5f) atom.Charge = st::Charge_Of_Species(atom.Sfac_Symbol);
  }
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  namespace sy = quellix::system;
  if (sy::Open_Unit(unit, code + "_xtd.xtd", {sy::File_Status::Replace, sy::File_Action::Write}) != 0) {
    Error_Box("The file " + code + "_xtd.xtd cannot be written!");
    return false;
  }
  sy::Write_Record(unit, "Title   XTD-file imported from CIF-file:" + code + ".cif");
  // Only the file is completed here; the texts for the dialog are not filled. They come from
  // reading the new file with Load_BV_File, as the window does next.
  st::Write_XTD(unit, d.Cell, d.SpG, d.Atoms);
  sy::Write_Record(unit, "DISTANCE");
  sy::Write_Record(unit, "DMAX   3.200  0.000");
  sy::Close_Unit(unit);
  d.File_Code = code + "_xtd";
  // The new code carries no directory, so the load that follows stays in the current directory,
  // where the file was just written.
  d.Code_With_Directory = d.File_Code;
  return true;
}

std::vector<std::string> Draskel_Command(const quellix::system::Toolbar_Settings_Type& settings,
                                         const std::string& code, bool visible) {
  return quellix::system::Suite_Program_Run(
      settings, "draskel", {quellix::system::Program_File_Argument(quellix::strings::Trim_Blanks(code)), "dummy"},
      visible);
}

std::vector<std::string> Vesta_Command(const std::string& vesta, const std::string& code) {
  std::string program = vesta;
  // The result is a list of arguments, not a line for a shell. Quotes around a path with blanks
  // would count as part of the program's name.
  program.erase(std::remove(program.begin(), program.end(), '"'), program.end());
  return {std::string(quellix::strings::Trim_Blanks(program)),
          quellix::system::Program_File_Argument(std::string(quellix::strings::Trim_Blanks(code)) + "_str.vesta")};
}

std::string Run_Code() {
  // The file code comes first because the current directory is already that of the file. The
  // longer code serves only when the file code is blank.
  return quellix::strings::Trim_Blanks(BV_Input.File_Code).empty()
             ? std::string(quellix::strings::Trim_Blanks(BV_Input.Code_With_Directory))
             : std::string(quellix::strings::Trim_Blanks(BV_Input.File_Code));
}

}  // namespace wdraskel
