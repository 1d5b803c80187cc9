#include "pattern_cell.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_readers.h"

namespace tarnvale::editor {

void Store_Pattern_Cell(int ph, int p, const std::array<float, 6>& cell) {
  namespace mt = quellix::metrics;
  const int phase = std::clamp(ph, 1, PCR_Max_Phases);
  const int pattern = std::clamp(p, 1, PCR_Max_Patterns);
  PCR_Phase_Type& f = PCR_Phases[phase];
  bool same = true;
  for (int k = 1; k <= 6; ++k)
    same =
        same && std::bit_cast<std::uint32_t>(f.Cell_Pattern(k, pattern)) == std::bit_cast<std::uint32_t>(cell[k - 1]);
  if (same) return;
  // The reader's own storing, on its working cell, so that the model holds what a reading of the
  // written file gives. The reader also keeps the first cell it builds for the phase; the editor
  // leaves that as read.
  for (int k = 1; k <= 6; ++k) Work_Cell.Cell[k] = cell[k - 1];
  const mt::Cell_Type phase_cell = f.Phase_Cell;
  const bool phase_cell_set = f.Phase_Cell_Set;
  mt::Reset_Metrics_Error();
  if (!Set_Pattern_Cell(phase, pattern)) {
    // No lattice: the cell as typed (tied), the slots as they were.
    mt::Reset_Metrics_Error();
    for (int k = 1; k <= 6; ++k) f.Cell_Pattern(k, pattern) = Work_Cell.Cell[k];
  }
  f.Phase_Cell = phase_cell;
  f.Phase_Cell_Set = phase_cell_set;
}

}  // namespace tarnvale::editor
