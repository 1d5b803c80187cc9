// Single-crystal numor files: the readers of KE7, KF7, KH7 and KJ7 and the entry point that
// picks one by the instrument name.
//
// All four take the same header from the first R, A, I and F blocks and one frame per "S"
// marker: a real block of time, monitor, total counts and angles and an integer block of
// counts. KJ7 files hold many large frames: its reader holds the header and one frame at a
// time, reads only the frames asked for, and keeps the file open between calls for the same
// file (one file at a time: a call for another file closes it).
#pragma once

#include <string>
#include <vector>

#include "instrument/numor_records.h"

namespace quellix::instrument {

void Read_Numor_KE7(const std::string& file_name, SXTAL_Numor_Type& num);
void Read_Numor_KF7(const std::string& file_name, SXTAL_Numor_Type& num);
void Read_Numor_KH7(const std::string& file_name, SXTAL_Numor_Type& num);
// Frames: the frame numbers to read (from 1; a number outside the file's frames is skipped), all
// when absent. A second call for the file last read keeps its header.
void Read_Numor_KJ7(const std::string& file_name, SXTAL_Numor_Type& num, const std::vector<int>* frames = nullptr);
// Closes the file the KJ7 reader keeps open.
void Close_Numor_KJ7();

// Reads the file with the reader of the instrument (its first four characters, any case); a
// ".Z" file is refused. The record is reset by the reader (KJ7 keeps the header of its file).
void Read_SXTAL_Numor(const std::string& filename, const std::string& instrument, SXTAL_Numor_Type& num,
                      const bool* header_only = nullptr, const std::vector<int>* frames = nullptr);

}  // namespace quellix::instrument
