// The atom file <code><n>.atm of a phase: cell, group and the atoms of the refined model
// expanded into the cell, with the moments and phases of a magnetic phase.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/trigonometry.h"
#include "math3d/primitives.h"
#include "output/final_writers.h"
#include "output/orx_scene.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "spacegroups/point_rotations.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;
using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;

// Writes one phase's cell, symbol, propagation vectors and atoms to a single output unit that the
// helpers share. Write_ATM_File opens that unit, so no helper may write before it or after its
// closing call. It builds the list of site operators once, then runs each atom through it: apply
// the operator, reduce the position into the cell, drop repeats, and write a record. For magnetic
// phases the lattice translation removed by the reduction goes back into the phase of the moment.
// Some non-magnetic phases are then completed with the centre and the centring translations,
// continuing the same site numbers.
constexpr int Unit = Atom_File_Unit;

// Converts an integer rotation to floats, so that it can be negated, applied to fractional
// coordinates and stored beside real matrices.
Mat3f To_Real(const Mat3i& r) {
  Mat3f m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(r[i][j]);
  return m;
}

// The moment operator of a stored signed point-operator number (0: no moment).
Mat3f Moment_Matrix(int s) {
  // The sign carries an inversion and the magnitude is a table number counted from 1: -5 takes
  // entry 4 of the table and flips all nine elements. A magnitude of 0 or above 36 returns the
  // zero matrix, which wipes out the moment it is applied to.
  const int k = std::abs(s);
  Mat3f m{};
  if (k < 1 || k > 36) return m;
  m = To_Real(quellix::spacegroups::Point_Rotation_Matrices[k - 1]);
  if (s < 0)
    for (auto& row : m)
      for (float& v : row) v = -v;
  return m;
}

// Brings a position into the cell; returns the lattice translation that took it there.
Vec3f Reduce_Into_Cell(Vec3f& x) {
  // Adds or takes off one cell per axis in each pass and stops when a pass leaves t unchanged. For
  // x = 2.3 the passes give 1.3, then 0.3, with t = -2. The upper limit is 0.99999 rather than 1,
  // so that a coordinate rounded to just under 1 lands at 0 and matches its equivalent there.
  Vec3f t{};
  for (;;) {
    const Vec3f before = t;
    for (int i = 0; i < 3; ++i) {
      // Both tests run in this order within one pass. A coordinate of -0.000001 goes to 0.999999
      // and straight back, t returns to its old value, and the loop ends instead of swinging
      // between the two faces.
      if (x[i] < 0.0f) {
        x[i] += 1.0f;
        t[i] += 1.0f;
      }
      if (x[i] >= 0.99999f) {
        x[i] -= 1.0f;
        t[i] -= 1.0f;
      }
    }
    if (t == before) return t;
  }
}

// Compares coordinates directly, without lattice translations, so both positions must already be
// reduced into the cell. All three differences have to be below 0.0002 for a repeat.
bool Already_Kept(const std::vector<Vec3f>& kept, const Vec3f& x) {
  for (const Vec3f& y : kept)
    if (std::fabs(y[0] - x[0]) < 0.0002f && std::fabs(y[1] - x[1]) < 0.0002f && std::fabs(y[2] - x[2]) < 0.0002f)
      return true;
  return false;
}

// Trailing blanks go first, so that the number joins the label: "Fe1  " with 2 gives "Fe1_2".
std::string Numbered_Name(const std::string& label, int number) {
  return std::string(qs::Trim_Right(label)) + "_" + std::to_string(number);
}

void Write_Plain_Entry(const std::string& name, const Vec3f& x) {
  qy::Write_Format_To_Unit(Unit, "(a8,1x,3f8.5)", qs::Fit_Text(name, 8), x[0], x[1], x[2]);
}

// R defaults to the zero matrix, not to the unit matrix, so a user that wants the moment unchanged
// has to set it explicitly.
struct Moment_Op {
  Mat3f R{};
  float Phase = 0.0f;
};

// Writes the propagation vectors of phase ph, v of them (a conical phase without a
// reference frame writes k = 0 and its one vector).
void Write_Propagation_Vectors(const PCR_Phase_Type& ph, bool conical, int v) {
  const auto& m = ph.Magnetic;
  const int irf1 = ph.Irf[1];
  qy::Write_Format_To_Unit(Unit, "(a,i3)", "JBTV ", 1);
  // With v = 1 the count written is 2: a zero vector for the component along the cone axis, then
  // Kvec[1] for the rotating one. The atom loop numbers its two MK_P records to match, so the two
  // places must change together.
  if (conical && irf1 == 0) {
    qy::Write_Format_To_Unit(Unit, "(a,i3)", "VECK ", v + 1);
    qy::Write_Format_To_Unit(Unit, "(a,i1,a,3f9.5)", "Vk_", 1, " ", 0.0f, 0.0f, 0.0f);
    qy::Write_Format_To_Unit(Unit, "(a,i1,a,3f9.5)", "Vk_", 2, " ", m.Kvec[1][0], m.Kvec[1][1], m.Kvec[1][2]);
  } else {
    qy::Write_Format_To_Unit(Unit, "(a,i3)", "VECK ", v);
    for (int i = 1; i <= v; ++i) {
      // The two flags of a vector choose its label; a vector with neither flag set is still
      // labelled MAG.
      const bool dep = m.Mod_K_Used[i] != 0, mag = m.Mag_K_Used[i] != 0;
      const char* kind = dep && mag ? "DEP MAG" : mag ? "  MAG" : dep ? "  DEP" : " MAG";
      qy::Write_Format_To_Unit(Unit, "(a,i1,a,3f9.5,3x,a)", "Vk_", i, " ", m.Kvec[i][0], m.Kvec[i][1], m.Kvec[i][2],
                               qs::Fit_Text(kind, 16));
    }
  }
}

// The inverse of the multiple-cell matrix of phase n (transposed unless Jdi is -2), the unit
// matrix when it is singular.
Mat3f Multiple_Cell_Inverse(int n, const PCR_Phase_Type& ph) {
  Mat3f mc{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) mc[i][j] = ph.Jdi == -2 ? ph.Cell_Transformation[i][j] : ph.Cell_Transformation[j][i];
  Mat3f mc_inv{};
  int fail = 0;
  quellix::math3d::Invert_Matrix3(mc, mc_inv, fail);
  if (fail != 0)
    Write_Screen_Message(" => The multiple-cell matrix of phase " + std::to_string(n) +
                         " is singular: the atom file gives the positions in the cell of the phase");
  // The unit matrix replaces whatever the failed inversion left, so the caller can use the result
  // without a test of its own.
  if (fail != 0) mc_inv = Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  return mc_inv;
}

// An operator that places an atom's copies: its rotation, its translation and the number of
// the operator of the control file's list it comes from (from 1).
struct Site_Operator {
  // source survives the copying of an operator, so an inverted or centred copy still finds the
  // moment matrix and phase of the listed operator it came from.
  Mat3f R{};
  Vec3f t{};
  int source = 0;
};

// The operators of phase ph's copies: the reduced set; a magnetic centrosymmetric phase adds
// the inverse of each, carrying the moment operator and phase of the one it comes from, and
// their centred copies. A conical phase takes the identity alone.
std::vector<Site_Operator> Site_Operators(const PCR_Phase_Type& ph, bool magnetic) {
  const auto& m = ph.Magnetic;
  const auto& group = m.SpG;
  std::vector<Site_Operator> ops;
  const int nred = std::max(group.Num_Reduced_Ops, 0);
  // Bounded by both the reduced count and the length of the list, so a count larger than the list
  // does not read past its end.
  for (int j = 0; j < nred && j < static_cast<int>(group.Operators.size()); ++j)
    ops.push_back({To_Real(group.Operators[j].Rotation), group.Operators[j].Translation, j + 1});
  if (magnetic && m.Cen == 2) {
    // The count is taken before the loop because the loop appends to the same list; testing
    // against the live size would never end.
    const std::size_t count = ops.size();
    for (std::size_t j = 0; j < count; ++j) {
      Site_Operator inv = ops[j];
      for (auto& row : inv.R)
        for (float& e : row) e = -e;
      for (float& e : inv.t) e = -e;
      ops.push_back(inv);
    }
    if (group.Num_Centrings > 1) {
      // The base includes the inverses just added, so the centrings multiply the doubled list: 4
      // reduced operators with a centre and 2 centrings grow to 8, then 16. Centring 0 is left
      // out, since the operators already present stand for it.
      const std::size_t base = ops.size();
      for (int c = 1; c < group.Num_Centrings; ++c)
        for (std::size_t j = 0; j < base; ++j) {
          Site_Operator o = ops[j];
          for (int i = 0; i < 3; ++i) o.t[i] += group.Centring_Vectors[c][i];
          ops.push_back(o);
        }
    }
  }
  // Replaces the list rather than adding to it. An empty list also becomes the identity, so each
  // atom that is processed gets at least one site, and its source 1 is a usable operator number.
  if (ph.Jbt == Jbt_Conical || ops.empty())
    ops.assign(1, Site_Operator{Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3f{}, 1});
  return ops;
}

// Completes the sites of atom `atom` kept so far with the centre and the centring translations
// of the group, each new site written under the next number.
void Complete_Cell_Sites(const std::string& atom, const quellix::spacegroups::Spg_Type& group, int cen,
                         std::vector<Vec3f>& kept) {
  // Takes its position by value, shifts each coordinate by at most one cell each way, and adds the
  // site only if it is new. Its number is the size of the list after the insertion, which
  // continues the numbering begun in the atom loop.
  const auto add = [&](Vec3f y) {
    for (int d = 0; d < 3; ++d) {
      if (y[d] >= 0.99999f) y[d] -= 1.0f;
      if (y[d] < 0.0f) y[d] += 1.0f;
    }
    if (Already_Kept(kept, y)) return;
    kept.push_back(y);
    Write_Plain_Entry(Numbered_Name(atom, static_cast<int>(kept.size())), y);
  };
  if (cen == 2) {
    const std::size_t count = kept.size();
    for (std::size_t j = 0; j < count; ++j) add({-kept[j][0], -kept[j][1], -kept[j][2]});
  }
  if (group.Num_Centrings > 1) {
    // Counted again so that the sites made by the centre are translated too. A site at (0.1, 0.1,
    // 0.1) gains (0.9, 0.9, 0.9) from the centre; a centring of one half on each axis then adds
    // 0.6 and, from 1.4 reduced, 0.4: four sites.
    const std::size_t count = kept.size();
    for (int cv = 1; cv < group.Num_Centrings; ++cv)
      for (std::size_t j = 0; j < count; ++j) {
        const Vec3f& t = group.Centring_Vectors[cv];
        add({kept[j][0] + t[0], kept[j][1] + t[1], kept[j][2] + t[2]});
      }
  }
}

}  // namespace

// Phase n has its atoms at PCR_Atoms[s + 1] to PCR_Atoms[s + Nat], so s must be the number of
// atoms stored before the phase. If the file cannot be opened, a warning is shown and nothing is
// written.
void Write_ATM_File(int n, int s) {
  const PCR_Phase_Type& ph = PCR_Phases[n];
  const auto& m = ph.Magnetic;
  const auto& group = m.SpG;
  const int jbt = std::abs(ph.Jbt);
  const bool magnetic =
      jbt == Jbt_Magnetic || jbt == Jbt_Conical || jbt == Jbt_Nuclear_Magnetic || (jbt == Jbt_Modulated && ph.Jdi != 2);
  const bool conical = jbt == Jbt_Conical;
  // A negative Jbt says that the moments are stored as modulus and two angles, which have to be
  // converted to crystal components before any operator acts on them.
  const bool spherical = ph.Jbt == -Jbt_Magnetic || ph.Jbt == -Jbt_Nuclear_Magnetic || ph.Jbt == -Jbt_Modulated;
  const Vec3f abc = ph.Phase_Cell.Lengths;
  const Mat3f& A = ph.Phase_Cell.Orth_Cr_cel;
  const int irf1 = ph.Irf[1];

  Open_Run_File(run_file::Atom_File, 1, n);
  if (Run_Error) {
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  qy::Write_Format_To_Unit(Unit, "(a,i3)", "TITLE  Atom coordinates of phase no:", n);
  qy::Write_Format_To_Unit(Unit, "(a,6f11.6)", "CELL ", abc[0], abc[1], abc[2], ph.Phase_Cell.Angles[0],
                           ph.Phase_Cell.Angles[1], ph.Phase_Cell.Angles[2]);
  qy::Write_Format_To_Unit(Unit, "(a,a)", "SPGR ", qs::Fit_Text(m.SpG_Symbol, 20));

  // When the negatives of the vectors are stored as well, only the first half is written: Nvk = 4
  // gives v = 2. The same v later locates the slots of the negatives.
  int v = ph.Nvk;
  if (ph.Nvk_Negative == 'Y') v /= 2;
  if (magnetic || jbt == Jbt_Modulated) Write_Propagation_Vectors(ph, conical, v);

  // The positions of a conical phase are given in its multiple cell.
  const Mat3f mc_inv = conical ? Multiple_Cell_Inverse(n, ph) : Mat3f{};

  const std::vector<Site_Operator> ops = Site_Operators(ph, magnetic);

  // Kept outside the loop because the first atom's angles fix the cone frame for all atoms of the
  // phase. The skip below does not concern conical phases, so the first atom is sure to fill it.
  std::array<Vec3f, 3> cone{};
  for (int i = 1; i <= ph.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[s + i];
    const auto& p = a.Atom_Par;
    const auto& c = a.Atom_Codes;
    if ((jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated) && std::abs(ph.Jdi) == 1 && a.N_t != 1 && a.N_t != 3)
      continue;
    Vec3f x{p[apar::X], p[apar::Y], p[apar::Z]};
    Vec3f re{p[apar::Rx], p[apar::Ry], p[apar::Rz]}, im{p[apar::Ix], p[apar::Iy], p[apar::Iz]}, axis{};
    int k = 1;
    if (conical) {
      if (i == 1) {
        const float cf = quellix::math::Cos_Deg(p[apar::PhCon]), sf = quellix::math::Sin_Deg(p[apar::PhCon]);
        const float ct = quellix::math::Cos_Deg(p[apar::ThCon]), st = quellix::math::Sin_Deg(p[apar::ThCon]);
        // Three perpendicular directions turned by the angles PhCon and ThCon, each component
        // scaled by its cell length. With both angles 0 they are (a, 0, 0), (0, b, 0) and (0, 0,
        // c), the last being the cone axis.
        cone[0] = {abc[0] * cf * ct, abc[1] * sf * ct, -abc[2] * st};
        cone[1] = {-abc[0] * sf, abc[1] * cf, 0.0f};
        cone[2] = {abc[0] * cf * st, abc[1] * sf * st, abc[2] * ct};
      }
      const float mm = p[apar::Rmom], sb = quellix::math::Sin_Deg(p[apar::RPhi]),
                  cb = quellix::math::Cos_Deg(p[apar::RPhi]);
      const auto along = [&](const Vec3f& r, float f) {
        const Vec3f w{f * r[0], f * r[1], f * r[2]};
        return Apply_Affine_Operator(A, w, Vec3f{}, 0);
      };
      // RPhi splits the moment between the rotating plane and the axis: Rmom = 2 with RPhi = 30
      // gives 1 for each in-plane part and 1.732 along the axis.
      re = along(cone[0], mm * sb);
      im = along(cone[1], mm * sb);
      if (irf1 == 0) axis = along(cone[2], mm * cb);
      Transform_To_Local_Frame(mc_inv, ph.Cell_Origin, x);
    } else if (magnetic) {
      // Turns the signed vector number into a slot of Kvec, 0 counting as 1. With v = 2 and stored
      // negatives, -1 selects slot 3, the first after the written half; without them it selects
      // slot 2.
      k = a.Vek > 0 ? a.Vek : a.Vek == 0 ? 1 : (ph.Nvk_Negative == 'Y' ? v + std::abs(a.Vek) : std::abs(a.Vek) + 1);
      if (spherical) {
        re = Spherical_To_Crystal_Moment(p[apar::Rmom], p[apar::RPhi], p[apar::RThet], A, abc);
        im = Spherical_To_Crystal_Moment(p[apar::Imon], p[apar::IPhi], p[apar::IThet], A, abc);
      }
    }
    const Vec3f kv = k >= 1 && k <= Max_Vector_Slots ? m.Kvec[k] : Vec3f{};

    std::vector<Vec3f> kept;
    for (std::size_t j = 0; j < ops.size(); ++j) {
      Vec3f y = conical ? x : Apply_Affine_Operator(ops[j].R, x, ops[j].t, 1);
      // T must be kept: moving a site by a lattice translation changes its modulation phase, and
      // the phase sum below needs it.
      const Vec3f T = Reduce_Into_Cell(y);
      // Repeats are dropped in every lattice (a centred one too), so each site is listed once.
      if (j > 0 && Already_Kept(kept, y)) continue;
      kept.push_back(y);
      const int number = static_cast<int>(kept.size());
      if (!magnetic) {
        if (ph.Jdi == -1) {
          qy::Write_Format_To_Unit(Unit, "(a,a,1x,5f9.5,5x,a,/a,i3,1x,6f9.3,f9.5)", "ATOM ", qs::Fit_Text(a.Atom, 6),
                                   y[0], y[1], y[2], p[apar::Biso], 1.0f, qs::Fit_Text(a.Typ, 4), "MK_P ", 1, 0.0f,
                                   0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        } else {
          Write_Plain_Entry(Numbered_Name(a.Atom, number), y);
        }
        continue;
      }
      // Adds k·T to the atom's own phase: k = (0.5, 0, 0) and T = (1, 0, 0) add 0.5, half a
      // period. A phase without propagation vectors skips the product.
      float q = (ph.Nvk > 0 ? kv[0] * T[0] + kv[1] * T[1] + kv[2] * T[2] : 0.0f) + p[apar::Mphas];
      Vec3f r1 = re, i1 = im;
      if (conical) {
        q += p[apar::Cone_Mphas] - (kv[0] * y[0] + kv[1] * y[1] + kv[2] * y[2]);
      } else {
        // Starts from the unit matrix and phase 0, so an atom whose Mag lies outside the rotation
        // sets keeps its moment unchanged.
        Moment_Op mo{Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 0.0f};
        if (a.Mag >= 1 && a.Mag <= Max_Rotation_Sets) {
          const int src = ops[j].source;
          mo.R = Moment_Matrix(m.MagMat_Index(a.Mag, src));
          mo.Phase = m.MagMat_Phase(a.Mag, src);
        }
        r1 = Apply_Affine_Operator(mo.R, re, Vec3f{}, 0);
        i1 = Apply_Affine_Operator(mo.R, im, Vec3f{}, 0);
        q += mo.Phase;
      }
      const int vek = std::max(std::abs(a.Vek), 1);
      if (ph.Jdi == -1) {
        if (conical) {
          qy::Write_Format_To_Unit(Unit, "(a,a,1x,5f9.5,5x,a)", "ATOM ", qs::Fit_Text(a.Atom, 6), y[0], y[1], y[2],
                                   p[apar::Biso], 1.0f, qs::Fit_Text(a.Typ, 4));
          if (irf1 != 0) {
            qy::Write_Format_To_Unit(Unit, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", vek, r1[0], r1[1], r1[2], i1[0], i1[1],
                                     i1[2], q);
          } else {
            qy::Write_Format_To_Unit(Unit, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", 1, axis[0], axis[1], axis[2], 0.0f, 0.0f,
                                     0.0f, 0.0f);
            qy::Write_Format_To_Unit(Unit, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", 2, r1[0], r1[1], r1[2], i1[0], i1[1], i1[2],
                                     q);
          }
        } else if (std::abs(a.Vek) < 2) {
          qy::Write_Format_To_Unit(Unit, "(a,a,1x,5f9.5,5x,a,/a,i3,1x,6f9.3,f9.5)", "ATOM ", qs::Fit_Text(a.Atom, 6),
                                   y[0], y[1], y[2], p[apar::Biso], 1.0f, qs::Fit_Text(a.Typ, 4), "MK_P ", vek, r1[0],
                                   r1[1], r1[2], i1[0], i1[1], i1[2], q);
        } else {
          qy::Write_Format_To_Unit(Unit, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", std::abs(a.Vek), r1[0], r1[1], r1[2], i1[0],
                                   i1[1], i1[2], q);
        }
      } else {
        // Each line of values is followed by a line of their refinement codes in the same order,
        // so the argument list and the format have to be edited together.
        qy::Write_Format_To_Unit(Unit, "(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3,/16x,8f8.2,/,6f8.3,f8.5,/,7f8.2)",
                                 qs::Fit_Text(a.Atom, 6), qs::Fit_Text(a.Typ, 4), a.Mag, a.Vek, y[0], y[1], y[2],
                                 p[apar::Biso], 1.0f, r1[0], r1[1], r1[2], c[apar::X], c[apar::Y], c[apar::Z],
                                 c[apar::Biso], c[apar::Occ], c[apar::Rx], c[apar::Ry], c[apar::Rz], i1[0], i1[1],
                                 i1[2], p[apar::bet11], p[apar::bet22], p[apar::bet33], q, c[apar::Ix], c[apar::Iy],
                                 c[apar::Iz], c[apar::bet11], c[apar::bet22], c[apar::bet33], c[apar::Mphas]);
      }
    }
    // A non-magnetic phase with |Jdi| 2: the centre and the centring translations complete the cell.
    if (!magnetic && std::abs(ph.Jdi) == 2) Complete_Cell_Sites(a.Atom, group, m.Cen, kept);
  }
  qy::Close_Unit(Unit);
}

}  // namespace tarnvale
