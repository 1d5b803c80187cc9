// Numbered file units: sequential text records, one-record backspace and little-endian
// unformatted stream records, as the library's readers and writers use them.
//
// Units 1 to 499 are the ones routines pick with Get_Free_Logical_Unit; unit 5 is standard
// input and unit 6 standard output, both connected from program start. Every call returns an
// I/O status: 0 success, -1 end of file, a positive number for any other failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quellix::system {

inline constexpr int Standard_Input_Unit = 5;
inline constexpr int Standard_Output_Unit = 6;

// Status codes other than 0 and -1 (End_Of_File).
inline constexpr int IO_End_Of_File = -1;
inline constexpr int IO_Not_Connected = 1;
inline constexpr int IO_Already_Connected = 2;
inline constexpr int IO_Open_Failed = 3;
inline constexpr int IO_File_Exists = 4;      // status "new" on an existing file
inline constexpr int IO_File_Missing = 5;     // status "old" on a missing file
inline constexpr int IO_Read_Failed = 6;
inline constexpr int IO_Write_Failed = 7;
inline constexpr int IO_Wrong_Access = 8;     // e.g. a text read on an unformatted unit
inline constexpr int IO_Bad_Unit = 9;         // unit number outside 0..9999

enum class File_Status { Old, New, Replace, Unknown, Scratch };
enum class File_Action { Read, Write, Read_Write };
enum class File_Position { Rewind, Append };
enum class File_Form { Formatted, Unformatted };

struct Open_Options {
  File_Status status = File_Status::Unknown;
  File_Action action = File_Action::Read_Write;
  File_Position position = File_Position::Rewind;
  File_Form form = File_Form::Formatted;
};

// Opens `path` (Windows separators are accepted) on `unit`.
int Open_Unit(int unit, std::string_view path, const Open_Options& options = {});
// Closes a unit; with delete_file the file is removed afterwards. Closing an unconnected unit is 0.
int Close_Unit(int unit, bool delete_file = false);
bool Is_Unit_Connected(int unit);
// The path a unit was opened with (empty when not connected or a standard unit).
std::string Unit_File_Name(int unit);
// True when a file (not a directory) exists at `path`.
bool File_Exists(std::string_view path);

// Reads the next text record (line) without its end of line; a trailing carriage return of a
// Windows file is dropped.
int Read_Record(int unit, std::string& record);
// Writes one text record followed by an end of line.
int Write_Record(int unit, std::string_view record);
// Steps back one record: the next Read_Record returns the record last read again.
int Backspace_Unit(int unit);
int Rewind_Unit(int unit);
int Flush_Unit(int unit);

// Unformatted stream access: raw bytes at the current position; binary_layout.h packs
// little-endian values into such byte blocks.
// `got`, when given, receives the number of bytes read (less than count at the end of the file).
int Read_Bytes(int unit, void* buffer, std::size_t count, std::size_t* got = nullptr);
int Write_Bytes(int unit, const void* buffer, std::size_t count);

// Closes every unit but the standard ones (end of run, tests).
void Close_All_Units();

}  // namespace quellix::system
