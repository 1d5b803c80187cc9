// Reading of the profile-points file of a simulated-annealing search.
#include "pcr/profile_points_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "base/run_dimensions.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/paths.h"
#include "system/units.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;

namespace {

// Must agree with the repeat count in the "8f12.4" format below: it sets both the step from one
// record to the next and the number of values asked of each record.
constexpr int Contributions_Per_Line = 8;

// Ends the reading with one message naming the file and what could not be read.
Step_Status Fail(int unit, const std::string& name, std::string_view what) {
  // Needs a unit that is already open, so a failed opening reports its own error instead of coming
  // here.
  sys::Close_Unit(unit);
  Set_Reader_Error(" Error reading the profile intensity file: " + name + std::string(what));
  return Step_Status::Format_Error;
}

}  // namespace

// Fills Spr_Data in place as it reads. A failure after the point count has been accepted therefore
// leaves the new count and the points read so far, not the earlier data.
Step_Status Read_Profile_Points_File(int pattern) {
  std::string name(qs::Trim_Right(PCR_Patterns[pattern].Spr_File));
  if (sys::Extension_Point(name) == std::string::npos) name += ".spr";
  int unit = 0;
  qs::Get_Free_Logical_Unit(unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (unit <= 0 || sys::Open_Unit(unit, name, options) != 0) {
    Set_Reader_Error(" Error reading the profile intensity file: " + name);
    return Step_Status::Format_Error;
  }

  std::string line;
  int n = 0, neff = 0;
  // The first record is read and dropped; the counts come from the first 80 characters of the
  // second. The || chain keeps the two reads in order and stops at the first failure.
  if (sys::Read_Record(unit, line) != 0 || sys::Read_Record(unit, line) != 0 ||
      sys::Read_List(line.substr(0, std::min<std::size_t>(line.size(), 80)), n, neff) != 0 ||
      sys::Slash_Hides_Values(line))
    return Fail(unit, name, " (line 2: number of points)");
  // Every point is a point of the pattern.
  const int max_points = Run_Dimensions.MaxPOINT > 0 ? Run_Dimensions.MaxPOINT : Standard_MaxPOINT;
  if (n > max_points) return Fail(unit, name, " (more points than the run holds)");
  PCR_Run_Settings_Type& settings = PCR_Settings;
  // A value already set wins over the file's count. Whichever holds decides below where the
  // reading stops.
  if (settings.Num_Ref == 0) settings.Num_Ref = neff;
  Spr_Data.Npoints = n;
  Spr_Data.Points.Resize(n);
  if (sys::Read_Record(unit, line) != 0 || sys::Read_Record(unit, line) != 0)
    return Fail(unit, name, " (lines 3 and 4)");

  const std::int64_t max_reflections = Run_Dimensions.MaxREFLX > 0 ? Run_Dimensions.MaxREFLX : Standard_MaxREFLX;
  Spr_Data.Sum_Yobs = 0.0f;
  float sigma_sum = 0.0f;
  for (int r = 1; r <= n; ++r) {
    Spr_Point_Type& point = Spr_Data.Points[r];
    int serial = 0, index = 0, nref1 = 0, nref2 = 0;
    if (sys::Read_List_From_Unit(unit, serial, index, nref1, nref2, point.Yobs, point.Sigma2, point.Ycal, point.Backg,
                                 point.X_Pos) != 0)
      return Fail(unit, name, " (point " + std::to_string(r) + ")");
    // A '/' ends a line's values: "100/2" for an intensity was read as 100, and the numbers after
    // it kept what the point held before.
    if (sys::Slash_Hides_Values(sys::Last_List_Unit_Record()))
      return Fail(unit, name,
                  " (point " + std::to_string(r) + " at line " + std::to_string(sys::Unit_Line_Number(unit)) +
                      ": a '/' ends the line's values)");
    // Worked in 64 bits so that extreme indices cannot overflow. Reflections 5 to 7 give 3
    // contributions; 5 to 4 give 0, and no contribution record is read.
    const std::int64_t contributions = std::max<std::int64_t>(static_cast<std::int64_t>(nref2) - nref1 + 1, 0);
    sigma_sum += point.Sigma2;
    // With 1000 reflections, nref2 = 990 gives 11; nref2 = 1000 or more gives 1.
    point.Ref_Lo = static_cast<int>(std::max<std::int64_t>(max_reflections - nref2, 0) + 1);
    // The first point that reaches past Num_Ref ends the reading. With Num_Ref 50, a 12th point
    // reaching 51 leaves Npoints at 11, and nothing after it is read, while Points keeps its n
    // entries.
    if (nref2 > settings.Num_Ref) {
      Spr_Data.Npoints = r - 1;
      break;
    }
    // Tested before the narrowing to int and the resize, so a bad index pair cannot ask for a huge
    // table.
    if (contributions > max_reflections) return Fail(unit, name, " (reflections of point " + std::to_string(r) + ")");
    point.N_Contrib = static_cast<int>(contributions);
    point.Contrib.Resize(point.N_Contrib, 0.0f);
    Spr_Data.Sum_Yobs += point.Yobs;
    // 20 contributions take three records, starting at 1, 9 and 17; the last fills only 4 targets.
    for (int first = 1; first <= point.N_Contrib; first += Contributions_Per_Line) {
      if (sys::Read_Record(unit, line) != 0)
        return Fail(unit, name, " (contributions of point " + std::to_string(r) + ")");
      std::vector<sys::Format_Target> targets;
      for (int k = first; k <= std::min(point.N_Contrib, first + Contributions_Per_Line - 1); ++k)
        targets.emplace_back(point.Contrib[k]);
      if (sys::Read_Format(line, "(24x,8f12.4)", std::span<const sys::Format_Target>(targets)) != 0)
        return Fail(unit, name, " (contributions of point " + std::to_string(r) + ")");
    }
  }
  // A file of no points gets a mean of 0 instead of a division by zero.
  Spr_Data.Mean_Sigma2 = n > 0 ? sigma_sum / static_cast<float>(n) : 0.0f;
  sys::Close_Unit(unit);
  return Step_Status::Done;
}

}  // namespace tarnvale
