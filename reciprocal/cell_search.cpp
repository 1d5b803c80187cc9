/*
 * Finds a unit cell that indexes a set of reciprocal-space spots, and classifies the cell given by
 * three vectors with known indices. The search sorts spot positions and their differences by
 * length, merges them into averaged directions, tries triples of these as bases, reduces each to a
 * Niggli and a conventional cell, and ranks the cells by how near whole numbers the indices fall.
 * Group numbers count from 1 in the sorted list, so its order must not change between grouping and
 * averaging. The viewer model is written only once a cell is accepted.
 */
#include "cell_search.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "diffractometer/ub_matrix_report.h"
#include "math/integer_arithmetic.h"
#include "math3d/primitives.h"
#include "strings/fixed_text.h"
#include "metrics/cell_matching.h"
#include "metrics/conventional_cell.h"
#include "metrics/niggli.h"
#include "metrics/twofold_axes.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace reciprocal {

namespace {

using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;

constexpr double Degrees = 0.017453292519943295;

Mat3f product(const Mat3f& a, const Mat3f& b) {
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
  return c;
}

float length(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3f Matrix_Times(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

void say(std::string_view text) { quellix::system::Write_Record(quellix::system::Standard_Output_Unit, text); }

// Mean distance of the index triples Q v from whole numbers.
float r_factor(const Mat3f& q, const std::vector<Vec3f>& vectors) {
  // The three distances of a vector are added but the division is by the number of vectors, so
  // 1.05, 2.00, -0.97 alone gives 0.08. The list must not be empty; the callers have already drawn
  // a triple from it.
  float sum = 0.0f;
  for (const Vec3f& v : vectors) {
    const Vec3f h = Matrix_Times(q, v);
    for (float x : h) sum += std::abs(x - std::round(x));
  }
  return sum / static_cast<float>(vectors.size());
}

// With the basis vectors as columns, the matrix times an index triple gives a vector, and its
// inverse times a vector gives the indices.
Mat3f columns(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  Mat3f m{};
  for (int i = 0; i < 3; ++i) {
    m[i][0] = a[i];
    m[i][1] = b[i];
    m[i][2] = c[i];
  }
  return m;
}

// l, m and n count from 1 in the averaged directions; Accepted_Cells rebuilds the basis from them
// and needs the same list.
struct Candidate {
  float volume;
  quellix::metrics::Cell_Parameters parameters;
  int l, m, n;
};

// q takes a spot position straight to its indices in the cell of parameters, and r is the residual
// obtained with that q.
struct Accepted {
  quellix::metrics::Cell_Parameters parameters;
  float r;
  Mat3f q;
  std::string type;
};

// The spot and inter-spot vectors of the spots inside, of lengths from 0.008 to l_max, and their
// lengths, by increasing length.
void Spot_Vectors(const Viewer_Model_Type& model, int n_spots, float l_max, std::vector<Vec3f>& vectors,
                  std::vector<float>& lengths) {
  // The lower limit also keeps zero lengths out, which Direction_Groups would divide by.
  auto take = [&](const Vec3f& v) {
    const float len = length(v);
    if (len >= 0.008f && len <= l_max) vectors.push_back(v);
  };
  for (int i = 0; i < n_spots; ++i)
    if (model.Spots[i].Inside) take(model.Spots[i].X);
  for (int i = 0; i < n_spots; ++i) {
    if (!model.Spots[i].Inside) continue;
    // Each pair is taken once, as its reverse only gives the opposite vector. 100 spots inside
    // give up to 100 + 4950 vectors.
    for (int j = i + 1; j < n_spots; ++j)
      if (model.Spots[j].Inside) {
        const Vec3f& a = model.Spots[i].X;
        const Vec3f& b = model.Spots[j].X;
        take({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
      }
  }
  lengths.resize(vectors.size());
  for (std::size_t k = 0; k < vectors.size(); ++k) lengths[k] = length(vectors[k]);
  // Sorting positions lets both arrays follow one order. Direction_Groups relies on it: the first
  // vector met in a direction is the shortest.
  std::vector<std::size_t> order(vectors.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
  std::vector<Vec3f> v(vectors.size());
  std::vector<float> l(vectors.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    v[k] = vectors[order[k]];
    l[k] = lengths[order[k]];
  }
  vectors.swap(v);
  lengths.swap(l);
}

// Direction groups: vector b is +r when parallel to the representative r (within 5 degrees),
// -r when antiparallel (numbered from 1). Returns the representatives.
std::vector<int> Direction_Groups(const std::vector<Vec3f>& vectors, const std::vector<float>& lengths,
                                  std::vector<int>& group) {
  const int kcount = static_cast<int>(vectors.size());
  group.assign(vectors.size(), 0);
  std::vector<int> representatives;
  for (int a = 1; a <= kcount; ++a) {
    // An unclaimed vector starts its own group; a claimed one has a smaller number and is passed
    // over. With vector 2 at 178 degrees to vector 1 and vector 3 at 40 degrees, the groups are 1,
    // -1, 3.
    if (group[a - 1] == 0) group[a - 1] = a;
    if (std::abs(group[a - 1]) < a) continue;
    representatives.push_back(a);
    for (int b = a + 1; b <= kcount; ++b) {
      if (group[b - 1] != 0) continue;
      const Vec3f& va = vectors[a - 1];
      const Vec3f& vb = vectors[b - 1];
      float c = (va[0] * vb[0] + va[1] * vb[1] + va[2] * vb[2]) / (lengths[a - 1] * lengths[b - 1]);
      // Rounding can push the cosine of parallel vectors just past 1, where acos gives no number
      // and both tests below would fail.
      c = std::clamp(c, -1.0f, 1.0f);
      const float phi = static_cast<float>(std::acos(c) / Degrees);
      if (phi < 5.0f) group[b - 1] = a;
      else if (phi > 175.0f) group[b - 1] = -a;
    }
  }
  return representatives;
}

// The average of each direction over the vectors of its group of about its length, listed.
std::vector<Vec3f> Averaged_Directions(const std::vector<Vec3f>& vectors, const std::vector<float>& lengths,
                                       const std::vector<int>& group, const std::vector<int>& representatives) {
  using quellix::system::Write_Format;
  const int kcount = static_cast<int>(vectors.size());
  std::vector<Vec3f> averaged(representatives.size());
  for (std::size_t x = 0; x < representatives.size(); ++x) {
    const int r = representatives[x];
    Vec3f sum{};
    float sum_length = 0.0f;
    int count = 0;
    for (int b = 1; b <= kcount; ++b) {
      // Leaves out clearly longer vectors of the same direction, such as second orders. The
      // representative passes its own test, so count is at least 1.
      if (std::abs(group[b - 1]) != r || std::abs(lengths[b - 1] - lengths[r - 1]) >= 0.008f) continue;
      // Turns antiparallel members round, which would otherwise cancel the sum.
      const float sign = group[b - 1] < 0 ? -1.0f : 1.0f;
      for (int i = 0; i < 3; ++i) sum[i] += sign * vectors[b - 1][i];
      sum_length += lengths[b - 1];
      ++count;
    }
    for (int i = 0; i < 3; ++i) averaged[x][i] = sum[i] / static_cast<float>(count);
    say(Write_Format("(2i6,f10.4,a,3f10.4,a)", static_cast<int>(x + 1), count, sum_length / static_cast<float>(count),
                     ": [", averaged[x][0], averaged[x][1], averaged[x][2], "]"));
  }
  return averaged;
}

// Candidate cells from triples of short directions: at most 50, of volumes 40 to 8000 and 5 %
// apart, that index the directions within a residual of 0.2.
std::vector<Candidate> Candidate_Cells(const std::vector<Vec3f>& averaged) {
  const int mcount = static_cast<int>(averaged.size());
  std::vector<Candidate> candidates;
  // Small numbers mean short representatives: l and m stay within the first nine while n runs over
  // all. The size test stands in all three loops so that the fiftieth candidate ends the search.
  for (int l = 1; l <= 4 && candidates.size() < 50; ++l)
    for (int m = l + 1; m <= l + 5 && candidates.size() < 50; ++m)
      for (int n = m + 1; n <= mcount && candidates.size() < 50; ++n) {
        if (m >= n || n > mcount) continue;
        const Mat3f b = columns(averaged[l - 1], averaged[m - 1], averaged[n - 1]);
        const float det = std::abs(quellix::math3d::Determinant_Real3(b));
        if (!(det > 0.0f)) continue;  // coplanar directions span no cell
        // The determinant of a reciprocal basis is the inverse of the direct volume: 0.002 gives
        // 500. The absolute value was taken because a triple may be left-handed.
        const float volume = 1.0f / det;
        if (volume < 40.0f || volume > 8000.0f) continue;
        // Compares volumes alone, relative to the kept cell: beside 1000, a volume of 1040 is
        // skipped and 1060 goes on. Triples that fail the residual test are not stored, so they do
        // not block later ones of like volume.
        bool seen = false;
        for (const Candidate& c : candidates)
          if (std::abs(volume - c.volume) * 100.0f / c.volume < 5.0f) seen = true;
        if (seen) continue;
        quellix::metrics::Cell_Parameters parameters{};
        quellix::diffractometer::Write_UB_Matrix_Info(b, std::nullopt, &parameters);
        if (r_factor(quellix::math3d::Invert_Matrix3_Or_Zero(b), averaged) <= 0.2f)
          candidates.push_back({volume, parameters, l, m, n});
      }
  return candidates;
}

// The Niggli and conventional cells of the candidates, those that still index the directions
// within a residual of 0.2.
std::vector<Accepted> Accepted_Cells(const std::vector<Candidate>& candidates, const std::vector<Vec3f>& averaged) {
  namespace qm = quellix::metrics;
  using quellix::system::Write_Format;
  std::vector<Accepted> accepted;
  for (const Candidate& c : candidates) {
    const Mat3f b = columns(averaged[c.l - 1], averaged[c.m - 1], averaged[c.n - 1]);
    qm::Cell_Parameters parameters = c.parameters;
    qm::Reset_Metrics_Error();
    qm::Cell_Type reduced;
    Mat3f niggli{};
    qm::Niggli_Cell_From_Cell(parameters, nullptr, &reduced, &niggli);
    if (qm::Metrics_Error_State.Flag) continue;  // no reduced cell: the candidate is dropped
    say("Niggli Cell: " + Write_Format("(6f10.4)", reduced.Lengths[0], reduced.Lengths[1], reduced.Lengths[2],
                                       reduced.Angles[0], reduced.Angles[1], reduced.Angles[2]));
    qm::Twofold_Search_Type twofold;
    qm::Search_Twofold_Axes(reduced, 5.0f, twofold);
    qm::Cell_Type conventional = reduced;
    Mat3f p = niggli;
    std::string type = "Triclinic cell (Niggli Cell)";
    if (twofold.N_Axes > 0) {
      quellix::Mat3i t{};
      bool usable = false;
      qm::Get_Conventional_Cell(twofold, conventional, t, type, usable, 0.4f);
      if (!usable) continue;
      Mat3f tf{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tf[i][j] = static_cast<float>(t[i][j]);
      p = product(tf, niggli);
    }
    // Read from the right: the inverse basis gives indices on the triple, p carries them to the
    // final cell. The residual is taken again because p can enlarge deviations: a factor of 2
    // turns 0.1 into 0.2.
    const Mat3f q = product(p, quellix::math3d::Invert_Matrix3_Or_Zero(b));
    const float r = r_factor(q, averaged);
    if (r <= 0.2f)
      accepted.push_back({{conventional.Lengths[0], conventional.Lengths[1], conventional.Lengths[2],
                           conventional.Angles[0], conventional.Angles[1], conventional.Angles[2]},
                          r,
                          q,
                          std::string(quellix::strings::Trim_Right(type))});
  }
  return accepted;
}

// Expects the list already sorted by residual, so that Cell #1 is the one Determine_Unit_Cell
// keeps.
void List_Accepted_Cells(const std::vector<Accepted>& accepted) {
  using quellix::system::Write_Format;
  say(" => Printing the list of distinct cells");
  for (std::size_t j = 0; j < accepted.size(); ++j) {
    const Accepted& a = accepted[j];
    say(" -> Cell #" + Write_Format("(i4)", static_cast<int>(j + 1)) + ": " +
        Write_Format("(3f8.3,3f8.2)", a.parameters[0], a.parameters[1], a.parameters[2], a.parameters[3],
                     a.parameters[4], a.parameters[5]) +
        "  RFactor: " + Write_Format("(f8.4)", a.r) + "  Cell-Type: " + a.type);
  }
}

// The basis indices and zone axes of the planes whose basis spots exist, listed.
void Index_ED_Planes(Viewer_Model_Type& model, int n_planes, int n_spots) {
  using quellix::system::Write_Format;
  for (int p = 0; p < n_planes; ++p) {
    ED_Plane_Type& plane = model.ED_Planes[p];
    // Spot numbers count from 1. A plane with a number out of range is passed over and keeps its
    // former indices.
    if (plane.Spot_U1 < 1 || plane.Spot_U1 > n_spots || plane.Spot_U2 < 1 || plane.Spot_U2 > n_spots) continue;
    if (!model.Spots[plane.Spot_U2 - 1].Inside) continue;
    const quellix::Vec3i h1 = model.Spots[plane.Spot_U1 - 1].H, h2 = model.Spots[plane.Spot_U2 - 1].H;
    // The cross product is normal to both triples, (2,0,0) and (0,2,0) giving (0,0,4); it is
    // reduced before it is stored. It reads the spots' H, so the spots must be indexed first.
    const quellix::Vec3i axis = quellix::math3d::Cross_Product_Int(h1, h2);
    std::vector<int> reduced_axis;
    quellix::math::Reduce_Integer_Vector(axis, reduced_axis);
    for (int i = 0; i < 3; ++i) {
      plane.Indices[i] = h1[i];
      plane.Indices[3 + i] = h2[i];
      plane.Zone_Axis[i] = reduced_axis[i];
    }
    say("  Reciprocal plane #" + Write_Format("(i3)", p + 1) + "  basis indices: (" +
        Write_Format("(3i5)", h1[0], h1[1], h1[2]) + ")  (" + Write_Format("(3i5)", h2[0], h2[1], h2[2]) +
        ")    uvw =[" + Write_Format("(3i5)", plane.Zone_Axis[0], plane.Zone_Axis[1], plane.Zone_Axis[2]) + "]");
  }
}

}  // namespace

// When no candidate or no accepted cell remains, for instance with fewer than three directions,
// found stays false and the model unchanged.
void Determine_Unit_Cell(bool& found) {
  using quellix::system::Write_Format;
  found = false;
  Viewer_Model_Type& model = Viewer_Model;
  const int n_spots = std::min<int>(model.N_Spots, static_cast<int>(model.Spots.size()));
  const int n_planes = std::min(model.N_ED_Planes, Max_ED_Planes);

  // Upper length for the vectors: with planes loaded, the second modulus of the tenth plane, or of
  // the last when there are fewer; otherwise the inverse of D_Min, so 0.8 gives 1.25.
  const float l_max = model.ED_Planes_Loaded && n_planes > 0 ? model.ED_Planes[std::min(n_planes, 10) - 1].U2_Modulus
                                                             : 1.0f / model.D_Min;
  std::vector<Vec3f> vectors;
  std::vector<float> lengths;
  Spot_Vectors(model, n_spots, l_max, vectors, lengths);
  say(" => Number of spot + inter-spot vectors: " + Write_Format("(i6)", static_cast<int>(vectors.size())));
  std::vector<int> group;
  const std::vector<int> representatives = Direction_Groups(vectors, lengths, group);
  say(" => There are " + Write_Format("(i6)", static_cast<int>(representatives.size())) + " non-parallel vectors");
  const std::vector<Vec3f> averaged = Averaged_Directions(vectors, lengths, group, representatives);

  const std::vector<Candidate> candidates = Candidate_Cells(averaged);
  say(" => A total of " + Write_Format("(i4)", static_cast<int>(candidates.size())) +
      " different cells has been found");
  if (candidates.empty()) return;
  std::vector<Accepted> accepted = Accepted_Cells(candidates, averaged);
  if (accepted.empty()) return;
  std::stable_sort(accepted.begin(), accepted.end(), [](const Accepted& a, const Accepted& b) { return a.r < b.r; });
  List_Accepted_Cells(accepted);

  // The best cell and the indices of every spot.
  const Accepted& best = accepted.front();
  quellix::metrics::Set_Cell_From_Parameters({best.parameters[0], best.parameters[1], best.parameters[2]},
                                             {best.parameters[3], best.parameters[4], best.parameters[5]},
                                             model.Cells[0]);
  // Spots without Inside set are indexed too, though they took no part in the search. Indices of
  // 1.97, -0.02, 3.04 become 2, 0, 3.
  for (int i = 0; i < n_spots; ++i) {
    const Vec3f h = Matrix_Times(best.q, model.Spots[i].X);
    model.Spots[i].H = {static_cast<int>(std::round(h[0])), static_cast<int>(std::round(h[1])),
                        static_cast<int>(std::round(h[2]))};
  }
  if (model.ED_Planes_Loaded) Index_ED_Planes(model, n_planes, n_spots);
  found = true;
}

// Finds the reciprocal basis in which the three vectors have the given indices, then reduces it.
// Callers must check ok first: the early refusals leave cell and trans unwritten and put the
// reason in cell_type.
void Classify_Cell_From_Basis(float len1, float len2, float len3, float ang31, float ang32, float ang12,
                              const quellix::Vec3i& h1, const quellix::Vec3i& h2, const quellix::Vec3i& h3,
                              quellix::metrics::Cell_Type& cell, quellix::Mat3f& trans, bool& ok,
                              std::string& cell_type) {
  namespace qm = quellix::metrics;
  ok = false;
  cell_type.clear();
  const float c31 = static_cast<float>(std::cos(ang31 * Degrees));
  const float c32 = static_cast<float>(std::cos(ang32 * Degrees));
  const float c12 = static_cast<float>(std::cos(ang12 * Degrees));
  const float s12 = static_cast<float>(std::sin(ang12 * Degrees));
  const float z2 = 1.0f - c31 * c31 - c32 * c32;
  // Columns: the Cartesian vectors q1, q2, q3; H: the index triples.
  const Vec3f q1 = {len1, 0.0f, 0.0f};
  const Vec3f q2 = {len2 * c12, len2 * s12, 0.0f};
  const Vec3f q3 = {len3 * c31, len3 * c32, len3 * std::sqrt(std::max(0.0f, z2))};
  Mat3f q{}, h{};
  for (int i = 0; i < 3; ++i) {
    q[i][0] = q1[i];
    q[i][1] = q2[i];
    q[i][2] = q3[i];
    h[i][0] = static_cast<float>(h1[i]);
    h[i][1] = static_cast<float>(h2[i]);
    h[i][2] = static_cast<float>(h3[i]);
  }
  // Vectors in one plane, or index triples that span no cell, give no lattice.
  if (!(z2 > 0.0f) || std::abs(quellix::math3d::Determinant_Real3(q)) < 1.0e-12f ||
      std::abs(quellix::math3d::Determinant_Real3(h)) < 0.5f) {
    // The entries of h are whole numbers, so a determinant below 0.5 in size can only mean zero.
    cell_type = "No cell: the vectors or their indices span no cell";
    return;
  }
  // Since q = u h, u is q times the inverse of h. A vector of length 0.2 with indices (2,0,0),
  // beside (0,1,0) and (0,0,1), gives a first column of length 0.1.
  const Mat3f u = product(q, quellix::math3d::Invert_Matrix3_Or_Zero(h));

  // Direct cell of the reciprocal basis U (its columns).
  qm::Cell_Parameters parameters{};
  quellix::diffractometer::Write_UB_Matrix_Info(u, std::nullopt, &parameters);

  qm::Reset_Metrics_Error();
  qm::Cell_Type reduced;
  Mat3f niggli{};
  qm::Niggli_Cell_From_Cell(parameters, nullptr, &reduced, &niggli);
  if (qm::Metrics_Error_State.Flag) {
    cell_type = qm::Metrics_Error_State.Message;
    return;
  }
  qm::Twofold_Search_Type twofold;
  qm::Search_Twofold_Axes(reduced, 3.0f, twofold);
  if (twofold.N_Axes == 0) {
    ok = true;
    cell_type = "Triclinic cell (Niggli Cell)";
    cell = reduced;
    trans = niggli;
    return;
  }
  Mat3i t{};
  // ok and cell_type come from this call, and trans is filled below whatever ok says.
  qm::Get_Conventional_Cell(twofold, cell, t, cell_type, ok, 0.3f);
  Mat3f tf{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tf[i][j] = static_cast<float>(t[i][j]);
  // Acts on indices in the basis u, not on vectors as q in Accepted does.
  trans = product(tf, niggli);
}

}  // namespace reciprocal
