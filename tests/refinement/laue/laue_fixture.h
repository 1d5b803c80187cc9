// A small Laue run: one pattern of Uni 10 with its raw-intensity files, a cubic phase, the
// listing on a file of the test's own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../setup/setup_fixture.h"

#include "data/laue_data.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"

namespace tarnvale::testing {

// A test that makes the Laue routines write files under fixed names (the histogram, the
// correction file) works in a folder of its own while it runs, so they never meet those of a test
// running beside it.
struct Own_Test_Folder {
  std::filesystem::path dir, previous;
  Own_Test_Folder() {
    previous = std::filesystem::current_path();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("laue_tests_" + std::to_string(::getpid()) + "_" + (info != nullptr ? info->name() : "run"));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Own_Test_Folder() {
    std::error_code e;
    std::filesystem::current_path(previous, e);
    std::filesystem::remove_all(dir, e);
  }
};

inline PCR_Phase_Type& Ph(int k = 1) { return PCR_Phases[k]; }
inline PCR_Pattern_Type& Pt(int n = 1) { return PCR_Patterns[n]; }

// A Laue pattern reading the given files, with the wavelength window [lmin, lmax]; phases 1..nph
// cubic (a = 4 A, group of the symbol), each taking part with Irf 4.
inline void Make_Laue_Run(const std::vector<std::string>& files, float lmin = 0.8f, float lmax = 1.6f,
                          int max_reflections = 200, int nph = 1, const char* symbol = "P m -3 m") {
  Make_Small_Run(1, max_reflections, 500, 20);
  PCR.Nph = nph;
  Reset_Laue_State();
  PCR_Pattern_Type& p = Pt();
  p.Uni = 10;
  p.Int = true;
  p.Laue_Sets = static_cast<int>(files.size());
  p.Intensity_File.Resize(0);
  for (const std::string& f : files) p.Intensity_File.Push_Back(f);
  p.Lambda_min = lmin;
  p.Lambda_max = lmax;
  p.Thmin = 0.05f;
  p.Thmax = 0.45f;
  p.Delta_Stl = 0.01f;
  for (int k = 1; k <= nph; ++k) {
    Set_Phase_Symmetry(k, symbol, 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
    Ph(k).Contrib[1] = 1;
    Ph(k).Irf[1] = 4;
    Ph(k).Rmub[1] = 0.0f;
    Ph(k).DLIM[1] = 0.0f;
  }
}

// One reflection line in the item order of the raw files (no vector index, one phase).
inline std::string Raw(int h, int k, int l, float I, float sigma, float d, float beta, float lambda) {
  return std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) + " " + std::to_string(I) + " " +
         std::to_string(sigma) + " 0.0 " + std::to_string(d) + " 0.0 " + std::to_string(beta) + " " +
         std::to_string(lambda) + " 0.0 0.0\n";
}

// d-spacing of (h, k, l) in the cubic cell of 4 A.
inline float D_Cubic(int h, int k, int l) { return 4.0f / std::sqrt(static_cast<float>(h * h + k * k + l * l)); }

}  // namespace tarnvale::testing
