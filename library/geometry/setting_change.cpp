// The asymmetric unit of a structure in a new setting.
#include "geometry/setting_change.h"

#include <algorithm>
#include <cmath>

#include "geometry/geometry_error.h"
#include "geometry/point_sets.h"
#include "geometry/small_vectors.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "spacegroups/orbits.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::geometry {
namespace {

// Carries the atom positions of a structure into a new cell and origin and picks one atom for each
// orbit under the new group. Each position set is transformed, completed with translated images
// when the cell grows, and split into orbits by Assign_Point_Set_Orbits. The first point of each
// orbit becomes an atom, collected in a local list until all sets have been handled. Only then is
// the output list allocated and given multiplicities and occupancies, so an error on the way
// leaves it empty.
constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";

void Trace(std::vector<std::string>* debug, int m, const std::string& label, const Vec3f& x, const Vec3f& y) {
  if (debug == nullptr) return;
  debug->push_back(system::Write_Format("(i4,2(a,3f8.4),a)", m, "  Atom: " + label + " at (", x[0], x[1], x[2],
                                        ") trasform to (", y[0], y[1], y[2], ")"));
}

}  // namespace

namespace {

// The translations of the old cell within a new cell of matrix m, other than 0.
std::vector<Vec3f> Translations_Within(const Mat3f& m) {
  std::vector<Vec3f> extra;
  int n[3];
  for (int c = 0; c < 3; ++c) {
    const float largest = std::max({std::abs(m[0][c]), std::abs(m[1][c]), std::abs(m[2][c])});
    // A largest entry of 3 gives steps 0 to 2; entries of 1 and 2 both give 0 and 1. For a doubled
    // a axis, diag(2, 1, 1), that makes seven translations, and those along b and c only repeat
    // points, which Add_Translated_Images drops.
    n[c] = std::max(1, static_cast<int>(std::lround(largest)) - 1);
  }
  // The zero translation is left out because the caller has already stored the untranslated
  // images.
  for (int i = 0; i <= n[0]; ++i)
    for (int j = 0; j <= n[1]; ++j)
      for (int k = 0; k <= n[2]; ++k)
        if (i != 0 || j != 0 || k != 0)
          extra.push_back({static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
  return extra;
}

// Adds to work the images of the set's np positions by the translations extra that are new, up
// to nmax positions.
void Add_Translated_Images(const Position_Set_Type& set, int np, const std::vector<Vec3f>& extra, const Mat3f& minv,
                           const Vec3f& origin, const std::string& root, int nmax, Point_Set_Type& work,
                           std::vector<std::string>* debug) {
  // Needed to leave the outer loop too, as the break below ends only the loop over translations.
  bool full = false;
  for (int p = 0; p < np && !full; ++p) {
    const Vec3f& x = set.Coordinates[p];
    for (const Vec3f& u : extra) {
      // With a doubled a axis and no origin shift, x = 0.2 is stored as 0.1 by the caller, and u =
      // (1, 0, 0) adds 1.2 / 2 = 0.6.
      const Vec3f w = math::Reduce_Vector_Modulo_One(
          Apply(minv, {x[0] + u[0] - origin[0], x[1] + u[1] - origin[1], x[2] + u[2] - origin[2]}));
      bool near = false;
      for (const Vec3f& y : work.Coordinates)
        if (std::abs(w[0] - y[0]) + std::abs(w[1] - y[1]) + std::abs(w[2] - y[2]) < 0.002f) {
          near = true;
          break;
        }
      if (near) continue;
      work.Coordinates.push_back(w);
      Trace(debug, static_cast<int>(work.Coordinates.size()), root, x, w);
      // An equality test is enough: this runs only for det > 1, where nmax is at least twice the
      // largest set, so the list starts below nmax and grows by one.
      if (static_cast<int>(work.Coordinates.size()) == nmax) {
        full = true;
        break;
      }
    }
  }
}

}  // namespace

void Change_Setting_SG(const spacegroups::Spg_Type& spg, const Position_Set_List_Type& sets, const Mat3f& mat,
                       const Vec3f& origin, atoms::Atom_List_Type& atoms, std::string_view matkind,
                       std::vector<std::string>* debug) {
  atoms = atoms::Atom_List_Type{};
  // Kinds starting "it" or "IT" give the new basis vectors as columns of mat; for others the rows
  // are taken and transposed. From here on old = m * new + origin, which is why minv transforms
  // the positions.
  const bool columns = matkind.size() >= 2 && (matkind.substr(0, 2) == "it" || matkind.substr(0, 2) == "IT");
  Mat3f m = mat;
  if (!columns)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = mat[j][i];
  Mat3f minv{};
  int ifail = 0;
  math3d::Invert_Matrix3(m, minv, ifail);
  if (ifail != 0) {
    Set_Error_Geometry("Inversion Matrix Failed on: Change_Setting_SG");
    return;
  }
  if (debug != nullptr) {
    debug->push_back("  Debugging SIMILAR calculations  ");
    debug->push_back("  ============================== ");
    debug->push_back("");
  }
  // A larger new cell needs the old atoms' images by the translations within it.
  const float det = std::abs(math3d::Determinant_Real3(m));
  // The margin keeps rounding in the determinant of an equal-volume cell from producing
  // translations. With a determinant between 1 and 1.0001 the list is empty and the later call
  // adds nothing.
  const std::vector<Vec3f> extra = det > 1.0001f ? Translations_Within(m) : std::vector<Vec3f>{};
  const int n_sets = std::clamp(sets.N, 0, static_cast<int>(sets.Sets.size()));
  int mxp = 0;
  for (const Position_Set_Type& s : sets.Sets) mxp = std::max(mxp, s.Np);
  // For example 8 positions and a doubled cell allow 32 points per set. One position with a
  // determinant of 0.4 truncates to 0 and ends in the error below, as do empty sets.
  const int nmax = static_cast<int>(std::trunc(2.0f * static_cast<float>(mxp) * det));
  const long ntot = static_cast<long>(n_sets) * nmax;
  if (ntot < 1) {
    Set_Error_Geometry(system::Write_Format("(a,i8,a)", " Error allocating PL for ", nmax, " values"));
    return;
  }
  struct New_Atom {
    std::string Label;
    Vec3f X{};
  };
  std::vector<New_Atom> found;
  Point_Set_Type work;
  for (int l = 0; l < n_sets; ++l) {
    const Position_Set_Type& set = sets.Sets[l];
    // The smallest of the three counts is used, so Np may exceed neither array.
    const int np = std::min({set.Np, static_cast<int>(set.Labels.size()), static_cast<int>(set.Coordinates.size())});
    if (np < 1) {
      Set_Error_Geometry(" Error in Change_Setting_SG: a set without positions");
      return;
    }
    const std::string& first = set.Labels[0];
    // A running number is cut off, so "O1_3" gives the root "O1" for the atoms of this set.
    const std::size_t underscore = first.find('_');
    const std::string root =
        strings::Fit_Text(underscore == std::string::npos ? first : first.substr(0, underscore), 12);
    // work is reused for each set; points left from the previous one would otherwise be taken into
    // the orbits of this one.
    work.Np = 0;
    work.Coordinates.clear();
    work.Tags.clear();
    for (int p = 0; p < np; ++p) {
      const Vec3f& x = set.Coordinates[p];
      const Vec3f w = Apply(minv, Difference(x, origin));
      Trace(debug, static_cast<int>(work.Coordinates.size()) + 1, root, x, w);
      work.Coordinates.push_back(math::Reduce_Vector_Modulo_One(w));
    }
    if (det > 1.0f) Add_Translated_Images(set, np, extra, minv, origin, root, nmax, work, debug);
    // Np and Tags must match the coordinates before the orbits are assigned, because the tagging
    // runs over Np points.
    work.Np = static_cast<int>(work.Coordinates.size());
    work.Tags.assign(work.Coordinates.size(), 0);
    // Point 0 always opens orbit 1 and takes the root without a letter, so the loop below starts
    // at 1.
    found.push_back({std::string(strings::Trim_Right(root)), work.Coordinates[0]});
    Assign_Point_Set_Orbits(spg, work);
    int last = 1;
    std::size_t letter = 0;
    for (int q = 1; q < work.Np; ++q) {
      // Orbits are numbered by their first point, so a tag above last marks a new one. Tags 1 1 2
      // 1 2 3 for O1 give O1, then O1a from the third point and O1b from the sixth.
      if (work.Tags[q] <= last) continue;
      found.push_back({std::string(strings::Trim_Right(root)) + Letters[letter], work.Coordinates[q]});
      // Wraps round after z to keep the index inside the alphabet.
      letter = (letter + 1) % Letters.size();
      ++last;
    }
  }
  atoms::Allocate_Atom_List(static_cast<int>(found.size()), atoms);
  std::vector<Vec3f> orbit(std::max(spg.Multiplicity, 1));
  for (std::size_t i = 0; i < found.size(); ++i) {
    atoms::Atom_Type& a = atoms.Atom[i];
    a.Label = found[i].Label;
    a.X = found[i].X;
    int mult = 0;
    spacegroups::Generate_Orbit(a.X, spg, mult, orbit);
    a.Mult = mult;
    // The occupancy is the share of the general multiplicity: an orbit of 4 in a group of 8 gives
    // 0.5, a general position 1.
    a.Occ = spg.Multiplicity > 0 ? static_cast<float>(mult) / static_cast<float>(spg.Multiplicity) : 0.0f;
  }
}

}  // namespace quellix::geometry
