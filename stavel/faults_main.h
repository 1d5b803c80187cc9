// The stacking-faults program's main routine: start-up, control file and scattering factors,
// the listing, the preparation of the engine, the powder simulation and the closing.
#pragma once

#include <string>
#include <vector>

namespace stavel {

// The whole run on the command-line arguments (argument 1 first); returns the exit status:
// 0 for a run that ended normally, 1 otherwise.
int Faults_Main(const std::vector<std::string>& args);

// The input name without the extension of its file name (the first "." of the file name) and
// without a "_new" suffix: the stem of every output name.
std::string Base_Name(const std::string& input_file);

// data.sfc in the directory named by TARNVALE (the working directory without it).
std::string Scattering_File_Path();

}  // namespace stavel
