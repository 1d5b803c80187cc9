// Shared set-up of the profile-operation tests: profiles put into the plotter's state, a fresh
// working folder, the test profile of the reference tables and the synthetic patterns.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter_state.h"

namespace plotter_test {

namespace fs = std::filesystem;

inline vistrell::Diffraction_Pattern Make_Pattern(const std::vector<float>& x, const std::vector<float>& y) {
  vistrell::Diffraction_Pattern p;
  p.n_points = static_cast<int>(x.size());
  p.x = x;
  p.y = y;
  p.sigma = y;
  p.calc.assign(x.size(), 0.0f);
  p.background.assign(x.size(), 0.0f);
  p.alloc_x = p.alloc_y = p.alloc_sigma = p.alloc_calc = p.alloc_background = true;
  p.scat_var = "2theta";
  p.wave = {1.540599f, 1.54439f, 0.5f, 0.0f, 0.0f};
  if (!x.empty()) {
    p.x_min = x.front();
    p.x_max = x.back();
    p.step = x.size() > 1 ? x[1] - x[0] : 0.0f;
  }
  if (!y.empty()) {
    p.y_min = *std::min_element(y.begin(), y.end());
    p.y_max = *std::max_element(y.begin(), y.end());
  }
  return p;
}

// Puts the pattern into the next slot of the state with the type tag and file name.
inline int Load(const vistrell::Diffraction_Pattern& p, const std::string& tag, const std::string& name) {
  auto& st = vistrell::State();
  const int k = ++st.nperfiles;
  st.PAT[k] = p;
  st.Prf_Profiles[k].kind = tag;
  st.Prf_Profiles[k].file_name = name;
  return k;
}

// Point i (1-based) of the n-point test profile of scripts/reference/gen_plotter_operations_reference.py.
inline float Profile_Value(int i, int n) {
  const double t = i;
  const double v = 100.0 + 50.0 * std::sin(0.003 * t) + 2000.0 * std::exp(-std::pow((t - n / 3.0) / (n / 40.0), 2)) +
                   800.0 * std::exp(-std::pow((t - 0.6 * n) / (n / 80.0), 2)) +
                   20.0 * static_cast<double>((static_cast<long long>(i) * 7919) % 1009) / 1009.0;
  return static_cast<float>(v);
}

inline std::vector<float> Test_Profile(int n) {
  std::vector<float> y(n);
  for (int i = 1; i <= n; ++i) y[i - 1] = Profile_Value(i, n);
  return y;
}

inline std::string Data_Path(const std::string& name) { return std::string(TARNVALE_TEST_DATA) + "/plotter/" + name; }

// A synthetic pattern: x, y, calc columns and the true centres of its header.
struct Synthetic_Pattern {
  vistrell::Diffraction_Pattern pattern;
  std::vector<float> centres;
};

inline Synthetic_Pattern Read_Synthetic(const std::string& name) {
  Synthetic_Pattern out;
  std::ifstream in(Data_Path(name));
  std::vector<float> x, y, c;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# centres", 0) == 0) {
      std::istringstream words(line.substr(9));
      for (float v; words >> v;) out.centres.push_back(v);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    float a, b, d;
    words >> a >> b >> d;
    x.push_back(a);
    y.push_back(b);
    c.push_back(d);
  }
  out.pattern = Make_Pattern(x, y);
  out.pattern.calc = c;
  out.pattern.file_name = name;
  out.pattern.format_tag = "XYDATA";
  return out;
}

// Each test runs in a fresh working folder with a fresh plotter state.
class Operations_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    vistrell::Reset_Plotter_State();
    previous_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / ("vistrell_ops_" + std::to_string(::getpid())) /
              (std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
    vistrell::Reset_Plotter_State();
  }
  fs::path folder_, previous_;
};

inline std::vector<std::string> Lines_Of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace plotter_test
