// Bond-valence costs and the Ewald energy of point charges.
#include "bondvalence/bv_energies.h"

#include <cmath>

#include "bondvalence/bv_pair_tables.h"
#include "geometry/coordination.h"
#include "math3d/primitives.h"

namespace quellix::bondvalence {

namespace {

Vec3f Column(const Mat3f& m, int j) { return {m[0][j], m[1][j], m[2][j]}; }

// The cast makes each product double before it is summed, so float vectors add no rounding of
// their own to the lengths and phases built on this.
double Dot(const Vec3f& u, const Vec3f& v) {
  return static_cast<double>(u[0]) * v[0] + static_cast<double>(u[1]) * v[1] + static_cast<double>(u[2]) * v[2];
}

double Norm(const Vec3f& u) { return std::sqrt(Dot(u, u)); }

// Coulomb constant e^2/(4 pi eps0) in eV angstrom, and the Ewald split.
constexpr double Coulomb = 14.39963977;
// Alpha decides how the energy is shared between the two sums, and both cut-offs suit this value:
// at r = 12 erfc(0.4 * 12) is about 1e-11, and at g^2 = 16 exp(-16 / 0.64) = exp(-25) is also
// about 1e-11. A smaller Alpha needs a longer real-space cut-off, a larger one a longer reciprocal
// cut-off.
constexpr float Alpha = 0.4f;
constexpr double Real_Cutoff_Squared = 144.0;
constexpr double Reciprocal_Cutoff_Squared = 16.0;

// A charge of exactly zero counts as positive.
float Sign_Of(float charge) { return charge < 0.0f ? -1.0f : 1.0f; }

// Visits the bonded and the like-charge neighbours of atom i as the cost functions see them.
template <typename Bond, typename Like>
void For_Each_Contact(const BV_Atom_List_Type& a, int i, float f, Bond&& bond, Like&& like) {
  // The neighbour table is shared global state and must already be filled for this same atom list,
  // in the same order. Atoms beyond its count are passed over without an error.
  const geometry::Coordination_Info_Type& ci = geometry::Coordination_Info;
  if (i >= ci.Atom_Count) return;
  const atoms::Atom_Type& centre = a.Atom[i];
  const int si = centre.Aux_Index[0];
  if (si < 0) return;  // an atom of no listed species has no radius and no parameters
  const float sign = Sign_Of(centre.Charge);
  const int n = ci.Coordination_Number[i];
  for (int j = 0; j < n; ++j) {
    const int k = ci.Neighbour_Atom(i, j);
    if (k < 0 || k >= a.Num_Atoms) continue;
    const atoms::Atom_Type& other = a.Atom[k];
    const int sk = other.Aux_Index[0];
    if (sk < 0) continue;
    const float d = ci.Neighbour_Distance(i, j);
    const float radii = a.Radius[si] + a.Radius[sk];
    // Like-charge neighbours are passed on at whatever distance the table holds; only opposite
    // charges are tested against the radii. With radii 1.0 + 1.4 and f = 1.2 a bond reaches to
    // 2.88, and an opposite charge further out is ignored.
    if (Sign_Of(other.Charge) == sign) like(other, radii, d);
    else if (d <= radii * f) bond(other, si, sk, d);
  }
}

float Bond_Factor(const BV_Atom_List_Type& a) {
  float t = a.Radius_Tol * 0.01f;
  // The percentage becomes a factor, 20 giving 1.2. A tolerance of about 0.1 percent or less, zero
  // and negative included, falls back to 20 percent.
  if (t <= 0.001f) t = 0.2f;
  return 1.0f + t;
}

bool Cell_Content_Known(const BV_Atom_List_Type& a) {
  // The costs divide by this sum, which allocation sets to zero and Set_BV_Species_List fills, so
  // that routine has to run first.
  if (a.N_Atoms_UCell > 0.0f) return true;
  Set_Error(BV_Error, BV_Error_Message, " N_Atoms_UCell is zero: the bond-valence cost cannot be computed");
  return false;
}

}  // namespace

// Compares each atom's bond-valence sum with the magnitude of its charge, cations and anions
// alike, so the parameter tables are read with either kind as first index. Coordination and
// repulsion are written even when the cell content is unknown; cost is then 0 with BV_Error set,
// so a zero cost alone does not mean a perfect fit.
void Calc_BVS_Cost(BV_Atom_List_Type& a, float& cost, float* repulsion, bool rms) {
  const float f = Bond_Factor(a);
  const BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  float s1 = 0.0f, s2 = 0.0f, r = 0.0f;
  const int n_atoms = std::min<int>(a.Num_Atoms, static_cast<int>(a.Atom.size()));
  for (int i = 0; i < n_atoms; ++i) {
    atoms::Atom_Type& centre = a.Atom[i];
    // A flagged atom adds no deviation and keeps its old Free_Value[2], but it still counts as a
    // neighbour of the others.
    if (centre.Free_Value[4] > 0.01f) continue;
    float bvs = 0.0f, c = 0.0f;
    For_Each_Contact(
        a, i, f,
        [&](const atoms::Atom_Type& other, int si, int sk, float d) {
          const float o = other.Free_Value[0];
          c += o;
          bvs += o * std::exp((t.BV_D0(si, sk) - d) / t.BV_B(si, sk));
        },
        [&](const atoms::Atom_Type&, float radii, float d) { r += std::pow(0.8f * radii / d, 18.0f); });
    centre.Free_Value[2] = c;
    const float dev = bvs - std::fabs(centre.Charge);
    const float w = static_cast<float>(centre.Mult) * centre.Free_Value[0];
    s2 += dev * dev * w;
    s1 += std::fabs(dev) * w;
  }
  if (repulsion != nullptr) *repulsion = r;
  cost = 0.0f;
  if (!Cell_Content_Known(a)) return;
  // Mult times site occupancy weights both sums and also builds N_Atoms_UCell, so this is a mean
  // per atom of the cell. Two equally weighted deviations of 0.1 and 0.3 give 20, or about 22.4
  // with rms, which stresses the larger one.
  cost = rms ? 100.0f * std::sqrt(s2 / a.N_Atoms_UCell) : 100.0f * s1 / a.N_Atoms_UCell;
}

void Calc_BVS_Coulomb_Cost(BV_Atom_List_Type& a, float& cost, float& energy) {
  const float f = Bond_Factor(a);
  const BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  float s1 = 0.0f, e = 0.0f;
  const int n_atoms = std::min<int>(a.Num_Atoms, static_cast<int>(a.Atom.size()));
  for (int i = 0; i < n_atoms; ++i) {
    atoms::Atom_Type& centre = a.Atom[i];
    float bvs = 0.0f, c = 0.0f;
    For_Each_Contact(
        a, i, f,
        [&](const atoms::Atom_Type& other, int si, int sk, float d) {
          const float o = other.Free_Value[0];
          c += o;
          bvs += o * std::exp((t.BV_D0(si, sk) - d) / t.BV_B(si, sk));
        },
        [&](const atoms::Atom_Type& other, float radii, float d) {
          // Only like charges arrive here, so the charge product is never negative and the term is
          // purely repulsive. No Coulomb constant is applied, so the sum is not in eV.
          e += centre.Charge * other.Charge / d + std::pow(radii / d, 18.0f);
        });
    centre.Free_Value[2] = c;
    s1 += static_cast<float>(centre.Mult) * centre.Free_Value[0] * std::fabs(bvs - std::fabs(centre.Charge));
  }
  energy = e;
  cost = 0.0f;
  if (!Cell_Content_Known(a)) return;
  cost = 100.0f * s1 / a.N_Atoms_UCell;
}

// Applies no symmetry: charges must list the whole cell, in fractional coordinates, and be neutral
// in total, as no term corrects for a net charge. An empty list or a volume that is not positive
// gives 0 without an error.
void Calc_Ewald_Energy(const Mat3f& cart, float volume, const Point_Charge_List& charges, double& energy) {
  const int n = std::min<int>(charges.Num_Charges, static_cast<int>(std::min(charges.X.size(), charges.Q.size())));
  energy = 0.0;
  if (n <= 0 || volume <= 0.0f) return;

  // The cell vectors are the columns of cart. They must be right-handed and span exactly volume,
  // so that g1.a, g2.b and g3.c are each 2 pi.
  const Vec3f a = Column(cart, 0), b = Column(cart, 1), c = Column(cart, 2);
  const float two_pi_over_v = static_cast<float>(2.0 * M_PI) / volume;
  auto scaled = [&](const Vec3f& v) { return Vec3f{v[0] * two_pi_over_v, v[1] * two_pi_over_v, v[2] * two_pi_over_v}; };
  const Vec3f g1 = scaled(math3d::Cross_Product_Real(b, c));
  const Vec3f g2 = scaled(math3d::Cross_Product_Real(c, a));
  const Vec3f g3 = scaled(math3d::Cross_Product_Real(a, b));

  // Spacing of lattice planes and of reciprocal layers fix how many translations reach the
  // cut-off spheres in each direction, whatever the obliquity of the cell.
  const double p1 = Dot(g1, a) / Norm(g1), p2 = Dot(g2, b) / Norm(g2), p3 = Dot(g3, c) / Norm(g3);
  const double e1 = Dot(g1, a) / Norm(a), e2 = Dot(g2, b) / Norm(b), e3 = Dot(g3, c) / Norm(c);
  // 12 and 4 are the roots of the squared cut-offs and must change with them. The extra 1 covers
  // fractional differences below one cell: a spacing of 5 gives 2 + 1 = 3 translations each way.
  const int n1 = static_cast<int>(12.0 / p1) + 1, n2 = static_cast<int>(12.0 / p2) + 1,
            n3 = static_cast<int>(12.0 / p3) + 1;
  const int h1 = static_cast<int>(4.0 / e1) + 1, h2 = static_cast<int>(4.0 / e2) + 1,
            h3 = static_cast<int>(4.0 / e3) + 1;

  std::vector<Vec3f> xc(n);
  for (int i = 0; i < n; ++i) {
    const Vec3f& x = charges.X[i];
    for (int k = 0; k < 3; ++k) xc[i][k] = x[0] * a[k] + x[1] * b[k] + x[2] * c[k];
  }

  // Real-space part: every ordered pair with every translation inside the cut-off, the self
  // term excluded.
  double p_sum = 0.0, q2 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double qi = charges.Q[i];
    q2 += qi * qi;
    for (int j = 0; j < n; ++j) {
      float phi = 0.0f;
      const double dx = static_cast<double>(xc[j][0]) - xc[i][0];
      const double dy = static_cast<double>(xc[j][1]) - xc[i][1];
      const double dz = static_cast<double>(xc[j][2]) - xc[i][2];
      for (int u1 = -n1; u1 <= n1; ++u1)
        for (int u2 = -n2; u2 <= n2; ++u2)
          for (int u3 = -n3; u3 <= n3; ++u3) {
            // Only the untranslated self pair is dropped; a charge still interacts with its own
            // images. Two entries on the same position would divide by zero.
            if (i == j && u1 == 0 && u2 == 0 && u3 == 0) continue;
            const double tx = dx + u1 * a[0] + u2 * b[0] + u3 * c[0];
            const double ty = dy + u1 * a[1] + u2 * b[1] + u3 * c[1];
            const double tz = dz + u1 * a[2] + u2 * b[2] + u3 * c[2];
            const double r2 = tx * tx + ty * ty + tz * tz;
            if (r2 > Real_Cutoff_Squared) continue;
            const double r = std::sqrt(r2);
            phi += static_cast<float>(std::erfc(Alpha * r) / r);
          }
      p_sum += qi * charges.Q[j] * static_cast<double>(phi);
    }
  }

  // Reciprocal part.
  const double four_alpha2 = 4.0 * static_cast<double>(Alpha) * static_cast<double>(Alpha);
  double k_sum = 0.0;
  for (int i1 = -h1; i1 <= h1; ++i1)
    for (int i2 = -h2; i2 <= h2; ++i2)
      for (int i3 = -h3; i3 <= h3; ++i3) {
        const double gx =
            static_cast<double>(i1) * g1[0] + static_cast<double>(i2) * g2[0] + static_cast<double>(i3) * g3[0];
        const double gy =
            static_cast<double>(i1) * g1[1] + static_cast<double>(i2) * g2[1] + static_cast<double>(i3) * g3[1];
        const double gz =
            static_cast<double>(i1) * g1[2] + static_cast<double>(i2) * g2[2] + static_cast<double>(i3) * g3[2];
        const float g2n = static_cast<float>(gx * gx + gy * gy + gz * gz);
        // Skips g = 0, where the weight would divide by zero.
        if (!(g2n > 0.0f) || g2n > Reciprocal_Cutoff_Squared) continue;
        const float weight = static_cast<float>(std::exp(-static_cast<double>(g2n) / four_alpha2) / g2n);
        const Vec3f g{static_cast<float>(gx), static_cast<float>(gy), static_cast<float>(gz)};
        double cs = 0.0, sn = 0.0;
        for (int j = 0; j < n; ++j) {
          // The factor 2 pi is already in g, so the Cartesian position enters directly.
          const double phase = Dot(g, xc[j]);
          cs += charges.Q[j] * std::cos(phase);
          sn += charges.Q[j] * std::sin(phase);
        }
        k_sum += static_cast<double>(weight) * (cs * cs + sn * sn);
      }

  const double k_alpha = Coulomb * static_cast<double>(Alpha);
  // The half undoes the double count of ordered pairs, and the Alpha term removes each charge's
  // interaction with its own screening cloud, which the reciprocal sum includes. Dividing by n
  // gives eV per listed charge, not per cell.
  energy = (0.5 * Coulomb * p_sum - k_alpha * q2 / std::sqrt(M_PI) + 2.0 * M_PI * Coulomb * k_sum / volume) / n;
}

}  // namespace quellix::bondvalence
