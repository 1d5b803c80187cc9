// The powder-pattern calculator's pattern keywords: the input is the lines of a keyword file;
// conditions that pass the checks are then summed over a small reflection list.
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "pattern_calculator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  ostrevan::Conditions = ostrevan::Pattern_Conditions{};
  ostrevan::State = ostrevan::Calculator_State{};
  const auto lines = quellix::fuzzing::Input_Lines(data, size);
  ostrevan::Scan_Pattern_Keywords(lines, static_cast<int>(lines.size()));
  const auto& c = ostrevan::Conditions;
  if (ostrevan::Check_Pattern_Conditions(c).empty() && (c.Thmax - c.Thmin) / c.Step < 20000.0f) {
    quellix::reflections::Reflection_List_Type list;
    list.Nref = 3;
    list.Ref.resize(3);
    for (int i = 0; i < 3; ++i) {
      list.Ref[i].Mult = 2;
      list.Ref[i].S = 0.1f * static_cast<float>(i + 1);
      list.Ref[i].Fc = 1.0f;
    }
    ostrevan::Conditions.Scale = 1.0f;
    quellix::patterns::Diffraction_Pattern p;
    ostrevan::Calculate_Profile_Sum(ostrevan::Conditions, list, p);
  }
  return 0;
}
