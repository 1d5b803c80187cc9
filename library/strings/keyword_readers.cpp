// Text files loaded whole into arrays of lines, and keyword look-ups over those lines.
#include "strings/keyword_readers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <utility>

#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/paths.h"
#include "system/stream_lines.h"
#include "system/units.h"

namespace quellix::strings {
namespace {

// Records longer than this are cut when lines are counted.
constexpr std::size_t Count_Buffer_Length = 256;

bool Same_Letter(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  return lower(a) == lower(b);
}

// The records of a text file read in large blocks and cut as the units cut them, so that a
// file is read once, without a position asked for every line. Only a regular file is read: a
// folder, a device or a pipe is not opened as one (a pipe is opened without waiting for a writer,
// then let go). The block holds the whole of a small file, read at one call.
class File_Records {
 public:
  explicit File_Records(const std::string& name)
      : fd_(::open(system::Native_Path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    struct stat status {};
    if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) return;
    // A byte beyond the size, so that the end of a small file is seen by its first read; a
    // small file (or one of the system's that gives no size) is read into the record itself.
    const auto size = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
    block_size_ = std::clamp(size + 1, Small_Block_Size, Block_Size);
    if (block_size_ > Small_Block_Size) large_block_ = std::make_unique_for_overwrite<char[]>(block_size_);
    block_ = large_block_ ? large_block_.get() : small_block_.data();
  }
  ~File_Records() {
    if (fd_ >= 0) ::close(fd_);
  }
  File_Records(const File_Records&) = delete;
  File_Records& operator=(const File_Records&) = delete;
  bool Is_Open() const { return fd_ >= 0; }
  // Appends the records that end in the next block: 0 while the file goes on, then
  // IO_End_Of_File after its last record, IO_Record_Too_Long at a record longer than any
  // (Max_Record_Length) or IO_Read_Failed (the record being read lost).
  int Next(std::vector<std::string>& lines) {
    if (status_ != 0) return status_;
    std::size_t got = 0;
    bool failed = false;
    while (got < block_size_) {
      const ssize_t n = ::read(fd_, block_ + got, block_size_ - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = n < 0;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    const bool at_end = got < block_size_;
    if (!system::Cut_Record_Lines(std::string_view(block_, got), pending_, at_end && !failed, lines))
      status_ = system::IO_Record_Too_Long;
    else if (failed) status_ = system::IO_Read_Failed;
    else if (at_end) status_ = system::IO_End_Of_File;
    return status_;
  }

 private:
  static constexpr std::size_t Block_Size = std::size_t{1} << 16;
  static constexpr std::size_t Small_Block_Size = std::size_t{1} << 12;
  int fd_;
  std::size_t block_size_ = 0;
  // Only the bytes a read gives are looked at: the block is not cleared beforehand.
  std::array<char, Small_Block_Size> small_block_;
  std::unique_ptr<char[]> large_block_;
  char* block_ = nullptr;
  std::string pending_;
  int status_ = 0;
};

std::string Too_Long_Message(int line, const std::string& name) {
  return "Line " + std::to_string(line) + " of the file " + name + " is longer than " +
         std::to_string(system::Max_Record_Length) + " characters";
}

// The first line in lines[index..last] whose first word begins with the keyword: a keyword is
// the word a line begins with, so a title or a label that holds the word ("TITLE rutile cell",
// "cellar") names no keyword. `rest` receives what follows that word, moved left, from the line
// in its own case (or in lower case).
int Search_Keyword(const std::vector<std::string>& lines, int index, int last, std::string_view keyword, char comment,
                   bool lower_case, std::string& rest) {
  const int end = std::min(last, static_cast<int>(lines.size()) - 1);
  // The key keeps the keyword's length: blanks that end it are part of it.
  std::string key(keyword);
  Adjust_Left(key);
  Change_To_Lower_Case(key);

  std::string moved, lower;
  for (int i = std::max(index, 0); i <= end; ++i) {
    moved = lines[i];
    Adjust_Left(moved);
    if (Len_Trim(moved) == 0 || moved[0] == '!' || moved[0] == comment) continue;
    // Lines are held blank-padded, so a key that ends in blanks matches at a line's end too.
    moved.append(key.size(), ' ');
    lower = Make_Lower_Case(moved);
    if (lower.compare(0, key.size(), key) != 0) continue;
    rest.assign(lower_case ? lower : moved);
    // The word that begins with the keyword goes with it ("cellx" for "cell").
    Cut_First_Word(rest);
    rest.resize(Len_Trim(rest));
    return i;
  }
  return -1;
}

}  // namespace

void Count_File_Lines(std::string_view file_name, int& count, std::optional<std::string_view> stop_text) {
  count = 0;
  const std::string name(Trim_Right(file_name));
  const std::size_t c = stop_text ? static_cast<std::size_t>(Len_Trim(*stop_text)) : 0;
  if (!system::File_Exists(name)) return;
  File_Records file(name);
  if (!file.Is_Open()) return;
  std::vector<std::string> records;
  std::string line;
  int status = 0;
  do {
    records.clear();
    status = file.Next(records);
    for (const std::string& record : records) {
      if (stop_text) {
        line = Fit_Text(record, Count_Buffer_Length);
        Adjust_Left(line);
        bool same = true;
        for (std::size_t i = 0; i < c && same; ++i)
          same = Same_Letter(i < line.size() ? line[i] : ' ', (*stop_text)[i]);
        if (same) return;
      }
      ++count;
    }
  } while (status == 0);
  // The lines before one too long for any record are no whole file: the reading is refused.
  if (status == system::IO_Record_Too_Long) Set_String_Error(Too_Long_Message(count + 1, name));
}

void Read_File_Lines(std::string_view file_name, int count, std::vector<std::string>& lines) {
  Reset_String_Error();
  const std::string name(Trim_Right(file_name));
  if (!system::File_Exists(name)) {
    Set_String_Error("The file" + name + " does not exist ");
    return;
  }
  if (count > static_cast<int>(lines.size())) {
    Set_String_Error("The array of lines is too small for the file " + name);
    return;
  }
  File_Records file(name);
  if (!file.Is_Open()) {
    Set_String_Error("Cannot open the file " + name);
    return;
  }
  // The count lines and the one after them, which must not be too long for a record.
  std::vector<std::string> records;
  int status = 0;
  while (status == 0 && static_cast<int>(records.size()) <= count) status = file.Next(records);
  const int got = std::min(count, static_cast<int>(records.size()));
  for (int i = 0; i < got; ++i) lines[i] = std::move(records[i]);
  if (got < count) {
    Set_String_Error("Only " + std::to_string(got) + " lines could be read from the file " + name);
  } else if (static_cast<int>(records.size()) == count && status == system::IO_Record_Too_Long) {
    // A count that stopped before a line too long for any record leaves no whole file.
    Set_String_Error(Too_Long_Message(count + 1, name));
  }
}

void Read_Whole_File(std::string_view file_name, std::vector<std::string>& lines) {
  Reset_String_Error();
  lines.clear();
  const std::string name(Trim_Right(file_name));
  // Opened first, the file is asked whether it exists only when it cannot be read.
  File_Records file(name);
  if (!file.Is_Open()) {
    Set_String_Error(system::File_Exists(name) ? "Cannot open the file " + name
                                               : "The file" + name + " does not exist ");
    return;
  }
  int status = 0;
  while (status == 0) status = file.Next(lines);
  if (status == system::IO_Record_Too_Long)
    Set_String_Error(Too_Long_Message(static_cast<int>(lines.size()) + 1, name));
}

void Get_Keyword_Text(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                      std::string& text, char comment) {
  text.clear();
  std::string rest;
  const int found = Search_Keyword(lines, index, last, keyword, comment, false, rest);
  if (found < 0) return;
  text = rest;
  index = found;
}

void Get_Keyword_Numbers(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                         std::string& text, std::vector<float>* reals, std::vector<int>* integers, int* count,
                         char comment) {
  text.clear();
  const bool numbers = reals && integers && count;
  if (numbers) {
    std::fill(reals->begin(), reals->end(), 0.0f);
    std::fill(integers->begin(), integers->end(), 0);
    *count = 0;
  }
  std::string rest;
  const int found = Search_Keyword(lines, index, last, keyword, comment, false, rest);
  if (found < 0) return;
  text = rest;
  index = found;
  if (!numbers || text.empty()) return;
  GETNUM(text, *reals, *integers, *count);
  if (*count <= 0) {
    std::fill(reals->begin(), reals->end(), 0.0f);
    std::fill(integers->begin(), integers->end(), 0);
  }
}

void Find_Keyword_Numbers(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                          std::vector<float>& reals, std::vector<int>& integers, int& count, char comment,
                          std::string* text) {
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  count = 0;
  std::string rest;
  const int found = Search_Keyword(lines, index, last, keyword, comment, true, rest);
  if (found < 0) return;
  GETNUM(rest, reals, integers, count);
  if (text) *text = rest;
  if (!String_Error_Flag) index = found;
}

void Get_Keyword_Numbers_Sigma(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                               std::vector<float>& values, std::vector<float>& sigmas, int& count, char comment) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  count = 0;
  std::string rest;
  const int found = Search_Keyword(lines, index, last, keyword, comment, true, rest);
  if (found < 0) return;
  // The text after the keyword is read exactly as a line of values with uncertainties.
  Get_Numbers_Sigma(rest, values, sigmas, count);
  if (!String_Error_Flag) index = found;
}

std::string Text_After_First_Blank(std::string_view text) {
  const auto blank = text.find(' ');
  return blank == std::string_view::npos ? std::string() : std::string(Trim_Blanks(text.substr(blank + 1)));
}

std::string Trimmed_From(std::string_view text, std::size_t from) {
  return from >= 1 && from - 1 < text.size() ? std::string(Trim_Blanks(text.substr(from - 1))) : std::string();
}

}  // namespace quellix::strings
