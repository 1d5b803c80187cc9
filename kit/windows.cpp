// Kit start and close-down, the main window, child windows and panes, selection and size
// queries, status bars, cursor shapes and the repeating timer.
#include "windows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "dialogs.h"
#include "kit_state.h"
#include "menus.h"

namespace kit {

using namespace detail;

namespace detail {

namespace {
// The list is made on first use, so a hook added while another file's static objects are being set
// up still finds it ready.
std::vector<std::function<void()>>& Close_Hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
}  // namespace

// Hooks run in the order they were added and stay in the list, so each one runs again at every
// later Kit_Close. A hook must not add another while they run: the growing vector could move under
// the loop.
void Add_Close_Hook(std::function<void()> hook) { Close_Hooks().push_back(std::move(hook)); }
void Run_Close_Hooks() {
  for (auto& hook : Close_Hooks()) hook();
}

// Makes one widget the visible content of a window's body. The others are only hidden, so the
// drawing area and its image outlive a splitter shown in their place. The body's layout must be
// the QVBoxLayout that New_Body makes, since the cast is unchecked.
void Show_In_Body(Window_Record& w, QWidget* content) {
  auto* layout = static_cast<QVBoxLayout*>(w.Body->layout());
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* other = layout->itemAt(i)->widget();
    if (other != nullptr && other != content) other->hide();
  }
  // A widget shown for the first time goes in at the top with the stretch, above a pane's status
  // bar; one already in the layout keeps its place.
  if (layout->indexOf(content) < 0) layout->insertWidget(0, content, 1);
  content->show();
}

}  // namespace detail

namespace {

// Fills in Body and Draw of the record. The caller places the returned widget: as a frame's
// central widget, or in a splitter for a pane.
QWidget* New_Body(Window_Record& w, QWidget* parent) {
  w.Body = new QWidget(parent);
  auto* layout = new QVBoxLayout(w.Body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  w.Draw = new Canvas(w.Handle, w.Body);
  layout->addWidget(w.Draw, 1);
  return w.Body;
}

// Can be called repeatedly: a bar made before is returned as it is. A framed window uses its
// frame's own bar, while a pane gets one below its content, so Top or Body must be set first.
QStatusBar* New_Status(Window_Record& w) {
  if (w.Status != nullptr) return w.Status;
  if (w.Top != nullptr) {
    w.Status = w.Top->statusBar();
  } else {
    w.Status = new QStatusBar(w.Body);
    w.Body->layout()->addWidget(w.Status);
  }
  w.Status->setSizeGripEnabled(false);
  return w.Status;
}

QSize Screen_Size() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().size() : QSize(1280, 1024);
}

// Builds the frame of a window whose record already stands in the state under its handle, because
// menus, tool bars and dialogs are attached by that handle. They are attached before the show, so
// the window first appears complete.
void Open_Frame(Window_Record& w, const Window_Spec& spec, bool main) {
  Kit_State& s = State();
  QWidget* parent = nullptr;
  if (!main) {
    if (Window_Record* m = Find_Window(0); m != nullptr && m->Top != nullptr) parent = m->Top;
  }
  // The kind is fixed before the first show: changing it later unmaps the window on X and maps
  // it again, and a window manager may lose that second map.
  w.Top = new Frame(w.Handle, parent, spec.Owned ? Qt::Dialog : Qt::Window);
  // Closing the frame only hides it; Close_Record deletes it, so the record's pointer stays good
  // until then.
  w.Top->setAttribute(Qt::WA_DeleteOnClose, false);
  w.Top->setCentralWidget(New_Body(w, w.Top));
  w.Top->setWindowTitle(To_Q(spec.Title));
  if (spec.Flags & Keep_On_Top) w.Top->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (spec.Flags & Fixed_Frame) w.Top->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  const QSize screen = Screen_Size();
  // A size of 0 or less means a share of the screen: on 1280 x 1024 that is 1024 wide, and 819
  // high for the main window or 614 for a child.
  const int width = spec.Width > 0 ? spec.Width : static_cast<int>(std::lround(0.8 * screen.width()));
  const int height = spec.Height > 0 ? spec.Height
                     : main          ? static_cast<int>(std::lround(0.8 * screen.height()))
                                     : static_cast<int>(std::lround(0.6 * screen.height()));
  // Both coordinates must be given: X = 50 with Y = -1 counts as no place at all.
  if (spec.X >= 0 && spec.Y >= 0) {
    w.Top->move(spec.X, spec.Y);
  } else if (parent != nullptr) {
    // A child window placed by nobody opens at its main window's corner, kept on the screen
    // below, rather than where the window manager finds room (which may be half off the screen).
    w.Top->move(parent->pos());
  }
  // A size or place asked for beyond the screen is kept within it.
  Fit_On_Screen(w.Top, QSize(width, std::max(1, height)));
  if (spec.Flags & Status_Bar) New_Status(w);
  s.Current_Window = w.Handle;
  if (spec.Menu != 0) WMenu(spec.Menu, w.Handle);
  // An empty entry still uses up its row: {5, 0, 7} puts resource 5 in row 1 and 7 in row 3.
  for (std::size_t row = 0; row < spec.Toolbars.size(); ++row)
    if (spec.Toolbars[row] != 0) {
      const int saved = s.Current_Window;
      s.Current_Window = w.Handle;
      WMenuToolbar(spec.Toolbars[row], static_cast<int>(row) + 1);
      s.Current_Window = saved;
    }
  if (spec.Dialog != 0) {
    Load_Dialog_Into(spec.Dialog, w.Body, w.Handle);
    w.Client_Dialog = spec.Dialog;
  }
  if (!(spec.Flags & Hide_Window)) w.Top->show();
  // Selected again, since loading the dialog and showing the frame run other code in between. Kind
  // 1 marks a window as the drawing target, as in Window_Select.
  s.Current_Window = w.Handle;
  s.Target = {1, w.Handle};
}

// Takes down a window with all that hangs on it; an unknown handle is passed over quietly. The
// record is erased near the end, and w must not be used after that.
void Close_Record(int handle) {
  Kit_State& s = State();
  Window_Record* w = Find_Window(handle);
  if (w == nullptr) return;
  // A pane has no frame of its own: this call removes its dialogs, timers and record, and its
  // widgets go when the host's frame is deleted.
  for (int pane : std::vector<int>(w->Panes)) Close_Record(pane);
  // Dialogs the window owns (in it or in windows of their own) go with it.
  std::vector<int> owned;
  // The numbers are collected first because unloading may change the map being walked. Pages of
  // another dialog are left to that dialog.
  for (auto& [id, d] : s.Dialogs)
    if (d.Owner == handle && d.Page_Of == 0) owned.push_back(id);
  for (int id : owned) WDialogUnload(id);
  // Timers are stopped but kept, so Timer_Start can set the same id going again for another
  // window.
  for (auto& [id, t] : s.Timers)
    if (t.Window == handle && t.Timer != nullptr) t.Timer->stop();
  if (w->Top != nullptr) {
    w->Top->hide();
    delete w->Top;
  }
  s.Windows.erase(handle);
  // Queued events of a closed window are of no use to anyone.
  std::erase_if(s.Fifo, [handle](const Event& e) {
    // Button presses and field changes stay queued, so a press that came just before the close can
    // still be read.
    return e.Message.Window_Id == handle && e.Kind != Push_Button && e.Kind != Field_Changed;
  });
  if (s.Current_Window == handle) s.Current_Window = 0;
  // Relies on the line above: closing window 3 while it is both current and target first makes 0
  // current, then turns the target into {1, 0}.
  if (s.Target.Kind == 1 && s.Target.Handle == handle) s.Target = {1, s.Current_Window};
}

}  // namespace

// Resets selection, queue and enabled events, but closes no window. Timer_Expired is not among the
// events switched on here.
void Kit_Init(std::string_view, int argc, char** argv) {
  Ensure_Application();
  Kit_State& s = State();
  s.Arguments.clear();
  for (int i = 0; i < argc && argv != nullptr; ++i) s.Arguments.emplace_back(argv[i]);
  for (bool& on : s.Enabled) on = false;
  for (int kind : {Key_Down, Menu_Select, Push_Button, Mouse_Button_Down, Expose, Resize, Close_Request})
    s.Enabled[kind] = true;
  s.Ready = true;
  s.Current_Window = 0;
  s.Current_Dialog = 0;
  s.Fifo.clear();
}

// The hooks come first, while windows and dialogs still exist; dialogs go before the windows that
// hold them.
void Kit_Close() {
  Kit_State& s = State();
  Run_Close_Hooks();
  for (auto& [id, t] : s.Timers) delete t.Timer;
  s.Timers.clear();
  // Starts from the first entry each time, as one unload may affect others; the explicit erase
  // makes the map shrink in every round.
  while (!s.Dialogs.empty()) {
    const int id = s.Dialogs.begin()->first;
    WDialogUnload(id);
    s.Dialogs.erase(id);
  }
  std::vector<int> handles;
  for (auto& [h, w] : s.Windows)
    if (w.Top != nullptr) handles.push_back(h);
  // Walked backwards so that, with handles in rising order, main window 0 comes last: its frame is
  // the Qt parent of the child frames and would take them with it.
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) Close_Record(*it);
  s.Windows.clear();
  s.Bitmaps.clear();
  s.Target = {};
  s.Fifo.clear();
  s.Current_Window = 0;
  s.Current_Dialog = 0;
  // Handles start at 1 because 0 is the main window; those given out before the close-down will be
  // used again.
  s.Next_Handle = 1;
  s.Ready = false;
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  Cursor_Shape_Now = 0;
  QCoreApplication::sendPostedEvents();
}

void WindowOpen(const Window_Spec& spec) {
  if (!State().Ready) Kit_Init();
  if (Find_Window(0) != nullptr) Close_Record(0);
  Window_Record& w = State().Windows[0];
  w.Handle = 0;
  Open_Frame(w, spec, true);
}

// The handle is stored before the frame opens, and is not given out again until Kit_Close.
void WindowOpenChild(int& handle, const Window_Spec& spec) {
  if (!State().Ready) Kit_Init();
  Kit_State& s = State();
  handle = s.Next_Handle++;
  Window_Record& w = s.Windows[handle];
  w.Handle = handle;
  Open_Frame(w, spec, false);
}

void WindowCloseChild(int handle) {
  // A window already closed by its editor is forgiven one close call: the erase uses up the mark,
  // so a second call reports an error.
  if (State().Closed_By_Editor.erase(handle) != 0 && Find_Window(handle) == nullptr) return;
  if (handle <= 0 || Find_Window(handle) == nullptr) {
    Kit_Error(1, "no child window " + std::to_string(handle));
    return;
  }
  Close_Record(handle);
}

void WindowTitle(std::string_view title) {
  Window_Record& w = Current_Window();
  Window_Record* top = &w;
  while (top->Top == nullptr && top->Parent >= 0 && Find_Window(top->Parent) != nullptr) top = Find_Window(top->Parent);
  if (top->Top != nullptr) top->Top->setWindowTitle(To_Q(std::string(title)));
}

// Puts two panes in the current window, side by side for style 2 and otherwise one above the
// other. On failure both handles are -1. The first pane ends up selected, and the first dialog
// given becomes current.
void WindowSplit(int style, int& first, int& second, int option1, int option2, int dialog1, int dialog2, int position) {
  Kit_State& s = State();
  Window_Record* host = Find_Window(s.Current_Window);
  if (host == nullptr || host->Body == nullptr || host->Splitter != nullptr) {
    Kit_Error(5, "window split needs an open window without panes");
    first = second = -1;
    return;
  }
  const int host_handle = host->Handle;
  auto* splitter = new QSplitter(style == 2 ? Qt::Horizontal : Qt::Vertical, host->Body);
  host->Splitter = splitter;
  Show_In_Body(*host, splitter);
  const int options[2] = {option1, option2};
  const int dialogs[2] = {dialog1, dialog2};
  int handles[2];
  for (int k = 0; k < 2; ++k) {
    handles[k] = s.Next_Handle++;
    Window_Record& pane = s.Windows[handles[k]];
    pane.Handle = handles[k];
    pane.Parent = host_handle;
    splitter->addWidget(New_Body(pane, splitter));
    if (options[k] & Status_Bar) New_Status(pane);
    if (dialogs[k] != 0) {
      Load_Dialog_Into(dialogs[k], pane.Body, pane.Handle);
      pane.Client_Dialog = dialogs[k];
    }
  }
  // Close_Record finds the panes through this list.
  Find_Window(host_handle)->Panes = {handles[0], handles[1]};
  if (position > 0) {
    const int total = style == 2 ? splitter->width() : splitter->height();
    // With a width of 800 and a position of 300 the panes ask for 300 and 500 pixels; Qt adjusts
    // them to the room there is. The second never asks for less than 1.
    splitter->setSizes({position, std::max(1, total - position)});
  }
  first = handles[0];
  second = handles[1];
  s.Current_Window = first;
  s.Target = {1, first};
  const int first_dialog = dialog1 != 0 ? dialog1 : dialog2;
  if (first_dialog != 0) s.Current_Dialog = first_dialog;
}

// Handle 0 is accepted even before a main window exists; any other unknown handle leaves the
// selection as it was.
void Window_Select(int handle) {
  if (Find_Window(handle) == nullptr && handle != 0) {
    Kit_Error(1, "no window " + std::to_string(handle));
    return;
  }
  State().Current_Window = handle;
  State().Target = {1, handle};
}

int Window_Current() { return State().Current_Window; }

int Window_Info(int item) {
  Window_Record& w = Current_Window();
  // The drawing area is hidden when a splitter or another widget fills the body, so the body is
  // measured instead.
  QWidget* area = w.Draw != nullptr && w.Draw->isVisible() ? static_cast<QWidget*>(w.Draw) : w.Body;
  if (area == nullptr) return 0;
  switch (item) {
    case 1: return area->width();
    case 2: return area->height();
    case 3: return w.Top != nullptr ? w.Top->x() : area->mapToGlobal(QPoint(0, 0)).x();
    case 4: return w.Top != nullptr ? w.Top->y() : area->mapToGlobal(QPoint(0, 0)).y();
    default: return 0;
  }
}

int Screen_Info(int item) {
  Ensure_Application();
  const QSize size = Screen_Size();
  return item == 1 ? size.width() : item == 2 ? size.height() : 0;
}

void Window_Clear(int rgb) {
  Window_Record& w = Current_Window();
  if (w.Draw == nullptr) return;
  w.Draw->Ensure_Image();
  // Red sits in the lowest byte: 255 fills with red, 16711680 with blue.
  w.Draw->Image.fill(QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255));
  w.Draw->update();
}

void Status_Bar_Parts(const std::vector<int>& widths) {
  Window_Record& w = Current_Window();
  if (w.Body == nullptr) return;
  QStatusBar* bar = New_Status(w);
  for (QLabel* label : w.Status_Parts) {
    bar->removeWidget(label);
    delete label;
  }
  w.Status_Parts.clear();
  w.Status_Widths = widths;
  // For {3000, 2000, -1} used is 5000 and the last part gets 4999. Several open parts each get
  // that full rest, and a width of 0 counts as open. The shares are stretch factors, so only their
  // ratio matters.
  int used = 0;
  for (int width : widths)
    if (width > 0) used += width;
  for (int width : widths) {
    auto* label = new QLabel(bar);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Together with the ignored size hint this keeps a long text from widening its part or the
    // window.
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Widths are shares of 9999; a part of -1 takes what the others leave.
    const int share = width > 0 ? width : std::max(1, 9999 - used);
    bar->addWidget(label, share);
    w.Status_Parts.push_back(label);
  }
}

void Status_Bar_Text(int part, std::string_view text) {
  Window_Record& w = Current_Window();
  if (part < 1 || part > static_cast<int>(w.Status_Parts.size())) {
    Kit_Error(6, "no status-bar part " + std::to_string(part));
    return;
  }
  w.Status_Parts[part - 1]->setText(To_Q(std::string(text)));
}

// Sets the text and then makes the part at least wide enough for it. A bad part number was already
// reported by Status_Bar_Text, so here it just returns.
void Status_Bar_Label(int part, std::string_view text) {
  Status_Bar_Text(part, text);
  Window_Record& w = Current_Window();
  if (part < 1 || part > static_cast<int>(w.Status_Parts.size())) return;
  QLabel* label = w.Status_Parts[part - 1];
  const int margins = 2 * label->frameWidth() + label->contentsMargins().left() + label->contentsMargins().right() +
                      2 * label->margin() + 2 * label->indent();
  // Qt's indent() is -1 while unset, which lowers the sum; at least 4 pixels are always added.
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + std::max(margins, 4));
}

std::string Status_Bar_Get(int part) {
  Window_Record& w = Current_Window();
  if (part < 1 || part > static_cast<int>(w.Status_Parts.size())) return "";
  return From_Q(w.Status_Parts[part - 1]->text());
}

// Drops any busy cursor first, so calls do not pile up; a shape outside 0 to 5 becomes the arrow.
void WCursorShape(int shape) {
  static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::WaitCursor,         Qt::IBeamCursor,
                                           Qt::CrossCursor, Qt::PointingHandCursor, Qt::SizeAllCursor};
  Ensure_Application();
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  if (shape < 0 || shape > 5) shape = 0;
  Cursor_Shape_Now = shape;
  // The busy cursor covers every window; the others belong to the current drawing area.
  if (shape == 1) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return;
  }
  Window_Record& w = Current_Window();
  if (w.Draw != nullptr) w.Draw->setCursor(shapes[shape]);
}

// Starting a known id again changes its interval and ties it to the window current now. The signal
// is connected only when the timer is made, so a restart does not double the ticks.
void Timer_Start(int interval_ms, int id) {
  Ensure_Application();
  Kit_State& s = State();
  Timer_Record& t = s.Timers[id];
  if (t.Timer == nullptr) {
    t.Timer = new QTimer();
    // Captures the id rather than the record, which is looked up at each tick and may be gone by
    // then.
    QObject::connect(t.Timer, &QTimer::timeout, [id]() {
      auto it = State().Timers.find(id);
      if (it == State().Timers.end()) return;
      // A tick still waiting for the program is not repeated: the next one replaces it.
      for (const Event& e : State().Fifo)
        if (e.Kind == Timer_Expired && e.Message.Command_Value == id) return;
      Win_Message m;
      m.Window_Id = it->second.Window;
      m.Command_Value = id;
      Push_Event(Timer_Expired, m);
    });
  }
  t.Window = s.Current_Window;
  // An interval of 0 would make Qt fire on every pass of the event loop.
  t.Timer->start(std::max(1, interval_ms));
}

void Timer_Stop(int id) {
  Kit_State& s = State();
  auto it = s.Timers.find(id);
  if (it != s.Timers.end() && it->second.Timer != nullptr) it->second.Timer->stop();
  // A tick queued before the stop is removed too, so the program does not read it afterwards;
  // ticks of other timers stay.
  std::erase_if(s.Fifo, [id](const Event& e) { return e.Kind == Timer_Expired && e.Message.Command_Value == id; });
}

}  // namespace kit
