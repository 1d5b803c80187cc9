// The cell summary file (<code>_pravik_cell.sum) and the per-solution cell files (.cry) of a
// run, built from the solution table read back by its columns.
#include <ctime>

#include "../pravik.h"
#include "system/paths.h"
#include "system/units.h"
#include "strings/trimming.h"

namespace pravik {

namespace strings = quellix::strings;

namespace sys = quellix::system;

namespace {

// Both units are open at the same time as Table_Unit while the rows are read, so the three numbers
// must differ.
constexpr int Summary_Unit = 23;
constexpr int Cry_Unit = 24;

// Ties the word the solution table prints for a crystal system to the code and the space group
// symbol of that system.
struct System_Entry {
  const char* word;
  const char* code;
  const char* symbol;
};
// The words must match the table's text exactly, capitals and full stop included: Read_Table_Row
// refuses a row whose word is not found here.
const System_Entry Systems[] = {{"Cubic", "CUBI", "P m 3 m"},    {"Tetrag.", "TETR", "P 4/m m m"},
                                {"Hexag.", "HEXA", "P 6/m m m"}, {"Orthorh.", "ORTH", "P m m m"},
                                {"Monocl.", "MONO", "P 2/m"},    {"Tricl.", "TRIC", "P -1"}};

}  // namespace

// Reads one solution by fixed columns, so neighbouring numbers need no blank between them. A
// refused record may leave row partly filled: use row only after a true result.
bool Read_Table_Row(const std::string& record, Table_Row& row) {
  // The format below spans 6*8 + 4 + 8 + 11 + 5 + 8 + 2*11 + 8 = 114 columns, so a shorter record
  // has lost part of its last fields.
  if (std::string(strings::Trim_Right_Blanks_Tabs_CR(record)).size() < 114) return false;
  std::string word(8, ' ');
  const int status = sys::Read_Format(record, "(3F8.4,3F8.3,4X,A8,F11.2,5X,F8.4,2(1X,F10.1),I8)", row.cell[0],
                                      row.cell[1], row.cell[2], row.cell[3], row.cell[4], row.cell[5], word, row.volume,
                                      row.zero_shift, row.merit_m, row.merit_f, row.n);
  row.system = std::string(strings::Trim_Right_Blanks_Tabs_CR(word));
  if (status != 0) return false;
  // Numbers that read well are not enough: the system word must be known too, so that the later
  // searches of Systems by row.system find an entry.
  for (const System_Entry& s : Systems)
    if (row.system == s.word) return true;
  return false;
}

// Leaves the unit at the first solution row. The table must have just been opened, since the lines
// are counted from its start; a table that ends inside its header is a file error.
void Skip_Table_Header(int unit, const std::string& table) {
  std::string record;
  for (int i = 0; i < 5; ++i)
    if (sys::Read_Record(unit, record) != 0) Report_File_Error(table, 0);
  // Here record still holds the fifth line. If that is the wave line, two more lines precede the
  // solutions, otherwise one: the header takes 7 or 6 lines.
  const int more = record.rfind("   . WAVE:", 0) == 0 ? 2 : 1;
  for (int i = 0; i < more; ++i)
    if (sys::Read_Record(unit, record) != 0) Report_File_Error(table, 0);
}

void Write_Solution_Cry_File(const std::string& path, int n, const Table_Row& row, const std::string& symbol) {
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  if (sys::Open_Unit(Cry_Unit, path, out) != 0) Report_File_Error(path, 0);
  const char* code = "";
  for (const System_Entry& s : Systems)
    if (row.system == s.word) code = s.code;
  // The symbol is written without its blanks: "P 4/m m m" becomes "P4/mmm".
  std::string compact;
  for (char c : symbol)
    if (c != ' ') compact += c;
  sys::Write_Record(Cry_Unit, "Pravik04 solution: " + std::to_string(n) + " (Automatic generated CRY file)");
  sys::Write_Record(Cry_Unit, code);
  sys::Write_Record(Cry_Unit, compact);
  sys::Write_Record(Cry_Unit,
                    std::string(strings::Trim_Right_Blanks_Tabs_CR(sys::Write_Format(
                        "(6F10.4)", row.cell[0], row.cell[1], row.cell[2], row.cell[3], row.cell[4], row.cell[5]))));
  sys::Close_Unit(Cry_Unit);
}

void Write_Cell_Summaries(const std::string& code) {
  // With the switch off nothing is opened, so a summary left by an earlier run stays as it is.
  if (!Settings.create_CRY_input_file) return;
  const std::string summary_path = code + "_pravik_cell.sum";
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  if (sys::Open_Unit(Summary_Unit, summary_path, out) != 0) Report_File_Error(summary_path, 0);
  std::string file_name, directory;
  Split_Path(code, file_name, directory);
  const std::string table = code + ".ucp";
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  if (sys::Open_Unit(Table_Unit, sys::Pending_Path(Run_Outputs, table), in) != 0) Report_File_Error(table, 0);
  Skip_Table_Header(Table_Unit, table);
  std::string record;
  // An unreadable row still uses up its number, so the number in a .cry file name is the position
  // of the row in the table.
  for (int n = 1; sys::Read_Record(Table_Unit, record) == 0; ++n) {
    Table_Row row;
    if (!Read_Table_Row(record, row)) {
      Write_Screen_Line(" ! SOLUTION " + std::to_string(n) + " OF THE " + table +
                        " FILE CANNOT BE READ: NO CELL FILE IS WRITTEN FOR IT !");
      continue;
    }
    const std::string path = directory + Solution_File_Name(n, ".cry");
    std::string symbol;
    for (const System_Entry& s : Systems)
      if (row.system == s.word) symbol = s.symbol;
    Write_Solution_Cry_File(path, n, row, symbol);
    const std::time_t now = std::time(nullptr);
    // localtime returns storage shared by the whole program, so both texts are made from it at
    // once.
    const std::tm* t = std::localtime(&now);
    char date[16], clock[16];
    std::strftime(date, sizeof date, "%d/%m/%y", t);
    std::strftime(clock, sizeof clock, "%H:%M:%S", t);
    // The first column is row.n, the number read from the table's last field, not the loop's n.
    sys::Write_Format_To_Unit(Summary_Unit, "(I2,F8.2,F11.3,F6.2,A2,A12,1X,A8,1X,A8,7X,3F9.4,3F8.3)", row.n,
                              row.merit_m, row.volume, 1.0f, " P", "    PRVIK04C", std::string(date),
                              std::string(clock), row.cell[0], row.cell[1], row.cell[2], row.cell[3], row.cell[4],
                              row.cell[5]);
    std::string cry_name, cry_directory;
    Split_Path(path, cry_name, cry_directory);
    Write_Screen_Line("");
    Write_Screen_Line(" ==> " + cry_name + " file has been created (CELREF format)");
  }
  sys::Close_Unit(Table_Unit);
  std::string sum_name, sum_directory;
  Split_Path(summary_path, sum_name, sum_directory);
  Write_Screen_Line("");
  Write_Screen_Line(" ==> " + sum_name + " file has been created (Crysfire summary file)");
  Write_Screen_Line("");
  sys::Close_Unit(Summary_Unit);
}

}  // namespace pravik
