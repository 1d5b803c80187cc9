/*
 * Edits constraint relations in a Constraints_Session, shown as one tree per parameter page.
 * Constraints_Dialog opens the session, maps the current tab and tree line to a page index and an
 * identifier, and lets Factor_Dialog ask for an entry and a factor. The session functions apply
 * the edit and answer with an error text, empty on success. After a successful edit the page's
 * tree is filled again, since selections are resolved by line position. The session is closed on
 * every way out, with a flag that is true only after OK.
 */
#include "window/constraints_dialog_window.h"

#include <string>
#include <vector>

#include "constraints_dialog.h"
#include "dialog_fields.h"
#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "kit_types.h"
#include "window/dialog_tables.h"

namespace tarnvale::editor::window {

namespace {

constexpr const char* Factor_Format = "(f10.4)";

// Splits the lines into the parallel parent and text lists the kit takes and replaces the whole
// tree. Line order matters, because Selected_Identifier later turns a position back into an
// identifier.
void Fill_Tree(const Constraints_Session& s, int page) {
  const std::vector<Tree_Line> lines = Page_Tree(s.Pages[page]);
  std::vector<int> parents;
  std::vector<std::string> texts;
  for (const Tree_Line& l : lines) {
    parents.push_back(l.Parent);
    texts.push_back(l.Text);
  }
  kit::WDialogSelect(Constraint_Page_Dialogs[page]);
  kit::Dialog_Put_Tree(Constraint_Trees[page], parents, texts);
}

// The identifier of the line selected on a page, -1 when none is.
int Selected_Identifier(const Constraints_Session& s, int page) {
  kit::WDialogSelect(Constraint_Page_Dialogs[page]);
  int position = 0;
  kit::Dialog_Get_Tree(Constraint_Trees[page], position);
  // The lines are built afresh from the session, so the result is right only while the displayed
  // tree matches the page's data. Positions count from 1: position 3 is lines[2], and 0 or a
  // position past the end gives -1.
  const std::vector<Tree_Line> lines = Page_Tree(s.Pages[page]);
  if (position < 1 || position > static_cast<int>(lines.size())) return -1;
  return lines[position - 1].Identifier;
}

// The tab control reports the dialog id of the visible page, which is turned into the index shared
// by Pages, Lists and Constraint_Trees. Id 284 gives index 2; an id not in the table falls back to
// page 0.
int Current_Page() {
  kit::WDialogSelect(Constraints_Dialog_Id);
  int shown = 0;
  kit::WDialogGetTab(Constraints_Tabs, shown);
  for (int p = 0; p < Constraint_Pages; ++p)
    if (Constraint_Page_Dialogs[p] == shown) return p;
  return 0;
}

// Dialog 246 until OK (true, with the entry and the factor text) or Cancel. `entry` 0 asks for
// a list whose selection sets the factor; else the list shows that entry, disabled.
bool Factor_Dialog(const Constraints_Session& s, int page, int& entry, float shown, std::string& factor) {
  // Loading another dialog moves the current selection, so the caller's dialog is remembered and
  // selected again at the end.
  const int parent = kit::Dialog_Current();
  kit::WDialogLoad(Factor_Dialog_Id);
  const quellix::Slot_Vector<std::string>& list = s.Lists[page];
  // The first element of the list is not a menu entry. The check for an empty list keeps the start
  // from passing the end.
  const std::vector<std::string> entries(list.begin() + (list.empty() ? 0 : 1), list.end());
  const bool choose = entry == 0;
  int selected = choose ? 1 : entry;
  kit::WDialogPutMenu(Factor_List, entries, static_cast<int>(entries.size()), selected);
  // In choosing mode the value passed in shown is replaced by the factor of the first entry. With
  // a fixed entry the caller's value stays and the list is locked.
  if (choose) shown = Entry_Factor(s, page, selected);
  else kit::WDialogFieldState(Factor_List, kit::Disabled);
  kit::WDialogPutString(Factor_Field, Field_Real_Text(shown, Factor_Format));
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  bool accepted = false;
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Factor_Dialog_Id);
    kit::WDialogSelect(Factor_Dialog_Id);
    if (kind == kit::Field_Changed && choose) {
      int now = selected;
      kit::WDialogGetMenu(Factor_List, now);
      // Editing the factor can raise Field_Changed as well. Rewriting the field only when the
      // selection has moved keeps what the user typed.
      if (now != selected) {
        selected = now;
        kit::WDialogPutString(Factor_Field, Field_Real_Text(Entry_Factor(s, page, selected), Factor_Format));
      }
    } else if (kind == kit::Push_Button && m.Command_Value == kit::Id_OK) {
      kit::WDialogGetMenu(Factor_List, selected);
      // The factor goes back as text; it is not parsed here, but handed on to the session
      // functions.
      kit::WDialogGetString(Factor_Field, factor);
      accepted = true;
      break;
    } else if ((kind == kit::Push_Button && m.Command_Value == kit::Id_Cancel) || kind == kit::Close_Request) {
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Factor_Dialog_Id);
  if (parent > 0) kit::WDialogSelect(parent);
  // The entry is written back after Cancel too, so callers may use it only when the result is
  // true.
  entry = selected;
  return accepted;
}

}  // namespace

// Registers the four pages, the main dialog and the factor dialog. Captions, page ids and tree ids
// are matched by index, so a reordering has to be made in all of them.
void Register_Constraints_Dialog() {
  const char* captions[Constraint_Pages] = {"Global Parameters", "Atomic Parameters", "Profile Parameters",
                                            "Propagation Vectors"};
  for (int p = 0; p < Constraint_Pages; ++p) {
    kit::Dialog_Resource d;
    d.Id = Constraint_Page_Dialogs[p];
    d.Caption = captions[p];
    d.Controls = {Make_Control(Constraint_Trees[p], kit::Control_Kind::Tree_View)};
    kit::Register_Dialog(d);
  }
  kit::Control tabs = Make_Control(Constraints_Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {Constraint_Page_Dialogs[0], Constraint_Page_Dialogs[1], Constraint_Page_Dialogs[2],
                Constraint_Page_Dialogs[3]};
  kit::Dialog_Resource d;
  d.Id = Constraints_Dialog_Id;
  d.Caption = "Constraints Definitions";
  d.Controls = {Label_Control(0, "Refine Parameters"),
                tabs,
                Button_Control(New_Relation_Button, "New Constraint Relation"),
                Button_Control(Add_Member_Button, "Add Constraint"),
                Button_Control(Delete_Line_Button, "Delete Constraint"),
                Button_Control(Modify_Line_Button, "Modify Constraint"),
                Button_Control(kit::Id_OK, "OK"),
                Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(d);
  kit::Dialog_Resource f;
  f.Id = Factor_Dialog_Id;
  f.Caption = "Parameters Information";
  kit::Control factor = Real_Control(Factor_Field, Factor_Format);
  factor.Caption = "0.0000";
  f.Controls = {Label_Control(0, "List Parameters on actual PCR File"),
                List_Control(Factor_List, {}),
                Label_Control(0, "Factor:"),
                factor,
                Button_Control(kit::Id_OK, "OK"),
                Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(f);
}

void Constraints_Dialog() {
  Constraints_Session s;
  // A session that fails to open is still closed, with false, before any dialog has been loaded.
  if (const std::string m = Open_Constraints(s); !m.empty()) {
    Show_Error(m);
    Close_Constraints(s, false);
    return;
  }
  kit::WDialogLoad(Constraints_Dialog_Id);
  // The propagation vector page, index 3, is offered only when the session asks for it, and its
  // tree is filled under the same condition.
  kit::WDialogTabState(Constraints_Tabs, Constraint_Page_Dialogs[3], s.Vectors_Tab ? 1 : 0);
  for (int p = 0; p < Constraint_Pages; ++p)
    if (p < 3 || s.Vectors_Tab) Fill_Tree(s, p);
  for (const Relation_Page& p : s.Pages)
    if (!p.Message.empty()) Show_Info(p.Message);
  kit::WDialogSelect(Constraints_Dialog_Id);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool ok = false;
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Constraints_Dialog_Id);
    if (kind == kit::Close_Request) break;
    if (kind != kit::Push_Button) continue;
    const int button = m.Command_Value;
    if (button == kit::Id_OK) {
      ok = true;
      break;
    }
    if (button == kit::Id_Cancel) break;
    if (button == kit::Id_Help) {
      kit::WHelpFile(Editor.Help_Dir + "dialog_constraints.htm");
      continue;
    }
    // Page and line are read before any factor dialog opens. Both calls change the selected
    // dialog, which is why the loop selects the main one again at its end.
    const int page = Current_Page();
    const int id = Selected_Identifier(s, page);
    std::string message, factor;
    // Entry 0 makes Factor_Dialog offer the list; Modify sets a real entry first and so gets the
    // locked form.
    int entry = 0;
    bool done = false;
    if (button == New_Relation_Button) {
      // With N_Refined at 5, a page holding 4 relations may take another and one holding 5 may
      // not.
      if (s.Pages[page].Count >= s.N_Refined) {
        message = "Exceed limits on List Constraints";
      } else if (Factor_Dialog(s, page, entry, 1.0f, factor)) {
        message = New_Constraint_Relation(s, page, entry, factor);
        done = message.empty();
      }
    } else if (button == Modify_Line_Button) {
      if (id > 0) {
        entry = Modify_Entry(s, page, id);
        // The entry must be above 0 here, since 0 would switch Factor_Dialog to choosing mode. If
        // no line or entry is found, Modify does nothing and shows no message.
        if (entry > 0 && Factor_Dialog(s, page, entry, Line_Factor(s, page, id), factor)) {
          message = Modify_Constraint(s, page, id, factor);
          done = message.empty();
        }
      }
    } else if (button == Add_Member_Button) {
      if (id <= 0) {
        message = "Not found the Parent";
      } else if (Factor_Dialog(s, page, entry, 1.0f, factor)) {
        message = Add_Constraint(s, page, id, entry, factor);
        done = message.empty();
      }
    } else if (button == Delete_Line_Button) {
      // Both outcomes end in message: the missing selection as a fixed text, otherwise the answer
      // of Delete_Constraint, where empty means done.
      message = id <= 0 ? "Not found the Parent" : Delete_Constraint(s, page, id);
      done = message.empty();
    }
    if (!message.empty()) Show_Error(message);
    // A cancelled or refused edit leaves the tree alone. After a successful one it must be
    // refilled, or line positions would no longer match the session.
    if (done) {
      Mark_Model_Changed();
      Fill_Tree(s, page);
    }
    kit::WDialogSelect(Constraints_Dialog_Id);
  }
  kit::WDialogUnload(Constraints_Dialog_Id);
  Close_Constraints(s, ok);
}

}  // namespace tarnvale::editor::window
