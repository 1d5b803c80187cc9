// The "Profiles" dialogs that move, stretch, order, show and play the loaded profiles (105, 152,
// 154 offset and scalings; 143 shift; 146 monitor normalisation; 193 focus; 138 delete; 142 sort;
// 119 show; 147 play) and the spectral-line wavelengths (191). The arithmetic is in the kit-free
// core (profile_list_ops); these routines ask, hand over and redraw.
#pragma once

#include <string>
#include <vector>

namespace vistrell {

inline constexpr int Offset_Align_Dialog = 105, Scaling_Y_Dialog = 152, Scaling_X_Dialog = 154, Shift_Dialog = 143,
                     Normalize_Dialog = 146, Focus_Dialog = 193, Delete_Dialog = 138, Sort_Dialog = 142,
                     Show_Dialog = 119, Play_Dialog = 147, Spectral_Lines_Dialog = 191;

// Dialogs 105, 154, 152: true when failed (message "Cancelled" or the reason); mouse_mode true
// when the caller is to pick the transformation on the plot; selected[j - 1] is 1 for slot j.
bool Offset_Align_Profiles(bool& mouse_mode, std::vector<int>& selected, std::string& message);
bool Scale_Profiles_X(bool& mouse_mode, std::vector<int>& selected, std::string& message);
bool Scale_Profiles_Y(bool& mouse_mode, std::vector<int>& selected, std::string& message);

void Shift_Profiles(bool& failed, std::string& message);
void Normalize_Profiles_Monitor(bool& failed, std::string& message);
void Focus_Profile(bool& failed, std::string& message);

void Delete_Profiles();
void Sort_Profiles();
void ShowProfile_Config();
void Play_Profiles();
void Set_Spectral_Line_Wavelengths();

// Registers the dialogs, the commands 40141, 40026, 40036, 40037, 40025, 40023, 40158 and the
// main window's operations of offset/align, the scalings and the spectral lines.
void Register_Profile_List_Dialogs();

}  // namespace vistrell
