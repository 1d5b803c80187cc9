// The generic-graphs window: its menu 30004 and tool bar 30108, its own event loop, the .gdf and
// .seq files opened, reloaded and closed, the charts (x-y, scatter, histogram, polar, pie) drawn
// from the generic graph with the plotter's preferences, exported and printed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vistrell {

inline constexpr int Generic_Menu = 30004, Generic_Toolbar = 30108, Sequential_Dialog = 175;

// Opens the window (empty with the welcome text; with true, a file is asked for at once), runs
// its loop and returns when it is closed.
void Generic_Graphics_Main(std::optional<bool> open_file = std::nullopt);
// One command of the window; status 0, 1 when a file operation failed or was cancelled, -1 after
// Exit.
void Ihand_WinGeneric(int command, int& status);
void Open_Generic_Data_File(int& status);
// kind "ps" or "emf".
void Export_Generic_Graphics(std::string_view kind);
void Print_Generic_Graphics();
void Redraw_Generic_Graphics();
void Draw_Generic_Welcome();

// The charts, into the kit's current target.
void Draw_XY_Chart();
void Draw_Histogram_Chart();
void Draw_Polar_Chart();
void Draw_Pie_Chart();

// The .seq file read and its plot dialog 175 run (parse false: the dialog again on the data of
// the last parse); status 0 when the graph was filled, 1 on failure or Cancel.
void Read_Sequential_Refinements(std::string_view file_name, bool parse, int& status);

// The export file name: the extension after the last "." of the file name (not of a directory)
// replaced by the kind, or the kind appended.
std::string Generic_Export_Name(std::string_view chosen, std::string_view kind);

// Registers the resources and the main window's commands 40179 and 40155.
void Install_Generic_Graphics();

}  // namespace vistrell
