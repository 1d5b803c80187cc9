/*
 * Shows and stores the cell, scale factors and extinction parameters of a phase in a pattern. Both
 * code grids pair a value column with a box column and are tied to PAR by slot lists, which are
 * the same for filling and storing. Storing runs in three steps, cell, scales, extinction; each is
 * written only when it reads whole, and the first failure stops the rest.
 */
#include "integrated_intensities_page.h"

#include <algorithm>
#include <array>

#include "dialog_fields.h"
#include "pattern_cell.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "model_slots.h"

namespace tarnvale::editor {

namespace {

// Entry 0 is a filler so that the index matches the cell parameter, 1 to 6: lengths get five
// decimals, angles two.
constexpr std::array<const char*, 7> Cell_Formats{"", "(f10.5)", "(f10.5)", "(f10.5)", "(f10.2)", "(f10.2)", "(f10.2)"};

// The values and boxes of a code grid into the slots given, all or none.
template <std::size_t N>
bool Store_Code_Group(const Code_Grid& grid, const std::array<int, N>& slots, PCR_Phase_Type& f, int p) {
  // N comes from the slot list, so its length also decides how many grid columns are read. The
  // loop below only collects; a failure there leaves the group in the model unchanged.
  std::array<float, N> values{}, codes{};
  for (std::size_t i = 0; i < N; ++i) {
    // Index 0 reads column 1 and its box in 2; index 2 reads column 5 and its box in 6.
    const int column = 2 * static_cast<int>(i) + 1;
    codes[i] = f.PAR_Code(slots[i], p);
    if (!Get_Cell_Value(grid, column, 1, f.PAR(slots[i], p), Intensity_Code_Format, values[i])) return false;
    Get_Cell_Refine_Multiplier(grid, column + 1, 1, codes[i]);
  }
  for (std::size_t i = 0; i < N; ++i) {
    f.PAR(slots[i], p) = values[i];
    f.PAR_Code(slots[i], p) = codes[i];
  }
  return true;
}

// Shifts the table, read from index 1, into an array counted from 0, as Store_Code_Group expects.
std::array<int, 6> Scale_Slots() {
  std::array<int, 6> s{};
  for (int i = 1; i <= 6; ++i) s[i - 1] = par::Scale_Slots[i];
  return s;
}

std::array<int, 7> Extinction_Slots() {
  std::array<int, 7> s{};
  for (int i = 1; i <= 7; ++i) s[i - 1] = Intensity_Extinction_Slot(i);
  return s;
}

}  // namespace

Integrated_Intensities_Page Fill_Integrated_Intensities_Page(int ph, int p) {
  Integrated_Intensities_Page page;
  page.Phase = ph;
  page.Pattern = p;
  page.Title = "Integrate Intensities: Phase " + quellix::system::Write_Format("(i4.2)", ph) + "  Pattern " +
               quellix::system::Write_Format("(i2.1)", p);
  for (Code_Grid* g : {&page.Cell, &page.Scales, &page.Extinction}) g->Row_Labels[1] = "Coefficients";
  const PCR_Phase_Type& f = Phase(ph);
  for (int i = 1; i <= 6; ++i) page.Cell.At(i, 1).Text = Field_Real_Text(f.Cell_Pattern(i, p), Cell_Formats[i]);
  // The counts are taken once and serve both grids.
  const Shared_Code_Counts counts = Count_Model_Codes();
  auto put = [&](Code_Grid& grid, int column, int slot) {
    Put_Code_Cell(grid, column, 1, f.PAR(slot, p), Get_Code_State(f.PAR_Code(slot, p), counts), Intensity_Code_Format);
  };
  for (int i = 1; i <= 6; ++i) put(page.Scales, 2 * i - 1, par::Scale_Slots[i]);
  for (int i = 1; i <= 7; ++i) put(page.Extinction, 2 * i - 1, Intensity_Extinction_Slot(i));
  return page;
}

void Integrated_Intensities_Set_All(Integrated_Intensities_Page& page, const std::string& state) {
  Set_All_Code_Cells(page.Scales, 2, state, Intensity_Code_Format);
  Set_All_Code_Cells(page.Extinction, 2, state, Intensity_Code_Format);
}

bool Store_Integrated_Intensities_Page(const Integrated_Intensities_Page& page, std::string& message) {
  message.clear();
  PCR_Phase_Type& f = Phase(page.Phase);
  const int p = page.Pattern;
  std::array<float, 6> cell{};
  bool ok = true;
  // The loop ends at the first unreadable parameter, and cell is then dropped without being
  // stored.
  for (int i = 1; i <= 6 && ok; ++i) {
    float& v = cell[i - 1];
    v = f.Cell_Pattern(i, p);
    double read = v;
    ok = Field_Real_Value(page.Cell.At(i, 1).Text, v, Cell_Formats[i], read);
    if (ok && read != static_cast<double>(v)) v = static_cast<float>(read);
  }
  if (ok) {
    Store_Pattern_Cell(page.Phase, p, cell);
    // The && keeps the extinction group from being stored when the scales fail; the cell stored
    // above remains.
    ok = Store_Code_Group(page.Scales, Scale_Slots(), f, p) &&
         Store_Code_Group(page.Extinction, Extinction_Slots(), f, p);
  }
  if (!ok) message = "Some fields are undefined";
  return ok;
}

}  // namespace tarnvale::editor
