// The Fourier control file (.inp) as the graphic program reads and writes it.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "lunmaris_state.h"

namespace lunmaris {

// Reads the open control file from its first line into Input (the title and the atoms change
// only when the file holds such lines). Sets State.Error_Flag when a line cannot be read or does
// not fit its directive; the lines before it stay read.
void Read_Fourier_Input(std::istream& in);

// The lines of the control file for Input, names relative to `directory` (the control file's).
// False, with the reason in `message`, when the file could not be run as written: a column
// layout with gaps or shared columns, or a line longer than the 80 characters fourier reads.
bool Fourier_Input_Lines(const std::string& directory, std::vector<std::string>& lines, std::string& message);

// Asks for the file name (proposing one by State.Input_Kind), asks for the reflection file when
// none is named, and writes the whole input. State.Inp_File holds the chosen name.
void Write_Fourier_Input();

// The column words of the form line ("h k l fo fc phase" when no column is set).
std::string Column_Words(const std::array<int, 9>& column_pos);

}  // namespace lunmaris
