// Site-symmetry constraints on the refinement codes of one atom: its position (from the
// locations of the symmetry elements through the site) and its anisotropic displacement
// parameters (from a test tensor symmetrised by the site), and B converted to the six betas.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace tarnvale {

using quellix::Vec3f;

// Six betas (11, 22, 33, 12, 13, 23) or their codes.
using Beta_Vector = std::array<float, 6>;

// Largest site-symmetry order: the operators of a point group.
inline constexpr int Max_Site_Order = 48;

// Codes of x, y, z made to follow the site symmetry of the position in the group. Codes that
// carry a multiplier but no number are numbered from `counter` first. The site symmetry
// (order, operator indices into group.Operators with the identity first, lattice translations)
// is used when all three are given, otherwise found here; with a unit the work is listed.
void Get_atompos_ctr(const Vec3f& position, const quellix::spacegroups::Spg_Type& group, int& counter, Vec3f& codes,
                     std::optional<int> site_order = std::nullopt,
                     std::optional<std::span<const int>> site_operators = std::nullopt,
                     std::optional<std::span<const Vec3f>> site_translations = std::nullopt,
                     std::optional<int> unit = std::nullopt);

// Betas and their codes made to follow the site symmetry of the position in the group
// (dependent betas take their source's value and number, forbidden ones become 0). Site
// symmetry and unit as for Get_atompos_ctr; the translations are not needed here.
void get_atombet_ctr(const Vec3f& position, Beta_Vector& betas, const quellix::spacegroups::Spg_Type& group,
                     int& counter, Beta_Vector& codes, std::optional<int> site_order = std::nullopt,
                     std::optional<std::span<const int>> site_operators = std::nullopt,
                     std::optional<std::span<const Vec3f>> site_translations = std::nullopt,
                     std::optional<int> unit = std::nullopt);

// beta_ij = (B/4) G*_ij of the cell, the betas of the isotropic displacement B. Codes: beta11
// takes the code of B and the other five 1.0 when B is refined (|code| > 1e-5), else all 0.
void Biso_To_Betas(const quellix::metrics::Cell_Type& cell, float b, float b_code, Beta_Vector& betas,
                   Beta_Vector& codes);

}  // namespace tarnvale
