/*
 * Turns the output switches held in PCR and PCR_Patterns into a record of boxes, list items and
 * limit texts, and back again. Fill_Output_Dialog builds the record through mode 'F' of the two
 * page routines; after a click, their mode 'M' and Output_Main_Rules bring dependent boxes into
 * line. Store_Output_Dialog fills a second record from the still unchanged model and compares the
 * two. Apart from Dum, a switch is written only when its controls differ, which is why the
 * comparison record must be made before the first write.
 */
#include "output_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "dialog_fields.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Limit_Format = "(f10.3)";

int Shown_Patterns() { return std::clamp(PCR.NPATT, 0, Output_Columns); }

bool Calculation(const PCR_Pattern_Type& p) { return std::abs(p.Job) >= 2; }

// The writable form needs a grid already resized by mode 'F': the map would create a missing grid,
// but without rows to index. The const form below answers false for a missing grid or row instead,
// so comparisons and stores can run on a record that was never filled.
bool& Cell(Output_Controls& c, int grid, int row, int p) { return c.Grids[grid][row][p]; }
bool Cell(const Output_Controls& c, int grid, int row, int p) {
  const auto it = c.Grids.find(grid);
  if (it == c.Grids.end() || row < 1 || row > it->second.Last()) return false;
  return it->second[row][p];
}

// Whether the cells of rows first..last of a grid for pattern p differ from those filled.
bool Changed(const Output_Controls& now, const Output_Controls& filled, int grid, int first, int last, int p) {
  for (int r = first; r <= last; ++r)
    if (Cell(now, grid, r, p) != Cell(filled, grid, r, p)) return true;
  return false;
}

// Editable is left out because it only follows the tick and has no counterpart in the model.
bool Limit_Changed(const Limit_Row& a, const Limit_Row& b) {
  return a.Ticked != b.Ticked || a.Low != b.Low || a.High != b.High;
}

// The single ticked row of a grid for pattern p, 0 when none or more than one.
int Single_Row(const Output_Controls& c, int grid, int p) {
  // Zero doubles as the "no value" result, so callers can store it directly or test for it. With
  // rows 2 and 4 both ticked the second hit returns 0 rather than picking one.
  int found = 0;
  for (int r = 1; r <= Output_Grid_Rows(grid); ++r) {
    if (!Cell(c, grid, r, p)) continue;
    if (found != 0) return 0;
    found = r;
  }
  return found;
}

// Makes the rows of one pattern column exclusive, with the row just ticked winning. Unticking
// returns at once, so a column may end with no row ticked.
void Alternatives(Output_Controls& c, int grid, int row, int p) {
  if (!Cell(c, grid, row, p)) return;
  for (int r = 1; r <= Output_Grid_Rows(grid); ++r)
    if (r != row) Cell(c, grid, r, p) = false;
}

// An unticked row keeps empty texts, so the model's limits show only where the option is in use.
Limit_Row Limits(bool ticked, float low, float high) {
  Limit_Row row;
  row.Ticked = row.Editable = ticked;
  if (ticked) {
    row.Low = Field_Real_Text(low, Limit_Format);
    row.High = Field_Real_Text(high, Limit_Format);
  }
  return row;
}

bool Read_Limits(const Limit_Row& row, const PCR_Pattern_Type& p, double& low, double& high) {
  return Field_Real_Value(row.Low, p.Th1_TOF1, Limit_Format, low) &&
         Field_Real_Value(row.High, p.Th2_TOF2, Limit_Format, high);
}

}  // namespace

// An unknown identifier gives 0 rows, which makes the row loops of Single_Row and Alternatives do
// nothing for it.
int Output_Grid_Rows(int grid) {
  switch (grid) {
    case 1514: return 6;
    case 1515:
    case 1516: return 1;
    case 1517: return 2;
    case 1518: return 4;
    case 1519: return 5;
    case 1520: return 5;
    case 1521: return 2;
    default: return 0;
  }
}

// Only 'F' and 'M' act here; storing is done in Store_Output_Dialog. The cast to unsigned char is
// needed because toupper is undefined for negative char values.
void Output_General_Page(char mode, Output_Controls& c, int grid, int row, int column) {
  mode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  if (mode == 'F') {
    c.Last_Cycle = PCR.Sho != 0;
    // List items count from 1 while Mat counts from 0, so Mat 0 to 2 gives items 1 to 3. A Mat of
    // 5 also shows item 3, and stays 5 unless another item is chosen.
    c.Matrix_Item = std::clamp(PCR.Mat, 0, 2) + 1;
    for (const int g : {1514, 1515, 1516}) c.Grids[g].Resize(Output_Grid_Rows(g));
    for (int p = 1; p <= Shown_Patterns(); ++p) {
      const PCR_Pattern_Type& q = PCR_Patterns[p];
      Cell(c, 1514, 1, p) = q.Ls1 == 1;
      Cell(c, 1514, 2, p) = q.Ls2 == 1;
      Cell(c, 1514, 3, p) = q.Ls3 == 1;
      Cell(c, 1514, 4, p) = q.Ipr == 1;
      // Ioc is spread over two rows: 1 ticks row 5 alone, 2 ticks rows 5 and 6. Row 6 therefore
      // implies row 5, the rule that mode 'M' keeps.
      Cell(c, 1514, 5, p) = q.Ioc == 1 || q.Ioc == 2;
      Cell(c, 1514, 6, p) = q.Ioc == 2;
      Cell(c, 1516, 1, p) = q.Ana != 0;
      c.Simulation_Read_Only[p] = !Calculation(q);
      Cell(c, 1515, 1, p) = Calculation(q) && PCR.Dum == 1;
    }
  } else if (mode == 'M') {
    // Unticking row 5 takes row 6 with it, and ticking row 6 brings row 5 along, so the pair can't
    // show row 6 alone, a state that no Ioc value stands for.
    if (grid == 1514 && row == 5 && !Cell(c, 1514, 5, column)) Cell(c, 1514, 6, column) = false;
    if (grid == 1514 && row == 6 && Cell(c, 1514, 6, column)) Cell(c, 1514, 5, column) = true;
  }
}

void Output_Pattern_Pages(char mode, Output_Controls& c, int grid, int row, int column) {
  mode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  const int n = Shown_Patterns();
  if (mode == 'F') {
    for (const int g : {1517, 1518, 1519, 1520, 1521}) c.Grids[g].Resize(Output_Grid_Rows(g));
    c.Sav.assign(std::max(n, 4), Limit_Row{});
    c.Plot.assign(std::max(n, 4), Limit_Row{});
    for (int p = 1; p <= n; ++p) {
      const PCR_Pattern_Type& q = PCR_Patterns[p];
      // Values 2 and 3 sit in rows 1 and 2, hence the minus one; the store adds it again. Ipr in
      // grid 1521 works the same way, while its value 1 belongs to row 4 of grid 1514.
      if (q.Ppl == 2 || q.Ppl == 3) Cell(c, 1517, q.Ppl - 1, p) = true;
      if (q.Fou >= 1 && q.Fou <= 4) Cell(c, 1518, q.Fou, p) = true;
      if (std::abs(q.Hkl) >= 1 && std::abs(q.Hkl) <= 5) Cell(c, 1519, std::abs(q.Hkl), p) = true;
      if (q.Prf == Prf_Eight_Columns || q.Prf == -Prf_Plotter) Cell(c, 1520, 1, p) = true;
      if (q.Prf >= 2 && q.Prf <= 5) Cell(c, 1520, q.Prf, p) = true;
      if (q.Ipr == 2 || q.Ipr == 3) Cell(c, 1521, q.Ipr - 1, p) = true;
      // The heading is one text for the whole dialog, so a single pattern that qualifies changes
      // it for all.
      if (Calculation(q) && std::abs(q.Hkl) == Powder_Hkl_List) c.Hkl_First_Row = "h,k,l,mult,I_calc,2TH,d_hkl";
      c.Sav[p - 1] = Limits(PCR.Rpa == Rpa_Results_And_Sav, q.Th1_TOF1, q.Th2_TOF2);
      c.Plot[p - 1] = Limits(q.Ls2 == 4, q.Th1_TOF1, q.Th2_TOF2);
    }
  } else if (mode == 'M') {
    if (grid >= 1517 && grid <= 1521) {
      Alternatives(c, grid, row, column);
    } else if (grid == 1525 && row >= 1 && row <= n) {
      // The SAV option comes from the single PCR.Rpa, not from a pattern, so the tick of the
      // clicked row is copied to all patterns. The plot rows below stand for each pattern's own
      // Ls2 and stay independent.
      const bool on = c.Sav[row - 1].Ticked;
      for (int p = 1; p <= n; ++p) {
        c.Sav[p - 1].Ticked = on;
        c.Sav[p - 1].Editable = on;
      }
    } else if (grid == 1526 && row >= 1 && row <= n) {
      Limit_Row& r = c.Plot[row - 1];
      r.Editable = r.Ticked;
    }
  }
}

// Both boxes are stored in the one value Rpa, so the box just ticked clears the other; field tells
// which of them is the newer. Either one also closes the SAV sub-tab, whose rows write to Rpa too.
void Output_Main_Rules(Output_Controls& c, int field) {
  if (field == 1019 && c.Rpa) c.Cif = false;
  if (field == 1020 && c.Cif) c.Rpa = false;
  c.Sav_Enabled = !(c.Rpa || c.Cif);
}

Output_Controls Fill_Output_Dialog() {
  Output_Controls c;
  c.Pcr_Item = PCR.Pcr == 1 ? 1 : 2;
  c.Single_Enabled = PCR.NPATT <= 1;
  c.Single = c.Single_Enabled && PCR.Single_Pattern_Form;
  c.Cif = PCR.Rpa < 0;
  c.Rpa = PCR.Rpa == Rpa_Results;
  c.Sym = PCR.Sym > 0;
  c.Sav_Enabled = std::abs(PCR.Rpa) != 1;
  for (int p = Shown_Patterns() + 1; p <= Output_Columns; ++p) c.Column_Read_Only[p] = true;
  Output_General_Page('F', c);
  Output_Pattern_Pages('F', c);
  return c;
}

namespace {

// The limit cells of the ticked rows, read before anything is stored.
bool Read_All_Limits(const Output_Controls& c, std::vector<std::array<double, 2>>& sav,
                     std::vector<std::array<double, 2>>& plot, bool& any_sav) {
  const int n = Shown_Patterns();
  sav.assign(n, {});
  plot.assign(n, {});
  // The search is limited to the shown patterns, because Sav has at least four rows even when
  // there are fewer patterns; the min also covers a shorter vector.
  any_sav = std::any_of(c.Sav.begin(), c.Sav.begin() + std::min<std::size_t>(c.Sav.size(), n),
                        [](const Limit_Row& r) { return r.Ticked; });
  for (int p = 1; p <= n; ++p) {
    const std::size_t k = p - 1;
    const PCR_Pattern_Type& q = PCR_Patterns[p];
    const Limit_Row s = k < c.Sav.size() ? c.Sav[k] : Limit_Row{};
    const Limit_Row l = k < c.Plot.size() ? c.Plot[k] : Limit_Row{};
    // Both results start from the model's limits, so rows that are not read still carry usable
    // numbers. One ticked SAV row makes the SAV limits of all patterns be read, whereas a plot row
    // is read only when it is ticked itself.
    sav[k] = {q.Th1_TOF1, q.Th2_TOF2};
    plot[k] = sav[k];
    if ((any_sav && !Read_Limits(s, q, sav[k][0], sav[k][1])) ||
        (l.Ticked && !Read_Limits(l, q, plot[k][0], plot[k][1])))
      return false;
  }
  return true;
}

}  // namespace

bool Check_Output_Dialog(const Output_Controls& c, std::string& message) {
  std::vector<std::array<double, 2>> sav, plot;
  bool any_sav = false;
  message.clear();
  if (Read_All_Limits(c, sav, plot, any_sav)) return true;
  message = "Input values are incorrect";
  return false;
}

bool Store_Output_Dialog(const Output_Controls& c, std::string& message) {
  message.clear();
  const Output_Controls filled = Fill_Output_Dialog();
  const int n = Shown_Patterns();
  std::vector<std::array<double, 2>> sav, plot;
  bool any_sav = false;
  if (!Read_All_Limits(c, sav, plot, any_sav)) {
    message = "Input values are incorrect";
    return false;
  }
  // The general page.
  if (c.Last_Cycle != filled.Last_Cycle) PCR.Sho = c.Last_Cycle ? 1 : 0;
  if (c.Matrix_Item != filled.Matrix_Item) PCR.Mat = std::max(c.Matrix_Item - 1, 0);
  bool any_simulation = false;
  for (int p = 1; p <= n; ++p) {
    PCR_Pattern_Type& q = PCR_Patterns[p];
    const std::size_t k = p - 1;
    if (Changed(c, filled, 1514, 1, 1, p)) q.Ls1 = Cell(c, 1514, 1, p) ? 1 : 0;
    const bool plot_changed = k < c.Plot.size() && k < filled.Plot.size() && Limit_Changed(c.Plot[k], filled.Plot[k]);
    // Ls2 has two sources, the box in row 2 and the plot row, so a change in either recomputes it
    // from both. The plot row wins: with both ticked Ls2 becomes 4, and unticking the plot row
    // then leaves 1.
    if (Changed(c, filled, 1514, 2, 2, p) || plot_changed) {
      q.Ls2 = Cell(c, 1514, 2, p) ? 1 : 0;
      if (c.Plot[k].Ticked) q.Ls2 = 4;
    }
    if (c.Plot[k].Ticked && plot_changed) {
      q.Th1_TOF1 = static_cast<float>(plot[k][0]);
      q.Th2_TOF2 = static_cast<float>(plot[k][1]);
    }
    if (Changed(c, filled, 1514, 3, 3, p)) q.Ls3 = Cell(c, 1514, 3, p) ? 1 : 0;
    // Ipr is likewise shared by two grids. Row 4 of grid 1514 gives 1, but a single ticked row of
    // grid 1521 overrides it: its row 2 gives 3.
    if (Changed(c, filled, 1514, 4, 4, p) || Changed(c, filled, 1521, 1, 2, p)) {
      q.Ipr = Cell(c, 1514, 4, p) ? 1 : 0;
      const int r = Single_Row(c, 1521, p);
      if (r != 0) q.Ipr = r + 1;
    }
    if (Changed(c, filled, 1514, 5, 6, p)) q.Ioc = Cell(c, 1514, 6, p) ? 2 : Cell(c, 1514, 5, p) ? 1 : 0;
    if (Cell(c, 1515, 1, p) && !c.Simulation_Read_Only[p]) any_simulation = true;
    if (Changed(c, filled, 1516, 1, 1, p)) q.Ana = Cell(c, 1516, 1, p) ? 1 : 0;
    // The pattern page.
    if (Changed(c, filled, 1517, 1, 2, p)) {
      const int r = Single_Row(c, 1517, p);
      q.Ppl = r == 0 ? 0 : r + 1;
    }
    // In this grid the row number is the stored value itself, and no ticked row gives 0.
    if (Changed(c, filled, 1518, 1, 4, p)) q.Fou = Single_Row(c, 1518, p);
    if (Changed(c, filled, 1519, 1, 5, p)) q.Hkl = Single_Row(c, 1519, p);
    if (Changed(c, filled, 1520, 1, 5, p)) q.Prf = Single_Row(c, 1520, p);
  }
  // Dum is one value for the whole model, so a tick in one calculated pattern is enough.
  if (any_simulation) PCR.Dum = 1;
  // Rpa: the SAV rows and the two boxes of the main page.
  bool sav_changed = c.Rpa != filled.Rpa || c.Cif != filled.Cif;
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
    if (k < c.Sav.size() && k < filled.Sav.size() && Limit_Changed(c.Sav[k], filled.Sav[k])) sav_changed = true;
  if (sav_changed) {
    // The order of these assignments sets the precedence: Cif overrides Rpa, which overrides the
    // SAV rows. SAV limits go to the same Th1_TOF1 and Th2_TOF2 as the plot limits and are written
    // after them.
    PCR.Rpa = Rpa_None;
    if (any_sav) {
      PCR.Rpa = Rpa_Results_And_Sav;
      for (int p = 1; p <= n; ++p) {
        PCR_Patterns[p].Th1_TOF1 = static_cast<float>(sav[p - 1][0]);
        PCR_Patterns[p].Th2_TOF2 = static_cast<float>(sav[p - 1][1]);
      }
    }
    if (c.Rpa) PCR.Rpa = Rpa_Results;
    if (c.Cif) PCR.Rpa = Rpa_CIF;
  }
  // The main page.
  if (c.Pcr_Item != filled.Pcr_Item) PCR.Pcr = c.Pcr_Item == 2 ? 2 : 1;
  if (c.Single_Enabled && c.Single != filled.Single) {
    PCR.Single_Pattern_Form = c.Single;
    // The word COMM in the title goes with the single-pattern form. It is added only when absent,
    // so it is not doubled; removal drops everything up to and including its four letters, so
    // "COMM Run" becomes " Run".
    const std::size_t comm = PCR.Title.find("COMM");
    if (c.Single && comm == std::string::npos) PCR.Title = "COMM " + PCR.Title;
    if (!c.Single && comm != std::string::npos) PCR.Title = PCR.Title.substr(comm + 4);
  }
  // Fill ticks the box for any positive Sym, so a value of 2 stays 2 until the box itself is
  // changed.
  if (c.Sym != filled.Sym) PCR.Sym = c.Sym ? 1 : 0;
  return true;
}

}  // namespace tarnvale::editor
