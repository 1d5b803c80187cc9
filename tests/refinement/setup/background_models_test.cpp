// Background models against numpy and scipy evaluations of the same formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "setup/background_models.h"

namespace tarnvale {
namespace {

// One model of the reference file. Linear and spline models fill points and heights, the others
// params; x and value are filled in pairs and have the same length.
struct Reference_Model {
  std::string name;
  std::vector<float> params;
  std::vector<float> points, heights;  // interpolations
  std::vector<float> x, value;
};

// Empty lines and lines starting with # are skipped, a line starting with "model " opens an entry,
// and any other line is an x and value pair for the entry opened last, so the file has to give a
// model line before its first pair.
std::vector<Reference_Model> Read_Reference() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_setup/background_reference.txt");
  std::vector<Reference_Model> models;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (line.rfind("model ", 0) == 0) {
      Reference_Model m;
      std::string word;
      words >> word >> m.name;
      bool heights = false;
      while (words >> word) {
        if (word == "|") {
          heights = true;
          continue;
        }
        const float v = std::stof(word);
        if (m.name == "linear" || m.name == "spline") (heights ? m.heights : m.points).push_back(v);
        else m.params.push_back(v);
      }
      models.push_back(m);
      continue;
    }
    float x = 0, v = 0;
    words >> x >> v;
    models.back().x.push_back(x);
    models.back().value.push_back(v);
  }
  return models;
}

void Expect_Close(float got, float want, const std::string& what) {
  // The tolerance is relative above 1 and absolute below: 0.01 for a value of 500, 2e-5 for 0.2.
  EXPECT_NEAR(got, want, 2e-5f * std::max(1.0f, std::fabs(want))) << what;
}

TEST(BackgroundModels, AnalyticFormsAgreeWithNumpy) {
  const auto models = Read_Reference();
  ASSERT_EQ(models.size(), 7u);
  int checked = 0;
  for (const auto& m : models) {
    for (std::size_t i = 0; i < m.x.size(); ++i) {
      const float x = m.x[i];
      // The parameters are taken by position, so a model must list enough of them: 13 for
      // polynomial and debye, 19 for cosine, 26 for chebyshev. A shorter list would make subspan
      // run past the end.
      const std::span<const float> p(m.params);
      float got = 0;
      if (m.name == "polynomial") got = Background_Polynomial(x, p[0], p.subspan(1, 12));
      else if (m.name == "debye") got = Background_Debye_Sum(x, p[0], p.subspan(1, 6), p.subspan(7, 6));
      else if (m.name == "cosine") got = Background_Cosine_Series(x, p[0], p.subspan(1, 18));
      else if (m.name == "chebyshev") got = Background_Chebyshev_Series(x, p[0], p[1], p.subspan(2, 24));
      else continue;
      Expect_Close(got, m.value[i], m.name + " at " + std::to_string(x));
      ++checked;
    }
  }
  // The count makes sure that no model was passed over, for instance because its name did not
  // match a branch.
  EXPECT_EQ(checked, 25 * 5 + 2);
}

TEST(BackgroundModels, InterpolationsAgreeWithNumpyAndScipy) {
  for (const auto& m : Read_Reference()) {
    if (m.name != "linear" && m.name != "spline") continue;
    std::vector<float> b(m.x.size(), -1.0f);
    const Background_Points points{m.points, m.heights};
    if (m.name == "linear") Interpolate_Background_Linear(points, m.x, false, 0.0f, b);
    else Interpolate_Background_Spline(points, m.x, false, 0.0f, b);
    for (std::size_t i = 0; i < b.size(); ++i) Expect_Close(b[i], m.value[i], m.name + " at " + std::to_string(m.x[i]));
  }
}

TEST(BackgroundModels, InterpolationEdgeCases) {
  const std::vector<float> x = {10, 11, 12, 13, 14, 15};
  std::vector<float> b(x.size());
  // A last point exactly at x_max: the linear form still appends it (flat), the spline does not.
  {
    const std::vector<float> p = {10, 12, 15}, h = {1, 3, 6};
    Interpolate_Background_Linear({p, h}, x, true, 1.0f, b);
    // x steps by 1 from 10, so b[1] is at 11, halfway from 1 to 3, and b[3] at 13, a third of the
    // way from 3 to 6.
    EXPECT_FLOAT_EQ(b[1], 2.0f);
    EXPECT_FLOAT_EQ(b[3], 4.0f);
    EXPECT_FLOAT_EQ(b[5], b[4]);  // the last point repeats the one before it
  }
  // Two points closer than 1e-4 give a flat segment instead of a huge slope.
  {
    const std::vector<float> p = {10, 12, 12.00005f, 15}, h = {1, 1, 100, 100};
    Interpolate_Background_Linear({p, h}, x, false, 0.0f, b);
    // x = 12 lies on the jump, where only a finite value is asked for; the points on either side
    // must keep the heights 1 and 100.
    for (float v : b) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(b[1], 1.0f);
    EXPECT_FLOAT_EQ(b[3], 100.0f);
  }
  // Fewer than three spline points compute nothing.
  {
    std::vector<float> untouched(x.size(), 7.0f);
    const std::vector<float> p = {10, 15}, h = {1, 2};
    Interpolate_Background_Spline({p, h}, x, false, 0.0f, untouched);
    for (float v : untouched) EXPECT_EQ(v, 7.0f);
  }
  // A Chebyshev range of zero width evaluates at t = 0 instead of dividing by zero.
  std::vector<float> c(24, 0.0f);
  c[0] = 1.0f;
  c[2] = 2.0f;  // T_2(0) = -1
  // With t = 0 the sum is 1 + 2 * (-1) = -1; dividing by the zero width would give 0 / 0, a NaN.
  EXPECT_FLOAT_EQ(Background_Chebyshev_Series(30.0f, 30.0f, 30.0f, c), -1.0f);
}

}  // namespace
}  // namespace tarnvale
