// The observed powder profile of the optimizer: the profile-points file written by the
// refinement program, read through its control-file module into the optimizer's points.
#pragma once

#include <string>
#include <string_view>

namespace varcosin {

// Reads the file (".spr" added to a name without a dot) into Profile_Points. When
// reflections_kept is 0 it becomes the number of reflections the file gives; points whose
// reflections lie beyond it end the reading. Failure: Obs_Read_Error and Obs_Read_Message.
void Read_Profile_Points_File(std::string_view file_name, int& reflections_kept);

// Why the points cannot give a finite profile cost for np refinable parameters (empty when they
// can): no point, no observed intensity, reflections beyond the list, and for the weighted form
// no degree of freedom or a variance that is not positive.
std::string Profile_Points_Unusable(int np, int n_reflections);

}  // namespace varcosin
