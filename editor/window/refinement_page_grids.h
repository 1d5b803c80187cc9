// The code grids of the refinement pages between their headless records and the kit's grid
// controls, and the event record the pages' handlers read, shared by every refinement page window.
#pragma once

#include <string>
#include <vector>

#include "code_cells.h"
#include "kit_types.h"
#include "resources.h"

namespace tarnvale::editor::window {

// Grid columns from headers: every period-th column a check box, the others texts.
std::vector<kit::Grid_Column> Code_Columns(const std::vector<std::string>& headers, int period);
// The grid of the selected dialog (id 0: the record's own) from the record and back. Columns
// before `first` hold texts; from it on every period-th column is a check box.
void Put_Grid(const Code_Grid& g, int period, int first = 1, int id = 0);
void Take_Grid(Code_Grid& g, int period, int first = 1, int id = 0);
// The kit's event message as the pages' event record.
Event_Record Event_Of(int kind, const kit::Win_Message& m);

}  // namespace tarnvale::editor::window
