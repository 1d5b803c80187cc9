// Start-up configuration and directories of the plotter.
#include "configuration.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "plotter_state.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/paths.h"

namespace vistrell {

namespace fs = std::filesystem;

namespace {

// The error_code overload reports a failure through ec instead of throwing, so a working directory
// that cannot be read comes back as an empty string.
std::string Current_Directory() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : Fit_Field(p.string(), 512);
}

bool Is_Directory(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// True for whatever exists and is not a directory, so an empty path or a failed query gives false
// and the caller simply skips that settings file.
bool Is_File(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

void Change_Directory(const std::string& path) {
  std::error_code ec;
  fs::current_path(path, ec);  // a directory that cannot be entered leaves the current one
}

// A variable that is unset gives the same empty string as one set to nothing. The null test must
// stay, because getenv returns null for an unset name.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? Fit_Field(value, 512) : std::string();
}

// One line of a text file as a fixed-length value: cut to `length`, trailing blanks (and the
// carriage return of a file written on Windows) dropped.
bool Read_Line(std::ifstream& in, std::size_t length, std::string& line) {
  if (!std::getline(in, line)) return false;
  // The carriage return goes before the field is fitted; left in place it would be the last
  // character and shield the blanks before it from being dropped.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = Fit_Field(line, length);
  return true;
}

void Remove_Trailing_Separator(std::string& dir, char separator) {
  if (!dir.empty() && dir.back() == separator) dir.pop_back();
}

[[noreturn]] void Stop_Program(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::exit(1);
}

}  // namespace

// The state is written only inside a matched branch or after it, which is how a rejected code
// leaves the earlier settings alone. Dir_Separator set here is what Set_Up_Directories builds its
// paths with, so this has to run first.
bool Set_System_Tools(std::string_view os_code) {
  Plotter_State& s = State();
  if (os_code == "WIND") {
    s.Dir_Separator = "\\";
    s.Line_End = "\r\n";
    s.Editor_Command = "notepad.exe";
    s.File_Manager_Command = "explorer.exe";
    s.Browser_Command = "C:\\Program Files\\Internet Explorer\\iexplore.exe";
    s.Pdf_Reader_Command.clear();
    s.Compression_Command = "7zFM";
    s.Terminal_Command = "cmd.exe";
    s.Console_Prefix = "cmd /t:0e /c";
    s.Refinement_Exe = "tarnwin.exe";
    s.Editor_Exe = "morvo.exe";
    s.Viewer3D_Exe = "orrimex.exe";
    s.Bond_Valence_Exe = "wdraskel.exe";
    s.Irreps_Exe = "gwendral.exe";
    s.Fourier_Exe = "lunmaris.exe";
    s.Indexing_Exe = "wpravik06.exe";
    s.KSearch_Exe = "sombrix.exe";
    s.Treor_Exe = "wtreor90.exe";
    s.Ito_Exe = "wito15.exe";
  } else if (os_code == "LINU" || os_code == "MACO") {
    // Linux and macOS share the separator, line end, terminal and executable names; only the
    // outside tools chosen with this flag differ. On macOS the compression command is left empty.
    const bool linux_system = os_code == "LINU";
    s.Dir_Separator = "/";
    s.Line_End = "\n";
    s.Editor_Command = linux_system ? "gedit" : "bbedit";
    s.File_Manager_Command = linux_system ? "gnome-open" : "open .";
    s.Browser_Command = linux_system ? "firefox" : "open -a firefox";
    s.Pdf_Reader_Command = linux_system ? "acroread" : "open -a acroread";
    s.Compression_Command = linux_system ? "gzip" : "";
    s.Terminal_Command = "xterm";
    s.Console_Prefix = "xterm -e";
    s.Refinement_Exe = "tarnwin";
    s.Editor_Exe = "morvo";
    s.Viewer3D_Exe = "orrimex";
    s.Bond_Valence_Exe = "wdraskel";
    s.Irreps_Exe = "gwendral";
    s.Fourier_Exe = "lunmaris";
    s.Indexing_Exe = "pravik06";
    s.KSearch_Exe = "sombrix";
    s.Treor_Exe = "treor90";
    s.Ito_Exe = "ver15";
  } else {
    return false;
  }
  s.OS_Code = std::string(os_code);
  s.Cif_Viewer_Command.clear();
  s.Ps_Viewer_Command.clear();
  return true;
}

// The returned view points into the caller's buffer and is valid only as long as that buffer lives
// and is unchanged. "Version: 0.50" has its last dot between "0" and "50", which gives
// "vistr050.set".
std::string_view Settings_Name_From_Version(std::string_view version, char (&buffer)[21]) {
  const std::size_t dot = version.rfind('.');
  if (dot == std::string_view::npos) {
    buffer[0] = '\0';
    return {};
  }
  // Positions past the end of the version read as blanks, so the name keeps its length: "1.5"
  // gives "vistr15 .set", with a blank where the second decimal would be.
  auto at = [&](std::size_t i) { return i < version.size() ? version[i] : ' '; };
  const char before = dot > 0 ? version[dot - 1] : ' ';
  std::snprintf(buffer, sizeof buffer, "vistr%c%c%c.set", before, at(dot + 1), at(dot + 2));
  return std::string_view(buffer);
}

void init_configure() {
  Plotter_State& s = State();
  s.Program_Name = "Vistrell-2006";
  s.Program_Version = "Version: 0.50";
  s.Program_Date = "June 2013";
  s.Program_Description = "a Powder Diffraction graphic tool";
  s.Program_Platforms = "for Windows, Linux and MacOS";
  s.Web_Site_Address = "https://tarnvale.example.org/";
  s.Download_Address = "https://tarnvale.example.org/download/";
  s.Window_Width = 800;
  s.Window_Height = 500;
  s.Default_Colour_1 = RGB(130, 200, 130);
  s.Default_Colour_2 = RGB(0, 0, 255);
  s.Always_Save_Context = true;

  // Operating-system type 6 is Windows; 4 the Unix family, whose flavour 14 is Linux.
#if defined(_WIN32)
  s.OS_Type = 6;
  const char* code = "WIND";
#elif defined(__linux__)
  s.OS_Type = 4;
  const char* code = "LINU";
#elif defined(__APPLE__)
  s.OS_Type = 4;
  const char* code = "MACO";
#else
  s.OS_Type = 0;
  const char* code = "UNKN";
#endif
  s.OS_Code = code;
  // The code "UNKN" of any other platform is refused by Set_System_Tools, so the program ends here
  // and not with empty commands later.
  if (!Set_System_Tools(code)) Stop_Program("Fault: Unknown Operating System ");

  s.Data_Retrieval_Exe = "ombrel";  // the deliverables' names
  s.Pdf_Program_Exe = "pelgrin";
  s.Clipboard_Open = false;
  // Taken before Set_Up_Directories can move the working directory to the last one used.
  s.Initial_Directory = Current_Directory();

  char buffer[21];
  // The settings file name follows Program_Version, so changing the digits around its last dot
  // makes the plotter look for a different file. The view refers to the local buffer, hence the
  // copy into a string below.
  const std::string_view name = Settings_Name_From_Version(s.Program_Version, buffer);
  if (name.empty()) Stop_Program("Fault: /vstrl_initialize/init_configure/03 bad setfilename");
  s.Settings_File_Name = std::string(name);
  s.Recent_List_File_Name = "vistrell.mlf";
  for (int k = 1; k <= 5; ++k) s.Recent_Files[k] = "-";
}

void Set_Up_Directories() {
  Plotter_State& s = State();
  const char separator = s.Dir_Separator.empty() ? '/' : s.Dir_Separator[0];
  // A suite directory already in the state is kept if it exists; the environment is consulted only
  // otherwise. If that fails too the field is emptied, which ends the restoring of directories
  // further down.
  if (!Is_Directory(s.Suite_Directory)) {
    // A relative TARNVALE (build/suite) from the folder the plotter starts in: its choosers
    // change the working directory.
    s.Suite_Directory = quellix::system::Absolute_Path(Environment("TARNVALE"));
    if (!Is_Directory(s.Suite_Directory)) s.Suite_Directory.clear();
  }
  if (s.OS_Code == "WIND") {
    s.Settings_Directory = s.Suite_Directory;
  } else {
    s.Settings_Directory = Fit_Field(Environment("HOME") + separator + ".tvs", 512);
    if (!Is_Directory(s.Settings_Directory)) {
      // A failure to create the directory is ignored: the files looked for in it are then not
      // found and nothing is restored from them.
      std::error_code ec;
      fs::create_directories(s.Settings_Directory, ec);
    }
  }
  s.Last_Code_File.clear();
  s.Last_Code_File_2.clear();
  s.Last_Directory.clear();
  if (s.Suite_Directory.empty()) return;
  // One trailing separator is taken off so that the prefix built below has a single one before the
  // file name: "/opt/suite/" and "/opt/suite" lead to the same paths.
  Remove_Trailing_Separator(s.Suite_Directory, separator);
  Remove_Trailing_Separator(s.Settings_Directory, separator);
  const std::string prefix = s.Settings_Directory + separator;

  const std::string launcher_settings = prefix + "tarnbar.set";
  const std::string plotter_dir_file = prefix + "vistrell.dir";
  // The launcher's file takes precedence by its mere existence: when it is there but holds no
  // LASTD line, "vistrell.dir" is still not consulted.
  if (Is_File(launcher_settings)) {
    std::ifstream in(launcher_settings);
    if (!in) return;
    std::string line;
    // A line holds a directory kept whole (up to the 512 characters of the field), however long.
    while (Read_Line(in, 512, line)) {
      const std::string adjusted(quellix::strings::Trim_Left(line));
      if (adjusted.empty() || adjusted[0] == '!') continue;
      // Only the first five characters are compared, in upper case, so "LastDir = /data" matches
      // and yields "/data". The first matching line decides, and one without "=" leaves the last
      // directory empty.
      if (quellix::strings::Make_Upper_Case(adjusted.substr(0, 5)) != "LASTD") continue;
      const std::size_t eq = adjusted.find('=');
      s.Last_Directory =
          eq == std::string::npos ? std::string() : std::string(quellix::strings::Trim_Left(adjusted.substr(eq + 1)));
      // Last_Directory keeps the text read even when the directory cannot be entered.
      if (!s.Last_Directory.empty()) Change_Directory(s.Last_Directory);
      break;
    }
  } else if (Is_File(plotter_dir_file)) {
    std::ifstream in(plotter_dir_file);
    if (!in) return;
    std::string line;
    if (Read_Line(in, 512, line)) {
      s.Last_Directory = line;
      if (!s.Last_Directory.empty()) Change_Directory(s.Last_Directory);
    }
  }

  const std::string code_dir_file = prefix + "tarnvale.dir";
  if (Is_File(code_dir_file)) {
    std::ifstream in(code_dir_file);
    if (!in) return;
    std::string line1, line2;
    Read_Line(in, 512, line1);
    s.Last_Code_File = line1;
    // The second line decides the result. Missing or blank, it means no last file. With a
    // separator in it, it is taken as a full path. Otherwise it is appended to the first line as
    // it stands, so "/work/" and "run1" give "/work/run1"; no separator is added between them.
    if (!Read_Line(in, 512, line2) || quellix::strings::Trim_Left(line2).empty()) {
      s.Last_Code_File.clear();
    } else if (line2.find(separator) != std::string::npos) {
      s.Last_Code_File = line2;
    } else {
      s.Last_Code_File = Fit_Field(line1 + line2, 512);
    }
  }
}

}  // namespace vistrell
