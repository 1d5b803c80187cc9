/*
 * Moves the geometry, resolution and correction settings of one pattern between the model and the
 * controls of its page. Items are translated by tables whose entry 0 is a filler, so that item 0
 * can mean no selection and leaves the model's value alone. Which fields are offered, checked and
 * stored depends on the pattern's unit (Uni) and on the kind of calculation (PCR.Cry). The store
 * parses into local values first and writes them only after the last check, but a change of the
 * geometry list can write Ilo before any OK.
 */
#include "geometry_page.h"

#include <algorithm>

#include "calculation_template.h"
#include "data/resolution_file.h"
#include "resolution_template.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/shell_state.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

// Each field is filled and read back with the same format; Cthm_Format serves muR as well.
constexpr const char* Sent0_Format = "(f8.3)";
constexpr const char* Rpolarz_Format = "(f9.4)";
constexpr const char* Cthm_Format = "(f8.4)";
constexpr const char* AsyLim_Format = "(f8.2)";

// Gives the item of a model value, or 0 when the table lacks it. The search starts at 1 to pass
// over the filler: in Geometry_Ilo the value -1 gives item 3, and -9 gives 0.
template <std::size_t N>
int Item_Of(const std::array<int, N>& table, int value) {
  for (std::size_t i = 1; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return 0;
}

// Both limits are allowed, and the range is tested only once the text has been read as a number.
bool In_Range(const std::string& text, float model, const char* format, double low, double high, double& v) {
  return Field_Real_Value(text, model, format, v) && v >= low && v <= high;
}

}  // namespace

Geometry_Controls Fill_Pattern_Geometry(int pattern) {
  const PCR_Pattern_Type& p = Pattern(pattern);
  Geometry_Controls c;
  c.Title = "Pattern Diffraction Geometry Information: Pattern " + quellix::system::Write_Format("(i1)", pattern) + " ";
  // A preset only: an Ilo found in the table replaces it on the next line.
  if (p.Ins == 10) c.Geometry = 5;
  if (const int item = Item_Of(Geometry_Ilo, p.Ilo); item != 0) c.Geometry = item;
  // Items do not follow the order of Res: Res 4 is item 5, -1 is item 6 and 5 is item 7.
  c.Resolution = p.Res == 0 ? 1 : Item_Of(Resolution_Res, p.Res);
  c.Name_Enabled = p.Res != 0;
  if (p.Res != 0 && c.Resolution != 0) c.Irf_Name = Resolution_File(pattern);
  if (p.Uni == Uni_Angle) {
    c.Tof_Kind5_Enabled = c.Tof_Kind6_Enabled = false;
  } else {
    // Each of the two kinds is barred for the other's profile function only, so any other Npr
    // leaves both enabled.
    c.Tof_Kind6_Enabled = p.Npr != Npr_TOF_Exp_PV;
    c.Tof_Kind5_Enabled = p.Npr != Npr_TOF_Epithermal;
  }
  // Items are the model value plus one. A value out of range keeps item 0, which the store skips.
  if (p.Cor >= 0 && p.Cor <= 2) c.Correction = p.Cor + 1;
  if (p.Nor >= 0 && p.Nor <= 3) c.Orientation = p.Nor + 1;
  c.Sent0_Enabled = p.Uni == Uni_Angle;
  c.Sent0 = Field_Real_Text(p.Sent0, Sent0_Format);
  c.Label_1184 = Label_Mosaic;
  c.Corrections_Enabled = PCR.Cry == Cry_Profile;
  if (PCR.Cry == Cry_Profile) {
    c.Rpolarz_Enabled = p.Ilo == Ilo_Transmission || p.Ilo == Ilo_Synchrotron_Debye_Scherrer;
    if (p.Ilo == Ilo_Synchrotron_Debye_Scherrer) c.Label_1184 = Label_Synchrotron;
  }
  c.Rpolarz = Field_Real_Text(p.Rpolarz, Rpolarz_Format);
  c.Cthm = Field_Real_Text(p.Cthm, Cthm_Format);
  c.MuR = Field_Real_Text(p.muR[1], Cthm_Format);
  c.AsyLim = Field_Real_Text(p.AsyLim, AsyLim_Format);
  c.Absorption_Enabled = p.Uni != Uni_Angle;
  if (p.Uni != Uni_Angle && p.Iabscor >= 0 && p.Iabscor <= 3) c.Absorption = p.Iabscor + 1;
  return c;
}

void Geometry_Rules(int pattern, Geometry_Controls& c, int field) {
  if (field == 1114) {
    // For other kinds of calculation Ilo waits for the OK.
    if (PCR.Cry != Cry_Profile) return;
    if (c.Geometry >= 1 && c.Geometry <= 5) Pattern(pattern).Ilo = Geometry_Ilo[c.Geometry];
    c.Label_1184 = c.Geometry == 5 ? Label_Synchrotron : Label_Mosaic;
    return;
  }
  // Reached for any field but 1114. Items from 2 up need a file name, item 1 (Res 0) does not.
  c.Name_Enabled = c.Resolution >= 2;
}

std::string Geometry_Resolution_Name(const std::string& chosen) {
  if (chosen.empty()) return chosen;
  // Only the file part is searched, so a "." in a directory does not count: with "/" as separator,
  // "runs.v2/inst" becomes "runs.v2/inst.irf".
  if (Cut_After_Last_Separator(chosen, Editor.Dir_Separator).find('.') == std::string::npos) return chosen + ".irf";
  return chosen;
}

bool Store_Pattern_Geometry(int pattern, const Geometry_Controls& c, std::string& message) {
  message.clear();
  PCR_Pattern_Type& p = Pattern(pattern);
  // Trimmed before the test, so a name of blanks alone is refused like an empty one.
  const std::string name(quellix::strings::Trim_Blanks(c.Irf_Name));
  // Every field is checked before anything is stored.
  if (c.Resolution >= 2 && name.empty()) {
    message = "Filename for IRF is neccessary";
    return false;
  }
  // Start from the model's values, since the conditions below skip the reading of fields that do
  // not apply.
  double sent0 = p.Sent0, rpolarz = p.Rpolarz, cthm = p.Cthm, mur = p.muR[1], asylim = p.AsyLim;
  // The conditions match those of the stores further down; a field stored under a wider condition
  // than it is checked would escape the check.
  const bool bad = (p.Uni == Uni_Angle && !In_Range(c.Sent0, p.Sent0, Sent0_Format, 0, 360, sent0)) ||
                   (PCR.Cry == Cry_Profile && c.Rpolarz_Enabled &&
                    !Field_Real_Value(c.Rpolarz, p.Rpolarz, Rpolarz_Format, rpolarz)) ||
                   (PCR.Cry == Cry_Profile && (!Field_Real_Value(c.Cthm, p.Cthm, Cthm_Format, cthm) ||
                                               !Field_Real_Value(c.MuR, p.muR[1], Cthm_Format, mur) ||
                                               !In_Range(c.AsyLim, p.AsyLim, AsyLim_Format, 0, 360, asylim)));
  if (bad) {
    message = "Input values are incorrect";
    return false;
  }
  if (c.Geometry >= 1 && c.Geometry <= 5) p.Ilo = Geometry_Ilo[c.Geometry];
  if (c.Resolution >= 1 && c.Resolution <= 8) {
    p.Res = Resolution_Res[c.Resolution];
    // Item 1 leaves the stored file name in the model, although Res becomes 0.
    if (c.Resolution >= 2) Resolution_File(pattern) = name;
  }
  // The reader is given only the pattern number, so Res and the file name are stored before this.
  // Run_Error is cleared before the read, to drop an earlier failure, and again after it, so that
  // a failed read is told through message alone. The function still returns true then, and a
  // caller has to look at message as well as at the result.
  if (c.Resolution >= 2 && Editor.New_Model) {
    Resolution_Reader.Keep_Open = false;
    Run_Error = false;
    Run_Error_Message.clear();
    if (Read_Resolution_File(pattern) != Step_Status::Done)
      message = "Error reading the Instrumental Resolution File: " +
                std::string(quellix::strings::Trim_Blanks(Run_Error_Message));
    quellix::system::Close_Unit(IRF_Unit);
    Resolution_Reader.Keep_Open = false;
    Run_Error = false;
    for (int ph = 1; ph <= PCR_Max_Phases; ++ph) Zero_Instrumental_Profile_Values(ph, pattern);
  }
  if (c.Correction >= 1 && c.Correction <= 3) p.Cor = c.Correction - 1;
  if (c.Orientation >= 1 && c.Orientation <= 4) p.Nor = c.Orientation - 1;
  // For other units the text of Sent0 was never checked, so the model keeps its own value.
  if (p.Uni == Uni_Angle) p.Sent0 = static_cast<float>(sent0);
  if (PCR.Cry == Cry_Profile) {
    if (c.Rpolarz_Enabled) p.Rpolarz = static_cast<float>(rpolarz);
    p.Cthm = static_cast<float>(cthm);
    p.muR[1] = static_cast<float>(mur);
    p.AsyLim = static_cast<float>(asylim);
  }
  if (p.Uni != Uni_Angle && c.Absorption >= 1 && c.Absorption <= 4) p.Iabscor = c.Absorption - 1;
  return true;
}

}  // namespace tarnvale::editor
