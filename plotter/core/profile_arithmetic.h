// Operations on the intensities and abscissae of loaded profiles: summation, average and
// difference into a new profile, the peak search in an x zone, the efficiency correction and
// the shift and multiplier of the multiply/shift dialog. Each works on the plotter's state.
#pragma once

#include <string>
#include <vector>

#include "output_files.h"
#include "plotter_state.h"

namespace vistrell {

// Appends the sum (mode 0) or the average (any other mode) of the profiles `rows` (1-based, in
// increasing order) as a new profile, its sigma from the summed variances (over n squared for
// the average; none unless every profile has one). Returns 0 when it was added, else -1 with
// `message` set.
int Sum_Average_Selected(int mode, const std::vector<int>& rows, std::string& message);

// Appends profile a minus profile b (1-based) as a new profile, its variances the sums of theirs.
// 0 when added, else -1 with `message`.
int Difference_Of_Profiles(int a, int b, std::string& message);

// Entry of the difference dialog's lists for profile k: "    1. a.dat", cut to 20 characters.
std::string Difference_List_Entry(int k, const std::string& file_name);

// Appends the peaks found between xlow and xhigh of `pattern` to the peak list (positions and
// heights from profile 1). err 0 when the search ran to its end, else -1 with `message`.
void Search_Peaks_In_Zone(const Diffraction_Pattern& pattern, float xlow, float xhigh, int& err, std::string& message);

// Corrects every loaded profile by the efficiency file `path` (records of point number, value
// added to x, divisor of y and of its sigma; a first line starting with "!" is a header).
// Returns 0 when at least one record was read, else -1 with `message`; `records_read`, when
// given, gets the count.
int Apply_Efficiency_File(const std::string& path, std::string& message, int* records_read = nullptr);

// One row of the multiply/shift table.
struct Shift_Multiply_Row {
  bool checked = false;
  float shift = 0.0f;
  float multiplier = 1.0f;
};

// The table's rows as the dialog fills them: one per loaded profile, unchecked, 0 and 1.
std::vector<Shift_Multiply_Row> Initial_Shift_Multiply_Rows();

// Multipliers bringing each profile's stored maximum to `target`: rows[k-1].multiplier =
// target / y_max of profile k; a profile whose maximum is 0 keeps its cell.
void Set_Normalising_Multipliers(std::vector<Shift_Multiply_Row>& rows, float target);

// "Apply": shifts x, multiplies y (and sigma by f squared for variances, |f| for deviations) and
// the stored y range of every checked row's profile, and adds to the totals. Returns 0 when
// applied; -1 with "ERROR: No profile selected to multiply" when nothing is checked (the dialog
// closes); 1 with a message, nothing changed, when a checked row's multiplier is 0.
int Apply_Shift_Multiply(const std::vector<Shift_Multiply_Row>& rows, std::string& message);

// File of the accumulated shifts and multipliers ("Save Shifts/Mult").
inline constexpr const char* Shift_File_Name = "vistrell-2006_shift.eff";

// Writes one record per loaded profile: k (I5), its total shift and 1 / its total multiplier
// (F14.5 each), after the header line; it reads back through Apply_Efficiency_File. Empty on
// success, "Cancelled" when the user kept a foreign file, else the error text.
std::string Save_Shift_Multiply_File(const std::string& path, const Replace_Question& ask = {});

}  // namespace vistrell
