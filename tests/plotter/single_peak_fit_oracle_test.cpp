// The single-peak fits on simulated counts against independent fits of the same model: the
// constant-wavelength doublet and the time-of-flight peaks reach scipy's least-squares minimum,
// and symmetric peaks give fityk's centre, area and FWHM.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cw_peak_fit.h"

using namespace vistrell;
using quellix::patterns::Diffraction_Pattern;

namespace {

struct Reference_Parameter {
  std::string name;
  int refined = 0;
  double start = 0, truth = 0, best = 0, sigma = 0;
};

struct Fityk_Peak {
  double start_pos = 0, start_area = 0, start_fwhm = 0, start_eta = 0;
  double pos = 0, area = 0, fwhm = 0, eta = 0;
  double fityk_pos = 0, fityk_area = 0, fityk_fwhm = 0;
};

struct Reference_Case {
  std::map<std::string, std::vector<double>> header;
  double chi2 = 0;
  std::vector<Reference_Parameter> parameters;
  std::vector<Fityk_Peak> peaks;
  Diffraction_Pattern pattern;
};

// The cases of the reference file by name.
std::map<std::string, Reference_Case> Read_Reference() {
  std::ifstream in(std::filesystem::path(TARNVALE_TEST_DATA) / "plotter" / "single_peak_fit_reference.txt");
  std::map<std::string, Reference_Case> cases;
  Reference_Case* c = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "case") {
      std::string name;
      words >> name;
      c = &cases[name];
    } else if (c == nullptr) {
      continue;
    } else if (key == "chi2") {
      words >> c->chi2;
    } else if (key == "parameters") {
      int n = 0;
      words >> n;
      for (int k = 0; k < n && std::getline(in, line); ++k) {
        std::istringstream row(line);
        Reference_Parameter p;
        row >> p.name >> p.refined >> p.start >> p.truth >> p.best >> p.sigma;
        c->parameters.push_back(p);
      }
    } else if (key == "peaks") {
      int n = 0;
      words >> n;
      for (int k = 0; k < n && std::getline(in, line); ++k) {
        std::istringstream row(line);
        Fityk_Peak p;
        row >> p.start_pos >> p.start_area >> p.start_fwhm >> p.start_eta >> p.pos >> p.area >> p.fwhm >> p.eta >>
            p.fityk_pos >> p.fityk_area >> p.fityk_fwhm;
        c->peaks.push_back(p);
      }
    } else if (key == "points") {
      int n = 0;
      words >> n;
      for (int k = 0; k < n && std::getline(in, line); ++k) {
        std::istringstream row(line);
        float x = 0, counts = 0;
        row >> x >> counts;
        c->pattern.x.push_back(x);
        c->pattern.y.push_back(counts);
        c->pattern.sigma.push_back(counts);  // Poisson variances
      }
      c->pattern.n_points = static_cast<int>(c->pattern.x.size());
      c->pattern.sigma_is_variance = true;
    } else {
      double v = 0;
      while (words >> v) c->header[key].push_back(v);
    }
  }
  return cases;
}

const std::map<std::string, Reference_Case>& Cases() {
  static const std::map<std::string, Reference_Case> cases = Read_Reference();
  return cases;
}

// Fills the state from the reference rows; `slot` maps a row's name to its 0-based parameter.
LSQ_State_Vector_Type Start_State(const Reference_Case& c, int n_par, int (*slot)(const std::string&)) {
  LSQ_State_Vector_Type vs;
  vs.n_par = n_par;
  for (const Reference_Parameter& p : c.parameters) {
    const int k = slot(p.name);
    EXPECT_GE(k, 0) << p.name;
    if (k < 0) continue;
    vs.value[k] = static_cast<float>(p.start);
    vs.code[k] = p.refined;
  }
  return vs;
}

// Every refined value at the reference minimum (a tenth of its deviation: the same minimum of
// the same model) and within three deviations of the truth, with a deviation within a quarter of
// the reference's (the fit loads the normalised curvature's diagonal by 1e-5, which narrows the
// nearly degenerate Caglioti terms by about a fifth).
void Expect_Reference_Minimum(const Reference_Case& c, const LSQ_State_Vector_Type& vs, int (*slot)(const std::string&),
                              double same_minimum) {
  for (const Reference_Parameter& p : c.parameters) {
    if (p.refined == 0) continue;
    const std::size_t k = slot(p.name);
    EXPECT_NEAR(vs.value[k], p.best, same_minimum * p.sigma) << p.name;
    EXPECT_NEAR(vs.value[k], p.truth, 3.0 * p.sigma) << p.name;
    EXPECT_NEAR(vs.sigma[k], p.sigma, 0.25 * p.sigma) << p.name;
  }
}

int CW_Slot(const std::string& name) {
  static const std::map<std::string, int> fixed = {{"R", 0},    {"U", 3},  {"V", 4},  {"W", 5},
                                                   {"Eta0", 7}, {"B1", 9}, {"B2", 10}};
  if (auto it = fixed.find(name); it != fixed.end()) return it->second;
  const int j = std::stoi(name.substr(3)) - 1;  // PosN, IntN
  return 11 + 4 * j + (name.compare(0, 3, "Pos") == 0 ? 0 : 1);
}

int TOF_Slot(const std::string& name) {
  static const std::map<std::string, int> fixed = {{"alpha", 0},  {"beta", 1}, {"sigma1", 3},
                                                   {"sigma0", 4}, {"B1", 6},   {"B2", 7}};
  if (auto it = fixed.find(name); it != fixed.end()) return it->second;
  const bool time = name[0] == 'T';
  const int j = std::stoi(name.substr(time ? 1 : 3)) - 1;  // TN, IntN
  return 8 + 6 * j + (time ? 0 : 1);
}

TEST(Single_Peak_Fit_Oracle, DoubletPeaksReachTheLeastSquaresMinimumOfScipy) {
  const Reference_Case& c = Cases().at("cw_doublet");
  ASSERT_EQ(c.pattern.n_points, 1001);
  const int n_peaks = 4;
  LSQ_State_Vector_Type vs = Start_State(c, 9 + 2 + 4 * n_peaks, CW_Slot);
  CW_Fit_Request request;
  request.x_ini = static_cast<float>(c.header.at("range")[0]);
  request.x_fin = static_cast<float>(c.header.at("range")[1]);
  request.bkg_x = {request.x_ini, request.x_fin};
  request.lambda1 = static_cast<float>(c.header.at("lambda")[0]);
  request.lambda2 = static_cast<float>(c.header.at("lambda")[1]);
  request.n_cycles = 400;
  int questions = 0;
  request.ask_continue = [&](const std::string&) { return ++questions < 20; };
  const CW_Fit_Outcome out = Run_CW_Fit(c.pattern, request, vs);
  ASSERT_TRUE(out.fitted) << out.message;
  EXPECT_NEAR(out.chi2, c.chi2, 1e-3 * c.chi2);
  Expect_Reference_Minimum(c, vs, CW_Slot, 0.1);
}

TEST(Single_Peak_Fit_Oracle, BackToBackPeaksReachTheLeastSquaresMinimumOfScipy) {
  const Reference_Case& c = Cases().at("tof");
  ASSERT_EQ(c.pattern.n_points, 1901);
  const int n_peaks = 3;
  LSQ_State_Vector_Type vs = Start_State(c, 6 + 2 + 6 * n_peaks, TOF_Slot);
  TOF_Fit().d2tof = static_cast<float>(c.header.at("d2tof")[0]);
  CW_Fit_Request request;
  request.x_ini = static_cast<float>(c.header.at("range")[0]);
  request.x_fin = static_cast<float>(c.header.at("range")[1]);
  request.bkg_x = {request.x_ini, request.x_fin};
  request.n_cycles = 400;
  int questions = 0;
  request.ask_continue = [&](const std::string&) { return ++questions < 20; };
  const CW_Fit_Outcome out = Run_TOF_Fit(c.pattern, request, vs);
  ASSERT_TRUE(out.fitted) << out.message;
  EXPECT_NEAR(out.chi2, c.chi2, 1e-3 * c.chi2);
  Expect_Reference_Minimum(c, vs, TOF_Slot, 0.1);
}

// Peaks of their own width and shape (U = V = 0, the width sqrt(W) + dH, the mixing Eta0 + deta):
// fityk's PseudoVoigt fitted on the same counts gives the same centre, area and FWHM.
TEST(Single_Peak_Fit_Oracle, SymmetricPeaksMatchFitykCentreAreaAndWidth) {
  const Reference_Case& c = Cases().at("cw_fityk");
  const int n_peaks = static_cast<int>(c.peaks.size());
  ASSERT_EQ(n_peaks, 3);
  constexpr float Base_Width = 0.1f;
  LSQ_State_Vector_Type vs;
  vs.n_par = 9 + 2 + 4 * n_peaks;
  vs.value[5] = Base_Width * Base_Width;  // W
  vs.value[9] = vs.value[10] = 130.0f;
  vs.code[9] = vs.code[10] = 1;
  for (int j = 0; j < n_peaks; ++j) {
    const Fityk_Peak& p = c.peaks[j];
    const std::size_t b = 11 + 4 * j;
    vs.value[b] = static_cast<float>(p.start_pos);
    vs.value[b + 1] = static_cast<float>(p.start_area);
    vs.value[b + 2] = static_cast<float>(p.start_fwhm) - Base_Width;
    vs.value[b + 3] = static_cast<float>(p.start_eta);
    for (std::size_t q = b; q < b + 4; ++q) vs.code[q] = 1;
  }
  CW_Fit_Request request;
  request.x_ini = static_cast<float>(c.header.at("range")[0]);
  request.x_fin = static_cast<float>(c.header.at("range")[1]);
  request.bkg_x = {request.x_ini, request.x_fin};
  request.lambda2 = request.lambda1;
  request.n_cycles = 400;
  int questions = 0;
  request.ask_continue = [&](const std::string&) { return ++questions < 20; };
  const CW_Fit_Outcome out = Run_CW_Fit(c.pattern, request, vs);
  ASSERT_TRUE(out.fitted) << out.message;
  for (int j = 0; j < n_peaks; ++j) {
    const Fityk_Peak& p = c.peaks[j];
    const std::size_t b = 11 + 4 * j;
    const double fwhm = Base_Width + vs.value[b + 2];
    // Tolerances well inside the statistical deviations (about 1e-4 degrees, 1 % of the area and
    // of the width): the two fits find one minimum.
    EXPECT_NEAR(vs.value[b], p.fityk_pos, 2e-4) << "peak " << j + 1;
    EXPECT_NEAR(vs.value[b + 1], p.fityk_area, 2e-3 * p.fityk_area) << "peak " << j + 1;
    EXPECT_NEAR(fwhm, p.fityk_fwhm, 3e-3 * p.fityk_fwhm) << "peak " << j + 1;
    // And near what was simulated.
    EXPECT_NEAR(vs.value[b], p.pos, 1e-3) << "peak " << j + 1;
    EXPECT_NEAR(fwhm, p.fwhm, 0.05 * p.fwhm) << "peak " << j + 1;
  }
}

}  // namespace
