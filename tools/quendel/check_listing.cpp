// The space-group check listing.
#include "check_listing.h"

#include <cctype>
#include <fstream>

#include "sgtables/space_group_info.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace quendel {

namespace {

using quellix::system::Write_Format;

// Builds the report of a space-group check as two lists of lines in one Check_Listing, Screen for
// display and File for the disk. List_Check_Conditions must be called before List_Check_Groups,
// because both append and the order of calls is the order of the text. The two lists share most of
// their wording, but the table of reflections goes to File only. Nothing reaches the disk until
// Write_Spg_File writes the File lines out.
const char* const R75 = "   ----------------------------------------------------------------------- ";
const char* const R74 = "     ---------------------------------------------------------------------";

// Screen gets the line without its trailing blanks, while File keeps it at full width.
void both(Check_Listing& out, const std::string& line) {
  out.Screen.push_back(std::string(quellix::strings::Trim_Right(line)));
  out.File.push_back(line);
}

// Returns the lines untrimmed; the caller trims them for Screen and stores them unchanged in File.
std::vector<std::string> heading() {
  return {R75,
          quellix::strings::Fit_Text("     PROGRAM QUENDEL: attempt to select the possible space groups from ", 75),
          "                          an experimental Powder Diffraction Pattern       ",
          "                          or a single crystal list of structure factors    ",
          R75,
          quellix::strings::Fit_Text("     Version 0.01, based on the crystallographic library Quellix", 75),
          R75};
}

}  // namespace

// Expects the check to have been done, since the last column of the reflection table comes from
// result.Good, matched to refl by position. The condition lines are built once and then added to
// both lists, so the two cannot differ in their values.
void List_Check_Conditions(Check_Listing& out, const std::string& reflection_file, const std::string& title,
                           const Check_Settings& st, const std::vector<Check_Reflection>& refl,
                           const Check_Result& result) {
  std::vector<std::string> cond;
  cond.push_back("                Input hkl-file      : " + std::string(quellix::strings::Trim_Right(reflection_file)));
  cond.push_back("                Crystal System      : " + Crystal_System_Name(st.Crystal_System));
  cond.push_back(std::string("                Check centred cells?: ") + (st.Check_Centred ? "Y" : "N"));
  // Angle and FWHM limits are listed for powder data only. With f8.4 an angle of 25.5 takes eight
  // places, " 25.5000".
  if (st.Powder) {
    cond.push_back(Write_Format("(a,f8.4)", "                Maximum angle       : ", st.Max_Angle));
    cond.push_back(Write_Format("(a,f8.4)", "                Number of FWHMs     : ", st.Fwhm_Factor));
  }
  cond.push_back(Write_Format("(a,f8.2)", "                Threshold in %      : ", st.Threshold_Percent));

  out.Screen.push_back("    ");
  for (const auto& l : heading()) out.Screen.push_back(std::string(quellix::strings::Trim_Right(l)));
  out.Screen.push_back("    ");
  out.Screen.push_back("   Conditions:");
  for (const auto& l : cond) out.Screen.push_back(std::string(quellix::strings::Trim_Right(l)));
  out.Screen.push_back("    ");
  out.Screen.push_back(" => Title of the hkl file: " + std::string(quellix::strings::Trim_Right(title)));
  out.Screen.push_back("    ");

  for (const auto& l : heading()) out.File.push_back(l);
  out.File.push_back("    ");
  out.File.push_back("   Conditions: ");
  for (const auto& l : cond) out.File.push_back(l);
  out.File.push_back("    ");
  out.File.push_back(" => Title of the hkl file: " + std::string(quellix::strings::Trim_Right(title)));
  out.File.push_back("");
  out.File.push_back(" => List of read reflections:");
  out.File.push_back("");
  // The heading must agree with the row format chosen in the loop: four real columns for powder
  // data, two for a single crystal.
  if (st.Powder) out.File.push_back("       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
  else out.File.push_back("       h   k   l   Intensity       Sigma    Goodness(1: good) ");
  for (std::size_t j = 0; j < refl.size(); ++j) {
    const auto& r = refl[j];
    // A reflection past the end of Good is listed with 0, so a shorter or empty Good is not read
    // out of range.
    const int good = j < result.Good.size() ? result.Good[j] : 0;
    if (st.Powder)
      out.File.push_back(
          Write_Format("(4x,3i4,4f12.4,i4)", r.H[0], r.H[1], r.H[2], r.Intensity, r.Sigma, r.Two_Theta, r.Fwhm, good));
    else out.File.push_back(Write_Format("(4x,3i4,2f12.4,i4)", r.H[0], r.H[1], r.H[2], r.Intensity, r.Sigma, good));
  }
}

// Adds the summary and the table of candidates in the order of result.Ranked, without sorting. If
// no group is left, the total reads 0 and the table consists of its heading alone.
void List_Check_Groups(Check_Listing& out, float i_max, const Check_Settings& st, const Check_Result& result) {
  const std::string summary[] = {Write_Format("(a,i5)", " => Number of good reflections  : ", result.N_Good),
                                 Write_Format("(a,f12.4)", "    Maximum intensity           : ", i_max),
                                 Write_Format("(a,f12.4)", "    Minimum (for observed)      : ", result.Threshold),
                                 Write_Format("(a,i3)", "    Number of Space Group tested: ", result.Tested)};
  out.Screen.push_back("   ");
  for (const auto& l : summary) out.Screen.push_back(std::string(quellix::strings::Trim_Right(l)));
  out.Screen.push_back("   ");
  out.File.push_back("");
  for (const auto& l : summary) out.File.push_back(l);
  const std::string total = Write_Format("(a,i3,a)", " => LIST OF POSSIBLE SPACE GROUPS, a total of ",
                                         static_cast<int>(result.Ranked.size()), " groups are possible");
  out.Screen.push_back(std::string(quellix::strings::Trim_Right(total)));
  out.File.push_back("");
  out.File.push_back(total);
  // The last column depends on the kind of data, merit for powder and absences otherwise, and the
  // row format below makes the same choice.
  const std::string header = st.Powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit "
                                       : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences";
  for (const auto& l : {std::string(R74), header, std::string(R74)}) both(out, l);
  // The rows below index this table directly, so it is loaded here if that has not been done yet.
  if (quellix::sgtables::Space_Group_Info_Table.empty()) quellix::sgtables::Load_Space_Group_Info_Table();
  for (const Check_Candidate& c : result.Ranked) {
    // Index counts from 1, so 1 means the first entry; it must lie between 1 and the size of the
    // table.
    const auto& e = quellix::sgtables::Space_Group_Info_Table[c.Index - 1];
    std::string hm = quellix::strings::Fit_Text(e.HM_Symbol, 12);
    // Starts at 1 to leave the first letter a capital: "P M M M" becomes "P m m m".
    for (std::size_t k = 1; k < hm.size(); ++k)
      hm[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(hm[k])));
    const std::string hall = quellix::strings::Fit_Text(e.Hall_Symbol, 16).substr(0, 15);
    // With symbols of 12 and 15 characters both formats give 10 + 19 + 12 + 10 + 15 + 8 = 74
    // characters, so the last column lines up.
    const std::string line = st.Powder ? Write_Format("(i10,19x,a,10x,a,f8.2)", e.Group_Number, hm, hall, c.Merit)
                                       : Write_Format("(i10,19x,a,10x,a,i8)", e.Group_Number, hm, hall, c.Absences);
    both(out, line);
  }
}

// Replaces an existing file of that name. Trailing blanks of the code are dropped first, so "abc
// " gives "abc.spg". The result is false when the file cannot be opened or the stream has failed
// by the end of the loop.
bool Write_Spg_File(const std::string& code, const Check_Listing& out) {
  quellix::system::Checked_Ofstream f(std::string(quellix::strings::Trim_Right(code)) + ".spg", std::ios::trunc);
  if (!f) return false;
  for (const auto& l : out.File) f << l << '\n';
  return static_cast<bool>(f);
}

}  // namespace quendel
