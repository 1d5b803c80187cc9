// The image search shared by the neighbour listings: every image of every atom (by operator,
// centring vector and lattice translation) that lies within a distance of a centre, found through
// a grid of cells over the unit cell so that the cost grows with the number of neighbours, and
// handed over in the order of the plain loops (atom, operator, translation t1, t2, t3, centring
// vector) with their duplicate test. The translations are those the distance needs, however far
// from the origin cell the sites are written: a site given at y = 3.5 has the neighbours of the
// same site at y = 0.5.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/atom_types.h"
#include "geometry/small_vectors.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// An operator image R x + t of one atom, before centring and lattice translations.
struct Image_Source {
  Vec3f Base{};
  int Atom = 0;
  int Operator = 0;
};

// One image found around a centre: source, centring and integer lattice translation.
struct Image_Candidate {
  int Source = 0;  // index in Neighbour_Search::Sources
  int Atom = 0;
  int Operator = 0;
  int Centring = 0;
  Vec3i Shift{};
};

// An accepted image: the translation added to the operator image (centring included), its
// position and its distance from the centre.
struct Found_Image {
  const Image_Candidate* Candidate = nullptr;
  Vec3f Translation{};
  Vec3f Position{};
  float Distance = 0;
};

// Search data prepared once per call, reused for every centre.
struct Neighbour_Search {
  std::vector<Image_Source> Sources;  // in the order of the loops: by atom, then by operator
  std::vector<Vec3f> Centrings{{0, 0, 0}};
  float Max_Distance = 0;
  Vec3f Spacing{};  // plane spacings 1/a*, 1/b*, 1/c*
  Mat3f Cr_Orth_cel{};
  // The grid: every (source, centring) pair binned by its position reduced to the cell.
  Vec3i Dims{1, 1, 1};
  std::vector<int> Bin_Start;
  struct Entry {
    Vec3f Reduced{};
    Vec3i Floor{};
    int Source = 0;
    int Centring = 0;
  };
  std::vector<Entry> Entries;
  // Scratch of the preparation, kept with the search so that a search prepared again (after
  // atoms moved) allocates nothing once its arrays have their size.
  std::vector<Entry> Unsorted;
  std::vector<int> Bins, Next;
  // Scratch of one centre.
  std::vector<Image_Candidate> Candidates;
  std::vector<Vec3f> Store;
};

// Sources: the images of every atom of the list by the first n_ops operators of the group, by
// atom then operator.
void Set_Operator_Images(Neighbour_Search& search, const atoms::Atom_List_Type& atoms, const spacegroups::Spg_Type& spg,
                         int n_ops);

// The most images a search may examine around one centre: far beyond any structure's sphere of
// neighbours (a few hundred thousand for thousands of atoms in a cubic group), and within a few
// tens of megabytes of candidates.
inline constexpr double Max_Search_Images = 2097152.0;

// Prepares the grid for the given sources and centring vectors (the null vector first). False,
// with the geometry module's error set and nothing prepared, when a search around one centre
// would examine more than Max_Search_Images images or grid bins (a cell edge far below the
// distance: 1e-6 A against 3.2 A), so that no search grows without bound.
bool Prepare_Neighbour_Search(Neighbour_Search& search, const metrics::Cell_Type& cell, float max_distance);
// The images and grid bins a search prepared for max_distance would examine around one centre.
double Search_Image_Count(const Neighbour_Search& search);
// Fills search.Candidates with every image which may pass the plane-spacing test around xo,
// sorted in the order of the plain loops.
void Collect_Candidates(Neighbour_Search& search, const Vec3f& xo);

// Runs the tests of the plain loops around xo on the candidates, in their order: the plane
// spacing test, the duplicate test against the images of the same atom already accepted (the
// centre first; summed fractional differences within 0.001) and the distance test
// (0.001 <= d <= max distance). accept(found) is called for every image that passes and returns
// false to stop the search.
template <class Accept>
void Search_Around(Neighbour_Search& search, const Vec3f& xo, Accept&& accept) {
  Collect_Candidates(search, xo);
  const float dmax = search.Max_Distance;
  const Mat3f& c = search.Cr_Orth_cel;
  int current_atom = -1;
  for (const Image_Candidate& cand : search.Candidates) {
    if (cand.Atom != current_atom) {
      current_atom = cand.Atom;
      search.Store.clear();
      search.Store.push_back(xo);
    }
    const Vec3f& base = search.Sources[cand.Source].Base;
    const Vec3f& centring = search.Centrings[cand.Centring];
    Found_Image found;
    found.Candidate = &cand;
    for (int m = 0; m < 3; ++m) {
      found.Translation[m] = static_cast<float>(cand.Shift[m]) + centring[m];
      found.Position[m] = base[m] + found.Translation[m];
    }
    const Vec3f& z = found.Position;
    bool outside = false;
    for (int m = 0; m < 3; ++m)
      if (std::abs(z[m] - xo[m]) * search.Spacing[m] > dmax) outside = true;
    if (outside) continue;
    bool duplicate = false;
    for (const Vec3f& u : search.Store)
      if (std::abs(u[0] - z[0]) + std::abs(u[1] - z[1]) + std::abs(u[2] - z[2]) <= 0.001f) {
        duplicate = true;
        break;
      }
    if (duplicate) continue;
    found.Distance = Norm(Apply(c, Difference(z, xo)));
    if (found.Distance > dmax || found.Distance < 0.001f) continue;
    search.Store.push_back(z);
    if (!accept(found)) return;
  }
}

}  // namespace quellix::geometry
