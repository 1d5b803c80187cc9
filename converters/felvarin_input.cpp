// Arguments, command file and buffer file of the CIF converter.
#include "felvarin_input.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/paths.h"

namespace felvarin {

namespace {

// The position of the extension's "." within the file-name part, or npos.
std::size_t Extension_Dot(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  // A dot before the last slash belongs to a directory. In "run.1/quartz" the dot is at 3 and the
  // slash at 5, so the name has no extension.
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string_view::npos;
  return dot;
}

// "KEY: name a b": the name is everything between the key and the last two words, which must
// be integers (names may hold blanks).
bool Parse_Row_Line(const std::string& line, std::size_t key_length, std::string& name, int& a, int& b) {
  std::string rest(quellix::strings::Trim_Blanks_Tabs_CR(std::string_view(line).substr(key_length)));
  // The words come off the end, so b is read before a: "my file.irf 5 1" gives b = 1, then a = 5,
  // and leaves the name "my file.irf". With one word only, the second pass converts an empty
  // string and fails.
  for (int* value : {&b, &a}) {
    const std::size_t blank = rest.find_last_of(" \t");
    const std::string word = blank == std::string::npos ? rest : rest.substr(blank + 1);
    std::size_t used = 0;
    try {
      *value = std::stoi(word, &used);
    } catch (...) {
      // std::stoi throws both for text without a leading number and for a number outside int;
      // either makes the line wrong.
      return false;
    }
    // std::stoi stops at the first character it cannot use, so "5x" uses 1 of 2 characters and is
    // refused here.
    if (used != word.size()) return false;
    rest = blank == std::string::npos ? std::string()
                                      : std::string(quellix::strings::Trim_Blanks_Tabs_CR(rest.substr(0, blank)));
  }
  // The name may be empty when the line holds just the two integers; for a pattern file
  // Unreadable_Files reports that later.
  name = rest;
  return true;
}

bool Starts_With_Key(const std::string& line, std::string_view key) {
  // The length is tested first, so a line shorter than the key fails before the comparison. Case
  // does not matter: "npatt 2" matches "NPATT".
  return line.size() >= key.size() && quellix::strings::Make_Lower_Case(line.substr(0, key.size())) ==
                                          quellix::strings::Make_Lower_Case(std::string(key));
}

}  // namespace

Input_Kind Kind_Of(std::string_view file_name) {
  const std::size_t dot = Extension_Dot(file_name);
  if (dot == std::string_view::npos) return Input_Kind::Unknown;
  const std::string ext = quellix::strings::Make_Lower_Case(std::string(file_name.substr(dot + 1)));
  if (ext == "cif") return Input_Kind::Cif;
  if (ext == "xtd") return Input_Kind::Xtd;
  if (ext == "res" || ext == "ins") return Input_Kind::Shelx;
  if (ext == "pcr") return Input_Kind::Pcr;
  if (ext == "buf") return Input_Kind::Buffer;
  return Input_Kind::Unknown;
}

std::string Output_Name(std::string_view input_file) {
  const std::size_t dot = Extension_Dot(input_file);
  if (dot == std::string_view::npos) return std::string(input_file) + ".pcr";
  // Without the suffix a control file would get its own name as output and be overwritten: "a.pcr"
  // gives "a_new.pcr", while "a.cif" gives "a.pcr".
  if (input_file.substr(dot + 1) == "pcr") return std::string(input_file.substr(0, dot)) + "_new.pcr";
  return std::string(input_file.substr(0, dot + 1)) + "pcr";
}

bool Read_Buffer_File(const std::string& path, std::vector<std::string>& names, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "The buffer file " + path + " cannot be opened";
    return false;
  }
  names.clear();
  for (std::string line; std::getline(in, line);) {
    // Trimming the carriage return lets a list with Windows line ends be read on other systems,
    // where it would otherwise stay in the file name.
    std::string name(quellix::strings::Trim_Blanks_Tabs_CR(line));
    if (!name.empty()) names.push_back(std::move(name));
  }
  if (names.empty()) {
    error = "The buffer file " + path + " lists no file";
    return false;
  }
  return true;
}

bool Read_Command_File(const std::string& path, Request& request, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "The command file " + path + " cannot be opened";
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    std::string t(quellix::strings::Trim_Blanks_Tabs_CR(line));
    // The test follows the trimming, so an indented "!" line is a comment too. Blank and comment
    // lines are dropped here, and the positions used below count only the lines that remain.
    if (!t.empty() && t[0] != '!') lines.push_back(std::move(t));
  }
  if (lines.size() < 2 || !Starts_With_Key(lines[1], "NPATT")) {
    error = "The command file " + path + " needs the input file and the NPATT line";
    return false;
  }
  request.Input_File = lines[0];
  int npatt = -1;
  // Five characters are the length of "NPATT", so the number must follow directly or after blanks;
  // "NPATT: 2" fails at the colon. Text after the number is ignored.
  std::istringstream count(lines[1].substr(5));
  // Zero is accepted and leaves Patterns empty, which selects the single default pattern.
  if (!(count >> npatt) || npatt < 0) {
    error = "Wrong number of patterns in the NPATT line of " + path;
    return false;
  }
  request.Patterns.clear();
  std::size_t at = 2;
  for (int p = 1; p <= npatt; ++p) {
    Pattern_Row row;
    const std::string where = " of pattern " + std::to_string(p) + " in " + path;
    // The position is tested before the line is touched, so a file that ends early gives the
    // message. The 9 is the length of "IRF_FILE:", the same as that of "DAT_FILE:" below.
    if (at >= lines.size() || !Starts_With_Key(lines[at], "IRF_FILE:") ||
        !Parse_Row_Line(lines[at], 9, row.Irf_File, row.Irf_Type, row.Job)) {
      error = "Wrong or missing IRF_FILE line" + where;
      return false;
    }
    ++at;
    if (at >= lines.size() || !Starts_With_Key(lines[at], "DAT_FILE:") ||
        !Parse_Row_Line(lines[at], 9, row.Dat_File, row.Instrument, row.Integrated)) {
      error = "Wrong or missing DAT_FILE line" + where;
      return false;
    }
    ++at;
    request.Patterns.push_back(std::move(row));
  }
  return true;
}

bool Build_Request(const std::vector<std::string>& arguments, Request& request, std::string& error) {
  request = Request{};
  if (arguments.empty()) {
    error = "Usage: felvarin file.cif|file.xtd|file.res|file.pcr|file.buf, or felvarin -file file.felvar";
    return false;
  }
  if (quellix::strings::Make_Lower_Case(arguments[0]) == "-file") {
    if (arguments.size() < 2) {
      error = "The option -file needs the name of a command file";
      return false;
    }
    // This sets Input_File from the command file, so the kind check below works the same for both
    // ways of starting the program. It has to run first.
    if (!Read_Command_File(arguments[1], request, error)) return false;
  } else {
    request.Input_File = arguments[0];
  }
  switch (Kind_Of(request.Input_File)) {
    case Input_Kind::Unknown:
      error = "The file " + request.Input_File +
              " is neither a structure file (.cif, .xtd, .res, .pcr) nor a buffer file (.buf)";
      return false;
    case Input_Kind::Buffer:
      // The listed names are taken as written and are not joined to the directory of the buffer
      // file.
      if (!Read_Buffer_File(request.Input_File, request.Structure_Files, error)) return false;
      for (const std::string& name : request.Structure_Files) {
        const Input_Kind kind = Kind_Of(name);
        // A buffer file inside a buffer file is refused, so lists do not nest and each entry
        // stands for one phase.
        if (kind == Input_Kind::Unknown || kind == Input_Kind::Buffer) {
          error = "The file " + name + " of the buffer file is not a structure file (.cif, .xtd, .res, .pcr)";
          return false;
        }
      }
      break;
    default: request.Structure_Files = {request.Input_File};
  }
  request.Output_File = Output_Name(request.Input_File);
  return true;
}

std::vector<std::string> Unreadable_Files(const Request& request) {
  std::vector<std::string> bad;
  // Problems are collected instead of stopping at the first, so one run can report all the bad
  // files.
  auto check = [&bad](const std::string& name, const std::string& what) {
    if (name.empty()) {
      bad.push_back(what + ": no file name given");
      return;
    }
    std::error_code ec;
    // A directory can open as a stream on some systems, so the file type is tested before the
    // opening. The error_code overload returns false on a failed query instead of throwing.
    if (!std::filesystem::is_regular_file(name, ec)) {
      const std::string problem = quellix::system::Input_File_Problem(name);
      bad.push_back(what + " " + name + (problem == "does not exist" ? " is missing" : " " + problem));
      return;
    }
    std::ifstream in(name);
    if (!in) bad.push_back(what + " " + name + " is unreadable");
  };
  for (const std::string& name : request.Structure_Files) check(name, "The structure file");
  for (std::size_t p = 0; p < request.Patterns.size(); ++p)
    check(request.Patterns[p].Dat_File, "The pattern file of pattern " + std::to_string(p + 1));
  return bad;
}

}  // namespace felvarin
