// Numbered file units over C stdio streams.
#include "system/units.h"

#include "system/paths.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace quellix::system {
namespace {

struct Unit_Record {
  std::FILE* file = nullptr;
  std::string path;
  bool standard = false;     // standard input/output: never closed
  bool can_read = false;
  bool can_write = false;
  bool unformatted = false;
  bool scratch = false;
  long previous_record = -1;  // start of the record last read, for a one-record backspace
};

std::map<int, Unit_Record>& Unit_Table() {
  static std::map<int, Unit_Record> table = [] {
    std::map<int, Unit_Record> t;
    t[Standard_Input_Unit] = Unit_Record{stdin, "", true, true, false, false, false, -1};
    t[Standard_Output_Unit] = Unit_Record{stdout, "", true, false, true, false, false, -1};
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
  return std::filesystem::is_regular_file(Native_Path(path), ec);
}

int Open_Unit(int unit, std::string_view path, const Open_Options& options) {
  if (unit < 0 || unit > 9999) return IO_Bad_Unit;
  if (Find_Unit(unit) != nullptr) return IO_Already_Connected;
  const std::string local = Native_Path(path);
  std::error_code ec;
  const bool exists = std::filesystem::exists(local, ec);
  switch (options.status) {
    case File_Status::Old:
      if (!exists) return IO_File_Missing;
      break;
    case File_Status::New:
      if (exists) return IO_File_Exists;
      break;
    default:
      break;
  }

  const bool binary = options.form == File_Form::Unformatted;
  std::FILE* file = nullptr;
  if (options.status == File_Status::Scratch) {
    file = std::tmpfile();
  } else if (options.action == File_Action::Read) {
    file = std::fopen(local.c_str(), binary ? "rb" : "r");
  } else {
    const bool truncate = options.status == File_Status::Replace || options.status == File_Status::New ||
                          (options.action == File_Action::Write && options.position == File_Position::Rewind);
    const bool read_too = options.action == File_Action::Read_Write;
    if (truncate || !exists) {
      file = std::fopen(local.c_str(), read_too ? (binary ? "w+b" : "w+") : (binary ? "wb" : "w"));
    } else {
      file = std::fopen(local.c_str(), read_too ? (binary ? "r+b" : "r+") : (binary ? "r+b" : "r+"));
      if (file != nullptr && options.position == File_Position::Append) std::fseek(file, 0, SEEK_END);
    }
  }
  if (file == nullptr) return IO_Open_Failed;

  Unit_Record record;
  record.file = file;
  record.path = local;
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
  if (u->standard) {
    std::fflush(u->file);
    return 0;
  }
  const std::string path = u->path;
  const bool failed = std::fclose(u->file) != 0;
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

int Read_Record(int unit, std::string& record) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (!u->can_read) return IO_Wrong_Access;
  if (u->unformatted) return IO_Wrong_Access;
  record.clear();
  const long start = u->standard ? -1 : std::ftell(u->file);
  int c = std::getc(u->file);
  if (c == EOF) {
    if (std::ferror(u->file)) {
      std::clearerr(u->file);
      return IO_Read_Failed;
    }
    std::clearerr(u->file);
    return IO_End_Of_File;
  }
  while (c != EOF && c != '\n') {
    record.push_back(static_cast<char>(c));
    c = std::getc(u->file);
  }
  if (c == EOF && std::ferror(u->file)) {
    std::clearerr(u->file);
    return IO_Read_Failed;
  }
  if (!record.empty() && record.back() == '\r') record.pop_back();
  u->previous_record = start;
  return 0;
}

int Write_Record(int unit, std::string_view record) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (!u->can_write || u->unformatted) return IO_Wrong_Access;
  if (!record.empty() && std::fwrite(record.data(), 1, record.size(), u->file) != record.size())
    return IO_Write_Failed;
  if (std::fputc('\n', u->file) == EOF) return IO_Write_Failed;
  u->previous_record = -1;
  return 0;
}

int Backspace_Unit(int unit) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (u->standard || u->previous_record < 0) return 0;  // at the first record: nothing to step over
  if (std::fseek(u->file, u->previous_record, SEEK_SET) != 0) return IO_Read_Failed;
  u->previous_record = -1;
  return 0;
}

int Rewind_Unit(int unit) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (u->standard) return 0;
  std::rewind(u->file);
  u->previous_record = -1;
  return 0;
}

int Flush_Unit(int unit) {
  Unit_Record* u = Find_Unit(unit);
  if (u == nullptr) return IO_Not_Connected;
  return std::fflush(u->file) == 0 ? 0 : IO_Write_Failed;
}

int Read_Bytes(int unit, void* buffer, std::size_t count, std::size_t* got_out) {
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
  return std::fwrite(buffer, 1, count, u->file) == count ? 0 : IO_Write_Failed;
}

void Close_All_Units() {
  auto& table = Unit_Table();
  for (auto it = table.begin(); it != table.end();) {
    if (it->second.standard) {
      std::fflush(it->second.file);
      ++it;
      continue;
    }
    std::fclose(it->second.file);
    it = table.erase(it);
  }
}

}  // namespace quellix::system
