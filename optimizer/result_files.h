// Result files of the optimizer: the 3-D viewer scene file written during the search and the
// observed-calculated profile file written at the end of a powder-profile run.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varcosin {

inline constexpr int Max_ORX_Commands = 10;

// The request "<code>.orx  <commands>" split into the file name and its ";"-separated commands
// (30 characters each, at most Max_ORX_Commands; the last piece always counts, even blank).
void Split_ORX_Request(std::string_view request, std::string& file_name, std::vector<std::string>& commands);
// Draws the configuration v (parameter values 1..NP in v[0..NP-1]) in the scene file; the
// atom list and the cost state of the optimizer are left as they are. A file that cannot be
// opened is given up silently.
void Write_ORX(std::string_view request, std::span<const float> v, float cost);
// <code>.prf from the profile points and the reflection list; returns the I/O status.
int Write_Optimizer_PRF(std::string_view code);

}  // namespace varcosin
