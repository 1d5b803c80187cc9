// G(r) of a 1000-atom model (960 atoms of a P 21 21 21 super-cell, 20 in the asymmetric unit)
// on 0.5-20 A with step 0.01, alone and with the Jacobian of 30 free parameters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gr_files.h"
#include "pdf_compute.h"
#include "pdf_fit.h"
#include "pdf_model.h"
#include "pdf_parameters.h"
#include "pdf_weights.h"
#include "refinement_codes/parameter_list.h"
#include "system/units.h"

namespace {

namespace sys = quellix::system;

// The model, read once: 20 atoms of C, N and O in general positions of P 21 21 21.
void Load_Model() {
  // Both benchmarks call this function, but the model lives in global state, so only the first
  // call builds it and later ones return at once.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  const auto dir = std::filesystem::temp_directory_path() / ("pelgrin_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / "model.xtd");
  f << "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 0.5 0.01 20.0\nDAMP 0.02\nGVARY scalef qdamp\n"
       "PHASE_1 1.0\nCELL 10.0 10.5 11.0 90 90 90\nSPGR P 21 21 21\n";
  const char* species[] = {"C", "N", "O"};
  for (int k = 0; k < 20; ++k) {
    // Fractional parts of multiples of an irrational number spread the atoms without a random
    // generator, so the model is the same in every run. Atom 1 gets x = 0.05 + 0.4 * 0.618034 =
    // 0.297; x and y stay below 0.45 and z below 0.95.
    const double x = 0.05 + 0.4 * std::fmod(0.618034 * (k + 1), 1.0);
    const double y = 0.05 + 0.4 * std::fmod(0.414214 * (k + 1), 1.0);
    const double z = 0.05 + 0.9 * std::fmod(0.732051 * (k + 1), 1.0);
    f << "ATOM A" << k + 1 << " " << species[k % 3] << " " << x << " " << y << " " << z << " 1.5 1.0\n";
  }
  // Four symmetry operators and 2 * 2 * 3 = 12 cells turn the 20 atoms into 960.
  f << "SUPCEL 2 2 3 n\n";
  for (int k = 0; k < 10; ++k) f << "VARY xyz A" << k + 1 << "\n";
  // Closing writes out what is still buffered; the reader below opens the same file by its name
  // without the extension.
  f.close();
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  sys::Open_Unit(pelgrin::Lun_Out, (dir / "model_pdf.out").string(), out);
  pelgrin::Reset_PDF_Model();
  bool ok = false;
  pelgrin::Read_PDF_Input((dir / "model").string(), "XTD", ok);
  pelgrin::Set_Radiation_Type();
  pelgrin::PDF_Pattern_Type& p = pelgrin::PDF_Patterns[1];
  // Both ends of the range count as points: (20 - 0.5) / 0.01 = 1950 steps make 1951 points.
  // Rounding matters because a float quotient just under 1950 would lose a point if truncated.
  p.Npts = static_cast<int>(std::lround((p.Rmax - p.Rmin) / p.Step)) + 1;
  pelgrin::Allocate_PDF_Pattern(p);
  for (int m = 0; m < p.Npts; ++m) {
    p.X[m] = p.Rmin + static_cast<float>(m) * p.Step;
    // Equal sigmas give every point the same weight.
    p.Sigma[m] = 1.0f;
  }
  bool refine = false;
  pelgrin::Read_Codes_And_Conditions(refine);
}

void BM_Pelgrin_Gr_1000_Atoms(benchmark::State& state) {
  Load_Model();
  for (auto _ : state) {
    pelgrin::Compute_PDF_Patterns();
    benchmark::DoNotOptimize(pelgrin::PDF_Patterns[1].Ycalc.data());
  }
  state.counters["cell_atoms"] = pelgrin::Supercell_Atoms[1].Natoms;
}
BENCHMARK(BM_Pelgrin_Gr_1000_Atoms)->Unit(benchmark::kMillisecond);

void BM_Pelgrin_Jacobian_30_Columns(benchmark::State& state) {
  Load_Model();
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  const int n = list.Param_Count;
  const int m = pelgrin::Fit_Rows();
  // The parameter list counts from 1, so entry 0 is skipped and parameters 1 to n become x[0] to
  // x[n - 1].
  std::vector<float> x(list.Param_Value.begin() + 1, list.Param_Value.begin() + 1 + n);
  // One factor is widened before multiplying, so the size of the matrix is not computed in int.
  std::vector<float> fvec(m), fjac(static_cast<std::size_t>(m) * n);
  for (auto _ : state) {
    // The value 2 asks for the Jacobian. The flag is a variable handed to the routine, so it is
    // set again for each call.
    int iflag = 2;
    pelgrin::PDF_Fit_Cost(m, n, x, fvec, fjac, iflag);
    benchmark::DoNotOptimize(fjac.data());
  }
  state.counters["columns"] = n;
}
BENCHMARK(BM_Pelgrin_Jacobian_30_Columns)->Unit(benchmark::kMillisecond);

}  // namespace
