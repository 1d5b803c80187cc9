// The kit's inner state on Qt: windows, panes, dialogs and their controls, the event FIFO with its
// filter, and the wait that serves every event call and every nested loop. Internal to kit/.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "kit_types.h"
#include "resources.h"

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QTableWidget;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTextBrowser;
class QToolBar;
class QTimer;

namespace kit::detail {

struct Event {
  int Kind = 0;
  Win_Message Message;
  // A mouse release that came while releases were off, right behind its press still queued (a
  // quick click: both arrive in one batch). It waits unseen: delivered if the program switches
  // releases on while handling that press, dropped once it takes a later event instead.
  bool Held = false;
  bool Press_Taken = false;  // of a held release: its press has been delivered
};

// The drawing area of a window or pane: shows its off-screen image, reports the mouse.
class Canvas : public QWidget {
 public:
  Canvas(int handle, QWidget* parent);
  int Handle;
  QImage Image;          // the window's content, drawn off screen and blitted on paint
  long Paint_Count = 0;  // paint events served (tests check that waits keep painting)
  QImage Overlay;        // exclusive-or marks drawn over the image (rubber bands)
  void Ensure_Image();   // sizes the image to the widget, keeping what fits
 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
};

// A top-level window of the kit (main or child): its close box asks the program.
class Frame : public QMainWindow {
 public:
  // A frame with a parent is a window of its own, of the given kind (Qt::Window or Qt::Dialog).
  Frame(int handle, QWidget* parent, Qt::WindowType kind = Qt::Window);
  int Handle;
  // How often the kit showed it since it opened, and whether at the first show it was a
  // dialog-type window of its parent (for the tests: a kind changed later hides and shows it).
  int Shows = 0;
  bool Owned_At_First_Show = false;

 protected:
  void closeEvent(QCloseEvent*) override;
  void showEvent(QShowEvent*) override;
};

struct Window_Record {
  int Handle = 0;
  Frame* Top = nullptr;     // null for a pane
  int Parent = -1;          // window that holds a pane
  QWidget* Body = nullptr;  // the pane's or window's content holder
  Canvas* Draw = nullptr;   // drawing area (null while an editor or dialog fills the window)
  QPlainTextEdit* Editor = nullptr;
  int Editor_Flags = 0;
  std::string Editor_File;
  QTextBrowser* Help = nullptr;
  QStatusBar* Status = nullptr;
  std::vector<QLabel*> Status_Parts;
  std::vector<int> Status_Widths;
  QSplitter* Splitter = nullptr;
  std::vector<int> Panes;
  int Menu_Id = 0;
  std::map<int, QAction*> Items;    // menu items and pop-ups by identifier
  std::vector<QToolBar*> Toolbars;  // by row (slot)
  std::vector<int> Toolbar_Ids;
  // States set for tool-bar buttons without a menu item (enabled and checked, -1 not set), kept
  // while their bar is not shown so that the bar shows them when it is loaded.
  std::map<int, std::array<int, 2>> Button_States;
  int Client_Dialog = 0;  // dialog shown as the client area
  // Graphics area (fractions of the drawing area) and the user units over it, y upwards.
  float Area[4] = {0.f, 0.f, 1.f, 1.f};
  double Units[4] = {0.0, 0.0, 1.0, 1.0};
};

struct Field {
  int Id = 0;
  int Dialog = 0;
  Control_Kind Kind = Control_Kind::Label;
  const Control* Spec = nullptr;
  QWidget* Widget = nullptr;
  std::vector<int> Group;   // radio group: identifiers of its buttons, in order
  double Min = 0, Max = 0;  // ranges (reals and integers)
  bool Has_Range = false;
  std::string Format;  // edit format of real fields
  // A picture control as a drawing target: its own image with area and units.
  std::shared_ptr<QImage> Drawing;
  float Area[4] = {0.f, 0.f, 1.f, 1.f};
  double Units[4] = {0.0, 0.0, 1.0, 1.0};
};

struct Dialog_Record {
  int Id = 0;
  Dialog_Resource Resource;
  QPointer<QWidget> Widget;  // a QDialog, or an embedded widget in a pane or the client area
  QDialog* Box = nullptr;    // the QDialog when the dialog has its own window
  std::map<int, Field> Fields;
  int Owner = -1;   // window that owns it (-1: the main window)
  int Page_Of = 0;  // parent dialog of a tab page
  int Type = 0;     // display type of the last show
  bool Shown = false;
  bool Finished = false;  // a modal show ended by a push button
  int Last_Field = 0;     // the field that has the input focus
};

// An off-screen bitmap of the kit: a drawing target and a repaint source.
struct Bitmap_Record {
  QImage Image;
  float Area[4] = {0.f, 0.f, 1.f, 1.f};
  double Units[4] = {0.0, 0.0, 1.0, 1.0};
};

// Where drawing goes: a window (kind 1), a bitmap (kind 2) or a picture control of the current
// dialog (kind 3).
struct Target_Choice {
  int Kind = 1;
  int Handle = 0;
};

struct Timer_Record {
  QTimer* Timer = nullptr;
  int Window = 0;
};

struct Kit_State {
  // The application object lives to the end of the process: Qt does not survive its destruction
  // from a static destructor after the windows' own statics are gone.
  QApplication* Own_App = nullptr;
  bool Ready = false;
  std::vector<std::string> Arguments;
  std::map<int, Menu_Resource> Menus;
  std::map<int, Toolbar_Resource> Toolbars;
  std::map<int, Dialog_Resource> Dialog_Tables;
  std::map<int, Window_Record> Windows;
  int Next_Handle = 1;
  // Child windows that a modal editor closed when the user closed them: the program's own close
  // of such a window afterwards has nothing left to do.
  std::set<int> Closed_By_Editor;
  int Current_Window = 0;
  std::map<int, Dialog_Record> Dialogs;
  int Current_Dialog = 0;
  std::deque<Event> Fifo;
  bool Enabled[Event_Kinds] = {};
  int Exit_Button = 0;  // of the last modal dialog, message box or chooser
  int Field_Error = 0;  // of the last failed field or cell read, cleared by the query
  int Last_Error = 0;   // kit error of the last operation (bad handle, failed call)
  int Error_Count = 0;  // kit errors reported so far in the process
  std::string Last_Error_Text;
  std::map<int, Timer_Record> Timers;
  std::map<int, Bitmap_Record> Bitmaps;
  int Next_Bitmap = 1;
  Target_Choice Target;
  int Target_Dialog = 0;  // the dialog of a picture-control target
  // Test driving: steps run when a wait finds nothing to deliver.
  std::deque<std::function<void()>> Script;
  bool Script_Installed = false;
  std::function<void()> On_Script_End;
  QPointer<QWidget> Active_Modal;  // the open message box or chooser (for scripted answers)
};

Kit_State& State();

// Creates the application object when none exists.
void Ensure_Application();

// Installs the wheel rule of every window (wheel_rule.cpp): a spin box, option list, track bar or
// tab bar takes the wheel only once the user gave it the focus; otherwise the page scrolls.
void Install_Wheel_Rule();

// Installs the frame rule of every window (frame_rule.cpp): once framed, a window shown keeps its
// frame, title bar included, within the screen.
void Install_Frame_Rule();

// Queues an event unless its kind is switched off (a release behind its queued press is held).
void Push_Event(int kind, const Win_Message& message);

// Serves the windows until done() holds, running script steps when nothing else happens.
void Wait_Until(const std::function<bool()>& done);

// Serves painting and timers but no user input, for long handlers.
void Pump();

Window_Record* Find_Window(int handle);
Window_Record& Current_Window();
Dialog_Record* Find_Dialog(int id);
Field* Find_Field(int field);  // in the current dialog
Canvas* Drawing_Canvas(int handle);

// Conversions between pixels of a window's drawing area and its graphics units.
void Pixels_To_Units(const Window_Record& w, double px, double py, float& gx, float& gy);
void Units_To_Pixels(const Window_Record& w, double gx, double gy, double& px, double& py);

// Text conversions at the Qt boundary.
QString To_Q(const std::string& text);
std::string From_Q(const QString& text);
// Trailing blanks removed, carriage returns (alone or before a line feed) made line breaks.
QString Box_Text(std::string_view text);

// Builds the widgets of a dialog resource into parent (layout chosen automatically).
void Build_Dialog(Dialog_Record& record, QWidget* parent);

// Reports a kit error (kept for the error query, printed on the standard error stream).
void Kit_Error(int code, const std::string& text);

}  // namespace kit::detail

namespace kit::detail {
// Loads dialog id into host (a pane or a window's client area) instead of a window of its own.
void Load_Dialog_Into(int id, QWidget* host, int owner);
// Runs at close-down (each family releases what it holds).
void Add_Close_Hook(std::function<void()> hook);
void Run_Close_Hooks();
// The body layout of a window or pane: holds its canvas, editor or dialog.
void Show_In_Body(Window_Record& w, QWidget* content);
// Cursor shape last set.
inline int Cursor_Shape_Now = 0;
}  // namespace kit::detail

namespace kit::detail {
// The dialog that events of a dialog or of its tab pages report.
int Top_Dialog(int id);
// Grid set-up (grids.cpp): the cells of row (from 1) made by their column kinds; signal wiring.
void Setup_Grid_Rows(Field& grid, int rows);
void Connect_Grid(Field& grid);
// A grid column of the resource's width, or wider where its header's text needs more, so that
// the header is read whole.
void Set_Grid_Column_Width(QTableWidget* table, int column, int width);
// The most characters a text cell of a grid column takes (0: no limit), from its edit template.
int Grid_Cell_Length(int dialog, int grid, int column);
// Field-changed event of a value control changed by the user (left and entered the same field).
void Field_Changed_Event(const Field& f, int cell_left = 0, int cell_entered = 0);
// Reads a number from a field text: false (and the field error set) when it is none.
bool Parse_Real(const std::string& text, double& value);
bool Parse_Integer(const std::string& text, int& value);
// A real as a field shows it: with an edit format, else in a short general form.
std::string Real_Text(double value, std::string_view format);
// Packed colour R + 256 G + 65536 B to Qt and back.
QColor To_Colour(int rgb);
int From_Colour(const QColor& c);
}  // namespace kit::detail

namespace kit::detail {
// The current drawing target resolved: its image, its graphics area and units, and what shows it.
struct Drawing_Target {
  QImage* Image = nullptr;
  float* Area = nullptr;
  double* Units = nullptr;
  std::function<void()> Shown;  // repaints what displays the image (window or control)
};
Drawing_Target Current_Target();
// A window's drawing area changed size (a GL target on it follows).
void Gl_Window_Resized(int handle);
// Plain text of the help window on show, blank when none is.
std::string Help_Window_Text();
}  // namespace kit::detail

namespace kit::detail {
// The room a window of the kit may take: the available area of the screen it is on (or of the
// primary screen), less what a window manager's frame adds around it.
QRect Available_Screen(const QWidget* near = nullptr);
QSize Frame_Allowance();
// Moves a top-level window so that its frame's corner is at the point, also before the window
// manager has framed it (the client then goes below and right of the point by a usual frame).
void Move_Frame_To(QWidget* top, QPoint corner);
// Sizes a top-level window to wanted (its client size), never larger than the room there is,
// and moves it so that its frame lies inside the available area.
void Fit_On_Screen(QWidget* top, QSize wanted);
}  // namespace kit::detail
