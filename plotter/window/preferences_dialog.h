// The Preferences dialog (115) with its eight tabs: Environment (118), Graphic 2D (111),
// Graphic 3D (112), Graphic 3D Surf (114), Profiles Data (116), Profile PRF (117), QuickView PRF
// (113) and Graph 2D contour (125); Apply, Exit, the program choosers, saving the global and local
// preference files and loading the local one.
#pragma once

#include <optional>

namespace vistrell {

inline constexpr int Preferences_Dialog = 115, Preferences_Tabs = 1075;
inline constexpr int Environment_Tab = 118, Graphic2D_Tab = 111, Graphic3D_Tab = 112, Surface_Tab = 114,
                     Profiles_Data_Tab = 116, Profile_Prf_Tab = 117, Quick_View_Tab = 113, Contour_Tab = 125;

// Shows dialog 115 and runs its loop until "Exit" or the close request.
void Open_Preferences_Dialog(std::optional<int> owner = std::nullopt);
// The push buttons other than "Exit", and the field changes.
void Handle_Preferences_Button(int button);
void Handle_Preferences_Field_Change(int field);
// Copies the working copies from the settings, fills every tab and its swatches.
void Fill_Preferences_Dialog();

// Tab fills, read-backs and swatch refreshes.
void PutFieldSubD_Pref_Env();
void PutFieldSubD_Pref_2D();
void PutFieldSubD_Pref_3D();
void PutFieldSubD_Pref_Surface();
void PutFieldSubD_Pref_Data();
void PutFieldSubD_Pref_PRF();
void PutFieldSubD_Pref_QView();
void PutFieldSubD_Pref_Contour();
void GetFieldSubD_Pref_Data();
void GetFieldSubD_Pref_2D();
void GetFieldSubD_Pref_PRF();
void GetFieldSubD_Pref_QView();
void GetFieldSubD_Pref_3D();
void GetFieldSubD_Pref_Contour();
void GetFieldSubD_Pref_Surface();
void GetFieldSubD_Pref_Env();
void Show_Pref_Swatches_Data();
void Show_Pref_Swatches_PRF();
void Show_Pref_Swatches_2D();
void Show_Pref_Swatches_3D();
void Show_Pref_Swatches_Surface();
void Show_Pref_Swatches_QView();
void Show_Pref_Swatches_Contour();

// Registers the nine dialogs and the main window's command 40033.
void Register_Preferences_Dialog();

}  // namespace vistrell
