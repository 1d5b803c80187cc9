// Grid controls: cells made by their column kinds, cell values of every kind, whole columns,
// per-cell colours and states, and the field-changed events of cell moves and edits.
#include "grids.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "kit_state.h"

namespace kit {

using namespace detail;

namespace detail {

namespace {
QTableWidget* Table_Of(const Field& grid) { return qobject_cast<QTableWidget*>(grid.Widget); }

// The grid's field record again (widgets outlive no record, but lambdas keep only numbers).
const Field* Grid_Field(int dialog, int grid) {
  Dialog_Record* d = Find_Dialog(dialog);
  if (d == nullptr) return nullptr;
  auto it = d->Fields.find(grid);
  return it == d->Fields.end() ? nullptr : &it->second;
}

struct Edit_Template {
  QString Hint;
  int Length = 0;
};

// The hint and the length limit of a one-line edit template dialog (blank and 0 when none).
Edit_Template Template_Of(int id) {
  Edit_Template t;
  if (id == 0) return t;
  auto table = State().Dialog_Tables.find(id);
  if (table == State().Dialog_Tables.end()) return t;
  bool hint = false, length = false;
  for (const Control& c : table->second.Controls) {
    if (!hint && c.Kind == Control_Kind::Label) {
      t.Hint = To_Q(c.Caption);
      hint = true;
    } else if (!length && c.Kind == Control_Kind::String) {
      if (c.Max > 0 && c.Max < 1e6) t.Length = static_cast<int>(c.Max);
      length = true;
    }
  }
  return t;
}

// The cell editor of a templated column: a line with the hint as placeholder and the length limit.
class Template_Delegate : public QStyledItemDelegate {
 public:
  Template_Delegate(Edit_Template t, QObject* parent) : QStyledItemDelegate(parent), Template(std::move(t)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* line = new QLineEdit(parent);
    line->setPlaceholderText(Template.Hint);
    if (Template.Length > 0) line->setMaxLength(Template.Length);
    return line;
  }

 private:
  Edit_Template Template;
};

void Cell_Event(int dialog, int grid, int column, int row) {
  if (const Field* f = Grid_Field(dialog, grid))
    Field_Changed_Event(*f, Pack_Grid_Cell(column, row), Pack_Grid_Cell(column, row));
}
}  // namespace

void Set_Grid_Column_Width(QTableWidget* table, int column, int width) {
  table->setColumnWidth(column, std::max(width, table->horizontalHeader()->sectionSizeHint(column)));
}

void Setup_Grid_Rows(Field& grid, int rows) {
  QTableWidget* table = Table_Of(grid);
  if (table == nullptr) return;
  QSignalBlocker block(table);
  const int before = table->rowCount();
  table->setRowCount(std::max(0, rows));
  const auto& columns = grid.Spec->Columns;
  const int dialog = grid.Dialog, id = grid.Id;
  for (int r = before; r < rows; ++r) {
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
      const Grid_Column& col = columns[c];
      const int column = c + 1, row = r + 1;
      switch (col.Kind) {
        case Cell_Kind::Check_Box: {
          auto* item = new QTableWidgetItem();
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
          item->setCheckState(Qt::Unchecked);
          table->setItem(r, c, item);
          break;
        }
        case Cell_Kind::Option_List: {
          auto* combo = new QComboBox();
          for (const std::string& o : col.Options) combo->addItem(To_Q(o));
          QObject::connect(combo, &QComboBox::activated,
                           [dialog, id, column, row](int) { Cell_Event(dialog, id, column, row); });
          table->setCellWidget(r, c, combo);
          break;
        }
        case Cell_Kind::Integer_Spinner: {
          auto* spin = new QSpinBox();
          spin->setRange(col.Min, col.Max);
          QObject::connect(spin, &QSpinBox::valueChanged,
                           [dialog, id, column, row](int) { Cell_Event(dialog, id, column, row); });
          table->setCellWidget(r, c, spin);
          break;
        }
        default: {
          auto* item = new QTableWidgetItem();
          Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
          if (!col.Read_Only) flags |= Qt::ItemIsEditable;
          item->setFlags(flags);
          if (col.Template != 0) item->setToolTip(Template_Of(col.Template).Hint);
          table->setItem(r, c, item);
        }
      }
    }
  }
}

int Grid_Cell_Length(int dialog, int grid, int column) {
  const Field* f = Grid_Field(dialog, grid);
  if (f == nullptr || column < 1 || column > static_cast<int>(f->Spec->Columns.size())) return 0;
  return Template_Of(f->Spec->Columns[column - 1].Template).Length;
}

void Connect_Grid(Field& grid) {
  QTableWidget* table = Table_Of(grid);
  if (table == nullptr) return;
  const auto& columns = grid.Spec->Columns;
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (columns[c].Template != 0 && columns[c].Kind == Cell_Kind::String)
      table->setItemDelegateForColumn(static_cast<int>(c),
                                      new Template_Delegate(Template_Of(columns[c].Template), table));
  const int dialog = grid.Dialog, id = grid.Id;
  QObject::connect(table, &QTableWidget::itemChanged, [dialog, id](QTableWidgetItem* item) {
    Cell_Event(dialog, id, item->column() + 1, item->row() + 1);
  });
  QObject::connect(
      table, &QTableWidget::currentCellChanged, [dialog, id](int row, int column, int old_row, int old_column) {
        const Field* f = Grid_Field(dialog, id);
        if (f == nullptr || old_row < 0 || old_column < 0 || row < 0 || column < 0) return;
        if (row == old_row && column == old_column) return;
        Field_Changed_Event(*f, Pack_Grid_Cell(old_column + 1, old_row + 1), Pack_Grid_Cell(column + 1, row + 1));
      });
}

}  // namespace detail

namespace {

QTableWidget* Grid(int grid) {
  Field* f = Find_Field(grid);
  if (f == nullptr) return nullptr;
  auto* table = qobject_cast<QTableWidget*>(f->Widget);
  if (table == nullptr) Kit_Error(8, "field " + std::to_string(grid) + " is no grid");
  return table;
}

bool In_Range(QTableWidget* t, int grid, int column, int row) {
  if (t == nullptr) return false;
  if (column < 1 || column > t->columnCount() || row < 1 || row > t->rowCount()) {
    Kit_Error(10,
              "grid " + std::to_string(grid) + " has no cell " + std::to_string(column) + "," + std::to_string(row));
    return false;
  }
  return true;
}

QTableWidgetItem* Item(QTableWidget* t, int column, int row) {
  QTableWidgetItem* item = t->item(row - 1, column - 1);
  if (item == nullptr) {
    item = new QTableWidgetItem();
    t->setItem(row - 1, column - 1, item);
  }
  return item;
}

std::string Cell_Text(QTableWidget* t, int column, int row) {
  if (auto* combo = qobject_cast<QComboBox*>(t->cellWidget(row - 1, column - 1))) return From_Q(combo->currentText());
  if (auto* spin = qobject_cast<QSpinBox*>(t->cellWidget(row - 1, column - 1))) return std::to_string(spin->value());
  const QTableWidgetItem* item = t->item(row - 1, column - 1);
  return item != nullptr ? From_Q(item->text()) : std::string();
}

const std::string& Column_Format(int grid, int column) {
  static const std::string none;
  Field* f = Find_Field(grid);
  if (f == nullptr || column < 1 || column > static_cast<int>(f->Spec->Columns.size())) return none;
  return f->Spec->Columns[column - 1].Format;
}

}  // namespace

void WGridRows(int grid, int rows) {
  Field* f = Find_Field(grid);
  if (f == nullptr || qobject_cast<QTableWidget*>(f->Widget) == nullptr) return;
  Setup_Grid_Rows(*f, rows);
}

int Grid_Rows(int grid) {
  QTableWidget* t = Grid(grid);
  return t != nullptr ? t->rowCount() : 0;
}

void WGridColumns(int grid, int columns, const std::vector<Cell_Kind>& kinds) {
  Field* f = Find_Field(grid);
  QTableWidget* t = Grid(grid);
  Dialog_Record* d = f != nullptr ? Find_Dialog(f->Dialog) : nullptr;
  if (t == nullptr || d == nullptr || columns < 0) return;
  // The field's columns are those of the loaded dialog's own copy of its resource.
  Control* spec = nullptr;
  for (Control& c : d->Resource.Controls)
    if (&c == f->Spec) spec = &c;
  if (spec == nullptr) return;
  std::vector<QString> labels;
  for (int c = 0; c < std::min(columns, t->columnCount()); ++c) {
    const QTableWidgetItem* h = t->horizontalHeaderItem(c);
    labels.push_back(h != nullptr ? h->text() : QString());
  }
  const int rows = t->rowCount();
  std::vector<QString> row_labels;
  for (int r = 0; r < rows; ++r) {
    const QTableWidgetItem* h = t->verticalHeaderItem(r);
    row_labels.push_back(h != nullptr ? h->text() : QString::number(r + 1));
  }
  {
    QSignalBlocker block(t);
    t->setRowCount(0);
  }
  spec->Columns.resize(columns);
  for (int c = 0; c < columns; ++c) {
    Grid_Column& g = spec->Columns[c];
    const Cell_Kind kind = c < static_cast<int>(kinds.size()) ? kinds[c] : Cell_Kind::String;
    if (g.Kind != kind || c >= static_cast<int>(labels.size())) g = Grid_Column{};
    g.Kind = kind;
  }
  t->setColumnCount(columns);
  for (int c = 0; c < columns; ++c) {
    t->setHorizontalHeaderItem(c, new QTableWidgetItem(c < static_cast<int>(labels.size()) ? labels[c] : QString()));
    Set_Grid_Column_Width(t, c, spec->Columns[c].Width);
  }
  Setup_Grid_Rows(*f, rows);
  for (int r = 0; r < rows; ++r) t->setVerticalHeaderItem(r, new QTableWidgetItem(row_labels[r]));
}

void WGridLabelRow(int grid, int row, std::string_view label) {
  QTableWidget* t = Grid(grid);
  if (t == nullptr || row < 1 || row > t->rowCount()) return;
  t->setVerticalHeaderItem(row - 1, new QTableWidgetItem(To_Q(std::string(label))));
}

void WGridLabelColumn(int grid, int column, std::string_view label) {
  QTableWidget* t = Grid(grid);
  if (t == nullptr || column < 1 || column > t->columnCount()) return;
  t->setHorizontalHeaderItem(column - 1, new QTableWidgetItem(To_Q(std::string(label))));
  if (t->columnWidth(column - 1) < t->horizontalHeader()->sectionSizeHint(column - 1))
    Set_Grid_Column_Width(t, column - 1, t->columnWidth(column - 1));
}

void WGridPutCellString(int grid, int column, int row, std::string_view text) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  QSignalBlocker block(t);
  if (auto* combo = qobject_cast<QComboBox*>(t->cellWidget(row - 1, column - 1))) {
    QSignalBlocker b2(combo);
    combo->setCurrentIndex(combo->findText(To_Q(std::string(text))));
    return;
  }
  Item(t, column, row)->setText(To_Q(std::string(text)));
}

void WGridGetCellString(int grid, int column, int row, std::string& text) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  text = Cell_Text(t, column, row);
}

void WGridPutCellInteger(int grid, int column, int row, int value) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  if (auto* spin = qobject_cast<QSpinBox*>(t->cellWidget(row - 1, column - 1))) {
    QSignalBlocker block(spin);
    spin->setValue(value);
    return;
  }
  WGridPutCellString(grid, column, row, std::to_string(value));
}

void WGridGetCellInteger(int grid, int column, int row, int& value) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  int v = 0;
  if (!Parse_Integer(Cell_Text(t, column, row), v)) {
    State().Field_Error = 1;
    return;
  }
  value = v;
}

void WGridPutCellReal(int grid, int column, int row, double value, std::string_view format) {
  const std::string fmt = format.empty() ? Column_Format(grid, column) : std::string(format);
  WGridPutCellString(grid, column, row, Real_Text(value, fmt));
}

void WGridGetCellReal(int grid, int column, int row, double& value) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  double v = 0;
  if (!Parse_Real(Cell_Text(t, column, row), v)) {
    State().Field_Error = 1;
    return;
  }
  value = v;
}

void WGridGetCellReal(int grid, int column, int row, float& value) {
  double v = value;
  WGridGetCellReal(grid, column, row, v);
  value = static_cast<float>(v);
}

void WGridPutCellCheckBox(int grid, int column, int row, int state) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  QSignalBlocker block(t);
  Item(t, column, row)->setCheckState(state != 0 ? Qt::Checked : Qt::Unchecked);
}

void WGridGetCellCheckBox(int grid, int column, int row, int& state) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  const QTableWidgetItem* item = t->item(row - 1, column - 1);
  state = item != nullptr && item->checkState() == Qt::Checked ? 1 : 0;
}

void WGridPutCellOption(int grid, int column, int row, int selected) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  if (auto* combo = qobject_cast<QComboBox*>(t->cellWidget(row - 1, column - 1))) {
    QSignalBlocker block(combo);
    combo->setCurrentIndex(selected >= 1 && selected <= combo->count() ? selected - 1 : -1);
  }
}

void WGridGetCellOption(int grid, int column, int row, int& selected) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  if (auto* combo = qobject_cast<QComboBox*>(t->cellWidget(row - 1, column - 1))) selected = combo->currentIndex() + 1;
}

void WGridClearCell(int grid, int column, int row) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  QSignalBlocker block(t);
  if (QTableWidgetItem* item = t->item(row - 1, column - 1)) item->setText(QString());
}

bool Grid_Cell_Has_Value(int grid, int column, int row) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return false;
  return !QString::fromStdString(Cell_Text(t, column, row)).trimmed().isEmpty();
}

void WGridPutString(int grid, int column, const std::vector<std::string>& texts, int n) {
  for (int r = 1; r <= n && r <= static_cast<int>(texts.size()); ++r) WGridPutCellString(grid, column, r, texts[r - 1]);
}

void WGridGetString(int grid, int column, std::vector<std::string>& texts, int n) {
  texts.resize(std::max<int>(n, static_cast<int>(texts.size())));
  for (int r = 1; r <= n; ++r) WGridGetCellString(grid, column, r, texts[r - 1]);
}

void WGridPutReal(int grid, int column, const std::vector<double>& values, int n, std::string_view format) {
  for (int r = 1; r <= n && r <= static_cast<int>(values.size()); ++r)
    WGridPutCellReal(grid, column, r, values[r - 1], format);
}

void WGridGetReal(int grid, int column, std::vector<float>& values, int n) {
  values.resize(std::max<int>(n, static_cast<int>(values.size())));
  for (int r = 1; r <= n; ++r) WGridGetCellReal(grid, column, r, values[r - 1]);
}

void WGridPutInteger(int grid, int column, const std::vector<int>& values, int n) {
  for (int r = 1; r <= n && r <= static_cast<int>(values.size()); ++r)
    WGridPutCellInteger(grid, column, r, values[r - 1]);
}

void WGridGetInteger(int grid, int column, std::vector<int>& values, int n) {
  values.resize(std::max<int>(n, static_cast<int>(values.size())));
  for (int r = 1; r <= n; ++r) WGridGetCellInteger(grid, column, r, values[r - 1]);
}

void WGridPutCheckBox(int grid, int column, const std::vector<int>& states, int n) {
  for (int r = 1; r <= n && r <= static_cast<int>(states.size()); ++r)
    WGridPutCellCheckBox(grid, column, r, states[r - 1]);
}

void WGridGetCheckBox(int grid, int column, std::vector<int>& states, int n) {
  states.resize(std::max<int>(n, static_cast<int>(states.size())));
  for (int r = 1; r <= n; ++r) WGridGetCellCheckBox(grid, column, r, states[r - 1]);
}

void WGridStateCell(int grid, int column, int row, int state) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  QSignalBlocker block(t);
  if (QWidget* w = t->cellWidget(row - 1, column - 1)) {
    w->setEnabled(state != Disabled);
    w->setAttribute(Qt::WA_TransparentForMouseEvents, state == Read_Only);
    return;
  }
  QTableWidgetItem* item = Item(t, column, row);
  const bool check = (item->flags() & Qt::ItemIsUserCheckable) || item->data(Qt::CheckStateRole).isValid();
  Qt::ItemFlags flags = Qt::ItemIsSelectable;
  if (state != Disabled) flags |= Qt::ItemIsEnabled;
  if (state == Enabled) flags |= check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  item->setFlags(flags);
  item->setData(Qt::UserRole + 1, state);
}

void WGridState(int grid, int column, int state) {
  QTableWidget* t = Grid(grid);
  if (t == nullptr || column < 1 || column > t->columnCount()) return;
  for (int r = 1; r <= t->rowCount(); ++r) WGridStateCell(grid, column, r, state);
}

void WGridColourCell(int grid, int column, int row, int foreground, int background) {
  QTableWidget* t = Grid(grid);
  if (!In_Range(t, grid, column, row)) return;
  QSignalBlocker block(t);
  QTableWidgetItem* item = Item(t, column, row);
  if (foreground >= 0) item->setForeground(To_Colour(foreground));
  if (background >= 0) item->setBackground(To_Colour(background));
}

}  // namespace kit
