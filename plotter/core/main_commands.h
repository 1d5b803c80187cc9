// The main window's commands that are plain state changes: navigation of the 2-D plot range,
// focus of the intensity range, excluded-region points, copy of profile 1, the profile-fitting
// "Clear all", the numor directory, the peak-fit choice, the exit files and the recent-file list.
#pragma once

#include <string>
#include <string_view>

#include "plotter_state.h"

namespace vistrell {

// Plot modes in which the 2-D navigation and the focus command apply.
bool Navigation_Mode(std::string_view plot_mode);

// The new plot range of a navigation button (40133, 40106, 40109, 40116, 40118, 40119, 40136,
// 40137); false for any other identifier (nothing changed).
bool Navigate_Plot_Range(int command);
// The fault text of a navigation button used outside the 2-D modes.
std::string Navigation_Fault(int command);

// Fits the y range (and the tick rows of a refinement profile) to the data inside the x range.
void Focus_Intensity_Range();

// Region_X and Region_Y := the points of excluded region k (1-based) of info inside xlo..xhi;
// status 0, or -1 when the region is unusable (nothing allocated then).
void Extract_Excluded_Region_Points(const Diffraction_Pattern& pattern, const Profile_PRF_Type& info, int k, float xlo,
                                    float xhi, int& status);

// Appends a copy of profile 1 ("Copy of <file name>", "<copy>", "COPY"); false with the list full.
bool Copy_First_Profile();

// The profile-fitting "Clear all": only profile 1 stays; the records and per-profile flags of the
// others are cleared.
void Clear_Fitting_Profiles();

// Numor directory := the working directory with its separator, once.
void Set_Up_Numor_Directory();

// The peak fit for profile 1's scattering variable: 1 constant wavelength or distance, 2 time of
// flight, 0 none.
int Peak_Fit_Kind();

// "vistrell.dir" in the settings directory (the suite directory on Windows) with the working
// directory, as the exit writes it; false when it cannot be written.
bool Write_Last_Directory_File();

// The recent-file list file (Recent_List_File_Name in Initial_Directory): five lines read into
// Recent_Files 1..5 (missing file: nothing), and written back trimmed.
void Read_Recent_File_List();
void Save_Recent_File_List();
// The loaders' rule for a newly opened file name.
void Insert_Recent_File(std::string_view name);

}  // namespace vistrell
