// The frame rule of every window and dialog: once the window manager has framed a window just
// shown, its frame (title bar and borders, not only the client area) lies within the screen. A
// place asked for in client pixels (a main window at 10,10) or a place chosen before the frame
// was known (the Info Window beside the dialogs) would leave the title bar above the screen,
// where the window can neither be moved nor closed by its box.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "kit_state.h"

namespace kit::detail {

namespace {

bool Framed_Kind(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return w->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

void Keep_Frame_On_Screen(QWidget* top) {
  if (top == nullptr || !top->isVisible() ||
      (top->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
    return;
  const QRect frame = top->frameGeometry();
  // The same rectangles: the window manager has not framed the window yet (or gives it none).
  if (frame == top->geometry()) return;
  const QRect room = Available_Screen(top);
  QPoint at = frame.topLeft();
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.left() + room.width() - frame.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.top() + room.height() - frame.height())));
  // A shown window moves by its frame's corner.
  if (at != frame.topLeft()) top->move(at);
}

class Frame_Rule : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
      // The frame comes some time after the show (the window manager's own pace): look again
      // until it has surely come.
      case QEvent::Show:
        if (Framed_Kind(w)) {
          QPointer<QWidget> guard(w);
          for (int delay : {40, 150, 400, 1000, 2000})
            QTimer::singleShot(delay, w, [guard] { Keep_Frame_On_Screen(guard.data()); });
        }
        break;
      // Moved by the program (or framed) with the title bar above the screen.
      case QEvent::Move:
        if (Framed_Kind(w) && w->isVisible() && w->frameGeometry().top() < Available_Screen(w).top())
          QTimer::singleShot(0, w, [guard = QPointer<QWidget>(w)] { Keep_Frame_On_Screen(guard.data()); });
        break;
      default: break;
    }
    return false;
  }
};

}  // namespace

void Install_Frame_Rule() {
  static Frame_Rule* rule = nullptr;
  if (rule != nullptr || QApplication::instance() == nullptr) return;
  rule = new Frame_Rule;
  QApplication::instance()->installEventFilter(rule);
}

}  // namespace kit::detail
