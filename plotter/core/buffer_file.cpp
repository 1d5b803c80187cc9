// The plotter's buffer file.
#include "buffer_file.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "data_file_loader.h"
#include "main_commands.h"
#include "messages/message_boxes.h"
#include "patterns/pattern_file.h"
#include "plotter_state.h"
#include "profile_file_commands.h"
#include "profile_records.h"
#include "xspace.h"
#include "strings/trimming.h"
#include "system/checked_files.h"

namespace vistrell {

namespace qm = quellix::messages;
namespace qp = quellix::patterns;

namespace {

// Saves the list of loaded data profiles as a text file with one path per line, and loads such a
// list back. Loading takes optional title lines first, then reads each listed pattern into the
// next free slot of the plotter state, where nperfiles counts the slots in use. File names and the
// data format come from dialog hooks that must be set beforehand; a missing hook ends the
// operation quietly, as a cancelled dialog does.
std::string Left(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

// The keywords are matched in upper case only and after leading blanks; a line starting with
// "title" is taken as a file name.
bool Is_Header(const std::string& line) {
  const std::string l = Left(line);
  return !l.empty() && (l[0] == '!' || l[0] == '#' || l.rfind("COMMENT", 0) == 0 || l.rfind("TITLE", 0) == 0);
}

}  // namespace

// One set of hooks for the whole program, created at the first call. The hooks start unset unless
// the type fills them, so the callers here test each one before use.
Buffer_File_Dialogs& Buffer_Dialogs() {
  static Buffer_File_Dialogs dialogs;
  return dialogs;
}

bool Write_Buffer_File(const std::string& path) {
  const Plotter_State& s = State();
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) return false;
  for (int k = 1; k <= s.nperfiles; ++k) {
    const Profile_PRF_Type& prf = s.Prf_Profiles[k];
    if (prf.kind != "DATA") continue;
    out << std::string(quellix::strings::Trim_Line(prf.directory)) << s.Dir_Separator
        << std::string(quellix::strings::Trim_Line(prf.file_name)) << '\n';
  }
  // Closed before the result is taken, so that a failure while flushing the last output also
  // counts.
  out.close();
  return static_cast<bool>(out);
}

void Save_Buffer_File() {
  std::string name;
  if (!Buffer_Dialogs().choose_save || !Buffer_Dialogs().choose_save(name)) return;
  name = std::string(quellix::strings::Trim_Line(Fit_Field(name, 200)));
  std::error_code ec;
  if (std::filesystem::exists(name, ec) &&
      qm::Ask_Yes_No_Stop("The file exist,\rDo you want overwrite it?", "Over Write BUF file?") != qm::Answer_Yes)
    return;
  if (!Write_Buffer_File(name)) qm::Show_Error_Box("Unable to write buffer file!");
}

void Load_Buffer_File(std::string_view name_in) {
  Plotter_State& s = State();
  std::string name(quellix::strings::Trim_Line(Fit_Field(name_in, 256)));
  if (name.empty()) {
    if (!Buffer_Dialogs().choose_load || !Buffer_Dialogs().choose_load(name)) return;
    name = std::string(quellix::strings::Trim_Line(name));
  }
  std::error_code ec;
  if (!std::filesystem::exists(name, ec) &&
      qm::Ask_Yes_No_Stop("File doesn't exist...", "File doesn't exist") != qm::Answer_Yes)
    return;
  Insert_Recent_File(name);
  if (Recent_Loaders().update_recent_files) Recent_Loaders().update_recent_files();
  int code = 0;
  // The code selects an entry of Pattern_Format_Names below, so a value outside 1 to 15 must not
  // get through. The one format applies to all files in the list.
  if (!Data_Dialogs().choose_format || !Data_Dialogs().choose_format(code) || code < 1 || code > 15) return;
  s.Data_Format_Code = code;
  const char sep = s.Dir_Separator.empty() ? '/' : s.Dir_Separator[0];
  const std::size_t at = name.rfind(sep);
  const std::string buffer_dir = at == std::string::npos ? std::string() : name.substr(0, at);
  std::ifstream in(name);
  if (!in) {
    qm::Show_Error_Box("Unable to read buffer file");
    return;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Files with CR LF line ends leave a CR behind getline; it would otherwise become part of the
    // file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, 256));
  }
  std::size_t k = 0;
  // Header: comments and title lines; the last title wins.
  for (; k < lines.size() && !quellix::strings::Trim_Line(lines[k]).empty() && Is_Header(lines[k]); ++k) {
    const std::string l = Left(lines[k]);
    // The offset skips the keyword and one separator: "COMMENT Run 5" gives "Run 5". At most 50
    // characters are kept.
    if (l.rfind("COMMENT", 0) == 0) s.Graph2D_Multi_Title = Fit_Field(l.size() > 8 ? l.substr(8, 50) : "", 50);
    else if (l.rfind("TITLE", 0) == 0) s.Graph2D_Multi_Title = Fit_Field(l.size() > 6 ? l.substr(6, 50) : "", 50);
  }
  const int entry = s.nperfiles;
  // Continues at the line where the header loop stopped. The first blank line ends the list, and
  // anything after it is not read.
  for (; k < lines.size() && !quellix::strings::Trim_Line(lines[k]).empty(); ++k) {
    const std::string& line = lines[k];
    if (s.nperfiles + 1 > Max_Profiles) {
      qm::Show_Error_Box("The maximum number of profiles has been attained!");
      return;
    }
    // The slot is claimed before the file is read, so both failure paths below have to give it
    // back.
    const int n = ++s.nperfiles;
    const std::size_t cut = line.rfind(sep);
    const std::string dir_part =
        cut == std::string::npos ? std::string() : std::string(quellix::strings::Trim_Line(line.substr(0, cut)));
    const std::string file(quellix::strings::Trim_Line(cut == std::string::npos ? line : line.substr(cut + 1)));
    // A bare name is looked up beside the buffer file: "a.dat" listed in "/data/set.buf" becomes
    // "/data/a.dat". A line with a directory is used as it stands.
    const std::string path = dir_part.empty() ? (buffer_dir.empty() ? file : buffer_dir + sep + file)
                                              : std::string(quellix::strings::Trim_Line(line));
    Diffraction_Pattern& pat = s.PAT[n];
    // The error flag is shared, not returned; one left from an earlier read would make this file
    // look failed.
    qp::Reset_Pattern_Error();
    qp::Read_Pattern_File(path, pat, Pattern_Format_Names[code]);
    if (qp::Pattern_Error) {
      // The profiles loaded before stay; the load ends here.
      qm::Show_Error_Box("ERROR Opening file: " + file + "\r" +
                         std::string(quellix::strings::Trim_Line(qp::Pattern_Error_Message)));
      --s.nperfiles;
      s.Uniform_Profiles = false;
      return;
    }
    const std::string head = pat.title.substr(0, 180);
    if (const std::size_t c = head.find("COMM"); c != std::string::npos) pat.title = Left(head.substr(c + 4));
    qp::Release_Pattern_Arrays(pat, "DATA");
    Profile_PRF_Type& prf = s.Prf_Profiles[n];
    // The slot may still hold a profile refused on an earlier line, since giving a slot back only
    // lowers the count.
    Clear_Prf_Profile(prf);
    prf.file_name = Fit_Field(file, 250);
    prf.directory = Fit_Field(dir_part, 250);
    prf.kind = "DATA";
    prf.refl_code = std::vector<int>();
    prf.refl_kvec = std::vector<int>();
    prf.refl_pos = std::vector<float>();
    prf.refl_label = std::vector<std::string>();
    // Starts as refused, so a profile is kept only when the check clears the flag.
    bool refused = true;
    std::string message;
    Check_Xspace_Loaded_Profile(pat, prf, refused, message);
    if (refused) {
      qm::Show_Error_Box(Fit_Field(message, 200));
      // Unlike a read error, a refusal drops this one profile and the loop goes on; the next file
      // reuses the slot.
      --s.nperfiles;
    }
  }
  // Set only when the list started from an empty plotter and left more than one profile. Adding to
  // profiles already loaded clears it.
  s.Uniform_Profiles = entry == 0 && s.nperfiles > 1;
}

}  // namespace vistrell
