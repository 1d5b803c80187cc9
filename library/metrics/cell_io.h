// The metric report of a cell and its 297-byte binary block.
#pragma once

#include "metrics/cell.h"

namespace quellix::metrics {

// Writes the metric report to a unit (standard output when none is given).
void Write_Cell_Info(const Cell_Type& cell, const int* unit = nullptr);

// Writes the cell block (little-endian binary32 values, matrices column by column, then the
// frame letter) on an unformatted unit.
void Write_Cell_Binary(const Cell_Type& cell, int unit);
// Reads the block back; ok is false when the file ends or fails inside it (the fields read
// before that keep their new values). The auxiliary triples are not part of the block.
void Read_Cell_Binary(Cell_Type& cell, int unit, bool& ok);

}  // namespace quellix::metrics
