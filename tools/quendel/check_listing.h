// The lines of a space-group check: those of the Info Window (sent without trailing blanks) and
// those of the listing file <code>.spg (written in full), and the file's writer.
#pragma once

#include <string>
#include <vector>

#include "space_group_selection.h"

namespace quendel {

struct Check_Listing {
  std::vector<std::string> Screen;
  std::vector<std::string> File;
};

// The heading, the conditions and the reflections read, with their good flags.
void List_Check_Conditions(Check_Listing& out, const std::string& reflection_file, const std::string& title,
                           const Check_Settings& st, const std::vector<Check_Reflection>& refl,
                           const Check_Result& result);
// The summary and the list of possible groups.
void List_Check_Groups(Check_Listing& out, float i_max, const Check_Settings& st, const Check_Result& result);
// Writes the file lines to the code followed by ".spg" (created or replaced); false when it
// cannot be written.
bool Write_Spg_File(const std::string& code, const Check_Listing& out);

}  // namespace quendel
