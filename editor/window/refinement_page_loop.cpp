/*
 * Turns the push buttons of a page of codes into calls on its callbacks and runs the event loop of
 * a page. The loop acts on close requests, Cancel and Help itself and passes field changes and the
 * remaining buttons to the Page_Loop callbacks. Those handlers may select other dialogs, so the
 * page is selected again after Field and Button.
 */
#include <string>

#include "code_cells.h"
#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "kit_types.h"
#include "window/refinement_page_grids.h"

namespace tarnvale::editor::window {

bool Code_Page_Button(int button, const std::function<void(const std::string&)>& set_all,
                      const std::function<void()>& show, const std::function<bool(std::string&)>& store) {
  if (button == Refine_All || button == Fix_All) {
    set_all(button == Refine_All ? "refin" : "fixed");
    show();
    return false;
  }
  if (button != kit::Id_OK) return false;
  std::string message;
  if (store(message)) return true;
  Show_Error(message);
  return false;
}

void Run_Page_Loop(const Page_Loop& p) {
  kit::WDialogSelect(p.Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Read before reporting is switched on, because a page can run inside another dialog's loop that
  // needs its own setting back.
  const bool fields_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, p.Dialog);
    kit::WDialogSelect(p.Dialog);
    if (kind == kit::Close_Request) break;
    if (kind == kit::Field_Changed) {
      Last_Event = Event_Of(kind, m);
      if (p.Field) p.Field(m);
      kit::WDialogSelect(p.Dialog);
      continue;
    }
    if (kind != kit::Push_Button) continue;
    const int button = m.Command_Value;
    if (button == kit::Id_Help) {
      if (p.Help) kit::WHelpFile(Editor.Help_Dir + p.Help());
      continue;
    }
    if (button == kit::Id_Cancel) break;
    // Button is called without the empty test that Help and Field get, so a page must supply it.
    const bool close = p.Button(button);
    kit::WDialogSelect(p.Dialog);
    if (close) {
      if (button == kit::Id_OK) Mark_Model_Changed();
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, fields_were_on);
  kit::WDialogUnload(p.Dialog);
}

}  // namespace tarnvale::editor::window
