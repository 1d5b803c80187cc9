/*
 * Carries one pattern's data-file, radiation, wavelength, range and peak-shape settings between
 * the model and a plain set of dialog controls. Fill_Profile_Data builds the controls from the
 * pattern record, Profile_Rules adjusts them after a change without touching the model, and
 * Store_Profile_Data writes the record once its checks have passed. Radio and list choices travel
 * as item numbers counted from 1, translated through the tables in the header. Numbers travel as
 * text, so filling and storing must use the same format for a field.
 */
#include "profile_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "anode_table.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Lambda_Format = "(f9.6)";
constexpr const char* Ratio_Format = "(f8.4)";
constexpr const char* Range_Format = "(f11.4)";
constexpr const char* PSD_Format = "(f8.3)";
constexpr const char* Wdt_Format = "(f8.4)";

// The search starts at 1 because entry 0 is a filler, and 0 is returned when no item has the
// value. For Ins 0, Format_Ins gives item 7.
template <std::size_t N>
int Item_Of(const std::array<int, N>& table, int value) {
  for (std::size_t i = 1; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return 0;
}

// The error_code overload reports a failed lookup as false instead of throwing.
bool Exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

// Derives labels, limits and enabled flags from Variable and PCR.Cry; the texts already in the
// fields stay.
void Variable_Rules(Profile_Controls& c) {
  if (c.Variable == 1) {
    c.Label_Min = "Theta_min:";
    c.Label_Max = "Theta_max:";
    c.PSD_Enabled = true;
    c.Range_High = 360;
    c.Wavelengths_Enabled = PCR.Cry == Cry_Profile;
  } else {
    c.Label_Min = c.Variable == 2 ? "TOF_min:" : "E_min:";
    c.Label_Max = c.Variable == 2 ? "TOF_max:" : "E_max:";
    c.PSD_Enabled = false;
    c.Range_High = 1e16;
    c.Wavelengths_Enabled = false;
  }
}

// The record keeps magnitude and sign apart: Ratio[2] = 0.5 with Ratio_Negative = 1 reads as -0.5.
float Signed_Ratio(const PCR_Pattern_Type& p) { return p.Ratio_Negative == 1 ? -p.Ratio[2] : p.Ratio[2]; }

}  // namespace

std::string Default_Data_Extension() {
  const std::string code(quellix::strings::Trim_Blanks(Editor.Code_File));
  // The order is a priority: with both a .dat and a .csv beside the control file, .dat wins. An
  // empty code gives no extension.
  for (const char* ext : {".dat", ".csv", ".xrdml"})
    if (!code.empty() && Exists(code + ext)) return ext;
  return {};
}

Profile_Controls Fill_Profile_Data(int pattern) {
  const PCR_Pattern_Type& p = Pattern(pattern);
  Profile_Controls c;
  c.Title = "Profile Data Information: Pattern " + quellix::system::Write_Format("(i1)", pattern) + " ";
  // Store_Profile_Data rebuilds this same text to tell whether the name was edited, so the two
  // expressions must stay alike.
  c.Data_Name = std::string(quellix::strings::Trim_Blanks(
      PCR.Single_Pattern_Form ? Editor.Code_File + Default_Data_Extension() : Data_File(pattern) + Data_Ext(pattern)));
  if (const int item = Item_Of(Format_Ins, p.Ins); item != 0) c.Format = item;
  if (const int item = Item_Of(Radiation_Job, p.Job); item != 0) c.Radiation = item;
  // Store_Profile_Data inverts this with Variable - 1, so item 2 goes back as Uni 1.
  c.Variable = p.Uni == Uni_TOF ? 2 : p.Uni == Uni_Energy ? 3 : 1;
  Variable_Rules(c);
  c.Wavelengths_Enabled = PCR.Cry == Cry_Profile && p.Uni == Uni_Angle;
  if (c.Wavelengths_Enabled) {
    c.Lambda1 = Field_Real_Text(p.Lambda1, Lambda_Format);
    c.Lambda2 = Field_Real_Text(p.Lambda2, Lambda_Format);
    c.Ratio = Field_Real_Text(std::abs(p.Ratio[2]), Ratio_Format);
    // Item 1 means user defined, so table entry k becomes item k + 2. The match is on K_Alpha1
    // alone, with a tolerance that absorbs float rounding; without a match Anode keeps its default
    // of 1.
    for (std::size_t k = 0; k < Anode_Wavelength_Table.size(); ++k)
      if (std::abs(Anode_Wavelength_Table[k].K_Alpha1 - p.Lambda1) < 1e-4) c.Anode = static_cast<int>(k) + 2;
  }
  if (p.Uni == Uni_Angle) c.PSD = Field_Real_Text(p.PSD, PSD_Format);
  c.Thmin = Field_Real_Text(p.Thmin, Range_Format);
  c.Thmax = Field_Real_Text(p.Thmax, Range_Format);
  c.Step = Field_Real_Text(p.Step, Range_Format);
  c.Wdt_Enabled = PCR.Cry == Cry_Profile;
  if (c.Wdt_Enabled) c.Wdt = Field_Real_Text(p.Wdt, Wdt_Format);
  const int npr = p.Npr;
  c.Peak_Shape = Item_Of(Peak_Shape_Npr, npr);
  if (npr == Npr_Numerical) {
    c.Shp_Enabled = true;
    c.Shp = Exists(std::string(quellix::strings::Trim_Blanks(Editor.Code_File)) + ".shp") ? 1 : 2;
  }
  return c;
}

void Profile_Rules(int pattern, Profile_Controls& c, int field) {
  const PCR_Pattern_Type& p = Pattern(pattern);
  if (field == 1162 || field == 1163 || field == 1164) {
    Variable_Rules(c);
  } else if (field == 1207) {
    // Items 2 to 8 read table entries 0 to 6 and take a ratio of 0.5. Another item, such as 1,
    // puts the model's stored values back in place of what was typed.
    if (c.Anode >= 2 && c.Anode <= 8) {
      const Anode_Wavelengths& a = Anode_Wavelength_Table[c.Anode - 2];
      c.Lambda1 = Field_Real_Text(a.K_Alpha1, Lambda_Format);
      c.Lambda2 = Field_Real_Text(a.K_Alpha2, Lambda_Format);
      c.Ratio = Field_Real_Text(0.5, Ratio_Format);
    } else {
      c.Lambda1 = Field_Real_Text(p.Lambda1, Lambda_Format);
      c.Lambda2 = Field_Real_Text(p.Lambda2, Lambda_Format);
      c.Ratio = Field_Real_Text(std::abs(p.Ratio[2]), Ratio_Format);
    }
  } else if (field == 1107) {
    // The test is on the list item, not on Npr: item 5 maps to Npr 8 in Peak_Shape_Npr, so
    // reordering that table means changing this number too.
    c.Shp_Enabled = c.Peak_Shape == 5;
  }
}

std::string Profile_Data_Name(const std::string& chosen) {
  if (chosen.empty()) return chosen;
  // The extension added depends on which file exists beside the control file, not on the chosen
  // name, and may be empty.
  if (Cut_After_Last_Separator(chosen, Editor.Dir_Separator).find('.') == std::string::npos)
    return chosen + Default_Data_Extension();
  return chosen;
}

bool Store_Profile_Data(int pattern, const Profile_Controls& c, std::string& message) {
  message.clear();
  PCR_Pattern_Type& p = Pattern(pattern);
  const bool two_theta = c.Variable == 1;
  const bool wavelengths = PCR.Cry == Cry_Profile && two_theta;
  const double high = two_theta ? 360.0 : 1e16;
  // The working copies start from the model. An untouched ratio field relies on this: its text is
  // not read again, so ratio still holds the signed model value when it is stored.
  double l1 = p.Lambda1, l2 = p.Lambda2, ratio = Signed_Ratio(p), thmin = p.Thmin, thmax = p.Thmax, step = p.Step,
         psd = p.PSD, wdt = p.Wdt;
  // Both limits are included, and a NaN fails the comparisons.
  auto in = [](const std::string& t, float model, const char* f, double lo, double hi, double& v) {
    return Field_Real_Value(t, model, f, v) && v >= lo && v <= hi;
  };
  // The ratio field shows the magnitude: left as shown it keeps the model's signed value.
  const bool ratio_ok = quellix::strings::Trim_Blanks(c.Ratio) == Field_Real_Text(std::abs(p.Ratio[2]), Ratio_Format)
                            ? true
                            : Field_Real_Value(c.Ratio, Signed_Ratio(p), Ratio_Format, ratio) && std::abs(ratio) <= 10;
  // Fields that do not apply are skipped, so text left in a wavelength, PSD or Wdt field cannot
  // block the OK when that field is not in use.
  const bool ok = (!wavelengths || (in(c.Lambda1, p.Lambda1, Lambda_Format, 0, 50, l1) &&
                                    in(c.Lambda2, p.Lambda2, Lambda_Format, 0, 50, l2) && ratio_ok)) &&
                  (!two_theta || in(c.PSD, p.PSD, PSD_Format, 0, high, psd)) &&
                  in(c.Thmin, p.Thmin, Range_Format, -high, high, thmin) &&
                  in(c.Thmax, p.Thmax, Range_Format, -high, high, thmax) &&
                  in(c.Step, p.Step, Range_Format, -high, high, step) &&
                  (PCR.Cry != Cry_Profile || in(c.Wdt, p.Wdt, Wdt_Format, 0, high, wdt));
  if (!ok) {
    message = "Input values are incorrect";
    return false;
  }
  // The data file: split at its last "." (of the file's own part), the extension in six
  // characters; a name left as it was shown keeps the model's names.
  const std::string name(quellix::strings::Trim_Blanks(c.Data_Name));
  const std::string shown = std::string(quellix::strings::Trim_Blanks(
      PCR.Single_Pattern_Form ? Editor.Code_File + Default_Data_Extension() : Data_File(pattern) + Data_Ext(pattern)));
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind(Editor.Dir_Separator);
  if (name != shown) {
    // A "." before the last separator belongs to a folder name and does not split. "scan.xrdml"
    // becomes "scan" and ".xrdml", which fills the six characters exactly.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
      Data_File(pattern) = name.substr(0, dot);
      Data_Ext(pattern) = name.substr(dot, 6);
    } else {
      Data_File(pattern) = name;
    }
  }
  // An item outside its table, such as 0 for no choice, leaves the model's value in place; the
  // peak shape below follows the same rule.
  if (c.Format >= 1 && c.Format <= 16) p.Ins = Format_Ins[c.Format];
  if (c.Radiation >= 1 && c.Radiation <= 6) p.Job = Radiation_Job[c.Radiation];
  if (wavelengths) {
    p.Lambda1 = static_cast<float>(l1);
    p.Lambda2 = static_cast<float>(l2);
    // The sign moves into Ratio_Negative: -0.4 is stored as 0.4 with the flag at 1, and a typed
    // 0.4 clears the flag.
    p.Ratio[2] = static_cast<float>(std::abs(ratio));
    p.Ratio_Negative = ratio < 0 ? 1 : 0;
  }
  p.Uni = c.Variable - 1;
  if (two_theta) p.PSD = static_cast<float>(psd);
  p.Thmin = static_cast<float>(thmin);
  p.Thmax = static_cast<float>(thmax);
  p.Step = static_cast<float>(step);
  if (PCR.Cry == Cry_Profile) p.Wdt = static_cast<float>(wdt);
  if (c.Peak_Shape >= 1 && c.Peak_Shape <= 14) p.Npr = Peak_Shape_Npr[c.Peak_Shape];
  return true;
}

}  // namespace tarnvale::editor
