// The unit on which a structure-file writer that takes a file name writes its file.
#pragma once

#include <string_view>

namespace quellix::structures {

// Connects the named file for writing (created or overwritten, positioned at its start) and
// returns its unit: the unit the file is already connected to (closed and opened again), else
// unit 61, else the first free unit. -1 when the file cannot be opened.
int Open_Structure_Output(std::string_view file_name);

}  // namespace quellix::structures
