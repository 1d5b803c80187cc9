// Reflection conditions of a group found from its operators: the integral conditions of centred
// lattices, the zonal ones of glide planes and the serial ones of screw axes. A condition holds
// when every reflection of a small box (indices -6 to 6) that violates it is systematically absent.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::reflections {

inline constexpr int Num_Reflection_Conditions = 62;
// The constant texts, entry n-1 holding condition n (1-6 integral, 7-39 and 59-60 zonal, 40-58 and 61-62 serial).
extern const std::array<std::string_view, Num_Reflection_Conditions> Reflection_Condition_Rows;

// The report's texts, 80 characters each, filled on first use.
inline std::array<std::string, Num_Reflection_Conditions> Reflection_Condition_Texts;
inline bool Reflection_Condition_Texts_Set = false;
void Init_Reflection_Condition_Texts();

// Each writer runs its tests and, with a unit, writes a blank record, its header, a rule and a
// blank record (free format), then one line per condition that holds ("     #nn: text") or its
// closing line when none does.
void Write_Integral_Conditions(const spacegroups::Spg_Type& spg, std::optional<int> unit = std::nullopt);
void Write_Glide_Plane_Conditions(const spacegroups::Spg_Type& spg, std::optional<int> unit = std::nullopt);
void Write_Screw_Axis_Conditions(const spacegroups::Spg_Type& spg, std::optional<int> unit = std::nullopt);
// The three in the order integral, zonal, serial.
void Write_Reflection_Conditions(const spacegroups::Spg_Type& spg, std::optional<int> unit = std::nullopt);

// The numbers of the conditions that hold, in the order the writers report them.
std::vector<int> Reflection_Conditions_Holding(const spacegroups::Spg_Type& spg);

// Whether condition `number` forbids h (h lies in its zone or on its axis, within indices -6 to 6,
// and breaks its rule): a group for which the condition holds has h absent.
bool Violates_Reflection_Condition(int number, const Vec3i& h);

// The report's lines (at most 132 characters each), as the writers put them on a unit; built in
// memory, so no scratch file is shared between programs.
void Search_Extinctions(const spacegroups::Spg_Type& spg, int& count, std::vector<std::string>& lines);

}  // namespace quellix::reflections
