// The optimizer's profile points from the refinement program's profile-points reader.
#include "profile_points.h"

#include <algorithm>

#include "optimizer_state.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/profile_points_file.h"
#include "base/run_dimensions.h"
#include "strings/findfmt.h"
#include "system/paths.h"

namespace varcosin {

// The name and the reflection limit reach the reader through the control-file module's globals for
// pattern 1, and the results come back the same way. On failure the points stay empty and
// reflections_kept keeps its value. Success does not reset Obs_Read_Error.
void Read_Profile_Points_File(std::string_view file_name, int& reflections_kept) {
  Profile_Points.clear();
  Profile_Points_Given = 0;
  tarnvale::PCR_Patterns[1].Spr_File = std::string(file_name);
  tarnvale::PCR_Settings.Num_Ref = reflections_kept;
  quellix::strings::FindFMT_Error_Code = 0;
  if (tarnvale::Read_Profile_Points_File(1) != tarnvale::Step_Status::Done) {
    Obs_Read_Error = true;
    std::string name(file_name);
    if (quellix::system::Extension_Point(name) == std::string::npos) name += ".spr";
    Obs_Read_Message = " Error reading the profile intensity file: " + name;
    return;
  }
  reflections_kept = tarnvale::PCR_Settings.Num_Ref;
  // The reader keeps the last contributing reflection n2 as MaxREFLX - n2 + 1.
  const int max_reflections =
      tarnvale::Run_Dimensions.MaxREFLX > 0 ? tarnvale::Run_Dimensions.MaxREFLX : tarnvale::Standard_MaxREFLX;
  // The max turns a negative count into an empty list; resize would take it as a huge size.
  Profile_Points.resize(std::max(tarnvale::Spr_Data.Npoints, 0));
  for (int r = 1; r <= tarnvale::Spr_Data.Npoints; ++r) {
    const auto& in = tarnvale::Spr_Data.Points[r];
    Profile_Point_Type& p = Profile_Points[r - 1];
    p.Yobs = in.Yobs;
    p.Ycal = in.Ycal;
    p.Var = in.Sigma2;
    p.Two_Theta = in.X_Pos;
    // With a maximum of 1000, Ref_Lo 981 and three contributions, last is 20 counted from 1, so H1
    // is 17 and the point covers 17, 18 and 19 counted from 0.
    const int last = max_reflections - in.Ref_Lo + 1;
    p.H1 = in.N_Contrib > 0 ? last - in.N_Contrib : 0;  // from 0
    // The reader's factors start at element 1, so element 0 is skipped.
    p.F.assign(in.Contrib.begin() + 1, in.Contrib.begin() + 1 + in.N_Contrib);
  }
  Profile_Points_Given = static_cast<int>(Profile_Points.size());
  Profile_Sum_Yobs = tarnvale::Spr_Data.Sum_Yobs;
  Profile_Mean_Var = tarnvale::Spr_Data.Mean_Sigma2;
}

// Gives the first reason found, in the order of the tests. Comparisons of the form !(x > 0) also
// refuse NaN.
std::string Profile_Points_Unusable(int np, int n_reflections) {
  if (Profile_Points.empty()) return " => The profile file holds no point";
  double sum = 0;
  for (const auto& p : Profile_Points) {
    sum += p.Yobs;
    if (!p.F.empty() && (p.H1 < 0 || p.H1 + static_cast<int>(p.F.size()) > n_reflections))
      return " => The profile file refers to reflections beyond the observation list";
  }
  if (!(sum > 0.0)) return " => The observed profile has no intensity (the sum of yobs is not positive)";
  if (!Weighted_Profile) return {};
  // With np = 100, 100 points are refused and 101 pass.
  if (static_cast<int>(Profile_Points.size()) - np <= 0)
    return " => The weighted profile needs more points than refinable parameters";
  // Scheme 1 needs just the mean variance positive; any other scheme needs it at each point.
  if (Weight_Scheme == 1) {
    if (!(Profile_Mean_Var > 0.0f)) return " => The profile variances are not positive";
  } else {
    for (const auto& p : Profile_Points)
      if (!(p.Var > 0.0f)) return " => The profile variances are not positive";
  }
  return {};
}

}  // namespace varcosin
