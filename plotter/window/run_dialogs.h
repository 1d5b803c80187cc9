// The main window's runs of the refinement program (single and sequential) and of the PDF
// program, and the excluded-region dialogs, on the kit: dialogs 121, 110, 151 and 184.
#pragma once

#include <string>

namespace vistrell {

inline constexpr int Add_Region_Dialog = 121, Admin_Regions_Dialog = 110, Sequential_Dialog = 151,
                     PDF_Input_Dialog = 184;

// Declares the dialogs, installs the commands 40135, 40161, 40213, 40207, 40151 and 40034, and
// hands dialog 121 to the excluded-region band drawn over several profiles.
void Register_Run_Dialogs();

// True when a new profile was loaded from the run's profile file.
bool Run_Refinement_Program();
// Dialog 151: the words of the sequential run in arguments (blank-separated, for the record);
// false with "Cancelled" or the refusal in message. The command starts the run itself.
bool Run_Sequential_Refinement(std::string& arguments, bool& failed, std::string& message);
// Dialog 184: the file written, or blank; run set when "Run Pelgrin" wrote it.
std::string Write_PDF_Program_Input(bool& run);
bool Run_PDF_Program(const std::string& xtd_file);

// Dialog 121 over the two limits; message "Cancelled", an error, or unchanged.
void Add_Excluded_Region(float low, float high, bool& failed, std::string& message);
// Dialog 110 and its tree.
void Admin_Excluded_Regions();
void Fill_Excluded_Region_Tree();

}  // namespace vistrell
