// Numbered file units: sequential text records, one-record backspace and little-endian
// unformatted stream records, as the library's readers and writers use them.
//
// Units 1 to 499 are the ones routines pick with Get_Free_Logical_Unit; unit 5 is standard
// input and unit 6 standard output, both connected from program start. Every call returns an
// I/O status: 0 success, -1 end of file, a positive number for any other failure.
//
// A failed write, flush or close of a file is never lost: the unit remembers its first failure,
// Close_Unit reports it, and the file joins the process's list of Write_Failures, which a program
// reads at its end (Finish_Output_Files) to name every output it could not write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::system {

inline constexpr int Standard_Input_Unit = 5;
inline constexpr int Standard_Output_Unit = 6;

// Status codes other than 0 and -1 (End_Of_File).
inline constexpr int IO_End_Of_File = -1;
inline constexpr int IO_Not_Connected = 1;
inline constexpr int IO_Already_Connected = 2;
inline constexpr int IO_Open_Failed = 3;
inline constexpr int IO_File_Exists = 4;   // status "new" on an existing file
inline constexpr int IO_File_Missing = 5;  // status "old" on a missing file
inline constexpr int IO_Read_Failed = 6;
inline constexpr int IO_Write_Failed = 7;
inline constexpr int IO_Wrong_Access = 8;      // e.g. a text read on an unformatted unit
inline constexpr int IO_Bad_Unit = 9;          // unit number outside 0..9999
inline constexpr int IO_Record_Too_Long = 10;  // a text record longer than Max_Record_Length

// The longest text record Read_Record takes. A longer line (a file without line ends, a binary
// file, a device that never ends) is refused with IO_Record_Too_Long after that many characters
// instead of being read into memory whole; the unit then reads no further than that line.
inline constexpr std::size_t Max_Record_Length = std::size_t{1} << 20;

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
// Why the last Open_Unit of this thread that failed could not open its file: the system's text
// of the error ("Permission denied", "No such file or directory", "Is a directory"), or the
// unit's own reason ("unit already connected").
std::string Open_Failure_Reason();
// Closes a unit; with delete_file the file is removed afterwards. Closing an unconnected unit is 0.
int Close_Unit(int unit, bool delete_file = false);
bool Is_Unit_Connected(int unit);
// The path a unit was opened with (empty when not connected or a standard unit).
std::string Unit_File_Name(int unit);
// True when a file (not a directory) exists at `path`.
bool File_Exists(std::string_view path);

// Reads the next text record (line) without its end of line; a trailing carriage return of a
// Windows file is dropped. A line longer than Max_Record_Length gives IO_Record_Too_Long (the
// record then holds its first Max_Record_Length characters), and so does every later read of
// the unit until it is rewound or stepped back.
int Read_Record(int unit, std::string& record);
// The line number of the record last read on a unit (its first line is 1; 0 before the first
// read and after a rewind), an over-long record counted too; a backspace steps it back.
int Unit_Line_Number(int unit);
// How many records follow the one last read on a unit, counted up to `limit`, without moving
// the unit: a reader checks a count a file gives (atoms, lines of a block) against the lines that
// are left before it allocates for them. A stream that cannot be positioned (standard input, a
// pipe) gives `limit`; a unit that cannot be read gives 0.
long long Unit_Records_Left(int unit, long long limit);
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

// Closes every unit but the standard ones (end of run, tests); failed closes join
// Write_Failures.
void Close_All_Units();
// Flushes every unit open for writing (the standard output too), so that a failure still held
// in a buffer joins Write_Failures; IO_Write_Failed when one of them failed.
int Flush_All_Units();

// A short text for an I/O status ("end of file", "line longer than 1048576 characters", ...).
std::string IO_Status_Text(int status);

// ---- failed writes

// A file whose write, flush or close failed, with the reason (the system's text of the error).
struct Write_Failure {
  std::string path;
  std::string reason;
};

// The reason of the first failed write, flush or close of the file on a unit since it was
// opened; empty while every write succeeded (and for an unconnected unit).
std::string Unit_Write_Error(int unit);
// The files of this process whose writing failed, in the order of their first failure, each
// once: units' files (at their first failure) and those given to Report_Write_Failure.
const std::vector<Write_Failure>& Write_Failures();
void Clear_Write_Failures();
// Adds a file written otherwise than on a unit (a stream, a file copy); error_number is the
// errno value of the failure (0: no reason known).
void Report_Write_Failure(std::string_view path, int error_number);
// " => Error writing file: <path> (<reason>)".
std::string Write_Failure_Line(const Write_Failure& failure);
// How many entries of Write_Failures the program has already named to its user: a program that
// shows failures itself moves the mark on, so that none is named twice.
inline std::size_t Write_Failures_Named = 0;

// The end of a program's output: closes every unit, writes on standard error the line of each
// failed file not yet named (from Write_Failures_Named on) and returns `status`, or
// `failed_status` when status is 0 and a write failed.
int Finish_Output_Files(int status, int failed_status = 1);

}  // namespace quellix::system
