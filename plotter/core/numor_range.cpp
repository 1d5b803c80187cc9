// The numor range of a data folder and the retrieval program's instruction file.
#include "numor_range.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "plotter_state.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace vistrell {

namespace {

namespace sys = quellix::system;

// Appends a piece after the trimmed text so far.
void Append(std::string& line, std::string_view piece) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // No blank is added here and trailing blanks of the line are dropped first, so each option
  // passed in must bring its own leading blank or it fuses with the previous one.
  line += piece;
}

// A leading integer of the first six characters (blanks around it allowed), as a list-directed
// read of that text would take it.
bool Six_Digit_Numor(std::string_view name, int& value) {
  // The extension counts when the name is short: "012345.Z" gives "012345" and so 12345, but
  // "12.dat" keeps its point and letters and is refused.
  const std::string head(quellix::strings::Trim_Blanks(name.substr(0, std::min<std::size_t>(6, name.size()))));
  if (head.empty()) return false;
  std::size_t k = 0;
  if (head[0] == '+' || head[0] == '-') k = 1;
  if (k == head.size()) return false;
  for (std::size_t i = k; i < head.size(); ++i)
    if (head[i] < '0' || head[i] > '9') return false;
  // At most six characters reach this conversion and the loop has accepted them as digits after an
  // optional sign, so the value fits an int.
  value = std::stoi(head);
  return true;
}

}  // namespace

void Numor_Range_Of_Names(const std::vector<std::string>& names, int& first, int& last) {
  // The start values are reversed on purpose: the first numor found replaces both, and with none
  // found first stays above last, an inverted range. "012345.Z", "readme" and "012350" give 12345
  // and 12350.
  first = 999999;
  last = 0;
  for (const std::string& full : names) {
    int n = 0;
    if (!Six_Digit_Numor(std::string_view(full).substr(0, std::min<std::size_t>(10, full.size())), n)) continue;
    first = std::min(first, n);
    last = std::max(last, n);
  }
}

void Numor_Range_Of_Folder(const std::string& folder, int& first, int& last) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error code keeps the listing from throwing: a folder that cannot be opened gives no names,
  // and an error on the way ends the loop with the names read so far. Names of subfolders count
  // too, and the listing order is unspecified.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end && names.size() < 90000;
       it.increment(ec))
    names.push_back(it->path().filename().string());
  Numor_Range_Of_Names(names, first, last);
}

// Only the outer blanks of each value are trimmed, so the two numors keep the padding between
// them: instrument KB7, folder /data and numors 12345 to 12350 with the other defaults give -ins
// KB7 -dir "/data" -num 12345   12350 -nor 10000.00 -fmt 1.
std::string Ombrel_Command_Line(const Ombrel_Request& r) {
  std::string line;
  // A keyword and its value are one piece: the blank between them stays.
  Append(line, "-ins " + std::string(quellix::strings::Trim_Blanks(r.instrument)) + " -dir \"" +
                   std::string(quellix::strings::Trim_Blanks(r.directory)) + "\" -num " +
                   std::string(quellix::strings::Trim_Blanks(sys::Write_Format("(2I8)", r.first, r.last))));
  if (r.monitor > 99.0) {
    Append(line, " -nor " + std::string(quellix::strings::Trim_Blanks(sys::Write_Format("(F12.2)", r.monitor))));
  }
  Append(line, r.format == 2 ? " -fmt 2" : " -fmt 1");
  if (r.code_file) Append(line, " -cod \"" + std::string(quellix::strings::Trim_Blanks(r.code_text)) + "\"");
  if (r.temperature_label) Append(line, " -lab T");
  // Grouping 1 adds no option. A block of 5 in grouping 2 gives "-add N 5".
  if (r.grouping == 2) {
    Append(line, " -add N " + std::string(quellix::strings::Trim_Blanks(sys::Write_Format("(I4)", r.block))));
  } else if (r.grouping == 4) {
    Append(line, " -add T " + std::string(quellix::strings::Trim_Blanks(sys::Write_Format("(F8.3)", r.interval))));
  } else if (r.grouping == 3) {
    // The option has no value here; its last blank goes in the trimming below.
    Append(line, " -add ");
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string Ombrel_File_Path(std::string_view folder, std::string_view name) {
  const std::string f(quellix::strings::Trim_Blanks(folder));
  if (f.empty()) return std::string(quellix::strings::Trim_Blanks(name));
  // Only the first character of the separator is used, with a slash when none is set. "/data" and
  // "/data/" therefore lead to the same path.
  const std::string sep = State().Dir_Separator.empty() ? std::string("/") : State().Dir_Separator.substr(0, 1);
  if (f.back() == sep[0]) return f + std::string(quellix::strings::Trim_Blanks(name));
  return f + sep + std::string(quellix::strings::Trim_Blanks(name));
}

bool Write_Ombrel_File(const std::string& path, const std::string& line, std::string& message) {
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (out) out << line << '\n';
  // The line may still sit in the stream's buffer, so the stream is closed before the final test;
  // otherwise a write that fails at the flush would be reported as a success.
  if (out) out.close();
  if (!out) {
    message = "The input file for Ombrel could not be written: " + path;
    return false;
  }
  message.clear();
  return true;
}

std::string Ombrel_File_Message(std::string_view name, std::string_view folder, std::string_view line) {
  const std::string n(quellix::strings::Trim_Blanks(name));
  if (quellix::strings::Trim_Blanks(folder).empty())
    return "Input File for Ombrel: " + n + " has been created \rThe written command line is: \r" + std::string(line);
  return "Input File for Ombrel: " + n + " has been created \rThe directory to store data files is: \r" +
         std::string(quellix::strings::Trim_Blanks(folder)) + "\rThe written command line is: \r" + std::string(line);
}

}  // namespace vistrell
