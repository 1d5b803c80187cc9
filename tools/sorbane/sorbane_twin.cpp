// Twin laws: reading, listing, domain matrices and the domain indices of a reflection.
#include "sorbane_twin.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "math/comparisons.h"
#include "math/trigonometry.h"
#include "math3d/primitives.h"
#include "messages/console_messages.h"
#include "metrics/frames.h"
#include "reflections/hkl_symmetry.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace sorbane {

using quellix::Mat3f;
using quellix::Vec3f;
using quellix::system::Read_List;
using quellix::system::Write_Format;

namespace {

// The sum is built up in c, so c has to start at zero. Used on column vectors, Product(a, b)
// applies b first and then a, and the order of the arguments matters wherever it is called below.
Mat3f Product(const Mat3f& a, const Mat3f& b) {
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// h is a column to the right of m: out[0] comes from the first row of m.
Vec3f Apply(const Mat3f& m, const Vec3f& h) {
  Vec3f out{};
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * h[0] + m[i][1] * h[1] + m[i][2] * h[2];
  return out;
}

Mat3f Transposed(const Mat3f& a) {
  Mat3f t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

// The nine numbers are taken row by row, so the first three fill m[0]. The result turns the zero
// status of Read_List into true.
bool Read_Matrix(const std::string& values, Mat3f& m) {
  return Read_List(values, m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]) == 0;
}

void Write_Rows(std::ostream& lst, const Mat3f& m) {
  for (const auto& row : m) lst << Write_Format("(a,3f10.5)", std::string(19, ' '), row[0], row[1], row[2]) << '\n';
}

bool Integral(const Vec3f& h) { return quellix::math::Is_Integer_Vector(std::span<const float>(h.data(), 3)); }

}  // namespace

// D, axis and angle grow together and N counts them, so index n-1 means domain n in all three.
// Fields not reset here, such as type, T and UB, keep what the caller's object held until their
// item is read.
void Read_Twin_Law(std::istream& in, Twin_Law_Type& twin) {
  twin.read = false;
  twin.N = 0;
  twin.D.clear();
  twin.axis.clear();
  twin.angle.clear();
  std::string raw;
  while (std::getline(in, raw)) {
    // Text past column 132 is dropped before the trailing blanks and the carriage return are
    // stripped.
    std::string line = raw.substr(0, std::min<std::size_t>(raw.size(), 132));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    // The keyword must begin at position 0, because it is cut out by position below.
    line.erase(0, first);
    if (line[0] == '!' || line[0] == '#') continue;
    // The key is exactly the first eight characters, case included, and the values start at the
    // ninth. A line with another key falls through the chain with ok still true and is skipped
    // without a message.
    const std::string key = line.substr(0, 8);
    const std::string values = line.size() > 8 ? line.substr(8) : std::string();
    // A '/' ends the numbers of an item: "TWIN_rot 0 0 1 180/2" was a turn of 180 degrees,
    // "TWIN_mat 1/2 ..." a matrix of 1s and 0s.
    const bool numbers =
        key == "TWIN_typ" || key == "TWIN_trf" || key == "TWIN_rot" || key == "TWIN_mat" || key == "TWIN_ubm";
    // The text items (name, machine, space group) are not tested, so a twin name may hold a '/'.
    if (numbers && quellix::system::Slash_Hides_Values(values)) {
      quellix::messages::Error_Message(" => Error reading the TWIN law file, item: " + key +
                                       ": a '/' ends the numbers of \"" + line + "\"");
      return;
    }
    bool ok = true;
    if (key == "TWIN_nam") {
      const auto f = values.find_first_not_of(' ');
      twin.name = f == std::string::npos ? std::string() : values.substr(f, 80);
    } else if (key == "TWIN_typ") {
      ok = Read_List(values, twin.type) == 0;
      if (ok && (twin.type < 1 || twin.type > 4)) {
        quellix::messages::Error_Message(" => Illegal TWIN_typ: It should be 1,2 or 3!");
        return;
      }
      // Type 4 puts the identity in as domain 1 and drops the matrices read so far. TWIN_typ 4
      // must therefore come before its TWIN_rot items, the first of which becomes domain 2.
      if (ok && twin.type == 4) {
        twin.N = 1;
        twin.D.assign(1, Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
        twin.axis.assign(1, Vec3f{});
        twin.angle.assign(1, 0.0f);
      }
    } else if (key == "TWIN_trf") {
      ok = Read_Matrix(values, twin.T);
      twin.has_T = twin.has_T || ok;
    } else if (key == "TWIN_rot") {
      Vec3f axis{};
      float angle = 0;
      ok = Read_List(values, axis[0], axis[1], axis[2], angle) == 0;
      if (ok) {
        ++twin.N;
        twin.D.push_back(quellix::metrics::Get_Axis_Rotation_Matrix(axis, angle));
        twin.axis.push_back(axis);
        twin.angle.push_back(angle);
      }
    } else if (key == "TWIN_mat") {
      Mat3f m{};
      ok = Read_Matrix(values, m);
      if (ok) {
        ++twin.N;
        twin.D.push_back(m);
        // A matrix has no axis or angle; the zero entries keep the three lists the same length.
        twin.axis.push_back(Vec3f{});
        twin.angle.push_back(0.0f);
      }
    } else if (key == "TWIN_ubm") {
      ok = Read_Matrix(values, twin.UB);
      twin.has_UB = twin.has_UB || ok;
    } else if (key == "TWIN_mac") {
      const auto f = values.find_first_not_of(' ');
      twin.machine = f == std::string::npos ? std::string() : values.substr(f, 6);
    } else if (key == "TWIN_spg") {
      const auto f = values.find_first_not_of(' ');
      twin.spg_symbol = f == std::string::npos ? std::string() : values.substr(f, 20);
      while (!twin.spg_symbol.empty() && twin.spg_symbol.back() == ' ') twin.spg_symbol.pop_back();
      twin.has_spg = true;
    } else if (key == "TWIN_end") {
      twin.read = true;
      return;
    }
    if (!ok) {
      quellix::messages::Error_Message(" => Error reading the TWIN law file, item: " + key);
      return;
    }
  }
  // Reaching the end of the stream without TWIN_end counts as a complete block.
  twin.read = true;
}

// Run this once after reading and before Get_Domain_Indices. It changes the law in place: UB takes
// in T, and for types 2 and 3 the input matrices in D are replaced by final ones, so a second call
// would start from altered values.
void Report_Twin_Law(std::ostream& lst, const quellix::metrics::Cell_Type* cell, Twin_Law_Type& twin) {
  if (!twin.read) return;
  lst << "\n    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS\n    ------------------------------------------\n\n";
  lst << " => Name of the twin-law: " << twin.name << '\n';
  static const char* const type_text[4][10] = {
      {" => Type of the twin-law:  TWIN_typ=1 ",
       "         The domains contributing to an observation have indices      ",
       "         obtained from the input (h,k,l) by multiplying the vector    ",
       "         (hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}   ",
       "         The domains contributing to each observation are those that  ",
       "         give integer indices (hkl)n after applying the matrix P.     ",
       "         The new indices are (hkl)n.                                  ", nullptr},
      {" => Type of the twin-law:  TWIN_typ=2 ",
       "         The input indices are given w.r.t. the super-lattice. It is   ",
       "         supposed that a sub-lattice exist and the orientation of the  ",
       "         superlattice could have different orientational domains.      ",
       "         Each domain is entered as a matrix relating the superlattice  ",
       "         direct cell to the parent sub-lattice.                        ", nullptr},
      {" => Type of the twin-law:  TWIN_typ=3 ",
       "         The input indices correspond to the first domain. The orientation ",
       "         of the first domain with respect to a cartesian frame is given    ",
       "         by the user as well as for the other domains.                     ",
       "         Each domain is given by the orientation in the Cartesian frame    ",
       "         of each cell parameter a, b, c. Only the direction is needed.      ", nullptr},
      {" => Type of the twin-law:  TWIN_typ=4 ",
       "         The input indices correspond to the first domain. The orientation       ",
       "         of the n-domain (n/=1) is obtained by a rotation matrix for which       ",
       "         only the direction in the Busing-Levy cartesian frame attached to the   ",
       "         crystal and the value of the angle are given. The program calculates    ",
       "         the Cartesian vectors  z1(n)= U R(n) B h for h indices corresponding to ",
       "         all equivalent reflections plus those that have a close value of        ",
       "         d-spacing. If |z1(n)-z1(1)| < delta the corresponding indices may       ",
       "         contribute to the total intensity.                                      ", "          "}};
  if (twin.type >= 1 && twin.type <= 4)
    for (const char* line : type_text[twin.type - 1]) {
      // Rows shorter than ten entries end at a null pointer. The type 4 text fills all ten, and
      // there the end of the row stops the loop.
      if (!line) break;
      lst << line << '\n';
    }
  // The epsilon is set inside the library and not put back here, so it stays in force after the
  // listing.
  quellix::math3d::Set_Math3D_Epsilon(0.001f);
  lst << Write_Format("(a,f6.3)", " => Epsilon for real/integer comparisons set to: ", 0.001f) << '\n';
  lst << Write_Format("(a,i3)", " => Number of matrices describing the twin-law: ", twin.N) << '\n';
  for (int n = 1; n <= twin.N; ++n) {
    if (twin.type == 4) {
      // Domain 1 of type 4 is the identity put in by the reader, so there is no input axis to
      // list.
      if (n == 1) continue;
      lst << '\n' << Write_Format("(a,i3)", " => Input axis and angle for domain Number: ", n) << '\n';
      const Vec3f& a = twin.axis[n - 1];
      lst << Write_Format("(a,3f10.5,a,f10.5)", "            [uvw]=[", a[0], a[1], a[2], "]   ang=", twin.angle[n - 1])
          << '\n';
      lst << "    Rotation matrix: \n";
    } else {
      lst << Write_Format("(a,i3)", " => Input matrix for domain Number: ", n) << '\n';
    }
    Write_Rows(lst, twin.D[n - 1]);
  }
  if (twin.has_UB) {
    lst << "\n\n => Input UB-Matrix:   \n";
    Write_Rows(lst, twin.UB);
    if (twin.has_T) {
      lst << " => Transformation Matrix:   \n";
      Write_Rows(lst, twin.T);
      // The product acts on h as T first and UB second. The result replaces UB, so the inverse
      // below and the later angle calculations use the transformed matrix.
      twin.UB = Product(twin.UB, twin.T);
      lst << " => Transformed UB-Matrix:   \n";
      Write_Rows(lst, twin.UB);
    }
    twin.UBinv = quellix::math3d::Invert_Matrix3_Or_Zero(twin.UB);
    lst << " => Inverse of UB-Matrix:   \n";
    Write_Rows(lst, twin.UBinv);
  }
  // Type 4 has no final matrices; nor has a block that gave no domain matrix.
  if (twin.type == 4 || twin.N == 0) return;
  if (twin.type == 2 && twin.N >= 1) {
    // The inverse is taken before the loop because the loop overwrites D[0]. Each matrix becomes
    // relative to domain 1: with D1 = diag(2,1,1) and D2 = diag(4,1,1), the final D2 is
    // diag(2,1,1) and D1 turns into the identity.
    const Mat3f d1inv = quellix::math3d::Invert_Matrix3_Or_Zero(twin.D[0]);
    for (auto& d : twin.D) d = Product(d, d1inv);
  } else if (twin.type == 3) {
    // Type 3 needs the cell lengths and metric tensors. Without them D keeps its input form and
    // Dinv is not filled.
    if (!cell) {
      quellix::messages::Error_Message(" => Error: fow TWIN_typ=3, cell must be given!");
      return;
    }
    std::vector<Mat3f> E(twin.N);
    for (int n = 0; n < twin.N; ++n)
      for (int i = 0; i < 3; ++i) {
        const auto& r = twin.D[n][i];
        // Each input row gives just a direction, rescaled to the cell length of that axis: a row 0
        // 0 2 with a length of 10 becomes 0 0 10. A zero row stays zero instead of being divided
        // by zero.
        const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        for (int j = 0; j < 3; ++j) E[n][i][j] = len > 0 ? r[j] / len * cell->Lengths[i] : 0.0f;
      }
    const Mat3f e1t = Transposed(E[0]);
    for (int n = 0; n < twin.N; ++n)
      twin.D[n] = Product(Product(Product(cell->GD, quellix::math3d::Invert_Matrix3_Or_Zero(E[n])), e1t), cell->GR);
  }
  twin.Dinv.resize(twin.N);
  lst << " => Final direct and inverse matrices acting on (hkl): \n";
  for (int n = 0; n < twin.N; ++n) {
    twin.Dinv[n] = quellix::math3d::Invert_Matrix3_Or_Zero(twin.D[n]);
    lst << Write_Format("(a,i3)", " => Matrices for domain Number: ", n + 1) << '\n';
    for (int i = 0; i < 3; ++i)
      lst << Write_Format("(a,3f10.5,a,3f10.5)", std::string(9, ' '), twin.D[n][i][0], twin.D[n][i][1], twin.D[n][i][2],
                          std::string(5, ' '), twin.Dinv[n][i][0], twin.Dinv[n][i][1], twin.Dinv[n][i][2])
          << '\n';
  }
}

// The Cartesian vector z = UB h has length 1/d, so Bragg's law gives sin(theta) = lambda*|z|/2. On
// either early return all four angles are zero.
void Calc_Four_Circle_Angles(const Mat3f& UB, const Vec3f& h, float lambda, int geometry, float& tth, float& theta,
                             float& chi, float& phi) {
  tth = theta = chi = phi = 0.0f;
  const Vec3f z = Apply(UB, h);
  const float len = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  // A vector of almost no length has no direction to take chi and phi from.
  if (len < 0.00001f) return;
  // The sine would exceed 1: lambda 1.5 with |z| = 1.5 gives 1.125, a reflection that cannot be
  // reached at this wavelength.
  if (lambda * len / 2.0f > 1.0f) {
    quellix::messages::Error_Message(" => Reciprocal vector outside resolution sphere!");
    return;
  }
  // With lambda 1.5 and |z| = 0.5 the sine is 0.375, so theta is about 22.02 and tth about 44.05
  // degrees.
  theta = quellix::math::Arcsin_Deg(lambda * len / 2.0f);
  tth = 2.0f * theta;
  quellix::math::Polar_Angle(z[1], z[0], phi, "D");
  quellix::math::Polar_Angle(z[2], std::sqrt(z[0] * z[0] + z[1] * z[1]), chi, "D");
  // The pair (180-chi, phi+180) describes the same direction of z: chi 30, phi 10 becomes chi 150,
  // phi 190, and the wrap turns the latter into -170.
  if (geometry == 2) {
    chi = 180.0f - chi;
    phi = phi + 180.0f;
    auto wrap = [](float a) {
      while (a > 180.0f) a -= 360.0f;
      while (a <= -180.0f) a += 360.0f;
      return a;
    };
    chi = wrap(chi);
    phi = wrap(phi);
    // The wrap leaves chi above -180 and up to 180; this moves the stretch below -160 to the top.
    // A chi of -10 goes to 190, wraps to -170 and comes back as 190.
    if (chi < -160.0f) chi += 360.0f;
  }
}

// hn and flags are resized to N, whatever they held. The indices in hn stay unrounded, even for a
// domain flagged 1 through the angle test.
void Get_Domain_Indices(const Twin_Law_Type& twin, const Vec3f& h, std::vector<Vec3f>& hn, std::vector<int>& flags,
                        const float* angles, const quellix::spacegroups::Spg_Type* domain_spg) {
  hn.assign(twin.N, Vec3f{});
  flags.assign(twin.N, 0);
  for (int n = 0; n < twin.N; ++n) {
    // Except in type 1, the input indices belong to domain 1, so they are copied and flagged
    // without an integer test.
    if (twin.type != 1 && n == 0) {
      hn[0] = h;
      flags[0] = 1;
      continue;
    }
    hn[n] = Apply(twin.D[n], h);
    if (Integral(hn[n])) {
      // Indices that are not integral may still contribute if the nearest reflection of the domain
      // lies close in angle. The size test on Dinv keeps out a law whose inverses were not
      // prepared.
      flags[n] = 1;
    } else if (twin.type != 1 && twin.has_UB && angles && n < static_cast<int>(twin.Dinv.size())) {
      // For example (1.02, 0, 2.98) gives (1, 0, 3). Dinv carries that back to the indices of the
      // first domain, the ones UB applies to, and its angles are compared with the given ones. All
      // four must agree within 0.5 degrees.
      const Vec3f nearest{std::round(hn[n][0]), std::round(hn[n][1]), std::round(hn[n][2])};
      const Vec3f v = Apply(twin.Dinv[n], nearest);
      float tt, th, chi, phi;
      Calc_Four_Circle_Angles(twin.UB, v, twin.lambda, twin.geometry, tt, th, chi, phi);
      if (std::fabs(tt - angles[0]) < 0.5f && std::fabs(th - angles[1]) < 0.5f && std::fabs(chi - angles[2]) < 0.5f &&
          std::fabs(phi - angles[3]) < 0.5f)
        flags[n] = 1;
    }
  }
  // This comes last so that an absence overrides either earlier flag, that of domain 1 included.
  if (domain_spg)
    for (int n = 0; n < twin.N; ++n)
      if (quellix::reflections::Is_Hkl_Absent_Real(hn[n], *domain_spg)) flags[n] = -1;
}

}  // namespace sorbane
