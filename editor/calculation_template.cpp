/*
 * Shows phase 1 of the global model for a small dialog and turns the dialog's answers into
 * settings of pattern 1 and phase 1. A store makes its checks first, among them a trial read of
 * the resolution file whose changes to the pattern, its resolution record, the file name and the
 * reader's title are put back. Only then does it write, resetting the model beforehand when
 * nothing was shown. Both reads report through the shared Run_Error, which is cleared around them.
 */
#include "calculation_template.h"

#include <algorithm>
#include <filesystem>

#include "data/resolution_file.h"
#include "editor_state.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/structure_import.h"
#include "resolution_template.h"
#include "base/shell_state.h"
#include "strings/trimming.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

// Indexed by radiation 1 to 3, giving 2, 3 and -3. Entry 0 only fills the place before them, since
// the caller turns an index outside 1 to 3 into 1.
constexpr int Job_Of_Radiation[] = {2, 2, 3, -3};

// Reads the resolution file for pattern 1 as it would be with the given job, kind and time
// axis, and puts the pattern's record back afterwards: the check made before an OK stores.
bool Resolution_File_Reads(const std::string& name, int job, int kind, int uni, std::string& message) {
  // Copies taken before the trial values go in; they are restored below whether the read succeeds
  // or fails.
  const PCR_Pattern_Type pattern = PCR_Patterns[1];
  const IRF_Type record = IRF[1];
  const std::string file = Resolution_File(1);
  const std::string title = Resolution_Reader.Title;
  PCR_Patterns[1].Job = job;
  PCR_Patterns[1].Res = kind;
  PCR_Patterns[1].Uni = uni;
  Resolution_File(1) = name;
  Resolution_Reader.Keep_Open = false;
  Run_Error = false;
  Run_Error_Message.clear();
  const bool ok = Read_Resolution_File(1) == Step_Status::Done;
  if (!ok)
    message = "Error reading the Instrumental Resolution File: " +
              std::string(quellix::strings::Trim_Blanks(Run_Error_Message));
  quellix::system::Close_Unit(IRF_Unit);
  Resolution_Reader.Keep_Open = false;
  Run_Error = false;
  Run_Error_Message.clear();
  PCR_Patterns[1] = pattern;
  IRF[1] = record;
  Resolution_File(1) = file;
  Resolution_Reader.Title = title;
  return ok;
}

}  // namespace

void Zero_Instrumental_Profile_Values(int ph, int p) {
  for (const int k : Instrumental_Profile_Slots) PAR(ph, k, p) = 0.0f;
}

Template_View Show_Template_Model() {
  Template_View view;
  const PCR_Phase_Type& phase = PCR_Phases[1];
  for (int k = 1; k <= 6; ++k) view.Cell[k - 1] = phase.Cell_Pattern(k, 1);
  view.Symbol = phase.Magnetic.SpG_Symbol.substr(0, std::min<std::size_t>(phase.Magnetic.SpG_Symbol.size(), 20));
  const int first = Atom_Offset(1);
  // Phase 1's atoms follow this offset in the shared atom table, so the clamp keeps first + i
  // within PCR_Max_Atoms even when Nat is too large.
  const int nat = std::clamp(phase.Nat, 0, PCR_Max_Atoms - first);
  for (int i = 1; i <= nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[first + i];
    Template_Atom_Row row;
    row.Name = a.Atom.substr(0, std::min<std::size_t>(a.Atom.size(), 6));
    row.Type = a.Typ.substr(0, std::min<std::size_t>(a.Typ.size(), 4));
    for (int k = apar::X; k <= apar::Occ; ++k) row.Values[k - 1] = a.Atom_Par[k];
    view.Atoms.push_back(row);
  }
  return view;
}

void Make_Minimal_Template_Model() {
  // Copied before the import prologue resets the model, which would otherwise lose it.
  const std::string title = PCR.Title;
  Structure_Import_Prologue(true);
  PCR.Title = quellix::strings::Trim_Blanks(title).empty() ? "COMM " : title;
}

bool Store_Simple_Calculation(const Template_Controls& controls, bool shown, std::string& message) {
  message.clear();
  const int radiation = controls.Radiation >= 1 && controls.Radiation <= 3 ? controls.Radiation : 1;
  const int job = Job_Of_Radiation[radiation];
  // Must match what the store will leave in the pattern, or the trial read would test another time
  // axis: 1 for radiation 3, else the shown model's own value, or 0 for a new model.
  const int uni = radiation == 3 ? 1 : shown ? PCR_Patterns[1].Uni : 0;
  const std::string name(quellix::strings::Trim_Blanks(controls.Resolution_Name));
  int kind = 0;
  if (controls.Use_Resolution_File) {
    // Checked before anything is stored, so that a refused OK leaves the model as it was.
    if (name.empty()) {
      message = "Instrumental Resolution File is neccesary...";
      return false;
    }
    // With the error code a failed query throws nothing and simply counts as "not found".
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
      message = "Instrumental Resolution File not found: " + name;
      return false;
    }
    kind = Get_IRESO_From_File(name);
    if (kind != 0 && !Resolution_File_Reads(name, job, kind, uni, message)) return false;
  }
  // Comes after the last refusal and before the first setting, because the reset would overwrite
  // settings already stored.
  if (!shown) Make_Minimal_Template_Model();
  Editor.New_Model = true;
  PCR_Pattern_Type& pattern = PCR_Patterns[1];
  pattern.Ls2 = 4;
  pattern.Job = job;
  if (radiation == 3) pattern.Uni = 1;
  if (controls.Use_Resolution_File) {
    Resolution_File(1) = name;
    pattern.Res = kind;
    if (kind != 0) {
      Resolution_Reader.Keep_Open = false;
      Run_Error = false;
      // The file was read once above (Resolution_File_Reads), so this reading succeeds.
      (void)Read_Resolution_File(1);
      quellix::system::Close_Unit(IRF_Unit);
      Resolution_Reader.Keep_Open = false;
      Run_Error = false;
      Zero_Instrumental_Profile_Values(1, 1);
      if (kind == 5) PCR_Phases[1].Npr[1] = 9;
      if (kind == 6) PCR_Phases[1].Npr[1] = 10;
    }
  }
  pattern.Prf = 3;
  return true;
}

std::string Template_Resolution_Name(const std::string& chosen) {
  // Only the part after the last separator is searched, so a dot in a folder name does not count:
  // with "/" as separator, "run.1/inst" becomes "run.1/inst.irf", while "inst.dat" stays as it is.
  const std::string file = Cut_After_Last_Separator(chosen, Editor.Dir_Separator);
  if (file.find('.') == std::string::npos) return chosen + ".irf";
  return chosen;
}

}  // namespace tarnvale::editor
