// The wheel rule of every window and dialog: a value control (spin box, option list, track bar,
// tab bar) takes the mouse wheel only when the user gave it the focus (a click on it, or the
// keyboard); otherwise the wheel scrolls the page that holds it. A value the user did not touch
// never changes because the pointer passed over it while the page was scrolled.
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

#include "kit_state.h"

namespace kit::detail {

namespace {

QWidget* Value_Control(QObject* o) {
  if (!o->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(o);
  if (qobject_cast<QAbstractSpinBox*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr ||
      qobject_cast<QTabBar*>(w) != nullptr)
    return w;
  // A scroll bar is a slider too, and the wheel is its job.
  if (qobject_cast<QAbstractSlider*>(w) != nullptr && qobject_cast<QScrollBar*>(w) == nullptr) return w;
  return nullptr;
}

bool Chosen_By_The_User(Qt::FocusReason reason) {
  return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

// The control the user chose carries a mark from the focus it got by click or keyboard (or a
// click on it) until it loses the focus to another control; a focus that a dialog gives its first field when shown,
// or that a program sets, carries none. The focus leaving for a moment (a list opened, another
// window activated) keeps the mark.
constexpr const char* Chosen_Mark = "kit_user_focus";

bool Passing_Reason(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

class Wheel_Rule : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      // Qt gives a spin box or an option list the focus at the first wheel step over it, before
      // any filter sees the step: such controls take the focus by click and keyboard only.
      case QEvent::Polish:
        if (QWidget* w = Value_Control(watched); w != nullptr && w->focusPolicy() == Qt::WheelFocus)
          w->setFocusPolicy(Qt::StrongFocus);
        break;
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (Chosen_By_The_User(reason)) watched->setProperty(Chosen_Mark, true);
        else if (!Passing_Reason(reason)) watched->setProperty(Chosen_Mark, QVariant());
        break;
      }
      // A click on the control that has the focus already (given by the dialog) chooses it too.
      case QEvent::MouseButtonPress:
        for (QObject* o = watched; o != nullptr && o->isWidgetType(); o = o->parent()) {
          if (Value_Control(o) != nullptr) {
            o->setProperty(Chosen_Mark, true);
            break;
          }
          if (static_cast<QWidget*>(o)->isWindow()) break;
        }
        break;
      // The focus gone to another control: the mark goes, from the editor inside a control too.
      case QEvent::FocusOut:
        if (Passing_Reason(static_cast<QFocusEvent*>(event)->reason())) break;
        for (QObject* o = watched; o != nullptr && o->isWidgetType(); o = o->parent()) {
          o->setProperty(Chosen_Mark, QVariant());
          if (static_cast<QWidget*>(o)->isWindow()) break;
        }
        break;
      case QEvent::Wheel: {
        QWidget* control = Value_Control(watched);
        if (control == nullptr || Takes_Wheel(control)) break;
        Scroll_Page(control, static_cast<QWheelEvent*>(event));
        return true;
      }
      default: break;
    }
    return false;
  }

 private:
  // The control has the focus (itself or the editor inside it) and the user gave it.
  static bool Takes_Wheel(QWidget* control) {
    if (!control->hasFocus()) return false;
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
      if (w->property(Chosen_Mark).toBool()) return true;
      if (w == control) break;
    }
    return false;
  }

  // The step goes to the innermost scrolled area around the control that can still move, then
  // outwards (a grid at its end passes the wheel on to the dialog's page).
  static void Scroll_Page(QWidget* control, QWheelEvent* e) {
    for (QWidget* p = control->parentWidget(); p != nullptr; p = p->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(p);
      if (area == nullptr || !area->viewport()->isAncestorOf(control)) {
        if (p->isWindow()) break;
        continue;
      }
      QWidget* viewport = area->viewport();
      QWheelEvent step(viewport->mapFromGlobal(e->globalPosition()), e->globalPosition(), e->pixelDelta(),
                       e->angleDelta(), e->buttons(), e->modifiers(), e->phase(), e->inverted(), e->source());
      QCoreApplication::sendEvent(viewport, &step);
      if (step.isAccepted() || p->isWindow()) break;
    }
    e->accept();
  }
};

}  // namespace

void Install_Wheel_Rule() {
  static Wheel_Rule* rule = nullptr;
  if (rule != nullptr || QApplication::instance() == nullptr) return;
  rule = new Wheel_Rule;
  QApplication::instance()->installEventFilter(rule);
}

}  // namespace kit::detail
