// The data and preference files of the maximum-entropy program: the model's values handed to the
// exchange writers.
#include "data/mem_data_file.h"

#include <array>
#include <string>
#include <vector>

#include "exchange/cif_report.h"
#include "exchange/mem_files.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {

namespace qs = quellix::strings;

namespace {

// Keeps one maximum-entropy data file open at a time, recorded in MEM_File and shared by the
// phases of a pattern. Write_MEM_Data opens it and writes a header with a record count of 0,
// Write_MEM_Record adds lines through the unit handed back, and Close_MEM_Data closes the unit and
// then has the real count put in by file name. The preference file is written whole in one call
// and leaves MEM_File alone.
std::string Code() { return std::string(qs::Trim_Right(Shell_Files.Names[1])); }

// The data file of the maximum-entropy program: one per pattern, open from the first phase that
// writes into it to the end of the pattern.
struct MEM_Data_File {
  int Unit = 0;
  int Pattern = 0;
  std::string Name;
};
MEM_Data_File MEM_File;

// With code "abc" and three patterns, pattern 2 and "_dys.mem" give "abc_2_dys.mem"; a single
// pattern drops the number: "abc_dys.mem".
std::string Suffixed(int p, const char* suffix) {
  return Code() + (PCR.NPATT > 1 ? "_" + std::to_string(p) : std::string()) + suffix;
}

std::array<double, 6> Cell_Of(int k) {
  const auto& c = PCR_Phases[k].Phase_Cell;
  return {c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1], c.Angles[2]};
}

}  // namespace

std::string MEM_Data_Name(int pattern) { return Suffixed(pattern, "_dys.mem"); }

int Write_MEM_Data(int phase, int pattern, int& unit) {
  // On this path the phase argument is not used: the header keeps the title, cell and symmetry
  // written for the phase that opened the file.
  if (MEM_File.Unit != 0 && MEM_File.Pattern == pattern && quellix::system::Is_Unit_Connected(MEM_File.Unit)) {
    unit = MEM_File.Unit;
    return 0;
  }
  // Finishes a file left from another pattern, count included, before MEM_File is overwritten;
  // does nothing when Unit is 0.
  Close_MEM_Data();
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  exchange::MEM_Header h;
  h.Title = std::string(qs::Trim_Right(PCR.Title));
  h.Cell = Cell_Of(phase);
  h.Group_Number = ph.Magnetic.SpG.Group_Number;
  h.Group_Symbol = std::string(qs::Trim_Right(ph.Magnetic.SpG.HM_Symbol));
  const auto& ops = ph.Magnetic.SpG.Operator_Texts;
  for (int i = 0; i < ph.Magnetic.SpG.Multiplicity && i < static_cast<int>(ops.size()); ++i)
    h.Operators.push_back(std::string(qs::Trim_Right(ops[i])));
  h.Grid = exchange::MEM_Grid(h.Cell);
  const std::string name = MEM_Data_Name(pattern);
  quellix::strings::Get_Free_Logical_Unit(unit);
  quellix::system::Open_Options o;
  o.status = quellix::system::File_Status::Replace;
  o.action = quellix::system::File_Action::Write;
  if (unit <= 0 || quellix::system::Open_Unit(unit, name, o) != 0) {
    Write_Screen_Message(" => Error opening the file: " + name);
    // MEM_File is still empty here, so the next call tries to open the file again.
    unit = 0;
    return 1;
  }
  // The count of records is set when the file is closed.
  for (const std::string& line : exchange::MEM_Header_Lines(h, 0))
    quellix::system::Write_Format_To_Unit(unit, "(a)", line);
  MEM_File = {unit, pattern, name};
  return 0;
}

void Close_MEM_Data() {
  if (MEM_File.Unit == 0) return;
  // A unit already closed elsewhere is skipped, but the count is still set, as that needs just the
  // name.
  if (quellix::system::Is_Unit_Connected(MEM_File.Unit)) quellix::system::Close_Unit(MEM_File.Unit);
  if (exchange::Set_MEM_Record_Count(MEM_File.Name) < 0)
    Write_Screen_Message(" => Error writing the file: " + MEM_File.Name);
  // Cleared last, because the count and its error message use the name.
  MEM_File = {};
}

void Write_MEM_Record(int unit, int h, int k, int l, float real, float imaginary, float sigma, std::string_view tail) {
  quellix::system::Write_Format_To_Unit(unit, "(3i4,3f14.6,a)", h, k, l, real, imaginary, sigma, std::string(tail));
}

void Write_MEM_Preferences(int pattern) {
  // Phase 1 supplies the cell when no phase contributes to the pattern.
  int first = 1;
  for (int k = 1; k <= PCR.Nph; ++k) {
    if (PCR_Phases[k].Contrib[pattern] != 0) {
      first = k;
      break;
    }
  }
  const std::string name = Suffixed(pattern, "_dys.prf");
  const std::vector<std::string> lines = exchange::MEM_Preference_Lines(
      MEM_Data_Name(pattern), exchange::MEM_Grid(Cell_Of(first)), Suffixed(pattern, "_dys.pgrid"));
  if (exchange::Write_Text_Lines(name, lines) != 0) Write_Screen_Message(" => Error opening the file: " + name);
}

}  // namespace tarnvale
