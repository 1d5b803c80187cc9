// The 2-D viewer's hot paths: the reciprocal-space volume over every pixel of every frame of a
// numor, and the projections of all frames and of the volume along the view axis, for a KE7new
// numor of 128 x 128 pixels and 100 frames and a KJ7 numor of 640 x 256 pixels and 20 frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "detector_state.h"
#include "detector_volume.h"
#include "diffractometer/area_detector.h"
#include "instrument/instrument_description.h"

namespace {

namespace d2 = vistrell::detector2d;
namespace qi = quellix::instrument;

// Fills the shared detector state with one synthetic numor and the matching detector settings,
// which both benchmarks take as input. The reset comes first because this state outlives a run,
// and the library may call a benchmark several times while it settles the iteration count.
void Set_Up_Numor(int columns, int rows, int frames, float distance, float width, float height, int code) {
  d2::Reset_Detector_State();
  quellix::diffractometer::Set_Diffractometer_Settings(&distance, &width, &height, &columns, &rows, &code);
  d2::Detector2D_State& d = d2::Detector_State();
  d.SXTAL_Numors.assign(1, {});
  qi::SXTAL_Numor_Type& num = d.SXTAL_Numors[0];
  num.numor = 1;
  num.scan_type = "omega";
  num.n_frames = frames;
  num.n_pixels = columns * rows;
  num.wavelength = 1.2f;
  num.angles = {35.0f, 20.0f, 10.0f, 40.0f, 0.0f};
  num.hkl_min = num.hkl_max = {1.0f, 2.0f, -1.0f};
  num.tmc_angles.allocate(5, frames);
  num.counts.allocate(columns * rows, frames);
  for (int f = 0; f < frames; ++f) {
    // frames / 2 is an integer division, which lays the scan around 10.0: 100 frames run from 5.0
    // to 14.9, 20 frames from 9.0 to 10.9.
    num.tmc_angles(3, f) = 10.0f + 0.1f * static_cast<float>(f - frames / 2);
    // Repeatable counts from 0 to 49 that differ between neighbouring pixels and frames: p = 10
    // and f = 1 give 83 % 50 = 33.
    for (int p = 0; p < columns * rows; ++p) num.counts(p, f) = static_cast<float>((p * 7 + f * 13) % 50);
  }
  d.N_Numors = 1, d.Current_Numor_Index = 1, d.Current_Frame = 1;
  d.Det_Columns = columns, d.Det_Rows = rows;
  qi::Combine_UB_Setting_Matrices(1.2f, qi::Default_UB, nullptr);
}

void Volume(benchmark::State& state, int columns, int rows, int frames, float distance, float width, float height,
            int code) {
  Set_Up_Numor(columns, rows, frames, distance, width, height, code);
  std::ostringstream sink;
  // rdbuf hands back the previous buffer; it has to be restored before sink is destroyed, or
  // std::cout would keep a dangling pointer.
  std::streambuf* out = std::cout.rdbuf(sink.rdbuf());  // the listing of each build
  for (auto _ : state) {
    // Emptied on every pass, so the captured text does not pile up over the iterations.
    sink.str(std::string());
    const d2::Volume_Report r = d2::Build_Reciprocal_Volume();
    benchmark::DoNotOptimize(r.built);
  }
  std::cout.rdbuf(out);
  // The cast makes the whole product 64 bits wide; one iteration counts 1,638,400 items for 128 x
  // 128 x 100.
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(columns) * rows * frames);
}

void Projections(benchmark::State& state, int columns, int rows, int frames, float distance, float width, float height,
                 int code) {
  Set_Up_Numor(columns, rows, frames, distance, width, height, code);
  std::ostringstream sink;
  std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
  // Built once and outside the timed loop, so that only the projections are measured.
  d2::Build_Reciprocal_Volume();
  std::cout.rdbuf(out);
  d2::Detector2D_State& d = d2::Detector_State();
  for (auto _ : state) {
    d.Projection_On = true;
    d.Reciprocal_Mode = false;
    d2::Build_Frame_Image();
    d.View_L = true;
    d2::Build_Reciprocal_Plane();
    // The second plane is built with both view flags off; View_L goes back to true below, so later
    // passes start from the same flags.
    d.View_L = false, d.View_K = false;
    d2::Build_Reciprocal_Plane();
    d.View_L = true;
    benchmark::DoNotOptimize(d.Image.values.data());
  }
}

BENCHMARK_CAPTURE(Volume, ke7new_128x128x100, 128, 128, 100, 488.0f, 1.0f, 1.0f, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Volume, kj7_640x256x20, 640, 256, 20, 760.0f, 2.5f, 1.56f, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Projections, ke7new_128x128x100, 128, 128, 100, 488.0f, 1.0f, 1.0f, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Projections, kj7_640x256x20, 640, 256, 20, 760.0f, 2.5f, 1.56f, 3)->Unit(benchmark::kMillisecond);

}  // namespace
