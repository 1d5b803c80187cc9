// The hkl generator's dialogs: settings (157, modal: space group, wavelength or dtt1 and dtt2)
// and the tool (156, modeless: the cell, Start and Stop of the marks, cell sliders with Fine).
// The marks themselves are computed by the kit-free core (hkl_generator).
#pragma once

#include <string>

namespace vistrell {

inline constexpr int HKL_Gen_Dialog = 156, HKL_Gen_Settings_Dialog = 157;

// Dialog 157: status 0 accepted, -1 with the message ("Cancelled" when the user gave up).
void Edit_HKL_Gen_Settings(int& status, std::string& message);
// The marks of the cell shown in dialog 156 (read as its fields show it, by crystal system).
void Generate_HKL_List(int& status, std::string& message);
// Dialog 156 in its stopped state; its cell fields; its sliders back to 50 %.
void Set_HKL_Gen_Cell_Fields();
void Put_HKL_Gen_Cell_Values();
void Reset_HKL_Gen_Sliders();
// The events of dialog 156, as the main loop hands them over.
void Handle_HKL_Gen_Dialog();
// The main window's command: settings, then the tool opened.
void Open_HKL_Gen_Tool();

// Registers both dialogs, the command 40154 and the handler of dialog 156.
void Register_HKL_Gen_Dialogs();

}  // namespace vistrell
