// Exports of the shown profile (free format on an even spline grid, XY-sigma file) and the
// background points file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vistrell {

// The window's choosers and dialog 183 (false when cancelled). The overwrite questions go
// through the library's message boxes.
struct Export_Dialogs {
  std::function<bool(std::string_view filter, std::string_view title, std::string& name)> choose_save;
  std::function<bool(float& xmin, float& xmax, float& a, float& b)> xys_settings;
};
Export_Dialogs& Exports();

// The first profile shown (1..nperfiles), 0 for none.
int Exported_Profile();

// The writers: false with the error-box text.
bool Write_Free_Format_Pattern(const std::string& path, int profile, std::string& error);
bool Write_XYS_Pattern(const std::string& path, int profile, float xmin, float xmax, float a, float b,
                       std::string& error);
bool Write_Background_Points(const std::string& path, std::string& error);

// The commands.
void Export_Free_Format_Pattern();
void Export_XYS_Pattern();
void Save_Background_Points(bool& failed, std::string& message);

}  // namespace vistrell
