// Reflection records: list initialisation (the multiplicity lives with the other image counts).
#include "reflections/reflection_types.h"

namespace quellix::reflections {

void Init_Reflection_List(Reflection_List_Type& list, std::optional<int> n) {
  list = Reflection_List_Type{};
  if (!n) return;
  list.Nref = *n;
  if (*n > 0) list.Ref.assign(*n, Reflection_Type{});
}

}  // namespace quellix::reflections
