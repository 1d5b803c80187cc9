// The packed code of a reflection in a pattern's reflection list: its indices, the wavelength
// component and the phase in one 32-bit integer.
//
// code = (iw + 8 p') 2^24 + (h + 128) 2^16 + (k + 128) 2^8 + (l + 128), with p' = p for phases
// 1-8 and p - 8 for phases 9-16, negated for phases 9-16. Each index takes one byte with a bias
// of 128, so only indices -128..127 can be coded.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace tarnvale {

inline constexpr int Code_Index_Min = -128;
inline constexpr int Code_Index_Max = 127;

inline bool Index_Fits_Code(int h) { return h >= Code_Index_Min && h <= Code_Index_Max; }

// False (and code 0) when an index, the component (1, 2) or the phase (1..16) cannot be coded.
inline bool Make_Reflection_Code(int h, int k, int l, int iw, int phase, std::int32_t& code) {
  code = 0;
  if (!Index_Fits_Code(h) || !Index_Fits_Code(k) || !Index_Fits_Code(l)) return false;
  if (iw < 1 || iw > 2 || phase < 1 || phase > 16) return false;
  const int p = phase <= 8 ? phase : phase - 8;
  const std::int32_t value = ((iw + 8 * p) << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128);
  code = phase <= 8 ? value : -value;
  return true;
}

struct Reflection_Code_Parts {
  int h = 0, k = 0, l = 0;
  int iw = 0;     // wavelength component
  int phase = 0;  // 1..16
};

inline Reflection_Code_Parts Decode_Reflection_Code(std::int32_t code) {
  const std::int32_t a = std::abs(code);
  Reflection_Code_Parts r;
  r.h = ((a >> 16) & 255) - 128;
  r.k = ((a >> 8) & 255) - 128;
  r.l = (a & 255) - 128;
  const int top = a >> 24;
  r.iw = top % 8;
  r.phase = top / 8 + (code < 0 ? 8 : 0);
  return r;
}

}  // namespace tarnvale
