// The constant-wavelength routine pair of the cycle: the once-per-cycle parameters of a
// reflection (position, widths, intensity and its derivative row) and the profile sum at a point
// with its contribution to the normal equations.
//
// The derivative row of a reflection is kept sparse: one entry per refined parameter and peak
// quantity it enters (intensity, the peak position T, the reflection's own position 2theta_k,
// squared Gaussian width, Lorentzian width, mixing, asymmetry, ...), holding I times the partial
// derivative of that quantity. A parameter entering two quantities (a strain parameter of the
// Thompson-Cox-Hastings profile widens both HG and HL) has two entries, so the point sum
// differentiates exactly the value it computes; the point routine multiplies each entry by the
// shape's derivative by that quantity.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "cycle/point_sweep.h"
#include "cycle/point_derivatives.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "sfac/sf_model.h"
#include "system/one_based.h"

namespace tarnvale {

// The peak quantities that a parameter can enter.
enum CW_Quantity : std::uint8_t {
  Q_Intensity = 0,  // I itself (scale, structure, corrections)
  Q_Peak_Shift,     // T directly: zero point and displacement terms
  Q_Refl_Position,  // 2theta_k: cell, wavelength, hkl-dependent and special shifts
  Q_Gauss2,         // HG^2 (the total width squared for the single-width shapes)
  Q_Lorentz,        // HL of the Thompson-Cox-Hastings profile
  Q_Eta,            // mixing eta, or the Pearson VII exponent m
  Q_Right2,         // HR^2 of the split pseudo-Voigt
  Q_Eta_Right,      // right-side eta of the split pseudo-Voigt
  Q_SL,             // S_L of the axial-divergence asymmetry
  Q_DL,             // D_L
  Q_Asym_Fa,        // coefficient of Fa in the asymmetry sum A_s
  Q_Asym_Fb,        // coefficient of Fb in A_s
  Q_Weight_Plus,    // three-peak shape: weight of the side peak at +d
  Q_Weight_Minus,   // weight of the side peak at -d
  Q_Split,          // distance d of the side peaks
  Q_Count
};

struct CW_Derivative_Entry {
  int q = 0;  // parameter number
  std::uint8_t kind = Q_Intensity;
  float value = 0.0f;  // I times d(quantity)/d(parameter)
};

// What the point sum needs of one reflection besides the reflection arrays, kept in a ring of
// at least MaxOVERL slots (slot (k mod the ring's size) + 1, CW_Slot).
struct CW_Ring_Slot {
  int k = 0;  // the reflection whose values the slot holds; 0 or negative: none usable
  int phase = 0;
  float T = 0.0f;       // peak position: 2theta_k plus the zero and displacement terms
  float dT_dTk = 1.0f;  // dT/d(2theta_k)
  float Tan_Theta = 0.0f, Tan_2Theta = 0.0f, Scale = 0.0f;
  // The coefficients of Fa and Fb in the asymmetry factor, A1/tan(theta) + A3/tan(2theta) and
  // A2/tan(theta) + A4/tan(2theta); 0 above the pattern's asymmetry limit.
  float Asym_Ca = 0.0f, Asym_Cb = 0.0f;
  float Intensity = 0.0f;  // I = FF CORR
  // The reflection's values the point sums read: H, 2theta_k, REFS(3) times the scale, eta and
  // HG (REFS(1), REFS(2), GAM, HALFG), S_L and D_L with the phase's shifts, and whether it lies at
  // or below the pattern's asymmetry limit.
  float H = 0.0f, Tk = 0.0f, Rs = 0.0f, Eta = 0.0f, HG = 0.0f, SL = 0.0f, DL = 0.0f;
  bool Asym_On = false;
  bool Has_Axial_Entries = false;  // S_L or D_L of the reflection is refined
  bool Has_Asym_Entries = false;   // a coefficient of Fa or Fb of the reflection is refined
  // Profile 7: dH/dHG, dH/dHL, deta/dHG and deta/dHL of the reflection's widths.
  float TCH_dH_dHG = 0.0f, TCH_dH_dHL = 0.0f, TCH_dEta_dHG = 0.0f, TCH_dEta_dHL = 0.0f;
  std::vector<CW_Derivative_Entry> entries;
  bool packed = false;  // the runs and segments below hold the entries (Pack_CW_Rows)
  // The same row laid out in segments of consecutive numbers, 8 at a time, in layers for
  // numbers entered more than once (Pack_CW_Rows; empty: use the runs): segment s adds
  // segment_values[t] * factor[segment_kinds[t]] to DERIV(s.q + t - s.first), t from s.first to
  // s.first + 8 s.octs - 1, where a number the row lacks holds value 0 and quantity Q_Count, whose
  // factor is 0: it adds a 0, which leaves a sum begun at +0 as it is, so the segments give the
  // runs' values bit for bit. segment_last is the last number they cover; layout numbers the
  // distinct lists of the row's numbers in their order (CW_Row_Layouts.Layouts): the point sums set a
  // list's marks once per point.
  struct Segment {
    int q;
    std::uint32_t first, octs;
  };
  std::vector<Segment> segments;
  std::vector<float> segment_values;
  std::vector<std::uint8_t> segment_kinds;
  int segment_last = 0, layout = -1;
  // The quantities the segments enter (bit kind set for each kind they hold), and whether every
  // value of the segments is finite.
  std::uint16_t segment_kind_mask = 0;
  bool segment_values_finite = false;
  // The entries of positive numbers as runs of consecutive numbers of one quantity, in their
  // order, with the values side by side (Pack_CW_Rows); valid while packed, which the
  // reflection routines clear with the entries. (After the segments: the block sums read the
  // segments alone.)
  struct Run {
    int q;                // the first number of the run
    std::uint32_t count;  // numbers q .. q + count - 1
    std::uint32_t first;  // their values at run_values[first ..]
    std::uint8_t kind;
  };
  std::vector<Run> runs;
  std::vector<float> run_values;
};
static_assert(Q_Count < Segment_Factors, "the factor 0 of the segments' gaps needs a slot");

// Numbers q .. q + count - 1.
struct CW_Number_Range {
  int q;
  std::uint32_t count;
};
// The distinct lists of the numbers of the packed rows, in the order of their entries, as the
// rows' runs of consecutive numbers, each with the key of its numbers that the numbering compares
// first; the first Count are those of the last packing.
struct CW_Row_Layout_List {
  std::vector<std::vector<CW_Number_Range>> Layouts;
  std::vector<std::uint64_t> Keys;
  int Count = 0;
};
inline CW_Row_Layout_List CW_Row_Layouts;

// Adds the derivative row of a slot to a point's derivatives, each entry factor[kind] times
// (factor[Q_Count] .. 0): by its segments where they serve (their numbers listed in layouts),
// else by its runs, or entry by entry for a slot not packed.
inline void Add_Slot_Row(Point_Derivatives& pd, const CW_Row_Layout_List& layouts, const CW_Ring_Slot& slot,
                         const Segment_Factor_Array& factor) {
  if (!slot.packed) {
    pd.Add_Row(slot.entries.data(), slot.entries.size(), factor);
    return;
  }
  if (!slot.segments.empty() &&
      pd.Add_Segments(slot.layout, layouts.Layouts[slot.layout], slot.segment_last, slot.segments.data(),
                      slot.segments.size(), slot.segment_values.data(), slot.segment_kinds.data(), factor))
    return;
  pd.Add_Runs(slot.runs.data(), slot.runs.size(), slot.run_values.data(), factor);
}

// The runs of the usable slots of the ring of reflections 1..last (each in a slot of its own)
// from their entries, for point sums that add a reflection's row run by run; their layouts
// numbered in layouts. The ring has CW_Ring_Size slots; the segments end within
// max(MaxPARAM, the refined count).
void Pack_CW_Rows(quellix::Slot_Vector<CW_Ring_Slot>& ring, CW_Row_Layout_List& layouts,
                  const Run_Dimensions_Type& dims, const PCR_Control_Type& pcr, int last);
// The same in steps, for a reflection pass that packs each range of rows it made: the marks of
// rows 1..last cleared, the rows first..last packed (ranges apart may be packed at once), and
// the layouts of rows 1..last (or first..last, rows with a slot each) numbered in their order
// once all are packed.
void Begin_CW_Row_Packing(int last);
void Pack_CW_Row_Range(quellix::Slot_Vector<CW_Ring_Slot>& ring, const Run_Dimensions_Type& dims,
                       const PCR_Control_Type& pcr, int first, int last);
void Number_CW_Rows(quellix::Slot_Vector<CW_Ring_Slot>& ring, CW_Row_Layout_List& layouts, int last);
void Number_CW_Rows(quellix::Slot_Vector<CW_Ring_Slot>& ring, CW_Row_Layout_List& layouts, int first, int last);
// For the tests of the numbering's check: with one true, the packing gives every row one key, as
// two lists of numbers with the same key would have, and the numbering goes by the keys however
// few the rows (it goes by them from 4,096 rows on, by the rows' numbers below), so that it must
// find them and number the rows again by the numbers themselves.
void Give_CW_Rows_One_Key(bool one);

// The propagation-vector slot of a reflection's IHKL entry (its sign tells +k from -k): |kv|, or
// 0 for a reflection of no vector or an entry outside the phase's vector slots.
inline int Satellite_Vector_Slot(int kv) {
  const int v = kv < 0 ? -kv : kv;
  return v <= Max_Vector_Slots ? v : 0;
}

// The ring, sized from MaxOVERL by the cycle driver at the start of a run (Prepare_CW_Ring, which
// leaves every slot as a new ring has it, with room for the rows of the refined count), and
// widened by a sweep in blocks to hold every reflection it computes (Widen_CW_Ring).
inline quellix::Slot_Vector<CW_Ring_Slot> CW_Ring;  // slots 1..CW_Ring_Size
void Prepare_CW_Ring(quellix::Slot_Vector<CW_Ring_Slot>& ring, const Run_Dimensions_Type& dims,
                     const PCR_Control_Type& pcr);
// The ring's slots: reflection k has slot k mod that + 1.
inline int CW_Ring_Size(const quellix::Slot_Vector<CW_Ring_Slot>& ring) { return ring.Last() > 1 ? ring.Last() : 1; }
inline CW_Ring_Slot& CW_Slot(quellix::Slot_Vector<CW_Ring_Slot>& ring, int k) {
  return ring[k % CW_Ring_Size(ring) + 1];
}
inline const CW_Ring_Slot& CW_Slot(const quellix::Slot_Vector<CW_Ring_Slot>& ring, int k) {
  return ring[k % CW_Ring_Size(ring) + 1];
}
// The ring widened, where it has fewer, to reflections + 1 slots, so that reflections 1 ..
// reflections have a slot each. A sweep on several threads widens it to every reflection of the
// pattern, to compute them all before its first block and sum the blocks in one step: a ring of
// MaxOVERL slots takes a pattern with more reflections in steps of a ring's worth, the threads
// waiting at the end of each for its slowest block. A sweep on one thread widens it to the
// reflections its widest block meets, where they are more, so that the blocks go in steps
// instead of the points one by one. At most as many slots as the rows of the refined count take
// in CW_Ring_Widening_Bytes: beyond, in fewer steps. The slots added are as new; every slot is
// left unusable (k = 0) when the ring is widened, their reflections to be computed again.
inline constexpr std::int64_t CW_Ring_Widening_Bytes = std::int64_t{256} << 20;
void Widen_CW_Ring(quellix::Slot_Vector<CW_Ring_Slot>& ring, const PCR_Control_Type& pcr, int reflections);
// Whether the sweeps widen the ring (the default); without, a pattern of more reflections than
// the ring's MaxOVERL slots is swept in steps, or point by point where the reflections of one
// block do not fit, as the tests of the steps need it.
void Use_CW_Ring_Widening(bool widen);
// The slot of reflection k, emptied of its derivative row and unusable (k = -k) until the
// reflection routine has completed it.
inline CW_Ring_Slot& Begin_CW_Slot(quellix::Slot_Vector<CW_Ring_Slot>& ring, int k) {
  CW_Ring_Slot& slot = CW_Slot(ring, k);
  slot.k = -k;
  slot.entries.clear();
  slot.packed = false;
  slot.Has_Axial_Entries = false;
  slot.Has_Asym_Entries = false;
  return slot;
}

// The window of wdt widths h about a reflection, h the width of the side a point is on: the
// point at Delta = d lies within it where (Delta/h)^2 is at most wdt^2. Within 0.999 of the
// window no rounding of the quotient reaches the window's square (nor can h^2 underflow, nor d^2
// overflow within a pattern whose abscissae span less than 1e19): the quotient is needed only
// near the window's edge. The sweep and the agreement factors choose a reflection's points by it.
struct Window_Test {
  float inside, h2, wdt2;
  Window_Test(float h, float wdt) : inside(h >= 1.0e-15f ? 0.999f * (wdt * h) : -1.0f), h2(h * h), wdt2(wdt * wdt) {}
  bool Holds(float d) const { return std::fabs(d) <= inside || !(d * d / h2 > wdt2); }
};

// Parameters of reflection k of constant-wavelength pattern n; the flags become -1 when a
// negative squared Gaussian width or a negative Lorentzian width had to be replaced. A
// reflection beyond 180 degrees leaves its ring slot unusable: it contributes nothing.
void Calc_Reflection_Params_CW(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag);

// A width the reflection routines replaced, for its listing line: the Gaussian's square or the
// Lorentzian width gone negative at reflection k (at 2theta tk of phase phase), in the words of
// the fast nuclear family or of the others.
struct CW_Width_Warning {
  int k = 0;
  bool lorentz = false;
  bool fast = false;
  float tk = 0.0f;
  int phase = 0;
};
// Where the reflection routines of the calling thread put those lines: nullptr writes each at
// once, else they are kept in sink in the order met, for Write_CW_Width_Warning later.
void Keep_CW_Width_Warnings(std::vector<CW_Width_Warning>* sink);
void Write_CW_Width_Warning(const CW_Width_Warning& w);

// Whether the parameters of reflections 1..last of pattern n may be computed on several threads
// at once: every phase of the pattern is a profile-matching phase or a nuclear structure without
// form-factor multipliers (the other structure-factor routines and the objects' form factors keep
// set-ups of their own), and no reflection stops the run.
bool CW_Reflections_Thread_Safe(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                                const PCR_Phase_List& phases, const SF_Run_Data& sf, const Run_Dimensions_Type& dims,
                                int n, int last);

// Point i of pattern n at x with the reflections first..last (first 0: none): YC(i,n), the
// background derivatives, the weight and the point's terms of VX and the upper triangle of RJAC.
void Calc_Profile_Points_CW(const Sweep_Records& sweep, int i, int n, float x, int first, int last);

// Whether the points of pattern n may be summed a block at a time (Calc_Profile_Block_CW) with
// the constant-wavelength point routine points: every usable reflection of 1..last has a slot of
// its own and the asymmetric pseudo-Voigt (profile 7) with S_L and D_L not refined.
bool CW_Block_Sums_Possible(const quellix::Slot_Vector<CW_Ring_Slot>& ring, const PCR_Phase_List& phases, int n,
                            Profile_Points_Routine points, int last);
// The same for the reflections first..last, each in a slot of its own.
bool CW_Block_Sums_Possible(const quellix::Slot_Vector<CW_Ring_Slot>& ring, const PCR_Phase_List& phases, int n,
                            Profile_Points_Routine points, int first, int last);
// The points of a block of pattern n (x their abscissae), each summed as the point routine sums
// it alone, bit for bit: the shape of each reflection is evaluated at all of its points of the
// block at once, then each point adds its reflections in their order.
void Calc_Profile_Block_CW(const Sweep_Records& sweep, int n, std::span<const Sweep_Point> points, const float* x);
// The form in which the block sums add eight points' rows side by side: the widest the processor
// runs (the default), or with widest false the one every x86-64 with AVX runs; the same bits.
void Use_Widest_Block_Rows(bool widest);

// The structure factor of reflection k of phase p in pattern n through the structure-factor
// call and its dispatch on the phase type, filed in FF(k,n) (and the magnetic part in the tail
// of BK of points); profile-matching phases keep FF(k,n) of refl. Derivatives are added to DERIV.
void File_Reflection_Structure_Factor(const PCR_Phase_List& phases, Refl_Arrays_Type& refl, Pattern_Arrays_Type& points,
                                      const Run_Dimensions_Type& dims, int n, int k, int p, const float h[3], float s2,
                                      float& f2);

// The number of refined parameters of the run.
inline int Refined_Count(const PCR_Control_Type& pcr) { return pcr.Num_Refined; }

}  // namespace tarnvale
