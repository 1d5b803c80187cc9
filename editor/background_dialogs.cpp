/*
 * Moves a pattern's background kind and its excluded regions between the model and plain control
 * structs. The Fill functions turn model values into texts and flags, the Rules functions bring
 * flags and rows in line after a control has changed, and the Store functions parse the texts and
 * write to the pattern once they have all been accepted. Region rows count from 1 as the model's
 * bounds do, while the vectors of texts count from 0.
 */
#include "background_dialogs.h"

#include <algorithm>

#include "dialog_fields.h"
#include "editor_state.h"
#include "model/pcr_model.h"
#include "system/format_engine.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {}  // namespace

// The named kinds are tested before the ranges, which stand for point counts: 12 gives item 7,
// linear interpolation over 12 points, and -8 gives item 8, splines over 8.
int Background_Item(int nba) {
  switch (nba) {
    case Nba_Polynomial: return 1;
    case Nba_Polynomial_9: return 2;
    case Nba_Debye: return 3;
    case Nba_Cosine_Series: return 4;
    case Nba_Fourier_Filter: return 5;
    case Nba_File: return 6;
    case Nba_Chebychev: return 9;
    default: break;
  }
  if (nba >= 2) return 7;
  if (nba <= -6) return 8;
  return 0;
}

Background_Controls Fill_Background_Type(int pattern) {
  const PCR_Pattern_Type& p = Pattern(pattern);
  Background_Controls c;
  c.Bkpos = Field_Real_Text(p.Bkpos, Bkpos_Format);
  c.Item = Background_Item(p.Nba);
  c.File_Enabled = p.Nba == 1;
  c.Window_Enabled = p.Nba == -2;
  c.Window = Field_Real_Text(c.Window_Enabled ? p.Fourier_Filter_Window : 0.0f, Window_Format);
  return c;
}

void Background_Rules(Background_Controls& c) {
  c.Window_Enabled = c.Item == 5;
  c.File_Enabled = c.Item == 6;
}

bool Store_Background_Type(int pattern, const Background_Controls& c) {
  PCR_Pattern_Type& p = Pattern(pattern);
  double bkpos = 0, window = 0;
  if (!Field_Real_Value(c.Bkpos, p.Bkpos, Bkpos_Format, bkpos)) return false;
  if (c.Item == 5 &&
      (!Field_Real_Value(c.Window, p.Fourier_Filter_Window, Window_Format, window) || window < 0 || window > 100000))
    return false;
  Store_Field_Real(c.Bkpos, p.Bkpos, Bkpos_Format);
  // Indexed by item, entry 0 unused. Items 7 and 8 start with 10 points, but a pattern already of
  // that kind keeps its own count: Nba 25 with item 7 stays 25, while a change from Nba 0 gives
  // 10.
  static constexpr int kinds[] = {0, 0, -3, -1, -4, -2, 1, 10, -10, -5};
  if (c.Item >= 1 && c.Item <= 9) {
    int nba = kinds[c.Item];
    if (c.Item == 7 && p.Nba >= 2) nba = p.Nba;
    if (c.Item == 8 && p.Nba <= -6) nba = p.Nba;
    p.Nba = nba;
    p.Nba_Sign = nba < 0 ? -1 : 1;
  }
  if (c.Item == 5) Store_Field_Real(c.Window, p.Fourier_Filter_Window, Window_Format);
  return true;
}

std::string Background_File_Name(const std::string& chosen) {
  if (chosen.empty()) return chosen;
  // Only the part after the last separator is searched, so with "/" as separator runs.v2/back
  // becomes runs.v2/back.bac despite the dot in the folder name.
  if (Cut_After_Last_Separator(chosen, Editor.Dir_Separator).find('.') == std::string::npos) return chosen + ".bac";
  return chosen;
}

std::string Region_Label(int row) {
  const char* format = row < 10 ? "(i1)" : row < 100 ? "(i2)" : "(i3)";
  return "Region " + quellix::system::Write_Format(format, row);
}

Excluded_Controls Fill_Excluded_Regions(int pattern) {
  const PCR_Pattern_Type& p = Pattern(pattern);
  Excluded_Controls c;
  c.Title = "Exclude Regions: Pattern " + quellix::system::Write_Format("(i1)", pattern) + " ";
  c.Count = std::clamp(p.Nex, 0, PCR_Max_Excluded_Regions);
  c.Grid_Enabled = c.Count > 0;
  for (int r = 1; r <= c.Count; ++r) {
    c.Low.push_back(Field_Real_Text(p.Excl_Low[r], Bound_Format));
    c.High.push_back(Field_Real_Text(p.Excl_High[r], Bound_Format));
    c.Labels.push_back(Region_Label(r));
  }
  return c;
}

void Excluded_Rules(Excluded_Controls& c) {
  const int n = std::max(c.Count, 0);
  c.Grid_Enabled = n > 0;
  // At zero the texts are left in place, so a count going 3, 0, 3 brings the rows back, whereas 3,
  // 1, 3 returns rows 2 and 3 blank.
  if (n == 0) return;
  c.Low.resize(n);
  c.High.resize(n);
  c.Labels.clear();
  for (int r = 1; r <= n; ++r) c.Labels.push_back(Region_Label(r));
}

bool Store_Excluded_Regions(int pattern, const Excluded_Controls& c, std::string& message) {
  message.clear();
  PCR_Pattern_Type& p = Pattern(pattern);
  if (c.Count < 0 || c.Count > Max_Dialog_Regions) {
    message = "Cells are undefined. Please check it!";
    return false;
  }
  // Every used cell is read before anything is stored, so a refused OK leaves the count and the
  // bounds as they were.
  std::vector<double> low(c.Count), high(c.Count);
  for (int r = 1; r <= c.Count; ++r) {
    const std::size_t k = r - 1;
    // Nex still holds the old count here, which tells rows the model already has from added ones;
    // the added ones get 0 as their model value.
    const bool kept = r <= p.Nex;
    const double model_low = kept ? p.Excl_Low[r] : 0.0;
    const double model_high = kept ? p.Excl_High[r] : 0.0;
    const std::string lo = k < c.Low.size() ? c.Low[k] : std::string();
    const std::string hi = k < c.High.size() ? c.High[k] : std::string();
    if (!Field_Real_Value(lo, model_low, Bound_Format, low[k]) ||
        !Field_Real_Value(hi, model_high, Bound_Format, high[k])) {
      message = "Cells are undefined. Please check it!";
      return false;
    }
  }
  p.Nex = c.Count;
  for (int r = 1; r <= c.Count; ++r) {
    const std::size_t k = r - 1;
    p.Excl_Low[r] = static_cast<float>(low[k]);
    p.Excl_High[r] = static_cast<float>(high[k]);
  }
  return true;
}

}  // namespace tarnvale::editor
