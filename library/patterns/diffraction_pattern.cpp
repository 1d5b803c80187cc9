// The diffraction-pattern record: allocation, release by use mode, intensity range.
#include "patterns/diffraction_pattern.h"

#include <algorithm>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/units.h"

namespace quellix::patterns {
namespace {

// Gives a pattern record its arrays, frees the ones a use mode can do without, and resets the
// record, changing the has- and alloc-flags together with the arrays. A reader works on a unit
// such as Open_Pattern_Input returns, calls Allocate_Diffraction_Pattern once the point count is
// known, fills the arrays and ends with Set_Intensity_Range. Failures go into the shared
// Pattern_Error state, which callers must test after an allocation because it returns nothing.
template <class T>
void Fresh(std::vector<T>& array, int n, T value) {
  array.assign(n, value);
}

template <class T>
void Free(std::vector<T>& array) {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<T>().swap(array);
}

}  // namespace

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, const int* n) {
  // The count is stored before it is tested, so a refused value stays in n_points while the arrays
  // and flags keep their former state.
  if (n != nullptr) pattern.n_points = *n;
  const int count = pattern.n_points;
  if (count < 1) {
    Set_Pattern_Error(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  Fresh(pattern.y, count, 0.0f);
  pattern.has_y = pattern.alloc_y = true;
  Fresh(pattern.calc, count, 0.0f);
  pattern.has_calc = pattern.alloc_calc = true;
  Fresh(pattern.background, count, 0.0f);
  pattern.has_background = pattern.alloc_background = true;
  Fresh(pattern.x, count, 0.0f);
  pattern.alloc_x = true;
  Fresh(pattern.sigma, count, 0.0f);
  pattern.has_sigma = pattern.alloc_sigma = true;
  Fresh(pattern.status, count, 1);
  pattern.alloc_status = true;
  Fresh(pattern.contributions, count, 0);
}

void Release_Pattern_Arrays(Diffraction_Pattern& pattern, std::string_view mode) {
  const std::string word = strings::Make_Upper_Case(strings::Trim_Right(mode));
  const bool data = word == "DATA";
  const bool datas = word == "DATAS";
  const bool rietv = word == "RIETV";
  const bool graph = word == "GRAPH";
  if (!(data || datas || rietv || graph)) return;
  // RIETV is the one mode that keeps calc and background. The x, y and contributions arrays
  // survive in every mode.
  if (data || datas || graph) {
    Free(pattern.calc);
    pattern.has_calc = pattern.alloc_calc = false;
    Free(pattern.background);
    pattern.has_background = pattern.alloc_background = false;
  }
  if (data) {
    Free(pattern.sigma);
    pattern.has_sigma = pattern.alloc_sigma = false;
  }
  if (data || datas || rietv) {
    Free(pattern.status);
    pattern.alloc_status = false;
  }
}

void Clear_Diffraction_Pattern(Diffraction_Pattern& pattern) { pattern = Diffraction_Pattern{}; }

void Set_Intensity_Range(Diffraction_Pattern& pattern) {
  pattern.y_min = Huge_Real;
  pattern.y_max = -Huge_Real;
  // The smaller of the two sizes keeps the loop inside y when n_points and the array disagree.
  const int n = std::min<int>(pattern.n_points, static_cast<int>(pattern.y.size()));
  for (int i = 0; i < n; ++i) {
    pattern.y_min = std::min(pattern.y_min, pattern.y[i]);
    pattern.y_max = std::max(pattern.y_max, pattern.y[i]);
  }
}

int Open_Pattern_Input(const std::string& name, std::string_view open_error) {
  if (!system::File_Exists(name)) {
    Set_Pattern_Error(" The file " + name + " doesn't exist");
    return -1;
  }
  int unit = -1;
  strings::Get_Free_Logical_Unit(unit);
  system::Open_Options options;
  options.status = system::File_Status::Old;
  options.action = system::File_Action::Read;
  // A unit still at -1 means none was free; it is reported with the same message as a failed open.
  if (unit < 0 || system::Open_Unit(unit, name, options) != 0) {
    Set_Pattern_Error(std::string(open_error) + name);
    return -1;
  }
  return unit;
}

}  // namespace quellix::patterns
