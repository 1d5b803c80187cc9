/*
 * Fills, resizes and stores two grids of refinable values for a phase: its propagation vectors,
 * and its further parameters in one pattern. Filling copies numbers and refinement codes from the
 * model into grid cells, and a count change touches only the page. Storing first reads all cells
 * into temporary arrays and writes to the model once they have all been read, so a bad cell leaves
 * the phase unchanged. Rows, vectors and parameters are numbered from 1.
 */
#include "phase_refinement_pages.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "model_slots.h"

namespace tarnvale::editor {

namespace {

std::string Phase_Title(int phase) { return "Phase " + quellix::system::Write_Format("(i2)", phase) + "  "; }

void Label_Vector_Rows(Code_Grid& grid) {
  for (int r = 1; r <= grid.Rows; ++r) grid.Row_Labels[r] = "Vec #" + quellix::system::Write_Format("(i3)", r);
}

void Label_Further_Rows(Code_Grid& grid) {
  for (int r = 1; r <= grid.Rows; ++r) grid.Row_Labels[r] = "Parameter #" + std::to_string(r);
}

}  // namespace

Vectors_Page Fill_Vectors_Page(int phase) {
  Vectors_Page page;
  page.Title = "Propagation vectors: " + Phase_Title(phase);
  const PCR_Phase_Type& f = Phase(phase);
  if (f.Nvk <= 0) return page;
  // With -k added the phase holds each vector and its opposite.
  page.Minus_K = f.Nvk_Negative == 'Y';
  // Only the first half is shown when the opposites are counted in: Nvk 4 with 'Y' gives 2 rows.
  // Store_Vectors_Page doubles the count again.
  const int rows = std::min(page.Minus_K ? f.Nvk / 2 : f.Nvk, Max_Page_Vectors);
  page.Count = rows;
  page.Grid_Enabled = true;
  page.Grid.Resize(Vectors_Grid_Id, 6, rows);
  Label_Vector_Rows(page.Grid);
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int v = 1; v <= rows; ++v)
    for (int c = 1; c <= 3; ++c) {
      const std::size_t i = c - 1;
      const float code = f.Magnetic.Kvec_Code[v][i];
      // Component c has its value in column 2c - 1 and its refinement box in column 2c, so Z uses
      // columns 5 and 6. Storing reads the same columns.
      Put_Code_Cell(page.Grid, 2 * c - 1, v, f.Magnetic.Kvec[v][i], Get_Code_State(code, counts), Vectors_Format);
    }
  return page;
}

void Vectors_Count_Changed(Vectors_Page& page, int count) {
  // The count is kept as given while the grid stops at Max_Page_Vectors; a count of 13 gives 12
  // rows and is then refused by Store_Vectors_Page.
  page.Count = count;
  page.Grid_Enabled = count > 0;
  if (count <= 0) return;
  page.Grid.Resize(Vectors_Grid_Id, 6, std::min(count, Max_Page_Vectors));
  Label_Vector_Rows(page.Grid);
}

void Vectors_Set_All(Vectors_Page& page, const std::string& state) {
  if (page.Grid_Enabled) Set_All_Code_Cells(page.Grid, 2, state, Vectors_Format);
}

bool Store_Vectors_Page(int phase, const Vectors_Page& page, std::string& message) {
  message.clear();
  PCR_Phase_Type& f = Phase(phase);
  const int count = std::max(page.Count, 0);
  // The row check keeps the loops below inside the grid when the count and the grid disagree.
  if (count > Max_Page_Vectors || (count > 0 && page.Grid.Rows < count)) {
    message = "Some fields are undefined";
    return false;
  }
  quellix::Slot_Vector<Vec3f> values(count), codes(count);
  for (int v = 1; v <= count; ++v)
    for (int c = 1; c <= 3; ++c) {
      const std::size_t i = c - 1;
      // The code starts from the model's value and is then handed over together with the box,
      // which may change it.
      codes[v][i] = f.Magnetic.Kvec_Code[v][i];
      if (!Get_Cell_Value(page.Grid, 2 * c - 1, v, f.Magnetic.Kvec[v][i], Vectors_Format, values[v][i])) {
        message = "Some fields are undefined";
        return false;
      }
      Get_Cell_Refine_Multiplier(page.Grid, 2 * c, v, codes[v][i]);
    }
  for (int v = 1; v <= count; ++v) {
    f.Magnetic.Kvec[v] = values[v];
    f.Magnetic.Kvec_Code[v] = codes[v];
  }
  // Without vectors the switch is dropped, so an empty page stores Nvk 0 and 'N' whatever the box
  // says.
  const bool minus_k = page.Minus_K && count > 0;
  f.Nvk_Negative = minus_k ? 'Y' : 'N';
  f.Nvk = minus_k ? 2 * count : count;
  return true;
}

Further_Page Fill_Further_Page(int phase, int pattern) {
  Further_Page page;
  page.Title =
      "Futher Parameters: " + Phase_Title(phase) + " Pattern " + quellix::system::Write_Format("(i1)", pattern) + " ";
  const PCR_Phase_Type& f = Phase(phase);
  // The count is held to 0..100 before it sizes the grid and indexes the names and PAR slots.
  const int rows = std::clamp(f.Furth, 0, Max_Further_Parameters);
  page.Count = rows;
  page.Grid_Enabled = rows > 0;
  if (rows == 0) return page;
  page.Grid.Resize(Further_Grid_Id, 3, rows);
  Label_Further_Rows(page.Grid);
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int i = 1; i <= rows; ++i) {
    page.Grid.At(1, i).Text = f.Furth_Name[i];
    // Parameter i lives in PAR slot Default_PAR_Last_Used + i, directly after the slots used for
    // the other parameters; its code has the same index.
    Put_Code_Cell(page.Grid, 2, i, f.PAR(Default_PAR_Last_Used + i, pattern),
                  Get_Code_State(f.PAR_Code(Default_PAR_Last_Used + i, pattern), counts), Further_Format);
  }
  return page;
}

void Further_Count_Changed(Further_Page& page, int count) {
  page.Count = count;
  page.Grid_Enabled = count > 0;
  if (count <= 0) return;
  page.Grid.Resize(Further_Grid_Id, 3, std::min(count, Max_Further_Parameters));
  Label_Further_Rows(page.Grid);
}

void Further_Set_All(Further_Page& page, const std::string& state) {
  if (page.Grid_Enabled) Set_All_Code_Cells(page.Grid, 3, state, Further_Format);
}

bool Store_Further_Page(int phase, int pattern, const Further_Page& page, std::string& message) {
  message.clear();
  PCR_Phase_Type& f = Phase(phase);
  const int count = std::max(page.Count, 0);
  // The pattern is checked here because it indexes PAR and PAR_Code in the loop that follows.
  if (count > Max_Further_Parameters || (count > 0 && page.Grid.Rows < count) || pattern < 1 ||
      pattern > PCR_Max_Patterns) {
    message = "Some fields are undefined";
    return false;
  }
  quellix::Slot_Vector<float> values(count), codes(count);
  for (int i = 1; i <= count; ++i) {
    codes[i] = f.PAR_Code(Default_PAR_Last_Used + i, pattern);
    if (!Get_Cell_Value(page.Grid, 2, i, f.PAR(Default_PAR_Last_Used + i, pattern), Further_Format, values[i])) {
      message = "Some fields are undefined";
      return false;
    }
    Get_Cell_Refine_Multiplier(page.Grid, 3, i, codes[i]);
  }
  // The count and the names belong to the phase and so apply to all its patterns, while the values
  // and codes below are written for this pattern only.
  f.Furth = count;
  for (int i = 1; i <= count; ++i) {
    // Names keep the model's 14 characters (the text as typed, without its outer blanks).
    f.Furth_Name[i] =
        std::string(quellix::strings::Trim_Blanks(page.Grid.At(1, i).Text)).substr(0, Further_Name_Length);
    f.PAR(Default_PAR_Last_Used + i, pattern) = values[i];
    f.PAR_Code(Default_PAR_Last_Used + i, pattern) = codes[i];
  }
  return true;
}

}  // namespace tarnvale::editor
