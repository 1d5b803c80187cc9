// Start-up configuration: the program's identity, the operating system's tools and executable
// names, the settings file names, and the suite, settings and last working directories.
#pragma once

#include <string_view>

namespace vistrell {

// Sets the identity texts, the operating-system code and its tools, the default window size and
// colours, the settings and recent-list file names, and empties the recent-file list. Stops the
// program on an unknown operating system or a version text without ".".
void init_configure();

// The per-system fields (separator, line end, outside tools, executable names) for "WIND",
// "LINU" or "MACO"; false, with nothing changed, for any other code.
bool Set_System_Tools(std::string_view os_code);

// "vistr" + the digit before the last "." of the version + the two characters after it +
// ".set"; blank when the version has no ".".
std::string_view Settings_Name_From_Version(std::string_view version, char (&buffer)[21]);

// Locates the suite directory (TARNVALE) and the settings directory ($HOME/.tvs, created when
// missing, or the suite directory on Windows), restores the last working directory from
// "tarnbar.set" (LASTD) or "vistrell.dir", and reads the refinement program's last file from
// "tarnvale.dir". May change the working directory.
void Set_Up_Directories();

}  // namespace vistrell
