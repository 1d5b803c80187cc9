// Files written through C++ streams and whole-file replacements, checked as the units are: a
// failed write, flush or close is reported with the file's name and joins Write_Failures.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::system {

// Closes a stream written to `path`. False, with the file added to Write_Failures, when the
// stream could not be opened or a write, the flush or the close failed.
bool Close_Written_Stream(std::ofstream& out, std::string_view path);

// An output file stream that is closed that way when it goes out of scope (unless closed
// before): a writer that lets its stream go cannot lose a failed write.
struct Checked_Ofstream : std::ofstream {
  std::string path;
  Checked_Ofstream() = default;
  explicit Checked_Ofstream(const std::string& file, std::ios::openmode mode = std::ios::out)
      : std::ofstream(file, mode), path(file) {}
  void open(const std::string& file, std::ios::openmode mode = std::ios::out) {
    path = file;
    std::ofstream::open(file, mode);
  }
  Checked_Ofstream(const Checked_Ofstream&) = delete;
  Checked_Ofstream& operator=(const Checked_Ofstream&) = delete;
  ~Checked_Ofstream() override {
    if (is_open()) Close_Written_Stream(*this, path);
  }
};

// Writes `text` as the whole content of `path` through the temporary file `path` + ".tmp",
// which replaces the file only once it is completely written: a failed write leaves the old
// file whole and removes the temporary one. On failure `failure` (when given) receives the
// file that failed and the reason ("si.pcr.tmp: No space left on device"), and that file joins
// Write_Failures.
bool Replace_File_Text(std::string_view path, std::string_view text, std::string* failure = nullptr);

// Outputs of a run written under temporary names and put in place together once the run has
// succeeded: a run that fails leaves the earlier files of the same names as they were. The
// temporaries not put in place are removed when the record goes (or by Discard_Pending_Outputs).
struct Pending_Outputs {
  std::vector<std::string> names;  // the files' own names, in the order they were added
  Pending_Outputs() = default;
  Pending_Outputs(const Pending_Outputs&) = delete;
  Pending_Outputs& operator=(const Pending_Outputs&) = delete;
  ~Pending_Outputs();
};

// The temporary name of an output: `name` + ".tmp".
std::string Temporary_Name(std::string_view name);
// Adds `name` to the pending outputs and returns the temporary name to write it under.
std::string Add_Pending_Output(Pending_Outputs& outputs, std::string_view name);
// The name a pending output is being written under (its temporary name), or `name` itself when
// it is not pending.
std::string Pending_Path(const Pending_Outputs& outputs, std::string_view name);
// Renames every temporary that was written over its file (a temporary never created is passed
// over) and forgets them; false, with the file added to Write_Failures, when one could not be
// put in place.
bool Commit_Pending_Outputs(Pending_Outputs& outputs);
// Removes every temporary and forgets them: the files of the same names stay as they were.
void Discard_Pending_Outputs(Pending_Outputs& outputs);

}  // namespace quellix::system
