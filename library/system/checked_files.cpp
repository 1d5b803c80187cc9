// Checked stream files and whole-file replacements.
#include "system/checked_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "system/paths.h"
#include "system/units.h"

namespace quellix::system {

// A stream that never opened returns false, and a write that failed earlier still counts, because
// the fail state stays set through flush and close.
bool Close_Written_Stream(std::ofstream& out, std::string_view path) {
  // Cleared so that the report cannot carry an error number left by an earlier call.
  errno = 0;
  const bool opened = out.is_open();
  if (opened) {
    out.flush();
    out.close();
  }
  if (opened && !out.fail()) return true;
  Report_Write_Failure(path, errno);
  return false;
}

// The text goes to a sibling ".tmp" file that is renamed over the target last, so a failed write
// leaves the old target as it was; `failure` is set only on failure.
bool Replace_File_Text(std::string_view path, std::string_view text, std::string* failure) {
  const std::string target = Native_Path(path);
  const std::string temporary = target + ".tmp";
  bool created = false;  // only a temporary this call made is removed
  auto fail = [&](const std::string& file, int error_number) {
    Report_Write_Failure(file, error_number);
    if (failure != nullptr)
      *failure = file + " (" + (error_number == 0 ? "write failed" : std::strerror(error_number)) + ")";
    std::error_code ec;
    if (created) std::filesystem::remove(temporary, ec);
    return false;
  };
  errno = 0;
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return fail(temporary, errno);
  created = true;
  errno = 0;
  const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int error_number = errno;
  errno = 0;
  const bool flushed = std::fflush(file) == 0;
  // The number of the first step that failed is kept; fclose still runs after a failed write, so
  // the handle is released before the temporary is removed.
  if (written && !flushed) error_number = errno;
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  if (written && flushed && !closed) error_number = errno;
  if (!written || !flushed || !closed) return fail(temporary, error_number);
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) return fail(target, ec.value());
  return true;
}

// Names not yet committed lose their temporaries here; a commit empties the list, leaving nothing
// to remove.
Pending_Outputs::~Pending_Outputs() { Discard_Pending_Outputs(*this); }

std::string Temporary_Name(std::string_view name) { return std::string(name) + ".tmp"; }

// Registering "a.xtd" twice keeps one entry and returns "a.xtd.tmp" both times; the caller creates
// the file.
std::string Add_Pending_Output(Pending_Outputs& outputs, std::string_view name) {
  bool known = false;
  for (const std::string& n : outputs.names) known = known || n == name;
  if (!known) outputs.names.emplace_back(name);
  return Temporary_Name(name);
}

std::string Pending_Path(const Pending_Outputs& outputs, std::string_view name) {
  for (const std::string& n : outputs.names)
    if (n == name) return Temporary_Name(name);
  return std::string(name);
}

// Outputs are renamed one by one: a failure does not stop the rest or undo earlier renames.
bool Commit_Pending_Outputs(Pending_Outputs& outputs) {
  bool ok = true;
  for (const std::string& name : outputs.names) {
    const std::string temporary = Native_Path(Temporary_Name(name));
    std::error_code ec;
    // A registered name whose temporary was never written is skipped, not counted as a failure.
    if (!std::filesystem::exists(temporary, ec)) continue;
    std::filesystem::rename(temporary, Native_Path(name), ec);
    if (ec) {
      Report_Write_Failure(name, ec.value());
      // This call overwrites `ec`, so the report has to come first.
      std::filesystem::remove(temporary, ec);
      ok = false;
    }
  }
  outputs.names.clear();
  return ok;
}

void Discard_Pending_Outputs(Pending_Outputs& outputs) {
  for (const std::string& name : outputs.names) {
    std::error_code ec;
    std::filesystem::remove(Native_Path(Temporary_Name(name)), ec);
  }
  outputs.names.clear();
}

}  // namespace quellix::system
