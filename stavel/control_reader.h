// The whole control-file read and the copy of the model into the engine.
#pragma once

#include <string>
#include <string_view>

namespace stavel {

// Resets the model, reads the file, its sections in their order and decodes the codes; false
// after the first failure (the reader's message, when it has one, after " => " on the screen).
// A fitting run (local optimizer or least squares) also reads its EXPERIMENTAL section.
bool Read_Control_File(std::string_view file_name);

// The same on the lines already held (Set_Control_Lines or Load_Control_Lines).
bool Read_Control_Lines();

// The title, the sections in their order and the codes, on lines whose sections were found.
bool Read_Sections();

// Copies the model into the engine's variables (positions stay fractional).
void Model_To_Engine();

// name_in up to its last "." (all of it without one) followed by the smallest free number
// and ext; with overwrite, the stem and ext alone. False when 999 numbered names exist.
bool Make_Unique_File_Name(std::string_view name_in, std::string& name_out, std::string_view ext,
                           bool overwrite = false);

}  // namespace stavel
