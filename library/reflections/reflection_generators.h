// Generation of reflection lists: the reflections of a sin(theta)/lambda shell that are not
// systematically absent, one per class of equivalents (the member of the asymmetric unit) or
// every one of a box, with multiplicities; and an operator applied to a reflection and its phase.
//
// Limits value1, value2 are sin(theta)/lambda in either order, or d-spacings in angstrom when
// mode begins with "r" or "R" (s = 1/(2d)). The box of indices reaches hmax = NINT(2 a smax + 1)
// (likewise k, l); its lower bounds follow the group's asymmetric unit. status is -1 when the
// scan ran to its end, 0 when the shell holds more reflections than the capacity (the result
// then holds those of lowest sin(theta)/lambda). Unless no_order, results are sorted by ascending s.
// Without Friedel's law (friedel false) the classes are those of the point group: a centric
// group's are those of its Laue class, while an acentric group lists, beside a member r of a class
// of the Laue class, -r for the Friedel-opposite class when -r is no image of r.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "reflections/reflection_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::reflections {

// The asymmetric-unit reflections in scanning order, capacity hkl.size(); no mode, no sort; a
// representative equal to -(h, k, l) is always skipped.
void Generate_Hkl_Records(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg, bool friedel, float value1,
                          float value2, int& num, std::span<Hkl_Record_Type> hkl);

void Generate_Hkl_Records_By_Limits(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg, bool friedel,
                                    float value1, float value2, std::string_view mode, int& num,
                                    std::span<Hkl_Record_Type> hkl, bool no_order = false, int* status = nullptr);

// As the previous, writing H, Mult and S of elements 0..num-1 and nothing else.
void Generate_Reflections_Into_Array(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg, bool friedel,
                                     float value1, float value2, std::string_view mode, int& num,
                                     std::span<Reflection_Type> reflections, bool no_order = false,
                                     int* status = nullptr);

// The list refilled with exactly the reflections found, at most max_ref.
void Generate_Reflection_List(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg, bool friedel,
                              float value1, float value2, std::string_view mode, int max_ref,
                              Reflection_List_Type& list, bool no_order = false, int* status = nullptr);

// Index box of the range generators: limits[0] the lower and limits[1] the upper bounds of h, k, l.
using Hkl_Limits = std::array<Vec3i, 2>;

// Every non-absent reflection of the box with smin <= s <= smax, with its own indices and its
// multiplicity without Friedel's law, in scanning order. order names the indices (1 h, 2 k, 3 l)
// from the fastest to the slowest varying (default 3 2 1: h outermost, l innermost; an order that
// is not a permutation of 1 2 3 counts as the default).
void Generate_Hkl_Records_In_Range(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg, float smin,
                                   float smax, int& num, std::span<Hkl_Record_Type> hkl,
                                   std::optional<Vec3i> order = std::nullopt,
                                   std::optional<Hkl_Limits> limits = std::nullopt);
// The same into a list; the capacity is the box of the cell limits whatever limits says.
void Generate_Hkl_List_In_Range(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg, float smin,
                                float smax, int& num, Reflection_List_Type& list,
                                std::optional<Vec3i> order = std::nullopt,
                                std::optional<Hkl_Limits> limits = std::nullopt);

// h' = h R and phase' = MOD(phase - 360 h.t + 3600, 360), phases in degrees.
void Apply_Operator_Hkl(const Vec3i& h, float phase, const spacegroups::Symmetry_Operator_Type& op, Vec3i& h_out,
                        float& phase_out);
void Apply_Operator_Hkl_Real(const Vec3f& h, float phase, const spacegroups::Symmetry_Operator_Type& op, Vec3f& h_out,
                             float& phase_out);

}  // namespace quellix::reflections
