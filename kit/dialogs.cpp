// Dialogs by resource number: building and laying out the registered tables, showing them in
// their display types, field access, states, ranges, tabs, colours and pictures, and the
// field-changed and tab-changed events.
#include "dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "kit_state.h"
#include "picture_files.h"
#include "system/format_engine.h"

namespace kit {

using namespace detail;

// A field number names one control of its dialog: two controls of one number would share one
// record, the later one taking the other's place (a label so numbered breaks a radio group).
void Register_Dialog(const Dialog_Resource& dialog) {
  // Numbers of zero or below are left out of the test, so several unnumbered labels may share one.
  std::set<int> numbers;
  for (const Control& c : dialog.Controls)
    if (c.Id > 0 && !numbers.insert(c.Id).second)
      Kit_Error(2, "dialog resource " + std::to_string(dialog.Id) + " gives field number " + std::to_string(c.Id) +
                       " to two controls");
  // The table is stored even when a duplicate was reported, and a second registration under the
  // same number replaces the first. Dialogs already loaded are not touched, because New_Record
  // gives each record its own copy.
  State().Dialog_Tables[dialog.Id] = dialog;
}

namespace detail {

// Climbs from a tab page to the dialog that holds it, through nested pages as well: with page 210
// inside dialog 200, both 210 and 200 give 200. Page_Of is 0 for a dialog that is no page, and a
// number without a record comes back unchanged.
int Top_Dialog(int id) {
  Dialog_Record* d = Find_Dialog(id);
  while (d != nullptr && d->Page_Of != 0) {
    id = d->Page_Of;
    d = Find_Dialog(id);
  }
  return id;
}

// Value2 repeats the field's own number here. That tells a changed value from a move of the focus,
// where Watch_Focus puts the number of another field, the one entered, into Value2. The window
// number is the top dialog's, also for a field on a tab page.
void Field_Changed_Event(const Field& f, int cell_left, int cell_entered) {
  Win_Message m;
  m.Window_Id = Top_Dialog(f.Dialog);
  m.Command_Value = f.Id;
  m.Value2 = f.Id;
  m.Value3 = cell_left;
  m.Value4 = cell_entered;
  Push_Event(Field_Changed, m);
}

// Takes the whole text or nothing: blanks around the number are allowed, other leftovers are not,
// and value keeps its old contents on failure. "1.5d3" becomes "1.5e3" and gives 1500, while "12
// m" is refused.
bool Parse_Real(const std::string& text, double& value) {
  std::string t = text;
  // Fortran exponent letters are read as well.
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  const char* begin = t.c_str();
  while (*begin == ' ') ++begin;
  // An empty or blank field counts as unreadable, not as zero.
  if (*begin == '\0') return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value left
  // there would fail a good number.
  errno = 0;
  const double v = std::strtod(begin, &end);
  while (end != nullptr && *end == ' ') ++end;
  // The tests in order: no number at all, something left after it, out of the range of a double,
  // and the words for infinity and not-a-number, which strtod accepts.
  if (end == begin || (end != nullptr && *end != '\0') || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Same contract as Parse_Real, for decimal integers: "3.0" is refused because the point is left
// over, and value is untouched on failure.
bool Parse_Integer(const std::string& text, int& value) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(begin, &end, 10);
  while (end != nullptr && *end == ' ') ++end;
  // The limits are tested apart from ERANGE because long has 64 bits on some platforms, where
  // 3000000000 is read without an error but does not fit an int.
  if (end == begin || (end != nullptr && *end != '\0') || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return false;
  value = static_cast<int>(v);
  return true;
}

// Writes the value by the format, or with up to seven significant digits when there is no format
// or the format gave no text: 1234567.89 then becomes "1234568". Leading and trailing blanks are
// cut, so a right-aligned result starts at the left of its field.
std::string Real_Text(double value, std::string_view format) {
  std::string text;
  if (!format.empty()) text = quellix::system::Write_Format(format, value);
  if (text.empty()) text = QString::number(value, 'g', 7).toStdString();
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Red sits in the lowest byte, then green, then blue: 33023 is 255 + 256 * 128, so red 255, green
// 128, blue 0. Bits above the lowest 24 are ignored.
QColor To_Colour(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }
// The inverse of To_Colour for values of 24 bits; the transparency of the colour is dropped.
int From_Colour(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

}  // namespace detail

namespace {

// A dialog window: its close box and the Escape key come to the program as Cancel.
class Dialog_Box : public QDialog {
 public:
  // The number is kept in the box itself so that a Cancel can be sent without looking up the
  // record.
  Dialog_Box(int id, QWidget* parent) : QDialog(parent), Id(id) {}
  int Id;
  // QDialog calls this for the Escape key and would hide the window. Here the dialog stays up
  // until the program, or the end of a modal show, hides it.
  void reject() override { Send_Cancel(); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Ignoring the event keeps the window open; the program decides what a Cancel does.
    e->ignore();
    Send_Cancel();
  }

 private:
  // Sends the same event as a real push button, so a modal WDialogShow ends on it and Exit_Button
  // becomes Id_Cancel.
  void Send_Cancel() {
    Win_Message m;
    m.Window_Id = Id;
    m.Command_Value = Id_Cancel;
    Push_Event(Push_Button, m);
  }
};

// The fields of a dialog, scrolled when the screen has less room than they want; the push
// buttons stay outside it, always in view. Its size hint is the fields' own, bounded by the
// screen, and it can be made as small as the user likes.
//
// A tab page has an area of its own inside its dialog's, so that the page's buttons stay in view
// while a long page scrolls. Only one of the two scrolls: the pages, down to a floor, when that
// spares the dialog's area its scrolling; otherwise the dialog's area, the pages then shown whole.
class Field_Area : public QScrollArea {
 public:
  Field_Area(QWidget* parent, bool page) : QScrollArea(parent), page_(page) {
    setFrameShape(QFrame::NoFrame);
    // Lets the inner widget grow with the area, so the fields use the full width; scrolling begins
    // when they cannot shrink any further.
    setWidgetResizable(true);
  }
  // A page's area: shown whole (the dialog's area scrolls) or squeezed down to its floor.
  void Show_Whole(bool whole) {
    // Settle_Pages calls this twice on each pass, so an unchanged state must not start another
    // layout.
    if (whole == whole_) return;
    whole_ = whole;
    updateGeometry();
  }
  // For a page this height is what the outer layout must grant, and so it decides which area
  // scrolls. The dialog's own area asks for next to nothing, which lets the user shrink the
  // window.
  QSize minimumSizeHint() const override {
    if (!page_ || widget() == nullptr) return {120, 60};
    const int content = widget()->sizeHint().height() + 2 * frameWidth();
    const int room = Available_Screen(this).height() - Frame_Allowance().height();
    // With contents 300 high, a squeezed page asks for 120 and a whole one for 300, or for the
    // room on the screen if that is less. A page of 80 asks for 80 in both states.
    return {120, std::min(content, whole_ ? room : Page_Floor)};
  }
  // The dialog's area: whether its pages are squeezed or shown whole, from the room it has now.
  void Settle_Pages() {
    // Pages leave the decision to the dialog's area that contains them, and an area without its
    // widget has nothing to settle yet.
    if (page_ || widget() == nullptr) return;
    std::vector<Field_Area*> pages;
    for (Field_Area* a : widget()->findChildren<Field_Area*>())
      if (a->page_) pages.push_back(a);
    if (pages.empty()) return;
    // The pages are squeezed before measuring. Otherwise the answer would depend on the state left
    // by the last pass, and pages once shown whole would keep asking for their full height.
    for (Field_Area* a : pages) a->Show_Whole(false);
    Refresh_Layouts(widget());
    // If the fields do not fit even with the pages at their floor, the dialog's area has to scroll
    // anyway, so the pages are shown whole. In a viewport 500 high, a minimum of 620 gives whole
    // pages, and one of 450 leaves the pages scrolling.
    const bool whole = widget()->minimumSizeHint().height() > viewport()->height();
    for (Field_Area* a : pages) a->Show_Whole(whole);
    // The layouts still hold the squeezed heights from the measurement and are refreshed once more
    // for the final state.
    Refresh_Layouts(widget());
  }

  // With no frame, fields wanting 400 by 900 on a screen with room for 1000 by 700, and a scroll
  // bar 16 wide, give 416 by 700. Without the extra 16 the vertical bar would cover part of the
  // width and force sideways scrolling too.
  QSize sizeHint() const override {
    QSize hint = widget() != nullptr ? widget()->sizeHint() : QSize(0, 0);
    const QSize frame(2 * frameWidth(), 2 * frameWidth());
    hint += frame;
    const QRect room = Available_Screen(this);
    const QSize most = room.size() - Frame_Allowance();
    // A side that will scroll takes the other side's scroll bar too.
    const bool tall = hint.height() > most.height(), wide = hint.width() > most.width();
    if (tall) hint.rwidth() += verticalScrollBar()->sizeHint().width();
    if (wide) hint.rheight() += horizontalScrollBar()->sizeHint().height();
    return hint.boundedTo(most);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    // The room for the pages changes with each resize, so the choice between the two scrolling
    // areas is made again here.
    Settle_Pages();
    QScrollArea::resizeEvent(e);
  }

 private:
  // The height in pixels that a squeezed page keeps, unless its contents are lower.
  static constexpr int Page_Floor = 120;
  // Drops the cached size hints of everything below top and lays out at once. Settle_Pages reads
  // minimum sizes right afterwards and cannot wait for the event loop to do it.
  static void Refresh_Layouts(QWidget* top) {
    for (QWidget* w : top->findChildren<QWidget*>()) w->updateGeometry();
    for (QLayout* l : top->findChildren<QLayout*>()) l->invalidate();
    if (QLayout* layout = top->layout()) {
      layout->invalidate();
      layout->activate();
    }
  }
  // page_ is fixed by the constructor; whole_ has a meaning for pages only and is changed through
  // Show_Whole.
  bool page_ = false, whole_ = false;
};

// A grid as wide as its columns want (up to the screen), so that a few narrow columns need no
// sideways scrolling, and as tall as its rows; it scrolls itself when given less.
class Grid_Table : public QTableWidget {
 public:
  Grid_Table(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {}
  QSize sizeHint() const override {
    const int f = 2 * frameWidth();
    // isHidden is asked, not isVisible, because before the window is shown no header is visible,
    // although it will take its room.
    int width = f + (!verticalHeader()->isHidden() ? verticalHeader()->sizeHint().width() : 0);
    for (int c = 0; c < columnCount(); ++c)
      if (!isColumnHidden(c)) width += columnWidth(c);
    int height = f + (!horizontalHeader()->isHidden() ? horizontalHeader()->sizeHint().height() : 0);
    const int rows = std::max(rowCount(), 1);
    // The height of the first row stands for all of them: ten rows of 30 under a header of 24 want
    // 324 plus the frame. An empty grid still gets room for one row.
    height += rowCount() > 0 ? rows * rowHeight(0) : verticalHeader()->defaultSectionSize();
    const QSize most = Available_Screen(this).size() - Frame_Allowance();
    // Room for the scroll bar of the side that will not fit.
    if (height > most.height()) width += verticalScrollBar()->sizeHint().width();
    // Tested after the width has grown by the vertical bar, since that bar alone can make the
    // columns too wide for the screen.
    if (width > most.width()) height += horizontalScrollBar()->sizeHint().height();
    return QSize(width, height).boundedTo(most);
  }
  QSize minimumSizeHint() const override { return {120, 80}; }
};

// Decimals of an edit format such as "(f8.3)" or "(g12.5)".
int Format_Decimals(const std::string& format, int fallback) {
  // "(f8.3)" gives 3, as atoi stops at the bracket; a format without a point, or an empty one,
  // gives the fallback.
  const auto dot = format.find('.');
  if (dot == std::string::npos) return fallback;
  return std::atoi(format.c_str() + dot + 1);
}

// Finds the field a widget (or one of its inner widgets) stands for.
const Field* Field_Of(QWidget* w) {
  // Climbs the parents because the focus often sits on an inner widget, such as the line edit
  // within a spin box, while Tag marks the outer one. A null widget, meaning no focus in the
  // application, gives null.
  while (w != nullptr) {
    const QVariant d = w->property("kit_dialog");
    if (d.isValid()) {
      Dialog_Record* rec = Find_Dialog(d.toInt());
      // A widget can outlive its record for a moment: WDialogUnload erases the record first and
      // deletes the widgets afterwards.
      if (rec == nullptr) return nullptr;
      auto it = rec->Fields.find(w->property("kit_field").toInt());
      return it == rec->Fields.end() ? nullptr : &it->second;
    }
    w = w->parentWidget();
  }
  return nullptr;
}

// One connection serves all dialogs, so repeated calls do nothing; a second connection would queue
// each move twice. It needs qApp, so the application must exist before the first dialog is loaded.
void Watch_Focus() {
  static bool connected = false;
  if (connected) return;
  connected = true;
  QObject::connect(qApp, &QApplication::focusChanged, [](QWidget* old, QWidget* now) {
    const Field* entered = Field_Of(now);
    // When the focus goes to no field, nothing is sent and Last_Field stays, so the move is
    // reported once a field is entered again.
    if (entered == nullptr) return;
    const int top = Top_Dialog(entered->Dialog);
    Dialog_Record* top_rec = Find_Dialog(top);
    if (top_rec == nullptr) return;
    const Field* left = Field_Of(old);
    // If the focus comes from outside this dialog, the field left is the last one entered here.
    // From field 101 to another window and back into 102 reports 101 to 102; back into 101 reports
    // nothing.
    const int left_id = left != nullptr && Top_Dialog(left->Dialog) == top ? left->Id : top_rec->Last_Field;
    // Stored before the test below, so that the very first field entered, which has none before it
    // and sends no event, is known at the next move.
    top_rec->Last_Field = entered->Id;
    if (left_id == 0 || left_id == entered->Id) return;
    Win_Message m;
    m.Window_Id = top;
    m.Command_Value = left_id;
    m.Value2 = entered->Id;
    Push_Event(Field_Changed, m);
  });
}

// These two properties are what Field_Of searches for; a widget without them is passed over in
// favour of its parents.
void Tag(QWidget* w, const Field& f) {
  w->setProperty("kit_dialog", f.Dialog);
  w->setProperty("kit_field", f.Id);
}

// Builds the widget of one control, connects its events and files its Field in the record.
// radio_group and radio_first carry the open radio group from one call to the next. The handlers
// capture numbers, not pointers, and look the dialog up again, so a signal arriving after an
// unload does nothing.
QWidget* Make_Control(Dialog_Record& rec, const Control& c, QWidget* parent, QButtonGroup*& radio_group,
                      int& radio_first) {
  Field f;
  f.Id = c.Id;
  f.Dialog = rec.Id;
  f.Kind = c.Kind;
  // Points into the record's own copy of the table, so rec.Resource must not be reassigned or its
  // controls moved while the dialog is loaded.
  f.Spec = &c;
  f.Format = c.Format;
  QWidget* w = nullptr;
  switch (c.Kind) {
    case Control_Kind::Label:
      w = new QLabel(To_Q(c.Caption), parent);
      w->setProperty("kit_caption", true);
      break;
    case Control_Kind::Group_Box: {
      auto* label = new QLabel(To_Q(c.Caption), parent);
      QFont font = label->font();
      font.setBold(true);
      label->setFont(font);
      label->setProperty("kit_caption", true);
      w = label;
      break;
    }
    case Control_Kind::String:
      if (c.Multi_Line) {
        w = new QPlainTextEdit(parent);
      } else {
        w = new QLineEdit(parent);
      }
      if (c.Fixed_Pitch) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed font may come in another size, so the size of the widget's own font
        // is kept.
        font.setPointSizeF(w->font().pointSizeF());
        w->setFont(font);
      }
      break;
    case Control_Kind::Integer:
    // Numbers are typed as free text; they are checked when the program reads them with
    // WDialogGetInteger or WDialogGetReal.
    case Control_Kind::Real: w = new QLineEdit(parent); break;
    case Control_Kind::Check_Box: {
      auto* box = new QCheckBox(To_Q(c.Caption), parent);
      const int id = c.Id, dialog = rec.Id;
      // clicked comes from the user, not from setChecked, so a value put by the program sends no
      // event.
      QObject::connect(box, &QCheckBox::clicked, [id, dialog]() {
        if (Dialog_Record* d = Find_Dialog(dialog)) Field_Changed_Event(d->Fields[id]);
      });
      w = box;
      break;
    }
    case Control_Kind::Radio: {
      // A group opens at the first radio button after another kind of control, or where the table
      // asks for one; the button opening it gives the group its number.
      if (radio_group == nullptr || c.New_Group) {
        radio_group = new QButtonGroup(parent);
        radio_first = c.Id;
      }
      auto* button = new QRadioButton(To_Q(c.Caption), parent);
      radio_group->addButton(button);
      // Every button of a group knows the whole group, so a get from the first finds the rest.
      rec.Fields[radio_first].Group.push_back(c.Id);
      const int id = c.Id, dialog = rec.Id;
      QObject::connect(button, &QRadioButton::clicked, [id, dialog]() {
        if (Dialog_Record* d = Find_Dialog(dialog)) Field_Changed_Event(d->Fields[id]);
      });
      // With buttons 11, 12 and 13, field 11 holds the list 11, 12, 13, while 12 and 13 each hold
      // just 11. WDialogGetRadioButton relies on this shape.
      if (c.Id != radio_first) f.Group = {radio_first};
      w = button;
      break;
    }
    case Control_Kind::Option_List: {
      auto* combo = new QComboBox(parent);
      for (const std::string& e : c.Entries) combo->addItem(To_Q(e));
      const int id = c.Id, dialog = rec.Id;
      // activated is sent for a choice by the user, even of the entry already shown, and not when
      // the program sets the index.
      QObject::connect(combo, &QComboBox::activated, [id, dialog](int) {
        if (Dialog_Record* d = Find_Dialog(dialog)) Field_Changed_Event(d->Fields[id]);
      });
      w = combo;
      break;
    }
    case Control_Kind::List_Box: {
      auto* list = new QListWidget(parent);
      for (const std::string& e : c.Entries) list->addItem(To_Q(e));
      const int id = c.Id, dialog = rec.Id;
      // Unlike activated, this signal also follows changes made by the program, which is why the
      // put functions block the widget's signals.
      QObject::connect(list, &QListWidget::currentRowChanged, [id, dialog](int) {
        if (Dialog_Record* d = Find_Dialog(dialog)) Field_Changed_Event(d->Fields[id]);
      });
      w = list;
      break;
    }
    case Control_Kind::Push_Button: {
      auto* button = new QPushButton(To_Q(c.Caption), parent);
      // Within a QDialog push buttons are auto-default, so Enter could press whichever one the
      // focus made the default. Turning this off leaves Enter to the OK button.
      button->setAutoDefault(false);
      if (c.Id == Id_OK) button->setDefault(true);
      const int id = c.Id, dialog = rec.Id;
      QObject::connect(button, &QPushButton::clicked, [id, dialog]() {
        Win_Message m;
        // The top dialog is named, so a button on a tab page also ends the modal show of the
        // dialog around it.
        m.Window_Id = Top_Dialog(dialog);
        m.Command_Value = id;
        Push_Event(Push_Button, m);
      });
      w = button;
      break;
    }
    case Control_Kind::Tab: {
      // The pages are added later by Build_Pages, since each has a record and a layout of its own.
      auto* tabs = new QTabWidget(parent);
      w = tabs;
      break;
    }
    case Control_Kind::Track_Bar: {
      auto* slider = new QSlider(Qt::Horizontal, parent);
      // The range is set before the signal is connected, so a value moved by it is not reported as
      // a change by the user.
      slider->setRange(static_cast<int>(c.Min), static_cast<int>(c.Max));
      const int id = c.Id, dialog = rec.Id;
      QObject::connect(slider, &QSlider::valueChanged, [id, dialog](int) {
        if (Dialog_Record* d = Find_Dialog(dialog)) Field_Changed_Event(d->Fields[id]);
      });
      w = slider;
      break;
    }
    case Control_Kind::Integer_Spinner: {
      auto* spin = new QSpinBox(parent);
      spin->setRange(static_cast<int>(c.Min), static_cast<int>(c.Max));
      // A step given as 0.5 would be cut to 0 and the arrows would do nothing, so the smallest
      // step is 1.
      spin->setSingleStep(std::max(1, static_cast<int>(c.Step)));
      const int id = c.Id, dialog = rec.Id;
      QObject::connect(spin, &QSpinBox::valueChanged, [id, dialog](int) {
        if (Dialog_Record* d = Find_Dialog(dialog)) Field_Changed_Event(d->Fields[id]);
      });
      w = spin;
      break;
    }
    case Control_Kind::Real_Spinner: {
      auto* spin = new QDoubleSpinBox(parent);
      // The decimals come from the edit format, "(f8.3)" giving 3, and are 3 as well when the
      // format names none.
      spin->setDecimals(Format_Decimals(c.Format, 3));
      spin->setRange(c.Min, c.Max);
      spin->setSingleStep(c.Step);
      const int id = c.Id, dialog = rec.Id;
      QObject::connect(spin, &QDoubleSpinBox::valueChanged, [id, dialog](double) {
        if (Dialog_Record* d = Find_Dialog(dialog)) Field_Changed_Event(d->Fields[id]);
      });
      w = spin;
      break;
    }
    case Control_Kind::Picture: {
      auto* label = new QLabel(parent);
      label->setMinimumSize(64, 64);
      // The picture is stretched to the label's size, without regard to its proportions.
      label->setScaledContents(true);
      if (!c.Picture.empty()) {
        const QImage picture = Read_Picture(c.Picture);
        // A picture that cannot be read leaves the label empty, and the rest of the dialog is
        // still built.
        if (!picture.isNull()) label->setPixmap(QPixmap::fromImage(picture));
      }
      w = label;
      break;
    }
    case Control_Kind::Progress_Bar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(static_cast<int>(c.Min), static_cast<int>(c.Max));
      w = bar;
      break;
    }
    case Control_Kind::Tree_View: {
      auto* tree = new QTreeWidget(parent);
      tree->setHeaderHidden(true);
      w = tree;
      break;
    }
    case Control_Kind::Grid: {
      auto* table = new Grid_Table(0, static_cast<int>(c.Columns.size()), parent);
      QStringList headers;
      for (std::size_t k = 0; k < c.Columns.size(); ++k) headers << To_Q(c.Columns[k].Header);
      table->setHorizontalHeaderLabels(headers);
      for (std::size_t k = 0; k < c.Columns.size(); ++k)
        Set_Grid_Column_Width(table, static_cast<int>(k), c.Columns[k].Width);
      w = table;
      break;
    }
    case Control_Kind::Colour_Box: {
      auto* swatch = new QLabel(To_Q(c.Caption), parent);
      swatch->setAutoFillBackground(true);
      swatch->setMinimumSize(32, 16);
      w = swatch;
      break;
    }
  }
  f.Widget = w;
  // The limits are noted here, but WDialogGetInteger and WDialogGetReal test them against typed
  // text only while Has_Range is set, as WDialogRangeInteger and WDialogRangeReal do.
  f.Min = c.Min;
  f.Max = c.Max;
  // Keep a radio group's list when the first button was entered before its own record.
  Field& slot = rec.Fields[c.Id];
  // The radio case has already entered this button in the list at the slot, and the assignment
  // below would wipe it, so the list is taken out first and put back for the first button.
  std::vector<int> group = std::move(slot.Group);
  slot = f;
  if (c.Kind == Control_Kind::Radio && c.Id == radio_first) slot.Group = std::move(group);
  Tag(w, slot);
  if (c.Kind == Control_Kind::Grid) {
    // Done after the slot is filled because both grid calls work on the stored Field, not on the
    // local one.
    Setup_Grid_Rows(slot, c.Rows);
    Connect_Grid(slot);
  }
  return w;
}

// Declared ahead because Build_Into and Build_Pages call each other, which is how a page can have
// tabs of its own.
void Build_Into(Dialog_Record& rec, QWidget* parent);

// Makes a record and a widget for each page of a tab and builds them like dialogs. The parent's
// record and field are held by reference while new records are inserted, so State().Dialogs must
// keep references valid on insertion.
void Build_Pages(Dialog_Record& parent_rec, Field& tab_field) {
  auto* tabs = static_cast<QTabWidget*>(tab_field.Widget);
  for (int page : tab_field.Spec->Pages) {
    auto table = State().Dialog_Tables.find(page);
    // A page without a registered table is reported and skipped; the other pages are still built.
    if (table == State().Dialog_Tables.end()) {
      Kit_Error(2, "no dialog resource " + std::to_string(page) + " for a tab page");
      continue;
    }
    Dialog_Record& page_rec = State().Dialogs[page];
    page_rec.Id = page;
    page_rec.Resource = table->second;
    // Must be set before Build_Into, which makes the scrolling area a page's area when Page_Of is
    // not 0.
    page_rec.Page_Of = parent_rec.Id;
    page_rec.Owner = parent_rec.Owner;
    auto* holder = new QWidget(tabs);
    page_rec.Widget = holder;
    Build_Into(page_rec, holder);
    tabs->addTab(holder, To_Q(table->second.Caption));
  }
  // currentChanged tells just the new index, so the old one is remembered on the widget. The
  // connection is made after the pages are added, as the first addTab already changes the current
  // tab.
  tabs->setProperty("kit_page", tabs->currentIndex());
  const int tab_id = tab_field.Id, dialog = parent_rec.Id;
  QObject::connect(tabs, &QTabWidget::currentChanged, [tabs, tab_id, dialog](int index) {
    Dialog_Record* d = Find_Dialog(dialog);
    if (d == nullptr) return;
    const std::vector<int>& pages = d->Fields[tab_id].Spec->Pages;
    const int before = tabs->property("kit_page").toInt();
    tabs->setProperty("kit_page", index);
    Win_Message m;
    m.Window_Id = Top_Dialog(dialog);
    m.Command_Value = tab_id;
    // The index before the change is looked up in the table's page list for the page left, and the
    // new index for the page entered; an index outside the list gives 0.
    m.Value2 = before >= 0 && before < static_cast<int>(pages.size()) ? pages[before] : 0;
    m.Value3 = index >= 0 && index < static_cast<int>(pages.size()) ? pages[index] : 0;
    Push_Event(Tab_Changed, m);
  });
}

// Size hints kept by the layouts are dropped: tab pages added after their tab was laid out, grids
// filled since the load and the fields inside scrolled areas want other sizes now.
void Refresh_Size_Hints(QWidget* top) {
  for (QWidget* w : top->findChildren<QWidget*>()) w->updateGeometry();
  for (QLayout* l : top->findChildren<QLayout*>()) l->invalidate();
  if (QLayout* layout = top->layout()) {
    layout->invalidate();
    layout->activate();
  }
  // Comes last because Settle_Pages compares heights with the viewport, which has its present size
  // only once the layout has been activated.
  for (Field_Area* area : top->findChildren<Field_Area*>()) area->Settle_Pages();
}

// Lays out rows of push buttons, right-aligned, each row at most per_row buttons (0: any number)
// and never wider than the screen.
void Lay_Out_Buttons(QVBoxLayout* rows, const std::vector<QWidget*>& buttons, int per_row, const QWidget* near) {
  // The width a row may take: the screen less the window frame and another 24 pixels.
  const int room = Available_Screen(near).width() - Frame_Allowance().width() - 2 * 12;
  QHBoxLayout* row = nullptr;
  int in_row = 0, width = 0;
  for (QWidget* b : buttons) {
    const int w = b->sizeHint().width() + 6;
    // With room for 250, three buttons counted as 100 each give rows of two and one; with per_row
    // 2, five buttons give 2, 2 and 1. Testing in_row lets a button wider than the room have a row
    // to itself instead of leaving an empty row before it.
    if (row == nullptr || (per_row > 0 && in_row == per_row) || (in_row > 0 && width + w > room)) {
      row = new QHBoxLayout();
      // The stretch stands before the buttons and pushes them to the right.
      row->addStretch(1);
      rows->addLayout(row);
      in_row = 0;
      width = 0;
    }
    row->addWidget(b);
    ++in_row;
    width += w;
  }
}

// Builds one dialog or page into parent: the fields go into a scrolling form, the push buttons
// into rows below it, and the tab pages are built last, each through this same function.
void Build_Into(Dialog_Record& rec, QWidget* parent) {
  auto* outer = new QVBoxLayout(parent);
  auto* area = new Field_Area(parent, rec.Page_Of != 0);
  auto* fields = new QWidget(area);
  auto* form = new QFormLayout(fields);
  form->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(area, 1);
  std::vector<QWidget*> buttons;
  QButtonGroup* radio_group = nullptr;
  int radio_first = 0;
  for (const Control& c : rec.Resource.Controls) {
    // A control of another kind ends the radio group: radio buttons 11 and 12, a label, then 13
    // make two groups, 11 with 12 and 13 alone.
    if (c.Kind != Control_Kind::Radio) radio_group = nullptr;
    // Push buttons belong to parent and not to the scrolled widget, which keeps them in view.
    QWidget* w = Make_Control(rec, c, c.Kind == Control_Kind::Push_Button ? parent : fields, radio_group, radio_first);
    switch (c.Kind) {
      case Control_Kind::Push_Button: buttons.push_back(w); break;
      case Control_Kind::Label:
      case Control_Kind::Group_Box:
      case Control_Kind::Check_Box:
      case Control_Kind::Radio:
      case Control_Kind::Tab:
      case Control_Kind::Grid:
      case Control_Kind::Tree_View:
      case Control_Kind::Picture: form->addRow(w); break;
      default:
        // These kinds have no text of their own beside them, so the caption becomes the label of
        // the form row. The kinds above take the full row instead.
        if (c.Caption.empty()) {
          form->addRow(w);
        } else {
          form->addRow(To_Q(c.Caption), w);
        }
    }
  }
  // The area takes ownership of the widget, and does so once the form is filled, so that its size
  // hint covers the fields.
  area->setWidget(fields);
  if (!buttons.empty()) {
    auto* rows = new QVBoxLayout();
    outer->addLayout(rows);
    Lay_Out_Buttons(rows, buttons, rec.Resource.Buttons_Per_Row, parent);
  }
  for (const Control& c : rec.Resource.Controls)
    if (c.Kind == Control_Kind::Tab) Build_Pages(rec, rec.Fields[c.Id]);
}

// Removes the record and those of its pages, at any depth, but no widgets; they go when
// WDialogUnload deletes the outermost one.
void Erase_Dialog(int id) {
  Kit_State& s = State();
  // The page numbers are collected first, because erasing while the loop runs would invalidate its
  // position.
  std::vector<int> pages;
  for (auto& [pid, d] : s.Dialogs)
    if (d.Page_Of == id) pages.push_back(pid);
  for (int p : pages) Erase_Dialog(p);
  s.Dialogs.erase(id);
}

// Gives an empty record for a dialog about to be built, or null when no table is registered. That
// test comes first, so a wrong number does not unload anything.
Dialog_Record* New_Record(int id, int owner) {
  Kit_State& s = State();
  auto table = s.Dialog_Tables.find(id);
  if (table == s.Dialog_Tables.end()) {
    Kit_Error(2, "no dialog resource " + std::to_string(id));
    return nullptr;
  }
  Watch_Focus();
  // Loading a dialog twice starts it afresh: the old widgets and the values in them are gone. The
  // unload may also reset the current dialog, which both callers set again afterwards.
  if (Find_Dialog(id) != nullptr) WDialogUnload(id);
  Dialog_Record& rec = s.Dialogs[id];
  rec.Id = id;
  rec.Resource = table->second;
  rec.Owner = owner;
  return &rec;
}

// A window without a top widget of its own is replaced by the nearest parent that has one. A
// negative owner means window 0, and null means the dialog gets no parent.
QWidget* Owner_Widget(int owner) {
  Window_Record* w = Find_Window(owner < 0 ? 0 : owner);
  while (w != nullptr && w->Top == nullptr && w->Parent >= 0) w = Find_Window(w->Parent);
  return w != nullptr ? w->Top : nullptr;
}

}  // namespace

// Places a dialog inside a window of the program instead of in a box of its own. Box is not set
// here, so WDialogTitle and the moving and sizing in WDialogShow do not apply to it.
void detail::Load_Dialog_Into(int id, QWidget* host, int owner) {
  Dialog_Record* rec = New_Record(id, owner);
  if (rec == nullptr) return;
  auto* holder = new QWidget(host);
  rec->Widget = holder;
  Build_Into(*rec, holder);
  Refresh_Size_Hints(holder);
  if (Window_Record* w = Find_Window(owner)) Show_In_Body(*w, holder);
  // The calls without a dialog number, such as WDialogShow and WDialogHide, now act on this
  // dialog.
  State().Current_Dialog = id;
  rec->Shown = true;
  rec->Type = Modeless;
}

void WDialogLoad(int dialog, std::optional<int> owner) {
  // Widgets need the application object, and New_Record connects to its focus signal, so this must
  // come first.
  if (!State().Ready) Ensure_Application();
  Dialog_Record* rec = New_Record(dialog, owner.value_or(-1));
  if (rec == nullptr) return;
  auto* box = new Dialog_Box(dialog, Owner_Widget(rec->Owner));
  box->setWindowTitle(To_Q(rec->Resource.Caption));
  rec->Widget = box;
  rec->Box = box;
  Build_Into(*rec, box);
  // A size from the table applies until the dialog is shown; WDialogShow then sizes it by its
  // contents.
  if (rec->Resource.Width > 0 && rec->Resource.Height > 0) box->resize(rec->Resource.Width, rec->Resource.Height);
  State().Current_Dialog = dialog;
}

// Shows the current dialog. Any other type returns at once, and the program takes the events from
// its own loop; Modal waits here for a push button and leaves its number in Exit_Button.
void WDialogShow(int x, int y, int focus, int type) {
  Kit_State& s = State();
  const int id = s.Current_Dialog;
  Dialog_Record* rec = Find_Dialog(id);
  if (rec == nullptr || rec->Widget == nullptr) {
    Kit_Error(3, "no current dialog to show");
    return;
  }
  rec->Type = type;
  rec->Shown = true;
  rec->Finished = false;
  QWidget* w = rec->Widget;
  if (rec->Box != nullptr) {
    // Set before show, because a change of modality has no effect on a window that is already
    // visible.
    rec->Box->setWindowModality(type == Modeless ? Qt::NonModal : Qt::ApplicationModal);
    // Fields may have been filled since the load, so the cached hints are dropped before the size
    // is asked for.
    Refresh_Size_Hints(rec->Box);
    const QSize wanted = rec->Box->sizeHint();
    rec->Box->resize(wanted.boundedTo(Available_Screen(rec->Box).size() - Frame_Allowance()));
    if (x >= 0 && y >= 0) {
      // Coordinates count when neither is negative; otherwise the box is centred on its owner, or
      // placed by the system when it has none.
      rec->Box->move(x, y);
    } else if (QWidget* owner = rec->Box->parentWidget()) {
      rec->Box->move(owner->geometry().center() - rec->Box->rect().center());
    }
    // Wherever it was asked to open, the whole dialog stays on the screen.
    Fit_On_Screen(rec->Box, rec->Box->size());
  }
  w->show();
  w->raise();
  w->activateWindow();
  if (focus != 0) {
    if (auto it = rec->Fields.find(focus); it != rec->Fields.end()) {
      it->second.Widget->setFocus(Qt::OtherFocusReason);
      // Noted as entered, so that the next move of the focus has a field to report as left.
      rec->Last_Field = focus;
    }
  }
  if (type != Modal) return;
  // A modal show is a nested event loop that ends at the first push button of the dialog; the
  // other windows keep painting meanwhile.
  Wait_Until([id]() {
    auto& fifo = State().Fifo;
    // Looks for this dialog's push button and leaves all other events in the queue, in their
    // order.
    for (auto it = fifo.begin(); it != fifo.end(); ++it)
      if (it->Kind == Push_Button && it->Message.Window_Id == id) {
        State().Exit_Button = it->Message.Command_Value;
        // The iterator is invalid after the erase, so the loop must be left at once.
        fifo.erase(it);
        return true;
      }
    // Ends the wait when the dialog was unloaded meanwhile, since no button could come any more;
    // Exit_Button then keeps its earlier value.
    return Find_Dialog(id) == nullptr;
  });
  // What the dialog reported while it was up belonged to its own loop.
  std::erase_if(s.Fifo, [id](const Event& e) { return e.Message.Window_Id == id; });
  // Looked up again because the nested loop may have unloaded the dialog, which would leave rec
  // dangling. The dialog is hidden but stays loaded, so its fields can still be read after the
  // call.
  if (Dialog_Record* done = Find_Dialog(id)) {
    done->Finished = true;
    if (done->Widget != nullptr) done->Widget->hide();
  }
  // Handlers that ran during the wait may have selected another dialog, while the caller goes on
  // to read this one.
  s.Current_Dialog = id;
}

void WDialogHide() {
  Dialog_Record* rec = Find_Dialog(State().Current_Dialog);
  if (rec == nullptr || rec->Widget == nullptr) return;
  // The record and the field values stay; WDialogUnload is what releases them.
  rec->Widget->hide();
  rec->Shown = false;
}

void WDialogTitle(std::string_view title) {
  Dialog_Record* rec = Find_Dialog(State().Current_Dialog);
  // A dialog placed in a window has no title bar, so the call does nothing for it.
  if (rec == nullptr || rec->Box == nullptr) return;
  rec->Box->setWindowTitle(To_Q(std::string(title)));
}

void WDialogUnload(std::optional<int> dialog) {
  Kit_State& s = State();
  const int id = dialog.value_or(s.Current_Dialog);
  Dialog_Record* rec = Find_Dialog(id);
  if (rec == nullptr) {
    Kit_Error(3, "no dialog " + std::to_string(id) + " to unload");
    return;
  }
  // Both values are read before Erase_Dialog, after which rec points to nothing.
  QWidget* w = rec->Widget;
  const bool own_window = rec->Box != nullptr;
  // The records go before the widgets, so that signals sent during the deletion, such as a change
  // of focus, find no dialog and queue nothing.
  Erase_Dialog(id);
  if (w != nullptr) {
    w->hide();
    // Deletes the child widgets too, among them the holders of the tab pages.
    if (own_window || w->parentWidget() != nullptr) delete w;
  }
  std::erase_if(s.Fifo, [id](const Event& e) {
    // Field and tab events of the dialog are dropped, while a push button already queued still
    // reaches the program.
    return e.Message.Window_Id == id && (e.Kind == Field_Changed || e.Kind == Tab_Changed);
  });
  // Zero stands for no current dialog.
  if (s.Current_Dialog == id) s.Current_Dialog = 0;
}

void WDialogSelect(int dialog) {
  // An unknown number is reported and the current dialog stays as it was.
  if (Find_Dialog(dialog) == nullptr) {
    Kit_Error(3, "no dialog " + std::to_string(dialog) + " to select");
    return;
  }
  State().Current_Dialog = dialog;
}

int Dialog_Current() { return State().Current_Dialog; }

int Dialog_Info(int item) {
  // The button that ended the last modal show; a modeless dialog does not change it.
  if (item == Exit_Button) return State().Exit_Button;
  if (item == Current_Dialog_Item) return State().Current_Dialog;
  return 0;
}

// Reading the error clears it. 1 means the text was no number, 2 that it was out of range. A good
// read does not reset it, so one call after reading several fields shows whether any of them
// failed, with the code of the last failure.
int Field_Error() {
  const int e = State().Field_Error;
  State().Field_Error = 0;
  return e;
}

// ---- Field values

void WDialogPutString(int field, std::string_view text) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  const QString q = To_Q(std::string(text));
  // Signals are blocked in the put functions so that values set by the program do not come back to
  // it as changes by the user.
  QSignalBlocker block(f->Widget);
  if (auto* e = qobject_cast<QLineEdit*>(f->Widget)) {
    // The field shows the text from its start, as a text put into an edit field does: a text
    // longer than the field keeps its first value in sight.
    e->setText(q);
    e->home(false);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(f->Widget)) {
    p->setPlainText(Box_Text(text));
  } else if (auto* l = qobject_cast<QLabel*>(f->Widget)) {
    l->setText(Box_Text(text));
  } else if (auto* b = qobject_cast<QAbstractButton*>(f->Widget)) {
    b->setText(q);
  } else if (auto* c = qobject_cast<QComboBox*>(f->Widget)) {
    const int at = c->findText(q);
    // For an option list the text selects the entry equal to it; without such an entry the
    // selection stays.
    if (at >= 0) c->setCurrentIndex(at);
  } else {
    Kit_Error(8, "field " + std::to_string(field) + " takes no text");
  }
}

void WDialogGetString(int field, std::string& text) {
  // An unknown field leaves the caller's text as it was, and so does a kind without text, which is
  // also reported.
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  if (auto* e = qobject_cast<QLineEdit*>(f->Widget)) {
    text = From_Q(e->text());
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(f->Widget)) {
    text = From_Q(p->toPlainText());
  } else if (auto* l = qobject_cast<QLabel*>(f->Widget)) {
    text = From_Q(l->text());
  } else if (auto* b = qobject_cast<QAbstractButton*>(f->Widget)) {
    text = From_Q(b->text());
  } else if (auto* c = qobject_cast<QComboBox*>(f->Widget)) {
    text = From_Q(c->currentText());
  } else if (auto* list = qobject_cast<QListWidget*>(f->Widget)) {
    // A list box with no row selected gives an empty text.
    text = list->currentItem() != nullptr ? From_Q(list->currentItem()->text()) : std::string();
  } else {
    Kit_Error(8, "field " + std::to_string(field) + " holds no text");
  }
}

void WDialogPutInteger(int field, int value) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  // Without this the valueChanged handlers of spinners and sliders would queue a Field_Changed
  // event for each put.
  QSignalBlocker block(f->Widget);
  if (auto* s = qobject_cast<QSpinBox*>(f->Widget)) {
    // The spinner moves a value outside its range to the nearest limit.
    s->setValue(value);
  } else if (auto* s2 = qobject_cast<QSlider*>(f->Widget)) {
    s2->setValue(value);
  } else if (auto* e = qobject_cast<QLineEdit*>(f->Widget)) {
    e->setText(QString::number(value));
    e->home(false);
  } else if (auto* l = qobject_cast<QLabel*>(f->Widget)) {
    l->setText(QString::number(value));
  } else if (auto* p = qobject_cast<QProgressBar*>(f->Widget)) {
    p->setValue(value);
  } else {
    Kit_Error(8, "field " + std::to_string(field) + " takes no integer");
  }
}

void WDialogGetInteger(int field, int& value) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  // Spinners, sliders and progress bars hold a number within their own range, so they are read
  // directly and cannot set Field_Error.
  if (auto* s = qobject_cast<QSpinBox*>(f->Widget)) {
    value = s->value();
    return;
  }
  if (auto* s2 = qobject_cast<QSlider*>(f->Widget)) {
    value = s2->value();
    return;
  }
  if (auto* p = qobject_cast<QProgressBar*>(f->Widget)) {
    value = p->value();
    return;
  }
  std::string text;
  WDialogGetString(field, text);
  int v = 0;
  // On either error value is left alone: with a range of 1 to 100, "12a" sets 1, "150" sets 2, and
  // the caller keeps what it had.
  if (!Parse_Integer(text, v)) {
    State().Field_Error = 1;
    return;
  }
  if (f->Has_Range && (v < f->Min || v > f->Max)) {
    State().Field_Error = 2;
    return;
  }
  value = v;
}

void WDialogPutReal(int field, double value, std::string_view format) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  QSignalBlocker block(f->Widget);
  if (auto* s = qobject_cast<QDoubleSpinBox*>(f->Widget)) {
    // The spinner rounds to its decimals, so a later read gives the rounded number.
    s->setValue(value);
    return;
  }
  // The format of the call goes before the field's own; with neither, Real_Text uses its seven
  // digits.
  const std::string fmt = format.empty() ? f->Format : std::string(format);
  WDialogPutString(field, Real_Text(value, fmt));
}

void WDialogGetReal(int field, double& value) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  if (auto* s = qobject_cast<QDoubleSpinBox*>(f->Widget)) {
    value = s->value();
    return;
  }
  std::string text;
  // The number is read from the text shown, so it has no more digits than were displayed:
  // 0.123456789 put without any format reads back as 0.1234568.
  WDialogGetString(field, text);
  double v = 0;
  if (!Parse_Real(text, v)) {
    State().Field_Error = 1;
    return;
  }
  if (f->Has_Range && (v < f->Min || v > f->Max)) {
    State().Field_Error = 2;
    return;
  }
  value = v;
}

void WDialogGetReal(int field, float& value) {
  // Starting from the caller's number means that a failed read writes the same number back.
  double v = value;
  WDialogGetReal(field, v);
  value = static_cast<float>(v);
}

void WDialogPutCheckBox(int field, int state) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  auto* box = qobject_cast<QCheckBox*>(f->Widget);
  if (box == nullptr) {
    Kit_Error(8, "field " + std::to_string(field) + " is no check box");
    return;
  }
  QSignalBlocker block(box);
  // Any value but 0 checks the box; WDialogGetCheckBox gives back 1 for it.
  box->setChecked(state != 0);
}

void WDialogGetCheckBox(int field, int& state) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  auto* box = qobject_cast<QCheckBox*>(f->Widget);
  if (box == nullptr) {
    Kit_Error(8, "field " + std::to_string(field) + " is no check box");
    return;
  }
  state = box->isChecked() ? 1 : 0;
}

void WDialogPutRadioButton(int field) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  auto* button = qobject_cast<QRadioButton*>(f->Widget);
  if (button == nullptr) {
    Kit_Error(8, "field " + std::to_string(field) + " is no radio button");
    return;
  }
  QSignalBlocker block(button);
  // The button group unchecks the other buttons, so there is no call for switching one off.
  button->setChecked(true);
}

void WDialogGetRadioButton(int first, int& selected) {
  Field* f = Find_Field(first);
  if (f == nullptr) return;
  Dialog_Record* rec = Find_Dialog(f->Dialog);
  // A later button of the group points at the group's first.
  if (f->Group.size() == 1 && f->Group[0] != first) f = &rec->Fields[f->Group[0]];
  // The result is the position in the group, counted from 1: in the group 11, 12, 13 with 12 on it
  // is 2, and 0 when none is on. It is the same whichever button of the group was asked.
  selected = 0;
  for (std::size_t k = 0; k < f->Group.size(); ++k) {
    auto* button = qobject_cast<QRadioButton*>(rec->Fields[f->Group[k]].Widget);
    if (button != nullptr && button->isChecked()) selected = static_cast<int>(k) + 1;
  }
}

void WDialogPutMenu(int field, const std::vector<std::string>& entries, int n, int selected) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  QSignalBlocker block(f->Widget);
  // n may be larger than the list, in which case all the entries are used.
  const int count = std::min<int>(n, static_cast<int>(entries.size()));
  if (auto* c = qobject_cast<QComboBox*>(f->Widget)) {
    c->clear();
    for (int k = 0; k < count; ++k) c->addItem(To_Q(entries[k]));
    // Positions count from 1 for the program and from 0 in Qt: with three entries, selected 2
    // becomes index 1, while 0 or 4 becomes -1, no selection.
    c->setCurrentIndex(selected >= 1 && selected <= count ? selected - 1 : -1);
  } else if (auto* l = qobject_cast<QListWidget*>(f->Widget)) {
    l->clear();
    for (int k = 0; k < count; ++k) l->addItem(To_Q(entries[k]));
    l->setCurrentRow(selected >= 1 && selected <= count ? selected - 1 : -1);
  } else {
    Kit_Error(8, "field " + std::to_string(field) + " is no list");
  }
}

void WDialogPutOption(int field, int selected) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  QSignalBlocker block(f->Widget);
  if (auto* c = qobject_cast<QComboBox*>(f->Widget)) {
    c->setCurrentIndex(selected >= 1 && selected <= c->count() ? selected - 1 : -1);
  } else if (auto* l = qobject_cast<QListWidget*>(f->Widget)) {
    l->setCurrentRow(selected >= 1 && selected <= l->count() ? selected - 1 : -1);
  } else {
    Kit_Error(8, "field " + std::to_string(field) + " is no list");
  }
}

void WDialogGetMenu(int field, int& selected, std::string* text) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  if (auto* c = qobject_cast<QComboBox*>(f->Widget)) {
    // Qt's -1 for no selection becomes 0, matching what WDialogPutMenu and WDialogPutOption
    // accept.
    selected = c->currentIndex() + 1;
    if (text != nullptr) *text = From_Q(c->currentText());
  } else if (auto* l = qobject_cast<QListWidget*>(f->Widget)) {
    selected = l->currentRow() + 1;
    if (text != nullptr) *text = l->currentItem() != nullptr ? From_Q(l->currentItem()->text()) : std::string();
  } else {
    Kit_Error(8, "field " + std::to_string(field) + " is no list");
  }
}

void WDialogPutTrackbar(int field, int value) { WDialogPutInteger(field, value); }
void WDialogGetTrackbar(int field, int& value) { WDialogGetInteger(field, value); }

void WDialogRangeTrackbar(int field, int low, int high) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  if (auto* s = qobject_cast<QSlider*>(f->Widget)) {
    // A new range can move the slider's value, which would otherwise be reported as a change by
    // the user.
    QSignalBlocker block(s);
    s->setRange(low, high);
  }
}

void WDialogPutProgressBar(int field, int value) { WDialogPutInteger(field, value); }

void WDialogRangeProgressBar(int field, int low, int high) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  // Progress bars have no handler connected, so no blocking is needed.
  if (auto* p = qobject_cast<QProgressBar*>(f->Widget)) p->setRange(low, high);
}

void WDialogRangeInteger(int field, int low, int high) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  QSignalBlocker block(f->Widget);
  if (auto* s = qobject_cast<QSpinBox*>(f->Widget)) s->setRange(low, high);
  if (auto* s2 = qobject_cast<QSlider*>(f->Widget)) s2->setRange(low, high);
  // The limits are kept in the field as well, because a line edit has none of its own;
  // WDialogGetInteger tests typed text against them.
  f->Min = low;
  f->Max = high;
  f->Has_Range = true;
}

void WDialogRangeReal(int field, double low, double high) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  QSignalBlocker block(f->Widget);
  if (auto* s = qobject_cast<QDoubleSpinBox*>(f->Widget)) s->setRange(low, high);
  f->Min = low;
  f->Max = high;
  f->Has_Range = true;
}

void WDialogSpinnerStep(int field, double small_step, double large_step) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  (void)large_step;  // page steps are ten small steps in Qt's spinners
  // As when the spinner is built, a step below 1 is raised to 1 so that the arrows still work.
  if (auto* s = qobject_cast<QSpinBox*>(f->Widget)) s->setSingleStep(std::max(1, static_cast<int>(small_step)));
  if (auto* s2 = qobject_cast<QDoubleSpinBox*>(f->Widget)) s2->setSingleStep(small_step);
}

void WDialogFieldState(int field, int state) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  QWidget* w = f->Widget;
  const bool read_only = state == Read_Only;
  // A read-only field stays enabled, so it is not greyed out.
  w->setEnabled(state != Disabled);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setReadOnly(read_only);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setReadOnly(read_only);
  } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    s->setReadOnly(read_only);
  } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
    // Switched back, a grid starts editing on any trigger.
    t->setEditTriggers(read_only ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
  } else {
    // Buttons, boxes and lists shown but not taking input.
    w->setAttribute(Qt::WA_TransparentForMouseEvents, read_only);
    // Taking the focus away keeps the keyboard from changing what the mouse no longer can.
    w->setFocusPolicy(read_only ? Qt::NoFocus : Qt::StrongFocus);
  }
  w->setProperty("kit_read_only", read_only);
}

void WDialogColour(int field, int background, int foreground) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  // Starts from the present palette, so a negative background or foreground leaves that part of
  // the colours as it is.
  QPalette palette = f->Widget->palette();
  if (background >= 0) {
    // Three roles are set because kinds of widget paint from different ones: labels from Window,
    // edit fields and lists from Base, buttons from Button.
    palette.setColor(QPalette::Window, To_Colour(background));
    palette.setColor(QPalette::Base, To_Colour(background));
    palette.setColor(QPalette::Button, To_Colour(background));
    // A label does not paint its background by itself, so the new colour would not show without
    // this.
    f->Widget->setAutoFillBackground(true);
  }
  if (foreground >= 0) {
    palette.setColor(QPalette::WindowText, To_Colour(foreground));
    palette.setColor(QPalette::Text, To_Colour(foreground));
    palette.setColor(QPalette::ButtonText, To_Colour(foreground));
  }
  f->Widget->setPalette(palette);
}

void WDialogSetTab(int tab, int page) {
  Field* f = Find_Field(tab);
  if (f == nullptr) return;
  auto* tabs = qobject_cast<QTabWidget*>(f->Widget);
  if (tabs == nullptr) return;
  const auto& pages = f->Spec->Pages;
  for (std::size_t k = 0; k < pages.size(); ++k)
    if (pages[k] == page) {
      QSignalBlocker block(tabs);
      tabs->setCurrentIndex(static_cast<int>(k));
      // With the signals blocked the currentChanged handler does not run, so the remembered index
      // is set by hand; otherwise the next Tab_Changed would name the wrong page as the one left.
      tabs->setProperty("kit_page", static_cast<int>(k));
    }
}

void WDialogGetTab(int tab, int& page) {
  Field* f = Find_Field(tab);
  if (f == nullptr) return;
  auto* tabs = qobject_cast<QTabWidget*>(f->Widget);
  const int k = tabs != nullptr ? tabs->currentIndex() : -1;
  // The page is 0 when the field is no tab control or no tab is current.
  page = k >= 0 && k < static_cast<int>(f->Spec->Pages.size()) ? f->Spec->Pages[k] : 0;
}

void WDialogTabState(int tab, int page, int state) {
  Field* f = Find_Field(tab);
  if (f == nullptr) return;
  auto* tabs = qobject_cast<QTabWidget*>(f->Widget);
  const auto& pages = f->Spec->Pages;
  // State 0 greys the tab out and any other value enables it; a page not in the list changes
  // nothing.
  for (std::size_t k = 0; k < pages.size(); ++k)
    if (pages[k] == page && tabs != nullptr) tabs->setTabEnabled(static_cast<int>(k), state != 0);
}

void WDialogPutImage(int field, std::string_view file) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  auto* label = qobject_cast<QLabel*>(f->Widget);
  if (label == nullptr) return;
  // An empty name brings back the picture given in the dialog's table.
  const std::string name = file.empty() ? f->Spec->Picture : std::string(file);
  // The kit's own picture readers: BMP, PCX, PNG and JPEG.
  const QImage picture = name.empty() ? QImage() : Read_Picture(name);
  if (picture.isNull()) {
    label->clear();
    // A missing picture is an error only when the caller named the file; otherwise the label is
    // just cleared.
    if (!file.empty()) Kit_Error(9, "no picture file " + name);
    return;
  }
  label->setPixmap(QPixmap::fromImage(picture));
}

void Dialog_Put_Tree(int field, const std::vector<int>& parents, const std::vector<std::string>& texts) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  auto* tree = qobject_cast<QTreeWidget*>(f->Widget);
  if (tree == nullptr) return;
  QSignalBlocker block(tree);
  tree->clear();
  std::vector<QTreeWidgetItem*> items;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    // Parents are positions counted from 1 in the same list, and 0, or a list that is too short,
    // means the top level. With parents 0, 1, 1, 2, nodes 2 and 3 hang under node 1 and node 4
    // under node 2.
    const int parent = k < parents.size() ? parents[k] : 0;
    // A parent must come before its children, as only nodes already made can be found here; a
    // number pointing further on puts the node at the top level.
    QTreeWidgetItem* item = parent >= 1 && parent <= static_cast<int>(items.size())
                                ? new QTreeWidgetItem(items[parent - 1])
                                : new QTreeWidgetItem(tree);
    item->setText(0, To_Q(texts[k]));
    // The position is stored on the node because the tree's own indexes count within one parent;
    // Dialog_Get_Tree reads it back.
    item->setData(0, Qt::UserRole, static_cast<int>(k) + 1);
    items.push_back(item);
  }
  tree->expandAll();
}

void Dialog_Get_Tree(int field, int& selected) {
  Field* f = Find_Field(field);
  if (f == nullptr) return;
  auto* tree = qobject_cast<QTreeWidget*>(f->Widget);
  // Set before the tests, so a tree without a current node gives 0, a number that no node has.
  selected = 0;
  if (tree == nullptr || tree->currentItem() == nullptr) return;
  // Position in the order the nodes were put.
  selected = tree->currentItem()->data(0, Qt::UserRole).toInt();
}

}  // namespace kit
