/*
 * Shows a pattern's three micro-absorption parameters as value and box pairs and writes them back,
 * with the lowest bit of MORE as the switch. Filling copies model to page, the switch and the
 * set-all button alter the page alone, and storing copies page to model.
 */
#include "micro_absorption_page.h"

#include <algorithm>
#include <array>

#include "model/pcr_model.h"
#include "system/format_engine.h"
#include "base/parameter_slots.h"
#include "model_slots.h"

namespace tarnvale::editor {

namespace {}  // namespace

bool Micro_Absorption_Active(int pattern) { return (Pattern(pattern).MORE & 1) != 0; }

Micro_Absorption_Page Fill_Micro_Absorption_Page(int pattern) {
  Micro_Absorption_Page page;
  page.Title = "Micro-absorption parameters: Pattern " + quellix::system::Write_Format("(i2)", pattern);
  page.Grid.Row_Labels[1] = "Coefficients";
  const PCR_Pattern_Type& p = Pattern(pattern);
  page.Active = Micro_Absorption_Active(pattern);
  page.Grid_Enabled = page.Active;
  // An inactive pattern leaves the cells unfilled, and turning the switch on later changes the two
  // flags without loading values.
  if (!page.Active) return page;
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int i = 0; i < 3; ++i) {
    const std::size_t k = glb::P0_mabs + i;
    Put_Code_Cell(page.Grid, 2 * i + 1, 1, p.GLB[k], Get_Code_State(p.GLB_Code[k], counts), Micro_Absorption_Format);
  }
  return page;
}

void Micro_Absorption_Switch_Changed(Micro_Absorption_Page& page, bool checked) {
  page.Active = checked;
  page.Grid_Enabled = checked;
}

void Micro_Absorption_Set_All(Micro_Absorption_Page& page, const std::string& state) {
  if (page.Grid_Enabled) Set_All_Code_Cells(page.Grid, 2, state, Micro_Absorption_Format);
}

bool Store_Micro_Absorption_Page(int pattern, const Micro_Absorption_Page& page, std::string& message) {
  message.clear();
  PCR_Pattern_Type& p = Pattern(pattern);
  if (!page.Active) {
    // The other bits of MORE survive: 5 becomes 4 here, and switching on again makes 4 into 5.
    p.MORE &= ~1;
    return true;
  }
  // Results wait in local arrays until the three pairs are read, so a bad third cell cannot leave
  // the first two stored.
  std::array<float, 3> values{}, codes{};
  for (int i = 0; i < 3; ++i) {
    const std::size_t k = glb::P0_mabs + i;
    codes[i] = p.GLB_Code[k];
    if (!Get_Cell_Value(page.Grid, 2 * i + 1, 1, p.GLB[k], Micro_Absorption_Format, values[i])) {
      message = "Some fields are undefined";
      return false;
    }
    Get_Cell_Refine_Multiplier(page.Grid, 2 * i + 2, 1, codes[i]);
  }
  for (int i = 0; i < 3; ++i) {
    const std::size_t k = glb::P0_mabs + i;
    p.GLB[k] = values[i];
    p.GLB_Code[k] = codes[i];
  }
  p.MORE |= 1;
  return true;
}

}  // namespace tarnvale::editor
