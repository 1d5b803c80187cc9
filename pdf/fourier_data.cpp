// G(r) from reciprocal-space data by a direct sine transform on the work pattern's grid.
#include "fourier_data.h"

#include <cmath>
#include <ctime>

#include "pdf_compute.h"
#include "run_state.h"
#include "system/format_engine.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

constexpr double Pi = 3.141592653589793;

// The window of a uniform sphere, 3 (sin x - x cos x) / x^3, with its limit 1 at x = 0.
double Sphere_Window(double x) {
  // Near zero the numerator is a difference of nearly equal numbers divided by a tiny cube, so
  // rounding would dominate. The series 1 - x^2/10 is used there; its next term is of order x^4,
  // negligible below 1e-3.
  if (std::fabs(x) < 1.0e-3) return 1.0 - x * x / 10.0;
  return 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
}

// Just the first two Q values are compared, the pair that gives the step dQ. The negated test also
// refuses NaN.
bool Check(const quellix::Matrix<float>& data) {
  if (data.rows < 2 || data.cols < 2) {
    Screen(" => The reciprocal-space data need at least two rows of Q and Y(Q)");
    return false;
  }
  if (!(data(1, 0) > data(0, 0))) {
    Screen(" => The Q values of the reciprocal-space data do not increase");
    return false;
  }
  return true;
}

// Steps 1-3 and 5: the Q column, S(q) = Q dQ Y, the grid and the window's Delta(r).
void Prepare(const quellix::Matrix<float>& data, std::vector<double>& q, std::vector<double>& s, std::vector<double>& r,
             std::vector<double>& delta) {
  Screen(" => Fourier transforming the data... please be patient!");
  const int nq = data.rows;
  // This one step weights every row in the sum, so the Q column must be evenly spaced.
  const double dq = static_cast<double>(data(1, 0)) - data(0, 0);
  const double q_last = data(nq - 1, 0);
  if (Work_Pattern.Qmax_Large && Work_Pattern.Qmax < 0.1f) Work_Pattern.Qmax = static_cast<float>(q_last);
  q.resize(nq);
  s.resize(q.size());
  for (int k = 0; k < nq; ++k) {
    q[k] = data(k, 0);
    // For example Q = 2, dQ = 0.02 and Y = 0.5 give s = 0.02.
    s[k] = q[k] * dq * data(k, 1);
  }
  const int n = Work_Pattern.Npts;
  // The grid has the smaller of Npts and the size of X; a negative Npts gives an empty one.
  r.assign(Work_Pattern.X.begin(),
           Work_Pattern.X.begin() + std::min<std::size_t>(Work_Pattern.X.size(), std::max(n, 0)));
  delta.assign(r.size(), 0.0);
  if (Work_Pattern.Modif_Given) {
    // Delta is 2 Pi / q_last far from r0 and (1 - A) times that at r0, provided w is positive.
    // With q_last = 20 and A = 0.5 it falls from about 0.314 to 0.157.
    const double A = Work_Pattern.Modif[0], w = Work_Pattern.Modif[1], r0 = Work_Pattern.Modif[2];
    for (std::size_t i = 0; i < r.size(); ++i)
      delta[i] = (2.0 * Pi / q_last) * (1.0 - A * std::exp(-2.7725887 * (r[i] - r0) * (r[i] - r0) / w));
  }
}

// Replaces the work pattern's Y with the sums times 2/Pi, one value per grid point. The time shown
// is processor time since t0, preparation included.
void Finish(const std::vector<double>& g, double t0) {
  Work_Pattern.Y.assign(g.size(), 0.0f);
  for (std::size_t i = 0; i < g.size(); ++i) Work_Pattern.Y[i] = static_cast<float>(2.0 * g[i] / Pi);
  const double t = static_cast<double>(std::clock()) / CLOCKS_PER_SEC - t0;
  float f = 1;
  std::string u;
  CPU_Time_Units(static_cast<float>(t), f, u);
  Screen(sys::Write_Format("(a,f10.2,a)", " => CPU-time used to calculate FT: ", static_cast<float>(t) * f, u));
}

}  // namespace

// Rows follow b and columns follow a: p(j, i) = b[j] a[i]. An empty b leaves p as it was.
void Outer_Product_Matrix(const std::vector<double>& a, const std::vector<double>& b, quellix::Matrix<double>& p) {
  if (b.empty()) return;
  p = quellix::Matrix<double>(static_cast<int>(b.size()), static_cast<int>(a.size()));
  for (std::size_t j = 0; j < b.size(); ++j)
    for (std::size_t i = 0; i < a.size(); ++i) p(static_cast<int>(j), static_cast<int>(i)) = b[j] * a[i];
}

// A refused data set returns false before the work pattern is changed. Otherwise the products Q r,
// and Q Delta when a modification is given, are tabulated first and then summed over Q for each r.
bool Fourier_Transform_Data(const quellix::Matrix<float>& data) {
  if (!Check(data)) return false;
  const double t0 = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  std::vector<double> q, s, r, delta;
  Prepare(data, q, s, r, delta);
  quellix::Matrix<double> qr, x;
  Outer_Product_Matrix(r, q, qr);  // Q(q) r(i)
  if (Work_Pattern.Modif_Given) Outer_Product_Matrix(delta, q, x);
  std::vector<double> g(r.size(), 0.0);
  for (std::size_t i = 0; i < r.size(); ++i)
    for (std::size_t k = 0; k < q.size(); ++k) {
      // Without a modification x is never filled, so the test must come before the access.
      const double w = Work_Pattern.Modif_Given ? Sphere_Window(x(static_cast<int>(k), static_cast<int>(i))) : 1.0;
      g[i] += std::sin(qr(static_cast<int>(k), static_cast<int>(i))) * w * s[k];
    }
  Finish(g, t0);
  return true;
}

// Same sum as Fourier_Transform_Data, with sine and window stored as one kernel of nq by n
// doubles: 2000 Q values and 5000 grid points take 80 MB.
bool Fourier_Transform_Data_Mat(const quellix::Matrix<float>& data) {
  if (!Check(data)) return false;
  const double t0 = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  std::vector<double> q, s, r, delta;
  Prepare(data, q, s, r, delta);
  // The kernel K = sin(q r^T) .* W as one matrix, then g = K^T s.
  const int nq = static_cast<int>(q.size()), n = static_cast<int>(r.size());
  quellix::Matrix<double> kernel(nq, n);
  for (int k = 0; k < nq; ++k)
    for (int i = 0; i < n; ++i) {
      const double w = Work_Pattern.Modif_Given ? Sphere_Window(q[k] * delta[i]) : 1.0;
      kernel(k, i) = std::sin(q[k] * r[i]) * w;
    }
  std::vector<double> g(n, 0.0);
  // Each Q row is added to the whole grid in turn, so every g[i] still collects its terms in order
  // of increasing k.
  for (int k = 0; k < nq; ++k)
    for (int i = 0; i < n; ++i) g[i] += kernel(k, i) * s[k];
  Finish(g, t0);
  return true;
}

// These four columns are emptied; the pattern's other fields keep their values.
void Deallocate_PDF_Pattern(PDF_Pattern_Type& pattern) {
  pattern.X = {};
  pattern.Y = {};
  pattern.Ycalc = {};
  pattern.Sigma = {};
}

}  // namespace pelgrin
