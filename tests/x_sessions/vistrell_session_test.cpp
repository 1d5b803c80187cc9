// The plotter with real input: a free-format pattern of four peaks named on the command line,
// its format confirmed, the preferences opened and closed, four peaks picked with quick clicks
// (press and release sent together) and saved as a peak list, Exit from the File menu.
#include <cmath>
#include <fstream>
#include <sstream>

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
