// The plotter with real input: a free-format pattern of four peaks named on the command line,
// its format confirmed, the preferences opened and closed, four peaks picked with quick clicks
// (press and release sent together) and saved as a peak list, Exit from the File menu.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "x_session.h"

namespace x_sessions {
namespace {

// 10 to 60 degrees by 0.05, peaks of 2000 counts at 20, 30, 40 and 50 degrees.
void Write_Four_Peaks(const std::filesystem::path& file) {
  std::ofstream out(file);
  out << "10.0 0.05 60.0\n";
  for (int i = 0; i <= 1000; ++i) {
    const double x = 10.0 + 0.05 * i;
    double y = 100.0;
    for (double peak : {20.0, 30.0, 40.0, 50.0}) y += 2000.0 * std::exp(-std::pow((x - peak) / 0.2, 2));
    out << y << ((i % 10 == 9) ? "\n" : " ");
  }
  out << "\n";
}

std::vector<double> Numbers_In_First_Column(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<double> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double x = 0;
    if (words >> x) out.push_back(x);
  }
  return out;
}

TEST_F(X_Session, Vistrell_Preferences_Quick_Peak_Clicks_And_Exit) {
  Write_Four_Peaks(Dir / "peaks.dat");
  Start({VISTRELL_2006_EXE, "peaks.dat"});
  // A first start has no preference file: the plotter says so.
  Click_Button(Wait_Window("Loading preferences file"), "OK");
  Window format = Wait_Window("Format of the data file");
  Click_Button(format, "OK");
  Window main = Wait_Window("Vistrell-2006");
  Choose_Menu({"Options", "Preferences..."});
  Window preferences = Wait_Window("Preferences");
  const Control* ok = preferences.Button("OK");
  if (ok != nullptr && ok->Visible && ok->Where.Y + ok->Where.Height <= Screen_Height) Click_Button(preferences, "OK");
  else Key("Escape");  // out of reach: the screen check reports it
  Wait_Gone("Preferences");
  main = Wait_Window("Vistrell-2006");
  Choose_Menu({"Calculations", "Peak detection", "Enable"});
  Choose_Menu({"Calculations", "Peak detection", "Insert peak"});
  // The plot frame spans 15 % to 85 % of the window's width for 10 to 60 degrees.
  for (double peak : {20.0, 30.0, 40.0, 50.0}) {
    const int x = main.Inner.X + static_cast<int>(main.Inner.Width * (0.15 + 0.7 * (peak - 10.0) / 50.0));
    Click(x, main.Inner.Y + main.Inner.Height / 2);
  }
  Choose_Menu({"Calculations", "Peak detection", "Save peaks", "Free Format"});
  Wait_Window("Save Peaks Data File");
  Choose_File((Dir / "picked.pks").string());
  ASSERT_TRUE(Wait_File(Dir / "picked.pks"));
  const std::vector<double> picked = Numbers_In_First_Column(Dir / "picked.pks");
  EXPECT_EQ(picked.size(), 4u) << "every quick click picks a peak";
  Choose_Menu({"File", "Exit"});
  EXPECT_EQ(Wait_Exit(), 0);
}

}  // namespace
}  // namespace x_sessions

namespace x_sessions {
namespace {

// The wheel over every field of every page of the plotter's Preferences dialog (font and colour
// lists, sizes, marker kinds, check boxes, the tab bar) changes nothing: the preference file saved
// after Apply is the one saved before the wheel.
TEST_F(X_Session, Vistrell_Wheel_Over_The_Preferences_Changes_No_Value) {
  Start({VISTRELL_2006_EXE});
  Click_Button(Wait_Window("Loading preferences file"), "OK");
  Wait_Window("Vistrell-2006");
  Choose_Menu({"Options", "Preferences..."});
  const std::filesystem::path saved = Dir / "home" / ".tvs" / "vistr050.set";
  auto save = [&] {
    std::filesystem::remove(saved);
    Click_Button(Wait_Window("Preferences"), "Save global preferences");
    EXPECT_TRUE(Wait_File(saved)) << "not saved";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return Text_Of(saved);
  };
  const std::string untouched = save();
  std::vector<std::string> pages;
  for (const Control& c : Wait_Window("Preferences").Controls)
    if (c.Kind == "tab") pages.push_back(c.Caption);
  EXPECT_GE(pages.size(), 6u) << "tabs of the dialog";
  int wheeled = 0;
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    Click_Control(Wait_Window("Preferences"), page);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    wheeled += Wheel_Over_Fields("Preferences").Fields;
  }
  EXPECT_GE(wheeled, 40) << "fields under the wheel";
  // Apply takes what the controls hold.
  Click_Button(Wait_Window("Preferences"), "Apply");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string wheeled_file = save();
  EXPECT_EQ(wheeled_file, untouched);
  Click_Button(Wait_Window("Preferences"), "Exit");
  Wait_Gone("Preferences");
  Choose_Menu({"File", "Exit"}, "Vistrell-2006");
  EXPECT_EQ(Wait_Exit(), 0);
}

// A two-bank time-of-flight GSAS file named on the command line: the profile list shows every
// bank read as a profile of its own.
TEST_F(X_Session, Vistrell_Shows_Every_Bank_Of_A_Gsas_File_Named_On_The_Command_Line) {
  const struct {
    const char* file;
    const char* format;  // the radio button of the format dialog
    int profiles;
  } rows[] = {{"tof2.gsa", "GSAS (TOF)  (Inst. 12)", 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    Copy_From_Source({std::string("tests/data/patterns/") + r.file});
    Start({VISTRELL_2006_EXE, r.file});
    if (!std::filesystem::exists(Dir / "home" / ".tvs" / "vistr050.set"))
      Click_Button(Wait_Window("Loading preferences file"), "OK");
    // The extension alone does not tell the GSAS kind: the format is asked.
    const Window format = Wait_Window("Format of the data file");
    Click_Control(format, r.format);
    Click_Button(format, "OK");
    Wait_Gone("Format of the data file");
    Wait_Window("Vistrell-2006");
    Choose_Menu({"Profiles", "Show"});
    const Window list = Wait_Window("GRAPH SHOW");
    std::map<int, std::string> files;
    for (const Control& c : list.Controls) {
      std::istringstream words(c.Caption);
      int row = 0, column = 0;
      std::string text;
      if (c.Kind == "cell" && (words >> row >> column) && column == 1 && std::getline(words >> std::ws, text))
        files[row] = text;
    }
    EXPECT_EQ(static_cast<int>(files.size()), r.profiles);
    for (const auto& [row, name] : files) EXPECT_EQ(name, r.file) << "row " << row;
    Click_Button(list, "Return");
    Wait_Gone("GRAPH SHOW");
    Choose_Menu({"File", "Exit"}, "Vistrell-2006");
    EXPECT_EQ(Wait_Exit(), 0);
  }
}

}  // namespace
}  // namespace x_sessions
