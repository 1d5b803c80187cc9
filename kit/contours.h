// Contours of a regular grid (values z[i + nx * j], i along x, j along y, positions in grid
// steps): line segments of one level by marching squares, and the convex pieces of the bands
// between given levels. Both run without allocating per cell: segments go into a vector the
// caller keeps (and reuses), band pieces to a callback.
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

namespace kit {

struct Contour_Segment {
  float X1, Y1, X2, Y2;
};

// Appends the segments of the level. A corner equal to the level counts as above it; a saddle
// cell is resolved by the mean of its corners.
void Contour_Segments(const float* z, int nx, int ny, float level, std::vector<Contour_Segment>& out);

// The band of a value among ascending boundaries: how many boundaries are at or below it.
inline int Band_Of(float v, const float* bounds, int m) {
  return static_cast<int>(std::upper_bound(bounds, bounds + m, v) - bounds);
}

namespace detail {
// Keeps the part of a convex polygon (x, y, value) on one side of a value (above when keep_above).
inline int Clip_Piece(const float* in, int n, float cut, bool keep_above, float* out) {
  int m = 0;
  for (int k = 0; k < n; ++k) {
    const float* p = in + 3 * k;
    const float* q = in + 3 * ((k + 1) % n);
    const bool p_in = keep_above ? p[2] >= cut : p[2] < cut;
    const bool q_in = keep_above ? q[2] >= cut : q[2] < cut;
    if (p_in) {
      out[3 * m] = p[0], out[3 * m + 1] = p[1], out[3 * m + 2] = p[2];
      ++m;
    }
    if (p_in != q_in) {
      const float t = (cut - p[2]) / (q[2] - p[2]);
      out[3 * m] = p[0] + t * (q[0] - p[0]);
      out[3 * m + 1] = p[1] + t * (q[1] - p[1]);
      out[3 * m + 2] = cut;
      ++m;
    }
  }
  return m;
}
}  // namespace detail

// Calls sink(xy, n, band) for each convex piece (xy holds n points as x, y pairs in grid steps)
// of the bands between the m ascending boundaries: band b covers bounds[b-1] <= z < bounds[b]
// (band 0 below the first, band m from the last up). The values are interpolated linearly over
// the two triangles of a cell; a cell inside one band is one piece.
template <class Sink>
void Band_Pieces(const float* z, int nx, int ny, const float* bounds, int m, Sink&& sink) {
  float tri[3 * 8], low[3 * 8], piece[3 * 8], xy[2 * 8];
  for (int j = 0; j + 1 < ny; ++j) {
    // Neighbouring cells of a row that lie in one band are one piece (a run of cells).
    int run_start = -1, run_band = -1;
    auto flush = [&](int end) {
      if (run_start < 0) return;
      const float quad[8] = {float(run_start), float(j),     float(end),       float(j),
                             float(end),       float(j + 1), float(run_start), float(j + 1)};
      sink(quad, 4, run_band);
      run_start = -1;
    };
    for (int i = 0; i + 1 < nx; ++i) {
      const float a = z[i + nx * j], b = z[i + 1 + nx * j], c = z[i + 1 + nx * (j + 1)], d = z[i + nx * (j + 1)];
      const int ba = Band_Of(a, bounds, m), bb = Band_Of(b, bounds, m), bc = Band_Of(c, bounds, m),
                bd = Band_Of(d, bounds, m);
      if (ba == bb && bb == bc && bc == bd) {
        if (run_start >= 0 && run_band != ba) flush(i);
        if (run_start < 0) {
          run_start = i;
          run_band = ba;
        }
        continue;
      }
      flush(i);
      for (int half = 0; half < 2; ++half) {
        // Triangles (a, b, c) and (a, c, d).
        const float corners[9] = {float(i),
                                  float(j),
                                  a,
                                  half == 0 ? float(i + 1) : float(i + 1),
                                  half == 0 ? float(j) : float(j + 1),
                                  half == 0 ? b : c,
                                  half == 0 ? float(i + 1) : float(i),
                                  float(j + 1),
                                  half == 0 ? c : d};
        std::copy(corners, corners + 9, tri);
        const int b0 = half == 0 ? std::min({ba, bb, bc}) : std::min({ba, bc, bd});
        const int b1 = half == 0 ? std::max({ba, bb, bc}) : std::max({ba, bc, bd});
        for (int band = b0; band <= b1; ++band) {
          int n = 3;
          const float* current = tri;
          if (band > 0) {
            n = detail::Clip_Piece(current, n, bounds[band - 1], true, low);
            current = low;
          }
          if (band < m && n >= 3) {
            n = detail::Clip_Piece(current, n, bounds[band], false, piece);
            current = piece;
          }
          if (n < 3) continue;
          for (int k = 0; k < n; ++k) xy[2 * k] = current[3 * k], xy[2 * k + 1] = current[3 * k + 1];
          sink(xy, n, band);
        }
      }
    }
    flush(nx - 1);
  }
}

}  // namespace kit
