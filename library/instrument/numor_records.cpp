// Numor records: initialisation and lists.
#include "instrument/numor_records.h"

namespace quellix::instrument {

namespace {

// Resets numor records and builds lists of them, with the powder and single-crystal versions
// sharing one template for sizes and arrays. An Allocate call empties its list, makes the records,
// then runs the matching Init on each.
int Size_Or_Zero(const int* n) { return n != nullptr ? *n : 0; }

template <class Numor>
void Set_Sizes_And_Arrays(Numor& num, const int* n_angles, const int* n_pixels, const int* n_frames) {
  num.n_frames = Size_Or_Zero(n_frames);
  num.n_pixels = Size_Or_Zero(n_pixels);
  num.n_angles = Size_Or_Zero(n_angles);
  // The counts above are stored even when nothing is allocated, so a record can report n_pixels =
  // 64 while its counts array stays empty.
  if (n_frames == nullptr || *n_frames <= 0) return;
  if (n_angles != nullptr && *n_angles > 0) num.tmc_angles.allocate(*n_angles, *n_frames);
  if (n_pixels != nullptr && *n_pixels > 0) num.counts.allocate(*n_pixels, *n_frames);
}

}  // namespace

void Init_Powder_Numor(Powder_Numor_Type& num, const int* n_angles, const int* n_pixels, const int* n_frames) {
  // Assigning a fresh record drops the old arrays, so sizes left out cannot leave earlier data
  // behind.
  num = Powder_Numor_Type{};
  Set_Sizes_And_Arrays(num, n_angles, n_pixels, n_frames);
}

void Init_SXTAL_Numor(SXTAL_Numor_Type& num, const int* n_angles, const int* n_pixels, const int* n_frames) {
  num = SXTAL_Numor_Type{};
  Set_Sizes_And_Arrays(num, n_angles, n_pixels, n_frames);
}

void Allocate_Powder_Numors(int n, const int* n_pixels, const int* n_angles, const int* n_frames,
                            std::vector<Powder_Numor_Type>& list) {
  list.clear();
  list.shrink_to_fit();
  list.resize(n > 0 ? n : 0);
  // Both sizes are const int*, so the compiler would not notice angles and pixels being swapped
  // here.
  for (auto& num : list) Init_Powder_Numor(num, n_angles, n_pixels, n_frames);
}

void Allocate_SXTAL_Numors(int n, const int* n_pixels, const int* n_angles, const int* n_frames,
                           std::vector<SXTAL_Numor_Type>& list) {
  list.clear();
  list.shrink_to_fit();
  list.resize(n > 0 ? n : 0);
  for (auto& num : list) Init_SXTAL_Numor(num, n_angles, n_pixels, n_frames);
}

}  // namespace quellix::instrument
