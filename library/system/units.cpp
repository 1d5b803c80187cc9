// Numbered file units over C stdio streams.
#include "system/units.h"

#include "system/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace quellix::system {
namespace {

// Keeps a process-wide table from unit numbers to C streams and offers line and byte input and
// output on them, with an integer status as result. A call looks its unit up in the table, tests
// the access flags kept there and then works on the stream. A reading call leaves behind how many
// bytes its line took, and a later backspace seeks back by that count. The first write failure of
// a unit stays in its record and, for a named file, also joins a process list; closing the units
// must therefore come before that list is read at the program's end.
struct Unit_Record {
  std::FILE* file = nullptr;
  std::string path;
  bool standard = false;  // standard input/output: never closed
  bool can_read = false;
  bool can_write = false;
  bool unformatted = false;
  bool scratch = false;
  // The bytes of the record last read, from its start to where the reading stopped, for a
  // one-record backspace (-1: none to step over). On these systems a stream's position counts the
  // bytes read, so the record's start is found only when a backspace asks for it.
  long previous_length = -1;
  int line_number = 0;        // of the record last read
  bool too_long = false;      // an over-long record was met: the unit reads no further
  bool write_failed = false;  // a write, flush or close failed; write_error says why
  std::string write_error;
};

// Never destroyed: a stream closed by a static destructor at the program's end may still add to it.
std::vector<Write_Failure>& Failure_List() {
  static auto* list = new std::vector<Write_Failure>;
  return *list;
}

// Callers clear errno before the stream call, so 0 here means that the call gave no code, and the
// general text stands in for it.
std::string Reason_Text(int error_number) {
  if (error_number == 0) return "write failed";
  return std::strerror(error_number);
}

void Add_Failure(std::string_view path, const std::string& reason) {
  // A path is listed once and keeps its first reason: a second failure of the same file changes
  // nothing.
  for (const Write_Failure& f : Failure_List())
    if (f.path == path) return;
  Failure_List().push_back(Write_Failure{std::string(path), reason});
}

// Keeps the first failure of a unit's writing; the standard output names no file.
void Note_Write_Failure(Unit_Record& u, int error_number) {
  if (u.write_failed) return;
  u.write_failed = true;
  u.write_error = Reason_Text(error_number);
  // The unit itself remembers a failure of standard output, but the process list holds files only.
  if (u.standard) return;
  // Units without a path share the one name, so they make a single entry in the list however many
  // of them fail.
  Add_Failure(u.path.empty() ? std::string_view("(scratch file)") : std::string_view(u.path), u.write_error);
}

// Closes a file unit's stream; a failed flush or close of a written file is its failure.
bool Close_Stream(Unit_Record& u) {
  // errno is cleared so that an older, unrelated code is not taken for the reason. An error flag
  // left by an earlier write then gets the general text, unless that write has already been noted.
  errno = 0;
  // The flag must be read before fclose, after which the stream may not be touched. It counts for
  // writable units only, since on a reading unit it tells of a read.
  const bool pending_error = u.can_write && std::ferror(u.file) != 0;
  const int pending_errno = errno;
  errno = 0;
  const bool closed = std::fclose(u.file) == 0;
  const int close_errno = errno;
  if (u.can_write) {
    if (pending_error) Note_Write_Failure(u, pending_errno);
    if (!closed) Note_Write_Failure(u, close_errno);
  }
  // An earlier failed write makes the result false even when the close itself succeeds.
  return closed && !u.write_failed;
}

std::map<int, Unit_Record>& Unit_Table() {
  // The table is built at its first use, with units 5 and 6 already in it. A std::map keeps its
  // elements in place, so a pointer from Find_Unit survives the opening of other units and ends
  // only when its own unit is erased.
  static std::map<int, Unit_Record> table = [] {
    std::map<int, Unit_Record> t;
    Unit_Record input;
    input.file = stdin;
    input.standard = input.can_read = true;
    Unit_Record output;
    output.file = stdout;
    output.standard = output.can_write = true;
    t[Standard_Input_Unit] = input;
    t[Standard_Output_Unit] = output;
    return t;
  }();
  return table;
}

Unit_Record* Find_Unit(int unit) {
  auto& table = Unit_Table();
  auto it = table.find(unit);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

bool File_Exists(std::string_view path) {
  std::error_code ec;
  // The error_code form does not throw: a path that is missing or cannot be examined gives false,
  // as does a directory.
  return std::filesystem::is_regular_file(Native_Path(path), ec);
}

namespace {

std::string& Last_Open_Failure() {
  // One text per thread. A successful open does not clear it, so it has a meaning only right after
  // a failed one.
  thread_local std::string reason;
  return reason;
}

// The status of a failed open, its reason kept: the system's text of error_number, or the
// status's own text.
int Open_Failed(int status, int error_number = 0) {
  Last_Open_Failure() = error_number != 0 ? std::string(std::strerror(error_number)) : IO_Status_Text(status);
  return status;
}

}  // namespace

std::string Open_Failure_Reason() { return Last_Open_Failure(); }

// The number, the connection and the file's existence are tested before a stream is opened, and
// the table gets its entry last, so a failed open leaves the unit unconnected.
int Open_Unit(int unit, std::string_view path, const Open_Options& options) {
  if (unit < 0 || unit > 9999) return Open_Failed(IO_Bad_Unit);
  // A connected unit must be closed before it is opened again; units 5 and 6 stay connected for
  // good, so they are refused here.
  if (Find_Unit(unit) != nullptr) return Open_Failed(IO_Already_Connected);
  const std::string local = Native_Path(path);
  std::error_code ec;
  const bool exists = std::filesystem::exists(local, ec);
  switch (options.status) {
    case File_Status::Old:
      // When the lookup itself failed, ec holds the system's code; for a file that is simply
      // absent it is clear, and ENOENT supplies the text.
      if (!exists) return Open_Failed(IO_File_Missing, ec ? ec.value() : ENOENT);
      break;
    case File_Status::New:
      if (exists) return Open_Failed(IO_File_Exists, EEXIST);
      break;
    default: break;
  }

  const bool binary = options.form == File_Form::Unformatted;
  std::FILE* file = nullptr;
  if (options.status == File_Status::Scratch) {
    // The C library makes a nameless file in update mode and removes it when it is closed; path
    // plays no part in opening it.
    file = std::tmpfile();
  } else if (options.action == File_Action::Read) {
    file = std::fopen(local.c_str(), binary ? "rb" : "r");
  } else {
    // Existing content is dropped for Replace and New, and for a write-only unit placed at the
    // start, even with status Old. With the default options (Unknown, Read_Write, Rewind) an
    // existing file keeps its content and is written over from its first byte.
    const bool truncate = options.status == File_Status::Replace || options.status == File_Status::New ||
                          (options.action == File_Action::Write && options.position == File_Position::Rewind);
    const bool read_too = options.action == File_Action::Read_Write;
    if (truncate || !exists) {
      file = std::fopen(local.c_str(), read_too ? (binary ? "w+b" : "w+") : (binary ? "wb" : "w"));
    } else {
      // A write-only unit gets an update mode here too, because "w" would empty the file.
      file = std::fopen(local.c_str(), read_too ? (binary ? "r+b" : "r+") : (binary ? "r+b" : "r+"));
      if (file != nullptr && options.position == File_Position::Append) std::fseek(file, 0, SEEK_END);
    }
  }
  if (file == nullptr) return Open_Failed(IO_Open_Failed, errno);

  Unit_Record record;
  record.file = file;
  record.path = local;
  // The flags follow the requested action, not the stream's mode: a unit opened for Write refuses
  // reads even where its stream could do them.
  record.can_read = options.action != File_Action::Write;
  record.can_write = options.action != File_Action::Read;
  record.unformatted = binary;
  record.scratch = options.status == File_Status::Scratch;
  Unit_Table()[unit] = record;
  return 0;
}

int Close_Unit(int unit, bool delete_file) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return 0;
  // Standard units are flushed and stay in the table; delete_file has no effect on them.
  if (u->standard) {
    std::fflush(u->file);
    return 0;
  }
  // Copied because erasing the entry destroys the record. The stream is closed before the file is
  // removed, as some systems refuse to remove an open file.
  const std::string path = u->path;
  const bool failed = !Close_Stream(*u);
  // The entry goes even after a failed close, since fclose has given the stream up either way and
  // the number must become free.
  Unit_Table().erase(unit);
  if (delete_file && !path.empty()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  return failed ? IO_Write_Failed : 0;
}

bool Is_Unit_Connected(int unit) { return Find_Unit(unit) != nullptr; }

std::string Unit_File_Name(int unit) {
  const Unit_Record* u = Find_Unit(unit);
  return u == nullptr ? std::string() : u->path;
}

namespace {

// The characters of a record are taken with the stream locked once for the whole record.
#if defined(__unix__)
int Next_Char(std::FILE* file) { return getc_unlocked(file); }
// getc_unlocked requires that the caller holds the stream's lock; the destructor releases it on
// each way out of Read_Record.
struct Stream_Lock {
  std::FILE* file;
  explicit Stream_Lock(std::FILE* f) : file(f) { flockfile(file); }
  ~Stream_Lock() { funlockfile(file); }
};
#else
int Next_Char(std::FILE* file) { return std::getc(file); }
// std::getc does its own locking, so this empty twin only lets Read_Record be written once for
// both cases.
struct Stream_Lock {
  explicit Stream_Lock(std::FILE*) {}
};
#endif

}  // namespace

int Read_Record(int unit, std::string& record) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (!u->can_read) return IO_Wrong_Access;
  if (u->unformatted) return IO_Wrong_Access;
  // Emptied before the test below, so that a refused read does not leave the previous line in the
  // caller's hands.
  record.clear();
  if (u->too_long) return IO_Record_Too_Long;
  const Stream_Lock lock(u->file);
  // The first byte is read apart: no byte at all is the end of the file, while "abc" without a
  // line end is still a record.
  int c = Next_Char(u->file);
  if (c == EOF) {
    if (std::ferror(u->file)) {
      std::clearerr(u->file);
      return IO_Read_Failed;
    }
    // The end and error flags are cleared so that later calls can use the stream again, and so
    // that Close_Stream does not take a read error on a read-write unit for a failed write.
    std::clearerr(u->file);
    return IO_End_Of_File;
  }
  ++u->line_number;
  // Starts at 1 for the byte already in c. For "ab\r\n" it ends at 4, while the record becomes
  // "ab".
  long consumed = 1;  // bytes taken from the stream for this record
  auto finish = [u, &consumed](int status) {
    u->previous_length = u->standard ? -1 : consumed;
    return status;
  };
  std::size_t length = 0;
  while (c != EOF && c != '\n') {
    // Tested before storing, so the record holds at most Max_Record_Length characters; the byte in
    // c is already counted in consumed.
    if (length == Max_Record_Length) {
      // A carriage return just beyond the limit may still be the line's Windows end.
      if (c == '\r') {
        const int next = Next_Char(u->file);
        if (next == '\n') ++consumed;
        if (next == '\n' || next == EOF) return finish(0);
        // The byte goes back uncounted, which keeps consumed equal to the distance from the line's
        // start.
        std::ungetc(next, u->file);
      }
      u->too_long = true;
      return finish(IO_Record_Too_Long);
    }
    record.push_back(static_cast<char>(c));
    ++length;
    c = Next_Char(u->file);
    if (c != EOF) ++consumed;
  }
  // The part read before the error stays in record, and its length is kept, so a backspace can
  // return to the line's start.
  if (c == EOF && std::ferror(u->file)) {
    std::clearerr(u->file);
    return finish(IO_Read_Failed);
  }
  if (!record.empty() && record.back() == '\r') record.pop_back();
  return finish(0);
}

int Unit_Line_Number(int unit) {
  const Unit_Record* u = Find_Unit(unit);
  return u == nullptr ? 0 : u->line_number;
}

long long Unit_Records_Left(int unit, long long limit) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr || !u->can_read || u->unformatted || u->too_long) return 0;
  if (limit <= 0) return 0;
  // Standard input counts as not positionable even when it is redirected from a file; for a pipe
  // ftell itself gives -1.
  const long start = u->standard ? -1 : std::ftell(u->file);
  if (start < 0) return limit;
  long long count = 0;
  bool in_line = false;
  // Reads ahead and counts line ends. For "a\nb" and limit 10 the loop counts 1, and the
  // unfinished "b" adds the second below. The line number and previous_length stay untouched, so a
  // backspace still works afterwards.
  for (int c = std::getc(u->file); c != EOF && count < limit; c = std::getc(u->file)) {
    in_line = c != '\n';
    if (!in_line) ++count;
  }
  if (in_line && count < limit) ++count;  // a last line without its end
  std::clearerr(u->file);
  if (std::fseek(u->file, start, SEEK_SET) != 0) return limit;
  return count;
}

int Write_Record(int unit, std::string_view record) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (!u->can_write || u->unformatted) return IO_Wrong_Access;
  errno = 0;
  // An empty record skips fwrite and consists of the line end alone; a failed fwrite skips the
  // line end.
  if ((!record.empty() && std::fwrite(record.data(), 1, record.size(), u->file) != record.size()) ||
      std::fputc('\n', u->file) == EOF) {
    Note_Write_Failure(*u, errno);
    return IO_Write_Failed;
  }
  // The stored length belonged to a line read earlier and no longer ends at the stream's position.
  u->previous_length = -1;
  return 0;
}

int Backspace_Unit(int unit) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (u->standard || u->previous_length < 0) return 0;  // at the first record: nothing to step over
  const long here = std::ftell(u->file);
  // With the stream at 40 and a last line of 12 bytes the seek goes to 28. The comparison also
  // catches the -1 of a failed ftell.
  if (here < u->previous_length || std::fseek(u->file, here - u->previous_length, SEEK_SET) != 0) return IO_Read_Failed;
  u->previous_length = -1;
  // The unit stands at the start of the over-long line again, so the next read may try it and will
  // find its length anew.
  u->too_long = false;
  if (u->line_number > 0) --u->line_number;
  return 0;
}

int Rewind_Unit(int unit) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (u->standard) return 0;
  std::rewind(u->file);
  u->previous_length = -1;
  u->line_number = 0;
  u->too_long = false;
  return 0;
}

int Flush_Unit(int unit) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  errno = 0;
  if (std::fflush(u->file) == 0) return 0;
  if (u->can_write) Note_Write_Failure(*u, errno);
  return IO_Write_Failed;
}

int Read_Bytes(int unit, void* buffer, std::size_t count, std::size_t* got_out) {
  // Set first, so that the early returns leave a defined count.
  if (got_out != nullptr) *got_out = 0;
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (!u->can_read) return IO_Wrong_Access;
  const std::size_t got = std::fread(buffer, 1, count, u->file);
  if (got_out != nullptr) *got_out = got;
  if (got == count) return 0;
  if (std::ferror(u->file)) {
    std::clearerr(u->file);
    return IO_Read_Failed;
  }
  std::clearerr(u->file);
  return IO_End_Of_File;
}

int Write_Bytes(int unit, const void* buffer, std::size_t count) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (!u->can_write) return IO_Wrong_Access;
  errno = 0;
  if (std::fwrite(buffer, 1, count, u->file) == count) return 0;
  Note_Write_Failure(*u, errno);
  return IO_Write_Failed;
}

void Close_All_Units() {
  auto& table = Unit_Table();
  for (auto it = table.begin(); it != table.end();) {
    if (it->second.standard) {
      std::fflush(it->second.file);
      ++it;
      continue;
    }
    // The result can be dropped, because Close_Stream has already noted a failed write in the
    // process list.
    Close_Stream(it->second);
    it = table.erase(it);
  }
}

int Flush_All_Units() {
  int status = 0;
  for (auto& [unit, record] : Unit_Table()) {
    // Flushing a stream that was last read from is not defined in C, so units without write access
    // are left out.
    if (!record.can_write) continue;
    errno = 0;
    if (std::fflush(record.file) != 0) {
      Note_Write_Failure(record, errno);
      status = IO_Write_Failed;
    }
  }
  return status;
}

std::string IO_Status_Text(int status) {
  switch (status) {
    case 0: return "no error";
    case IO_End_Of_File: return "end of file";
    case IO_Not_Connected: return "unit not connected";
    case IO_Already_Connected: return "unit already connected";
    case IO_Open_Failed: return "file cannot be opened";
    case IO_File_Exists: return "file exists already";
    case IO_File_Missing: return "file does not exist";
    case IO_Read_Failed: return "read failed";
    case IO_Write_Failed: return "write failed";
    case IO_Wrong_Access: return "wrong access";
    case IO_Bad_Unit: return "bad unit number";
    case IO_Record_Too_Long: return "line longer than " + std::to_string(Max_Record_Length) + " characters";
    default: return "I/O error " + std::to_string(status);
  }
}

std::string Unit_Write_Error(int unit) {
  const Unit_Record* u = Find_Unit(unit);
  return u == nullptr ? std::string() : u->write_error;
}

const std::vector<Write_Failure>& Write_Failures() { return Failure_List(); }

void Clear_Write_Failures() {
  Failure_List().clear();
  // The mark is an index into the list; left at its old value it would hide new failures.
  Write_Failures_Named = 0;
}

void Report_Write_Failure(std::string_view path, int error_number) { Add_Failure(path, Reason_Text(error_number)); }

std::string Write_Failure_Line(const Write_Failure& failure) {
  return " => Error writing file: " + failure.path + " (" + failure.reason + ")";
}

int Finish_Output_Files(int status, int failed_status) {
  // Closing comes first because buffered data may fail only then, and such a failure must be in
  // the list before it is printed.
  Close_All_Units();
  std::fflush(stdout);
  const std::vector<Write_Failure>& list = Failure_List();
  for (std::size_t k = Write_Failures_Named; k < list.size(); ++k) {
    const std::string line = Write_Failure_Line(list[k]) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  Write_Failures_Named = list.size();
  // Looks at the whole list, so failures named earlier count too. A status other than 0 wins: 3
  // stays 3, while 0 with one failed file becomes failed_status.
  if (status == 0 && !Failure_List().empty()) return failed_status;
  return status;
}

}  // namespace quellix::system
