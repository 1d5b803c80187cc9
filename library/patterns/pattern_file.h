// Pattern files read by mode word: the one entry that opens a file of any supported format,
// hands it to the format's reader and labels the record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace quellix::patterns {

// Reads the pattern file `path` into `pattern` by the mode word (its first 12 characters, any
// case; absent: "DEFAULT", the free format). Mode words: CIF; KB7, KL7; NLS; PB5; KA7, KC7, PA5,
// PC5; KA7OLD, KC7OLD, OLDKA7, OLDKC7; DMC, HRPT; SOCABIM; XYSIGMA; GSAS; GSASTOFn; PANALYTICAL;
// TIMEVARIABLE; anything else the free format. `header`, when given, receives the header lines
// of an XY-sigma file. With `sigma_as_deviation` a pattern whose sigma holds variances gets
// their square roots (sigma_is_variance then false). Outcome in Pattern_Error.
void Read_Pattern_File(std::string_view path, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> mode = std::nullopt, std::string* header = nullptr,
                       bool sigma_as_deviation = false);

// The path split at its last separator ("\" or "/"): the name after it and the directory up to
// and including it (".\" when the path has none).
void Split_Pattern_Path(std::string_view path, std::string& file_name, std::string& file_dir);

}  // namespace quellix::patterns
