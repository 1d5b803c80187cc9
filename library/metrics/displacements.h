// Conversions between the B, U and beta forms of displacement parameters, six values in the
// order 11, 22, 33, 12, 13, 23.
#pragma once

#include <array>

#include "metrics/cell.h"

namespace quellix::metrics {

using Aniso = std::array<float, 6>;

Aniso Convert_B_to_Beta(const Aniso& b, const Cell_Type& cell);
Aniso Convert_Betas_To_B(const Aniso& beta, const Cell_Type& cell);
Aniso Convert_B_to_U(const Aniso& b);
Aniso Convert_U_To_B(const Aniso& u);
Aniso Convert_Beta_to_U(const Aniso& beta, const Cell_Type& cell);
Aniso Convert_U_to_Beta(const Aniso& u, const Cell_Type& cell);
// The betas of an isotropic B.
Aniso Get_Betas_From_Biso(float biso, const Cell_Type& cell);
// Equivalent isotropic U of an anisotropic U.
float Get_U_Equiv(const Cell_Type& cell, const Aniso& u);

}  // namespace quellix::metrics
