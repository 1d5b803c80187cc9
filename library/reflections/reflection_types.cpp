// Reflection records: multiplicity of a reflection and list initialisation.
#include "reflections/reflection_types.h"

#include <algorithm>

namespace quellix::reflections {

namespace {
// A point group has at most 48 operations, so no reflection has more distinct images.
constexpr int Max_Images = 48;

bool Listed_Or_Negative(const std::array<Vec3i, Max_Images>& list, int n, const Vec3i& g) {
  const Vec3i minus{-g[0], -g[1], -g[2]};
  for (int j = 0; j < n; ++j)
    if (Hkl_Equal(list[j], g) || Hkl_Equal(list[j], minus)) return true;
  return false;
}
}  // namespace

int Get_Hkl_Multiplicity(const Vec3i& h, const spacegroups::Spg_Type& spg, bool friedel) {
  std::array<Vec3i, Max_Images> list;
  list[0] = h;
  int n = 1;
  const int nred = std::min<int>(spg.Num_Reduced_Ops, static_cast<int>(spg.Operators.size()));
  for (int i = 1; i < nred && n < Max_Images; ++i) {
    const Vec3i g = Hkl_Times_Matrix(h, spg.Operators[i].Rotation);
    if (!Listed_Or_Negative(list, n, g)) list[n++] = g;
  }
  return (friedel || spg.Centre_Code == 2) ? 2 * n : n;
}

void Init_Reflection_List(Reflection_List_Type& list, std::optional<int> n) {
  list = Reflection_List_Type{};
  if (!n) return;
  list.Nref = *n;
  if (*n > 0) list.Ref.assign(static_cast<std::size_t>(*n), Reflection_Type{});
}

}  // namespace quellix::reflections
