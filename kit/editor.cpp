// Text-editor windows on files (with the modal form that holds the program until the window is
// closed) and the help viewer on HTML pages.
#include "editor.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "kit_state.h"
#include "strings/trimming.h"
#include "system/paths.h"
#include "windows.h"
#include "system/checked_files.h"

namespace kit {

using namespace detail;

namespace {

QString Unix_Lines(std::string_view text) {
  QString q = QString::fromStdString(std::string(text));
  q.replace("\r\n", "\n");
  q.replace('\r', '\n');
  return q;
}

void Save_Editor(Window_Record& w) {
  if (w.Editor == nullptr || w.Editor_File.empty()) return;
  quellix::system::Checked_Ofstream out(w.Editor_File, std::ios::binary | std::ios::trunc);
  if (!out) {
    Kit_Error(12, "cannot write " + w.Editor_File);
    return;
  }
  out << From_Q(w.Editor->toPlainText());
  w.Editor->document()->setModified(false);
}

// While a modal editor waits, the program's other windows take no input: a press or a key meant
// for one of them is eaten and brings the editor forward instead, as does any activation of one
// (through the window manager). The editor is not made modal through Qt: that needs the shown
// window hidden and shown again, and whatever the user (or the window manager) does to it in
// that moment, a close above all, went to the wrong window or was lost.
class Editor_In_Front : public QObject {
 public:
  explicit Editor_In_Front(QWidget* editor) : editor_(editor) {
    if (editor_ == nullptr) return;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != editor_.data() && top->isVisible()) others_.emplace_back(top);
    qApp->installEventFilter(this);
  }
  ~Editor_In_Front() override { qApp->removeEventFilter(this); }
  Editor_In_Front(const Editor_In_Front&) = delete;
  Editor_In_Front& operator=(const Editor_In_Front&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (editor_ == nullptr || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::WindowActivate:
        if (widget->isWindow() && Held(widget)) Bring_Forward();
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::Wheel:
        if (!Held(widget->window())) return false;
        if (event->type() == QEvent::MouseButtonPress) Bring_Forward();
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::KeyRelease: return Held(widget->window());
      default: return false;
    }
  }

 private:
  bool Held(const QWidget* window) const {
    return std::any_of(others_.begin(), others_.end(),
                       [window](const QPointer<QWidget>& w) { return w.data() == window; });
  }
  void Bring_Forward() {
    editor_->raise();
    editor_->activateWindow();
  }
  QPointer<QWidget> editor_;
  std::vector<QPointer<QWidget>> others_;
};

QTextBrowser*& Help_Browser() {
  static QTextBrowser* browser = nullptr;
  return browser;
}

}  // namespace

void WEditFile(std::string_view file, int flags, int font) {
  (void)font;
  Window_Record& w = Current_Window();
  if (w.Body == nullptr) {
    Kit_Error(1, "no window for the editor");
    return;
  }
  if (w.Editor == nullptr) {
    w.Editor = new QPlainTextEdit(w.Body);
    w.Editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const int handle = w.Handle;
    auto* save = new QShortcut(QKeySequence::Save, w.Editor);
    QObject::connect(save, &QShortcut::activated, [handle]() {
      if (Window_Record* r = Find_Window(handle)) Save_Editor(*r);
    });
  }
  Show_In_Body(w, w.Editor);
  w.Editor_Flags = flags;
  w.Editor->setReadOnly((flags & Edit_View_Only) != 0);
  w.Editor->setLineWrapMode((flags & Edit_Word_Wrap) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  const std::string name = quellix::system::Native_Path(std::string(quellix::strings::Trim_Blanks(file)));
  w.Editor_File = name;
  w.Editor->clear();
  if (!name.empty()) {
    std::ifstream in(name, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      w.Editor->setPlainText(Unix_Lines(text.str()));
    } else if (flags & Edit_View_Only) {
      Kit_Error(12, "cannot read " + name);
    }
  }
  w.Editor->document()->setModified(false);
  if (!(flags & Edit_Modal)) return;
  // The program waits until the editor's window is closed; whatever happens meanwhile is dropped.
  Window_Record* top = &w;
  while (top->Top == nullptr && top->Parent >= 0 && Find_Window(top->Parent) != nullptr) top = Find_Window(top->Parent);
  const int handle = top->Handle;
  // The other windows take no input meanwhile; a click on one of them brings the editor forward
  // instead of hiding it behind a window that would not answer.
  Editor_In_Front front(top->Top);
  bool closed = false;
  Wait_Until([&]() {
    auto& fifo = State().Fifo;
    for (const Event& e : fifo)
      if (e.Kind == Close_Request && e.Message.Window_Id == handle) closed = true;
    fifo.clear();
    return closed || Find_Window(handle) == nullptr;
  });
  if (Find_Window(handle) != nullptr && handle != 0) {
    WindowCloseChild(handle);
    State().Closed_By_Editor.insert(handle);
  }
}

void WEditPutTextPart(std::string_view text, int position, int length) {
  Window_Record& w = Current_Window();
  if (w.Editor == nullptr) {
    Kit_Error(13, "the current window has no editor");
    return;
  }
  std::string_view part = text;
  if (length >= 0 && length < std::ssize(part)) part = part.substr(0, length);
  QTextCursor cursor(w.Editor->document());
  const int size = static_cast<int>(w.Editor->document()->characterCount()) - 1;
  cursor.setPosition(std::clamp(position - 1, 0, std::max(0, size)));
  cursor.insertText(Unix_Lines(part));
  w.Editor->setTextCursor(cursor);
  w.Editor->ensureCursorVisible();
}

int Editor_Info(int item) {
  Window_Record& w = Current_Window();
  if (w.Editor == nullptr) return 0;
  if (item == 2) return static_cast<int>(w.Editor->toPlainText().size());
  if (item == 1) return w.Editor->document()->blockCount();
  return 0;
}

std::string Editor_Text() {
  Window_Record& w = Current_Window();
  return w.Editor != nullptr ? From_Q(w.Editor->toPlainText()) : std::string();
}

void Editor_Save() { Save_Editor(Current_Window()); }

void WHelpFile(std::string_view file, std::string_view topic) {
  Ensure_Application();
  const std::string name = quellix::system::Native_Path(std::string(quellix::strings::Trim_Blanks(file)));
  if (name.empty() || !std::filesystem::exists(name)) {
    Kit_Error(14, "no help file " + name);
    return;
  }
  const std::string ext = std::filesystem::path(name).extension().string();
  QUrl url = QUrl::fromLocalFile(To_Q(std::filesystem::absolute(name).string()));
  if (!topic.empty()) url.setFragment(To_Q(std::string(quellix::strings::Trim_Blanks(topic))));
  if (ext != ".htm" && ext != ".html" && ext != ".HTM" && ext != ".HTML") {
    // Other documents (PDF and the like) go to the viewer the desktop names for them.
    QDesktopServices::openUrl(url);
    return;
  }
  QTextBrowser*& browser = Help_Browser();
  if (browser == nullptr) {
    browser = new QTextBrowser();
    browser->setOpenLinks(true);
    browser->resize(800, 600);
    Add_Close_Hook([]() {
      delete Help_Browser();
      Help_Browser() = nullptr;
    });
  }
  browser->setSource(url);
  browser->setWindowTitle(browser->documentTitle().isEmpty() ? To_Q(name) : browser->documentTitle());
  browser->show();
  browser->raise();
}

namespace detail {
std::string Help_Window_Text() {
  QTextBrowser* b = Help_Browser();
  return b != nullptr && b->isVisible() ? From_Q(b->toPlainText()) : std::string();
}
}  // namespace detail

void View_Text_File(std::string_view file, std::string_view title) {
  int handle = 0;
  Window_Spec spec;
  spec.Title = std::string(title);
  WindowOpenChild(handle, spec);
  WEditFile(file, Edit_Modal | Edit_View_Only);
  WindowCloseChild(handle);
  Window_Select(0);
}

}  // namespace kit
