// The refinement run: the Levenberg-Marquardt fit of the model to the observed pattern or
// streaks, the final parameter list, the refined values put back into the model, the profile
// files and the refined control file.
#pragma once

#include <fstream>
#include <string>

namespace stavel {

struct Run_Names {
  std::string input_file, base_name, file_code, listing_name;
};

// The whole refinement run; false when the fit could not be run or was stopped by an engine
// failure (the run then ends abnormally). run_ok follows the naming of the output files.
bool Run_Refinement(const Run_Names& names, std::ofstream& listing, bool& run_ok);

// The 7-character suffix of streak i's profile file: "_", h, "_", k, "_", i.
std::string Streak_Profile_Suffix(int h, int k, int i);

}  // namespace stavel
