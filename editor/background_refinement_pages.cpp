/*
 * Fills, edits and stores the two background refinement pages of a pattern, one for interpolated
 * points and one for coefficients. Both use the same global parameter slots, reached through
 * glb::Background, and the signed Nba decides their meaning: a point count for the first page, a
 * kind for the second. Edits stay in the page struct until its Store function runs, which reads
 * the used cells into local arrays and changes the pattern only when they can all be read.
 */
#include "background_refinement_pages.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "base/parameter_slots.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

std::string Pattern_Title(int pattern) { return "Pattern " + quellix::system::Write_Format("(i2)", pattern); }

constexpr const char* Undefined = "Some fields are undefined";

// The grid and the three vectors must keep the same number of rows, since row r indexes them all.
// The clamp applies to the rows and leaves page.Count alone.
void Set_Rows(Background_Points_Page& page, int rows) {
  rows = std::clamp(rows, 0, Max_Page_Background_Points);
  page.Grid.Resize(Background_Points_Grid_Id, 3, rows);
  page.Shown_Position.Resize_Keeping(rows, 0.0f);
  page.Shown_Intensity.Resize_Keeping(rows, 0.0f);
  page.Codes.Resize_Keeping(rows, 0.0f);
  for (int r = 1; r <= rows; ++r) page.Grid.Row_Labels[r] = quellix::system::Write_Format("(i3)", r);
}

// Row r painted from the values it was filled with: in the linear method the intensity by the
// state of its code, in the spline method as a plain number.
void Paint_Row(Background_Points_Page& page, int r, const Shared_Code_Counts& counts) {
  page.Grid.At(1, r).Text = Field_Real_Text(page.Shown_Position[r], Background_Points_Format);
  if (page.Linear) {
    Put_Code_Cell(page.Grid, 2, r, page.Shown_Intensity[r], Get_Code_State(page.Codes[r], counts),
                  Background_Points_Format);
  } else {
    page.Grid.At(2, r).Text = Field_Real_Text(page.Shown_Intensity[r], Background_Points_Format);
    page.Grid.At(2, r).Colour = Colour_Default;
    // A code counts as set from a magnitude of 0.001, so 21.0 and -21.0 both tick the box and 0.0
    // leaves it clear.
    page.Grid.At(3, r).Checked = std::fabs(page.Codes[r]) >= 0.001f;
  }
}

}  // namespace

Background_Points_Page Fill_Background_Points_Page(int pattern) {
  Background_Points_Page page;
  const PCR_Pattern_Type& p = Pattern(pattern);
  page.Linear = p.Nba > 0;
  page.Title = std::string(page.Linear ? "Linear interpolation between a set of Background Points: "
                                       : "Interpolation by Cubic splines between a set of Background Points: ") +
               Pattern_Title(pattern);
  // The magnitude of Nba is the number of points and its sign the method: 12 gives 12 linear rows,
  // -8 gives 8 spline rows. Zero returns a page without rows, its grid disabled.
  const int count = std::min(std::abs(p.Nba), Max_Page_Background_Points);
  page.Codes_Editable = page.Linear;
  if (count == 0) {
    page.Codes_Editable = false;
    return page;
  }
  page.Count = count;
  page.Grid_Enabled = true;
  Set_Rows(page, count);
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int r = 1; r <= count; ++r) {
    page.Shown_Position[r] = p.Bkg_Pos[r];
    page.Shown_Intensity[r] = p.GLB[glb::Background(r)];
    page.Codes[r] = p.GLB_Code[glb::Background(r)];
    Paint_Row(page, r, counts);
  }
  return page;
}

void Background_Points_Count_Changed(Background_Points_Page& page, int count) {
  // Count is kept as given even where Set_Rows stops adding rows: 400 leaves Count 400 with 377
  // rows, and the store refuses it.
  page.Count = count;
  page.Grid_Enabled = count > 0;
  Set_Rows(page, count);
}

bool Background_Points_Linear_Chosen(Background_Points_Page& page, std::string& message) {
  message.clear();
  if (page.Count < 2) {
    message = "You need 2 points as minimum";
    return false;
  }
  page.Codes_Editable = true;
  page.Linear = true;
  for (int r = 1; r <= page.Grid.Rows; ++r) {
    // The box in column 3 adjusts the code the row was filled with. The result serves the painting
    // only; page.Codes keeps its value and the store reads the box again.
    float multiplier = page.Codes[r];
    Get_Cell_Refine_Multiplier(page.Grid, 3, r, multiplier);
    double value = 0;
    if (!Field_Real_Value(page.Grid.At(2, r).Text, page.Shown_Intensity[r], Background_Points_Format, value)) continue;
    // Put_Code_Cell writes its own formatted text, so the typed one is put back afterwards;
    // otherwise changing the method would round a typed 12.34567 to 12.346.
    const std::string text = page.Grid.At(2, r).Text;
    Put_Code_Cell(page.Grid, 2, r, value, Get_Code_State(multiplier), Background_Points_Format);
    page.Grid.At(2, r).Text = text;
  }
  return true;
}

bool Background_Points_Splines_Chosen(Background_Points_Page& page, std::string& message) {
  message.clear();
  if (page.Count < 5) {
    message = "You need 5 points as minimum";
    return false;
  }
  // Only flags change: the cells keep their texts and boxes, and with Linear false the store takes
  // the codes from page.Codes, not from the boxes.
  page.Codes_Editable = false;
  page.Linear = false;
  return true;
}

void Background_Points_Set_All(Background_Points_Page& page, const std::string& state) {
  if (page.Grid_Enabled && page.Codes_Editable) Set_All_Code_Cells(page.Grid, 3, state, Background_Points_Format);
}

bool Read_Background_File(const std::string& file, std::vector<Background_File_Point>& points, bool& with_codes) {
  points.clear();
  with_codes = false;
  std::ifstream in(file);
  if (file.empty() || !in) return false;
  std::string line;
  std::vector<float> reals(5);
  std::vector<int> integers(5);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, 150);
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '!') continue;
    int count = 0;
    quellix::strings::GETNUM(line.substr(first), reals, integers, count);
    // Lines with another number of values are passed over without an error. "10.5 230" becomes a
    // point with code 0, "10.5 230 21" one with code 21, and one such line sets with_codes for the
    // whole file.
    if (count != 2 && count != 3) continue;
    points.push_back({reals[0], reals[1], count == 3 ? reals[2] : 0.0f});
    if (count == 3) with_codes = true;
  }
  quellix::strings::Reset_String_Error();
  return true;
}

bool Import_Background_File(Background_Points_Page& page, const std::string& file, std::string& message) {
  message.clear();
  std::vector<Background_File_Point> points;
  bool with_codes = false;
  // The result is not needed: an unreadable file leaves points empty and so empties the page like
  // a file without points. The size test must stay ahead of the first change to the page.
  Read_Background_File(file, points, with_codes);
  if (static_cast<int>(points.size()) > Max_Page_Background_Points) {
    message = " => Too many points in the background file: at most 377 are allowed";
    return false;
  }
  const int n = static_cast<int>(points.size());
  page.Linear = n > 0 && !with_codes;
  page.Codes_Editable = page.Linear;
  page.Count = n;
  page.Grid_Enabled = n > 0;
  // Cut to no rows first, so that nothing of the old cells is carried into the imported rows.
  page.Grid.Resize(Background_Points_Grid_Id, 3, 0);
  Set_Rows(page, n);
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int r = 1; r <= n; ++r) {
    page.Shown_Position[r] = points[r - 1].Position;
    page.Shown_Intensity[r] = points[r - 1].Intensity;
    page.Codes[r] = points[r - 1].Code;
    Paint_Row(page, r, counts);
  }
  return true;
}

bool Store_Background_Points_Page(int pattern, const Background_Points_Page& page, std::string& message) {
  message.clear();
  PCR_Pattern_Type& p = Pattern(pattern);
  const int count = page.Count;
  // Fewer than two points would turn the background into another kind.
  if (count < 2 || count > Max_Page_Background_Points || page.Grid.Rows < count) {
    message = Undefined;
    return false;
  }
  quellix::Slot_Vector<float> pos(count), inten(count), codes(count);
  for (int r = 1; r <= count; ++r) {
    if (!Get_Cell_Value(page.Grid, 1, r, page.Shown_Position[r], Background_Points_Format, pos[r]) ||
        !Get_Cell_Value(page.Grid, 2, r, page.Shown_Intensity[r], Background_Points_Format, inten[r])) {
      message = Undefined;
      return false;
    }
    codes[r] = page.Codes[r];
    if (page.Linear) Get_Cell_Refine_Multiplier(page.Grid, 3, r, codes[r]);
  }
  for (int r = 1; r <= count; ++r) {
    p.Bkg_Pos[r] = pos[r];
    p.GLB[glb::Background(r)] = inten[r];
    p.GLB_Code[glb::Background(r)] = codes[r];
  }
  // Count and method are packed into one number, 12 linear points giving 12 and 12 spline points
  // -12, and Nba_Sign has to follow it.
  p.Nba = page.Linear ? count : -count;
  p.Nba_Sign = page.Linear ? 1 : -1;
  return true;
}

// Coefficients are numbered 1..24, normally six to a grid: for Nba_Polynomial_9, value 3 of grid 1
// is 6 + 3 = 9. Nba_Debye departs from this, its grids 1 and 2 showing 13..18 and 19..24, with
// 7..12 not shown. The result 0 marks a cell without a coefficient, which callers must skip before
// they compute a slot.
int Polynomial_Coefficient(int nba, int grid, int value) {
  if (value < 1 || value > 6 || grid < 0 || grid > 3) return 0;
  switch (nba) {
    case Nba_File: return grid == 0 && value <= 4 ? value : 0;
    case Nba_Polynomial: return grid == 0 ? value : 0;
    case Nba_Debye: return grid == 0 ? value : grid == 1 ? 12 + value : grid == 2 ? 18 + value : 0;
    case Nba_Polynomial_9: return grid <= 1 ? 6 * grid + value : 0;
    case Nba_Cosine_Series: return grid <= 2 ? 6 * grid + value : 0;
    case Nba_Chebychev: return 6 * grid + value;
    default: return 0;
  }
}

Background_Polynomial_Page Fill_Background_Polynomial_Page(int pattern) {
  Background_Polynomial_Page page;
  const PCR_Pattern_Type& p = Pattern(pattern);
  const char* title = "";
  switch (p.Nba) {
    case 1:
      title = "Background read from file and transformed by 4 coefficients expression: ";
      page.Grid_Enabled = {true, false, false, false};
      // Values 5 and 6 have no coefficient for this kind; they sit in columns 2 * 5 - 1 = 9 to 2 *
      // 6 = 12.
      page.Top_Tail_Read_Only = true;
      break;
    case 0:
      title = "6 Coefficients Polynomial Background: ";
      page.Group_Text = " ";
      page.Grid_Enabled = {true, false, false, false};
      break;
    case -1: title = "Debye Polynomial (6 coeff + 6 dist. + 6 polyn. coeff.): "; break;
    case -3:
      title = "12 Coefficients Polynomial Background: ";
      page.Group_Text = "Background Polynomial";
      page.Grid_Enabled = {true, true, false, true};
      break;
    case -4:
      title = "18 Coefficients Fourier-Cosine series background: ";
      page.Group_Text = "Background Polynomial";
      page.Grid_Enabled = {true, true, true, false};
      break;
    case -5:
      title = "24 Coefficients Chebychev polynomial background: ";
      page.Group_Text = "Background Polynomial";
      break;
    default: break;
  }
  page.Title = title + Pattern_Title(pattern);
  for (std::size_t g = 0; g < 4; ++g) page.Grids[g].Row_Labels[1] = g < 2 ? "Coefficents" : "Coefficients";
  Background_Polynomial_Set_All(page, pattern, "");
  return page;
}

// An empty state shows each coefficient by its own stored code, which is how the page is first
// filled. Numbers come from the model, so one typed but not yet stored is replaced. The model's
// codes change only through the store.
void Background_Polynomial_Set_All(Background_Polynomial_Page& page, int pattern, const std::string& state) {
  const PCR_Pattern_Type& p = Pattern(pattern);
  const Shared_Code_Counts counts = state.empty() ? Count_Model_Codes() : Shared_Code_Counts{};
  for (int g = 0; g < 4; ++g)
    for (int j = 1; j <= 6; ++j) {
      const int k = Polynomial_Coefficient(p.Nba, g, j);
      if (k == 0) continue;
      const std::size_t slot = glb::Background(k);
      const std::string s = state.empty() ? Get_Code_State(p.GLB_Code[slot], counts) : state;
      // Value j and its box take columns 2j - 1 and 2j, so j = 3 uses 5 and 6.
      Put_Code_Cell(page.Grids[g], 2 * j - 1, 1, p.GLB[slot], s, Background_Polynomial_Format);
    }
}

// The cells read follow the pattern's current Nba, so the page must have been filled for the same
// kind. Coefficients that kind does not use keep their values and codes.
bool Store_Background_Polynomial_Page(int pattern, const Background_Polynomial_Page& page, std::string& message) {
  message.clear();
  PCR_Pattern_Type& p = Pattern(pattern);
  quellix::Slots<float, 24> values{}, codes{};  // coefficients 1..24
  for (int g = 0; g < 4; ++g)
    for (int j = 1; j <= 6; ++j) {
      const int k = Polynomial_Coefficient(p.Nba, g, j);
      if (k == 0) continue;
      const std::size_t slot = glb::Background(k);
      const Code_Grid& grid = page.Grids[g];
      codes[k] = p.GLB_Code[slot];
      if (!Get_Cell_Value(grid, 2 * j - 1, 1, p.GLB[slot], Background_Polynomial_Format, values[k])) {
        message = Undefined;
        return false;
      }
      Get_Cell_Refine_Multiplier(grid, 2 * j, 1, codes[k]);
    }
  for (int g = 0; g < 4; ++g)
    for (int j = 1; j <= 6; ++j) {
      const int k = Polynomial_Coefficient(p.Nba, g, j);
      if (k == 0) continue;
      p.GLB[glb::Background(k)] = values[k];
      p.GLB_Code[glb::Background(k)] = codes[k];
    }
  return true;
}

}  // namespace tarnvale::editor
