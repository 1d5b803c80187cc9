// Distances between the atoms of a unit cell and the neighbouring matrix.
#include "geometry/cell_distances.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/coordination.h"
#include "geometry/geometry_error.h"
#include "geometry/listing_layout.h"
#include "geometry/neighbour_search.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::geometry {
namespace {

using system::Write_Format;
using system::Write_Format_To_Unit;
using system::Write_Record;

constexpr std::string_view Too_Many = "Too many connected atoms! in sub. P1_dist";

// The matrix is n by n, with row i holding the image counts around atom i and column j the atom
// found. Atom numbers are printed from 1 while counts is indexed from 0.
void Write_Neighbouring_Matrix(int lun, int n, const Matrix<int>& counts) {
  Write_Record(lun, "");
  Write_Record(lun, "");
  Write_Record(lun, " -------------------");
  Write_Record(lun, " Neighbouring matrix");
  Write_Record(lun, " -------------------");
  Write_Record(lun, "");
  // With no atoms, a blank record takes the place of the column heading, and no format with a
  // repeat count of 0 is built.
  if (n <= 0) {
    Write_Record(lun, "     ");
    Write_Record(lun, "");
    Write_Record(lun, "");
    return;
  }
  // The atom count becomes the repeat count inside both formats: n = 12 gives "(a,  12i3)" for the
  // heading, so one record holds a whole row whatever the size of the cell.
  const std::string count = Write_Format("(i4)", n);
  std::vector<int> columns(n);
  for (int j = 0; j < n; ++j) columns[j] = j + 1;
  Write_Format_To_Unit(lun, "(a," + count + "i3)", "     ", columns);
  Write_Record(lun, "");
  const std::string row_format = "(i3,a," + count + "i3)";
  std::vector<int> row(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) row[j] = counts(i, j);
    Write_Format_To_Unit(lun, row_format, i + 1, "  ", row);
  }
  Write_Record(lun, "");
}

}  // namespace

// Runs one search around each atom and, in the same pass, stores the neighbour, counts it for the
// matrix, lists it and adds its distance to the distinct ones if it is new.
void P1_dist(float dmax, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
             atoms::Cell_Atom_List_Type& ac, std::optional<int> lun) {
  Reset_Error_Geometry();
  if (!Search_Distance_Fits(dmax)) return;
  const bool listing = lun.has_value() && *lun > 0;
  const int unit = listing ? *lun : 0;
  // The smallest of the declared count and two array sizes is used, so Natoms = 10 with 8
  // positions treats 8 atoms, and a negative count treats none.
  const int n = std::clamp(ac.Natoms, 0, static_cast<int>(std::min(ac.Positions.size(), ac.N_Neighbours.size())));
  const float q = dmax / 1.1f;
  // For dmax = 3.3, q is 3 and 0.74048 * 27 rounds to 20, so the limit is 60. For dmax = 0.9 the
  // product rounds to 0, and the first neighbour found ends the call with the error.
  const long limit = 3L * std::lround(0.74048f * q * q * q);

  Neighbour_Search search;
  search.Sources.clear();
  // Each atom is its own source, with no symmetry operators applied, because the list already
  // holds the whole cell.
  for (int j = 0; j < n; ++j) search.Sources.push_back({ac.Positions[j], j, 0});
  search.Centrings.assign(
      spg.Centring_Vectors.begin(),
      spg.Centring_Vectors.begin() + std::clamp(spg.Num_Centrings, 0, static_cast<int>(spg.Centring_Vectors.size())));
  if (!Prepare_Neighbour_Search(search, cell, dmax)) return;

  Matrix<int> counts(n, n);
  std::vector<std::string> labels(n);
  for (int j = 0; j < n; ++j) labels[j] = strings::Fit_Text(ac.Names[j], 6);
  int n_distinct = 0;
  // Distinct distances by 0.001-wide bins, so that finding an equal one looks at a few entries.
  std::unordered_map<long, std::vector<int>> bins;
  // Bin 1234 holds distances from 1.234 up to 1.235.
  auto bin_of = [](float d) { return static_cast<long>(std::floor(static_cast<double>(d) * 1000.0)); };
  for (int i = 0; i < n; ++i) {
    const Vec3f xo = ac.Positions[i];
    const std::string& si = labels[i];
    if (listing)
      Write_Distance_Heading(unit, dmax, si, xo,
                             " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    const std::size_t room = ac.Neighbours[i].size();
    long count = 0;
    bool failed = false;
    Search_Around(search, xo, [&](const Found_Image& f) {
      const int j = f.Candidate->Atom;
      const std::string& sj = labels[j];
      // The line is written before the limits are tested, so the neighbour that breaks a limit
      // still appears in the listing.
      if (listing) {
        const std::string t = strings::Fit_Text(strings::Write_Signed_Fraction_Vector(f.Translation), 40);
        Write_Format_To_Unit(unit, "(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)", " ", i + 1, j + 1, "   (", si, ")-(", sj,
                             "):", f.Distance, "  " + t, f.Position[0], f.Position[1], f.Position[2]);
      }
      ++count;
      ++counts(i, j);
      // The count already includes this neighbour, so a count equal to room fills the last slot, k
      // = room - 1.
      if (count > limit || static_cast<std::size_t>(count) > room) {
        failed = true;
        return false;
      }
      const std::size_t k = count - 1;
      ac.Neighbours[i][k] = j;
      ac.Distances[i][k] = f.Distance;
      ac.Translations[i][k] = f.Translation;
      bool known = false;
      // The margin is a little wider than the 0.001 tolerance, so that rounding cannot hide a
      // match in the next bin. A distance of 1.2345 looks in bins 1233 to 1235.
      for (long b = bin_of(f.Distance - 0.0011f); b <= bin_of(f.Distance + 0.0011f) && !known; ++b) {
        const auto found = bins.find(b);
        if (found == bins.end()) continue;
        for (int e : found->second) {
          // A match needs both the length and the label pair, so equal lengths between differently
          // labelled atoms stay separate entries. The comparison is with the first distance
          // stored: after 1.5000, a 1.5008 is known but a 1.5016 is new.
          known = std::abs(f.Distance - ac.Distinct_Distances[e]) <= 0.001f &&
                  atoms::Match_Label_Pair(si, sj, ac.Pair_Keys[e]);
          if (known) break;
        }
      }
      if (!known) {
        if (n_distinct >= static_cast<int>(std::min(ac.Distinct_Distances.size(), ac.Pair_Keys.size()))) {
          failed = true;
          return false;
        }
        ac.Distinct_Distances[n_distinct] = f.Distance;
        ac.Pair_Keys[n_distinct] = strings::Fit_Text(atoms::Get_Label_Pair_Key(si, sj), 20);
        bins[bin_of(f.Distance)].push_back(n_distinct);
        ++n_distinct;
      }
      return true;
    });
    // Neighbours already stored remain in the list after a failure, but N_Neighbours of this atom
    // and N_Distinct keep the values they had before the call.
    if (failed) {
      Set_Error_Geometry(Too_Many);
      return;
    }
    ac.N_Neighbours[i] = static_cast<int>(count);
  }
  ac.N_Distinct = n_distinct;
  if (listing) Write_Neighbouring_Matrix(unit, n, counts);
}

}  // namespace quellix::geometry
