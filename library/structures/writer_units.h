// The unit a structure-file writer writes its file on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellix::structures {

// Opens the file to be created or overwritten: on the unit it is already connected to (that
// connection is closed first), else on unit 61, else, when 61 holds another file, on a free
// unit. Returns the unit, or -1 when the file cannot be opened (status in *status).
int Open_Writer_Unit(std::string_view file_name, int* status = nullptr);

// Writes the lines on the unit and closes it; the I/O status of the first failure, else 0.
int Write_Lines_And_Close(int unit, const std::vector<std::string>& lines);

}  // namespace quellix::structures
