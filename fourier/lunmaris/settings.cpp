// Colours and level styles kept from one run to the next, and the directory last worked in.
#include "settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace lunmaris {

namespace {

namespace fs = std::filesystem;

// The variable's value without its leading and trailing blanks; empty when it is not set.
std::string Environment(const std::string& name) {
  // getenv gives a null pointer for an unset variable, and a string must not be built from null,
  // so null becomes "" before the trimming.
  const char* v = std::getenv(name.c_str());
  return std::string(quellix::strings::Trim_Blanks(v ? v : ""));
}

// The integers of a line as far as its words read as numbers; missing ones are 0.
std::vector<long long> Numbers(const std::string& line) {
  std::vector<long long> v;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double d = std::strtod(word.c_str(), &end);
    // Reading stops at the first word that is not a number from end to end or lies outside the int
    // range, so "12 7x 5" gives only 12. The range test is written as a negated "inside" so that a
    // NaN, which fails both comparisons, stops it too. The cast below cuts fractions towards zero:
    // 3.9 becomes 3.
    if (end == word.c_str() || *end != '\0' || !(d > -2147483648.0 && d < 2147483648.0)) break;
    v.push_back(static_cast<long long>(d));
  }
  return v;
}

long long At(const std::vector<long long>& v, std::size_t i) { return i < v.size() ? v[i] : 0; }

// The empty test must come first, because line[0] is looked at next. Headings start with '!', and
// a line still starting with a blank is no data either.
bool Data_Line(const std::string& line) { return !line.empty() && line[0] != '!' && line[0] != ' '; }

}  // namespace

std::array<int, 20> Level_Colours() {
  std::array<int, 20> packed{};
  const int mode = View.Level_Colour_Mode;
  for (int i = 0; i < 20; ++i) {
    // Mode 3 takes the user's own colours and mode 2 the second built-in set; any other value
    // falls back to the first set.
    const auto& c = mode == 3 ? View.Custom_Level_RGB[i] : Builtin_Level_Colours[mode == 2 ? 1 : 0][i];
    // Red is the lowest byte: {255, 128, 0} gives 255 + 256 * 128 + 0 = 33023. Read_Settings takes
    // the number apart in the same order.
    packed[i] = c[0] + 256 * c[1] + 65536 * c[2];
  }
  return packed;
}

std::string Settings_Path(const std::string& variable) {
  if (State.OS_Kind == "WIND") {
    const std::string dir = Environment(variable);
    // With the variable unset or blank the bare name is used, which is relative to the current
    // directory.
    return dir.empty() ? std::string("lunmaris.set") : dir + State.Path_Sep + "lunmaris.set";
  }
  return Environment("HOME") + State.Path_Sep + ".tvs" + State.Path_Sep + "lunmaris.set";
}

void Read_Settings(const std::string& variable) {
  State.Suite_Dir = Environment(variable);
  std::ifstream in(Settings_Path(variable));
  if (!in) return;
  std::string line;
  // Hands out the next line that is not a heading and leaves the stream just behind it, so the
  // calls below must stay in the order of the file.
  auto next_data = [&](std::string& out) {
    while (std::getline(in, line)) {
      out = std::string(quellix::strings::Trim_Line(line));
      if (Data_Line(out)) return true;
    }
    return false;
  };
  std::string data;
  if (next_data(data)) {
    const auto v = Numbers(data);
    View.Background_Colour = static_cast<int>(At(v, 0) & 0xFFFFFF);
    View.Foreground_Colour = static_cast<int>(At(v, 1) & 0xFFFFFF);
  } else {
    View.Background_Colour = View.Foreground_Colour = 0;
  }
  if (next_data(data)) {
    const auto v = Numbers(data);
    // A mode is accepted only when it stands alone on its line and is 1, 2 or 3; otherwise the
    // mode already in View stays and decides how the level rows are read.
    if (v.size() == 1 && v[0] >= 1 && v[0] <= 3) View.Level_Colour_Mode = static_cast<int>(v[0]);
  }
  const int mode = View.Level_Colour_Mode;
  // The rows are taken one after another without skipping headings, so row i always belongs to
  // index i.
  for (int i = 0; i < 20 && std::getline(in, line); ++i) {
    const auto v = Numbers(std::string(quellix::strings::Trim_Line(line)));
    auto& l = View.Level_Line[i];
    if (mode == 3) {
      const long long rgb = At(v, 0) & 0xFFFFFF;
      View.Custom_Level_RGB[i] = {static_cast<int>(rgb & 255), static_cast<int>((rgb >> 8) & 255),
                                  static_cast<int>((rgb >> 16) & 255)};
      l[1] = static_cast<int>(At(v, 1));
      l[2] = static_cast<int>(At(v, 2));
    } else {
      // Without a custom colour the row has only the two style numbers, so they sit one column
      // further left than in mode 3.
      l[1] = static_cast<int>(At(v, 0));
      l[2] = static_cast<int>(At(v, 1));
    }
  }
  if (State.OS_Kind != "WIND") {
    while (std::getline(in, line)) {
      const std::string t(quellix::strings::Trim_Line(line));
      if (!Data_Line(t) || t.compare(0, 4, "Brow") != 0) continue;
      const auto eq = t.find('=');
      if (eq != std::string::npos) State.Browser = std::string(quellix::strings::Trim_Line(t.substr(eq + 1)));
      break;
    }
  }
}

bool Write_Settings(const std::string& variable) {
  namespace sys = quellix::system;
  const std::string path = Settings_Path(variable);
  std::error_code ec;
  // The error code keeps a failure from throwing; a directory that could not be made shows up when
  // the file is opened.
  if (State.OS_Kind != "WIND") fs::create_directories(fs::path(path).parent_path(), ec);
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) return false;
  out << "!---- Background /Foreground ----!\n";
  out << sys::Write_Format("(2i20)", View.Background_Colour, View.Foreground_Colour) << '\n';
  out << "!---- Levels ----!\n";
  out << sys::Write_Format("(i3)", View.Level_Colour_Mode) << '\n';
  // The row layout depends on the mode and must match what Read_Settings expects: three numbers in
  // mode 3, two in modes 1 and 2.
  for (int i = 0; i < 20; ++i) {
    const auto& l = View.Level_Line[i];
    if (View.Level_Colour_Mode == 3) {
      const auto& c = View.Custom_Level_RGB[i];
      out << sys::Write_Format("(i15,2i5)", c[0] + 256 * c[1] + 65536 * c[2], l[1], l[2]) << '\n';
    } else if (View.Level_Colour_Mode == 1 || View.Level_Colour_Mode == 2) {
      out << sys::Write_Format("(2i5)", l[1], l[2]) << '\n';
    }
  }
  if (State.OS_Kind != "WIND") {
    out << "!---- Browser for Linux version ----!\n";
    std::string browser = State.Browser;
    browser.resize(150, ' ');
    out << "  Browser = " << browser << '\n';
  }
  out << " \n";
  // Closing comes before the state is tested, so that a failure while the last buffered text goes
  // out can still turn the result to false.
  out.close();
  return static_cast<bool>(out);
}

void Last_Directory(const std::string& mode) {
  const bool write = !mode.empty() && (mode[0] == 'w' || mode[0] == 'W');
  std::string dir, own, launcher;
  const char sep = State.Path_Sep;
  if (State.OS_Kind == "WIND") {
    dir = Environment("TARNVALE");
    if (dir.empty()) dir = Environment("LUNMARIS");
    if (dir.empty()) return;
    own = dir + sep + "lunmaris.dir";
    launcher = dir + sep + "tarnbar.set";
  } else {
    dir = Environment("HOME");
    own = dir + sep + ".lunmaris_dir";
    launcher = dir + sep + ".tvs" + sep + "tarnbar.set";
  }
  std::error_code ec;
  if (write) {
    quellix::system::Checked_Ofstream out(own, std::ios::trunc);
    out << fs::current_path(ec).string() << '\n';
    return;
  }
  auto go = [](const std::string& to) {
    // Work_Dir takes the name even when the change of directory fails, since that error is
    // dropped.
    State.Work_Dir = to;
    std::error_code e;
    fs::current_path(to, e);
  };
  // An existing launcher file has the last word: when it holds no usable LastD, the search ends
  // without looking at the program's own file.
  if (fs::exists(launcher, ec)) {
    std::ifstream in(launcher);
    for (std::string line; std::getline(in, line);) {
      if (line.find("LastD") == std::string::npos) continue;
      const auto eq = line.find('=');
      std::string to =
          eq == std::string::npos ? std::string{} : std::string(quellix::strings::Trim_Line(line.substr(eq + 1)));
      if (!to.empty()) {
        go(to);
        return;
      }
    }
    return;
  }
  std::ifstream in(own);
  std::string line;
  if (std::getline(in, line)) {
    line = std::string(quellix::strings::Trim_Line(line));
    if (!line.empty()) go(line);
  }
}

}  // namespace lunmaris
