// What every profile sum does after its peaks: the background derivatives, YC, the point's
// weight and its terms of the normal equations. One copy for every kind of pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/run_arrays.h"
#include "cycle/point_sweep.h"

namespace tarnvale {

// A variance of zero would give an infinite weight: it counts as 1, as the data readers store it.
inline float Floor_Variance(float v) { return v < 1.0e-5f ? 1.0f : v; }

// Point i of pattern n at x, whose peaks sum to yc and whose peak derivatives are in Point_Deriv:
// adds the background derivatives, stores YC(i,n) of the sweep's points and, unless the job only
// calculates, weighs the point by the pattern's scheme Iwg and adds it to VX and the upper
// triangle of RJAC of the sweep's params over the parameters it touched.
void Finish_Profile_Point(const Sweep_Records& sweep, int i, int n, float x, float yc);

// The terms of the normal equations of a block of points, kept in the order of the points (each
// point's parameters in the order met) so that they are added to VX and RJAC as the points would
// have added them.
struct Point_Terms_Record {
  struct Point {
    std::uint32_t first, count;  // the point's parameter numbers and derivatives in index, value
    float r, wp;                 // its residual and weight
  };
  std::vector<Point> points;
  std::vector<int> index;
  std::vector<float> value;
  // The same terms as a dense table over the parameters the points touch (cols, increasing):
  // values row-major by point (rows floats a point, zero where a point does not touch the
  // parameter), with the points' residuals and weights; made by Prepare_Point_Terms, and only
  // when every number is finite.
  struct Dense {
    bool made = false;
    std::vector<int> cols;
    std::vector<float> values, r, wp;
    std::size_t rows = 0;
  } dense;
  void Clear() {
    points.clear();
    index.clear();
    value.clear();
    dense.made = false;
  }
};
// Where this thread's points put their terms; none: straight into VX and RJAC.
inline thread_local Point_Terms_Record* Point_Record = nullptr;

// Adds to VX and the upper triangle of RJAC of params the terms of one point (m parameter numbers
// in increasing order with their derivatives, residual r, weight wp), or of the recorded points
// in their order.
void Add_Point_Terms(Refined_Params_Type& params, const int* idx, const float* values, std::size_t m, float r,
                     float wp);
void Add_Point_Terms(Refined_Params_Type& params, const Point_Terms_Record& rec);
// The share of columns q with q % parts == part of the recorded points' terms: every element of
// VX and RJAC gets the same additions in the same order as from Add_Point_Terms point by point,
// so the parts may be added by as many threads at once. The record's derivatives are laid out
// as a dense table over the parameters its points touch and each column summed over all points
// in four-float lanes, rows at a time, without a fused multiply-add (the file is built with
// -ffp-contract=off), so that the bits are the same on every x86-64.
void Add_Point_Terms_Part(Refined_Params_Type& params, const Point_Terms_Record& rec, int part, int parts);
// The same for the records in turn.
void Add_Point_Terms_Part(Refined_Params_Type& params, std::span<const Point_Terms_Record* const> recs, int part,
                          int parts);
// Whether VX and the upper triangle of RJAC of params up to column top hold no -0, so that
// records may be added through their dense tables (a 0 of a table added to a -0 would make it
// +0 where the points add nothing; sums never become -0 by additions to anything else).
bool Dense_Adding_Possible(const Refined_Params_Type& params, int top);
// Adds the records in turn to VX and every column of RJAC, as Add_Point_Terms_Part with one part
// adds them, with dense as Dense_Adding_Possible found it before the first of the records.
void Add_Point_Terms_In_Order(Refined_Params_Type& params, std::span<const Point_Terms_Record* const> recs, bool dense);
// Makes the record's dense table once, for the threads that then add their parts of it; a record
// without one has it made by each Add_Point_Terms_Part.
void Prepare_Point_Terms(Point_Terms_Record& rec);

}  // namespace tarnvale
