// The hkl generator's reflection marks: the limits of the plot window in sin(theta)/lambda, the
// trial cell completed by crystal system, the marks with their positions, heights and labels,
// and the cell sliders of the tool.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "plotter_state.h"

namespace vistrell {

// Upper bound of the marks of one generation; a window holding more is refused.
inline constexpr int Max_HKL_Gen_Marks = 200000;

// The window xmin..xmax of an x-space as sin(theta)/lambda limits, smin raised to 0.0002 when at
// or below 0.0001. Blank on success, else the refusal.
std::string HKL_Gen_Limits(std::string_view x_space, float xmin, float xmax, float wave1, float wave2, float& smin,
                           float& smax);

// sin(theta)/lambda to the x-space's position; s itself for an unknown x-space.
float HKL_Gen_Position(std::string_view x_space, float s, float wave1, float wave2);

// The label " h k l" of a mark.
std::string HKL_Gen_Label(int h, int k, int l);

// The six cell fields as the crystal system constrains them: the free values kept, the others
// forced; any other name leaves the fields as they are.
void Complete_HKL_Gen_Cell(std::string_view crystal_system, std::array<float, 6>& cell);

// Which of a, b, c, alpha, beta, gamma the crystal system leaves free (all six for an unknown
// name, so that nothing is forced).
std::array<bool, 6> HKL_Gen_Free_Parameters(std::string_view crystal_system);
// True for the seven names the tool knows.
bool Known_Crystal_System(std::string_view crystal_system);

// The marks of the cell (read by crystal system into HKL_Gen_Cell) and HKL_Gen_Symbol over the
// current plot window, from the first loaded pattern: status 0 and the list replaced, or -1 with
// the reason and nothing changed but HKL_Gen_Cell.
void Generate_HKL_Marks(const std::array<float, 6>& cell_fields, int& status, std::string& message);

// ---- Cell sliders ------------------------------------------------------------------------------

// The value of a parameter at a slider position.
float HKL_Gen_Slider_Value(int parameter, int position);
// The divisor and the percentage text of a parameter's labels with Fine ticked or clear.
float HKL_Gen_Fine_Divisor(int parameter, bool fine);
std::string HKL_Gen_Fine_Percent(int parameter, bool fine);

// The effect of a slider move on the cell: the parameters written and the sliders moved with it.
struct HKL_Gen_Slider_Move {
  std::array<bool, 6> value_changed{};
  std::array<bool, 6> slider_moved{};
};
// Applies slider `parameter` (0 a .. 5 gamma) at position p to HKL_Gen_Cell by crystal system.
HKL_Gen_Slider_Move Apply_HKL_Gen_Slider(int parameter, int position);

}  // namespace vistrell
