// The "Input Data" dialog (116) on the Fourier input: eight pages, each with a handler that
// answers the actions button, init, modify, read and write (only the first letter counts).
#pragma once

#include <optional>
#include <string_view>

namespace lunmaris::window {

inline constexpr int Input_Dialog = 116, Input_Tabs = 1002, Title_Field = 1147;
inline constexpr int Page_Data = 102, Page_Cell_Id = 103, Page_Group = 104, Page_Synthesis = 106, Page_Atom_List = 118,
                     Page_Refl = 115, Page_Peak = 109, Page_Output = 105;

void Register_Input_Dialog();
// start absent for File New, -1 for the Title command, else the page in front.
void Edit_Fourier_Input(std::optional<int> start = std::nullopt);

void Page_Data_Files(std::string_view action);
void Page_Cell(std::string_view action);
void Page_Space_Group(std::string_view action);
void Page_Fourier(std::string_view action);
void Page_Atoms(std::string_view action);
void Page_Reflections(std::string_view action);
void Page_Peaks(std::string_view action);
void Page_Output_Info(std::string_view action);

}  // namespace lunmaris::window
