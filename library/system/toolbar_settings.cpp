// The suite's settings file tarnbar.set.
#include "system/toolbar_settings.h"

#include <cstdlib>
#include <fstream>

#include "strings/trimming.h"
#include "system/paths.h"

namespace quellix::system {

namespace {

// Settles the suite's settings in two layers: defaults chosen by system and environment, then the
// lines of the settings file laid over them in file order, so a later line replaces an earlier
// value. Load_Toolbar_Settings runs both steps, handing each line to Apply_Settings_Line, which
// recognises it by its first five characters. Settings_File_Lines goes the other way, and its keys
// must keep those five characters to be read back. Directories carry their trailing separator, so
// file names are simply appended.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(strings::Trim_Blanks_Tabs_CR_LF(value)) : std::string{};
}

// An empty directory stays empty: adding the separator would turn an unset folder into the root,
// and "tarnvale.dim" into "/tarnvale.dim".
std::string With_Separator(std::string directory, char separator) {
  if (!directory.empty() && directory.back() != separator) directory += separator;
  return directory;
}

std::string Cut(const std::string& text, std::size_t width) {
  return text.size() > width ? text.substr(0, width) : text;
}

}  // namespace

// With "WIND" and TARNVALE unset, the result is the bare name tarnbar.set, which is relative to
// the working directory.
std::string Toolbar_Settings_File_Path(const std::string& system, char separator) {
  if (system == "WIND") return With_Separator(Environment("TARNVALE"), separator) + "tarnbar.set";
  return Environment("HOME") + separator + ".tvs" + separator + "tarnbar.set";
}

Toolbar_Settings_Type Default_Toolbar_Settings(const std::string& system, char separator) {
  Toolbar_Settings_Type s;
  s.System = system;
  s.Separator = separator;
  // A relative TARNVALE (build/suite) is taken from the working directory the program starts in:
  // the programs it names are started in the folder of the chosen file, from which the relative
  // name would lead nowhere.
  s.Suite_Directory =
      With_Separator(system == "WIND" ? Environment("TARNVALE") : Absolute_Path(Environment("TARNVALE")), separator);
  // Suite_Directory must be complete by here, since this path and the help and documentation
  // folders below are built on it. Started in /work with TARNVALE=build/suite, this gives
  // /work/build/suite/tarnvale.dim.
  s.Dimensions_File = s.Suite_Directory + "tarnvale.dim";
  s.Settings_File = Toolbar_Settings_File_Path(system, separator);
  if (system == "WIND") {
    s.Browser = "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe";
    s.Prefix = "cmd /t:0e /c";
    s.Terminal = "cmd.exe";
    s.File_Manager = "explorer.exe";
  } else if (system == "LINU") {
    s.Browser = "firefox";
    // The closing "-e" matters: the program's words are appended straight after it, and
    // Console_Argv puts a window title before it.
    s.Prefix = "xterm -geometry 140 -bg black -fg green -e";
    s.Terminal = "xterm";
    s.File_Manager = "gnome-open";
  } else {
    // This branch serves every system name other than "WIND" and "LINU".
    s.Browser = "open";
    s.Prefix = "xterm -geometry 140 -bg white -fg black -e";
    // Only this branch sets an editor; on the other systems it stays empty until the settings file
    // names one.
    s.Editor = "open -e";
    // No terminal or file manager is given for this system: the system's own opener serves.
    s.Terminal = "open";
    s.File_Manager = "open";
  }
  s.Help_Directory = s.Suite_Directory + (system == "WIND" ? "Help" : "Html") + separator;
  s.Docs_Directory = s.Suite_Directory + "Docs" + separator;
  return s;
}

void Apply_Settings_Line(Toolbar_Settings_Type& s, const std::string& raw) {
  const std::string line = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw));
  if (line.empty() || line[0] == '!') return;
  // Five characters decide, with case respected: "PDFViewer = evince" has the key "PDFVi". A
  // shorter line is its own key and matches nothing, and unknown keys are ignored.
  const std::string key = line.substr(0, 5);
  const auto equal = line.find('=');
  // Only the first "=" divides the line, so a value may contain others: "Prefix = xterm -T a=b -e"
  // keeps a=b.
  const std::string value =
      equal == std::string::npos ? line : std::string(strings::Trim_Blanks_Tabs_CR_LF(line.substr(equal + 1)));
  if (key == "r_fou") {
    // A flag line works by its presence alone; the text after its key is not examined, and no line
    // switches a flag off again.
    s.R_Fourier = true;
  } else if (key == "r_vs2") {
    s.R_Vs2006 = true;
  } else if (key == "r_win") {
    s.R_Win = true;
  } else if (key == "r_orx") {
    s.R_Orx = true;
  } else if (key == "r_ves") {
    s.R_Vesta = true;
  } else if (key == "r_tar") {
    s.R_Tarncon = true;
    // The flag and the program name change together here, so code that sets R_Tarncon elsewhere
    // has to set Refinement_Program too.
    s.Refinement_Program = "tarncon";
  } else if (key == "Prefi") {
    // A blank value keeps the default, as it does for Behaviour and Browser.
    if (!value.empty()) s.Prefix = Cut(value, 512);
  } else if (key == "Behav") {
    if (!value.empty()) s.Behaviour = Cut(value, 10);
  } else if (key == "Brows") {
    if (!value.empty()) s.Browser = Cut(value, 512);
  } else if (key == "Edito") {
    // Here a blank value is stored, so "Editor =" clears even a default editor. The viewers, VESTA
    // and Dysnomia are handled alike.
    s.Editor = Cut(value, 512);
  } else if (key == "VESTA") {
    s.VESTA = Cut(value, 512);
  } else if (key == "Dysno") {
    s.Dysnomia = Cut(value, 512);
  } else if (key == "PDFVi") {
    s.PDF_Viewer = Cut(value, 512);
  } else if (key == "PSVie") {
    s.PS_Viewer = Cut(value, 512);
  } else if (key == "LastD") {
    s.Last_Directory = Cut(value, 512);
    // The separator is added after the cut, so the result can reach 513 characters. Written out
    // and read again, such a directory loses its separator to the cut and regains it here.
    if (!s.Last_Directory.empty()) s.Last_Directory = With_Separator(s.Last_Directory, s.Separator);
  } else if (key == "Tools") {
    // The "=" of "Text=" is not the line's own: without an "=" before it the line has none.
    const auto text = line.find("Text=");
    // These checks come before a slot is claimed, so a refused line uses none, and a fourth tool
    // never reaches past the three-element array.
    if (s.Tools_Defined >= 3 || equal == std::string::npos || (text != std::string::npos && text + 4 == equal)) return;
    External_Tool& tool = s.Tools[s.Tools_Defined++];
    if (text != std::string::npos && text > equal) {
      // In "Tools Defined = gnuplot -p Text= Plot" the "=" is at 14 and "Text=" at 27, so the 12
      // characters from 15 trim to "gnuplot -p", and the label from 32 on is "Plot".
      tool.Command = Cut(std::string(strings::Trim_Blanks_Tabs_CR_LF(line.substr(equal + 1, text - equal - 1))), 80);
      tool.Label = Cut(std::string(strings::Trim_Blanks_Tabs_CR_LF(line.substr(text + 5))), 20);
    } else {
      // Without "Text=" the command also serves as its label, shortened to 20 characters.
      tool.Command = Cut(value, 80);
      tool.Label = Cut(value, 20);
    }
  }
}

Toolbar_Settings_Type Load_Toolbar_Settings(const std::string& system, char separator) {
  Toolbar_Settings_Type settings = Default_Toolbar_Settings(system, separator);
  // When the file cannot be opened the loop below does not run, and the defaults are returned
  // without any error.
  std::ifstream in(settings.Settings_File);
  std::string line;
  while (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines are taken whole: a value of 512 characters written by the launcher must read back.
    Apply_Settings_Line(settings, line);
  }
  return settings;
}

// Terminal, File_Manager and Keep_Open_Prefix are not written, so after a reload they hold their
// defaults again.
std::vector<std::string> Settings_File_Lines(const Toolbar_Settings_Type& s) {
  std::vector<std::string> lines;
  lines.push_back("! Behaviour of programs after running Tarnvale from the Toolbar");
  if (s.R_Fourier) lines.push_back("r_fourier     !Run Fourier after Tarnvale");
  if (s.R_Orx) lines.push_back("r_orx         !Run Orrimex_ after Tarnvale");
  if (s.R_Win) lines.push_back("r_win         !Run Vistrell after Tarnvale");
  if (s.R_Vs2006) lines.push_back("r_vs2006       !Run Vistrell -2006 after Tarnvale");
  if (s.R_Vesta) lines.push_back("r_vesta       !Run VESTA after Tarnvale");
  if (s.R_Tarncon) lines.push_back("r_tarncon        !Run tarncon (Tarnvale console) instead of tarnwin");
  auto entry = [&](const char* comment, const char* key, const std::string& value) {
    lines.push_back(" ");
    lines.push_back(comment);
    // The outer trim removes the indent and, for a blank value, the space after "=": an empty
    // editor gives "Editor =", which reads back as empty.
    lines.push_back(std::string(strings::Trim_Blanks_Tabs_CR_LF(std::string("  ") + key + " = " +
                                                                std::string(strings::Trim_Blanks_Tabs_CR_LF(value)))));
  };
  entry("! External ASCII Editor for the Toolbar", "Editor", s.Editor);
  entry("! Executable VESTA program", "VESTA", s.VESTA);
  entry("! Executable Dysnomia program", "Dysnomia", s.Dysnomia);
  entry("! Browser program version", "Browser", s.Browser);
  entry("! PDF Viewer program", "PDFViewer", s.PDF_Viewer);
  entry("! PS Viewer program version", "PSViewer", s.PS_Viewer);
  entry("! Behaviour of the toolbar (Always on Top - onTop, or Expose)", "Behaviour", s.Behaviour);
  entry("! Prefix for launching console programs", "Prefix", s.Prefix);
  lines.push_back(" ");
  if (s.Tools_Defined > 0) {
    lines.push_back("! External Programs");
    // The second bound keeps the loop inside Tools even if a caller has set Tools_Defined above 3.
    for (int n = 0; n < s.Tools_Defined && n < 3; ++n)
      lines.push_back("Tools Defined = " + std::string(strings::Trim_Blanks_Tabs_CR_LF(s.Tools[n].Command)) +
                      " Text= " + std::string(strings::Trim_Blanks_Tabs_CR_LF(s.Tools[n].Label)));
    lines.push_back(" ");
  }
  lines.push_back("! Last Working Directory");
  lines.push_back(std::string(strings::Trim_Blanks_Tabs_CR_LF("LastDirectory = " + s.Last_Directory)));
  lines.push_back(" ");
  return lines;
}

}  // namespace quellix::system
