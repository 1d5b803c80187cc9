// The space-group checker's reflection lists: the first byte picks the layout (powder list,
// fixed columns, free format, CIF loop), the rest is the file's lines; a list that reads is
// then run through the selection of an orthorhombic check.
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "reflection_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  quendel::Reflection_Read_Settings st;
  st.Powder = data[0] % 4 == 3;
  st.Hkl_Format = data[0] % 4 == 3 ? 0 : data[0] % 4;
  st.Max_Angle = 120.0f;
  st.Fwhm_Factor = 2.0f;
  const auto lines = quellix::fuzzing::Input_Lines(data + 1, size - 1);
  const quendel::Reflection_Read r = quendel::Read_Check_Reflection_Lines(lines, st);
  if (r.Error.empty() && r.List.size() <= 200) {
    quendel::Check_Settings check;
    check.Crystal_System = 'O';
    check.Powder = st.Powder;
    check.Cell = {5, 6, 7};
    check.Angles = {90, 90, 90};
    check.Wavelength = 1.54f;
    check.Max_Angle = 120.0f;
    quendel::Select_Space_Groups(r.List, r.I_Max, check);
  }
  return 0;
}
