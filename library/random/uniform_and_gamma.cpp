// The uniform source, the seeding dialogue, permutations and the normal, exponential, gamma and
// chi-square deviates.
#include <cmath>
#include <cstdint>
#include <utility>

#include "random/random_deviates.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace quellix::random {
namespace {

// xoshiro128** (Blackman and Vigna): 128 bits of state seeded by four 32-bit integers.
struct Uniform_Source {
  uint32_t s[4] = {0x9e3779b9u, 0x243f6a88u, 0xb7e15162u, 0x3c6ef372u};
};
// One stream feeds all the routines below, so an added or dropped draw in one of them changes
// every later deviate for the same seed. Until Set_Random_Seed is called the state is the fixed
// one above, and each run gives the same sequence.
Uniform_Source source;

// k must lie in 1 to 31: with k = 0 the right shift would be by 32 bits, which is undefined for a
// 32-bit value.
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t Next_Bits() {
  uint32_t* s = source.s;
  // The result and t are both taken from s[1] before the exclusive-ors below change it; moving
  // either line down would give another sequence.
  const uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

// Set-ups kept between calls: one copy per gamma method, shared by every routine using it.
struct Gamma_Large_Setup {
  float b = 0, h = 0;
} gamma_large;
struct Gamma_Small_Setup {
  float a = 0, p = 0, c = 0, uf = 0, vr = 0, d = 0;
} gamma_small;

constexpr float Tiny = 1.1754944e-38f;

void Fail(std::string_view message) { Set_Error(Random_Error_Flag, Random_Error_Message, message); }

}  // namespace

int Random_Seed_Size() { return 4; }

void Set_Random_Seed(const std::vector<int>& seed) {
  // Each integer is spread by a SplitMix step so that small seeds give unrelated streams;
  // an all-zero state (the one xoshiro cannot leave) cannot arise.
  uint64_t mix = 0x853c49e6748fea9bULL;
  for (int i = 0; i < 4; ++i) {
    const uint32_t v = i < static_cast<int>(seed.size()) ? static_cast<uint32_t>(seed[i]) : 0u;
    // mix accumulates over the loop, so each state word depends on its own integer and on those
    // before it.
    mix += 0x9e3779b97f4a7c15ULL + v;
    uint64_t z = mix;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    source.s[i] = static_cast<uint32_t>((z ^ (z >> 31)) >> 16) | 1u;
  }
}

// The shift comes before the conversion on purpose: a full 32-bit value near 2^32 would round up
// to 2^32 and give 1. The largest result here is 1 - 2^-24.
float Random_Uniform() {
  // 24 random bits: every value is an exact single-precision number in [0, 1).
  return static_cast<float>(Next_Bits() >> 8) * (1.0f / 16777216.0f);
}

void Draw_Random_Order(std::vector<int>& order, int n) {
  order.assign(n > 0 ? n : 0, 0);
  for (int i = 0; i < n; ++i) order[i] = i + 1;
  // Shuffles from the end: position i receives one of the entries 1 to i and is then left alone.
  // With i = 10 and a deviate of 0.37, j = 1 + 3 = 4 and entries 10 and 4 change places; j = i
  // leaves the entry where it is.
  for (int i = n; i >= 2; --i) {
    const int j = 1 + static_cast<int>(static_cast<float>(i) * Random_Uniform());
    if (j < i) std::swap(order[i - 1], order[j - 1]);
  }
}

void Draw_Normal_Deviate(float& result) {
  // Ratio of uniforms with quadratic bounding curves (Leva, ACM Algorithm 712).
  while (true) {
    const float u = Random_Uniform();
    const float v = 1.7156f * (Random_Uniform() - 0.5f);
    const float x = u - 0.449871f;
    const float y = std::fabs(v) + 0.386595f;
    const float q = x * x + y * (0.196f * y - 0.25472f * x);
    // The two bounds on q settle most pairs without a logarithm. A deviate u = 0 is not accepted
    // here, since q is then at least about 0.275978, so v / u does not divide by zero.
    if (q < 0.27597f) {
      result = v / u;
      return;
    }
    if (q > 0.27846f) continue;
    if (v * v < -4.0f * std::log(u) * u * u) {
      result = v / u;
      return;
    }
  }
}

void Draw_Exponential_Deviate(float& result) {
  float u = 0;
  do {
    u = Random_Uniform();
  } while (u <= 0.0f);
  result = -std::log(u);
}

// Best's rejection method for shapes above 1: f is a scaled t deviate with two degrees of freedom,
// centred on the mode b. For s = 2.5, b = 1.5 and h = 2.598; r = 0.8 gives g = 0.16, f = 1.949 and
// the candidate x = 3.449.
void Draw_Gamma_Deviate_Large(float s, bool first, float& result) {
  Reset_Random_Error();
  if (s <= 1.0f) {
    Fail("Impermissible Shape Parameter Value");
    return;
  }
  if (first) {
    gamma_large.b = s - 1.0f;
    gamma_large.h = std::sqrt(3.0f * s - 0.75f);
  }
  const float b = gamma_large.b, h = gamma_large.h;
  while (true) {
    float r = Random_Uniform();
    const float g = r - r * r;
    // r = 0 makes g zero, which would divide by zero in f.
    if (g <= 0.0f) continue;
    const float f = (r - 0.5f) * h / std::sqrt(g);
    const float x = b + f;
    if (x <= 0.0f) continue;
    r = Random_Uniform();
    const float d = 64.0f * g * (r * g) * (r * g);
    // The middle test is a cheap acceptance that spares the logarithms; d <= 0 comes first so that
    // log(d) is not taken of zero.
    if (d <= 0.0f || d * x < x - 2.0f * f * f || std::log(d) < 2.0f * (b * std::log(x / b) - f)) {
      result = x;
      return;
    }
  }
}

void Draw_Gamma_Deviate_Small(float s, bool first, float& result) {
  Reset_Random_Error();
  if (s <= 0.0f || s >= 1.0f) {
    Fail("Shape Parameter Value Outside Permitted Range");
    return;
  }
  if (first) {
    const float a = 1.0f - s;
    gamma_small.a = a;
    gamma_small.p = a / (a + s * std::exp(-a));
    if (s < Tiny) {
      Fail("Shape Parameter Value Too Small");
      return;
    }
    gamma_small.c = 1.0f / s;
    // uf is the r at which the power branch below would give x = Tiny; at or below it the result
    // is returned as 0 instead of an underflowing power.
    gamma_small.uf = gamma_small.p * std::pow(Tiny / a, s);
    gamma_small.vr = 1.0f - Tiny;
    gamma_small.d = a * std::log(a);
  }
  const Gamma_Small_Setup& k = gamma_small;
  while (true) {
    float r = Random_Uniform();
    if (r >= k.vr) continue;
    float x = 0, w = 0;
    // Above p the candidate comes from an exponential tail beyond a, otherwise from a power law on
    // 0 to a. For s = 0.5, a = 0.5, p = 0.622 and c = 2, so r = 0.3 gives x = 0.5 (0.3 / 0.622)^2
    // = 0.116.
    if (r > k.p) {
      x = k.a - std::log((1.0f - r) / (1.0f - k.p));
      w = k.a * std::log(x) - k.d;
    } else if (r > k.uf) {
      x = k.a * std::pow(r / k.p, k.c);
      w = x;
    } else {
      result = 0.0f;
      return;
    }
    r = Random_Uniform();
    // Accepts when -log(r) > w. Since -log(r) >= 1 - r, a w below 1 - r accepts at once, and r (w
    // + 1) >= 1 rejects without the logarithm.
    if (1.0f - r <= w && r > 0.0f) {
      if (r * (w + 1.0f) >= 1.0f || -std::log(r) <= w) continue;
    }
    result = x;
    return;
  }
}

void Draw_Gamma_Deviate(float s, bool first, float& result) {
  Reset_Random_Error();
  if (s <= 0.0f) {
    Fail("Shape Parameter Value Must Be Positive");
    return;
  }
  if (s > 1.0f) {
    Draw_Gamma_Deviate_Large(s, first, result);
  } else if (s < 1.0f) {
    Draw_Gamma_Deviate_Small(s, first, result);
  } else {
    Draw_Exponential_Deviate(result);
  }
}

// Twice a gamma deviate of shape ndf / 2: ndf = 1 uses the small-shape method, 2 the exponential
// and 3 or more the large-shape one. The set-up is therefore shared with the gamma routines, and a
// gamma call with first = true and another shape in between requires first = true here again.
void Draw_Chi_Square_Deviate(int ndf, bool first, float& result) {
  float g = 0;
  Draw_Gamma_Deviate(0.5f * static_cast<float>(ndf), first, g);
  if (!Random_Error_Flag) result = 2.0f * g;
}

}  // namespace quellix::random

namespace quellix::random {

void Seed_Random_Numbers(int input_unit, int output_unit) {
  const int k = Random_Seed_Size();
  system::Write_Format_To_Unit(system::Standard_Output_Unit, "(a,i2,a)", " Enter ", k,
                               " integers for random no. seeds: ");
  std::vector<int> seed(k, 0);
  std::vector<system::Format_Target> targets;
  for (int& s : seed) targets.emplace_back(s);
  system::Read_List_Unit(input_unit, targets);
  // Seven integers fit on the first line and on each further one, so the four seeds take a single
  // line.
  system::Write_Format_To_Unit(output_unit, "(a,7i10/(7i10))", " Random no. seeds: ", seed);
  Set_Random_Seed(seed);
}

}  // namespace quellix::random
