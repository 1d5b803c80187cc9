/*
 * Registers and runs the tabbed dialog that edits one phase's contribution to each pattern.
 * Open_Contributions fills a Contributions_Controls; Put and States write one of its pages to the
 * kit, and Take reads it back. The tab pages reuse the same control numbers, so these three
 * helpers select their page first, and the selection decides which page a field number means.
 * Edits stay in that local record until OK reads the pages back and passes it to
 * Close_Contributions; Cancel and closing the dialog skip that call.
 */
#include "window/pattern_contributions_window.h"

#include <string>
#include <vector>

#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "kit_types.h"
#include "pattern_contributions.h"
#include "window/dialog_tables.h"

namespace tarnvale::editor::window {

namespace {

// The six pattern kinds use the consecutive numbers 1301 to 1306, starting at First_Kind; Put,
// States and the registration count on that run.
constexpr int Tabs = 1170, Contributes_Box = 1300, First_Kind = 1301, Shape_List = 1307, Codefil = 1286, Global = 1288,
              Reflection_List = 1308, Special_Box = 1568, Brind_Field = 1309, Rmua_Field = 1313, Rmub_Field = 1314,
              Rmuc_Field = 1315, Label_1317 = 1317, Label_1318 = 1318;

// Pages count from 1: page 1 is dialog 216 and page 3 is 216 + 3 - 1 = 218.
int Page_Dialog(int page) { return Contributions_First_Page + page - 1; }
void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

void Put(const Contribution_Page& p, int page) {
  kit::WDialogSelect(Page_Dialog(page));
  kit::WDialogPutCheckBox(Contributes_Box, p.Contributes ? 1 : 0);
  // A Kind of 0 has no button: the sum would give 1300, which is the check box. Kind 3 presses
  // 1303.
  if (p.Kind != 0) kit::WDialogPutRadioButton(First_Kind + p.Kind - 1);
  kit::WDialogPutOption(Shape_List, p.Shape);
  kit::WDialogPutOption(Reflection_List, p.List);
  kit::WDialogPutCheckBox(Special_Box, p.Special ? 1 : 0);
  kit::WDialogPutString(Brind_Field, p.Brind);
  kit::WDialogPutString(Rmua_Field, p.Rmua);
  kit::WDialogPutString(Rmub_Field, p.Rmub);
  kit::WDialogPutString(Rmuc_Field, p.Rmuc);
  kit::WDialogPutString(Label_1317, p.Label_1317);
  kit::WDialogPutString(Label_1318, p.Label_1318);
}

// Sets only enabling and the two captions, not the values, so it can run after a field change
// without overwriting what has been typed.
void States(const Contribution_Page& p, int page) {
  kit::WDialogSelect(Page_Dialog(page));
  for (int f = First_Kind; f < First_Kind + 6; ++f) State(f, p.Kind_Enabled);
  State(Shape_List, p.Kind_Enabled);
  State(Reflection_List, p.Kind_Enabled);
  State(Codefil, p.Shape_Files_Enabled);
  State(Global, p.Shape_Files_Enabled);
  State(Brind_Field, p.Brind_Enabled);
  State(Rmua_Field, p.Rmua_Enabled);
  State(Rmub_Field, p.Rmub_Enabled);
  State(Rmuc_Field, p.Rmub_Enabled);
  kit::WDialogPutString(Label_1317, p.Label_1317);
  kit::WDialogPutString(Label_1318, p.Label_1318);
}

// Refreshes the values in p from the controls; the enabling flags and captions in p are left as
// they were.
void Take(Contribution_Page& p, int page) {
  kit::WDialogSelect(Page_Dialog(page));
  int v = 0;
  kit::WDialogGetCheckBox(Contributes_Box, v);
  p.Contributes = v != 0;
  kit::WDialogGetRadioButton(First_Kind, v);
  p.Kind = v;
  kit::WDialogGetMenu(Shape_List, v);
  p.Shape = v;
  kit::WDialogGetMenu(Reflection_List, v);
  p.List = v;
  kit::WDialogGetCheckBox(Special_Box, v);
  p.Special = v != 0;
  kit::WDialogGetString(Brind_Field, p.Brind);
  kit::WDialogGetString(Rmua_Field, p.Rmua);
  kit::WDialogGetString(Rmub_Field, p.Rmub);
  kit::WDialogGetString(Rmuc_Field, p.Rmuc);
}

}  // namespace

void Register_Contributions_Dialog() {
  std::vector<std::string> shapes, lists;
  for (int i = 1; i <= Peak_Shape_Items; ++i) shapes.emplace_back(Peak_Shape_Text(i));
  for (int i = 1; i <= Reflection_List_Items; ++i) lists.emplace_back(Reflection_List_Text(i));
  auto real = [](int id) { return Real_Control(id, Contribution_Real_Format); };
  std::vector<int> pages;
  // Each page is a dialog of its own with the same controls, registered under its own number; the
  // numbers collected here become the tab control's pages.
  for (int k = 1; k <= Contribution_Pages; ++k) {
    kit::Dialog_Resource d;
    d.Id = Page_Dialog(k);
    d.Caption = "Pattern " + std::to_string(k);
    d.Controls = {
        Check_Control(Contributes_Box, "Current Phase contributes to the pattern"),
        Group_Control("Type of Pattern"),
        Radio_Control(1301, "X-Ray", true),
        Radio_Control(1302, "Neutron (Constant Wavelength)"),
        Radio_Control(1303, "Neutron (T.O.F)"),
        Radio_Control(1304, "Pattern Calculation (X-Ray)"),
        Radio_Control(1305, "Pattern Calculation (Neutron - Constant Wavelength)"),
        Radio_Control(1306, "Pattern Calculation (Neutron - T.O.F.)"),
        Label_Control(0, "Nuclear and Magnetic"),
        Group_Control("Peak Shape"),
        List_Control(Shape_List, shapes),
        Radio_Control(Codefil, "Codefil.shp", true),
        Radio_Control(Global, "Global.shp"),
        Label_Control(0, "Reflection list:"),
        List_Control(Reflection_List, lists),
        Check_Control(Special_Box,
                      "Use special control of parameters for peak overlap, rejected reflections for current phase"),
        Label_Control(0, "Brindley coefficient:"),
        real(Brind_Field),
        Label_Control(0, "Global weight of the integrated intensity data vs profile data:"),
        real(Rmua_Field),
        Label_Control(Label_1317, Label_Factor),
        real(Rmub_Field),
        Label_Control(Label_1318, Label_Weights),
        real(Rmuc_Field)};
    kit::Register_Dialog(d);
    pages.push_back(d.Id);
  }
  kit::Dialog_Resource d;
  d.Id = Contributions_Dialog;
  d.Caption = "Pattern Contribution Information";
  kit::Control tabs = Make_Control(Tabs, kit::Control_Kind::Tab);
  tabs.Pages = pages;
  d.Controls = {tabs, Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(d);
}

void Pattern_Contributions_Dialog(int iph) {
  kit::WDialogLoad(Contributions_Dialog);
  Contributions_Controls c = Open_Contributions(iph);
  for (int k = 1; k <= Contribution_Pages; ++k) {
    kit::WDialogSelect(Contributions_Dialog);
    kit::WDialogTabState(Tabs, Page_Dialog(k), c.Tab_Enabled[k] ? 1 : 0);
  }
  kit::WDialogSelect(Contributions_Dialog);
  kit::WDialogSetTab(Tabs, Page_Dialog(c.Page));
  // Looked up on every call, because c.Page moves when a tab is entered; a stored reference would
  // stay on the page opened first.
  auto page = [&]() -> Contribution_Page& { return c.Pages[c.Page]; };
  Put(page(), c.Page);
  States(page(), c.Page);
  // Put and States leave a tab page selected, so the outer dialog is selected again before it is
  // shown.
  kit::WDialogSelect(Contributions_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // These switches outlive the dialog, so their old settings are kept and put back after the loop,
  // which is left only by break.
  const bool fields_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  const bool tabs_were_on = kit::Event_Is_Enabled(kit::Tab_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  kit::Event_Enable(kit::Tab_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Contributions_Dialog);
    if (kind == kit::Close_Request) break;
    if (kind == kit::Tab_Changed && m.Command_Value == Tabs) {
      // Value3 holds the entered page's dialog number: 218 gives 218 - 216 + 1 = 3. The page
      // already shown and numbers out of range are ignored.
      const int entered = m.Value3 - Contributions_First_Page + 1;
      if (entered == c.Page || entered < 1 || entered > Contribution_Pages) continue;
      // The page being left must be read while c.Page still names it. Contributions_Tab may move
      // c.Page, and the new page is drawn only if it did.
      Take(page(), c.Page);
      Contributions_Tab(c, entered);
      if (c.Page == entered) {
        Put(page(), c.Page);
        States(page(), c.Page);
      }
      continue;
    }
    if (kind == kit::Field_Changed && m.Command_Value == m.Value2) {
      const int field = m.Command_Value;
      // Only these four fields run the rules; edits to the others stay in the controls until the
      // next Take.
      if (field == Contributes_Box || field == Shape_List || field == Reflection_List || field == Special_Box) {
        Take(page(), c.Page);
        if (Contribution_Rules(iph, page(), field))
          Show_Info("Disabling this option could be affect other options. See the manual");
        States(page(), c.Page);
      }
      continue;
    }
    if (kind != kit::Push_Button) continue;
    if (m.Command_Value == kit::Id_Help) {
      kit::WHelpFile(Editor.Help_Dir + "dialog_phapatcontrib.htm");
    } else if (m.Command_Value == kit::Id_OK) {
      // Put runs only for the opening page and for pages entered later, so a page not marked
      // Filled is skipped: reading it would replace its record with whatever its untouched
      // controls hold.
      for (int k = 1; k <= Contribution_Pages; ++k)
        if (c.Pages[k].Filled) Take(c.Pages[k], k);
      Close_Contributions(c);
      Mark_Model_Changed();
      break;
    } else if (m.Command_Value == kit::Id_Cancel) {
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, fields_were_on);
  kit::Event_Enable(kit::Tab_Changed, tabs_were_on);
  kit::WDialogUnload(Contributions_Dialog);
}

}  // namespace tarnvale::editor::window
