// The peak shapes run for every point of every reflection in every cycle: none may allocate.
// This test program counts every allocation through the replaceable global operator new.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "profiles/pseudo_voigt.h"
#include "profiles/tof_moderator.h"
#include "profiles/tof_profiles.h"

namespace {
std::atomic<long> allocations{0};
// The probe's block is published here: a new/delete pair whose pointer never escapes may be
// elided by the optimiser (clang does so at -O1), and then the counter would see nothing.
std::array<double, 4>* volatile probe_sink = nullptr;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Kept out of line so that the compiler does not pair a new-expression with free().
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace qp = quellix::profiles;

TEST(HotPaths, DoNotAllocate) {
  qp::Init_Quadrature_Tables();
  std::array<float, 16> x{}, y{};
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 9.8f + 0.025f * i;
  const bool saved = qp::TOF_Lorentzian_Component;
  qp::TOF_Profile_Derivatives_Type d;
  static qp::Axial_Asymmetry_Cache_Type own;
  std::array<qp::Asymmetric_PV_Result, 16> results{};

  const long before = allocations.load();
  float v, a, b, c, e, f;
  for (const float tt0 : {10.0f, 10.0f + 1.0e-3f, 120.0f}) {  // new set-ups and cached ones
    for (float xi : x)
      qp::Calc_Asymmetric_PV_With_Derivatives(0.4f, 0.1f, 0.02f, 0.03f, xi, tt0, a, b, c, e, f, v, true, false);
    qp::Calc_Asymmetric_PV_Profile(x, y, tt0, 0.4f, 0.1f, 0.03f, 0.02f);
    qp::Calc_Asymmetric_PV_Points(0.4f, 0.1f, 0.02f, 0.03f, x, tt0, true, false, own, results);
    qp::Calc_Asymmetric_PV_Values(0.4f, 0.1f, 0.02f, 0.03f, x, tt0, true, false, own, y);
  }
  for (const bool lorentzian : {false, true}) {
    qp::TOF_Lorentzian_Component = lorentzian;
    for (float dt : {-30.0f, 0.0f, 12.0f}) {
      qp::Calc_BackToBack_Gauss_Profile(dt, 0.5f, 0.05f, 4.0f, v, &d);
      qp::Calc_BackToBack_PV_Profile(dt, 0.5f, 0.05f, 5.0f, 0.4f, v, &d);
      qp::Calc_TOF_Moderator_PV_Profile(dt, 1.5f, 0.6f, 0.08f, 4.0f, 0.3f, 40.0f, 1.95f, v, &d);
      qp::Calc_TOF_Moderator_PV_Profile(dt, 1.5f, 0.6f, 0.6f, 4.0f, 0.3f, 40.0f, 1.95f, v, &d);
    }
  }
  const long after = allocations.load();
  qp::TOF_Lorentzian_Component = saved;
  EXPECT_EQ(after - before, 0);
  EXPECT_GT(v, 0.0f);
  // The counter does see allocations.
  probe_sink = new std::array<double, 4>{};
  EXPECT_EQ(allocations.load(), after + 1);
  delete probe_sink;
  probe_sink = nullptr;
}
