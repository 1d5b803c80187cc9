// The files two refinement runs leave, compared as their results: the summary number by number,
// the listing line by line in its texts and in the model it refined.
#pragma once

#include <filesystem>
#include <string>

namespace x_sessions {

// The first difference of two summaries (or a series' results files), empty when none: the same
// lines, every number within one unit of the last digit either prints. The lines that say when
// the run ran or how long it took are left out, and so are those holding skip when it is given.
std::string Summary_Difference(const std::filesystem::path& a, const std::filesystem::path& b,
                               const std::string& skip = "");

// The first difference of two listings, empty when none: the same lines (times left out) with the
// same texts, and on the lines of the model the run refined (the count of refined parameters, the
// codes, and of the list of parameters each one's number and name) the same numbers. The other
// numbers of a listing (starting values, shifts) keep the digits the control file has.
std::string Listing_Difference(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace x_sessions
