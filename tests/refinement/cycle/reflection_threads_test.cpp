// The reflection pass of a constant-wavelength sweep on the sweep's threads: the PbSO4-like
// example (6,000 points, 767 reflections of a five-atom Pnma structure, 34 refined parameters)
// swept in the general, fast nuclear and pseudo-Voigt families, with widths that go negative at
// some reflections, gives on 1, 2, 3 and 7 threads, sweep after sweep, the same bits in every
// reflection's arrays and ring slot, in DERIV, VX, RJAC and YC, the same flags and the same
// listing lines in the same order, with the rows packed in the pass as a packing of their own
// packs them; and the sweeps of rings too small for the reflections (in steps, or one
// reflection after another, point by point) give the same pattern, sums, flags and lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/parameter_slots.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/run_statistics.h"
#include "base/run_units.h"
#include "base/screen_messages.h"
#include "base/setup_state.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/point_sweep.h"
#include "cycle/sweep_threads.h"
#include "cycle/point_derivatives.h"
#include "cycle/reflection_order.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_reader.h"
#include "setup/prepare_refinement.h"
#include "sfac/sf_model_load.h"
#include "system/units.h"
#include "../../common/temp_path.h"
#include "driver/cycle_records.h"

namespace tarnvale::testing {
namespace {

namespace fs = std::filesystem;

fs::path Examples() { return fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples"; }

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The example read and set up in a folder of its own, as the program sets up a run.
bool Set_Up_PbSO4(const fs::path& dir) {
  fs::create_directories(dir);
  for (const char* f : {"pbso4_x.pcr", "pbso4_x.dat"})
    fs::copy_file(Examples() / f, dir / f, fs::copy_options::overwrite_existing);
  fs::current_path(dir);
  Set_Screen_Line_Writer([](std::string_view) {});
  Shell_Files.Names[1] = "pbso4_x";
  Data_File(1) = "pbso4_x";
  Open_Run_File(1);
  Open_Run_File(2);
  if (Run_Error || Read_PCR_File() != Step_Status::Done) return false;
  return Prepare_Refinement() != Step_Status::Run_Error;
}

// Everything a sweep leaves, as bits: the pattern and the sums; the reflections' arrays; their
// ring slots, DERIV and the ring's tangents (the parallel form only: a small ring holds other
// slots).
struct Sweep_Bits {
  std::vector<std::uint32_t> sums, reflections, ring;
  // The segments and layout numbers of the rows as the sweep left them, and as a packing of its
  // own (Pack_CW_Rows) makes them from the same entries.
  std::vector<std::uint32_t> layouts, repacked;
  int gauss = 0, lorentz = 0;
  std::string listing;
};

void Put(std::vector<std::uint32_t>& to, float v) { to.push_back(std::bit_cast<std::uint32_t>(v)); }
void Put(std::vector<std::uint32_t>& to, int v) { to.push_back(static_cast<std::uint32_t>(v)); }

int Last_Reflection() {
  int last = 0;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) last = std::max(last, Pattern_Arrays.KR(i, 1).Last);
  return last;
}

// The segments of rows 1..last with their layout numbers, and the layouts' lists of numbers.
std::vector<std::uint32_t> Layout_Bits(int last) {
  std::vector<std::uint32_t> to;
  for (int k = 1; k <= last; ++k) {
    const CW_Ring_Slot& s = CW_Slot(CW_Ring, k);
    for (int v : {s.segment_last, s.layout, int{s.segment_kind_mask}, int{s.segment_values_finite},
                  static_cast<int>(s.segments.size())})
      Put(to, v);
    for (const CW_Ring_Slot::Segment& g : s.segments)
      for (int v : {g.q, static_cast<int>(g.first), static_cast<int>(g.octs)}) Put(to, v);
    for (float v : s.segment_values) Put(to, v);
    for (std::uint8_t v : s.segment_kinds) Put(to, int{v});
  }
  Put(to, CW_Row_Layouts.Count);
  for (int id = 0; id < CW_Row_Layouts.Count; ++id)
    for (const CW_Number_Range& r : CW_Row_Layouts.Layouts[static_cast<std::size_t>(id)]) {
      Put(to, r.q);
      Put(to, static_cast<int>(r.count));
    }
  return to;
}

// One sweep of pattern 1 as a cycle runs it, DERIV filled with deriv first, the listing written to
// a file of its own.
Sweep_Bits Sweep(int threads, const fs::path& listing, float deriv) {
  Refined_Params_Type& rp = Refined_Params;
  const int npar = PCR.Num_Refined;
  Set_Sweep_Threads(threads);
  std::fill(rp.VX.begin(), rp.VX.end(), 0.0f);
  std::fill(rp.RJAC.values.begin(), rp.RJAC.values.end(), 0.0f);
  std::fill(rp.DERIV.begin(), rp.DERIV.end(), deriv);
  Run_Statistics.Points_Computed[1] = Run_Statistics.Points_With_Reflections[1] = 0;
  if (Background_Modes.Calc_In_Cycle[1])
    Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  if (quellix::system::Is_Unit_Connected(Listing_Unit)) quellix::system::Close_Unit(Listing_Unit);
  quellix::system::Open_Unit(Listing_Unit, listing.string(), {quellix::system::File_Status::Replace});
  Sweep_Bits b;
  Sweep_Pattern_Points_CW(The_Sweep_Records(), 1, b.gauss, b.lorentz);
  quellix::system::Close_Unit(Listing_Unit);
  Set_Sweep_Threads(0);
  b.listing = Read(listing);

  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Put(b.sums, Pattern_Arrays.YC(i, 1));
  for (int p = 1; p <= npar; ++p) {
    Put(b.sums, rp.VX[p]);
    for (int q = p; q <= npar; ++q) Put(b.sums, rp.RJAC(p, q));
  }
  Put(b.sums, Run_Statistics.Points_Computed[1]);
  Put(b.sums, Run_Statistics.Points_With_Reflections[1]);
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int last = Last_Reflection();
  for (int k = 1; k <= last; ++k) {
    for (const auto* t : {&ra.HALFG, &ra.HALFL, &ra.GAM, &ra.FF, &ra.CORR, &ra.ASFA, &ra.BSFA, &ra.FHASEN})
      Put(b.reflections, (*t)(k, 1));
    for (int j = 1; j <= 6; ++j) Put(b.reflections, ra.REFS(k, j, 1));
  }
  for (float v : rp.DERIV) Put(b.ring, v);
  for (int s = 1; s <= ra.TANN.Last(); ++s) {
    Put(b.ring, ra.TANN[s]);
    Put(b.ring, ra.TANN2[s]);
    Put(b.ring, ra.HSS[s]);
  }
  for (int k = 1; k <= last; ++k) {
    const CW_Ring_Slot& s = CW_Slot(CW_Ring, k);
    for (int v : {s.k, s.phase, int{s.Has_Axial_Entries}, int{s.Has_Asym_Entries}, int{s.packed}}) Put(b.ring, v);
    for (float v : {s.T, s.dT_dTk, s.Tan_Theta, s.Tan_2Theta, s.Scale, s.Intensity, s.TCH_dH_dHG, s.TCH_dH_dHL,
                    s.TCH_dEta_dHG, s.TCH_dEta_dHL})
      Put(b.ring, v);
    Put(b.ring, static_cast<int>(s.entries.size()));
    for (const CW_Derivative_Entry& e : s.entries) {
      Put(b.ring, e.q);
      Put(b.ring, int{e.kind});
      Put(b.ring, e.value);
    }
    for (const CW_Ring_Slot::Run& r : s.runs)
      for (int v : {r.q, static_cast<int>(r.count), static_cast<int>(r.first), int{r.kind}}) Put(b.ring, v);
    for (float v : s.run_values) Put(b.ring, v);
  }
  if (last < CW_Ring_Size(CW_Ring)) {  // the ring holds every reflection: the rows as the sweep left them
    b.layouts = Layout_Bits(last);
    Pack_CW_Rows(CW_Ring, CW_Row_Layouts, Run_Dimensions, PCR, last);
    b.repacked = Layout_Bits(last);
  }
  return b;
}

TEST(ReflectionThreads, EveryThreadCountGivesTheValuesOfOneThread) {
  const fs::path dir = quellix::testing_support::Unique_Temp_Path("reflection_threads", "");
  ASSERT_TRUE(Set_Up_PbSO4(dir)) << Run_Error_Message;
  ASSERT_GT(PCR.Num_Refined, 0);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), std::max(Run_Dimensions.MaxPARAM, PCR.Num_Refined));
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  ASSERT_TRUE(Load_Structure_Factor_Model().empty());
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);
  const int last = Last_Reflection();
  ASSERT_GT(last, 500);
  ASSERT_LT(last, Run_Dimensions.MaxOVERL) << "the ring holds every reflection: the parallel form";

  // The Gaussian width's square below 0 around tan(theta) = sqrt(W / U), the Lorentzian width
  // below 0 at high angles.
  PCR_Phase_Type& ph = PCR_Phases[1];
  const float u = ph.PAR(par::U, 1), w = ph.PAR(par::W, 1);
  ASSERT_GT(u, 0.0f);
  ASSERT_GT(w, 0.0f);
  ph.PAR(par::V, 1) = -2.02f * std::sqrt(u * w);
  ph.PAR(par::X, 1) = -1.5f * std::fabs(ph.PAR(par::Y, 1)) - 0.01f;

  for (int mode : {0, 1, 10}) {
    SCOPED_TRACE("calculation mode " + std::to_string(mode));
    Setup_State.Setup_Patterns[1].Calc_Mode = mode;
    const Sweep_Bits one = Sweep(1, dir / "one.out", 1.0e3f);
    EXPECT_EQ(one.gauss, -1);
    EXPECT_EQ(one.lorentz, -1);
    EXPECT_NE(one.listing.find(" => Square of FWHM(G) < 0 at 2theta: "), std::string::npos) << one.listing;
    const bool lorentz_line = one.listing.find(" => Lorentzian FWHM <0 at 2theta: ") != std::string::npos ||
                              one.listing.find(" => Lorentzian FWHM < 0 at 2theta: ") != std::string::npos;
    EXPECT_TRUE(lorentz_line) << one.listing;
    EXPECT_GT(std::count(one.listing.begin(), one.listing.end(), '\n'), 4);
    EXPECT_GT(one.layouts.size(), static_cast<std::size_t>(6 * last)) << "rows laid out in segments";
    EXPECT_TRUE(one.layouts == one.repacked) << "rows packed in the reflection pass";
    // The layouts numbered by the rows' numbers alone, as where two lists share a key.
    ASSERT_GT(CW_Row_Layouts.Count, 1) << "rows of several lists of numbers";
    Give_CW_Rows_One_Key(true);
    Pack_CW_Rows(CW_Ring, CW_Row_Layouts, Run_Dimensions, PCR, last);
    Give_CW_Rows_One_Key(false);
    EXPECT_TRUE(Layout_Bits(last) == one.layouts) << "layouts numbered without keys";
    for (int threads : {2, 3, 7, 1, 7, 3, 2}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const Sweep_Bits b = Sweep(threads, dir / "threads.out", 1.0e3f);
      EXPECT_TRUE(b.sums == one.sums) << "YC, VX, RJAC";
      EXPECT_TRUE(b.reflections == one.reflections) << "reflection arrays";
      EXPECT_TRUE(b.ring == one.ring) << "ring slots, DERIV";
      EXPECT_TRUE(b.layouts == one.layouts) << "segments and layouts";
      EXPECT_TRUE(b.layouts == b.repacked) << "rows packed in the reflection pass";
      EXPECT_EQ(b.gauss, one.gauss);
      EXPECT_EQ(b.lorentz, one.lorentz);
      EXPECT_EQ(b.listing, one.listing);
    }
    // Rings of no more slots than reflections: the blocks in steps, the reflections of each
    // step computed before its blocks (a ring of every reflection but no slot to spare: one
    // step; of a quarter of them: several), and a ring of the most reflections one point meets,
    // fewer than a block meets: one reflection after another as the points meet them; a ring of
    // a quarter of them that a sweep on several threads widens to hold every reflection, to sum
    // its blocks in one step (on one thread it keeps its slots and goes in steps); and a ring of
    // the most reflections one point meets that a sweep on one thread widens to the reflections
    // of its widest block, to sum its blocks in steps, and on several to every reflection. The
    // background points before the first reflection are summed before any reflection clears
    // DERIV, which an integrated-intensity pass of the cycle before leaves holding its last
    // reflection's derivatives: the sweep starts from a clear row all the same.
    const int maxo = Run_Dimensions.MaxOVERL;
    std::vector<Sweep_Point> list;
    int point_span = 0;
    for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) {
      const Point_Reflections e = Pattern_Arrays.KR(i, 1);
      if (Point_Skipped(e)) continue;
      list.push_back({i, e.First != 0 && e.Last != 0 ? e.First : 0, e.First != 0 ? e.Last : 0});
      if (e.First != 0 && e.Last != 0) point_span = std::max(point_span, e.Last - e.First + 1);
    }
    const struct {
      int ring;
      bool widened;       // the sweeps on several threads widen the ring to every reflection
      std::size_t steps;  // 0: point by point; 2: more than one
    } rings[] = {
        {last, false, 1}, {last / 4, false, 2}, {point_span, false, 0}, {last / 4, true, 1}, {point_span, true, 1}};
    const int widest = Widest_Block_Reflections(list);
    ASSERT_GT(widest, point_span) << "a block meets more reflections than one point";
    ASSERT_LT(widest, last / 4) << "a quarter of the reflections hold those of every block";
    for (const auto& r : rings) {
      SCOPED_TRACE("a ring of " + std::to_string(r.ring) + (r.widened ? " slots widened" : " slots"));
      const std::vector<Sweep_Step> steps = Plan_Sweep_Steps(list, r.widened ? last + 1 : r.ring);
      if (r.steps < 2) EXPECT_EQ(steps.size(), r.steps);
      else EXPECT_GE(steps.size(), r.steps);
      // Each ring of its own MaxOVERL slots, not kept as a case before widened it.
      Run_Dimensions.MaxOVERL = r.ring;
      Use_CW_Ring_Widening(false);
      Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
      Use_CW_Ring_Widening(r.widened);
      for (int threads : {1, 7, 2}) {
        if (threads == 1 && !r.widened) continue;
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Sweep_Bits small = Sweep(threads, dir / "small.out", 1.0e3f);
        // On one thread the ring keeps its slots, or takes those of the widest block where it
        // has fewer, and the sweep goes in steps; the ring once widened stays so.
        const int one_thread_ring = widest >= r.ring ? widest + 1 : r.ring;
        EXPECT_EQ(CW_Ring_Size(CW_Ring), !r.widened ? r.ring : threads > 1 ? last + 1 : one_thread_ring);
        EXPECT_TRUE(small.sums == one.sums) << "YC, VX, RJAC";
        EXPECT_TRUE(small.reflections == one.reflections) << "reflection arrays";
        EXPECT_EQ(small.gauss, one.gauss);
        EXPECT_EQ(small.lorentz, one.lorentz);
        EXPECT_EQ(small.listing, one.listing);
        // The rows the last step read are numbered by that step: each row's layout lists its
        // numbers.
        const std::vector<Sweep_Step> swept = Plan_Sweep_Steps(list, CW_Ring_Size(CW_Ring));
        if (r.widened) {
          EXPECT_FALSE(swept.empty()) << "the blocks summed in steps";
        }
        if (swept.empty()) continue;
        for (int k = swept.back().low; k >= 1 && k <= swept.back().high; ++k) {
          const CW_Ring_Slot& slot = CW_Slot(CW_Ring, k);
          if (slot.k != k || slot.segments.empty()) continue;
          ASSERT_GE(slot.layout, 0) << "reflection " << k;
          ASSERT_LT(slot.layout, CW_Row_Layouts.Count) << "reflection " << k;
          const std::vector<CW_Number_Range>& l = CW_Row_Layouts.Layouts[static_cast<std::size_t>(slot.layout)];
          ASSERT_EQ(l.size(), slot.runs.size()) << "reflection " << k;
          for (std::size_t m = 0; m < l.size(); ++m) {
            EXPECT_EQ(l[m].q, slot.runs[m].q) << "reflection " << k;
            EXPECT_EQ(l[m].count, slot.runs[m].count) << "reflection " << k;
          }
        }
      }
    }
    Run_Dimensions.MaxOVERL = maxo;
    Use_CW_Ring_Widening(true);
    Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  }
  quellix::system::Close_Unit(1);
  quellix::system::Close_Unit(2);
  fs::current_path(fs::temp_directory_path());
  if (!HasFailure()) fs::remove_all(dir);
}

// A routine built on the program's, adding an intensity entry of its own to every reflection's
// row, and noting the threads it ran on. With Wait_For_Another set, the first thread to call it
// waits there (for at most 20 s) until another thread has called it: where the sweep takes the
// routine on its threads, the others then take the reflections the first one cannot.
std::mutex Wrapper_Lock;
std::condition_variable Wrapper_Called;
std::set<std::thread::id> Wrapper_Threads;
bool Wait_For_Another = false;
void Reflection_With_Extra_Entry(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Calc_Reflection_Params_CW(sweep, k, n, gauss_flag, lorentz_flag);
  CW_Ring_Slot& slot = CW_Slot(sweep.cw_ring, k);
  if (slot.k == k) slot.entries.push_back({PCR.Num_Refined, Q_Intensity, 0.01f * slot.Intensity});
  std::unique_lock<std::mutex> guard(Wrapper_Lock);
  Wrapper_Threads.insert(std::this_thread::get_id());
  Wrapper_Called.notify_all();
  if (Wait_For_Another && Wrapper_Threads.size() == 1) {
    Wait_For_Another = false;
    Wrapper_Called.wait_for(guard, std::chrono::seconds(20), [] { return Wrapper_Threads.size() > 1; });
  }
}

// A reflection routine of a caller goes to the sweep's threads where the caller declares it
// safe there, and gives the sums of the same routine taken one reflection after another.
TEST(ReflectionThreads, ARoutineDeclaredSafeGoesToTheThreads) {
  const fs::path dir = quellix::testing_support::Unique_Temp_Path("reflection_threads_declared", "");
  ASSERT_TRUE(Set_Up_PbSO4(dir)) << Run_Error_Message;
  Point_Deriv.Bind(Refined_Params.DERIV.data(), std::max(Run_Dimensions.MaxPARAM, PCR.Num_Refined));
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  ASSERT_TRUE(Load_Structure_Factor_Model().empty());
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);
  auto sweep = [](int threads, Reflection_Threads declared) {
    Refined_Params_Type& rp = Refined_Params;
    std::fill(rp.VX.begin(), rp.VX.end(), 0.0f);
    std::fill(rp.RJAC.values.begin(), rp.RJAC.values.end(), 0.0f);
    Set_Sweep_Threads(threads);
    Wrapper_Threads.clear();
    Wait_For_Another = threads > 1 && declared == Reflection_Threads::Declared_Safe;
    int g = 0, l = 0;
    Sweep_Pattern_Points(The_Sweep_Records(), 1, Reflection_With_Extra_Entry, Calc_Profile_Points_CW, g, l, declared);
    Set_Sweep_Threads(0);
    std::vector<std::uint32_t> bits;
    for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Put(bits, Pattern_Arrays.YC(i, 1));
    for (int p = 1; p <= PCR.Num_Refined; ++p) {
      Put(bits, rp.VX[p]);
      for (int q = p; q <= PCR.Num_Refined; ++q) Put(bits, rp.RJAC(p, q));
    }
    return std::pair{bits, Wrapper_Threads.size()};
  };
  const auto [serial, serial_threads] = sweep(7, Reflection_Threads::Known_Routines);
  EXPECT_EQ(serial_threads, 1u);
  EXPECT_NE(Refined_Params.VX[PCR.Num_Refined], 0.0f) << "the extra entry reached the sums";
  const auto [one, one_threads] = sweep(1, Reflection_Threads::Declared_Safe);
  const auto [seven, seven_threads] = sweep(7, Reflection_Threads::Declared_Safe);
  EXPECT_GT(seven_threads, 1u);
  EXPECT_TRUE(one == serial);
  EXPECT_TRUE(seven == serial);
  quellix::system::Close_Unit(1);
  quellix::system::Close_Unit(2);
  fs::current_path(fs::temp_directory_path());
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace tarnvale::testing
