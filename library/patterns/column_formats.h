// The column-oriented pattern files: XY-sigma files (with the "XYDATA" header, plain columns and
// G(r) files) with their writer, and the free-format .dat files (and their .MDI variant).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace quellix::patterns {

// Reads an XY-sigma file from the open unit; `gr` selects the G(r) layout; `header`, when
// given, receives the header lines, each followed by a NUL character.
void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& pattern, bool gr = false, std::string* header = nullptr);

// Writes the pattern as an XY-sigma file; `excluded` (one flag per point) leaves points out,
// x_from and x_to bound the window written.
void Write_Pattern_XYS(std::string_view file_name, const Diffraction_Pattern& pattern,
                       std::span<const bool> excluded = {}, std::optional<float> x_from = std::nullopt,
                       std::optional<float> x_to = std::nullopt);

// Reads a free-format file; `extension` is the upper-cased extension with its point (".MDI"
// selects the .MDI layout).
void Read_Pattern_Free(int unit, Diffraction_Pattern& pattern, std::string_view extension = {});

}  // namespace quellix::patterns
