// The Quick View window's files and profile: the scan of a directory of profile files, the
// temperature labels, the current profile's full range and its transfer to the main window.
#pragma once

#include <functional>
#include <string>

namespace vistrell {

// The ".prf" files, then the ".xrf" files of a directory, by name; the readable ones go into
// Quick_View_Files with their temperature label, the others into unreadable (a carriage return
// before each name, 250 characters in all). progress(k, n) is called before file k of n.
// Returns 0 when scanned (Quick_View_Count set), 1 with no such file, 2 with more than 2000.
int Scan_Quick_View_Directory(const std::string& directory, std::string& unreadable,
                              const std::function<void(int, int)>& progress = {});
// "   Temperature: " T " K -- " T - 273.16 " C".
std::string Quick_View_Label(float kelvin);
// Reads file Quick_View_Index of the list into the window's profile; false when unreadable.
bool Read_Quick_View_File(const std::string& directory);
// The status texts of the current file: the path with its label, and "( i / n )".
std::string Quick_View_File_Text();
std::string Quick_View_Position_Text();
// The full range of the window's profile: x from its smallest to its largest x, y from its
// smallest minus 0.2 of its span to its largest; a flat profile gets a unit y span.
void Quick_View_Full_Range(float& x1, float& x2, float& y1, float& y2);

// The rows of the reflection ticks of a phase (1, 2, ...) for a profile whose observed
// intensities span ymin..ymax, with the base of the difference curve B = ymin - 0.14 (ymax - ymin)
// and f = 0.3 + 0.1 (phase - 1): from f B to (f + 0.085) B when B is below zero (rows between zero
// and the base); otherwise those rows would lie at or below the base, under the plot for a high
// background, and the same fractions are taken from the lowest intensity down towards the base.
void Quick_View_Tick_Rows(float ymin, float ymax, int phase, float& lower, float& upper);
// The window's profile into the main profile table: over the loaded refinement profile (after
// overwrite() agrees) or appended. Returns 0 added (or replaced), 1 refused with the message,
// 2 when the user kept the loaded profile.
int Quick_View_To_Main(std::string& message, const std::function<bool(const std::string& loaded_name)>& overwrite);

}  // namespace vistrell
