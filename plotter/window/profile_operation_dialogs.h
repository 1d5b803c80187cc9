// The dialogs of the profile operations (139 difference, 140 smoothing, 141 sum/average, 148 and
// 149 detection conditions, 159 multiply/shift) and the menu commands that run them. The
// arithmetic lives in the kit-free core; these routines only ask and hand over.
#pragma once

#include <string>

namespace vistrell {

inline constexpr int Difference_Dialog = 139, Smoothing_Dialog = 140, Sum_Average_Dialog = 141,
                     Peak_Detection_Dialog = 148, Background_Detection_Dialog = 149, Multiply_Shift_Dialog = 159;

// Registers the six dialogs with the kit, the commands with the main window's handler (and its
// peaks-for-fit operation), and the yes/no question asked before a file of another program is
// replaced.
void Register_Profile_Operation_Dialogs();

// Commands 40090 and 40020: errors go to error boxes.
void Smooth_Polynomial();
void Smooth_Fourier();
// Commands 40100 (mode 0) and 40123 (mode 1); 40101; 40163; 40162. err/status 0 done, -1 not
// done with the message ("Cancelled" when the user gave up).
void Sum_Average_Profiles(int mode, int& err, std::string& message);
void Difference_Profiles(int& err, std::string& message);
void Apply_Efficiency_Correction(int& status, std::string& message);
void Multiply_Shift_Normalize_Profiles(int& status, std::string& message);
// Commands 40092, 40180, 40159.
void Detect_Peaks_Auto(int& status, std::string& message);
void Detect_Satellites(int& status, std::string& message);
void Detect_Background_Auto(int& status, std::string& message);
// Dialog 148 with the current settings; true on OK, the values typed stored.
bool Ask_Peak_Detection_Settings();
// Command 40194 (and the fit commands): the peaks handed to the fit, dialog 148 when the peak
// list is empty, failures in error boxes.
void Add_Peaks_For_Fit_Command();

// What the main window does after a command: nothing, a rebuild of the plot (the loaded
// profiles changed) or a redraw (the lists or values shown changed).
enum class After_Command { Nothing, Remake, Redraw };

// Runs the command `id` when it is one of the profile operations above (40090, 40020, 40100,
// 40123, 40101, 40163, 40162, 40092, 40180, 40159, 40194), showing a returned message other than
// "Cancelled" in an error box; false for any other command.
bool Run_Profile_Operation_Command(int id, After_Command& after);

}  // namespace vistrell
