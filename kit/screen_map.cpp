// The screen map writer (see screen_map.h).
#include "screen_map.h"

#include "kit_state.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kit {

namespace {

std::string One_Line(const QString& text) {
  std::string s = text.toStdString();
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

const char* Kind_Of(QWidget* w) {
  if (qobject_cast<QPushButton*>(w) != nullptr) return "button";
  if (qobject_cast<QLabel*>(w) != nullptr) return "label";
  if (qobject_cast<QComboBox*>(w) != nullptr) return "option";
  if (qobject_cast<QAbstractSpinBox*>(w) != nullptr) return "spin";
  if (qobject_cast<QAbstractSlider*>(w) != nullptr) return "slider";
  if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QTextEdit*>(w) != nullptr ||
      qobject_cast<QPlainTextEdit*>(w) != nullptr || qobject_cast<QTableWidget*>(w) != nullptr)
    return "field";
  return "other";
}

// Where a point of a widget is on the screen, from its window's client area as the map gives it.
// Qt's own mapping goes through the native window's place, which follows a move of the window only
// once the X server reports it; a box moved to its place just before it is shown then has its
// controls written where they would be at the screen's corner, and when the server puts the window
// where it was asked no move of the widget follows to have them written again.
QPoint On_Screen(const QWidget* w, QPoint local) {
  const QWidget* top = w->window();
  return top->geometry().topLeft() + w->mapTo(top, local);
}

class Map_Writer : public QObject {
 public:
  explicit Map_Writer(std::string path) : Path_(std::move(path)) {
    Timer_.setSingleShot(true);
    Timer_.setInterval(0);
    QObject::connect(&Timer_, &QTimer::timeout, [this] { Write(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowTitleChange:
      case QEvent::WindowActivate:
      // A menu item enabled or greyed (the commands a run greys come back at its end).
      case QEvent::ActionChanged:
        if (watched->isWidgetType() && !Timer_.isActive()) Timer_.start();
        break;
      // A window first drawn on the screen (or uncovered): what can be seen of its controls
      // is known only now. Before it, a window just shown had its buttons written as out of
      // sight, and a window placed by the window manager after its show could keep the
      // places of its controls as they were before.
      case QEvent::Expose:
        if (watched->isWindowType() && !Timer_.isActive()) Timer_.start();
        break;
      default: break;
    }
    return false;
  }

 private:
  void Write() {
    const std::string temporary = Path_ + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (f == nullptr) return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || top->windowType() == Qt::ToolTip) continue;
      const QRect frame = top->frameGeometry();
      const QRect inner = top->geometry();
      std::fprintf(f, "window %llu %d %d %d %d %d %d %d %d %s\n", static_cast<unsigned long long>(top->winId()),
                   frame.x(), frame.y(), frame.width(), frame.height(), inner.x(), inner.y(), inner.width(),
                   inner.height(), One_Line(top->windowTitle()).c_str());
      Write_Menu_Items(f, top);
      // A message box's text, so that a session can read what it says.
      if (auto* box = qobject_cast<QMessageBox*>(top))
        std::fprintf(f, "control 0 text %d %d %d %d 1 %s\n", inner.x(), inner.y(), inner.width(), inner.height(),
                     One_Line(box->text()).c_str());
      for (auto* bar : top->findChildren<QMenuBar*>()) Write_Menu_Items(f, bar);
      for (QWidget* w : top->findChildren<QWidget*>()) {
        if (w->window() != top) continue;
        // The drawing areas, by their window handles: where a plot's user units lie on the screen.
        if (auto* canvas = dynamic_cast<detail::Canvas*>(w); canvas != nullptr && canvas->isVisible()) {
          const QPoint origin = On_Screen(canvas, QPoint(0, 0));
          std::fprintf(f, "control %d canvas %d %d %d %d %d\n", canvas->Handle, origin.x(), origin.y(), canvas->width(),
                       canvas->height(), canvas->visibleRegion().isEmpty() ? 0 : 1);
          continue;
        }
        // The tabs of a tab bar, by their captions, so that a session can turn the pages.
        if (auto* bar = qobject_cast<QTabBar*>(w); bar != nullptr && bar->isVisible()) {
          for (int t = 0; t < bar->count(); ++t) {
            const QRect r = bar->tabRect(t);
            const QPoint origin = On_Screen(bar, r.topLeft());
            std::fprintf(f, "control 0 tab %d %d %d %d %d %s\n", origin.x(), origin.y(), r.width(), r.height(),
                         bar->visibleRegion().intersects(r) ? 1 : 0, One_Line(bar->tabText(t)).c_str());
          }
          continue;
        }
        const bool field = w->property("kit_field").isValid();
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!field && button == nullptr) continue;
        // Controls not shown (on a tab page behind, hidden) are left out; one scrolled out of a
        // scroll area counts as visible, since the user can scroll to it.
        if (!w->isVisible()) continue;
        bool scrollable = false;
        for (QWidget* p = w->parentWidget(); p != nullptr && p != top; p = p->parentWidget())
          scrollable = scrollable || qobject_cast<QAbstractScrollArea*>(p) != nullptr;
        const QPoint origin = On_Screen(w, QPoint(0, 0));
        const bool visible = scrollable || !w->visibleRegion().isEmpty();
        const QString caption = button != nullptr ? button->text() : QString();
        std::fprintf(f, "control %d %s %d %d %d %d %d %s\n", field ? w->property("kit_field").toInt() : 0, Kind_Of(w),
                     origin.x(), origin.y(), w->width(), w->height(), visible ? 1 : 0, One_Line(caption).c_str());
        // What a grid shows: the text of every cell of it, as a session reads a list.
        if (auto* grid = qobject_cast<QTableWidget*>(w); grid != nullptr && field)
          for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column) {
              const QTableWidgetItem* item = grid->item(row, column);
              if (item == nullptr) continue;
              const QRect r = grid->visualItemRect(item);
              const QPoint at = On_Screen(grid->viewport(), r.topLeft());
              std::fprintf(f, "control %d cell %d %d %d %d 1 %d %d %s\n", w->property("kit_field").toInt(), at.x(),
                           at.y(), r.width(), r.height(), row + 1, column + 1, One_Line(item->text()).c_str());
            }
      }
    }
    std::fclose(f);
    std::rename(temporary.c_str(), Path_.c_str());
  }

  // The items of a menu bar or of an open menu: "control 0 menu ... <enabled> <caption>".
  static void Write_Menu_Items(std::FILE* f, QWidget* w) {
    auto* bar = qobject_cast<QMenuBar*>(w);
    auto* menu = qobject_cast<QMenu*>(w);
    if ((bar == nullptr && menu == nullptr) || !w->isVisible()) return;
    for (QAction* a : w->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      const QRect r = bar != nullptr ? bar->actionGeometry(a) : menu->actionGeometry(a);
      if (r.isEmpty()) continue;
      const QPoint origin = On_Screen(w, r.topLeft());
      std::fprintf(f, "control 0 menu %d %d %d %d %d %s\n", origin.x(), origin.y(), r.width(), r.height(),
                   a->isEnabled() ? 1 : 0, One_Line(a->text()).c_str());
    }
  }

  std::string Path_;
  QTimer Timer_;
};

}  // namespace

void Install_Screen_Map() {
  const char* path = std::getenv("TARNVALE_KIT_SCREEN_MAP");
  if (path == nullptr || *path == '\0' || QApplication::instance() == nullptr) return;
  static Map_Writer* writer = nullptr;
  if (writer != nullptr) return;
  // One file per process: programs started by the program write maps of their own.
  static std::string own_path;
  own_path = std::string(path) + "." + std::to_string(QCoreApplication::applicationPid());
  writer = new Map_Writer(own_path);
  // The windows of a program that has ended are no longer on the screen.
  std::atexit([] { std::remove(own_path.c_str()); });
  QApplication::instance()->installEventFilter(writer);
}

}  // namespace kit
