// Grid controls of the current dialog: rows and labels, cells of text, integers, reals, check
// boxes, option lists and integer spinners, per-cell colours and states, whole-column I/O.
// Columns and rows are numbered from 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resources.h"

namespace kit {

void WGridRows(int grid, int rows);
int Grid_Rows(int grid);
void WGridLabelRow(int grid, int row, std::string_view label);
void WGridLabelColumn(int grid, int column, std::string_view label);
// Gives a grid that many columns, column c of the kind kinds[c - 1] (a text column past the list);
// the rows stay, their cells come empty and the new columns unlabelled.
void WGridColumns(int grid, int columns, const std::vector<Cell_Kind>& kinds);

void WGridPutCellString(int grid, int column, int row, std::string_view text);
void WGridGetCellString(int grid, int column, int row, std::string& text);
void WGridPutCellInteger(int grid, int column, int row, int value);
void WGridGetCellInteger(int grid, int column, int row, int& value);
void WGridPutCellReal(int grid, int column, int row, double value, std::string_view format = "");
void WGridGetCellReal(int grid, int column, int row, float& value);
void WGridGetCellReal(int grid, int column, int row, double& value);
void WGridPutCellCheckBox(int grid, int column, int row, int state);
void WGridGetCellCheckBox(int grid, int column, int row, int& state);
// Option-list cells: the selected entry from 1.
void WGridPutCellOption(int grid, int column, int row, int selected);
void WGridGetCellOption(int grid, int column, int row, int& selected);
// Blanks a cell; tells whether a cell holds a value (text or number).
void WGridClearCell(int grid, int column, int row);
bool Grid_Cell_Has_Value(int grid, int column, int row);

// Whole columns, row 1 first; n rows are written or read.
void WGridPutString(int grid, int column, const std::vector<std::string>& texts, int n);
void WGridGetString(int grid, int column, std::vector<std::string>& texts, int n);
void WGridPutReal(int grid, int column, const std::vector<double>& values, int n, std::string_view format = "");
void WGridGetReal(int grid, int column, std::vector<float>& values, int n);
void WGridPutInteger(int grid, int column, const std::vector<int>& values, int n);
void WGridGetInteger(int grid, int column, std::vector<int>& values, int n);
void WGridPutCheckBox(int grid, int column, const std::vector<int>& states, int n);
void WGridGetCheckBox(int grid, int column, std::vector<int>& states, int n);

// States Disabled (0), Enabled (1) and Read_Only (2) of a column or of one cell.
void WGridState(int grid, int column, int state);
void WGridStateCell(int grid, int column, int row, int state);
// Text and background colours of one cell (packed R + 256 G + 65536 B; -1 keeps the default).
void WGridColourCell(int grid, int column, int row, int foreground, int background = -1);

}  // namespace kit
