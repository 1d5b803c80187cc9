// Message boxes of the kit, and the window front end of the library's message interface: boxes,
// Yes/No questions and the Info Window (an editor child window half the screen high).
#include "message_box.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "dialogs.h"
#include "editor.h"
#include "kit_state.h"
#include "windows.h"

namespace kit {

using namespace detail;

void WMessageBox(int buttons, int icon, int default_button, std::string_view message, std::string_view title) {
  Ensure_Application();
  QWidget* parent = nullptr;
  if (Window_Record* main = Find_Window(0)) parent = main->Top;
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(Box_Text(title));
  box->setText(Box_Text(message));
  switch (icon) {
    case Stop_Icon: box->setIcon(QMessageBox::Critical); break;
    case Question_Icon: box->setIcon(QMessageBox::Question); break;
    case Exclamation_Icon: box->setIcon(QMessageBox::Warning); break;
    case Information_Icon: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon);
  }
  // The buttons in the order the kit numbers them.
  std::vector<QMessageBox::StandardButton> order;
  switch (buttons) {
    case Ok_Cancel: order = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case Yes_No_Cancel: order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case Yes_No: order = {QMessageBox::Yes, QMessageBox::No}; break;
    default: order = {QMessageBox::Ok};
  }
  std::vector<QAbstractButton*> made;
  for (QMessageBox::StandardButton b : order) made.push_back(box->addButton(b));
  for (std::size_t k = 0; k < made.size(); ++k) made[k]->setProperty("kit_button", static_cast<int>(k) + 1);
  if (default_button >= 1 && default_button <= static_cast<int>(made.size()))
    box->setDefaultButton(static_cast<QPushButton*>(made[default_button - 1]));
  // Closing the box by its close box or Escape counts as its last button (Cancel or No).
  box->setEscapeButton(made.back());
  int pressed = 0;
  bool done = false;
  QObject::connect(box.get(), &QMessageBox::buttonClicked, [&](QAbstractButton* b) {
    pressed = b->property("kit_button").toInt();
    done = true;
  });
  QObject::connect(box.get(), &QMessageBox::finished, [&](int) { done = true; });
  box->setWindowModality(Qt::ApplicationModal);
  QPointer<QWidget> previous = State().Active_Modal;
  State().Active_Modal = box.get();
  box->show();
  Wait_Until([&]() { return done; });
  box->hide();
  State().Active_Modal = previous;
  State().Exit_Button = pressed != 0 ? pressed : static_cast<int>(made.size());
}

namespace {

// The largest band of the screen beside `used` (right, left, below or above it) with room for a
// window of at least 320 by 200 pixels besides its decoration; null when none has.
std::optional<QRect> Free_Band(const QRect& avail, const QRect& used, QSize decoration) {
  const QRect bands[4] = {QRect(QPoint(used.right() + 1, avail.top()), avail.bottomRight()),
                          QRect(avail.topLeft(), QPoint(used.left() - 1, avail.bottom())),
                          QRect(QPoint(avail.left(), used.bottom() + 1), avail.bottomRight()),
                          QRect(avail.topLeft(), QPoint(avail.right(), used.top() - 1))};
  std::optional<QRect> best;
  for (const QRect& band : bands) {
    const QSize room = band.size() - decoration;
    if (room.width() < 320 || room.height() < 200) continue;
    if (!best || band.width() * band.height() > best->width() * best->height()) best = band;
  }
  return best;
}

// The Info Window where it covers none of the dialogs shown: in the largest free band of the
// screen beside them, no larger than it opened and than the band; on a screen too small for
// that, beside their push buttons at least, so that the dialogs can still be answered. Where no
// band has room it stays where it opened.
void Place_Beside_Dialogs(QWidget* frame) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (frame == nullptr || screen == nullptr) return;
  QRect dialogs, buttons;
  for (auto& [id, d] : State().Dialogs) {
    if (d.Box == nullptr || !d.Box->isVisible()) continue;
    dialogs |= d.Box->frameGeometry();
    for (auto& [field, f] : d.Fields)
      if (f.Kind == Control_Kind::Push_Button && f.Widget != nullptr && f.Widget->isVisible())
        buttons |= QRect(f.Widget->mapToGlobal(QPoint(0, 0)), f.Widget->size());
  }
  if (dialogs.isNull()) return;
  const QRect avail = screen->availableGeometry();
  // The frame of a window not yet shown is not known: allow for a usual one.
  const QSize decoration = (frame->frameGeometry().size() - frame->size()).expandedTo(Frame_Allowance());
  std::optional<QRect> band = Free_Band(avail, dialogs, decoration);
  if (!band && !buttons.isNull()) band = Free_Band(avail, buttons, decoration);
  if (!band) return;
  const QSize room = band->size() - decoration;
  frame->resize(std::min(frame->width(), room.width()), std::min(frame->height(), room.height()));
  Move_Frame_To(frame, band->topLeft());
}

}  // namespace

quellix::messages::Message_Backend Window_Message_Backend() {
  namespace qm = quellix::messages;
  qm::Message_Backend b;
  b.Show_Box = [](qm::Box_Kind kind, std::string_view title, std::string_view text) {
    WMessageBox(Ok_Only, kind == qm::Box_Kind::Information ? Information_Icon : Exclamation_Icon, 1, text, title);
  };
  b.Ask = [](qm::Question_Icon icon, std::string_view title, std::string_view text) {
    WMessageBox(Yes_No, icon == qm::Question_Icon::Stop ? Stop_Icon : Question_Icon, 1, text, title);
    return Dialog_Info(Exit_Button) == 1 ? qm::Answer_Yes : qm::Answer_No;
  };
  b.Open_Info_Window = [](int mode) {
    const int h = Screen_Info(2);
    int handle = -1;
    Window_Spec spec;
    spec.Height = static_cast<int>(std::lround(0.5 * h));
    spec.Title = "Info Window";
    // Owned by the main window (a dialog-type frame of it): the window manager keeps it in front
    // of the main window, also when that is activated again after a dialog or a box closed. It
    // opens hidden and is shown once, in its place and with its content.
    spec.Owned = true;
    spec.Flags |= Hide_Window;
    WindowOpenChild(handle, spec);
    // Two editor styles: mode 0 wraps long lines, mode 1 does not.
    WEditFile(" ", mode == 1 ? 0x00800024 : 0x0080002C, 4);
    if (Window_Record* w = Find_Window(handle)) {
      Place_Beside_Dialogs(w->Top);
      w->Top->show();
      w->Top->raise();
    }
    Window_Select(0);
    return handle;
  };
  b.Append_Info_Line = [](int handle, std::string_view line) {
    Window_Select(handle);
    const int length = Editor_Info(2);
    std::string text(line);
    text += "\r\n";
    WEditPutTextPart(text, length + 1, static_cast<int>(line.size()) + 2);
    Window_Select(0);
  };
  b.Close_Info_Window = [](int handle) {
    if (Find_Window(handle) != nullptr) WindowCloseChild(handle);
  };
  b.Stop_Program = []() {
    Kit_Close();
    std::exit(0);
  };
  return b;
}

}  // namespace kit
