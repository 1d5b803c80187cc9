// The grid behind the neighbour searches.
//
// Every operator image of every atom, with each centring vector, is reduced to the cell and put
// in one bin of a grid whose bins are at least as thick as the search distance (measured between
// lattice planes), so that the images around a centre lie in the few bins its search box
// touches. The exact tests of the plain loops then run on those candidates only.
#include "geometry/neighbour_search.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "geometry/geometry_error.h"
#include "spacegroups/operator_algebra.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace quellix::geometry {
namespace {

// Fractional margin that keeps rounding from losing an image at the edge of the box.
constexpr float Margin = 1.0e-4f;
// The farthest lattice cell an image is placed in (the readers take positions within a million).
constexpr float Farthest_Cell = 1.0e7f;

int Floor_Div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void Set_Operator_Images(Neighbour_Search& search, const atoms::Atom_List_Type& atoms, const spacegroups::Spg_Type& spg,
                         int n_ops) {
  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  n_ops = std::clamp(n_ops, 0, static_cast<int>(spg.Operators.size()));
  search.Sources.clear();
  search.Sources.reserve(static_cast<std::size_t>(std::max(n, 0)) * n_ops);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n_ops; ++k)
      search.Sources.push_back({spacegroups::Apply_Symmetry_Operator(spg.Operators[k], atoms.Atom[j].X), j, k});
}

double Search_Image_Count(const Neighbour_Search& search) {
  // Around a centre the search visits the bins of a box 2 reach + 1 bins wide along each axis
  // and takes the images in them: as many as the box holds cells, times the images of a cell.
  const double images = static_cast<double>(search.Sources.size() * search.Centrings.size());
  double bins = 1.0, cells = 1.0;
  for (int m = 0; m < 3; ++m) {
    const double reach = static_cast<double>(search.Max_Distance) / search.Spacing[m];
    const double dims = search.Dims[m];
    bins *= 2.0 * reach * dims + 2.0;
    cells *= 2.0 * reach + 2.0 / dims;
  }
  const double count = std::max(bins, images * cells);
  return std::isnan(count) ? HUGE_VAL : count;
}

bool Prepare_Neighbour_Search(Neighbour_Search& search, const metrics::Cell_Type& cell, float max_distance) {
  search.Max_Distance = max_distance;
  search.Cr_Orth_cel = cell.Cr_Orth_cel;
  for (int m = 0; m < 3; ++m) search.Spacing[m] = 1.0f / cell.Rec_Lengths[m];
  if (search.Centrings.empty()) search.Centrings.push_back({0, 0, 0});

  const std::size_t n_images = search.Sources.size() * search.Centrings.size();
  // Bins no thinner than the search distance, and not many more bins than images.
  const int cap = std::max(1, static_cast<int>(std::ceil(std::cbrt(static_cast<double>(n_images)))));
  // The count is bounded before it becomes an int: a lattice plane spacing of 1e16 A is 3e15
  // search distances.
  for (int m = 0; m < 3; ++m) {
    const double per_axis = max_distance > 0 ? search.Spacing[m] / max_distance : cap;
    search.Dims[m] =
        std::isfinite(per_axis) ? static_cast<int>(std::clamp(per_axis, 1.0, static_cast<double>(cap))) : cap;
  }
  search.Entries.clear();
  if (const double count = Search_Image_Count(search); !(count <= Max_Search_Images)) {
    Set_Error_Geometry(" => Distance search to " + system::Write_Format("(f0.4)", max_distance) +
                       " A: " + std::string(strings::Trim_Blanks(system::Write_Format("(es9.2)", count))) +
                       " images around each atom, more than the " +
                       std::string(strings::Trim_Blanks(system::Write_Format("(es8.1)", Max_Search_Images))) +
                       " it may examine (a cell edge far too short for the distance)");
    return false;
  }
  const int n_bins = search.Dims[0] * search.Dims[1] * search.Dims[2];

  auto bin_of = [&](const Vec3f& r) {
    int b[3];
    for (int m = 0; m < 3; ++m)
      b[m] = std::clamp(static_cast<int>(r[m] * static_cast<float>(search.Dims[m])), 0, search.Dims[m] - 1);
    return (b[0] * search.Dims[1] + b[1]) * search.Dims[2] + b[2];
  };

  std::vector<Neighbour_Search::Entry>& entries = search.Unsorted;
  entries.clear();
  entries.reserve(n_images);
  std::vector<int>& bins = search.Bins;
  bins.clear();
  bins.reserve(n_images);
  for (std::size_t s = 0; s < search.Sources.size(); ++s) {
    for (std::size_t l = 0; l < search.Centrings.size(); ++l) {
      Neighbour_Search::Entry e;
      e.Source = static_cast<int>(s);
      e.Centring = static_cast<int>(l);
      for (int m = 0; m < 3; ++m) {
        const float y = search.Sources[s].Base[m] + search.Centrings[l][m];
        const float f = std::floor(y);
        // An image beyond the farthest cell (a position no reader takes) lies outside every box.
        const bool far = !(std::fabs(f) <= Farthest_Cell);
        e.Floor[m] = far ? static_cast<int>(Farthest_Cell) + 2 : static_cast<int>(f);
        e.Reduced[m] = far ? 0.0f : y - f;
      }
      bins.push_back(bin_of(e.Reduced));
      entries.push_back(e);
    }
  }
  // Counting sort of the entries by bin.
  search.Bin_Start.assign(n_bins + 1, 0);
  for (int b : bins) ++search.Bin_Start[b + 1];
  for (int b = 0; b < n_bins; ++b) search.Bin_Start[b + 1] += search.Bin_Start[b];
  search.Entries.resize(entries.size());
  std::vector<int>& next = search.Next;
  next.assign(search.Bin_Start.begin(), search.Bin_Start.end() - 1);
  for (std::size_t k = 0; k < entries.size(); ++k) search.Entries[next[bins[k]]++] = entries[k];
  return true;
}

void Collect_Candidates(Neighbour_Search& search, const Vec3f& xo) {
  search.Candidates.clear();
  const float dmax = search.Max_Distance;
  if (dmax < 0.0f || search.Entries.empty()) return;
  // A centre beyond the farthest cell has no image near it.
  for (int m = 0; m < 3; ++m)
    if (!(std::fabs(xo[m]) <= Farthest_Cell)) return;
  int lo[3], hi[3];
  float reach[3];
  for (int m = 0; m < 3; ++m) {
    reach[m] = dmax / search.Spacing[m] + Margin;
    const float g = static_cast<float>(search.Dims[m]);
    const float low = std::floor((xo[m] - reach[m]) * g), high = std::floor((xo[m] + reach[m]) * g);
    // A box of more than a billion bins along an axis (an edge far below the distance) is
    // searched by no one.
    if (!(std::fabs(low) <= 1.0e9f && std::fabs(high) <= 1.0e9f)) return;
    lo[m] = static_cast<int>(low);
    hi[m] = static_cast<int>(high);
  }
  for (int b0 = lo[0]; b0 <= hi[0]; ++b0) {
    const int w0 = b0 - Floor_Div(b0, search.Dims[0]) * search.Dims[0];
    const int s0 = Floor_Div(b0, search.Dims[0]);
    for (int b1 = lo[1]; b1 <= hi[1]; ++b1) {
      const int w1 = b1 - Floor_Div(b1, search.Dims[1]) * search.Dims[1];
      const int s1 = Floor_Div(b1, search.Dims[1]);
      for (int b2 = lo[2]; b2 <= hi[2]; ++b2) {
        const int w2 = b2 - Floor_Div(b2, search.Dims[2]) * search.Dims[2];
        const int s2 = Floor_Div(b2, search.Dims[2]);
        const int bin = (w0 * search.Dims[1] + w1) * search.Dims[2] + w2;
        const int cell_shift[3] = {s0, s1, s2};
        for (int k = search.Bin_Start[bin]; k < search.Bin_Start[bin + 1]; ++k) {
          const Neighbour_Search::Entry& e = search.Entries[k];
          Image_Candidate cand;
          bool keep = true;
          for (int m = 0; m < 3 && keep; ++m) {
            cand.Shift[m] = cell_shift[m] - e.Floor[m];
            const float z = e.Reduced[m] + static_cast<float>(cell_shift[m]);
            if (std::abs(z - xo[m]) > reach[m]) keep = false;
          }
          if (!keep) continue;
          const Image_Source& src = search.Sources[e.Source];
          cand.Source = e.Source;
          cand.Atom = src.Atom;
          cand.Operator = src.Operator;
          cand.Centring = e.Centring;
          search.Candidates.push_back(cand);
        }
      }
    }
  }
  std::sort(search.Candidates.begin(), search.Candidates.end(), [](const Image_Candidate& a, const Image_Candidate& b) {
    return std::tie(a.Source, a.Shift[0], a.Shift[1], a.Shift[2], a.Centring) <
           std::tie(b.Source, b.Shift[0], b.Shift[1], b.Shift[2], b.Centring);
  });
}

}  // namespace quellix::geometry
