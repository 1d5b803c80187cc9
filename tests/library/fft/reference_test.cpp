// The transforms against numpy's FFT (tests/data/fft/fft_reference.txt, made by
// scripts/reference/make_fft_reference.py): radix 2, mixed radix in one to three dimensions and the
// density transform, each with its own sign and scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fft/density_fft.h"
#include "fft/mixed_radix_fft.h"
#include "fft/radix2_fft.h"

namespace qf = quellix::fft;
using C = std::complex<float>;

namespace {

// One transform of the data file. The input is held in the precision of the transforms, the
// expected output in double so that the reference adds no float rounding of its own. has_sel tells
// a case without a selection from one that lists dimensions.
struct Reference_Case {
  std::string kind;
  std::vector<int> shape;
  bool has_sel = false;
  std::vector<int> sel;
  std::vector<C> input;
  std::vector<std::complex<double>> output;
};

// Splits a list such as 5x8x3 into {5, 8, 3}. An item that is not a number, or an empty one
// between two separators, makes std::stoi throw.
std::vector<int> Numbers(const std::string& text, char separator) {
  std::vector<int> v;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) v.push_back(std::stoi(item));
  return v;
}

// A line of the form "case kind shape sel" opens a case, and each following line adds one element
// to it: input real and imaginary part, then output real and imaginary part. Data lines go to the
// last case stored, so a case line has to precede them. A file that cannot be opened gives an
// empty list, which the count check in the test catches.
std::vector<Reference_Case> Load_Cases() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/fft/fft_reference.txt");
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (line.rfind("case ", 0) == 0) {
      std::string word, shape, sel;
      words >> word;
      Reference_Case c;
      words >> c.kind >> shape >> sel;
      c.shape = Numbers(shape, 'x');
      // A dash in the third field stands for no selection at all.
      c.has_sel = sel != "-";
      if (c.has_sel) c.sel = Numbers(sel, ',');
      cases.push_back(c);
      continue;
    }
    double a, b, x, y;
    words >> a >> b >> x >> y;
    cases.back().input.emplace_back(static_cast<float>(a), static_cast<float>(b));
    cases.back().output.emplace_back(x, y);
  }
  return cases;
}

// Largest error relative to the largest reference magnitude.
double Relative_Error(const std::vector<C>& got, const std::vector<std::complex<double>>& want) {
  // The tiny starting scale keeps the division defined when the reference is all zeros. An error
  // of 2e-6 against a peak of 4 gives 5e-7. The loop runs over want, so got needs at least as many
  // elements.
  double err = 0, scale = 1e-30;
  for (std::size_t i = 0; i < want.size(); ++i) {
    err = std::max(err, std::abs(std::complex<double>(got[i]) - want[i]));
    scale = std::max(scale, std::abs(want[i]));
  }
  return err / scale;
}

}  // namespace

TEST(FFTReference, AgreesWithNumpy) {
  const auto cases = Load_Cases();
  // Stops here if the file is absent or cut short; otherwise the loop could run over nothing and
  // still pass.
  ASSERT_EQ(cases.size(), 50u);
  std::vector<std::string> kinds_seen;
  for (const auto& c : cases) {
    std::ostringstream label;
    label << c.kind;
    for (int n : c.shape) label << ' ' << n;
    SCOPED_TRACE(label.str());
    std::size_t total = 1;
    for (int n : c.shape) total *= static_cast<std::size_t>(n);
    // The product of the lengths must match the data lines read, so a shape of 4 by 6 needs 24.
    // The error bound below uses the same total.
    ASSERT_EQ(c.input.size(), total);
    std::vector<C> got;
    if (c.kind == "radix2_forward" || c.kind == "radix2_inverse") {
      const bool inverse = c.kind == "radix2_inverse";
      got = c.input;
      int status = -1;
      qf::FFT_Radix2(got, inverse ? "INV" : "", &status);
      EXPECT_EQ(status, 0);
      // The copying form gives the same numbers and leaves its argument alone.
      const std::vector<C> copy = qf::FFT_Radix2_Array(c.input, inverse ? "INV" : "");
      EXPECT_EQ(copy, got);
    } else if (c.kind == "mixed_forward" || c.kind == "mixed_inverse") {
      const bool inverse = c.kind == "mixed_inverse";
      int stat = -1;
      // An absent selection has to go in as nullopt, which transforms all dimensions, and not as
      // an empty list, which would transform none.
      if (c.has_sel) {
        got = qf::FFT_Array_Shaped(c.input, c.shape, std::span<const int>(c.sel), inverse, &stat);
      } else {
        got = qf::FFT_Array_Shaped(c.input, c.shape, std::nullopt, inverse, &stat);
      }
      EXPECT_EQ(stat, 0);
    } else {
      got = c.input;
      int ifail = -1;
      // Every kind not named in the branches above lands here and needs three lengths. Only
      // density_plus gives +1; any other text gives -1.
      qf::HFFT(got, {c.shape[0], c.shape[1], c.shape[2]}, c.kind == "density_plus" ? +1 : -1, ifail);
      EXPECT_EQ(ifail, 0);
    }
    // The allowed error grows with the logarithm of the size, as rounding builds up over the
    // stages: 64 points give 4e-7 x (6 + 4) = 4e-6.
    const double bound = 4e-7 * (std::log2(static_cast<double>(total)) + 4.0);
    EXPECT_LT(Relative_Error(got, c.output), bound);
    if (std::find(kinds_seen.begin(), kinds_seen.end(), c.kind) == kinds_seen.end()) kinds_seen.push_back(c.kind);
  }
  // Fails if a kind has no case in the file, and also if a misspelt kind slipped into the density
  // branch as an additional one.
  EXPECT_EQ(kinds_seen.size(), 6u);
}
