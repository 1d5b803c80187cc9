// The result viewers: the file each viewer is started on, derived from the selected code, in the
// asked form (a menu command) and the automatic form (after a refinement).
#pragma once

#include <string>
#include <vector>

namespace tarnvale::launcher {

// The first existing candidate of each viewer for a code (blank when none exists).
std::string Vistrell_File(const std::string& code);
std::string Vistrell_2006_File(const std::string& code);
std::string Orrimex_File(const std::string& code);
std::string VESTA_File(const std::string& code);
std::string Lunmaris_File(const std::string& code);
// The Fourier inputs run after a refinement: code.inp, or code_1.inp, code_2.inp, ... up to the
// first missing one.
std::vector<std::string> Fourier_Input_Files(const std::string& code);

void View_In_Vistrell(bool asked);
void View_In_Vistrell_2006(bool asked);
void View_In_Orrimex(bool asked);
void View_In_VESTA(bool asked);
void View_In_Lunmaris(bool asked);
void Run_Fourier_Inputs();

}  // namespace tarnvale::launcher
