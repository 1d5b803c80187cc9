// Menu bars and tool bars from the registered resources; item states shared by the menu item and
// the tool-bar buttons of the same command number.
#include "menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <filesystem>

#include "kit_state.h"

namespace kit {

using namespace detail;

// The resource is copied into the registry, and a second one with the same Id replaces the first.
// A menu already on a window stays as built, since the registry is read only when WMenu builds the
// bar.
void Register_Menu(const Menu_Resource& menu) { State().Menus[menu.Id] = menu; }
void Register_Toolbar(const Toolbar_Resource& toolbar) { State().Toolbars[toolbar.Id] = toolbar; }

namespace {

// The top-level window a pane belongs to (menus live there).
Window_Record* Top_Of(int handle) {
  // The walk climbs Parent links until a record has a Top. An unknown handle, a broken chain, or a
  // record with neither Top nor Parent gives null.
  Window_Record* w = Find_Window(handle);
  while (w != nullptr && w->Top == nullptr && w->Parent >= 0) w = Find_Window(w->Parent);
  return w != nullptr && w->Top != nullptr ? w : nullptr;
}

// The command is queued, not run, so the program meets it at its next event call. Push_Event drops
// it while Menu_Select is switched off.
void Send_Command(int window, int id) {
  Win_Message m;
  m.Window_Id = window;
  m.Command_Value = id;
  Push_Event(Menu_Select, m);
}

// Submenus are filled by recursion, all into the one flat Items map. If two entries share a
// number, both stay on show and send it, but Items keeps the later one, so state calls reach only
// that one.
void Add_Entries(Window_Record& w, QMenu* menu, const std::vector<Menu_Entry>& entries) {
  // The handlers capture the handle by value, so no click depends on the window record staying
  // where it is.
  const int handle = w.Handle;
  for (const Menu_Entry& e : entries) {
    if (e.Separator) {
      menu->addSeparator();
      continue;
    }
    if (!e.Entries.empty()) {
      QMenu* sub = menu->addMenu(To_Q(e.Caption));
      // A submenu with a number is registered through its own action, so WMenuSetState can grey
      // the whole submenu.
      if (e.Id != 0) w.Items[e.Id] = sub->menuAction();
      Add_Entries(w, sub, e.Entries);
      continue;
    }
    QAction* a = menu->addAction(To_Q(e.Caption));
    a->setStatusTip(To_Q(e.Hint));
    a->setProperty("kit_id", e.Id);
    const int id = e.Id;
    QObject::connect(a, &QAction::triggered, [handle, id]() { Send_Command(handle, id); });
    if (e.Id != 0) w.Items[e.Id] = a;
  }
}

// One command may have buttons in several rows, so the search covers every bar loaded in the
// window.
std::vector<QAction*> Tool_Actions(Window_Record& w, int item) {
  std::vector<QAction*> found;
  for (QToolBar* bar : w.Toolbars) {
    // A row without a bar holds null.
    if (bar == nullptr) continue;
    for (QAction* a : bar->actions())
      if (a->property("kit_id").toInt() == item) found.push_back(a);
  }
  return found;
}

// Whether a command number is a button of some registered tool bar.
bool Is_Tool_Button(int item) {
  // The registered resources are searched, not the loaded bars. This tells a button that is merely
  // not on show from a number no tool bar knows.
  for (const auto& [id, bar] : State().Toolbars)
    for (const Tool_Button& b : bar.Buttons)
      if (b.Id == item) return true;
  return false;
}

// Menu items of a window are found in the current window's top level.
Window_Record* Menu_Window() {
  Window_Record* w = Top_Of(State().Current_Window);
  if (w == nullptr) Kit_Error(1, "no window for the menu call");
  return w;
}

}  // namespace

void WMenu(int menu, std::optional<int> window) {
  Window_Record* w = Top_Of(window.value_or(State().Current_Window));
  if (w == nullptr) {
    Kit_Error(1, "no window for menu " + std::to_string(menu));
    return;
  }
  QMenuBar* bar = w->Top->menuBar();
  // The old menu goes before the new one is looked up, so an unknown menu number leaves the bar
  // empty. Items holds plain pointers to the old actions and has to be emptied along with them.
  bar->clear();
  // Tool-bar buttons keep their own actions; only the menu's go.
  w->Items.clear();
  w->Menu_Id = menu;
  if (menu == 0) {
    bar->hide();
    return;
  }
  auto it = State().Menus.find(menu);
  if (it == State().Menus.end()) {
    Kit_Error(2, "no menu resource " + std::to_string(menu));
    return;
  }
  const int handle = w->Handle;
  for (const Menu_Entry& e : it->second.Entries) {
    // A separator placed directly on the bar is skipped; inside a menu Add_Entries draws it.
    if (!e.Entries.empty()) {
      QMenu* sub = bar->addMenu(To_Q(e.Caption));
      if (e.Id != 0) w->Items[e.Id] = sub->menuAction();
      Add_Entries(*w, sub, e.Entries);
    } else if (!e.Separator) {
      // An item on the bar itself sends its command when chosen.
      QAction* a = bar->addAction(To_Q(e.Caption));
      a->setStatusTip(To_Q(e.Hint));
      a->setProperty("kit_id", e.Id);
      const int id = e.Id;
      QObject::connect(a, &QAction::triggered, [handle, id]() { Send_Command(handle, id); });
      if (e.Id != 0) w->Items[e.Id] = a;
    }
  }
  // An earlier call with menu 0 may have hidden the bar.
  bar->show();
}

// Rows count from 1. Loading row 3 first makes three slots, the first two null. The row's old bar
// is removed before the lookup, so toolbar 0 or an unknown number leaves the row empty.
void WMenuToolbar(int toolbar, int row) {
  Window_Record* w = Menu_Window();
  if (w == nullptr || row < 1) return;
  if (static_cast<int>(w->Toolbars.size()) < row) {
    w->Toolbars.resize(row, nullptr);
    w->Toolbar_Ids.resize(row, 0);
  }
  if (QToolBar* old = w->Toolbars[row - 1]) {
    w->Top->removeToolBar(old);
    delete old;
    w->Toolbars[row - 1] = nullptr;
    w->Toolbar_Ids[row - 1] = 0;
  }
  if (toolbar == 0) return;
  auto it = State().Toolbars.find(toolbar);
  if (it == State().Toolbars.end()) {
    Kit_Error(2, "no tool-bar resource " + std::to_string(toolbar));
    return;
  }
  auto* bar = new QToolBar(w->Top);
  bar->setMovable(false);
  const int handle = w->Handle;
  for (const Tool_Button& b : it->second.Buttons) {
    if (b.Id == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* a = nullptr;
    if (!b.Icon.empty() && std::filesystem::exists(b.Icon)) {
      a = bar->addAction(QIcon(To_Q(b.Icon)), To_Q(b.Caption.empty() ? b.Tip : b.Caption));
    } else {
      // Without a usable icon file the button shows its caption, or failing that its number:
      // button 205 reads "205".
      a = bar->addAction(To_Q(b.Caption.empty() ? std::to_string(b.Id) : b.Caption));
    }
    a->setToolTip(To_Q(b.Tip));
    a->setCheckable(b.Checkable);
    a->setProperty("kit_id", b.Id);
    const int id = b.Id;
    // Qt emits triggered for a user's choice but not for setChecked, so setting a state from the
    // program queues no command.
    QObject::connect(a, &QAction::triggered, [handle, id]() { Send_Command(handle, id); });
    if (w->Items.find(b.Id) == w->Items.end()) {
      // A button of its own keeps what the user's click made of its check mark too.
      QObject::connect(a, &QAction::toggled, [handle, id](bool on) {
        if (Window_Record* top = Find_Window(handle)) {
          auto [kept, added] = top->Button_States.try_emplace(id, std::array<int, 2>{-1, -1});
          // Only the checked half changes; an enabled state kept earlier stays.
          kept->second[1] = on ? 1 : 0;
        }
      });
    }
    // A button starts in the state of its menu item, or in the one last set for it.
    if (auto item = w->Items.find(b.Id); item != w->Items.end()) {
      a->setEnabled(item->second->isEnabled());
      if (item->second->isCheckable()) {
        a->setCheckable(true);
        a->setChecked(item->second->isChecked());
      }
    } else if (auto kept = w->Button_States.find(b.Id); kept != w->Button_States.end()) {
      // A half still at -1 was never set and leaves the button as the resource made it: {0, -1}
      // greys it and does not touch its check mark.
      if (kept->second[0] >= 0) a->setEnabled(kept->second[0] != 0);
      if (kept->second[1] >= 0) {
        a->setCheckable(true);
        a->setChecked(kept->second[1] != 0);
      }
    }
  }
  if (row > 1) w->Top->addToolBarBreak();
  w->Top->addToolBar(bar);
  w->Toolbars[row - 1] = bar;
  w->Toolbar_Ids[row - 1] = toolbar;
}

void WMenuSetState(int item, int property, int value) {
  Window_Record* w = Menu_Window();
  if (w == nullptr) return;
  std::vector<QAction*> actions = Tool_Actions(*w, item);
  const auto it = w->Items.find(item);
  if (it != w->Items.end()) {
    actions.push_back(it->second);
  } else if (Is_Tool_Button(item) && (property == Item_Enabled || property == Item_Checked)) {
    // A button of a bar that is not shown now takes the state when its bar is loaded.
    auto [kept, added] = w->Button_States.try_emplace(item, std::array<int, 2>{-1, -1});
    // This also runs while the bar is on show, so the state outlives a reload of the bar. Slot 0
    // is enabled, slot 1 checked: greying a fresh button stores {0, -1}.
    kept->second[property == Item_Enabled ? 0 : 1] = value != 0 ? 1 : 0;
  }
  if (actions.empty()) {
    // A registered button without a loaded bar is no error, as its state was kept above.
    if (!Is_Tool_Button(item)) Kit_Error(7, "no menu item " + std::to_string(item));
    return;
  }
  for (QAction* a : actions) {
    if (property == Item_Enabled) {
      a->setEnabled(value != 0);
    } else if (property == Item_Checked) {
      // A check mark shows only on a checkable action, so this comes first.
      a->setCheckable(true);
      a->setChecked(value != 0);
    }
  }
}

// The menu item answers first, then the first loaded button, then the kept state.
int WMenuGetState(int item, int property) {
  Window_Record* w = Menu_Window();
  if (w == nullptr) return 0;
  QAction* a = nullptr;
  if (auto it = w->Items.find(item); it != w->Items.end()) {
    a = it->second;
  } else if (auto tools = Tool_Actions(*w, item); !tools.empty()) {
    a = tools.front();
  }
  if (a == nullptr) {
    if (Is_Tool_Button(item)) {
      // A button of a bar not shown now: the state it will show (enabled unless greyed).
      const auto kept = w->Button_States.find(item);
      const int slot = property == Item_Enabled ? 0 : 1;
      // A half never set reads as the default: enabled 1, checked 0.
      if (kept == w->Button_States.end() || kept->second[slot] < 0) return property == Item_Enabled ? 1 : 0;
      return kept->second[slot];
    }
    Kit_Error(7, "no menu item " + std::to_string(item));
    return 0;
  }
  if (property == Item_Enabled) return a->isEnabled() ? 1 : 0;
  if (property == Item_Checked) return a->isChecked() ? 1 : 0;
  return 0;
}

// Only menu items are renamed; a number found solely on a tool bar gives error 7.
void WMenuSetString(int item, std::string_view text) {
  Window_Record* w = Menu_Window();
  if (w == nullptr) return;
  auto it = w->Items.find(item);
  if (it == w->Items.end()) {
    Kit_Error(7, "no menu item " + std::to_string(item));
    return;
  }
  it->second->setText(To_Q(std::string(text)));
}

void WMenuItemInsert(int after, int item, std::string_view text) {
  Window_Record* w = Menu_Window();
  if (w == nullptr) return;
  auto it = w->Items.find(after);
  if (it == w->Items.end() || it->second->associatedObjects().isEmpty()) {
    Kit_Error(7, "no menu item " + std::to_string(after));
    return;
  }
  QAction* anchor = it->second;
  QMenu* menu = nullptr;
  // An item sitting directly on the menu bar belongs to a QMenuBar, which is no QMenu, so it
  // cannot serve as the anchor.
  for (QObject* o : anchor->associatedObjects())
    if ((menu = qobject_cast<QMenu*>(o)) != nullptr) break;
  if (menu == nullptr) {
    Kit_Error(7, "menu item " + std::to_string(after) + " is not in a menu");
    return;
  }
  const QList<QAction*> actions = menu->actions();
  const qsizetype at = actions.indexOf(anchor);
  // Qt inserts before an action, so the anchor's successor is needed. With the anchor last of
  // three, at + 1 is 3, before is null and the item is appended.
  QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
  auto* a = new QAction(To_Q(std::string(text)), menu);
  a->setProperty("kit_id", item);
  const int handle = w->Handle;
  QObject::connect(a, &QAction::triggered, [handle, item]() { Send_Command(handle, item); });
  menu->insertAction(before, a);
  // The insertion lives only in this window's menu; the next WMenu call rebuilds from the resource
  // without it.
  w->Items[item] = a;
}

}  // namespace kit
