// Once-per-cycle parameters of a constant-wavelength reflection: d, Bragg angle, position,
// widths, intensity and the sparse derivative row of the point sums.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <numeric>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "cycle/cw_profile.h"
#include "cycle/sweep_threads.h"
#include "cycle/optimised_modes.h"
#include "profile/microstructure.h"
#include "profile/peak_position.h"
#include "profile/peak_shapes.h"
#include "cycle/reflection_geometry.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/pref_orientation.h"
#include "base/reflection_code.h"
#include "sfac/fast_sf.h"
#include "sfac/sf_model.h"
#include "sfac/structure_factor_dispatch.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

constexpr float Deg = 57.29578f;       // 180/pi
constexpr float Two_Deg = 114.59155f;  // 360/pi

// The one scratch derivative-vector handle of the reflection routine.
struct Row_Builder {
  CW_Ring_Slot* slot = nullptr;
  void Add(int q, CW_Quantity kind, float v) {
    if (q <= 0 || v == 0.0f) return;
    slot->entries.push_back({q, kind, v});
  }
};

int Number(float aux) { return static_cast<int>(aux); }

// Where this thread's reflections put the lines of the widths they replace (nullptr: written at
// once).
thread_local std::vector<CW_Width_Warning>* Width_Warnings = nullptr;

void Warn_Width(const CW_Width_Warning& w) {
  if (Width_Warnings != nullptr) Width_Warnings->push_back(w);
  else Write_CW_Width_Warning(w);
}

}  // namespace

void Keep_CW_Width_Warnings(std::vector<CW_Width_Warning>* sink) { Width_Warnings = sink; }

void Write_CW_Width_Warning(const CW_Width_Warning& w) {
  // The fast nuclear family closes its lines in its own words.
  if (!w.lorentz) {
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(A,F8.3,A,I4,A)",
                                          " => Square of FWHM(G) < 0 at 2theta: ", w.tk, " for phase no. ", w.phase,
                                          w.fast ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10");
    return;
  }
  quellix::system::Write_Format_To_Unit(
      Listing_Unit, "(A,F8.3,A,I4,A)",
      w.fast ? " => Lorentzian FWHM <0 at 2theta: " : " => Lorentzian FWHM < 0 at 2theta: ", w.tk, " for phase no. ",
      w.phase, w.fast ? "  Fixing to HL=1.0e-10" : " -> Fixing to HL=1.0e-10");
}

bool CW_Reflections_Thread_Safe(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                                const PCR_Phase_List& phases, const SF_Run_Data& sf, const Run_Dimensions_Type& dims,
                                int n, int last) {
  if (last > dims.MaxREFLX) return false;  // STRAIN stops the run
  const int nor = patterns[n].Nor;
  if (nor < 0 || nor > 3) return false;  // the preferred-orientation factor stops the run
  // The atoms of the phases before, as the structure-factor call counts them.
  int offset = 0;
  for (int p = 1; p <= std::min(pcr.Nph, PCR_Max_Phases); ++p) {
    const PCR_Phase_Type& ph = phases[p];
    const int jbt = std::abs(ph.Jbt);
    if (ph.Contrib[n] != 0 && jbt != Jbt_Profile_Fixed_Scale && jbt != Jbt_Profile_Variable_Scale) {
      if (p > sf.Phases.Last() || ph.Jbt != Jbt_Crystal || sf.Phases[p].Jbt != Jbt_Crystal) return false;
      for (int i = 1; i <= sf.Phases[p].Nat; ++i)
        if (sf.Species(offset + i, 1, n) < 0) return false;  // an object's or SASH multiplier
    }
    if (p <= sf.Phases.Last()) offset += sf.Phases[p].Nat;
  }
  return true;
}

namespace {

// Scratch of the segment layouts: the entries of a row by layer and number, and the count of
// each number's entries so far (all 0 between rows).
struct Row_Layout_Scratch {
  struct Entry {
    int layer, q;
    float value;
    std::uint8_t kind;
  };
  std::vector<Entry> sorted, layered;
  std::vector<int> met, order, at;  // at: by number, the entry of the layer being read out, or -1
};

// The last layouts made, of one packing, and the one the last slot took (one of them).
struct Recent_Layouts {
  std::array<int, 8> id{-1, -1, -1, -1, -1, -1, -1, -1};
  std::size_t next = 0;
  int last = -1;
};

// The segments of a packed slot's row (see CW_Ring_Slot::Segment). A number's first entry goes
// to layer 0, its second to layer 1, and so on, and the layers are added one after another, so
// every number takes its values in the order of the entries, as the runs add them. In a layer
// the numbers go in runs of numbers at most 8 apart, each in segments a multiple of 8 numbers
// long that end at or before the last number the point sums store. The slot's layout is left
// to Number_CW_Row_Layout.
void Lay_Out_CW_Row(CW_Ring_Slot& slot, Row_Layout_Scratch& scratch, int limit) {
  slot.segments.clear();
  slot.segment_values.clear();
  slot.segment_kinds.clear();
  slot.segment_last = 0;
  slot.layout = -1;
  slot.segment_kind_mask = 0;
  slot.segment_values_finite = false;
  std::vector<Row_Layout_Scratch::Entry>& sorted = scratch.sorted;
  std::vector<int>& met = scratch.met;
  sorted.clear();
  if (slot.runs.empty() || limit < 8) return;
  for (const CW_Ring_Slot::Run& r : slot.runs)  // numbers past the storage are left out by the runs
    if (r.kind >= Q_Count || r.q + static_cast<int>(r.count) - 1 > limit) return;
  // The runs in the order of their numbers: where none overlaps the next, every number is entered
  // once and the entries follow in that order; else each entry goes to its layer, and the
  // entries are sorted by layer and number.
  std::vector<int>& order = scratch.order;
  order.resize(slot.runs.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return slot.runs[a].q < slot.runs[b].q; });
  bool once = true;
  for (std::size_t j = 1; j < order.size() && once; ++j)
    once = slot.runs[order[j - 1]].q + static_cast<int>(slot.runs[order[j - 1]].count) <= slot.runs[order[j]].q;
  if (!once) std::iota(order.begin(), order.end(), 0);  // the entries' order, for their layers
  for (int j : order) {
    const CW_Ring_Slot::Run& r = slot.runs[j];
    for (int t = 0; t < static_cast<int>(r.count); ++t)
      sorted.push_back({0, r.q + t, slot.run_values[r.first + t], r.kind});
  }
  if (!once) {
    // In the order of layer and number: a layer holds each number once, so each layer is read out
    // of a table by number (its entries there in the order met, the table clear between layers).
    if (static_cast<int>(met.size()) <= limit) met.resize(limit + 1, 0);
    if (static_cast<int>(scratch.at.size()) <= limit) scratch.at.resize(limit + 1, -1);
    int layers = 0, low = limit, high = 0;
    for (Row_Layout_Scratch::Entry& e : sorted) {
      e.layer = met[e.q]++;
      layers = std::max(layers, e.layer + 1);
      low = std::min(low, e.q);
      high = std::max(high, e.q);
    }
    for (const Row_Layout_Scratch::Entry& e : sorted) met[e.q] = 0;
    std::vector<Row_Layout_Scratch::Entry>& layered = scratch.layered;
    layered.clear();
    int* at = scratch.at.data();
    for (int layer = 0; layer < layers; ++layer) {
      for (std::size_t j = 0; j < sorted.size(); ++j)
        if (sorted[j].layer == layer) at[sorted[j].q] = static_cast<int>(j);
      for (int q = low; q <= high; ++q) {
        if (at[q] < 0) continue;
        layered.push_back(sorted[static_cast<std::size_t>(at[q])]);
        at[q] = -1;
      }
    }
    sorted.swap(layered);
  }
  // Each segment starts at the first number left of its layer's run, or 8 before the end of the
  // storage, whichever is lower, and takes as many eights as the run needs and the storage
  // holds. Segments may overlap: where one holds a number of another it holds a 0.
  std::size_t a = 0;
  while (a < sorted.size()) {
    std::size_t b = a + 1;
    while (b < sorted.size() && sorted[b].layer == sorted[a].layer && sorted[b].q - sorted[b - 1].q <= 8) ++b;
    const int q = std::min(sorted[a].q, limit - 7);
    const int octs = std::min((sorted[b - 1].q - q + 8) / 8, (limit - q + 1) / 8);
    const int end = q + 8 * octs - 1;
    const std::size_t first = slot.segment_values.size();
    slot.segment_values.resize(first + 8 * octs, 0.0f);
    slot.segment_kinds.resize(first + 8 * octs, static_cast<std::uint8_t>(Q_Count));
    for (; a < b && sorted[a].q <= end; ++a) {
      slot.segment_values[first + sorted[a].q - q] = sorted[a].value;
      slot.segment_kinds[first + sorted[a].q - q] = sorted[a].kind;
    }
    slot.segments.push_back({q, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(octs)});
    slot.segment_last = std::max(slot.segment_last, end);
  }
  bool finite = true;
  for (const float v : slot.segment_values) finite = finite && std::isfinite(v);
  for (const std::uint8_t kind : slot.segment_kinds) slot.segment_kind_mask |= static_cast<std::uint16_t>(1u << kind);
  slot.segment_values_finite = finite;
}

// Whether slot's runs hold the numbers of before's, both with segments: then slot takes the
// layout before took, the one the recent layouts name last.
bool Same_Numbers_As(const CW_Ring_Slot& slot, const CW_Ring_Slot& before) {
  if (slot.segments.empty() || before.segments.empty() || slot.runs.size() != before.runs.size()) return false;
  for (std::size_t m = 0; m < slot.runs.size(); ++m)
    if (slot.runs[m].q != before.runs[m].q || slot.runs[m].count != before.runs[m].count) return false;
  return true;
}

// Whether slot's runs hold the numbers of a layout.
bool Same_Numbers(const CW_Ring_Slot& slot, const std::vector<CW_Number_Range>& l) {
  if (l.size() != slot.runs.size()) return false;
  for (std::size_t m = 0; m < l.size(); ++m)
    if (l[m].q != slot.runs[m].q || l[m].count != slot.runs[m].count) return false;
  return true;
}

// A key of the numbers of a slot's runs: slots with the same numbers have the same key.
std::uint64_t Numbers_Key(const CW_Ring_Slot& slot) {
  auto mix = [](std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  };
  std::uint64_t key = mix(slot.runs.size());
  for (const CW_Ring_Slot::Run& r : slot.runs)
    key = mix(key ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.q)) << 32 | r.count));
  return key;
}

// The layout of a slot with segments: that of one of the last few rows laid out when it has the
// same runs of numbers (same(id): layout id has them), else a new one of the slot's runs, whose
// numbers have the given key. The slots are numbered in the order of the reflections.
template <class Same>
int Number_CW_Row_Layout(const CW_Ring_Slot& slot, std::uint64_t key, Same same, Recent_Layouts& recent_layouts,
                         CW_Row_Layout_List& layouts) {
  // The recent layouts differ in their numbers (one is made only where none of them has the
  // slot's), so the one the last slot took, mostly the match, is the only one that can match.
  int id = -1;
  const int last = recent_layouts.last;
  if (last >= 0 && last < layouts.Count && same(last)) id = last;
  for (std::size_t r = 0; id < 0 && r < recent_layouts.id.size(); ++r) {
    const int recent = recent_layouts.id[r];
    if (recent >= 0 && recent < layouts.Count && same(recent)) id = recent;
  }
  if (id < 0) {
    id = layouts.Count++;
    if (static_cast<int>(layouts.Layouts.size()) <= id) layouts.Layouts.emplace_back();
    if (static_cast<int>(layouts.Keys.size()) <= id) layouts.Keys.resize(static_cast<std::size_t>(id) + 1);
    std::vector<CW_Number_Range>& l = layouts.Layouts[id];
    l.clear();
    for (const CW_Ring_Slot::Run& r : slot.runs) l.push_back({r.q, r.count});
    layouts.Keys[id] = key;
    recent_layouts.id[recent_layouts.next] = id;
    recent_layouts.next = (recent_layouts.next + 1) % recent_layouts.id.size();
  }
  recent_layouts.last = id;
  return id;
}

}  // namespace

namespace {

// What the packing leaves the numbering of the rows' layouts: for each slot of the rows being
// packed, 1 .. last (sized on the run's thread, each range of the packing writing its own),
// whether it has segments, the key of its numbers (Numbers_Key), and whether it has the numbers
// of the slot before it (Same_Numbers_As; the first of a range is left to the numbering, its slot
// before being another range's). The numbering reads them instead of the slots, which lie in the
// caches of the threads that packed them.
struct Row_Numbering {
  std::vector<std::uint8_t> with_segments, as_before;
  std::vector<std::uint64_t> key;
  bool one_key = false;     // Give_CW_Rows_One_Key
  std::vector<int> layout;  // the layout of each row numbered (the run's thread only)
};
Row_Numbering Packed_Rows;

void Pack_CW_Row(CW_Ring_Slot& slot, Row_Layout_Scratch& scratch, int limit) {
  slot.runs.clear();
  slot.run_values.clear();
  for (const CW_Derivative_Entry& e : slot.entries) {
    if (e.q <= 0) continue;
    CW_Ring_Slot::Run* r = slot.runs.empty() ? nullptr : &slot.runs.back();
    if (r == nullptr || r->kind != e.kind || e.q != r->q + static_cast<int>(r->count))
      slot.runs.push_back({e.q, 0, static_cast<std::uint32_t>(slot.run_values.size()), e.kind});
    ++slot.runs.back().count;
    slot.run_values.push_back(e.value);
  }
  slot.packed = true;
  Lay_Out_CW_Row(slot, scratch, limit);
}

}  // namespace

void Give_CW_Rows_One_Key(bool one) { Packed_Rows.one_key = one; }

void Begin_CW_Row_Packing(int last) {
  Packed_Rows.with_segments.assign(static_cast<std::size_t>(std::max(last, 0)) + 1, 0);
  Packed_Rows.as_before.assign(Packed_Rows.with_segments.size(), 0);
  Packed_Rows.key.resize(Packed_Rows.with_segments.size());
}

void Pack_CW_Row_Range(quellix::Slot_Vector<CW_Ring_Slot>& ring, const Run_Dimensions_Type& dims,
                       const PCR_Control_Type& pcr, int first, int last) {
  const int limit = std::max(dims.MaxPARAM, Refined_Count(pcr));
  thread_local Row_Layout_Scratch scratch;
  for (int k = first; k <= last; ++k) {
    CW_Ring_Slot& slot = CW_Slot(ring, k);
    Pack_CW_Row(slot, scratch, limit);
    Packed_Rows.with_segments[k] = !slot.segments.empty();
  }
  // A row with the numbers of the row before it takes that row's layout: no key.
  for (int k = first; k <= last; ++k) {
    const CW_Ring_Slot& slot = CW_Slot(ring, k);
    Packed_Rows.as_before[k] = k > first && Same_Numbers_As(slot, CW_Slot(ring, k - 1));
    if (Packed_Rows.with_segments[k] != 0 && Packed_Rows.as_before[k] == 0)
      Packed_Rows.key[k] = Packed_Rows.one_key ? 0 : Numbers_Key(slot);
  }
}

void Number_CW_Rows(quellix::Slot_Vector<CW_Ring_Slot>& ring, CW_Row_Layout_List& layouts, int first, int last) {
  layouts.Count = 0;
  if (last < first) return;
  Packed_Rows.layout.resize(static_cast<std::size_t>(last) + 1);
  // Whether row k takes the layout of the row before it.
  auto as_before = [&](int k) { return k > first && Packed_Rows.as_before[k] != 0; };
  // The first row takes none; where it has the numbers of the row before it, the packing made it
  // no key.
  if (Packed_Rows.with_segments[first] != 0 && Packed_Rows.as_before[first] != 0)
    Packed_Rows.key[first] = Packed_Rows.one_key ? 0 : Numbers_Key(CW_Slot(ring, first));
  // In the order of the reflections, same(k) telling whether row k has the numbers of a layout.
  auto number = [&](auto same) {
    layouts.Count = 0;
    Recent_Layouts recent;
    for (int k = first; k <= last; ++k) {
      if (Packed_Rows.with_segments[k] == 0) continue;  // its slot's layout stays -1
      if (as_before(k)) {
        Packed_Rows.layout[k] = recent.last;
        continue;
      }
      const CW_Ring_Slot& slot = CW_Slot(ring, k);
      Packed_Rows.layout[k] = Number_CW_Row_Layout(
          slot, Packed_Rows.key[k], [&](int id) { return same(k, id); }, recent, layouts);
    }
  };
  auto by_numbers = [&](int k, int id) { return Same_Numbers(CW_Slot(ring, k), layouts.Layouts[id]); };
  auto give_layouts = [&] {
    for (int k = first; k <= last; ++k)
      if (Packed_Rows.with_segments[k] != 0) CW_Slot(ring, k).layout = Packed_Rows.layout[k];
  };
  // Few rows by their numbers, on this thread.
  constexpr int Block = 512, Threaded_Rows = 8 * Block;
  if (last - first + 1 < Threaded_Rows && !Packed_Rows.one_key) {
    number(by_numbers);
    give_layouts();
    return;
  }
  // Many by the rows' keys, without a look at the slots; then each slot takes its layout on the
  // sweep's threads, the numbers of a row that does not take the layout of the row before it
  // compared with those of its layout. Two lists of numbers with one key would show there: the
  // rows are then numbered again by their numbers.
  number([&](int k, int id) { return layouts.Keys[id] == Packed_Rows.key[k]; });
  std::atomic<bool> differ{false};
  Run_Sweep_Ranges(first, last, Block, [&](int from, int to) {
    bool different = false;
    for (int k = from; k <= to; ++k) {
      if (Packed_Rows.with_segments[k] == 0) continue;
      CW_Ring_Slot& slot = CW_Slot(ring, k);
      slot.layout = Packed_Rows.layout[k];
      different = different || (!as_before(k) && !Same_Numbers(slot, layouts.Layouts[slot.layout]));
    }
    if (different) differ.store(true, std::memory_order_relaxed);
  });
  if (!differ.load(std::memory_order_relaxed)) return;
  number(by_numbers);
  give_layouts();
}

void Number_CW_Rows(quellix::Slot_Vector<CW_Ring_Slot>& ring, CW_Row_Layout_List& layouts, int last) {
  Number_CW_Rows(ring, layouts, 1, last);
}

void Pack_CW_Rows(quellix::Slot_Vector<CW_Ring_Slot>& ring, CW_Row_Layout_List& layouts,
                  const Run_Dimensions_Type& dims, const PCR_Control_Type& pcr, int last) {
  // A slot's runs and segments depend on its row alone (the sweep packs fewer reflections than
  // the ring has slots, one each): the reflections go to the sweep's threads in blocks. Their
  // layouts are then numbered in the order of the reflections.
  constexpr int Block = 32;
  Begin_CW_Row_Packing(last);
  Run_Sweep_Ranges(1, last, Block, [&](int first, int to) { Pack_CW_Row_Range(ring, dims, pcr, first, to); });
  Number_CW_Rows(ring, layouts, last);
}

namespace {

bool Ring_Widening = true;

// The most slots a widened ring may have: as many as the rows of npar refined parameters take in
// CW_Ring_Widening_Bytes. A slot's storage: the entries reserved for twice the refined count (a
// parameter may enter two quantities), 12 bytes each, and the runs' and segments' values beside
// them, each of up to twice the numbers the row holds as the vectors grow: 48 bytes a parameter
// (a row of every parameter, as a structure's atoms give it, takes 38 to 47 resident).
int Widest_CW_Ring(int npar) {
  const std::int64_t slot_bytes = 48 * (std::int64_t{std::max(npar, 0)} + 16);
  return static_cast<int>(std::min<std::int64_t>(CW_Ring_Widening_Bytes / slot_bytes, std::numeric_limits<int>::max()));
}

// v emptied, with the storage it had.
template <class T>
std::vector<T> Emptied(std::vector<T>& v) {
  std::vector<T> e = std::move(v);
  e.clear();
  return e;
}

}  // namespace

void Prepare_CW_Ring(quellix::Slot_Vector<CW_Ring_Slot>& ring, const Run_Dimensions_Type& dims,
                     const PCR_Control_Type& pcr) {
  const int m = std::max(dims.MaxOVERL, 1);
  const int npar = std::max(Refined_Count(pcr), 0);
  // A ring the sweeps of a run before widened is kept as wide, within this run's bound.
  const bool sized =
      ring.Last() == m || (Ring_Widening && ring.Last() > m && ring.Last() <= std::max(Widest_CW_Ring(npar), m));
  if (!sized) ring.Resize(m);
  // Every slot as a new ring has it, its rows keeping their storage, on the sweep's threads in
  // blocks of slots.
  constexpr int Block = 64;
  Run_Sweep_Ranges(0, ring.Last(), Block, [&](int first, int last) {
    for (int s = first; s <= last; ++s) {
      CW_Ring_Slot& slot = ring[s];
      if (sized) {
        CW_Ring_Slot fresh;
        fresh.entries = Emptied(slot.entries);
        fresh.runs = Emptied(slot.runs);
        fresh.run_values = Emptied(slot.run_values);
        fresh.segments = Emptied(slot.segments);
        fresh.segment_values = Emptied(slot.segment_values);
        fresh.segment_kinds = Emptied(slot.segment_kinds);
        slot = std::move(fresh);
      }
      if (s >= 1) slot.entries.reserve(2 * npar + 16);
    }
  });
}

void Use_CW_Ring_Widening(bool widen) { Ring_Widening = widen; }

void Widen_CW_Ring(quellix::Slot_Vector<CW_Ring_Slot>& ring, const PCR_Control_Type& pcr, int reflections) {
  if (!Ring_Widening || reflections < CW_Ring_Size(ring)) return;
  const int npar = std::max(Refined_Count(pcr), 0);
  const int size = static_cast<int>(std::min<std::int64_t>(std::int64_t{reflections} + 1, Widest_CW_Ring(npar)));
  const int old = ring.Last();
  if (size <= old) return;
  ring.Resize_Keeping(size);
  for (int s = 1; s <= ring.Last(); ++s) {
    CW_Ring_Slot& slot = ring[s];
    slot.k = 0;
    if (s > old) slot.entries.reserve(2 * static_cast<std::size_t>(npar) + 16);
  }
}

void File_Reflection_Structure_Factor(const PCR_Phase_List& phases, Refl_Arrays_Type& refl, Pattern_Arrays_Type& points,
                                      const Run_Dimensions_Type& dims, int n, int k, int p, const float h[3], float s2,
                                      float& f2) {
  const PCR_Phase_Type& ph = phases[p];
  const int jbt = std::abs(ph.Jbt);
  if (jbt == Jbt_Profile_Fixed_Scale ||
      jbt == Jbt_Profile_Variable_Scale) {  // profile matching: the intensity held in FF is used
    f2 = refl.FF(k, n);
    return;
  }
  const Structure_Factor_Call call = Make_Structure_Factor_Call(n, k, p, Vec3f{h[0], h[1], h[2]}, s2);
  float magnetic = 0.0f;
  float value = 0.0f;
  if (!Calc_Phase_Structure_Factor(call, value, magnetic)) {
    f2 = refl.FF(k, n);
    return;
  }
  f2 = value;
  refl.FF(k, n) = value;
  if (magnetic != 0.0f) {
    const std::int64_t tail = dims.MaxPOINT - dims.MaxREFLX + k;
    if (tail >= 1) points.BK(tail, n) = magnetic;
  }
}

namespace {

// The structure factor of the optimised families: the fast one-pass sum for a plain nuclear
// phase (it gives the general routine's value and derivatives), the general call otherwise.
void File_Structure_Factor_Fast(const PCR_Phase_List& phases, Refl_Arrays_Type& refl, Pattern_Arrays_Type& points,
                                const Run_Dimensions_Type& dims, int n, int k, int p, const float h[3], float s2,
                                float& f2) {
  if (phases[p].Jbt != Jbt_Crystal) {
    File_Reflection_Structure_Factor(phases, refl, points, dims, n, k, p, h, s2, f2);
    return;
  }
  const Structure_Factor_Call c = Make_Structure_Factor_Call(n, k, p, Vec3f{h[0], h[1], h[2]}, s2);
  Calc_Structure_Factor_Fast(c.Pattern, c.Reflection, c.Phase, c.Nsym, c.Nat, c.Offset, c.Cen, c.H, c.S2, f2);
  refl.FF(k, n) = f2;
}

// One reflection of a phase in a constant-wavelength pattern: its values as the steps find them,
// and the terms of each quantity that the derivative row reads.
struct CW_Reflection {
  int k, n, p, w, nprof;
  PCR_Phase_Type& ph;
  const PCR_Pattern_Type& pat;
  // Bragg angle and its functions.
  float lambda1 = 0.0f, lambda = 0.0f, sin2 = 0.0f, cos2 = 0.0f, tan_t = 0.0f, cos_t = 0.0f, sin_t = 0.0f, two_t = 0.0f,
        sin_2t = 0.0f, cos_2t = 0.0f, tan_2t = 0.0f, d = 0.0f;
  bool lambda_refined = false;
  // Width parameters: su the first Caglioti slot; sp: DHG2, DHLo, Shft, DUS1, DYG2 of a special
  // block in 1..5 (sp_first its first slot, 0 without one).
  int su = par::U;
  float U = 0.0f, V = 0.0f, W = 0.0f, gsize = 0.0f;
  float sp[6] = {0, 0, 0, 0, 0, 0};
  int sp_first = 0;
  float sigma_l = 0.0f;  // layer broadening
  // Microstructure: strain and size widths, the hkl-dependent shift, and their derivatives.
  Microstructure_Derivatives dstrain{}, dsize{}, dshift{};
  float ws = 0.0f, wz = 0.0f, sm = 0.0f, xi = 0.0f, hss = 0.0f;
  float ue = 0.0f, xe = 0.0f, ye = 0.0f;
  float tk = 0.0f;  // 2theta with the hkl-dependent and the block's shifts
  // Widths.
  bool left90 = false, hg_clamped = false, hl_clamped = false, hr_clamped = false;
  float H = 0.0f;
  // Position terms.
  bool ph_shift = false;
  float pos_c = 0.0f, pos_s = 0.0f;
  float I = 0.0f;

  float Par(int s) const { return ph.PAR(s, n); }
};

// The Bragg angle of d-spacing q^(-1/2) and its functions; false beyond 180 degrees (or without d).
bool Set_Bragg_Angle(CW_Reflection& r, float q) {
  const PCR_Pattern_Type& pat = r.pat;
  r.lambda_refined = Number(pat.GLB_Aux[glb::Lambda]) > 0 && pat.GLB[glb::Lambda] > 0.01f;
  r.lambda1 = r.lambda_refined ? pat.GLB[glb::Lambda] : pat.Lambda1;
  r.lambda = r.w == 2 ? pat.Lambda2 : r.lambda1;
  r.sin2 = q * r.lambda * r.lambda / 4.0f;
  if (!(r.sin2 <= 1.0f) || !(q > 0.0f)) return false;
  r.cos2 = 1.0f - r.sin2;
  r.tan_t = std::sqrt(r.sin2 / r.cos2);
  r.cos_t = std::sqrt(r.cos2);
  r.sin_t = std::sqrt(r.sin2);
  r.two_t = 2.0f * std::atan(r.tan_t);
  r.sin_2t = std::sin(r.two_t);
  r.cos_2t = std::cos(r.two_t);
  r.tan_2t = std::tan(r.two_t);
  r.d = 1.0f / std::sqrt(q);
  return true;
}

// Widths of the profile line (the second wavelength's own Caglioti terms when the pattern has
// them), the special block, and the layer broadening.
void Read_Width_Parameters(CW_Reflection& r, const Refl_Arrays_Type& ra, const float* hv) {
  const bool second = r.w == 2 && r.pat.Ratio_Negative != 0;
  r.su = second ? par::U_Lam2 : par::U;
  r.U = r.Par(r.su);
  r.V = r.Par(r.su + 1);
  r.W = r.Par(r.su + 2);
  r.gsize = r.Par(par::G_Size);
  if (ra.SPEC_REF(r.k, r.n) & 1) {
    // ICOD numbers the five parameters of the block among the special blocks of the pattern,
    // which follow the phase's last used parameter slot.
    r.sp_first = r.ph.PAR_Last_Used + ra.ICOD(r.k, r.n);
    for (int j = 0; j < 5; ++j) r.sp[j + 1] = r.Par(r.sp_first + j);
  }
  const PCR_Phase_Type& ph = r.ph;
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const int a = ph.Layer_Axis - 1;
    const int o1 = (a + 1) % 3, o2 = (a + 2) % 3;
    if (std::lround(hv[o1]) != 0 || std::lround(hv[o2]) != 0) {
      const float rl = ph.Phase_Cell.Rec_Lengths[a];
      const float b = hv[a] * rl * rl * r.d;
      r.sigma_l = r.lambda * Two_Deg * b / r.cos_t;
    }
  }
}

// Gaussian FWHM (clamped and flagged when its square is negative), the Lorentzian FWHM and TCH
// mixing of profile 7, the right half's FWHM of profile 11.
void Set_Widths(CW_Reflection& r, Refl_Arrays_Type& ra, CW_Ring_Slot& slot, bool fast, int& gauss_flag,
                int& lorentz_flag) {
  const int k = r.k, n = r.n;
  const float tan_t = r.tan_t, tk = r.tk;
  const PCR_Pattern_Type& pat = r.pat;
  const float geom_c = pat.Debye_Scherrer ? r.cos_2t : r.cos_t;
  float hg2 =
      r.ue * tan_t * tan_t + r.V * tan_t + r.W + r.gsize / r.cos2 + ra.GGI(k, n) + r.sp[1] + r.sigma_l * r.sigma_l;
  const float tprime = tk + pat.GLB[glb::SyCos] * geom_c + pat.GLB[glb::SySin] * r.sin_2t;
  r.left90 = tprime <= 90.0f;
  if (r.nprof == Npr_Split_PV && r.left90) hg2 += r.Par(par::SL_asym) / (tan_t * tan_t);
  r.hg_clamped = hg2 < 0.0f;
  if (!r.hg_clamped) {
    ra.HALFG(k, n) = std::sqrt(hg2);
  } else {
    Warn_Width({.k = k, .lorentz = false, .fast = fast, .tk = tk, .phase = r.p});
    gauss_flag = -1;
    ra.HALFG(k, n) = 1.0e-10f;
  }
  r.H = ra.HALFG(k, n);
  if (r.nprof == Npr_TCH) {
    const float hl = r.sp[2] + ra.CCI(k, n) + r.ye / r.cos_t + r.xe * tan_t;
    if (hl >= 0.0f) {
      ra.HALFL(k, n) = hl;
    } else {
      Warn_Width({.k = k, .lorentz = true, .fast = fast, .tk = tk, .phase = r.p});
      lorentz_flag = -1;
      ra.HALFL(k, n) = 1.0e-10f;
      r.hl_clamped = true;
    }
    float eta = 0.0f;
    Calc_TCH_Width_Eta(ra.HALFG(k, n), ra.HALFL(k, n), r.H, eta);
    ra.GAM(k, n) = eta;
  }
  if (r.nprof == Npr_Split_PV) {
    float hr2 =
        r.gsize / r.cos2 + r.Par(par::W_Rght) + ((r.ws + r.Par(par::U_Rght)) * tan_t + r.Par(par::V_Rght)) * tan_t;
    if (!r.left90) hr2 += r.Par(par::DL_asym) / (tan_t * tan_t);
    r.hr_clamped = hr2 < 0.0f;
    ra.HALFL(k, n) = r.hr_clamped ? 1.0e-10f : std::sqrt(hr2);
  }
  ra.REFS(k, 1, n) = r.H;
  if (r.nprof == Npr_TCH)
    Calc_TCH_Derivatives(ra.HALFG(k, n), ra.HALFL(k, n), r.H, slot.TCH_dH_dHG, slot.TCH_dH_dHL, slot.TCH_dEta_dHG,
                         slot.TCH_dEta_dHL);
}

// Peak position with the zero and displacement terms, fixed for the cycle.
void Set_Position(CW_Reflection& r, CW_Ring_Slot& slot) {
  const PCR_Pattern_Type& pat = r.pat;
  const float tk = r.tk;
  r.ph_shift = r.ph.Ph_Shift[r.n] != 0;
  const float phc = r.ph_shift ? r.Par(par::phSyCos) : 0.0f, phs = r.ph_shift ? r.Par(par::phSySin) : 0.0f;
  const float tk_rad_half = tk / (2.0f * Deg);
  const Displacement_Factors f = CW_Displacement_Factors(r.n, tk);
  r.pos_c = f.cos_term;
  r.pos_s = f.sin_term;
  slot.T = Peak_Position(r.n, r.p, tk, r.d);
  const float dc = pat.Debye_Scherrer ? -std::sin(tk / Deg) / Deg : -0.5f * std::sin(tk_rad_half) / Deg;
  slot.dT_dTk = 1.0f + (pat.GLB[glb::SySin] + phs) * std::cos(tk / Deg) / Deg + (pat.GLB[glb::SyCos] + phc) * dc;
}

// The sparse derivative row of a reflection, parameter by parameter.
struct CW_Row {
  Row_Builder row;
  const CW_Reflection& r;

  // Phase slot s, global slot g: the refined parameter's number and its multiplier.
  void Add(int s, CW_Quantity kind, float v) { row.Add(Number(r.ph.PAR_Aux(s, r.n)), kind, v * r.ph.PAR_Code(s, r.n)); }
  void Add_Global(int g, CW_Quantity kind, float v) { row.Add(Number(r.pat.GLB_Aux[g]), kind, v * r.pat.GLB_Code[g]); }
};

// Cell: d(2theta)/dQ = (lambda^2/4) (360/pi) / (2 sin cos) times the monomials; the propagation
// vector's components through Q; lambda (through the position only).
void Add_Position_Derivatives(CW_Row& row, const Reflection_Geometry& geo, int kv) {
  const CW_Reflection& r = row.r;
  const float I = r.I, lambda = r.lambda;
  const float g = I * (lambda * lambda / 4.0f) * Two_Deg / (2.0f * r.sin_t * r.cos_t);
  const std::array<float, 6> mono = geo.Monomials();
  for (int c = 0; c < 6; ++c) row.Add(par::Cell_A + c, Q_Refl_Position, g * mono[c]);
  if (Satellite_Vector_Slot(kv) != 0) {
    const std::size_t v = Satellite_Vector_Slot(kv);
    const std::array<float, 3> dq = geo.Dq_Dh();
    const auto& mag = r.ph.Magnetic;
    for (int c = 0; c < 3; ++c) {
      const float sgn = mag.Kvec[v][c] < 0.0f ? -1.0f : 1.0f;
      row.row.Add(Number(mag.Kvec_Par[v][c]), Q_Refl_Position, g * sgn * dq[c] * mag.Kvec_Code[v][c]);
    }
  }
  if (r.lambda_refined && r.w == 1) row.Add_Global(glb::Lambda, Q_Refl_Position, I * Two_Deg * r.tan_t / r.lambda1);
}

// Gaussian widths (Caglioti terms, size, strain), the shifts, the zero and displacement terms and
// the special block's parameters.
void Add_Width_And_Shift_Derivatives(CW_Row& row) {
  const CW_Reflection& r = row.r;
  const float I = r.I, tan_t = r.tan_t, xi = r.xi;
  const int nprof = r.nprof;
  const float t2 = tan_t * tan_t;
  const float ws_factor = nprof == Npr_TCH ? (1.0f - xi) * (1.0f - xi) : 1.0f;
  if (!r.hg_clamped) {
    row.Add(r.su, Q_Gauss2, I * t2);
    row.Add(r.su + 1, Q_Gauss2, I * tan_t);
    row.Add(r.su + 2, Q_Gauss2, I);
    row.Add(par::G_Size, Q_Gauss2, I / r.cos2);
    for (int j = 1; j <= par::Strain_Count; ++j)
      row.Add(par::Str1 + j - 1, Q_Gauss2, I * t2 * ws_factor * r.dstrain[j]);
    if (nprof == Npr_Split_PV && r.left90) row.Add(par::SL_asym, Q_Gauss2, I / t2);
    if (nprof == Npr_TCH) row.Add(par::LorStr, Q_Gauss2, -2.0f * I * (1.0f - xi) * r.ws * t2);
  }
  const bool shift_slots = r.ph.ModS == 1 || r.ph.ModS == -1 || r.ph.ModS == 2;
  for (int j = 1; j <= par::Shift_Model_Count; ++j) {
    const float v = r.dshift[j];
    if (v == 0.0f) continue;
    row.Add(shift_slots ? par::Shift1 + j - 1 : par::Shf1 + j - 1, Q_Refl_Position, I * v);
  }
  row.Add_Global(glb::Zero, Q_Peak_Shift, I);
  row.Add_Global(glb::SyCos, Q_Peak_Shift, I * r.pos_c);
  row.Add_Global(glb::SySin, Q_Peak_Shift, I * r.pos_s);
  if (r.ph_shift) {
    row.Add(par::phZero, Q_Peak_Shift, I);
    row.Add(par::phSyCos, Q_Peak_Shift, I * r.pos_c);
    row.Add(par::phSySin, Q_Peak_Shift, I * r.pos_s);
  }
  if (r.sp_first > 0) {
    if (!r.hg_clamped) row.Add(r.sp_first + 0, Q_Gauss2, I);
    row.Add(r.sp_first + 2, Q_Refl_Position, I);
    if (nprof == Npr_TCH) {
      if (!r.hl_clamped) row.Add(r.sp_first + 1, Q_Lorentz, I);
      if (!r.hg_clamped) row.Add(r.sp_first + 3, Q_Gauss2, I * t2);
      if (!r.hl_clamped) row.Add(r.sp_first + 4, Q_Lorentz, I / r.cos_t);
    }
  }
}

// The asymmetry terms and the shape of each profile form.
void Add_Shape_Derivatives(CW_Row& row, bool asym_on) {
  const CW_Reflection& r = row.r;
  const float I = r.I, tan_t = r.tan_t, tk = r.tk, H = r.H;
  if (asym_on) {
    row.Add(par::Asym1, Q_Asym_Fa, I / tan_t);
    row.Add(par::Asym2, Q_Asym_Fb, I / tan_t);
    row.Add(par::Asym3, Q_Asym_Fa, I / r.tan_2t);
    row.Add(par::Asym4, Q_Asym_Fb, I / r.tan_2t);
  }
  if (r.nprof == Npr_TCH) {
    if (!r.hl_clamped) {
      // HL = ... + (X + xi sqrt|W_S|) tan + (Y + W_Z) / cos.
      const float sg = r.ws < 0.0f ? -1.0f : 1.0f;
      if (r.hss > 0.0f)
        for (int j = 1; j <= par::Strain_Count; ++j)
          row.Add(par::Str1 + j - 1, Q_Lorentz, I * r.xi * tan_t * sg * r.dstrain[j] / (2.0f * r.hss));
      for (int j = 1; j <= par::Size_Count; ++j) row.Add(par::Size1 + j - 1, Q_Lorentz, I * r.dsize[j] / r.cos_t);
      row.Add(par::LorStr, Q_Lorentz, I * r.hss * tan_t);
      row.Add(par::X, Q_Lorentz, I * tan_t);
      row.Add(par::Y, Q_Lorentz, I / r.cos_t);
    }
    row.Add(par::SL_asym, Q_SL, I);
    row.Add(par::DL_asym, Q_DL, I);
    return;
  }
  const float t2 = tan_t * tan_t;
  switch (r.nprof) {
    case Npr_Triple_PV:
      row.Add(par::Shape1, Q_Eta, I);
      row.Add(par::X, Q_Weight_Plus, I);
      row.Add(par::Y, Q_Weight_Minus, I);
      row.Add(par::SL_asym, Q_Split, I * Deg * tan_t);
      row.Add(par::DL_asym, Q_Weight_Minus, I * tan_t);
      break;
    case Npr_Pseudo_Voigt:
    case Npr_PV_Axial:
      row.Add(par::Shape1, Q_Eta, I);
      row.Add(par::X, Q_Eta, I * tk);
      row.Add(par::LorStr, Q_Eta, I * H);
      if (r.nprof == Npr_PV_Axial) {
        row.Add(par::SL_asym, Q_SL, I);
        row.Add(par::DL_asym, Q_DL, I);
      }
      break;
    case Npr_Pearson_VII:
      row.Add(par::Shape1, Q_Eta, I);
      row.Add(par::X, Q_Eta, 100.0f * I / tk);
      row.Add(par::Y, Q_Eta, 10000.0f * I / (tk * tk));
      break;
    case Npr_Split_PV:
      row.Add(par::Shape1, Q_Eta, I);
      row.Add(par::X, Q_Eta, I * tk);
      row.Add(par::LorStr, Q_Eta, I * H);
      row.Add(par::EtaRght0, Q_Eta_Right, I);
      row.Add(par::X_Rght, Q_Eta_Right, I * tk);
      if (!r.hr_clamped) {
        row.Add(par::U_Rght, Q_Right2, I * t2);
        row.Add(par::V_Rght, Q_Right2, I * tan_t);
        row.Add(par::W_Rght, Q_Right2, I);
        row.Add(par::G_Size, Q_Right2, I / r.cos2);
        for (int j = 1; j <= par::Strain_Count; ++j) row.Add(par::Str1 + j - 1, Q_Right2, I * t2 * r.dstrain[j]);
        if (!r.left90) row.Add(par::DL_asym, Q_Right2, I / t2);
      }
      break;
    default: break;
  }
}

// One body for the three routine families: the general one, the fast nuclear one of modes 1 and
// 5 (profiles 5, 7 and 12) and the pseudo-Voigt one of modes 10 and above (every reflection
// profile 7). The families differ only in what they may take as known, never in the result.
template <CW_Family Family>
void Reflection_Params(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Refl_Arrays_Type& ra = sweep.arrays.refl;
  const Run_Dimensions_Type& dims = sweep.arrays.dims;
  CW_Ring_Slot& slot = Begin_CW_Slot(sweep.cw_ring, k);

  const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(k, n));
  const int p = code.phase;
  if (p < 1 || p > PCR_Max_Phases) return;
  PCR_Phase_List& phases = sweep.model.phases;
  PCR_Phase_Type& ph = phases[p];
  if (ph.Contrib[n] == 0) return;
  const int npar = Refined_Count(sweep.model.pcr);
  const bool deriv = npar > 0;
  CW_Reflection r{.k = k,
                  .n = n,
                  .p = p,
                  .w = code.iw == 2 ? 2 : 1,
                  .nprof = Family == CW_Family::Pseudo_Voigt ? 7 : ph.Npr[n],
                  .ph = ph,
                  .pat = sweep.model.patterns[n]};
  const int w = r.w, nprof = r.nprof;

  // Diffraction vector and metric.
  const int kv = ra.IHKL(k, n);
  const Reflection_Geometry geo = Make_Reflection_Geometry(ph, code, kv, n, par::Cell_A);
  const float* hv = geo.hv;
  const quellix::Mat3f& metric = geo.metric;
  const float h = hv[0], kk = hv[1], l = hv[2];
  const float q = geo.q;
  if (!Set_Bragg_Angle(r, q)) return;  // beyond 180 degrees (or no d): contributes nothing
  const float s2 = q / 4.0f;
  const float tan_t = r.tan_t;
  Read_Width_Parameters(r, ra, hv);

  STRAIN(n, k, h, kk, l, p, r.ws, q, metric, deriv ? &r.dstrain : nullptr);
  Calc_Anisotropic_Size(n, k, w, h, kk, l, p, r.wz, q, metric, deriv ? &r.dsize : nullptr);
  r.xi = r.Par(par::LorStr);
  r.ue = r.U + r.ws;
  r.hss = std::sqrt(std::fabs(r.ws));
  if (nprof == Npr_TCH) {
    r.xe = r.Par(par::X) + r.xi * r.hss;
    r.ye = r.Par(par::Y) + r.sp[5] + r.wz;
    r.ue = r.U + r.sp[4] + (1.0f - r.xi) * (1.0f - r.xi) * r.ws;
  }
  Calc_Anisotropic_Shift(n, k, w, h, kk, l, p, tan_t, r.sm, q, metric, deriv ? &r.dshift : nullptr);
  r.tk = r.sp[3] + r.sm + r.two_t * Deg;
  ra.REFS(k, 2, n) = r.tk;
  ra.REFS(k, 4, n) = r.d;
  const bool asym_on = r.tk <= r.pat.AsyLim;
  Set_Widths(r, ra, slot, Family == CW_Family::Fast_Nuclear, gauss_flag, lorentz_flag);

  // Structure factor and corrections; the thread's derivative row then holds dI/dp of the
  // structural and correction parameters.
  float* dv = Deriv_Row().data();
  if (deriv) std::fill(dv, dv + npar + 1, 0.0f);
  float f2 = 0.0f;
  if constexpr (Family == CW_Family::General)
    File_Reflection_Structure_Factor(phases, ra, sweep.arrays.points, dims, n, k, p, hv, s2, f2);
  else File_Structure_Factor_Fast(phases, ra, sweep.arrays.points, dims, n, k, p, hv, s2, f2);
  Calc_Pref_Orientation_CW_Entry(n, k, w, p, q, s2, geo.Vector(), geo.gr, r.sin_t, f2, deriv);
  r.I = f2;
  const float I = r.I;

  Set_Position(r, slot);
  slot.phase = p;
  slot.Tan_Theta = tan_t;
  slot.Tan_2Theta = r.tan_2t;
  slot.Scale = r.Par(par::Scale);
  slot.Asym_Ca = asym_on ? r.Par(par::Asym1) / tan_t + r.Par(par::Asym3) / r.tan_2t : 0.0f;
  slot.Asym_Cb = asym_on ? r.Par(par::Asym2) / tan_t + r.Par(par::Asym4) / r.tan_2t : 0.0f;
  slot.Intensity = I;

  if (deriv) {
    for (int q2 = 1; q2 <= npar; ++q2) {
      if (dv[q2] != 0.0f) slot.entries.push_back({q2, Q_Intensity, dv[q2]});
      dv[q2] = 0.0f;
    }
    CW_Row row{Row_Builder{&slot}, r};
    const float scale = r.Par(par::Scale);
    if (scale != 0.0f) row.Add(par::Scale, Q_Intensity, I / scale);
    Add_Position_Derivatives(row, geo, kv);
    Add_Width_And_Shift_Derivatives(row);
    Add_Shape_Derivatives(row, asym_on);
  }
  for (const CW_Derivative_Entry& e : slot.entries) {
    if (e.kind == Q_SL || e.kind == Q_DL) slot.Has_Axial_Entries = true;
    if (e.kind == Q_Asym_Fa || e.kind == Q_Asym_Fb) slot.Has_Asym_Entries = true;
  }
  slot.H = ra.REFS(k, 1, n);
  slot.Tk = ra.REFS(k, 2, n);
  slot.Rs = ra.REFS(k, 3, n) * slot.Scale;
  slot.Eta = ra.GAM(k, n);
  slot.HG = ra.HALFG(k, n);
  slot.SL = ra.SL_I(k, n) + r.Par(par::SL_asym);
  slot.DL = ra.DL_I(k, n) + r.Par(par::DL_asym);
  slot.Asym_On = asym_on;
  slot.k = k;
}

}  // namespace

void Calc_Reflection_Params_CW(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Reflection_Params<CW_Family::General>(sweep, k, n, gauss_flag, lorentz_flag);
}

void Calc_Reflection_Params_Opt(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Reflection_Params<CW_Family::Fast_Nuclear>(sweep, k, n, gauss_flag, lorentz_flag);
}

void Calc_Reflection_Params_PV(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Reflection_Params<CW_Family::Pseudo_Voigt>(sweep, k, n, gauss_flag, lorentz_flag);
}

}  // namespace tarnvale
