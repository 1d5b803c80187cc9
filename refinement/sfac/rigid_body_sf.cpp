// Rigid-body structure factor: one pass over atoms and operators gathers F(h) and F(-h) of
// every atom with their derivatives by the atom's coordinates, betas, object parameters, TLS
// values and TLS offset; the chains then carry the derivatives of the intensity computed to the
// parameters of free atoms, groups, satellites and TLS blocks.
#include "sfac/rigid_body_sf.h"

#include <cmath>

#include "math3d/rotations.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "sfac/refinement_molecules.h"
#include "sfac/rigid_body_groups.h"
#include "base/run_statistics.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

namespace sys = quellix::system;

namespace {

// 2 pi^2 in double, because Build_Atom_Cache sums its products O U O^T in double and rounds to
// float once at the end.
constexpr double Two_Pi_Squared_D = 19.739208802178716;
constexpr float Pi2 = 9.869604f;  // pi^2

// Slots of the per-atom sums: the sum, three coordinates, six betas, 46 object parameters,
// 21 TLS values and the three components of the atom's offset from its TLS centre.
constexpr int S_Pos = 1, S_Beta = 4, S_Obj = 10, S_TLS = 56, S_R = 77, Slots = 80;

Vec3f Mul(const Mat3f& a, const Vec3f& v) {
  return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
          a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}
// Product with the transpose of a. It carries gradients backwards: when x = A v, a gradient by x
// becomes the gradient by v as A^T times it, and the derivative chains below rest on this.
Vec3f Mul_T(const Mat3f& a, const Vec3f& v) {
  return {a[0][0] * v[0] + a[1][0] * v[1] + a[2][0] * v[2], a[0][1] * v[0] + a[1][1] * v[1] + a[2][1] * v[2],
          a[0][2] * v[0] + a[1][2] * v[1] + a[2][2] * v[2]};
}
Vec3f Sub(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3f Add(const Vec3f& a, const Vec3f& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
float Dot3(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// S as a matrix from its stored order 11 22 33 12 13 23 21 31 32.
Mat3f S_Matrix(const std::array<float, 9>& s) {
  // S is not symmetric, so all nine elements are stored; s[3] is S12 but s[6] is S21. Swapping
  // them would change both U and the exponent derivatives.
  return Mat3f{{{s[0], s[3], s[4]}, {s[6], s[1], s[5]}, {s[7], s[8], s[2]}}};
}

// The exponent terms of one operator: hc, g = r x hc; D (21) and dE/dr when asked.
void TLS_Terms(const Vec3f& hc, const Vec3f& r, const Rigid_Body_Group_Type& G, float* d, float* dedr) {
  // g is A^T hc for the skew matrix A of TLS_U_Matrix, so hc U hc expands to hc T hc + g L g + 2 g
  // S hc. The sign convention must stay the same in both places.
  const Vec3f g{-r[2] * hc[1] + r[1] * hc[2], r[2] * hc[0] - r[0] * hc[2], -r[1] * hc[0] + r[0] * hc[1]};
  const float p2 = 2.0f * Pi2, p4 = 4.0f * Pi2;
  if (d) {
    // Derivatives of the exponent E by T11 T22 T33 T12 T13 T23. The off-diagonal ones take 4 pi^2
    // instead of 2 pi^2, because a symmetric element enters the quadratic form twice; L follows
    // the same pattern with g in place of hc.
    d[0] = -p2 * hc[0] * hc[0], d[1] = -p2 * hc[1] * hc[1], d[2] = -p2 * hc[2] * hc[2];
    d[3] = -p4 * hc[0] * hc[1], d[4] = -p4 * hc[0] * hc[2], d[5] = -p4 * hc[1] * hc[2];
    d[6] = -p2 * g[0] * g[0], d[7] = -p2 * g[1] * g[1], d[8] = -p2 * g[2] * g[2];
    d[9] = -p4 * g[0] * g[1], d[10] = -p4 * g[0] * g[2], d[11] = -p4 * g[1] * g[2];
    const float s11 = -p4 * g[0] * hc[0], s22 = -p4 * g[1] * hc[1], s33 = -p4 * g[2] * hc[2];
    // The trace of S is held at zero, S22 = -(S11 + S33), so a change of S11 or S33 also carries
    // the S22 term with opposite sign. The slot of S22 itself stays 0.
    d[12] = s11 - s22, d[13] = 0.0f, d[14] = s33 - s22;
    d[15] = -p4 * g[0] * hc[1], d[16] = -p4 * g[0] * hc[2], d[17] = -p4 * g[1] * hc[2];
    d[18] = -p4 * g[1] * hc[0], d[19] = -p4 * g[2] * hc[0], d[20] = -p4 * g[2] * hc[1];
  }
  // T does not depend on the position of the atom, so just the L and S terms contribute to dE/dr.
  // This branch alone reads G, which lets a caller without dedr pass an empty group.
  if (dedr) {
    // E = -2 pi^2 (hc T hc + g L g + 2 g S hc); dg/dr_k = e_k x hc.
    const auto& L = G.L;
    const Vec3f Lg{L[0] * g[0] + L[3] * g[1] + L[4] * g[2], L[3] * g[0] + L[1] * g[1] + L[5] * g[2],
                   L[4] * g[0] + L[5] * g[1] + L[2] * g[2]};
    const Vec3f Sh = Mul(S_Matrix(G.S), hc);
    const Vec3f q = Add(Lg, Sh);
    const Vec3f dg[3] = {{0.0f, -hc[2], hc[1]}, {hc[2], 0.0f, -hc[0]}, {-hc[1], hc[0], 0.0f}};
    for (int k = 0; k < 3; ++k) dedr[k] = -p4 * Dot3(dg[k], q);
  }
}

// Per-atom lists are indexed by the 0-based atom index i within the phase, per-group slots by the
// 1-based group number through all phases. The contents survive from one reflection to the next,
// so whatever is accumulated must be cleared before use.
struct RB_Work {
  std::vector<Complex> Gp, Gm;
  std::vector<Complex> W, W0;
  std::vector<int> Ops;
  quellix::Slots<float, SF_Atom_Parameters> Dfr{}, Dfi{};  // derivatives of the form factor by each atom parameter
  // 0 in Tls_Group or Atom_Group means that the atom has no such group.
  std::vector<int> Tls_Group, Atom_Group, Has_Objects;
  // R is the offset from the TLS centre. GFrac is the intensity gradient by fractional position,
  // GX the one by Cartesian position and GR the one by the TLS offset.
  std::vector<Vec3f> R, GFrac, GX, GR;
  std::vector<std::array<float, 6>> Beta;
  // Sum_GX collects the gradient of a group's origin, Centre_Grad that of its TLS centre.
  quellix::Slots<Vec3f, RB_Max_Groups> Sum_GX{}, Centre_Grad{};
  quellix::Slots<Vec3f, RB_Max_Groups> Angle_Grad{};  // theta, phi, chi
  // The lists grow but do not shrink, so a call with fewer atoms than an earlier one allocates
  // nothing. Rows are not cleared here; Sum_Atom clears the slots it is going to use.
  void Reserve(int nat) {
    const std::size_t n = nat;
    if (Gp.size() < n * Slots) {
      Gp.resize(n * Slots);
      Gm.resize(n * Slots);
    }
    if (W.size() < n) {
      W.resize(n), W0.resize(n), Tls_Group.resize(n), Atom_Group.resize(n), Has_Objects.resize(n);
      R.resize(n), GFrac.resize(n), GX.resize(n), GR.resize(n), Beta.resize(n);
    }
    if (Ops.size() < SF_Max_Operators + 1) Ops.resize(SF_Max_Operators + 1);
  }
};

Rigid_Body_Group_Type& Group(int g) { return Rigid_Body_State.Rigid_Body_Groups[g]; }

// What an atom's terms need of the group geometry, fixed for a cycle: its group and TLS group,
// TLS offset and betas, the columns of its position by the group angles and by its internal
// coordinates (Full_Rot times the local Jacobian).
struct RB_Atom_Cache {
  // The zeros mean no group and no TLS group; Build_Atom_Cache leaves them so for free atoms.
  int Group = 0, Tls = 0;
  Vec3f R{};
  std::array<float, 6> Beta{};
  Vec3f D_Theta{}, D_Phi{}, D_Chi{};
  Mat3f RJ{};
};
// The work lists of the structure factor and the per-atom cache, kept between calls.
struct RB_Scratch {
  RB_Work Work;
  // Indexed by the atom's number in the run, not within the phase, so phases with different
  // offsets keep their entries side by side.
  quellix::Slot_Vector<RB_Atom_Cache> Cache = quellix::Slot_Vector<RB_Atom_Cache>(RB_Max_Atoms);
};
RB_Scratch Scratch;

int TLS_Group_Of(int g);
Mat3f Local_Jacobian(const PCR_Atom_Type& atom, const Vec3f& sph);

// Needs the group set-up of the cycle to have run: it reads rotations and their derivatives,
// spherical coordinates, centres and tensors, none of which change from one reflection to the
// next.
void Build_Atom_Cache(int phase, int nat, int offset) {
  const Mat3f& O = Rigid_Body_State.RB_Orth_Cr[phase];
  // Group numbers run through all phases, so counting starts after the groups of the earlier ones.
  // With 3 groups in phase 1, the first atom at position 1 in phase 2 opens group 4.
  int g = phase > 1 ? Rigid_Body_State.Phase_Group_Count[phase - 1] : 0;
  for (int i = 1; i <= nat && offset + i <= RB_Max_Atoms; ++i) {
    const int iat = offset + i;
    RB_Atom_Cache& c = Scratch.Cache[iat];
    // Clearing first keeps a free atom, which leaves the loop just below, from holding values of
    // an earlier cycle.
    c = RB_Atom_Cache{};
    const int pos = Rigid_Body_State.Group_Position[iat];
    if (pos == 1) ++g;
    if (pos == 0) continue;
    c.Group = g;
    const Rigid_Body_Group_Type& gr = Group(g);
    const Vec3f& sph = Rigid_Body_State.Group_Spherical[iat];
    Vec3f v{};
    quellix::math3d::Spherical_to_Cartesian_Point(sph[0], sph[1], sph[2], v);
    // How the atom's Cartesian offset moves with each group angle: the derivative of the full
    // rotation applied to the local vector v.
    c.D_Theta = Mul(gr.D_Rot_Theta, v);
    c.D_Phi = Mul(gr.D_Rot_Phi, v);
    c.D_Chi = Mul(gr.D_Rot_Chi, v);
    const Mat3f J = Local_Jacobian(PCR_Atoms[iat], sph);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        c.RJ[a][b] = gr.Full_Rot[a][0] * J[0][b] + gr.Full_Rot[a][1] * J[1][b] + gr.Full_Rot[a][2] * J[2][b];
    c.Tls = TLS_Group_Of(g);
    if (!c.Tls) continue;
    const Rigid_Body_Group_Type& G = Group(c.Tls);
    Vec3f r = Sub(Rigid_Body_State.Group_Cartesian[iat], G.Centre);
    // The coordinates of a satellite atom count from its reference atom, while the centre belongs
    // to the reference group. Adding the reference atom's own vector brings both to the same
    // origin.
    if (std::abs(gr.Option) == 2) r = Add(r, Rigid_Body_State.Group_Cartesian[gr.Ref_Atom1]);
    c.R = r;
    const std::array<float, 6> u = TLS_U_Matrix(G.T, G.L, G.S, r);
    const Mat3f U{{{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}}};
    // beta = 2 pi^2 O U O^T.
    Mat3f b{};
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) {
        // Indices p and q run over crystal axes, m and n over orthonormal ones. The sum gives the
        // betas that go with the integer indices h, so Sum_Atom can treat TLS atoms and free atoms
        // with one formula.
        double w = 0.0;
        for (int m = 0; m < 3; ++m)
          for (int n = 0; n < 3; ++n) w += static_cast<double>(O[p][m]) * U[m][n] * O[q][n];
        b[p][q] = static_cast<float>(Two_Pi_Squared_D * w);
      }
    // Packed as 11 22 33 12 13 23, the order of the atom parameters from bet11 on and of the
    // exponent in Sum_Atom.
    c.Beta = {b[0][0], b[1][1], b[2][2], b[0][1], b[0][2], b[1][2]};
  }
}

// Cycle change and set-up, shared by both routines; full selects the set-up of the cycles.
void Prepare_Phase(int pattern, int phase, int nat, int offset, bool full) {
  // A new cycle may have moved parameters of any phase, so the flags of all phases are dropped
  // together and each phase sets itself up again at its next call.
  if (Run_Statistics.Current_Cycle != RB_Last_Cycle) {
    Setup_Done_Flag.fill(0);
    RB_Last_Cycle = Run_Statistics.Current_Cycle;
  }
  if (Setup_Done_Flag[phase] == 1) return;
  if (full) Setup_TLS_Constraints(pattern, phase, nat, offset);
  else Check_Rigid_Body_Groups(phase, nat, offset);
  // The Z-matrix count is read after the group set-up, and the cache is built last so that it
  // picks up what both steps leave behind.
  if (Rigid_Body_State.Phase_Z_Group_Count[phase] > 0) Setup_Molecular_Rigid_Body(phase);
  if (full) Build_Atom_Cache(phase, nat, offset);
}

// The TLS group whose tensors act on an atom of group g (0 for none).
int TLS_Group_Of(int g) {
  if (g < 1) return 0;
  const Rigid_Body_Group_Type& gr = Group(g);
  if (std::abs(gr.Option) == 5) return g;
  // A satellite moves with its reference group and so takes that group's tensors. The search goes
  // one step up: a satellite whose reference group has option 2 itself gets 0.
  if (std::abs(gr.Option) == 2 && gr.Ref_Group >= 1 && gr.Ref_Group <= RB_Max_Groups &&
      std::abs(Group(gr.Ref_Group).Option) == 5)
    return gr.Ref_Group;
  return 0;
}

void Add_Atom_Derivative(const PCR_Atom_Type& atom, int k, float value) {
  // Parameter number 0 marks a value that is not refined. Callers can therefore pass any gradient
  // without testing first; the tests some of them make just save work.
  const int n = Npar(atom, k);
  if (n != 0) Add_Derivative(n, Code_Sign(Mult(atom, k)) * value);
}

// d(local vector)/dq of an atom by its internal-coordinate kind; column k for q_k.
Mat3f Local_Jacobian(const PCR_Atom_Type& atom, const Vec3f& sph) {
  // Mag picks the kind: 1 Cartesian, 2 cylindrical (rho, phi, z), otherwise spherical (r, theta,
  // phi). Spherical example: r = 2, theta = 90 degrees, phi = 0 gives the columns (1,0,0),
  // (0,0,-2) and (0,2,0), so a step in theta lowers z and a step in phi moves the atom along y.
  const float r = sph[0], th = sph[1], ph = sph[2];
  switch (atom.Mag) {
    case 1: return Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    case 2: {
      // The cylindrical values come from the atom's own parameters, since sph holds the spherical
      // form of the same point, whose radius and angle differ from rho and phi.
      const float rho = atom.Atom_Par[apar::Dm_In], phi = atom.Atom_Par[apar::TheIn];
      return Mat3f{
          {{std::cos(phi), -rho * std::sin(phi), 0.0f}, {std::sin(phi), rho * std::cos(phi), 0.0f}, {0, 0, 1}}};
    }
    default:
      return Mat3f{{{std::sin(th) * std::cos(ph), r * std::cos(th) * std::cos(ph), -r * std::sin(th) * std::sin(ph)},
                    {std::sin(th) * std::sin(ph), r * std::cos(th) * std::sin(ph), r * std::sin(th) * std::cos(ph)},
                    {std::cos(th), -r * std::sin(th), 0.0f}}};
  }
}

}  // namespace

void Regenerate_Rigid_Body_Positions(int phase, int nat, int offset) {
  // Without the cell of the structure-factor set-up there is no frame to place the atoms in.
  if (phase < 1 || phase > SF_Max_Phases) return;
  // Written as a negated test so that a NaN length is turned away as well as zero or negative
  // ones.
  for (const float length : SF_Data.Phases[phase].Cell[1].Lengths)
    if (!(length > 0.0f)) return;
  // Calls the lighter set-up directly instead of through Prepare_Phase, so the coordinates are
  // rebuilt even when the phase's set-up flag is already 1.
  Check_Rigid_Body_Groups(phase, nat, offset);
  if (Rigid_Body_State.Phase_Z_Group_Count[phase] > 0) Setup_Molecular_Rigid_Body(phase);
}

// Regenerates the group atoms as they lie in another cell. The trial cell is put into the shared
// structure-factor data for the length of the call, because the regeneration reads it from there.
void Place_Rigid_Body_Groups_In_Cell(int phase, int nat, int offset, const Vec3f& lengths, const Vec3f& angles) {
  if (phase < 1 || phase > SF_Max_Phases) return;
  quellix::metrics::Cell_Type& cell = SF_Data.Phases[phase].Cell[1];
  const quellix::metrics::Cell_Type kept = cell;
  // Lengths that are not all positive are ignored, and the atoms are placed in the phase's present
  // cell.
  if (lengths[0] > 0.0f && lengths[1] > 0.0f && lengths[2] > 0.0f) {
    quellix::metrics::Set_Cell_From_Parameters(lengths, angles, cell);
    // A trial cell that cannot be built is replaced by the kept one, and the error flag is cleared
    // so that it does not reach later metric calls.
    if (quellix::metrics::Metrics_Error_State.Flag) cell = kept;
    quellix::metrics::Reset_Metrics_Error();
  }
  Regenerate_Rigid_Body_Positions(phase, nat, offset);
  // Restored on every path past the phase test; otherwise the next structure factors would use the
  // trial cell.
  cell = kept;
}

// U = T + A L A^T + A S + S^T A^T at offset r from the TLS centre, returned as 11 22 33 12 13 23.
// Example: with r = (1, 0, 0) and L33 = 0.01 as the sole non-zero element, A[1][2] = 1 gives U22 =
// 0.01: a libration about z shakes an atom on x along y.
std::array<float, 6> TLS_U_Matrix(const std::array<float, 6>& t, const std::array<float, 6>& l,
                                  const std::array<float, 9>& s, const Vec3f& r) {
  const float x = r[0], y = r[1], z = r[2];
  // A turns a small rotation vector into the displacement of the atom, A w = w x r.
  const Mat3f A{{{0.0f, z, -y}, {-z, 0.0f, x}, {y, -x, 0.0f}}};
  const Mat3f L{{{l[0], l[3], l[4]}, {l[3], l[1], l[5]}, {l[4], l[5], l[2]}}};
  const Mat3f S = S_Matrix(s);
  Mat3f U{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float v = 0.0f;
      for (int m = 0; m < 3; ++m) {
        v += A[i][m] * S[m][j] + S[m][i] * A[j][m];
        for (int n = 0; n < 3; ++n) v += A[i][m] * L[m][n] * A[j][n];
      }
      U[i][j] = v;
    }
  // The off-diagonal terms are averaged with their mirror elements, which evens out rounding
  // differences between two sums that are equal in exact arithmetic.
  return {t[0] + U[0][0],
          t[1] + U[1][1],
          t[2] + U[2][2],
          t[3] + 0.5f * (U[0][1] + U[1][0]),
          t[4] + 0.5f * (U[0][2] + U[2][0]),
          t[5] + 0.5f * (U[1][2] + U[2][1])};
}

// Fills a 3 x 6 matrix by rows: j[6 i + p] is the derivative of Cartesian component i by theta_g,
// phi_g, chi_g, r, theta, phi in turn. With all group angles 0, r = 2, theta = 90 degrees and phi
// = 0, the theta_g column is (0, 0, -2), and those of phi_g, chi_g and phi are all (0, 2, 0).
void Get_TLS_Atom_Derivatives(float theta_g, float phi_g, float chi_g, float r, float theta, float phi,
                              std::array<float, 18>& j) {
  const float sP = std::sin(phi_g), cP = std::cos(phi_g);
  const float sT = std::sin(theta_g), cT = std::cos(theta_g);
  const float st = std::sin(theta), ct = std::cos(theta);
  // The chi rotation is about the local z axis and is applied first, so it simply adds to the
  // atom's azimuth.
  const float sa = std::sin(phi + chi_g), ca = std::cos(phi + chi_g);
  // u and its derivatives by r, theta, the azimuth (phi and chi alike).
  const float u[3] = {r * st * ca, r * st * sa, r * ct};
  const float ur[3] = {st * ca, st * sa, ct};
  const float ut[3] = {r * ct * ca, r * ct * sa, -r * st};
  const float ua[3] = {-r * st * sa, r * st * ca, 0.0f};
  // R = Rz(P) Ry(T): rows (cT cP, -sP, sT cP), (cT sP, cP, sT sP), (-sT, 0, cT).
  const float R[3][3] = {{cT * cP, -sP, sT * cP}, {cT * sP, cP, sT * sP}, {-sT, 0.0f, cT}};
  const float RT[3][3] = {{-sT * cP, 0.0f, cT * cP}, {-sT * sP, 0.0f, cT * sP}, {-cT, 0.0f, -sT}};
  const float RP[3][3] = {{-cT * sP, -cP, -sT * sP}, {cT * cP, -sP, sT * cP}, {0.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 3; ++i) {
    float* row = &j[6 * i];
    row[0] = RT[i][0] * u[0] + RT[i][1] * u[1] + RT[i][2] * u[2];
    row[1] = RP[i][0] * u[0] + RP[i][1] * u[1] + RP[i][2] * u[2];
    row[2] = R[i][0] * ua[0] + R[i][1] * ua[1] + R[i][2] * ua[2];
    row[3] = R[i][0] * ur[0] + R[i][1] * ur[1] + R[i][2] * ur[2];
    row[4] = R[i][0] * ut[0] + R[i][1] * ut[1] + R[i][2] * ut[2];
    // Chi and phi enter only through their sum, so their derivatives are equal.
    row[5] = row[2];
  }
}

void Calc_TLS_Temperature_Terms(const Vec3f& v, const Mat3f& o, float x, float y, float z, std::array<float, 21>& d) {
  const Vec3f hc = Mul_T(o, v);
  // A placeholder: with a null dedr, TLS_Terms does not read the group, and the 21 derivatives do
  // not depend on the tensors' values.
  Rigid_Body_Group_Type none;
  TLS_Terms(hc, Vec3f{x, y, z}, none, d.data(), nullptr);
}

namespace {

// One call of the rigid-body structure factor: the reflection, the phase's atoms and operators,
// and the matrices between crystal and orthonormal axes.
struct RB_Call {
  int pattern, phase, nsym, offset, cen, natoms;
  // Held by reference, like the phase and the two matrices, so an RB_Call must not outlive the
  // routine that fills it.
  const Vec3f& h;
  float s2;
  bool deriv;
  SF_Phase_Type& ph;
  const Mat3f& O;   // orthonormal to crystal
  const Mat3f& Mc;  // crystal to orthonormal
  bool ort;         // the orientation file takes the atoms of this call
  int ort_unit;
};

const Complex I_Unit(0.0f, 1.0f);

// Atom i's sums over its operators, gp at h and gm at -h, with their derivatives by position,
// betas, object parameters and TLS terms (slots S_Pos.. of the atom's rows of Scratch.Work.Gp/Gm);
// g counts the groups met so far. Returns the atom's weight times gp[0] and gm[0] in Fp, Fm.
void Sum_Atom(const RB_Call& c, int i, int& g, Complex& Fp, Complex& Fm) {
  // The call's values as locals: the stores into the work rows below cannot reach them.
  const int pattern = c.pattern, phase = c.phase, cen = c.cen;
  const Vec3f& h = c.h;
  const float s2 = c.s2;
  const bool deriv = c.deriv, ort = c.ort;
  const Mat3f& O = c.O;
  const SF_Phase_Type& ph = c.ph;
  const Complex I = I_Unit;
  const int iat = c.offset + 1 + i;
  const PCR_Atom_Type& atom = PCR_Atoms[iat];
  const auto& xp = atom.Atom_Par;
  const int pos = Rigid_Body_State.Group_Position[iat];
  // The count moves on at each first atom of a group, so the atoms must be summed in order from i
  // = 0; skipping one would shift all later group numbers.
  if (pos == 1) ++g;
  const int ag = pos != 0 ? g : 0;
  Scratch.Work.Atom_Group[i] = ag;
  const int spc = SF_Data.Atom_Species(iat, 1, pattern);
  const bool objects = spc < 0;
  Scratch.Work.Has_Objects[i] = objects ? 1 : 0;
  const RB_Atom_Cache& cache = Scratch.Cache[iat];
  const int tg = pos != 0 ? cache.Tls : 0;
  Scratch.Work.Tls_Group[i] = tg;
  Complex* gp = &Scratch.Work.Gp[static_cast<std::size_t>(i) * Slots];
  Complex* gm = &Scratch.Work.Gm[static_cast<std::size_t>(i) * Slots];
  // Clears just the leading slots in use. Without objects the slots from S_Obj to S_TLS keep stale
  // numbers, so later code must test Has_Objects before reading them.
  const int used = objects ? S_TLS : S_Obj;
  for (int k = 0; k < used; ++k) gp[k] = gm[k] = Complex(0.0f, 0.0f);
  if (tg)
    for (int k = S_TLS; k < Slots; ++k) gp[k] = gm[k] = Complex(0.0f, 0.0f);

  float f = 1.0f, fpp = 0.0f;
  Atom_Scattering_Factor(pattern, phase, iat, s2, f, fpp);
  const float tiso = std::exp(-xp[apar::Biso] * s2);
  // The weight without occupancy is kept apart because it is the derivative by Occ; dividing w by
  // Occ would fail for an atom with occupancy 0.
  Scratch.Work.W0[i] = Complex(f * tiso, fpp * tiso);
  const Complex w = Scratch.Work.W0[i] * xp[apar::Occ];
  Scratch.Work.W[i] = w;

  // The anisotropic betas: the atom's own (free atom) or those of its TLS tensors.
  std::array<float, 6>& beta = Scratch.Work.Beta[i];
  // An atom of a group without TLS tensors keeps this false, and its anisotropic factor stays 1.
  bool aniso = false;
  const Rigid_Body_Group_Type* G = tg ? &Group(tg) : nullptr;
  if (pos == 0) {
    for (int k = 0; k < 6; ++k) beta[k] = xp[apar::bet11 + k];
    aniso = true;
  } else if (G) {
    Scratch.Work.R[i] = cache.R;
    beta = cache.Beta;
    aniso = true;
  }
  const Vec3f x{xp[apar::X], xp[apar::Y], xp[apar::Z]};
  const bool free_extra = pos == 0 && atom.N_t > 1;
  const int nops = Atom_Operator_Range(atom, c.nsym, Scratch.Work.Ops.data());
  float dtls[21], dedr[3];
  for (int o = 0; o < nops; ++o) {
    const auto& op = ph.Ops[Scratch.Work.Ops[o]];
    // The operator is applied to h instead of to x, so the phase angle is 2 pi (hp.x + h.t). For h
    // = (1,0,0), x = 0.25 and the identity, it is pi/2: cosine 0, sine 1.
    const Vec3f hp = Row_Times(h, op.Rotation);
    const float phi = Two_Pi * (Dot(hp, x) + Dot(h, op.Translation));
    const float cs = std::cos(phi), s = std::sin(phi);
    float ts = 1.0f;
    if (aniso) {
      const float e = beta[0] * hp[0] * hp[0] + beta[1] * hp[1] * hp[1] + beta[2] * hp[2] * hp[2] +
                      2.0f * (beta[3] * hp[0] * hp[1] + beta[4] * hp[0] * hp[2] + beta[5] * hp[1] * hp[2]);
      ts = std::exp(-e);
    }
    // Written at the first operator alone, so each atom appears once in the listing. Atoms of
    // groups without TLS have no betas and are left out.
    if (ort && o == 0) {
      const std::string two = atom.Typ.substr(0, std::min<std::size_t>(2, atom.Typ.size()));
      if (pos == 0 || G)
        sys::Write_Format_To_Unit(c.ort_unit, "(a,a2,i2,3f8.5,/,a,a2,i2,1x,6f8.5)", "ATOM      ", two, i + 1, x[0],
                                  x[1], x[2], "BETA      ", two, i + 1, beta[0], beta[1], beta[2], beta[3], beta[4],
                                  beta[5]);
    }
    float fr = 1.0f, fi = 0.0f;
    if (objects) {
      if (atom.Typ == "SASH")
        Calc_SASH_Form_Factor(pattern, phase, spc, iat, s2, hp, fr, fi, Scratch.Work.Dfr.data(),
                              Scratch.Work.Dfi.data());
      else
        Get_Object_Form_Factor(pattern, phase, spc, iat, s2, hp, fr, fi, Scratch.Work.Dfr.data(),
                               Scratch.Work.Dfi.data());
    }
    const Complex m(ts * fr, ts * fi);
    // Only cen 1 keeps the sine part. For other values the operators are summed as cosines, which
    // makes the factors at h and -h equal.
    const Complex ep = cen == 1 ? Complex(cs, s) : Complex(cs, 0.0f);
    const Complex em = cen == 1 ? Complex(cs, -s) : Complex(cs, 0.0f);
    const Complex zp = m * ep, zm = m * em;
    gp[0] += zp;
    // F(-h) needs its own sum only when the form factor may be complex; for plain atoms it is
    // filled in by conjugation after the loop.
    if (objects) gm[0] += zm;
    if (!deriv) continue;
    // The derivative of exp(i phi) by x_j is i 2 pi hp_j exp(i phi); for the cosine sum it is -2
    // pi hp_j sin(phi). Both are by fractional coordinates.
    for (int j = 0; j < 3; ++j) {
      const float q = Two_Pi * hp[j];
      if (cen == 1) {
        gp[S_Pos + j] += zp * (I * q);
        if (objects) gm[S_Pos + j] += zm * (-I * q);
      } else {
        gp[S_Pos + j] += m * (-s * q);
        if (objects) gm[S_Pos + j] += m * (-s * q);
      }
    }
    if (free_extra) {
      // The products match the exponent term by term, including the factor 2 off the diagonal; the
      // subtraction below comes from the minus sign in exp(-e).
      const float q[6] = {hp[0] * hp[0],        hp[1] * hp[1],        hp[2] * hp[2],
                          2.0f * hp[0] * hp[1], 2.0f * hp[0] * hp[2], 2.0f * hp[1] * hp[2]};
      for (int p = 0; p < 6; ++p) {
        gp[S_Beta + p] -= zp * q[p];
        if (objects) gm[S_Beta + p] -= zm * q[p];
      }
      if (objects)
        for (int k = apar::FF1; k <= SF_Atom_Parameters; ++k) {
          const Complex dm(ts * Scratch.Work.Dfr[k], ts * Scratch.Work.Dfi[k]);
          gp[S_Obj + k - 19] += dm * ep;
          gm[S_Obj + k - 19] += dm * em;
        }
    }
    if (G) {
      // TLS terms are written in orthonormal axes, so the rotated index is taken there first.
      // Since the temperature factor is an exponential, its derivatives are the term zp times
      // those of the exponent.
      const Vec3f hc = Mul_T(O, hp);
      TLS_Terms(hc, Scratch.Work.R[i], *G, dtls, dedr);
      for (int k = 0; k < 21; ++k) {
        gp[S_TLS + k] += zp * dtls[k];
        if (objects) gm[S_TLS + k] += zm * dtls[k];
      }
      for (int k = 0; k < 3; ++k) {
        gp[S_R + k] += zp * dedr[k];
        if (objects) gm[S_R + k] += zm * dedr[k];
      }
    }
  }
  if (!objects) {
    // The conjugate is taken before the complex weight is applied, since f'' must not change sign.
    // Example: weights 3 + i and 2 with sums i and 1 give F(h) = 1 + 3i and F(-h) = 3 - 3i,
    // squares 10 and 18; conjugating F(h) itself would give 10 twice.
    for (int k = 0; k < S_Obj; ++k) gm[k] = std::conj(gp[k]);
    if (G)
      for (int k = S_TLS; k < Slots; ++k) gm[k] = std::conj(gp[k]);
  }
  Fp += w * gp[0];
  Fm += w * gm[0];
}

// dI/dp from the derivatives dp of F(h) and dm of F(-h).
struct Intensity_Gradient {
  // Conjugates of the total F(h) and F(-h), so it can be built only after all atoms and stored
  // partial factors have been added. The derivatives passed in must already carry the atom's
  // weight.
  Complex cp, cm;
  float M;
  bool single;
  float operator()(const Complex& dp, const Complex& dm) const {
    // Must match the intensity formula of Calc_RigidBody_Structure_Factor: the mean of two squares
    // has lost the factor 2 that a single square keeps. With F = 3, M = 1 and a real dp of 0.1 the
    // single form gives 0.6, close to 3.1^2 - 9 = 0.61.
    return M * (single ? 2.0f * (cp * dp).real() : (cp * dp).real() + (cm * dm).real());
  }
};

// Per atom: B, Occ, betas, objects, TLS values; the gradients by position and TLS offset.
void Add_Atom_Derivatives(const RB_Call& c, const Intensity_Gradient dI) {
  const int offset = c.offset, natoms = c.natoms, phase = c.phase, pattern = c.pattern;
  const float s2 = c.s2;
  const Mat3f& O = c.O;
  for (int i = 0; i < natoms; ++i) {
    const int iat = offset + 1 + i;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const Complex* gp = &Scratch.Work.Gp[static_cast<std::size_t>(i) * Slots];
    const Complex* gm = &Scratch.Work.Gm[static_cast<std::size_t>(i) * Slots];
    const Complex w = Scratch.Work.W[i], w0 = Scratch.Work.W0[i];
    Add_Atom_Derivative(atom, apar::Biso, dI(-s2 * w * gp[0], -s2 * w * gm[0]));
    Add_Atom_Derivative(atom, apar::Occ, dI(w0 * gp[0], w0 * gm[0]));
    Vec3f gf{};
    for (int k = 0; k < 3; ++k) gf[k] = dI(w * gp[S_Pos + k], w * gm[S_Pos + k]);
    Scratch.Work.GFrac[i] = gf;
    // For group atoms the gradient goes to Cartesian axes, where rotations act. Free atoms start
    // at zero here and use GX just to receive what satellites hand to them later.
    Scratch.Work.GX[i] = Scratch.Work.Atom_Group[i] ? Mul_T(O, gf) : Vec3f{};
    // This reset happens inside the loop while satellites further on add to their reference atom's
    // entry, so a reference atom has to come before its satellite; otherwise its share would be
    // wiped.
    Scratch.Work.GR[i] = Vec3f{};
    if (Rigid_Body_State.Group_Position[iat] == 0 && atom.N_t > 1) {
      const int last = Scratch.Work.Has_Objects[i] ? SF_Atom_Parameters : apar::bet23;
      for (int k = apar::bet11; k <= last; ++k) {
        if (Npar(atom, k) == 0) continue;
        const int slot = k <= apar::bet23 ? S_Beta + (k - apar::bet11) : S_Obj + (k - apar::FF1);
        Add_Atom_Derivative(atom, k, dI(w * gp[slot], w * gm[slot]));
      }
    }
    const int tg = Scratch.Work.Tls_Group[i];
    if (!tg) continue;
    // The tensors' values are phase parameters, not atom parameters, so their numbers and codes
    // are looked up from the TLS group's base, also for the atoms of its satellites.
    const int k0 = Group(tg).TLS_Base;
    PCR_Phase_Type& pp = PCR_Phases[phase];
    for (int k = 1; k <= 21; ++k) {
      if (k == 14) continue;  // S22 follows S11 and S33
      const int n = static_cast<int>(std::lround(pp.PAR_Aux(k0 + k, pattern)));
      if (n == 0) continue;
      Add_Derivative(n, Code_Sign(pp.PAR_Code(k0 + k, pattern)) * dI(w * gp[S_TLS + k - 1], w * gm[S_TLS + k - 1]));
    }
    Vec3f gr{};
    for (int k = 0; k < 3; ++k) gr[k] = dI(w * gp[S_R + k], w * gm[S_R + k]);
    Scratch.Work.GR[i] = Add(Scratch.Work.GR[i], gr);
    const Rigid_Body_Group_Type& own = Group(Scratch.Work.Atom_Group[i]);
    // A satellite atom's offset contains its reference atom's vector, so the same gradient also
    // acts on that atom.
    if (std::abs(own.Option) == 2) {
      const int ri = own.Ref_Atom1 - offset - 1;
      if (ri >= 0 && ri < natoms) Scratch.Work.GR[ri] = Add(Scratch.Work.GR[ri], gr);
    }
    // The offset is position minus centre, hence the minus sign. It matters only where the centre
    // is a centre of mass and so moves with the atoms.
    if (Group(tg).IPG == 1 && Group(tg).Mass > 0.0f)
      Scratch.Work.Centre_Grad[tg] = Sub(Scratch.Work.Centre_Grad[tg], gr);
  }
}

// The centre of mass moves with the atoms that define it.
void Share_Centre_Gradients(const RB_Call& c) {
  // Runs after Add_Atom_Derivatives, when the centre gradients are complete, and before the chain,
  // which reads the GR values it changes.
  const int offset = c.offset, natoms = c.natoms;
  for (int i = 0; i < natoms; ++i) {
    const int iat = offset + 1 + i;
    const int cg = Rigid_Body_State.RB_Atom_Centre_Group[iat];
    const float wt = Rigid_Body_State.RB_Atom_Weight[iat];
    if (cg < 1 || wt <= 0.0f || Group(cg).Mass <= 0.0f) continue;
    const Vec3f& cgrad = Scratch.Work.Centre_Grad[cg];
    // The centre is the weighted mean of the atoms, so each one moves it by weight over mass. An
    // atom of weight 12 in a group of mass 48 takes a quarter: a centre gradient of (4, 0, 0) adds
    // (1, 0, 0).
    const float share = wt / Group(cg).Mass;
    const Vec3f d{cgrad[0] * share, cgrad[1] * share, cgrad[2] * share};
    Scratch.Work.GR[i] = Add(Scratch.Work.GR[i], d);
    const Rigid_Body_Group_Type& own = Group(Scratch.Work.Atom_Group[i]);
    if (std::abs(own.Option) == 2) {
      const int ri = own.Ref_Atom1 - offset - 1;
      if (ri >= 0 && ri < natoms) Scratch.Work.GR[ri] = Add(Scratch.Work.GR[ri], d);
    }
  }
}

// A group complete at its first atom i: the Z-matrix values, the centre and the angles, or for a
// satellite group its share handed to its reference atoms and group, which come earlier.
void Complete_Group_Derivatives(const RB_Call& c, int i, int ag) {
  // Called when the backward pass reaches the group's first atom. By then the sums hold all its
  // atoms and the shares of later satellites.
  const int offset = c.offset, natoms = c.natoms;
  const int iat = offset + 1 + i;
  const PCR_Atom_Type& atom = PCR_Atoms[iat];
  Rigid_Body_Group_Type& gr = Group(ag);
  const int option = std::abs(gr.Option);
  const Vec3f& ang = Scratch.Work.Angle_Grad[ag];
  const Vec3f sum = Scratch.Work.Sum_GX[ag];
  if (option == 4 && gr.Z_Slot >= 1 && gr.Z_Slot <= RB_Max_Groups) {
    // Z-matrix values: through the molecule's Jacobian, turned by the group's rotation.
    const Z_Group_Jacobian& jac = Z_Groups.Z_Group_Jacobians[gr.Z_Slot];
    const int nz = jac.N;
    // Starts at 1 because the first atom of the molecule has no internal values. The test q < k
    // below gives the second atom one value, the third two and later ones three.
    for (int k = 1; k < nz && i + k < natoms; ++k) {
      const PCR_Atom_Type& ak = PCR_Atoms[iat + k];
      for (int q = 0; q < 3 && q < k; ++q) {
        if (Npar(ak, apar::Dm_In + q) == 0) continue;
        float value = 0.0f;
        for (int j = 0; j < nz && i + j < natoms; ++j) {
          // An internal value moves several atoms of the molecule, so the products are summed over
          // all of them, with the position and TLS offset gradients taken together.
          const Vec3f t = Add(Scratch.Work.GX[i + j], Scratch.Work.GR[i + j]);
          value += Dot3(t, Mul(gr.Full_Rot, jac.D[(3 * k + q) * nz + j]));
        }
        Add_Atom_Derivative(ak, apar::Dm_In + q, value);
      }
    }
  }
  if (option != 2) {
    // A shift of the origin moves each atom equally but leaves the offsets from the TLS centre
    // alone, so the sum holds GX without GR. It is turned to fractional axes for the origin
    // parameters.
    const Vec3f go = Mul_T(c.Mc, sum);
    for (int k = 0; k < 3; ++k) Add_Atom_Derivative(atom, apar::X_RGB + k, go[k]);
    Add_Atom_Derivative(atom, apar::ThRGB, ang[0]);
    Add_Atom_Derivative(atom, apar::PhRGB, ang[1]);
    Add_Atom_Derivative(atom, apar::ChRGB, ang[2]);
    return;
  }
  // Chi is the one angle a satellite owns. Its origin and axis follow from the reference atoms, so
  // the other gradients are passed on below.
  Add_Atom_Derivative(atom, apar::ChRGB, ang[2]);
  const int r1 = gr.Ref_Atom1 - offset - 1;
  if (r1 < 0 || r1 >= natoms) return;
  Scratch.Work.GX[r1] = Add(Scratch.Work.GX[r1], sum);
  // Without a second reference atom the satellite takes theta and phi from its reference group,
  // which collects their gradients and writes them out when the backward pass completes it.
  if (gr.Ref_Atom2 == 0) {
    Vec3f& ra = Scratch.Work.Angle_Grad[gr.Ref_Group];
    ra[0] += ang[0];
    ra[1] += ang[1];
    return;
  }
  // theta and phi of d = M (ref_pos1 - ref_pos2): their gradients by d.
  const Vec3f d = Mul(c.Mc, Sub(gr.Ref_Pos1, gr.Ref_Pos2));
  const float rho2 = d[0] * d[0] + d[1] * d[1], r2 = rho2 + d[2] * d[2];
  // With the two atoms on a line along z the azimuth is undefined and the division would fail, so
  // no angle gradient is passed on.
  if (rho2 <= 0.0f || r2 <= 0.0f) return;
  const float rho = std::sqrt(rho2);
  // Example: d = (3, 0, 4) has rho = 3 and r2 = 25, giving dtheta = (0.16, 0, -0.12) and dphi =
  // (0, 1/3, 0).
  const Vec3f dtheta{d[0] * d[2] / (r2 * rho), d[1] * d[2] / (r2 * rho), -rho / r2};
  const Vec3f dphi{-d[1] / rho2, d[0] / rho2, 0.0f};
  const Vec3f push{ang[0] * dtheta[0] + ang[1] * dphi[0], ang[0] * dtheta[1] + ang[1] * dphi[1],
                   ang[0] * dtheta[2] + ang[1] * dphi[2]};
  Scratch.Work.GX[r1] = Add(Scratch.Work.GX[r1], push);
  const int r2i = gr.Ref_Atom2 - offset - 1;
  // d is the first position minus the second, so the second atom takes the opposite push. It must
  // lie before i, because the backward pass has already used the GX of later atoms.
  if (r2i >= 0 && r2i < i) Scratch.Work.GX[r2i] = Sub(Scratch.Work.GX[r2i], push);
}

// Backwards over the atoms: a group is complete at its first atom, and a satellite then
// hands its share to its reference atoms and group, which come earlier.
void Chain_Group_Derivatives(const RB_Call& c) {
  for (int i = c.natoms - 1; i >= 0; --i) {
    const int iat = c.offset + 1 + i;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const int ag = Scratch.Work.Atom_Group[i];
    // Read at the atom's own turn, when satellites behind it have already added to it; reading it
    // earlier would lose their share.
    const Vec3f gx = Scratch.Work.GX[i];
    if (ag == 0) {
      // GFrac is the free atom's own gradient; the Cartesian share from satellites is turned to
      // fractional axes and added.
      const Vec3f gf = Add(Scratch.Work.GFrac[i], Mul_T(c.Mc, gx));
      for (int k = 0; k < 3; ++k) Add_Atom_Derivative(atom, apar::X + k, gf[k]);
      continue;
    }
    const Rigid_Body_Group_Type& gr = Group(ag);
    // Angles and internal coordinates change both the position and the TLS offset, so both
    // gradients count here, unlike in the origin sum on the next line.
    const Vec3f gt = Add(gx, Scratch.Work.GR[i]);
    Scratch.Work.Sum_GX[ag] = Add(Scratch.Work.Sum_GX[ag], gx);
    const RB_Atom_Cache& cache = Scratch.Cache[iat];
    Vec3f& ang = Scratch.Work.Angle_Grad[ag];
    ang[0] += Dot3(gt, cache.D_Theta);
    ang[1] += Dot3(gt, cache.D_Phi);
    ang[2] += Dot3(gt, cache.D_Chi);
    // Atoms of Z-matrix groups are placed through the molecule's Jacobian, so their values wait
    // for Complete_Group_Derivatives.
    if (std::abs(gr.Option) != 4) {
      const Vec3f rg = Mul_T(cache.RJ, gt);
      for (int k = 0; k < 3; ++k) Add_Atom_Derivative(atom, apar::Dm_In + k, rg[k]);
    }
    if (Rigid_Body_State.Group_Position[iat] == 1) Complete_Group_Derivatives(c, i, ag);
  }
}

}  // namespace

void Calc_RigidBody_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                     const Vec3f& h, float s2, float& result) {
  Prepare_Phase(pattern, phase, nat, offset, true);
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  const int natoms = nat > 0 ? nat : 0;
  // At least one row is reserved, so the lists exist even for a phase without atoms.
  Scratch.Work.Reserve(natoms > 0 ? natoms : 1);
  const RB_Call c{.pattern = pattern,
                  .phase = phase,
                  .nsym = nsym,
                  .offset = offset,
                  .cen = cen,
                  .natoms = natoms,
                  .h = h,
                  .s2 = s2,
                  .deriv = Derivatives_Wanted(phase),
                  .ph = ph,
                  .O = Rigid_Body_State.RB_Orth_Cr[phase],
                  .Mc = Rigid_Body_State.RB_Cr_Orth[phase],
                  .ort = Rigid_Body_State.Orientation_File_Open[phase],
                  .ort_unit = Orientation_Unit(phase)};
  const int g0 = phase > 1 ? Rigid_Body_State.Phase_Group_Count[phase - 1] : 0;
  const int g_last = Rigid_Body_State.Phase_Group_Count[phase];
  Complex Fp(0.0f, 0.0f), Fm(0.0f, 0.0f);
  int g = g0;
  for (int i = 0; i < natoms; ++i) Sum_Atom(c, i, g, Fp, Fm);
  // The first structure factor after the listing was opened writes it and closes it, so later
  // reflections skip the output.
  if (c.ort) {
    sys::Close_Unit(c.ort_unit);
    Rigid_Body_State.Orientation_File_Open[phase] = false;
    Rigid_Body_State.Orientation_File_Written[phase] = true;
  }

  // Stored partial structure factors: a + ib at h, a - ib at -h (the sine sum).
  SF_Reflection_Ref rv = SF_Data.Refl(pattern, reflection);
  const int irf = ph.Irf[pattern];
  // In these modes ASFA and BSFA are input, a partial structure factor added to the atoms' sum. In
  // all others they are output. Stored values carry the lattice factor, which is divided out on
  // reading and multiplied in on writing.
  if (irf == Irf_List_AB || irf == -Irf_Integrated) {
    const float a = rv.ASFA / ph.Lattice_Factor, b = rv.BSFA / ph.Lattice_Factor;
    Fp += Complex(a, b);
    Fm += Complex(a, -b);
  } else {
    rv.ASFA = Fp.real() * ph.Lattice_Factor;
    rv.BSFA = Fp.imag() * ph.Lattice_Factor;
  }
  const int fou = PCR_Patterns[pattern].Fou;
  if (fou != Fou_None || PCR.Rpa == Rpa_CIF || PCR.Rpa == Rpa_Sequence_Append_CIF || PCR.Rpa == Rpa_Sequence_New_CIF)
    rv.FHASEN = Structure_Factor_Phase(Fp.real(), Fp.imag());
  const int ipow = ph.ipow[pattern];
  const bool single = (irf == Irf_Integrated || irf == -Irf_Integrated) && ipow > -2 && ipow < 2;
  const float M = static_cast<float>(ph.Lattice_Factor_Sq);
  // Either |F(h)|^2 alone or the mean of the squares at h and -h. The two differ once f'' or
  // complex form factors are present.
  result = M * (single ? std::norm(Fp) : 0.5f * (std::norm(Fp) + std::norm(Fm)));
  if (!c.deriv) return;

  const Intensity_Gradient dI{std::conj(Fp), std::conj(Fm), M, single};
  // Clears the sums of this phase's groups alone; the chain adds to them, so leftovers of the
  // previous reflection would enter the derivatives.
  for (int gg = g0 + 1; gg <= g_last; ++gg) {
    Scratch.Work.Sum_GX[gg] = Vec3f{};
    Scratch.Work.Centre_Grad[gg] = Vec3f{};
    Scratch.Work.Angle_Grad[gg] = Vec3f{};
  }
  // The order of the three steps matters: gradients per atom first, then the shares of moving
  // centres, then the backward chain that uses up both.
  Add_Atom_Derivatives(c, dI);
  Share_Centre_Gradients(c);
  Chain_Group_Derivatives(c);
}

void Calc_RigidBody_Structure_Factor_SA(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                        const Vec3f& h, float s2, float& result) {
  // Asks for the lighter set-up, which builds no atom cache, so nothing below may read
  // Scratch.Cache.
  Prepare_Phase(pattern, phase, nat, offset, false);
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  // Sums of f cos, f'' cos, f sin and f'' sin. F(h) is (Gr - Lr) + i (Hr + Kr), and F(-h) is (Gr +
  // Lr) + i (Hr - Kr).
  float Gr = 0.0f, Hr = 0.0f, Kr = 0.0f, Lr = 0.0f;
  quellix::Slots<int, SF_Max_Operators> ops{};
  for (int i = 0; i < nat; ++i) {
    const int iat = offset + 1 + i;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const auto& xp = atom.Atom_Par;
    float f = 1.0f, fpp = 0.0f;
    Atom_Scattering_Factor(pattern, phase, iat, s2, f, fpp);
    const float tiso = std::exp(-xp[apar::Biso] * s2);
    const bool free_atom = Rigid_Body_State.Group_Position[iat] == 0;
    const Vec3f x{xp[apar::X], xp[apar::Y], xp[apar::Z]};
    float cs = 0.0f, ss = 0.0f;
    const int nops = Atom_Operator_Range(atom, nsym, ops.data());
    for (int o = 0; o < nops; ++o) {
      const auto& op = ph.Ops[ops[o]];
      const Vec3f hp = Row_Times(h, op.Rotation);
      const float phi = Two_Pi * (Dot(hp, x) + Dot(h, op.Translation));
      // Group atoms take factor 1, as no TLS betas are built on this path; free atoms use their
      // own.
      const float ts = free_atom ? Anisotropic_Factor(atom, hp) : 1.0f;
      cs += ts * std::cos(phi);
      if (cen == 1) ss += ts * std::sin(phi);
    }
    const float ab = xp[apar::Occ] * tiso * f, ad = xp[apar::Occ] * tiso * fpp;
    Gr += ab * cs, Hr += ad * cs, Kr += ab * ss, Lr += ad * ss;
  }
  SF_Reflection_Ref rv = SF_Data.Refl(pattern, reflection);
  const int irf = ph.Irf[pattern];
  if (irf == Irf_List_AB || irf == -Irf_Integrated) {
    // Adding a to Gr and b to Kr gives a + ib at h and a - ib at -h, the same convention as in the
    // full routine.
    Gr += rv.ASFA / ph.Lattice_Factor;
    Kr += rv.BSFA / ph.Lattice_Factor;
  } else {
    rv.ASFA = (Gr - Lr) * ph.Lattice_Factor;
    rv.BSFA = (Hr + Kr) * ph.Lattice_Factor;
  }
  const int ipow = ph.ipow[pattern];
  const bool single = (irf == Irf_Integrated || irf == -Irf_Integrated) && ipow > -2 && ipow < 2;
  // The sum of four squares equals the mean over h and -h, as the cross terms cancel. With Gr = 2,
  // Hr = 0, Kr = 3, Lr = 1 the squares are 10 and 18, mean 14, and 4 + 0 + 9 + 1 = 14.
  const float value = single ? (Gr - Lr) * (Gr - Lr) + (Hr + Kr) * (Hr + Kr) : Gr * Gr + Lr * Lr + Hr * Hr + Kr * Kr;
  result = value * static_cast<float>(ph.Lattice_Factor_Sq);
}

}  // namespace tarnvale
