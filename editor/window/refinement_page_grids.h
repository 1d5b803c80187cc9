// The code grids of the refinement pages between their headless records and the kit's grid
// controls, the event record the pages' handlers read and the pages' event loop, shared by every
// refinement page window.
#pragma once

#include <functional>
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

// What the event loop of a refinement page asks of its page.
struct Page_Loop {
  int Dialog = 0;
  // The page's help topic, asked for when Help is pressed (none: Help does nothing).
  std::function<std::string()> Help;
  // A field change, recorded in Last_Event before it comes here.
  std::function<void(const kit::Win_Message&)> Field;
  // Any push button but Help and Cancel; true closes the page, and an OK that closes it marks the
  // model changed.
  std::function<bool(int)> Button;
};

// The Refine All and Fix All buttons of a page of codes.
inline constexpr int Refine_All = 1342, Fix_All = 1343;

// The buttons of a page of codes: Refine All and Fix All mark every code of the page (set_all
// with "refin" or "fixed") and show it again; OK stores it (a refusal is shown and keeps the page
// open); any other button keeps it open. True closes the page.
bool Code_Page_Button(int button, const std::function<void(const std::string&)>& set_all,
                      const std::function<void()>& show, const std::function<bool(std::string&)>& store);

// The loop of a loaded page whose fields are on show: the page is shown semi-modeless with field
// changes reported, and selected again after every message and every handler; Cancel and the
// close box close it. At the end the field-change reporting is as it was and the page unloaded.
void Run_Page_Loop(const Page_Loop& p);

}  // namespace tarnvale::editor::window
