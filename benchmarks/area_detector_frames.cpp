// The phi-axis vector of every pixel of a 640 x 256 frame of a horizontally curved detector.
#include <benchmark/benchmark.h>

#include "diffractometer/area_detector.h"
#include "instrument/instrument_description.h"
#include "instrument/numor_records.h"

namespace qd = quellix::diffractometer;
namespace qi = quellix::instrument;

// Distances, gaps, pixel counts and detector type are set first and the numor is filled once, so
// the timed loop holds nothing but the per-pixel calls.
static void BM_Get_Frame_Angles_640x256(benchmark::State& state) {
  const float distance = 760.0f, horiz_gap = 2.5f, vert_gap = 1.56f;
  const int horiz = 640, vert = 256, type = 3;
  qd::Set_Diffractometer_Settings(&distance, &horiz_gap, &vert_gap, &horiz, &vert, &type);
  qi::Load_Default_Diffractometer();
  qi::SXTAL_Numor_Type numor;
  const int angles = 4, frames = 1;
  qi::Init_SXTAL_Numor(numor, &angles, nullptr, &frames);
  numor.angles = {10.0f, 45.0f, 20.0f, 40.0f, 0.0f};
  numor.scan_type = "omega";
  numor.tmc_angles(3, 0) = 21.5f;
  for (auto _ : state) {
    // The sum starts again in each pass and ends in DoNotOptimize, which keeps the compiler from
    // dropping the 256 x 640 = 163,840 calls.
    float sum = 0.0f;
    for (int r = 0; r < vert; ++r)
      for (int c = 0; c < horiz; ++c) sum += qd::Get_Frame_Angles(r, c, 1, numor)[2];
    benchmark::DoNotOptimize(sum);
  }
  // An item is one pixel, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * horiz * vert);
}
BENCHMARK(BM_Get_Frame_Angles_640x256)->Unit(benchmark::kMillisecond);
