// The updated keyword file: the input's lines with the refined values of the model.
#pragma once

#include <optional>
#include <string_view>

namespace pelgrin {

// Writes the keyword file `name` from the input lines and the current model: every input line
// once, in its own block, the lines that carry refined values rewritten, each phase's structure
// through the library writer (its unit cell, not the super-cell); "! => Current Chi2: " only when
// chi2 is given. A file that cannot be created ends the run.
void Write_Updated_XTD_File(std::string_view name, std::optional<float> chi2 = std::nullopt);

}  // namespace pelgrin
