// The hot path of the least-squares cycle: a 6,000-point constant-wavelength pattern of two
// phases and about 500 reflections, the reflection parameters and the point sums with their
// normal-matrix update, with 40 and with 200 refined parameters. The parameters past the
// profile, cell and background ones stand for structural parameters: every reflection carries
// an intensity derivative for each of them, as a structure factor gives.
// The same pattern with two crystal-structure phases (profile 7, neutrons, refined atoms) is
// timed in calculation modes 0 (general), 1 (fast nuclear) and 10 (pseudo-Voigt).
//
// The PbSO4-like example (scripts/examples/make_pbso4_example.py: a Pnma structure of five atoms, 6,000
// points of Cu K-alpha1/K-alpha2 with axial divergence, 389 reflections, 34 refined parameters,
// the windows of the shipped control file) is timed as a user meets it: one whole least-squares
// cycle in the process (structure factors, ordering, background, the point sweep with the normal
// equations, the R-factors, the solution and the cycle listing), read and set up from the true
// control file once; and a whole refinement from the start control file as the console build runs
// it, a process of its own. Both on one thread and on the machine's (argument 0), and the cycle
// also on 2, 4 and 8 threads.
//
// The IUCr PbSO4 round robin refined with the peer program's own model (Pnma, five atoms,
// pseudo-Voigt with axial divergence, Chebyshev background, windows of 62.5 FWHM), when the
// folder TARNVALE_ROUND_ROBIN holds it (PBSO4.XRA, PBSO4.CWN and the start control files
// pbax_start.pcr, pban_start.pcr and pbanx_start.pcr): one whole least-squares cycle of the X-ray
// pattern (32 parameters), of the neutron pattern and of the joint two-pattern fit (48), on 1 and
// 8 threads, of the model refined to convergence from the start file first. Without the folder
// they are skipped.
// Larger cells on the same X-ray pattern (its cell scaled by up to 2, up to 6,000 reflections),
// one of them with 283 refined parameters, when the folder holds it, on 1 and 8 threads.
// The sweep of the synthetic pattern with 300 refined parameters, on one and on 8 threads, and the
// solution of its normal equations stand for the large case.
// A low-symmetry model of its own (benchmarks/data/p1_283_parameters: 30 anisotropic atoms in
// P 1, 283 refined parameters, 5,697 points of Cu K-alpha1/K-alpha2 and 8,540 peaks, windows of
// 20 FWHM), on 1 and 8 threads: more peaks than the ring's MaxOVERL slots for as many points as
// the doubled cell, each point meeting a few hundred of them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/lsq_cycles.h"
#include "cycle/point_sweep.h"
#include "cycle/sweep_threads.h"
#include "driver/cycle_records.h"
#include "output/cycle_listing.h"
#include "cycle/normal_matrix.h"
#include "cycle/point_derivatives.h"
#include "cycle/reflection_order.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_reader.h"
#include "setup/prepare_refinement.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/setup_state.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/point_sweep.h"
#include "cycle/tof_profile.h"
#include "model/run_model.h"
#include "sfac/sf_model.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "sfac/sf_model.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/findfmt.h"
#include "system/units.h"
#include "round_robin_models.h"
#include "tarncon_process.h"

namespace {

using namespace tarnvale;

int Own_Parameters = 0;  // parameters of the profile, cells and background

void Number(float& aux, float& code, int& q) {
  aux = static_cast<float>(++q);
  code = 1.0f;
}

void Make_Run(int npar) {
  Set_Screen_Line_Writer([](std::string_view) {});  // the benchmark's own output stays readable
  Init_PCR_Defaults();
  Reset_Setup_State();
  Reset_Phase_Model();
  PCR.NPATT = 1;
  PCR.Nph = 2;
  PCR.Pattern_Refined[1] = 1;
  PCR.W_PAT[1] = 1.0f;
  Run_Dimensions.MaxPOINT = 6100;
  Run_Dimensions.MaxREFLX = 1200;
  Run_Dimensions.MaxPARAM = 320;
  Run_Dimensions.MaxOVERL = 1024;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Job = 0;
  pat.Uni = 0;
  pat.Lambda1 = pat.Lambda2 = 1.5406f;
  pat.Thmin = 10.0f;
  pat.Step = 0.02f;
  pat.NPTS = 6000;
  pat.Thmax = pat.Thmin + pat.Step * 5999.0f;
  pat.Constant_Step = 1;
  pat.Wdt = 8.0f;
  pat.AsyLim = 40.0f;
  pat.Nba = 5;
  pat.Nba_Sign = -1;  // Chebyshev series
  pat.Ymax = 1.0e9f;
  int q = 0;
  for (int j = 1; j <= 12; ++j) {
    pat.GLB[13 + j] = j == 1 ? 100.0f : 1.0f;
    Number(pat.GLB_Aux[13 + j], pat.GLB_Code[13 + j], q);
  }
  Number(pat.GLB_Aux[1], pat.GLB_Code[1], q);
  const float cells[2][2] = {{8.05f, 11.3f}, {7.21f, 9.83f}};
  int total = 0;
  for (int p = 1; p <= 2; ++p) {
    PCR_Phase_Type& ph = PCR_Phases[p];
    ph.Jbt = 3;
    ph.Contrib[1] = 1;
    ph.Npr[1] = 5;
    const float a2 = 1.0f / (cells[p - 1][0] * cells[p - 1][0]), c2 = 1.0f / (cells[p - 1][1] * cells[p - 1][1]);
    ph.PAR(1, 1) = 1.0f;
    ph.PAR(3, 1) = 0.01f;
    ph.PAR(4, 1) = -0.008f;
    ph.PAR(5, 1) = 0.006f;
    ph.PAR(6, 1) = ph.PAR(7, 1) = a2;
    ph.PAR(8, 1) = c2;
    ph.PAR(17, 1) = 0.5f;
    ph.PAR(14, 1) = 0.02f;
    for (int s : {1, 3, 4, 5, 6, 8, 14, 15, 17, 33, 35, 36, 37}) Number(ph.PAR_Aux(s, 1), ph.PAR_Code(s, 1), q);
    ph.PAR_Aux(7, 1) = ph.PAR_Aux(6, 1);
    ph.PAR_Code(7, 1) = 1.0f;
    // Reflections h >= k >= 0 of two tetragonal cells up to 130 degrees.
    std::vector<std::pair<float, std::int32_t>> list;
    for (int h = 0; h <= 16; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= 16; ++l) {
          if (h + k + l == 0) continue;
          const float qq = a2 * static_cast<float>(h * h + k * k) + c2 * static_cast<float>(l * l);
          const float s = qq * 1.5406f * 1.5406f / 4.0f;
          if (s >= 1.0f) continue;
          const float tt = 2.0f * std::asin(std::sqrt(s)) * 57.29578f;
          if (tt < 11.0f || tt > 128.0f) continue;
          std::int32_t code = 0;
          Make_Reflection_Code(h, k, l, 1, p, code);
          list.push_back({tt, code});
        }
    std::sort(list.begin(), list.end());
    if (list.size() > 250) list.resize(250);
    PCR.Phase_Pattern_Count[1][p] = static_cast<int>(list.size());
    for (const auto& e : list) {
      ++total;
      Refl_Arrays.IREFS(total, 1) = e.second;
      Refl_Arrays.FF(total, 1) = 1000.0f;
      Refl_Arrays.CORR(total, 1) = 1.0f;
      Refl_Arrays.REFS(total, 3, 1) = 5.0f;
    }
  }
  Own_Parameters = q;
  PCR.Num_Refined = std::max(npar, q);
  for (int i = 1; i <= pat.NPTS; ++i) {
    Pattern_Arrays.TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    Pattern_Arrays.Y(i, 1) = 150.0f;
    Pattern_Arrays.VAR(i, 1) = 150.0f;
  }
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  int g = 0, l = 0;
  for (int k = 1; k <= total; ++k) Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    pat.NPTS);
}

// A reflection's parameters with the intensity derivatives of the parameters beyond the model's,
// written into its own ring slot alone: the sweep may take it on its threads, as it takes the
// program's routine, and as a structure's refined atoms would be taken.
void Reflection_With_Extra_Parameters(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Calc_Reflection_Params_CW(sweep, k, n, gauss_flag, lorentz_flag);
  CW_Ring_Slot& slot = CW_Slot(sweep.cw_ring, k);
  for (int q = Own_Parameters + 1; q <= PCR.Num_Refined; ++q)
    slot.entries.push_back({q, Q_Intensity, 0.01f * slot.Intensity * static_cast<float>(q % 7 + 1)});
}

// One cycle's pattern work: background, reflection parameters, every point with its normal
// equations, through the program's sweep.
void Pattern_Cycle() {
  const int npar = PCR.Num_Refined;
  Refined_Params_Type& rp = Refined_Params;
  for (int p = 1; p <= npar; ++p) {
    rp.VX[p] = 0.0f;
    std::fill_n(rp.RJAC.values.begin() + (p - 1) * rp.RJAC.n1, npar, 0.0f);
  }
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  int g = 0, l = 0;
  Sweep_Pattern_Points(The_Sweep_Records(), 1, Reflection_With_Extra_Parameters, Calc_Profile_Points_CW, g, l,
                       Reflection_Threads::Declared_Safe);
}

// The sweep with the argument's refined parameters on the given threads.
void Time_Pattern_Cycle(benchmark::State& state, int threads) {
  Make_Run(static_cast<int>(state.range(0)));
  Set_Sweep_Threads(threads);
  for (auto _ : state) {
    Pattern_Cycle();
    benchmark::DoNotOptimize(Refined_Params.RJAC.data());
  }
  state.counters["parameters"] = PCR.Num_Refined;
  state.counters["reflections"] = PCR.Phase_Pattern_Count[1][1] + PCR.Phase_Pattern_Count[1][2];
  state.counters["threads"] = Sweep_Thread_Count();
  Set_Sweep_Threads(0);
}
void BM_Cycle_Pattern(benchmark::State& state) { Time_Pattern_Cycle(state, 1); }
BENCHMARK(BM_Cycle_Pattern)->Arg(40)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);
void BM_Cycle_Pattern_8_Threads(benchmark::State& state) { Time_Pattern_Cycle(state, 8); }
BENCHMARK(BM_Cycle_Pattern_8_Threads)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The solution of the normal equations of the sweep with the argument's parameters: the matrix
// made complete as the cycle makes it, its diagonal 5 % larger (the stand-in structural
// parameters of one q % 7 have equal columns), inverted with the solution of the right side.
void BM_Solve_Normal_Equations(benchmark::State& state) {
  Make_Run(static_cast<int>(state.range(0)));
  Set_Sweep_Threads(1);
  Pattern_Cycle();
  Set_Sweep_Threads(0);
  const int npar = PCR.Num_Refined;
  quellix::Table2<float> full;
  full.Resize(npar, npar);
  quellix::Slot_Vector<float> rhs;
  for (int c = 1; c <= npar; ++c)
    for (int r = 1; r <= c; ++r) full(r, c) = full(c, r) = Refined_Params.RJAC(r, c) * (r == c ? 1.05f : 1.0f);
  quellix::Table2<float> a;
  for (auto _ : state) {
    a = full;
    rhs = Refined_Params.VX;
    float cond = 0.0f;
    if (Invert_Normal_Matrix(a, rhs, npar, cond) != 0) {
      state.SkipWithError("the normal matrix is singular");
      break;
    }
    benchmark::DoNotOptimize(a.data());
  }
  state.counters["parameters"] = npar;
}
BENCHMARK(BM_Solve_Normal_Equations)->Arg(300)->Unit(benchmark::kMillisecond);

// Both phases become crystal structures of group P 21 21 21 with six atoms of one neutron
// scattering length, profile 7 with refined X and Y, every atom's x, y, z and Biso refined.
void Make_Structure_Run(int mode) {
  Make_Run(0);
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup("P 21 21 21", g);
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  SF_Data.Patterns[1].FF_Val[1][9] = 0.6646f;
  int q = PCR.Num_Refined;
  int iat = 0;
  for (int p = 1; p <= 2; ++p) {
    PCR_Phase_Type& ph = PCR_Phases[p];
    ph.Jbt = 0;
    ph.Npr[1] = 7;
    ph.Jtyp[1] = 1;
    ph.Nat = 6;
    ph.PAR(15, 1) = 0.01f;
    ph.PAR(16, 1) = 0.02f;
    Number(ph.PAR_Aux(16, 1), ph.PAR_Code(16, 1), q);
    SF_Phase_Type& sp = SF_Data.Phases[p];
    sp.Nat = 6;
    sp.Nsym = g.Num_Reduced_Ops;
    sp.Cen = 1;
    sp.Nlat = 1;
    sp.Jtyp[1] = 1;
    sp.Ops.Resize(0);
    for (int s = 0; s < g.Num_Reduced_Ops; ++s) sp.Ops.Push_Back(g.Operators[s]);
    Set_Phase_Group_Factors(sp);
    for (int a = 1; a <= 6; ++a) {
      PCR_Atom_Type& at = PCR_Atoms[++iat];
      at = PCR_Atom_Type{};
      for (int c = 1; c <= 3; ++c) at.Atom_Par[c] = 0.07f * static_cast<float>(a * c % 13) + 0.01f * p;
      at.Atom_Par[4] = 0.5f;
      at.Atom_Par[5] = 1.0f;
      for (int c = 1; c <= 4; ++c) Number(at.Atom_Aux[c], at.Atom_Codes[c], q);
      SF_Data.Atom_Species(iat, 1, 1) = 1;
    }
  }
  PCR.Num_Refined = q;
  Setup_State.Setup_Patterns[1].Calc_Mode = mode;
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
}

void BM_Cycle_Pattern_Mode(benchmark::State& state) {
  Make_Structure_Run(static_cast<int>(state.range(0)));
  const int npar = PCR.Num_Refined;
  Refined_Params_Type& rp = Refined_Params;
  for (auto _ : state) {
    for (int p = 1; p <= npar; ++p) {
      rp.VX[p] = 0.0f;
      std::fill_n(rp.RJAC.values.begin() + (p - 1) * rp.RJAC.n1, npar, 0.0f);
    }
    Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
    int g = 0, l = 0;
    Sweep_Pattern_Points_CW(The_Sweep_Records(), 1, g, l);
    benchmark::DoNotOptimize(rp.RJAC.data());
  }
  state.counters["parameters"] = npar;
  state.counters["mode"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Cycle_Pattern_Mode)->Arg(0)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;

fs::path Examples() { return fs::path(TARNVALE_EXAMPLES); }
fs::path Bench_Data() { return fs::path(TARNVALE_BENCH_DATA); }

// The timed cycles compute and solve everything but move nothing (every relaxation factor 0), so
// that each is the same cycle of the same model: a fit that has not settled (the joint
// round-robin fit wanders between cycles, its windows holding 1.5 to 3 million pairs) would
// otherwise time a different cycle for every count of iterations.
void Apply_No_Shifts() { PCR.R_at = PCR.R_an = PCR.R_pr = PCR.R_gl = 0.0f; }

// The folders the runs of this process are set up in, removed when the process ends (a run of
// the round robin leaves tens of megabytes in its folder).
struct Scratch_Folders {
  std::vector<fs::path> dirs;
  ~Scratch_Folders() {
    std::error_code gone;
    for (const fs::path& d : dirs) fs::remove_all(d, gone);
  }
};
Scratch_Folders Scratch_Dirs;

// Reads and sets up the run of control file `code` in `dir`, as the console program does with its
// arguments: `data` and `ext` name the data file ("" for those the control file names).
bool Read_And_Prepare_Run(const fs::path& dir, const std::string& code, const std::string& data,
                          const std::string& ext) {
  fs::current_path(dir);
  Set_Screen_Line_Writer([](std::string_view) {});
  Shell_Files.Names[1] = code;
  Data_File(1) = data;
  Data_Ext(1) = ext;
  Open_Run_File(1);
  Open_Run_File(2);
  if (Run_Error) return false;
  if (Read_PCR_File() != Step_Status::Done) return false;
  return Prepare_Refinement() != Step_Status::Run_Error;
}

// The PbSO4-like run read and set up in a folder of its own, once per process: the true control
// file, so that the cycles stay where the model converged. The convergence test never ends the
// run early (Eps 1e-6), so every timed call is one plain cycle.
bool PbSO4_Ready = false;
int Round_Robin_Ready = -1;  // the round-robin case read and set up in this process, -1 none

// A folder of the process's own for a run's files (prefix, the process number, suffix), removed
// at the end.
fs::path Scratch_Dir(const std::string& prefix, const std::string& suffix = "") {
  const fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + suffix);
  fs::create_directories(dir);
  Scratch_Dirs.dirs.push_back(dir);
  return dir;
}

// The run set up made to take one plain cycle at every call, moving nothing: the convergence test
// never ends it early (Eps 1e-6).
void Take_Plain_Cycles() {
  PCR.NCY = 1;
  PCR.Eps = 1.0e-6f;
  Apply_No_Shifts();
}

bool Set_Up_PbSO4_Run() {
  if (PbSO4_Ready) return true;
  Round_Robin_Ready = -1;
  const fs::path dir = Scratch_Dir("bench_pbso4_");
  fs::copy_file(Examples() / "pbso4_x.pcr", dir / "pbso4_x.pcr", fs::copy_options::overwrite_existing);
  fs::copy_file(Examples() / "pbso4_x.dat", dir / "pbso4_x.dat", fs::copy_options::overwrite_existing);
  if (!Read_And_Prepare_Run(dir, "pbso4_x", "pbso4_x", "")) return false;
  Take_Plain_Cycles();
  PbSO4_Ready = true;
  return true;
}

// Point-reflection pairs of the pattern's windows: the work of one sweep.
double Window_Pairs() {
  double pairs = 0;
  const Point_Reflections* kr = Pattern_Arrays.KR.Column(1);
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) {
    const Point_Reflections e = kr[i - 1];
    if (e.First > 0 && e.Last >= e.First) pairs += e.Last - e.First + 1;
  }
  return pairs;
}

// The argument is the thread count of the sweeps (0: the machine's).
void BM_PbSO4_Cycle(benchmark::State& state) {
  if (!Set_Up_PbSO4_Run()) {
    state.SkipWithError("the PbSO4-like run could not be set up");
    return;
  }
  Set_Sweep_Threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts) != Step_Status::Done) {
      state.SkipWithError("the cycle failed");
      break;
    }
  }
  state.counters["parameters"] = PCR.Num_Refined;
  state.counters["reflections"] = PCR.Phase_Pattern_Count[1][1];
  state.counters["points"] = PCR_Patterns[1].NPTS;
  state.counters["pairs"] = Window_Pairs();
  state.counters["threads"] = Sweep_Thread_Count();
  Set_Sweep_Threads(0);
}
BENCHMARK(BM_PbSO4_Cycle)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PbSO4_Whole_Refinement(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("bench_pbso4_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ifstream in(Examples() / "pbso4_x_start.pcr", std::ios::binary);
  std::stringstream pcr;
  pcr << in.rdbuf();
  fs::copy_file(Examples() / "pbso4_x.dat", dir / "pbso4_x.dat", fs::copy_options::overwrite_existing);
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(dir / "pbso4_x.pcr", std::ios::binary) << pcr.str();
    state.ResumeTiming();
    if (bench::Run_Tarncon(dir, "pbso4_x", "pbso4_x.dat", static_cast<int>(state.range(0))) != 0) {
      state.SkipWithError("tarncon failed");
      break;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_PbSO4_Whole_Refinement)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads and sets up case c in a folder of its own, as the console program does with its
// arguments, from the start control file; then every timed call is one plain cycle (the
// convergence test never ends the run early: Eps 1e-6). Nothing when the folder is not given.
bool Set_Up_Round_Robin(int c) {
  if (Round_Robin_Ready == c) return true;
  const std::string from = bench::Round_Robin_Folder();
  if (from.empty()) return false;
  const bench::Round_Robin_Start& rc = bench::Round_Robin_Starts[c];
  const fs::path dir = Scratch_Dir("bench_round_robin_", std::string("_") + rc.code);
  for (const char* name : {"PBSO4.XRA", "PBSO4.CWN"})
    fs::copy_file(fs::path(from) / name, dir / name, fs::copy_options::overwrite_existing);
  const std::string pcr = std::string(rc.code) + ".pcr";
  fs::copy_file(fs::path(from) / pcr, dir / pcr, fs::copy_options::overwrite_existing);
  const std::string data = rc.data;
  const std::size_t point = std::min(data.find('.'), data.size());
  if (!Read_And_Prepare_Run(dir, rc.code, data.substr(0, point), data.substr(point))) return false;
  // Refined first to where the peer's fit ends (at most 30 cycles, the file's convergence test),
  // so that the timed cycles are those of the converged model, with its peak widths and windows.
  PCR.NCY = 30;
  if (Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts) != Step_Status::Done) return false;
  Take_Plain_Cycles();
  PbSO4_Ready = false;
  Round_Robin_Ready = c;
  return true;
}

// Times the cycles of the run set up, on the benchmark's thread count, with the points, the
// point-reflection pairs of every pattern's windows, the reflections and the time per pair.
void Time_Set_Up_Cycles(benchmark::State& state, int threads) {
  Set_Sweep_Threads(threads);
  for (auto _ : state) {
    if (Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts) != Step_Status::Done) {
      state.SkipWithError("the cycle failed");
      break;
    }
  }
  double points = 0, pairs = 0, reflections = 0;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    points += PCR_Patterns[n].NPTS;
    const Point_Reflections* kr = Pattern_Arrays.KR.Column(n);
    for (int i = 1; i <= PCR_Patterns[n].NPTS; ++i)
      if (kr[i - 1].First > 0 && kr[i - 1].Last >= kr[i - 1].First) pairs += kr[i - 1].Last - kr[i - 1].First + 1;
    for (int p = 1; p <= PCR.Nph; ++p) reflections += PCR.Phase_Pattern_Count[n][p];
  }
  state.counters["parameters"] = PCR.Num_Refined;
  state.counters["points"] = points;
  state.counters["reflections"] = reflections;
  state.counters["pairs"] = pairs;
  // Seconds per pair, printed in ns by the counter's own scale.
  state.counters["time_per_pair"] = benchmark::Counter(pairs * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["threads"] = Sweep_Thread_Count();
  Set_Sweep_Threads(0);
}

// Arguments: the case (0 X-rays, 1 neutrons, 2 both) and the thread count of the sweeps.
void BM_Round_Robin_Cycle(benchmark::State& state) {
  if (!Set_Up_Round_Robin(static_cast<int>(state.range(0)))) {
    state.SkipWithError("no round-robin case: TARNVALE_ROUND_ROBIN names no folder with it");
    return;
  }
  Time_Set_Up_Cycles(state, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_Round_Robin_Cycle)
    ->ArgNames({"case", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Larger cells on the round robin's X-ray pattern: its model refined to convergence (the console
// program on the start control file), then every cell edge scaled by 1, 1.26, 1.587 or 2 (the
// volume, and about the number of reflections, by 1, 2, 4 or 8) with windows of 20 FWHM, so that
// the points meet from about 40 to about 330 reflections each. The large case also refines 63
// more atoms (x, y, z, Biso; the last on the mirror, without y): 283 parameters, each atom's
// parameters entering every reflection's intensity, as the atoms of a large structure do.
constexpr float Cell_Scales[] = {1.0f, 1.26f, 1.587f, 2.0f};
constexpr int Extra_Atoms = 63;

// Reads and sets up the large cell of scale s (an index of Cell_Scales), with the extra atoms or
// without, in a folder of its own as the console program does.
bool Set_Up_Large_Cell(int s, bool extra) {
  const int id = 10 + 2 * s + (extra ? 1 : 0);
  if (Round_Robin_Ready == id) return true;
  const std::string converged = bench::Converged_Round_Robin_File(bench::Round_Robin_X_Ray);
  if (converged.empty()) return false;
  const std::string text = bench::Large_Cell_Control_File(converged, Cell_Scales[s], extra ? Extra_Atoms : 0);
  if (text.empty()) return false;
  const fs::path dir = Scratch_Dir("bench_large_cell_", "_" + std::to_string(id));
  fs::copy_file(fs::path(bench::Round_Robin_Folder()) / "PBSO4.XRA", dir / "PBSO4.XRA",
                fs::copy_options::overwrite_existing);
  std::ofstream(dir / "pbax_cell.pcr", std::ios::binary) << text;
  if (!Read_And_Prepare_Run(dir, "pbax_cell", "PBSO4", ".XRA")) return false;
  PbSO4_Ready = false;
  Round_Robin_Ready = id;
  return true;
}

// Arguments: the cell's scale (Cell_Scales), whether the extra atoms are refined, the threads.
void BM_Large_Cell_Cycle(benchmark::State& state) {
  if (!Set_Up_Large_Cell(static_cast<int>(state.range(0)), state.range(1) != 0)) {
    state.SkipWithError("no large cell: TARNVALE_ROUND_ROBIN names no folder with the round robin");
    return;
  }
  Time_Set_Up_Cycles(state, static_cast<int>(state.range(2)));
}
BENCHMARK(BM_Large_Cell_Cycle)
    ->ArgNames({"scale", "atoms", "threads"})
    ->ArgsProduct({{0, 1, 2, 3}, {0}, {1, 8}})
    ->Args({3, 1, 1})
    ->Args({3, 1, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The P 1 model read and set up from its control file in a folder of its own, as the console
// program does with its arguments; every timed call is then one plain cycle that moves nothing.
bool Set_Up_P1_Run() {
  constexpr int id = 30;
  if (Round_Robin_Ready == id) return true;
  const fs::path from = Bench_Data() / "p1_283_parameters";
  const fs::path dir = Scratch_Dir("bench_p1_283_");
  for (const char* name : {"p1_283.pcr", "p1_283.dat"})
    fs::copy_file(from / name, dir / name, fs::copy_options::overwrite_existing);
  if (!Read_And_Prepare_Run(dir, "p1_283", "p1_283", ".dat")) return false;
  Take_Plain_Cycles();
  PbSO4_Ready = false;
  Round_Robin_Ready = id;
  return true;
}

// The argument is the thread count of the sweeps.
void BM_P1_283_Parameters_Cycle(benchmark::State& state) {
  if (!Set_Up_P1_Run()) {
    state.SkipWithError("the P 1 run could not be set up");
    return;
  }
  Time_Set_Up_Cycles(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_P1_283_Parameters_Cycle)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
