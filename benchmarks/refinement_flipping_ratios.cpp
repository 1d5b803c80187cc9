// Flipping ratios of 500 reflections of a phase with 4 orbital (d) atoms summed over the 48
// operators of P m -3 m, with the derivatives of every refined form-factor parameter, as the
// single-crystal cycle calls them once per reflection.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "sfac/flipping_ratio.h"
#include "sfac/magnetic_form_factors.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "spacegroups/set_spacegroup.h"

namespace {

using namespace tarnvale;

// Times the flipping-ratio sum over a random list of reflections for extinction models 0 and 1.
// Make_Run fills the global records with a cubic phase and four atoms and returns the index list.
// BM_Flipping_Ratios keeps that list in a static, so the set-up runs once per process and the two
// cases differ just in the extinction model. The list and the global reflection arrays share one
// numbering from 1 to 500, so slot 0 of the list goes unused.
constexpr int Reflections = 500;

std::vector<Vec3f> Make_Run() {
  Init_PCR_Defaults();
  Reset_Setup_State();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR.Cry = 0;
  Run_Dimensions.MaxPOINT = 1000;
  Run_Dimensions.MaxREFLX = Reflections + 2;
  Run_Dimensions.MaxPARAM = 60;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup("P m -3 m", g);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Ops.Resize(0);
  for (const auto& op : g.Operators) ph.Ops.Push_Back(op);
  // The full operator list is stored, inversion-related operators included, and goes with Cen 1.
  ph.Nsym = static_cast<int>(g.Operators.size());
  ph.Cen = 1;
  ph.Nlat = 1;
  quellix::metrics::Set_Cell_From_Parameters({8.1f, 8.1f, 8.1f}, {90, 90, 90}, ph.Cell[1]);
  PCR_Phases[1].PAR(1, 1) = 1.0f;  // Sc1
  PCR_Phases[1].PAR_Aux(1, 1) = 1;
  PCR_Settings.SX_Lambda = 0.84f;
  PCR_Settings.Polarp = PCR_Settings.Polarm = 0.95f;
  // Number 1 is taken by PAR(1, 1), so the atoms start at 2. With eleven values each, atom 1 gets
  // 2 to 12 and atom 4 gets 35 to 45, which makes Num_Refined 45.
  int n = 2;
  for (int a = 1; a <= 4; ++a) {
    PCR_Atom_Type& at = PCR_Atoms[a];
    at.Typ = "QUAD";
    at.Spc = a;
    at.N_t = 4;
    Form_Factor_Records.Multipole_Records[a].Exponents[2] = 3;
    Form_Factor_Records.Multipole_Records[a].Rotation = Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    SF_Data.Atom_Species(a, 1, 1) = -1;
    const float x[4][3] = {{0.1f, 0.2f, 0.3f}, {0.25f, 0.25f, 0.0f}, {0.4f, 0.1f, 0.15f}, {0.0f, 0.3f, 0.45f}};
    for (int k = 0; k < 3; ++k) at.Atom_Par[k + 1] = x[a - 1][k];
    at.Atom_Par[5] = 1.0f;
    const float p[11] = {1.0f, 0.5f, 0.3f, 20.0f, 0.2f, 45.0f, 0.4f, -30.0f, 0.6f, 10.0f, 6.0f};
    for (int k = 0; k < 11; ++k) {
      at.Atom_Par[19 + k] = p[k];
      at.Atom_Aux[19 + k] = static_cast<float>(n++);
      at.Atom_Codes[19 + k] = 1.0f;
    }
  }
  PCR.Num_Refined = n - 1;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> index(-6, 6);
  std::uniform_real_distribution<float> value(0.1f, 0.9f);
  std::vector<Vec3f> list(Reflections + 1);
  for (int r = 1; r <= Reflections; ++r) {
    // A draw of (0 0 0) is repeated; triples that occur twice stay in the list.
    do list[r] = {static_cast<float>(index(rng)), static_cast<float>(index(rng)), static_cast<float>(index(rng))};
    while (list[r][0] == 0 && list[r][1] == 0 && list[r][2] == 0);
    Refl_Arrays.ICOD(r, 1) = 1;
    Refl_Arrays.GAM(r, 1) = value(rng);
  }
  return list;
}

void BM_Flipping_Ratios(benchmark::State& state) {
  static const std::vector<Vec3f> list = Make_Run();
  PCR_Phases[1].Ext_Model = static_cast<int>(state.range(0));
  PCR_Phases[1].PAR(13, 1) = 0.3f;
  const float a = 8.1f;
  for (auto _ : state) {
    for (int r = 1; r <= Reflections; ++r) {
      const Vec3f& h = list[r];
      // For a cubic cell this is 1 / (4 d^2), so a has to match the 8.1 given to the cell in
      // Make_Run. For (1 2 2) it is 9 / 262.44 = 0.0343.
      const float s2 = (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / (4.0f * a * a);
      float R = 0.0f;
      Calc_Multipolar_Magnetic_SF(1, r, 1, SF_Data.Phases[1].Nsym, 4, 0, 1, h, s2, R);
      benchmark::DoNotOptimize(R);
    }
    // Number 2 is the first form-factor value of atom 1; using its derivative here keeps the
    // compiler from dropping the stored result.
    benchmark::DoNotOptimize(Refined_Params.DERIV[2]);
  }
  state.SetItemsProcessed(state.iterations() * Reflections);
}
BENCHMARK(BM_Flipping_Ratios)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
