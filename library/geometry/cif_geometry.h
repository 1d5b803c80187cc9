// The CIF blocks of the listing with standard uncertainties: the symmetry items of the group,
// and the loops of bond distances and bond angles with their s.u., appended to a CIF file the
// caller has opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// The loop entries waiting for the end of the search.
struct Cif_Geometry_Type {
  int Unit = 0;
  std::vector<std::string> Bonds;
  std::vector<std::string> Angles;
};

// The site-symmetry code of operator k (0-based) and lattice translation t: " " k (I3) "_" and
// the digits of t + 5, in 12 characters ("   1_555    ").
std::string Cif_Site_Symmetry(int k, const Vec3f& t);

// Cell setting, group symbols, the operator loop and the geometry banner.
void Write_Cif_Geometry_Header(Cif_Geometry_Type& cif, int unit, const spacegroups::Spg_Type& spg);
// A bond from the centre to a neighbour (20-character labels).
void Add_Cif_Bond(Cif_Geometry_Type& cif, std::string_view centre, std::string_view neighbour, float d, float sd,
                  int op, const Vec3f& t);
// The angle p-centre-q when it exceeds 45 degrees (aligned 6-character labels).
void Add_Cif_Angle(Cif_Geometry_Type& cif, std::string_view label_p, std::string_view centre, std::string_view label_q,
                   float angle, float sigma, int op_p, const Vec3f& t_p, int op_q, const Vec3f& t_q);
// The bond and angle loops, each when not empty.
void Write_Cif_Geometry_Loops(const Cif_Geometry_Type& cif);

}  // namespace quellix::geometry
