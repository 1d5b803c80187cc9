// The kit's inner state: the application object, the event FIFO and its filter, the wait behind
// every event call and nested loop, the drawing canvas and the top-level frame of each window.
#include "kit_state.h"
#include "screen_map.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kit::detail {

Kit_State& State() {
  static Kit_State state;
  return state;
}

namespace {

QtMessageHandler Handler_Before_Start = nullptr;

// Qt's messages while the application is made. Qt ends the process with an abort when no
// window-system platform can start (no display to open): the program then ends with Qt's
// message, a line of its own and the failure status 1, instead of a crash.
void Start_Message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg && Handler_Before_Start != nullptr) {
    Handler_Before_Start(type, context, text);
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "The program's windows cannot be shown: no display could be opened.\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
}

}  // namespace

void Ensure_Application() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "tarnvale";
  static char* argv[] = {name, nullptr};
  // The kit's event loop is Qt's plain one, not the GLib one. A long handler pumps without user
  // input (Pump), and the GLib loop leaves a click or key that came meanwhile in the window
  // system's queue until some later event wakes the loop, so the program's next wait would sleep
  // on it (an Exit chosen as a run ends, answered only at a second click). The plain loop takes
  // such input at the next wait. The setting is read once, when the application is made.
  const bool glib_setting = qEnvironmentVariableIsSet("QT_NO_GLIB");
  const QByteArray glib_value = qgetenv("QT_NO_GLIB");
  qputenv("QT_NO_GLIB", "1");
  Handler_Before_Start = qInstallMessageHandler(Start_Message);
  State().Own_App = new QApplication(argc, argv);
  qInstallMessageHandler(Handler_Before_Start);
  // Programs the kit starts choose for themselves.
  if (glib_setting) qputenv("QT_NO_GLIB", glib_value);
  else qunsetenv("QT_NO_GLIB");
  Install_Screen_Map();
  Install_Wheel_Rule();
  Install_Frame_Rule();
}

void Push_Event(int kind, const Win_Message& message) {
  Kit_State& s = State();
  if (kind <= 0 || kind >= Event_Kinds) return;
  if (!s.Enabled[kind]) {
    if (kind != Mouse_Button_Up) return;
    // A press of the same button in the same window still waiting for the program: the program
    // may ask for this release when it handles that press.
    const bool press_queued = std::any_of(s.Fifo.begin(), s.Fifo.end(), [&](const Event& e) {
      return e.Kind == Mouse_Button_Down && !e.Held && e.Message.Window_Id == message.Window_Id &&
             e.Message.Command_Value == message.Command_Value;
    });
    if (press_queued) s.Fifo.push_back(Event{kind, message, true, false});
    return;
  }
  s.Fifo.push_back(Event{kind, message});
}

void Wait_Until(const std::function<bool()>& done) {
  Kit_State& s = State();
  while (!done()) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (done()) break;
    if (!s.Script.empty()) {
      std::function<void()> step = std::move(s.Script.front());
      s.Script.pop_front();
      step();
      continue;
    }
    if (s.Script_Installed) {
      // The script has run out while the program still waits: let the test decide (by default
      // the main window is asked to close, so that the program ends).
      s.Script_Installed = false;
      if (s.On_Script_End) s.On_Script_End();
      continue;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void Pump() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Window_Record* Find_Window(int handle) {
  auto& w = State().Windows;
  auto it = w.find(handle);
  return it == w.end() ? nullptr : &it->second;
}

Window_Record& Current_Window() {
  Kit_State& s = State();
  if (Window_Record* w = Find_Window(s.Current_Window)) return *w;
  // Drawing before any window exists goes to a hidden stand-in main window record.
  Window_Record& main = s.Windows[0];
  main.Handle = 0;
  s.Current_Window = 0;
  return main;
}

Dialog_Record* Find_Dialog(int id) {
  auto& d = State().Dialogs;
  auto it = d.find(id);
  return it == d.end() ? nullptr : &it->second;
}

Field* Find_Field(int field) {
  Dialog_Record* d = Find_Dialog(State().Current_Dialog);
  if (d == nullptr) {
    Kit_Error(3, "no current dialog for field " + std::to_string(field));
    return nullptr;
  }
  auto it = d->Fields.find(field);
  if (it == d->Fields.end()) {
    Kit_Error(4, "dialog " + std::to_string(d->Id) + " has no field " + std::to_string(field));
    return nullptr;
  }
  return &it->second;
}

Canvas* Drawing_Canvas(int handle) {
  Window_Record* w = Find_Window(handle);
  return w == nullptr ? nullptr : w->Draw;
}

namespace {
// Size of a window's drawing area in pixels (its image when no widget is up).
void Area_Pixels(const Window_Record& w, double& x0, double& y0, double& width, double& height) {
  double cw = 1, ch = 1;
  if (w.Draw != nullptr) {
    cw = std::max(1, w.Draw->width());
    ch = std::max(1, w.Draw->height());
  }
  x0 = w.Area[0] * cw;
  width = (w.Area[2] - w.Area[0]) * cw;
  // Fractions count upwards from the bottom of the area.
  y0 = (1.0 - w.Area[3]) * ch;
  height = (w.Area[3] - w.Area[1]) * ch;
}
}  // namespace

void Pixels_To_Units(const Window_Record& w, double px, double py, float& gx, float& gy) {
  double x0, y0, width, height;
  Area_Pixels(w, x0, y0, width, height);
  const double fx = width > 0 ? (px - x0) / width : 0.0;
  const double fy = height > 0 ? (py - y0) / height : 0.0;
  gx = static_cast<float>(w.Units[0] + fx * (w.Units[2] - w.Units[0]));
  gy = static_cast<float>(w.Units[3] - fy * (w.Units[3] - w.Units[1]));
}

void Units_To_Pixels(const Window_Record& w, double gx, double gy, double& px, double& py) {
  double x0, y0, width, height;
  Area_Pixels(w, x0, y0, width, height);
  const double dx = w.Units[2] - w.Units[0], dy = w.Units[3] - w.Units[1];
  px = x0 + (dx != 0 ? (gx - w.Units[0]) / dx : 0.0) * width;
  py = y0 + (dy != 0 ? (w.Units[3] - gy) / dy : 0.0) * height;
}

QString To_Q(const std::string& text) { return QString::fromStdString(text); }
std::string From_Q(const QString& text) { return text.toStdString(); }

QString Box_Text(std::string_view text) {
  std::string t(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      out.push_back(t[i]);
    }
  }
  return QString::fromStdString(out);
}

QRect Available_Screen(const QWidget* near) {
  QScreen* screen = near != nullptr ? near->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

// A title bar and borders of a usual window manager (a window's frame is known only once it is
// mapped, and the kit sizes its windows before).
QSize Frame_Allowance() { return {16, 40}; }

void Fit_On_Screen(QWidget* top, QSize wanted) {
  const QRect room = Available_Screen(top);
  const QSize frame = Frame_Allowance();
  const QSize most(std::max(1, room.width() - frame.width()), std::max(1, room.height() - frame.height()));
  const QSize size = wanted.boundedTo(most).expandedTo(top->minimumSize().boundedTo(most));
  // The frame keeps no minimum larger than the screen: the user can make the window smaller.
  top->setMinimumSize(top->minimumSize().boundedTo(most));
  top->resize(size);
  // A window placed by nobody is placed by the system (a dialog centred, inside the screen).
  if (!top->testAttribute(Qt::WA_Moved)) return;
  QPoint at = top->pos();
  at.setX(std::clamp(at.x(), room.left(),
                     std::max(room.left(), room.left() + room.width() - size.width() - frame.width())));
  at.setY(std::clamp(at.y(), room.top(),
                     std::max(room.top(), room.top() + room.height() - size.height() - frame.height())));
  Move_Frame_To(top, at);
}

void Move_Frame_To(QWidget* top, QPoint corner) {
  // Framed already: a move places the frame's corner. Not yet: Qt places the client area there
  // on X, and the title bar would be above the point (off the screen at its top).
  const bool framed = top->testAttribute(Qt::WA_WState_Created) && top->frameGeometry() != top->geometry();
  const QSize frame = Frame_Allowance();
  top->move(framed ? corner : corner + QPoint(frame.width() / 2, frame.height() - frame.width() / 2));
}

void Kit_Error(int code, const std::string& text) {
  State().Last_Error = code;
  ++State().Error_Count;
  State().Last_Error_Text = text;
  std::fprintf(stderr, "kit: %s\n", text.c_str());
}

// ---- Canvas

Canvas::Canvas(int handle, QWidget* parent) : QWidget(parent), Handle(handle) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(20, 20);
}

void Canvas::Ensure_Image() {
  const QSize size(std::max(1, width()), std::max(1, height()));
  if (Image.size() == size) return;
  QImage fresh(size, QImage::Format_RGB32);
  fresh.fill(Qt::white);
  if (!Image.isNull()) {
    QPainter p(&fresh);
    p.drawImage(0, 0, Image);
  }
  Image = std::move(fresh);
}

void Canvas::paintEvent(QPaintEvent*) {
  ++Paint_Count;
  Ensure_Image();
  QPainter p(this);
  p.drawImage(0, 0, Image);
  if (!Overlay.isNull()) p.drawImage(0, 0, Overlay);
}

void Canvas::resizeEvent(QResizeEvent*) {
  Ensure_Image();
  Gl_Window_Resized(Handle);
  if (!isVisible()) return;
  Win_Message m;
  m.Window_Id = Handle;
  m.Value3 = width();
  m.Value4 = height();
  Push_Event(Resize, m);
}

void Canvas::showEvent(QShowEvent*) {
  Ensure_Image();
  Win_Message m;
  m.Window_Id = Handle;
  Push_Event(Expose, m);
}

namespace {
int Modifier_Bits(Qt::KeyboardModifiers mods) {
  return ((mods & Qt::ControlModifier) ? Ctrl_Bit : 0) | ((mods & Qt::ShiftModifier) ? Shift_Bit : 0);
}
int Button_Number(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return Left_Button;
    case Qt::MiddleButton: return Middle_Button;
    case Qt::RightButton: return Right_Button;
    default: return 0;
  }
}
Win_Message Pointer_Message(const Canvas& c, QPointF pos) {
  Win_Message m;
  m.Window_Id = c.Handle;
  m.X = static_cast<int>(std::lround(pos.x()));
  m.Y = static_cast<int>(std::lround(pos.y()));
  if (const Window_Record* w = Find_Window(c.Handle)) Pixels_To_Units(*w, pos.x(), pos.y(), m.GX, m.GY);
  return m;
}
}  // namespace

void Canvas::mousePressEvent(QMouseEvent* e) {
  Win_Message m = Pointer_Message(*this, e->position());
  m.Command_Value = Button_Number(e->button());
  m.Value2 = Modifier_Bits(e->modifiers());
  if (m.Command_Value != 0) Push_Event(Mouse_Button_Down, m);
}

void Canvas::mouseReleaseEvent(QMouseEvent* e) {
  Win_Message m = Pointer_Message(*this, e->position());
  m.Command_Value = Button_Number(e->button());
  m.Value2 = Modifier_Bits(e->modifiers());
  if (m.Command_Value != 0) Push_Event(Mouse_Button_Up, m);
}

void Canvas::mouseMoveEvent(QMouseEvent* e) {
  Win_Message m = Pointer_Message(*this, e->position());
  const Qt::MouseButtons b = e->buttons();
  m.Command_Value = Modifier_Bits(e->modifiers()) | ((b & Qt::LeftButton) ? Left_Bit : 0) |
                    ((b & Qt::MiddleButton) ? Middle_Bit : 0) | ((b & Qt::RightButton) ? Right_Bit : 0);
  // A move may arrive in a burst; the program needs only the latest position of a run of moves.
  auto& fifo = State().Fifo;
  if (!fifo.empty() && fifo.back().Kind == Mouse_Move && fifo.back().Message.Window_Id == Handle) {
    fifo.back().Message = m;
    return;
  }
  Push_Event(Mouse_Move, m);
}

void Canvas::wheelEvent(QWheelEvent* e) {
  Win_Message m = Pointer_Message(*this, e->position());
  const int dy = e->angleDelta().y();
  if (dy == 0) return;
  m.Command_Value = dy > 0 ? Wheel_Up : Wheel_Down;
  m.Value2 = Modifier_Bits(e->modifiers());
  Push_Event(Mouse_Button_Down, m);
}

void Canvas::keyPressEvent(QKeyEvent* e) {
  Win_Message m;
  m.Window_Id = Handle;
  const QString text = e->text();
  m.Command_Value = !text.isEmpty() && text[0].unicode() < 128 ? text[0].unicode() : e->key();
  m.Value2 = Modifier_Bits(e->modifiers());
  Push_Event(Key_Down, m);
}

// ---- Frame

Frame::Frame(int handle, QWidget* parent, Qt::WindowType kind)
    : QMainWindow(parent, parent != nullptr ? Qt::WindowFlags(kind) : Qt::WindowFlags()), Handle(handle) {}

void Frame::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (e->spontaneous()) return;
  if (Shows++ == 0) Owned_At_First_Show = windowType() == Qt::Dialog && parentWidget() != nullptr;
}

void Frame::closeEvent(QCloseEvent* e) {
  // The program decides: the close box only asks.
  e->ignore();
  Win_Message m;
  m.Window_Id = Handle;
  Push_Event(Close_Request, m);
}

}  // namespace kit::detail
