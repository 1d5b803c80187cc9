// I(h,k,l) on a regular grid from the frames of single-crystal numors.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "diffractometer/area_detector.h"
#include "diffractometer/ub_matrix_report.h"
#include "instrument/instrument_description.h"
#include "messages/console_messages.h"
#include "ombrel_volume.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/checked_files.h"

namespace ombrel {

namespace {

namespace qi = quellix::instrument;
using quellix::system::Write_Format;

// Plain matrix-vector product, one row of m per component. With the inverse UB matrix as m, it
// turns the vector of a pixel and frame into its h, k and l.
std::array<float, 3> Times(const quellix::Mat3f& m, const quellix::Vec3f& v) {
  std::array<float, 3> r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// Up to `count` numbers of one answer line; the values before a faulty item are taken.
template <class T>
bool Read_Answer(std::array<T, 3>& values, int& read) {
  // False comes back only when no line can be read. A blank line is a valid answer with read = 0,
  // so callers that need all three numbers must test read themselves.
  std::string line;
  read = 0;
  if (!std::getline(std::cin, line)) return false;
  std::istringstream in(line);
  for (auto& v : values) {
    // Extraction goes through a temporary because a failed >> may store zero in its target. After
    // "1 2 x" the third value thus keeps what it held before and read is 2.
    T x{};
    if (!(in >> x)) break;
    v = x;
    ++read;
  }
  return true;
}

// Copies four bytes as they lie in memory, so p must point to a 4-byte value such as a float or an
// int.
void Put(std::ofstream& out, const void* p) { out.write(static_cast<const char*>(p), 4); }

}  // namespace

void Fill_Empty_Interior_Points(std::vector<float>& volume, const std::array<int, 3>& g) {
  const int g1 = g[0], g2 = g[1], g3 = g[2];
  // A grid with fewer than three points along an axis has no interior, so the copy below is
  // spared.
  if (g1 < 3 || g2 < 3 || g3 < 3) return;
  const std::vector<float> snapshot = volume;  // a filled point never feeds another one
  auto at = [&](int i1, int i2, int i3) {      // from 1
    // The first index runs fastest. For g = (4, 3, 2), point (2, 3, 2) lies at 1 + 4 * (2 + 3 * 1)
    // = 21.
    return i1 - 1 + static_cast<std::size_t>(g1) * ((i2 - 1) + static_cast<std::size_t>(g2) * (i3 - 1));
  };
  // Running from 2 to g - 1 on each axis keeps all six neighbours inside the grid.
  for (int i3 = 2; i3 < g3; ++i3)
    for (int i2 = 2; i2 < g2; ++i2)
      for (int i1 = 2; i1 < g1; ++i1) {
        // The test is on the value, not on whether a pixel fell there: a point measured with a
        // mean of zero is filled too. Neighbours 6, 3, 0, 0, 0, 0 give 1.5.
        if (snapshot[at(i1, i2, i3)] >= 0.001f) continue;
        volume[at(i1, i2, i3)] =
            (snapshot[at(i1 - 1, i2, i3)] + snapshot[at(i1 + 1, i2, i3)] + snapshot[at(i1, i2 - 1, i3)] +
             snapshot[at(i1, i2 + 1, i3)] + snapshot[at(i1, i2, i3 - 1)] + snapshot[at(i1, i2, i3 + 1)]) /
            6.0f;
      }
}

// Needs n of at least 1 and no larger than numors.size(), as the first and the n-th numor are read
// without a check.
bool Build_HKL_Volume(const std::vector<qi::SXTAL_Numor_Type>& numors, int n) {
  const quellix::Mat3f ub = qi::Current_Orientation.ub, ubinv = qi::Current_Orientation.ub_inv;
  std::array<float, 6> cell{}, rcell{};
  quellix::diffractometer::Write_UB_Matrix_Info(ub, std::nullopt, &cell, &rcell);
  std::cout << Write_Format("(a,3f10.4,3f8.2)", " => Cell parameters: ", cell[0], cell[1], cell[2], cell[3], cell[4],
                            cell[5])
            << '\n';
  const int nh = quellix::diffractometer::Area_Detector_Settings.Nh;
  const int nv = quellix::diffractometer::Area_Detector_Settings.Nv;

  // The range starts from the limits stored in the first numor and can only widen from there.
  std::array<float, 3> cmin = numors[0].hkl_min, cmax = numors[0].hkl_max;
  for (int a = 0; a < n; ++a) {
    const qi::SXTAL_Numor_Type& num = numors[a];
    const int nf = num.n_frames;
    if (nf < 1) continue;
    // Each triple is in the argument order of Get_Frame_Angles: the index up to nv, the one up to
    // nh, then the frame. The range offered comes from these extremes, not from a scan of every
    // pixel.
    const int corners[8][3] = {{1, 1, 1},  {1, nh, 1},  {nv, 1, 1},  {nv, nh, 1},
                               {1, 1, nf}, {1, nh, nf}, {nv, 1, nf}, {nv, nh, nf}};
    for (const auto& c : corners) {
      const auto h = Times(ubinv, quellix::diffractometer::Get_Frame_Angles(c[0], c[1], c[2], num));
      for (int m = 0; m < 3; ++m) {
        cmin[m] = std::min(cmin[m], h[m]);
        cmax[m] = std::max(cmax[m], h[m]);
      }
    }
  }

  const char* end_of_input = "The input ended before the range and the divisions of the volume were given";
  for (;;) {
    std::cout << '\n'
              << Write_Format("(/,2(a,3f8.3),a)", " => HKL range, hmin=(", cmin[0], cmin[1], cmin[2], ")   hmax=(",
                              cmax[0], cmax[1], cmax[2], ")")
              << '\n';
    int read = 0;
    std::cout << " => Enter (h,k,l)min: " << std::flush;
    // The count is ignored here, so a short or blank answer keeps the remaining components from
    // the previous answer or call. Values go straight into Grid_Min and stay there even if the
    // range is then refused.
    if (!Read_Answer(Grid_Min, read)) return quellix::messages::Error_Message(end_of_input), false;
    std::cout << " => Enter (h,k,l)max: " << std::flush;
    if (!Read_Answer(Grid_Max, read)) return quellix::messages::Error_Message(end_of_input), false;
    bool inside = true, ordered = true;
    for (int m = 0; m < 3; ++m) {
      inside = inside && cmin[m] <= Grid_Min[m] && Grid_Min[m] <= cmax[m] && cmin[m] <= Grid_Max[m] &&
               Grid_Max[m] <= cmax[m];
      ordered = ordered && Grid_Min[m] < Grid_Max[m];
    }
    if (!inside) {
      std::cout << " => Warning! given hmin,hmax out of range!" << '\n';
      continue;
    }
    if (!ordered) {
      std::cout << " => Warning! All hmin components have to be lower than hmax components!" << '\n';
      continue;
    }
    break;
  }
  for (;;) {
    std::cout << " => Enter the number of divisions for h,k and l: " << std::flush;
    // Answers go into a copy, so refused input leaves Divisions unchanged.
    std::array<int, 3> d = Divisions;
    int read = 0;
    if (!Read_Answer(d, read)) return quellix::messages::Error_Message(end_of_input), false;
    // Typing "2.5 4 4" stops at ".5" with one number read and is asked again.
    if (read != 3) {
      std::cout << " => Warning! Three whole numbers of divisions are needed!" << '\n';
      continue;
    }
    if (d[0] < 1 || d[1] < 1 || d[2] < 1) {
      std::cout << " => Warning! Every number of divisions has to be at least 1!" << '\n';
      continue;
    }
    // Four bytes per point, multiplied in double so that large answers cannot overflow an int. 500
    // x 500 x 500 gives exactly 5.0e8 and is still accepted.
    if (4.0 * d[0] * d[1] * d[2] > 5.0e8) {
      std::cout << " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ..." << '\n';
      continue;
    }
    Divisions = d;
    break;
  }
  std::array<float, 3> step{};
  // The checks above guarantee positive steps, which the division in the pixel loop relies on.
  for (int m = 0; m < 3; ++m) step[m] = (Grid_Max[m] - Grid_Min[m]) / static_cast<float>(Divisions[m]);
  // Free-format lines: a leading blank, integers in 12 columns, reals as free-format output writes them.
  auto reals = [](float a, float b, float c) {
    return "  " + quellix::system::List_Directed_Real_Text(a) + "  " + quellix::system::List_Directed_Real_Text(b) +
           "  " + quellix::system::List_Directed_Real_Text(c);
  };
  std::cout << quellix::system::Write_Format("(a,3i12)", " " + std::string("    Number of divisions : "), Divisions[0],
                                             Divisions[1], Divisions[2])
            << '\n'
            << "         h-steps(r.l.u.) : " << reals(step[0], step[1], step[2]) << '\n'
            << "       h-steps(1/angstr) : " << reals(step[0] * rcell[0], step[1] * rcell[1], step[2] * rcell[2])
            << '\n';

  const int g1 = Divisions[0], g2 = Divisions[1], g3 = Divisions[2];
  // The cast comes first so that the whole product is formed in size_t.
  const std::size_t total = static_cast<std::size_t>(g1) * g2 * g3;
  std::vector<float> volume(total, 0.0f), contributions(total, 0.0f);
  auto at = [&](int i1, int i2, int i3) {  // from 1
    return i1 - 1 + static_cast<std::size_t>(g1) * ((i2 - 1) + static_cast<std::size_t>(g2) * (i3 - 1));
  };
  for (int a = 0; a < n; ++a) {
    const qi::SXTAL_Numor_Type& num = numors[a];
    for (int k = 1; k <= num.n_frames; ++k) {
      // p is the pixel's row in counts, with i running fastest. It advances in the loop header, so
      // a skipped pixel still moves it on.
      int p = 0;
      for (int j = 1; j <= nh; ++j) {
        for (int i = 1; i <= nv; ++i, ++p) {
          if (p >= num.counts.rows || k > num.counts.cols) continue;
          const float w = std::trunc(num.counts(p, k - 1));
          const auto h = Times(ubinv, quellix::diffractometer::Get_Frame_Angles(i, j, k, num));
          int idx[3];
          bool in = true;
          for (int m = 0; m < 3; ++m) {
            // Rounds to the nearest grid point, where point i lies at Grid_Min + i * step. From 0
            // to 2 in 4 divisions the step is 0.5, so h = 1.1 gives 2.2 and goes to point 2;
            // results outside 1 to Divisions are dropped.
            idx[m] = static_cast<int>(std::lround((h[m] - Grid_Min[m]) / step[m]));
            in = in && idx[m] >= 1 && idx[m] <= Divisions[m];
          }
          if (!in) continue;
          const std::size_t q = at(idx[0], idx[1], idx[2]);
          contributions[q] += 1.0f;
          volume[q] += w;
        }
      }
    }
  }
  // Sums become means. Points no pixel reached stay at 0, avoiding 0/0, and the filling that
  // follows must see means because its threshold applies to them.
  for (std::size_t q = 0; q < total; ++q)
    if (contributions[q] != 0.0f) volume[q] /= contributions[q];
  Fill_Empty_Interior_Points(volume, Divisions);
  const std::string name =
      "Z_hkl_" + Write_Format("(i6.6)", numors[0].numor) + "_" + Write_Format("(i6.6)", numors[n - 1].numor) + ".bin";
  quellix::system::Checked_Ofstream out(name, std::ios::binary | std::ios::trunc);
  std::string head = "Z_HKL Binary File";
  // Padding to 80 characters gives the title a fixed length and keeps the write below within the
  // string.
  head.resize(80, ' ');
  out.write(head.data(), 80);
  // The program runs on little-endian machines only, as the library's binary writers do.
  const float lengths[3] = {100.0f * rcell[0], 100.0f * rcell[1], 100.0f * rcell[2]};
  for (const float& v : lengths) Put(out, &v);
  Put(out, &rcell[3]);
  Put(out, &rcell[4]);
  for (const int& g : Divisions) Put(out, &g);
  // Values leave in memory order, h fastest and l slowest, which a reader of the file must follow.
  out.write(reinterpret_cast<const char*>(volume.data()), static_cast<std::streamsize>(total * sizeof(float)));
  return true;
}

}  // namespace ombrel
