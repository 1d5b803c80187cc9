// Linear, bilinear and trilinear interpolation between grid values, and the cube bookkeeping of
// the isosurface code: corner codes, their flags and the level's crossing of a cube edge.
#pragma once

#include <array>

namespace quellix::densitymaps {

// Cube corners 1..8 lie at the cube-local offsets (0,0,0), (1,0,0), (1,1,0), (0,1,0), (0,0,1),
// (1,0,1), (1,1,1), (0,1,1); corner m contributes 2^(m-1) to the corner code.
using Cube_Flags = std::array<int, 8>;
using Cube_Values = std::array<float, 8>;
using Cube_Point = std::array<float, 3>;

// The corner code of the eight flags, folded into 128..255 when upper is true and into 0..127
// otherwise (c and 255 - c describe the same surface with inside and outside exchanged).
int Get_Cube_Corner_Code(const Cube_Flags& flags, bool upper);

// The eight flags of a code by successive division by 128, 64, ..., 2 (the bits for 0..255;
// no range check, no folding).
Cube_Flags Get_Cube_Corner_Flags(int code);

// The cube-local point where level crosses edge 1..12, whose corners hold the values v[0..7]
// of corners 1..8: t = (level - va)/(vb - va) along the edge, 0.5 when |vb - va| <= 1e-5, not
// clamped. Any other edge number gives (0, 0, 0).
Cube_Point Get_Cube_Edge_Crossing(int edge, float level, const Cube_Values& v);

// (1 - t) a + t b.
inline float Linear_Interpolation(float t, float a, float b) { return (1.0f - t) * a + t * b; }

// Inside a grid square with f00 at (0,0), f01 at (0,1), f10 at (1,0), f11 at (1,1).
inline float Bilinear_Interpolation(float t, float u, float f00, float f01, float f10, float f11) {
  return f00 + t * (f10 - f00) + u * (f01 - f00) + t * u * (f00 - f01 - f10 + f11);
}

// Inside a cube; cabc is the value at offsets (a, b, c), the third offset varying fastest.
inline float Trilinear_Interpolation(float t, float u, float v, float c000, float c001, float c010, float c011,
                                     float c100, float c101, float c110, float c111) {
  const float s = 1.0f - t, w = 1.0f - u, r = 1.0f - v;
  return s * (w * (r * c000 + v * c001) + u * (r * c010 + v * c011)) +
         t * (w * (r * c100 + v * c101) + u * (r * c110 + v * c111));
}

}  // namespace quellix::densitymaps
