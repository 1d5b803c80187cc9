/*
 * Fills and stores the instrumental parameters of a pattern through one table of cells that
 * depends on the pattern's kind. Layout builds that table from Uni and Npr, and both filling and
 * storing call it, so a cell is read back into the parameter it came from. This holds as long as
 * the pattern's kind does not change while the page is open. A kind without a layout gives an
 * unfilled page, which storing accepts without touching the model.
 */
#include "instrument_page.h"

#include <algorithm>
#include <vector>

#include "model/pcr_model.h"
#include "system/format_engine.h"
#include "base/parameter_slots.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

// One value cell of the layout: grid (0 upper, 1 lower), value column, global parameter (0 for
// the bank angle, which has no code).
struct Instrument_Cell {
  // Column is the value column; the code box of the cell is in Column + 1.
  int Grid, Column, Slot;
};

// An empty result means that the page does not handle this kind of pattern. Adding a kind here
// makes it fill and store, but its caption, labels and format are set separately in
// Fill_Instrument_Page.
std::vector<Instrument_Cell> Layout(const PCR_Pattern_Type& p) {
  std::vector<Instrument_Cell> cells;
  if (p.Uni == Uni_Angle) {
    cells = {{0, 1, glb::Zero}, {0, 3, glb::SyCos}, {0, 5, glb::SySin}, {0, 7, glb::Lambda}};
  } else if (p.Uni == Uni_TOF || p.Uni == Uni_Energy) {
    // Dtt1 and Dtt2 are StE1 and StE2 of an energy-dispersive pattern.
    cells = {{0, 1, glb::Zero}, {0, 3, glb::Dtt1}, {0, 5, glb::Dtt2}, {0, 7, 0}};
    // Zerot, Dtt1t, Dtt2t, x_cross and Width.
    if (p.Uni == Uni_TOF && p.Npr == Npr_TOF_Epithermal)
      for (int j = 0; j < 5; ++j) cells.push_back({1, 2 * j + 1, glb::Zerot + j});
  }
  return cells;
}

}  // namespace

Instrument_Page Fill_Instrument_Page(int pattern) {
  Instrument_Page page;
  const PCR_Pattern_Type& p = Pattern(pattern);
  page.Title = "Instrumental Parameters Refinement: Pattern " + quellix::system::Write_Format("(i1)", pattern) + " ";
  page.Help_Topic = p.Uni == Uni_Angle ? "dialog_refpatinstrum.htm" : "dialog_refpatinstrum2.htm";
  // These labels stay for an angle pattern and for an unknown kind; the time-of-flight and energy
  // branches replace them.
  for (std::size_t i = 0; i < 4; ++i) page.Upper_Labels[i] = Instrument_Resource_Labels[i];
  page.Upper.Row_Labels[1] = "Coefficients";
  page.Lower.Row_Labels[1] = "Coefficients";
  page.Epithermal = p.Uni == Uni_TOF && p.Npr == Npr_TOF_Epithermal;
  if (p.Uni == Uni_Angle) {
    page.Group_Caption = "2_Theta";
  } else if (p.Uni == Uni_TOF) {
    page.Upper_Format = "(f10.4)";
    if (page.Epithermal) {
      page.Group_Caption = Epithermal_Caption;
      page.Upper_Labels = {"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", "2Theta(\u00ba)"};
      page.Height = 140;
    } else {
      page.Group_Caption = "T.O.F. (TOF vs D_Spacing -> quadratic)";
      page.Upper_Labels = {"Zero", "Dtt1", "Dtt2", "2Theta(\u00ba)"};
    }
  } else if (p.Uni == Uni_Energy) {
    page.Upper_Format = "(f10.4)";
    page.Group_Caption = "Energy";
    page.Upper_Labels = {"Zero", "Energy Pos.1", "Energy Pos.2", "2Theta(\u00ba)"};
  }
  // Must follow the branches above, since the cells are written in the Upper_Format chosen there.
  const std::vector<Instrument_Cell> cells = Layout(p);
  page.Filled = !cells.empty();
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (const Instrument_Cell& c : cells) {
    Code_Grid& grid = c.Grid == 0 ? page.Upper : page.Lower;
    const char* format = c.Grid == 0 ? page.Upper_Format.c_str() : Instrument_Lower_Format;
    // The bank angle has no code to look up, so its box is always shown as "fixed".
    if (c.Slot == 0) Put_Code_Cell(grid, c.Column, 1, p.TwoThetaBank, "fixed", format);
    else Put_Code_Cell(grid, c.Column, 1, p.GLB[c.Slot], Get_Code_State(p.GLB_Code[c.Slot], counts), format);
  }
  return page;
}

void Instrument_Set_All(Instrument_Page& page, const std::string& state) {
  if (!page.Filled) return;
  Set_All_Code_Cells(page.Upper, 2, state, page.Upper_Format);
  // The lower grid has cells only in the epithermal layout.
  if (page.Epithermal) Set_All_Code_Cells(page.Lower, 2, state, Instrument_Lower_Format);
}

bool Store_Instrument_Page(int pattern, const Instrument_Page& page, std::string& message) {
  message.clear();
  PCR_Pattern_Type& p = Pattern(pattern);
  if (!page.Filled) return true;
  const std::vector<Instrument_Cell> cells = Layout(p);
  // Everything is read into these arrays before the model is written, so an unreadable fifth cell
  // does not leave the first four stored. The codes entry of the bank angle stays 0 and is not
  // used.
  std::vector<float> values(cells.size()), codes(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Instrument_Cell& c = cells[i];
    const Code_Grid& grid = c.Grid == 0 ? page.Upper : page.Lower;
    const std::string format = c.Grid == 0 ? page.Upper_Format : Instrument_Lower_Format;
    const float model = c.Slot == 0 ? p.TwoThetaBank : p.GLB[c.Slot];
    if (!Get_Cell_Value(grid, c.Column, 1, model, format, values[i])) {
      message = "Some fields are undefined";
      return false;
    }
    if (c.Slot != 0) {
      // Starts from the model's code because the call below updates it in place.
      codes[i] = p.GLB_Code[c.Slot];
      Get_Cell_Refine_Multiplier(grid, c.Column + 1, 1, codes[i]);
    }
  }
  // Reached only when each cell has been read, so from here on nothing can fail.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Instrument_Cell& c = cells[i];
    if (c.Slot == 0) {
      p.TwoThetaBank = values[i];
    } else {
      p.GLB[c.Slot] = values[i];
      p.GLB_Code[c.Slot] = codes[i];
    }
  }
  return true;
}

}  // namespace tarnvale::editor
