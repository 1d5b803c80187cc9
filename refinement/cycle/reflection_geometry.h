// The geometry every once-per-cycle reflection routine (constant wavelength, time of flight,
// energy dispersive) starts from: the diffraction vector of a reflection and the phase's
// reciprocal metric from its six refined cell terms A..F, with q = 1/d^2 and the derivatives of q
// that the cell and propagation-vector parameters take.
#pragma once

#include <array>
#include <cstddef>

#include "cycle/cw_profile.h"
#include "math/vector_matrix.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"

namespace tarnvale {

struct Reflection_Geometry {
  float hv[3] = {0.0f, 0.0f, 0.0f};  // h, k, l (a satellite's shifted by its propagation vector)
  float A = 0.0f, B = 0.0f, C = 0.0f, D = 0.0f, E = 0.0f, F = 0.0f;
  float q = 0.0f;  // A h^2 + B k^2 + C l^2 + D kl + E hl + F hk
  // A..F in the upper triangle, as the strain, size and shift routines read them.
  quellix::Mat3f metric{};
  // The symmetric metric with half the cross terms, as the preferred orientation reads it.
  quellix::Mat3f gr{};

  quellix::Vec3f Vector() const { return {hv[0], hv[1], hv[2]}; }
  // dq/dA .. dq/dF.
  std::array<float, 6> Monomials() const {
    const float h = hv[0], k = hv[1], l = hv[2];
    return {h * h, k * k, l * l, k * l, h * l, h * k};
  }
  // dq/dh, dq/dk, dq/dl (a propagation vector's components move h, k, l).
  std::array<float, 3> Dq_Dh() const {
    const float h = hv[0], k = hv[1], l = hv[2];
    return {2 * A * h + F * k + E * l, 2 * B * k + F * h + D * l, 2 * C * l + D * k + E * h};
  }
};

// The geometry of a reflection of phase ph in pattern n from its code and IHKL entry, the cell
// terms read from the phase's parameter slots cell_slot..cell_slot+5.
inline Reflection_Geometry Make_Reflection_Geometry(const PCR_Phase_Type& ph, const Reflection_Code_Parts& code,
                                                    int ihkl, int n, int cell_slot) {
  Reflection_Geometry g;
  g.hv[0] = static_cast<float>(code.h);
  g.hv[1] = static_cast<float>(code.k);
  g.hv[2] = static_cast<float>(code.l);
  const int v = Satellite_Vector_Slot(ihkl);
  if (v != 0)
    for (int c = 0; c < 3; ++c) g.hv[c] += ph.Magnetic.Kvec[v][c];
  g.A = ph.PAR(cell_slot, n);
  g.B = ph.PAR(cell_slot + 1, n);
  g.C = ph.PAR(cell_slot + 2, n);
  g.D = ph.PAR(cell_slot + 3, n);
  g.E = ph.PAR(cell_slot + 4, n);
  g.F = ph.PAR(cell_slot + 5, n);
  g.metric[0][0] = g.A;
  g.metric[1][1] = g.B;
  g.metric[2][2] = g.C;
  g.metric[1][2] = g.D;
  g.metric[0][2] = g.E;
  g.metric[0][1] = g.F;
  g.gr[0][0] = g.A;
  g.gr[1][1] = g.B;
  g.gr[2][2] = g.C;
  g.gr[1][2] = g.gr[2][1] = 0.5f * g.D;
  g.gr[0][2] = g.gr[2][0] = 0.5f * g.E;
  g.gr[0][1] = g.gr[1][0] = 0.5f * g.F;
  const float h = g.hv[0], k = g.hv[1], l = g.hv[2];
  g.q = g.A * h * h + g.B * k * k + g.C * l * l + g.D * k * l + g.E * h * l + g.F * h * k;
  return g;
}

}  // namespace tarnvale
