// Driving the kit by a script of user actions done on its real widgets, and the inspection of
// its windows, for tests under the offscreen platform.
#include "testing.h"
#include "picture_files.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include "kit_state.h"

#include <map>
#include <memory>
#include <vector>

namespace kit::testing {

using namespace kit::detail;

namespace {

// Searches the dialog's own Fields first, then every dialog record whose Page_Of names this
// dialog, and so on down through pages of pages. If field 40 sits on page 7 of dialog 3,
// Field_Widget(3, 40) finds it by calling Field_Widget(7, 40). An unknown dialog raises error 20,
// but an unknown field only gives nullptr, so callers must test the result.
QWidget* Field_Widget(int dialog, int field) {
  Dialog_Record* d = Find_Dialog(dialog);
  if (d == nullptr) {
    Kit_Error(20, "script: no dialog " + std::to_string(dialog));
    return nullptr;
  }
  auto it = d->Fields.find(field);
  // An entry here ends the search whatever widget it holds; the pages are tried only when the
  // dialog itself has no such field.
  if (it != d->Fields.end()) return it->second.Widget;
  // A field of one of the dialog's tab pages.
  for (auto& [id, page] : State().Dialogs)
    if (page.Page_Of == dialog)
      if (QWidget* w = Field_Widget(id, field)) return w;
  return nullptr;
}

// Climbs from a child window to the nearest record that has a Top widget. The result is null for
// an unknown handle, and may still lack a Top when the chain of parents ends first, so callers
// that need the widget check both.
Window_Record* Top_Window(int handle) {
  Window_Record* w = Find_Window(handle);
  while (w != nullptr && w->Top == nullptr && w->Parent >= 0) w = Find_Window(w->Parent);
  return w;
}

// The captions from the menu bar down to `target`, in `path`; false when it is not among `actions`.
bool Find_Menu_Path(const QList<QAction*>& actions, const QAction* target, std::vector<std::string>& path) {
  for (QAction* a : actions) {
    // The caption goes on before the test and comes off again when neither the action nor its
    // submenu matches. On success `path` holds the whole chain, and on failure it is as it was on
    // entry.
    path.push_back(From_Q(a->text()));
    if (a == target) return true;
    if (a->menu() != nullptr && Find_Menu_Path(a->menu()->actions(), target, path)) return true;
    path.pop_back();
  }
  return false;
}

// Goes by the "kit_id" property of the actions on the window's tool bars, and the first match
// wins. An action without that property reads as 0.
QAction* Tool_Action(int window, int item) {
  Window_Record* w = Top_Window(window);
  if (w == nullptr) return nullptr;
  for (QToolBar* bar : w->Toolbars)
    if (bar != nullptr)
      for (QAction* a : bar->actions())
        if (a->property("kit_id").toInt() == item) return a;
  return nullptr;
}

// Qt gives the keyboard focus only inside the active window, so the window is activated first. The
// tab reason makes a text field react as if it were reached with the Tab key, and the events are
// processed so that leaving the old field and entering the new one are handled before the caller
// goes on.
void Focus(QWidget* w) {
  if (w == nullptr) return;
  QWidget* top = w->window();
  if (!top->isActiveWindow()) {
    top->activateWindow();
    // activateWindow only asks the window system; this makes Qt treat the window as active at
    // once.
    QApplication::setActiveWindow(top);
  }
  w->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
}

// Sends the event straight to the canvas, so its handler has run when this returns. The position
// is in the canvas's own pixels, and `held` is the state of the buttons after the event.
void Send_Mouse(int window, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
                Qt::KeyboardModifiers mods) {
  Canvas* c = Drawing_Canvas(window);
  if (c == nullptr) {
    Kit_Error(20, "script: no drawing area in window " + std::to_string(window));
    return;
  }
  const QPointF local(x, y);
  QMouseEvent e(type, local, c->mapToGlobal(local), button, held, mods);
  QCoreApplication::sendEvent(c, &e);
}

Qt::MouseButton Qt_Button(int button) {
  // 1 is left, 2 is middle, and any other number is right.
  return button == 1 ? Qt::LeftButton : button == 2 ? Qt::MiddleButton : Qt::RightButton;
}

}  // namespace

// Must come before the first Script_Step, since it drops the steps already stored. Without an
// `on_end`, the end of the script pushes a Close_Request with window 0.
void Script_Begin(std::function<void()> on_end) {
  Kit_State& s = State();
  s.Script.clear();
  s.Script_Installed = true;
  s.On_Script_End = on_end ? std::move(on_end) : []() {
    Win_Message m;
    m.Window_Id = 0;
    Push_Event(Close_Request, m);
  };
}

// Only stores the step, after those already there; nothing is run here.
void Script_Step(std::function<void()> step) { State().Script.push_back(std::move(step)); }

void Script_End() {
  State().Script.clear();
  State().Script_Installed = false;
}

// Keeps handling events until the time is up, so that timers and posted events go on running,
// which a plain sleep would prevent. The 5 limits each round to about 5 ms, which keeps the
// overrun small. With 0 or less it returns without handling any event.
void Idle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The window's menu items are tried first and its tool bars second, so an item that exists only as
// a tool-bar button can be chosen here too.
void Choose_Menu(int window, int item) {
  Window_Record* w = Top_Window(window);
  QAction* a = nullptr;
  if (w != nullptr)
    if (auto it = w->Items.find(item); it != w->Items.end()) a = it->second;
  if (a == nullptr) a = Tool_Action(window, item);
  if (a == nullptr) {
    Kit_Error(20, "script: no menu item " + std::to_string(item));
    return;
  }
  a->trigger();  // a greyed item does nothing, as for a user
}

// Unlike Choose_Menu, this does not fall back to another place: an item found only in a menu is an
// error here.
void Click_Toolbar_Button(int window, int item) {
  QAction* a = Tool_Action(window, item);
  if (a == nullptr) {
    Kit_Error(20, "script: no tool-bar button " + std::to_string(item));
    return;
  }
  a->trigger();
}

void Hover_Menu(int window, int item) {
  Window_Record* w = Top_Window(window);
  QAction* a = nullptr;
  if (w != nullptr)
    if (auto it = w->Items.find(item); it != w->Items.end()) a = it->second;
  // The Top widget is needed as well as the action, because the status text is sent to it.
  if (a == nullptr || w->Top == nullptr) {
    Kit_Error(20, "script: no menu item " + std::to_string(item));
    return;
  }
  a->hover();
  a->showStatusText(w->Top);  // what a menu does while the pointer rests on the item
}

// Asks the record of the window itself and does not climb to its top window, so a child's handle
// gives an empty text unless the child has a status bar of its own. Only the temporary message is
// read, not the text of the parts.
std::string Status_Message(int window) {
  Window_Record* w = Find_Window(window);
  if (w == nullptr || w->Status == nullptr) return "";
  return w->Status->currentMessage().toStdString();
}

void Enter_Field(int dialog, int field) { Focus(Field_Widget(dialog, field)); }

// Sends a press and a release to the innermost child under the field's centre, as a real pointer
// would hit it. For a field of 100 by 20 the centre is (50, 10); if a child starts at (40, 0), the
// child gets the point (10, 10).
void Click_Field(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  if (w == nullptr) return;
  const QPoint centre(w->width() / 2, w->height() / 2);
  QWidget* target = w->childAt(centre) != nullptr ? w->childAt(centre) : w;
  const QPointF local = target->mapFrom(w, QPointF(centre));
  const QPointF global = w->mapToGlobal(QPointF(centre));
  QWidget* top = w->window();
  if (!top->isActiveWindow()) {
    top->activateWindow();
    QApplication::setActiveWindow(top);
  }
  // The window system's click gives the focus before the press is delivered.
  if (w->focusPolicy() & Qt::ClickFocus) w->setFocus(Qt::MouseFocusReason);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  // Qt's set of held buttons includes the button on its press but no longer on its release, hence
  // NoButton here.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  QCoreApplication::processEvents();
}

// Replaces the whole content of the field rather than adding to it. A widget that is not a line
// edit, a plain text edit or a spin box gets the focus and nothing else.
void Type_Into_Field(int dialog, int field, std::string_view text) {
  QWidget* w = Field_Widget(dialog, field);
  Focus(w);
  const QString q = QString::fromStdString(std::string(text));
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // insert() works from code even on a read-only field, so what would stop a user has to be
    // tested here.
    if (e->isReadOnly() || !e->isEnabled()) return;
    e->selectAll();
    // Inserting over the selection counts as an edit and keeps the result only if the field's
    // validator accepts it, which setText would not check.
    e->insert(q);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(q);
  } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    if (auto* line = s->findChild<QLineEdit*>()) {
      line->selectAll();
      line->insert(q);
    }
    // Makes the spin box take its value from the typed text now, instead of when the focus leaves
    // it.
    s->interpretText();
  }
}

// Does nothing when the field is missing, is not a button or cannot be pressed; only a missing
// dialog raises an error.
void Press_Button(int dialog, int button) {
  auto* b = qobject_cast<QAbstractButton*>(Field_Widget(dialog, button));
  if (b == nullptr) return;
  // A user reaches only a button that is enabled and not read-only.
  if (!b->isEnabled() || b->testAttribute(Qt::WA_TransparentForMouseEvents)) return;
  // The focus moves first, so that the field being left handles its leaving before the button
  // acts.
  Focus(b);
  b->click();
}

void Click_Check_Box(int dialog, int field) { Press_Button(dialog, field); }

// Entries count from 1 and Qt's from 0, so entry 3 becomes index 2.
void Choose_Option(int dialog, int field, int entry) {
  QWidget* w = Field_Widget(dialog, field);
  Focus(w);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setCurrentIndex(entry - 1);
    // Qt emits activated only for a choice made by the user, and setCurrentIndex does not count as
    // one, so the signal is sent by hand. It goes out even when the entry was already the current
    // one.
    emit c->activated(entry - 1);
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    l->setCurrentRow(entry - 1);
  }
}

void Move_Track_Bar(int dialog, int field, int value) {
  if (auto* s = qobject_cast<QSlider*>(Field_Widget(dialog, field))) {
    Focus(s);
    // A value outside the slider's range is brought to the nearest end by Qt.
    s->setValue(value);
  }
}

// `page` is the page's number and not its place. With pages 12, 15 and 18, asking for 15 selects
// tab index 1, since the list of pages runs in the order of the tabs. A page that is not in the
// list changes nothing.
void Choose_Tab(int dialog, int tab, int page) {
  auto* t = qobject_cast<QTabWidget*>(Field_Widget(dialog, tab));
  Dialog_Record* d = Find_Dialog(dialog);
  if (t == nullptr || d == nullptr) return;
  const auto& pages = d->Fields[tab].Spec->Pages;
  // A disabled page does not take the click.
  for (std::size_t k = 0; k < pages.size(); ++k)
    if (pages[k] == page && t->isTabEnabled(static_cast<int>(k))) t->setCurrentIndex(static_cast<int>(k));
}

// A node is known by the number kept under UserRole in its first column. The iterator visits nodes
// at all depths, so children are found as well as top-level nodes.
void Choose_Tree_Node(int dialog, int field, int position) {
  auto* tree = qobject_cast<QTreeWidget*>(Field_Widget(dialog, field));
  if (tree == nullptr) return;
  Focus(tree);
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == position) tree->setCurrentItem(*it);
}

void Select_Grid_Cell(int dialog, int grid, int column, int row) {
  auto* t = qobject_cast<QTableWidget*>(Field_Widget(dialog, grid));
  if (t == nullptr) return;
  Focus(t);
  // The arguments run column then row from 1, while Qt takes row then column from 0: column 2, row
  // 5 becomes setCurrentCell(4, 1).
  t->setCurrentCell(row - 1, column - 1);
}

// A cell may hold a spin box, an option list or plain text. The widgets are tried first and end
// the call, because they, and not the item under them, hold what the user changes.
void Edit_Grid_Cell(int dialog, int grid, int column, int row, std::string_view text) {
  auto* t = qobject_cast<QTableWidget*>(Field_Widget(dialog, grid));
  if (t == nullptr) return;
  Select_Grid_Cell(dialog, grid, column, row);
  const QString q = QString::fromStdString(std::string(text));
  if (auto* spin = qobject_cast<QSpinBox*>(t->cellWidget(row - 1, column - 1))) {
    // Text that is not a number becomes 0, and the spin box then brings the value into its range.
    if (spin->isEnabled()) spin->setValue(q.toInt());
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(t->cellWidget(row - 1, column - 1))) {
    // The text must match an entry exactly, including its case; otherwise the choice stays as it
    // was.
    const int at = combo->findText(q);
    if (at >= 0 && combo->isEnabled()) {
      combo->setCurrentIndex(at);
      emit combo->activated(at);
    }
    return;
  }
  QTableWidgetItem* item = t->item(row - 1, column - 1);
  // A user can type only into an enabled, editable cell, and no more than its edit template takes.
  const int length = detail::Grid_Cell_Length(dialog, grid, column);
  // A length of 0 or less means no limit. With a length of 3, "ABCDE" is stored as "ABC".
  if (item != nullptr && (item->flags() & Qt::ItemIsEditable) && (item->flags() & Qt::ItemIsEnabled))
    item->setText(length > 0 ? q.left(length) : q);
}

// Turns the mark over: checked becomes unchecked, and any other state becomes checked. A cell that
// is not checkable or not enabled is selected but keeps its state.
void Click_Grid_Check_Box(int dialog, int grid, int column, int row) {
  auto* t = qobject_cast<QTableWidget*>(Field_Widget(dialog, grid));
  if (t == nullptr) return;
  Select_Grid_Cell(dialog, grid, column, row);
  QTableWidgetItem* item = t->item(row - 1, column - 1);
  if (item != nullptr && (item->flags() & Qt::ItemIsUserCheckable) && (item->flags() & Qt::ItemIsEnabled))
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// The number is tried as a dialog first and as a window only when no loaded dialog with a Box has
// it. close() sends a close event that the window may refuse, so it can still be open afterwards.
void Close_Window(int window) {
  if (Dialog_Record* d = Find_Dialog(window); d != nullptr && d->Box != nullptr) {
    d->Box->close();
    return;
  }
  if (Window_Record* w = Top_Window(window); w != nullptr && w->Top != nullptr) w->Top->close();
}

void Activate_Window(int window) {
  if (Window_Record* w = Top_Window(window); w != nullptr && w->Top != nullptr) {
    w->Top->raise();
    w->Top->activateWindow();
    QApplication::setActiveWindow(w->Top);
    // Lets the activation be handled now, so that the next step already finds this window active.
    QCoreApplication::processEvents();
  }
}

// `button` is a number here (1, 2 or other), not a bit as in Mouse_Move. The button counts as
// already held during its own press.
void Mouse_Press(int window, int x, int y, int button, bool ctrl, bool shift) {
  Qt::KeyboardModifiers mods;
  if (ctrl) mods |= Qt::ControlModifier;
  if (shift) mods |= Qt::ShiftModifier;
  Send_Mouse(window, QEvent::MouseButtonPress, x, y, Qt_Button(button), Qt_Button(button), mods);
}

// `buttons_held` is a sum of the three bits, and 0 is a move with no button down. The event itself
// names no button, since a move is not caused by one.
void Mouse_Move(int window, int x, int y, int buttons_held) {
  Qt::MouseButtons held;
  if (buttons_held & Left_Bit) held |= Qt::LeftButton;
  if (buttons_held & Middle_Bit) held |= Qt::MiddleButton;
  if (buttons_held & Right_Bit) held |= Qt::RightButton;
  Send_Mouse(window, QEvent::MouseMove, x, y, Qt::NoButton, held, Qt::NoModifier);
}

void Mouse_Release(int window, int x, int y, int button) {
  Send_Mouse(window, QEvent::MouseButtonRelease, x, y, Qt_Button(button), Qt::NoButton, Qt::NoModifier);
}

// One notch of a wheel is 120 in Qt, positive when turned away from the user. A window without a
// drawing area is passed over without an error, unlike in Send_Mouse.
void Mouse_Wheel(int window, int x, int y, bool up) {
  Canvas* c = Drawing_Canvas(window);
  if (c == nullptr) return;
  const QPointF local(x, y);
  QWheelEvent e(local, c->mapToGlobal(local), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(c, &e);
}

namespace {
// A wheel step under the pointer goes to the widget there and, while none takes it, to the
// widgets around it, as the window system's steps do.
void Wheel_Over(QWidget* w, bool up) {
  if (w == nullptr) return;
  const QPointF global = w->mapToGlobal(QPointF(w->width() / 2.0, w->height() / 2.0));
  // The point on the screen stays the same while it is converted for each widget in turn. The
  // climb stops at the first widget that accepts the step and never goes beyond the window.
  for (QWidget* target = w; target != nullptr; target = target->parentWidget()) {
    QWheelEvent e(target->mapFromGlobal(global), global, QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
    if (e.isAccepted() || target->isWindow()) break;
  }
  QCoreApplication::processEvents();
}
}  // namespace

void Wheel_Over_Field(int dialog, int field, bool up) { Wheel_Over(Field_Widget(dialog, field), up); }

void Wheel_Over_Grid_Cell(int dialog, int grid, int column, int row, bool up) {
  auto* t = qobject_cast<QTableWidget*>(Field_Widget(dialog, grid));
  // Only a cell with a widget in it can take the step; a plain text cell has none, and nothing
  // happens.
  if (t != nullptr) Wheel_Over(t->cellWidget(row - 1, column - 1), up);
}

// Gives the position of the nearest scroll area around the field. The search starts at the parent,
// so the field itself is not considered. 0 can mean not scrolled, no such area, or no such field.
int Field_Page_Scroll(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  for (QWidget* p = w != nullptr ? w->parentWidget() : nullptr; p != nullptr; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) return area->verticalScrollBar()->value();
  return 0;
}

void Answer_Box(int button) {
  auto* box = qobject_cast<QMessageBox*>(State().Active_Modal.data());
  if (box == nullptr) {
    Kit_Error(20, "script: no message box open");
    return;
  }
  // Buttons are matched by the "kit_button" property and not by caption. If none matches, the box
  // stays open and no error is raised.
  for (QAbstractButton* b : box->buttons())
    if (b->property("kit_button").toInt() == button) {
      b->click();
      // Returns at once, since the click may have ended the box.
      return;
    }
}

// An empty path cancels the chooser.
void Answer_File(std::string_view path) {
  auto* dialog = qobject_cast<QFileDialog*>(State().Active_Modal.data());
  if (dialog == nullptr) {
    Kit_Error(20, "script: no file chooser open");
    return;
  }
  if (path.empty()) {
    dialog->reject();
    return;
  }
  // The answer is stored before the dialog is accepted, because accepting ends the dialog and the
  // answer has to be there by then.
  dialog->setProperty("kit_answer", QString::fromStdString(std::string(path)));
  // Past the chooser's own checks: the kit applies its flags to the answer itself.
  dialog->QDialog::accept();
}

// Stores a list of strings where Answer_File stores a single one. An empty list is still accepted
// as an answer and does not cancel.
void Answer_Files(const std::vector<std::string>& paths) {
  auto* dialog = qobject_cast<QFileDialog*>(State().Active_Modal.data());
  if (dialog == nullptr) {
    Kit_Error(20, "script: no file chooser open");
    return;
  }
  QStringList list;
  for (const std::string& p : paths) list << QString::fromStdString(p);
  dialog->setProperty("kit_answer", list);
  dialog->QDialog::accept();
}

void Answer_Colour(int rgb) {
  auto* dialog = qobject_cast<QColorDialog*>(State().Active_Modal.data());
  if (dialog == nullptr) {
    Kit_Error(20, "script: no colour chooser open");
    return;
  }
  // Any negative value cancels the chooser.
  if (rgb < 0) {
    dialog->reject();
    return;
  }
  dialog->setCurrentColor(To_Colour(rgb));
  dialog->QDialog::accept();
}

bool Box_Open() { return qobject_cast<QMessageBox*>(State().Active_Modal.data()) != nullptr; }

// Empty both for a box without text and when no message box is open; Box_Open tells the two apart.
std::string Box_Text() {
  auto* box = qobject_cast<QMessageBox*>(State().Active_Modal.data());
  return box != nullptr ? From_Q(box->text()) : std::string();
}

std::string Box_Title() {
  auto* box = qobject_cast<QMessageBox*>(State().Active_Modal.data());
  return box != nullptr ? From_Q(box->windowTitle()) : std::string();
}

std::string Chooser_Title() {
  auto* dialog = qobject_cast<QFileDialog*>(State().Active_Modal.data());
  return dialog != nullptr ? From_Q(dialog->windowTitle()) : std::string();
}

// The filters come one to a line, in the chooser's order.
std::string Chooser_Filter() {
  auto* dialog = qobject_cast<QFileDialog*>(State().Active_Modal.data());
  return dialog != nullptr ? From_Q(dialog->nameFilters().join('\n')) : std::string();
}

// -1 means no drawing area. A test compares two readings to see whether a repaint took place
// between them.
long Paint_Count(int window) {
  Canvas* c = Drawing_Canvas(window);
  return c != nullptr ? c->Paint_Count : -1;
}

void Request_Repaint(int window) {
  // update() only schedules a paint, and several requests before the next turn of the event loop
  // may be merged into one, so Paint_Count does not change until events are handled.
  if (Canvas* c = Drawing_Canvas(window)) c->update();
}

namespace {
// The one ticker, owned here; null while none runs.
QTimer* Repaint_Ticker = nullptr;
}

void Start_Repaint_Ticker(int window, int interval_ms) {
  Stop_Repaint_Ticker();
  Repaint_Ticker = new QTimer;
  // The handler keeps the window's number and not its canvas, so the canvas is looked up afresh at
  // each tick and may have gone in the meantime.
  QObject::connect(Repaint_Ticker, &QTimer::timeout, [window] { Request_Repaint(window); });
  Repaint_Ticker->start(interval_ms);
}

// May be called when no ticker runs, since deleting null does nothing. Resetting the pointer keeps
// a second call from deleting the same timer again.
void Stop_Repaint_Ticker() {
  delete Repaint_Ticker;
  Repaint_Ticker = nullptr;
}

bool Write_Solid_Picture(const std::string& file, int width, int height, int rgb) {
  QImage image(width, height, QImage::Format_RGB32);
  // Red is in the high byte here, the reverse of what Pixel returns: 0xFF0000 fills with red,
  // which Pixel would report as 255.
  image.fill(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  return detail::Write_Picture(image, file);
}

// `dialog` tells whether the number is a dialog or a window. A dialog without a Box, such as a tab
// page, is taken by its own widget.
bool Save_Screen_Picture(int dialog_or_window, const std::string& file, bool dialog) {
  QWidget* w = nullptr;
  if (dialog) {
    if (Dialog_Record* d = Find_Dialog(dialog_or_window)) w = d->Box != nullptr ? d->Box : d->Widget.data();
  } else if (Window_Record* r = Top_Window(dialog_or_window)) {
    w = r->Top;
  }
  if (w == nullptr) return false;
  // grab() has the widget paint itself into a picture, so other windows lying over it do not show.
  const QImage image = w->grab().toImage();
  return !image.isNull() && detail::Write_Picture(image, file);
}

bool Window_Exists(int window) { return Find_Window(window) != nullptr; }

namespace {

// Sits on the application as an event filter and counts events for the windows in Watched. It
// returns false throughout, so it holds nothing back from the widgets.
class Window_Watcher : public QObject {
 public:
  Window_Watcher() { qApp->installEventFilter(this); }
  struct Counts {
    // Becomes null when the window is destroyed; the counts then stay readable but no longer grow.
    QPointer<QWidget> Top;
    int Hides = 0, Presses = 0;
  };
  std::map<int, Counts> Watched;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The application's filter sees events for objects of all kinds, and the cast below is valid
    // only for widgets.
    if (!o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    for (auto& [handle, c] : Watched) {
      if (c.Top == nullptr || w->window() != c.Top.data()) continue;
      // Only the window's own hiding counts, since its children get Hide events too. Presses count
      // for any widget inside the window.
      if (e->type() == QEvent::Hide && w == c.Top.data()) ++c.Hides;
      if (e->type() == QEvent::MouseButtonPress) ++c.Presses;
    }
    return false;
  }
};

std::unique_ptr<Window_Watcher>& Watcher() {
  static std::unique_ptr<Window_Watcher> watcher;
  return watcher;
}

}  // namespace

void Watch_Window(int window) {
  Window_Record* w = Top_Window(window);
  if (w == nullptr || w->Top == nullptr) {
    Kit_Error(20, "script: no window " + std::to_string(window) + " to watch");
    return;
  }
  // Installed again, so that the watch sees what the filters installed before it let through.
  auto& watcher = Watcher();
  std::map<int, Window_Watcher::Counts> kept;
  // The counts of the windows already watched move to the new watcher, so replacing it does not
  // lose them.
  if (watcher) kept = std::move(watcher->Watched);
  watcher = std::make_unique<Window_Watcher>();
  watcher->Watched = std::move(kept);
  // Watching the same window again starts its counts from 0. The key is the handle given here, not
  // that of the top window, so the counts must be asked for by the same number.
  watcher->Watched[window] = {w->Top, 0, 0};
}

// -1 means the window is not watched, which differs from a watched window that was never hidden.
int Watched_Hides(int window) {
  const auto& watcher = Watcher();
  if (!watcher || watcher->Watched.count(window) == 0) return -1;
  return watcher->Watched[window].Hides;
}

int Watched_Presses(int window) {
  const auto& watcher = Watcher();
  if (!watcher || watcher->Watched.count(window) == 0) return -1;
  return watcher->Watched[window].Presses;
}

bool Window_Visible(int window) {
  Window_Record* w = Top_Window(window);
  return w != nullptr && w->Top != nullptr && w->Top->isVisible();
}

int Window_Shows(int window) {
  Window_Record* w = Top_Window(window);
  return w != nullptr && w->Top != nullptr ? w->Top->Shows : -1;
}

bool Window_Owned_At_First_Show(int window) {
  Window_Record* w = Top_Window(window);
  return w != nullptr && w->Top != nullptr && w->Top->Owned_At_First_Show;
}

int Active_Window() {
  // Lets a pending change of activation arrive before the active window is read.
  QCoreApplication::processEvents();
  QWidget* active = QApplication::activeWindow();
  for (auto& [handle, w] : State().Windows)
    if (w.Top != nullptr && w.Top == active) return handle;
  return -1;
}

std::array<int, 4> Window_Screen_Rect(int window) {
  Window_Record* w = Top_Window(window);
  if (w == nullptr || w->Top == nullptr) return {0, 0, 0, 0};
  const QRect r = w->Top->frameGeometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

// Field 0 stands for the dialog itself, measured with its frame; another field is measured without
// one. Four zeros mean that it was not found, or that the dialog has no Box.
std::array<int, 4> Field_Screen_Rect(int dialog, int field) {
  QWidget* widget = nullptr;
  if (field == 0) {
    if (Dialog_Record* d = Find_Dialog(dialog)) widget = d->Box;
    if (widget == nullptr) return {0, 0, 0, 0};
    const QRect r = widget->frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
  }
  widget = Field_Widget(dialog, field);
  if (widget == nullptr) return {0, 0, 0, 0};
  const QPoint at = widget->mapToGlobal(QPoint(0, 0));
  return {at.x(), at.y(), widget->width(), widget->height()};
}

std::array<int, 4> Available_Screen_Rect() {
  // The screen can be asked for only once the application object exists, and no window may have
  // been opened yet.
  Ensure_Application();
  const QRect r = Available_Screen();
  return {r.x(), r.y(), r.width(), r.height()};
}

std::vector<int> Registered_Dialogs() {
  std::vector<int> ids;
  for (const auto& [id, table] : State().Dialog_Tables) ids.push_back(id);
  return ids;
}

bool Dialog_Loaded(int dialog) { return Find_Dialog(dialog) != nullptr; }

std::vector<int> Shown_Push_Buttons(int dialog) {
  std::vector<int> ids;
  const Dialog_Record* d = Find_Dialog(dialog);
  if (d == nullptr) return ids;
  for (const Control& c : d->Resource.Controls) {
    if (c.Kind == Control_Kind::Push_Button) {
      auto it = d->Fields.find(c.Id);
      // isVisibleTo asks whether the button would show if the dialog did, so the answer is also
      // right while the dialog itself is hidden.
      if (it != d->Fields.end() && it->second.Widget != nullptr && it->second.Widget->isVisibleTo(d->Widget))
        ids.push_back(c.Id);
    }
  }
  return ids;
}

std::array<int, 2> Window_Minimum_Size(int window) {
  Window_Record* w = Top_Window(window);
  if (w == nullptr || w->Top == nullptr) return {0, 0};
  // Takes the larger of the set minimum and the layout's own, separately for each direction: 200
  // by 100 and 150 by 140 give 200 by 140.
  const QSize least = w->Top->minimumSize().expandedTo(w->Top->minimumSizeHint());
  return {least.width(), least.height()};
}

std::string Window_Title_Of(int window) {
  Window_Record* w = Top_Window(window);
  return w != nullptr && w->Top != nullptr ? From_Q(w->Top->windowTitle()) : std::string();
}

std::string Menu_Caption(int window, int item) {
  Window_Record* w = Top_Window(window);
  if (w == nullptr) return {};
  auto it = w->Items.find(item);
  return it != w->Items.end() ? From_Q(it->second->text()) : std::string();
}

std::string Menu_Path(int window, int item) {
  Window_Record* w = Top_Window(window);
  if (w == nullptr || w->Top == nullptr) return {};
  auto it = w->Items.find(item);
  std::vector<std::string> path;
  // An item can be in Items and yet not hang from the menu bar; the result is then empty, as for
  // an unknown item.
  if (it == w->Items.end() || !Find_Menu_Path(w->Top->menuBar()->actions(), it->second, path)) return {};
  std::string text;
  // The captions "File" and "Open" become "File > Open".
  for (const std::string& caption : path) text += (text.empty() ? "" : " > ") + caption;
  return text;
}

bool Toolbar_Button_Enabled(int window, int item) {
  QAction* a = Tool_Action(window, item);
  return a != nullptr && a->isEnabled();
}

std::string Toolbar_Button_Text(int window, int item) {
  QAction* a = Tool_Action(window, item);
  return a != nullptr ? From_Q(a->text()) : std::string();
}

int Error_Count() { return State().Error_Count; }
std::string Last_Error_Text() { return State().Last_Error_Text; }

bool Toolbar_Button_Checked(int window, int item) {
  QAction* a = Tool_Action(window, item);
  return a != nullptr && a->isChecked();
}

int Toolbar_Button_Count(int window) {
  Window_Record* w = Top_Window(window);
  if (w == nullptr) return 0;
  int n = 0;
  for (QToolBar* bar : w->Toolbars)
    if (bar != nullptr)
      for (QAction* a : bar->actions())
        if (!a->isSeparator()) ++n;
  return n;
}

// Rows count from 1; 0 means that there is no such row.
int Toolbar_In_Row(int window, int row) {
  Window_Record* w = Top_Window(window);
  if (w == nullptr || row < 1 || row > static_cast<int>(w->Toolbar_Ids.size())) return 0;
  return w->Toolbar_Ids[row - 1];
}

std::string Help_Text() { return Help_Window_Text(); }

bool Dialog_Visible(int dialog) {
  Dialog_Record* d = Find_Dialog(dialog);
  return d != nullptr && d->Widget != nullptr && d->Widget->isVisible();
}

std::string Dialog_Title(int dialog) {
  Dialog_Record* d = Find_Dialog(dialog);
  return d != nullptr && d->Widget != nullptr ? From_Q(d->Widget->windowTitle()) : std::string();
}

std::vector<std::string> Shown_Captions(int dialog) {
  std::vector<std::string> captions;
  Dialog_Record* d = Find_Dialog(dialog);
  if (d == nullptr || d->Widget == nullptr) return captions;
  // The label and group controls are marked; the captions the form puts beside fields are not.
  for (QLabel* label : d->Widget->findChildren<QLabel*>())
    if (label->property("kit_caption").toBool() && !label->text().isEmpty()) captions.push_back(From_Q(label->text()));
  return captions;
}

std::string Grid_Row_Label(int dialog, int grid, int row) {
  auto* t = qobject_cast<QTableWidget*>(Field_Widget(dialog, grid));
  if (t == nullptr || row < 1 || row > t->rowCount() || t->verticalHeaderItem(row - 1) == nullptr) return {};
  return From_Q(t->verticalHeaderItem(row - 1)->text());
}

bool Field_Enabled(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  return w != nullptr && w->isEnabled();
}

bool Field_Read_Only(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  // Reads the kit's own mark on the widget, which works for kinds of widget that have no read-only
  // state in Qt.
  return w != nullptr && w->property("kit_read_only").toBool();
}

bool Field_Fixed_Pitch(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  // QFontInfo describes the font really in use, while the QFont alone only says what was asked
  // for.
  return w != nullptr && QFontInfo(w->font()).fixedPitch();
}

std::string Field_Shown_Text(int dialog, int field) {
  auto* e = qobject_cast<QLineEdit*>(Field_Widget(dialog, field));
  if (e == nullptr) return {};
  // The characters between the positions under the field's inner edges (its frame and margins
  // left out).
  const int margin = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) + 2;
  const int middle = e->height() / 2;
  const int first = e->cursorPositionAt(QPoint(margin, middle));
  const int last = e->cursorPositionAt(QPoint(e->width() - margin, middle));
  // For "ABCDEFGH" with 2 and 6 as the positions at the edges, this gives "CDEF". The max gives an
  // empty text when a very narrow field puts the right position before the left one.
  return From_Q(e->text().mid(first, std::max(last - first, 0)));
}

namespace {

// The widget of a loaded dialog, or of the page it is.
QWidget* Dialog_Widget(int dialog) {
  Dialog_Record* d = Find_Dialog(dialog);
  return d != nullptr ? d->Widget : nullptr;
}

}  // namespace

// Counts the visible areas that can scroll and lie inside another one that can. Three nested in
// each other count as 2, because the break counts an inner area once however many surround it.
int Doubly_Scrolled_Areas(int dialog) {
  QWidget* top = Dialog_Widget(dialog);
  if (top == nullptr) return 0;
  const auto scrolls = [](const QScrollArea* area) {
    return area->isVisible() && area->verticalScrollBar()->maximum() > 0;
  };
  int doubled = 0;
  for (QScrollArea* area : top->findChildren<QScrollArea*>()) {
    if (!scrolls(area)) continue;
    // The walk includes the dialog's own widget and stops just above it, so scroll areas outside
    // the dialog do not count.
    for (QWidget* p = area->parentWidget(); p != nullptr && p != top->parentWidget(); p = p->parentWidget())
      if (auto* outer = qobject_cast<QScrollArea*>(p); outer != nullptr && scrolls(outer)) {
        ++doubled;
        break;
      }
  }
  return doubled;
}

// Each entry reads field/column: caption, with the column counted from 1. Hidden headers, hidden
// columns and empty captions are passed over.
std::vector<std::string> Cut_Grid_Headers(int dialog) {
  std::vector<std::string> cut;
  QWidget* top = Dialog_Widget(dialog);
  if (top == nullptr) return cut;
  for (QTableWidget* t : top->findChildren<QTableWidget*>()) {
    QHeaderView* header = t->horizontalHeader();
    if (header->isHidden()) continue;
    const QFontMetrics metrics(header->font());
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < t->columnCount(); ++c) {
      const QTableWidgetItem* item = t->horizontalHeaderItem(c);
      if (item == nullptr || t->isColumnHidden(c) || item->text().isEmpty()) continue;
      // A caption 70 wide with a margin of 4 on both sides needs 78, so it is cut in a column of
      // 75 and fits in one of 78.
      if (metrics.horizontalAdvance(item->text()) + margins > t->columnWidth(c))
        cut.push_back(std::to_string(t->property("kit_field").toInt()) + "/" + std::to_string(c + 1) + ": " +
                      From_Q(item->text()));
    }
  }
  return cut;
}

int Grid_Cell_Foreground(int dialog, int grid, int column, int row) {
  auto* t = qobject_cast<QTableWidget*>(Field_Widget(dialog, grid));
  if (t == nullptr || t->item(row - 1, column - 1) == nullptr) return -1;
  // A cell that was given no colour of its own has Qt's default brush, which is black.
  return From_Colour(t->item(row - 1, column - 1)->foreground().color());
}

std::string Grid_Cell_Tip(int dialog, int grid, int column, int row) {
  auto* t = qobject_cast<QTableWidget*>(Field_Widget(dialog, grid));
  if (t == nullptr || t->item(row - 1, column - 1) == nullptr) return {};
  return t->item(row - 1, column - 1)->toolTip().toStdString();
}

// Opens the cell's editor to read it and leaves it open. The two results are set only when true is
// returned.
bool Grid_Cell_Editor(int dialog, int grid, int column, int row, std::string& placeholder, int& max_length) {
  auto* t = qobject_cast<QTableWidget*>(Field_Widget(dialog, grid));
  if (t == nullptr || t->item(row - 1, column - 1) == nullptr) return false;
  t->editItem(t->item(row - 1, column - 1));
  auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  // When the focus is not on a line edit, the editor is looked for among the children of the
  // viewport, where Qt puts the editors of a table.
  if (line == nullptr) line = t->viewport()->findChild<QLineEdit*>();
  if (line == nullptr) return false;
  placeholder = line->placeholderText().toStdString();
  max_length = line->maxLength();
  return true;
}

// Parts count from 1, and the handle must be that of the window that has the status bar, since its
// parents are not searched. -1 means no such part.
int Status_Part_Width(int window, int part) {
  Window_Record* w = Find_Window(window);
  if (w == nullptr || part < 1 || part > static_cast<int>(w->Status_Parts.size())) return -1;
  return w->Status_Parts[part - 1]->width();
}

std::vector<std::string> Cut_Status_Parts(int window) {
  std::vector<std::string> cut;
  Window_Record* w = Find_Window(window);
  if (w == nullptr) return cut;
  for (std::size_t p = 0; p < w->Status_Parts.size(); ++p) {
    const QLabel* label = w->Status_Parts[p];
    if (label->text().isEmpty()) continue;
    // The frame takes room on both sides: a text 60 wide in a frame of 1 needs 62.
    if (label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() > label->width())
      cut.push_back(std::to_string(p + 1) + ": " + From_Q(label->text()));
  }
  return cut;
}

int Cursor_Shape() { return Cursor_Shape_Now; }

// Reads the canvas's stored image and not the screen. Red is the lowest byte: red 10, green 20 and
// blue 30 give 10 + 5120 + 1966080 = 1971210. A point outside the image gives -1, which no colour
// can be.
int Pixel(int window, int x, int y) {
  Canvas* c = Drawing_Canvas(window);
  if (c == nullptr || !c->Image.valid(x, y)) return -1;
  const QRgb p = c->Image.pixel(x, y);
  return qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p);
}

}  // namespace kit::testing

namespace kit::testing {
// Packs the colour as Pixel does, but reads a bitmap held by the kit, with no window involved.
int Bitmap_Pixel(int bitmap, int x, int y) {
  auto it = State().Bitmaps.find(bitmap);
  if (it == State().Bitmaps.end() || !it->second.Image.valid(x, y)) return -1;
  const QRgb p = it->second.Image.pixel(x, y);
  return qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p);
}
}  // namespace kit::testing

namespace kit::testing {
int Field_Background(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  // This is the palette's background colour, not a pixel that was painted.
  return w != nullptr ? From_Colour(w->palette().color(QPalette::Window)) : -1;
}

// Tells three cases apart: -1 when the field is no label, 0 for a label without a picture, and
// otherwise the width of the picture.
int Picture_Width(int dialog, int field) {
  auto* label = qobject_cast<QLabel*>(Field_Widget(dialog, field));
  if (label == nullptr) return -1;
  const QPixmap p = label->pixmap();
  return p.isNull() ? 0 : p.width();
}

// The window named must have a drawing area of its own, but it is the top window around it that is
// resized.
void Resize_Window(int window, int width, int height) {
  Window_Record* w = Find_Window(window);
  if (w == nullptr || w->Draw == nullptr) return;
  Window_Record* top = Top_Window(window);
  if (top == nullptr || top->Top == nullptr) return;
  // The frame grows or shrinks by the difference, so the drawing area gets the size asked for.
  const QSize extra = top->Top->size() - w->Draw->size();
  // With a top window of 420 by 360 around a drawing area of 400 by 300, the extra is 20 by 60, so
  // asking for 500 by 400 resizes the top window to 520 by 460. Qt does not go below the window's
  // minimum size, so the area can end up larger than asked.
  top->Top->resize(width + extra.width(), height + extra.height());
  // Gives the layout and the resize events time to reach the drawing area before the next step
  // looks at it.
  Idle(50);
}
}  // namespace kit::testing
