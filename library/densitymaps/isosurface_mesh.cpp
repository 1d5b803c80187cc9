// Marching cubes over the isosurface cube table.
#include "densitymaps/isosurface_mesh.h"

#include <algorithm>
#include <cmath>

#include "densitymaps/isosurface_cube_table.h"

namespace quellix::densitymaps {

namespace {

// NINT: nearest integer, halves away from zero.
int Nearest(float x) { return static_cast<int>(std::lround(x)); }

// Kinds with the same number of points share a text; the default serves kind 4, since the caller
// skips kinds without points before it gets here.
const char* Overflow_Message(int kind) {
  switch (kind) {
    case 1: return "The number of points (ntr+3) is higher than Max_Points: 500000!";
    case 2:
    case 5: return "The number of points (ntr+4) is higher than Max_Points: 500000!";
    case 3:
    case 6: return "The number of points (ntr+7) is higher than Max_Points: 500000!";
    default: return "The number of points (ntr+10) is higher than Max_Points: 500000!";
  }
}

}  // namespace

void Calc_Isosurface_Mesh(const Rho_Grid& rho, const std::array<int, 3>& ngrid, std::span<const float> levels,
                          std::string_view mode, std::span<int> counts, std::span<Mesh_Vertex> mesh,
                          std::optional<std::array<float, 6>> limits, std::optional<std::array<int, 3>> steps) {
  // Refills the module's shared table on each call, so no caller has to fill it first.
  Fill_Isosurface_Cube_Table();
  Reset_Density_Map_Error();
  const int n1 = ngrid[0], n2 = ngrid[1], n3 = ngrid[2];
  // Leaves before the divisions and the modulo in Wrap_Index could meet a zero extent; counts is
  // then untouched. The extents must not exceed those of rho, which is read at indices wrapped by
  // them.
  if (n1 < 1 || n2 < 1 || n3 < 1) return;
  const float g1 = 1.0f / static_cast<float>(n1), g2 = 1.0f / static_cast<float>(n2),
              g3 = 1.0f / static_cast<float>(n3);
  std::array<float, 3> lo{0, 0, 0}, hi{1, 1, 1};
  if (limits) {
    const auto& l = *limits;
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(l[2 * a], l[2 * a + 1]);
      hi[a] = std::max(l[2 * a], l[2 * a + 1]);
    }
  }
  const int s1 = steps ? std::max(1, (*steps)[0]) : 1, s2 = steps ? std::max(1, (*steps)[1]) : 1,
            s3 = steps ? std::max(1, (*steps)[2]) : 1;
  // Index 1 lies at fraction 0, so n1 = 10 with limits 0..1 and step 1 gives ix = -1..11: 13 cubes
  // with lower corners from -0.2 to 1.0.
  const int ix_lo = Nearest(lo[0] / g1) - 1, ix_hi = Nearest(hi[0] / g1) + 1;
  const int iy_lo = Nearest(lo[1] / g2) - 1, iy_hi = Nearest(hi[1] / g2) + 1;
  const int iz_lo = Nearest(lo[2] / g3) - 1, iz_hi = Nearest(hi[2] / g3) + 1;
  const int nx = (ix_hi - ix_lo + s1) / s1, ny = (iy_hi - iy_lo + s2) / s2, nz = (iz_hi - iz_lo + s3) / s3;
  const float cx = static_cast<float>(s1) * g1, cy = static_cast<float>(s2) * g2, cz = static_cast<float>(s3) * g3;
  std::size_t p = 0;
  while (p < mode.size() && mode[p] == ' ') ++p;
  const std::string_view m = mode.substr(p);
  const bool triangles = m.substr(0, 2) == "TR" || m.substr(0, 2) == "tr";
  const int nlevels = static_cast<int>(std::min(levels.size(), counts.size()));
  if (nlevels < 1) return;
  std::fill(counts.begin(), counts.begin() + nlevels, 0);
  // Signed, so that capacity - points may go negative: a mesh of 2 vertices refuses a triangle
  // because 0 > -1.
  const long long capacity = std::min<long long>(Max_Points, static_cast<long long>(mesh.size()));
  long long nv = 0;

  // Cube-local midpoints of the edges, looked up once.
  std::array<std::array<float, 3>, 13> mid{};
  // Slot 0 stays unused, which lets the table's edge numbers index mid directly.
  for (int e = 1; e <= 12; ++e) mid[e] = Get_Cube_Edge_Midpoint(e);

  for (int l = 0; l < nlevels; ++l) {
    const float level = levels[l];
    for (int sx = 0; sx < nx; ++sx) {
      const int ix = ix_lo + sx * s1;
      const int a = Wrap_Index(ix, n1), b = Wrap_Index(ix + s1, n1);
      for (int sy = 0; sy < ny; ++sy) {
        const int iy = iy_lo + sy * s2;
        const int c = Wrap_Index(iy, n2), d = Wrap_Index(iy + s2, n2);
        for (int sz = 0; sz < nz; ++sz) {
          const int iz = iz_lo + sz * s3;
          const int e = Wrap_Index(iz, n3), f = Wrap_Index(iz + s3, n3);
          // The order must follow the corner numbering of the table, as bit q of the code stands
          // for v[q].
          const float v[8] = {rho(a, c, e), rho(b, c, e), rho(b, d, e), rho(a, d, e),
                              rho(a, c, f), rho(b, c, f), rho(b, d, f), rho(a, d, f)};
          int code = 0;
          for (int q = 0; q < 8; ++q)
            if (v[q] >= level) code |= 1 << q;  // NaN compares false: below
          // Picks the half of the table with the wanted form: code 1 becomes 254 for triangles,
          // and 254 becomes 1 for polygons.
          if (triangles ? code <= 127 : code >= 128) code = 255 - code;
          const Isosurface_Cube_Entry& entry = Isosurface_Cube_Table[code];
          const int groups = entry[0], kind = entry[1];
          const int points = Isosurface_Group_Points(kind);
          if (groups == 0 || points == 0) continue;
          // Uses the unwrapped indices, so a surface runs on unbroken across a cell face and
          // vertices may lie outside 0..1.
          const float ox = static_cast<float>(ix - 1) * g1, oy = static_cast<float>(iy - 1) * g2,
                      oz = static_cast<float>(iz - 1) * g3;
          for (int g = 0; g < groups; ++g) {
            // Tested before the first vertex is written, so no group is stored in part. The break
            // leaves this cube only; a smaller group of a later cube may still fit.
            if (nv > capacity - points) {
              Set_Density_Map_Error(Overflow_Message(kind));
              break;
            }
            for (int s = 0; s < points; ++s) {
              const auto& q = mid[entry[2 + g * points + s]];
              mesh[nv] = {q[0] * cx + ox, q[1] * cy + oy, q[2] * cz + oz, static_cast<float>(kind)};
              ++nv;
              // Counts vertices rather than groups, so a level's vertices start at the sum of the
              // counts before it.
              ++counts[l];
            }
          }
        }
      }
    }
  }
}

}  // namespace quellix::densitymaps
