// The calculated G(r) of a phase: lattice translations, pair search, peak widths, the Gaussian
// sum, the normalisation, the envelopes, the Qmax termination, the pair keys and the per-type
// pair histogram.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "pdf_model.h"
#include "system/one_based.h"

namespace pelgrin {

// ---- peak, envelope and time functions

// Half-width, in FWHM, of the window on which a pair's Gaussian is summed: at its edges the
// Gaussian is 1.4e-11 of its height, so that G(r) is a smooth function of the parameters.
inline constexpr double Window_Widths = 3.0;

// Unit-area Gaussian of full width at half maximum h at each x (h > 0).
void Gaussian_Profile(std::span<const float> x, float h, std::span<float> g);
inline float Gaussian_Value(float x, float h) { return (0.93943727f / h) * std::exp(-2.7725887f * x * x / (h * h)); }
// Particle-size envelope of order n (n >= 3) at each r, and optionally its derivative by Size.
void Particle_Envelope(std::span<const float> r, float size, int n, std::span<float> env, std::span<float> denv = {});
// Factor and unit text of a processor time: seconds below 60 s, minutes to 3600 s, hours above.
void CPU_Time_Units(float t, float& f, std::string& u);

// ---- lattice translations

inline std::vector<std::array<float, 3>> Lattice_Translations;
inline int N_Translations = 0;
// Translations that can bring a pair into [rmin, rmax], shortest first, (0,0,0) first. False
// (and no translation) when the box of lattice points to be searched holds more than
// Max_Translation_Box points: a cell edge far too long or too short for the range. More than
// Max_Key_Translations translations are not listed: n is then Max_Key_Translations + 1 and the
// list empty.
bool Set_Lattice_Translations(const quellix::metrics::Cell_Type& cell, float rmin, float rmax, int& n,
                              std::vector<std::array<float, 3>>& translations, float* dmax = nullptr);
// The translations of a phase's cell into N_Translations and Lattice_Translations, or the stop
// of the run naming the phase: a box beyond its bound, or more translations than a pair key
// holds (" => Phase 1 needs more than 1048575 lattice translations").
void Set_Phase_Translations(int phase, const quellix::metrics::Cell_Type& cell, float rmin, float rmax, float& dmax);
// Points of that box (infinite when a length is not a positive finite number).
double Lattice_Translation_Box(const quellix::metrics::Cell_Type& cell, float rmax);
// The stop's message for phase `phase` whose box up to rmax is too large.
std::string Translation_Box_Message(int phase, float rmax);

// ---- pair keys and histogram

using Pair_Key = std::int64_t;
struct Pair_Key_Fields {
  int j = 0, i = 0, k = 0, t = 0;
};
// Field limits of a key: cell atom and asymmetric atom 10 bits, translation 20, type (or bin
// weight) 20, so that the 523,776 kinds of pairs of 1023 distinct atoms have their keys; the
// top four bits stay zero.
inline constexpr int Max_Key_Atoms = 1023;
inline constexpr int Max_Key_Translations = 1048575;
inline constexpr int Max_Key_Types = 1048575;
// The box may be far larger than the sphere of translations kept (oblique cells), but a box
// beyond 64 times the key's translations takes minutes to go through for nothing.
inline constexpr double Max_Translation_Box = 64.0 * (Max_Key_Translations + 1.0);

Pair_Key Pack_Pair_Key(int j, int i, int k, int t);
std::vector<Pair_Key> Pack_Pair_Keys(std::span<const int> a1, std::span<const int> a2, std::span<const int> a3,
                                     std::span<const int> a4);
Pair_Key_Fields Unpack_Pair_Key(Pair_Key key);
std::vector<std::array<int, 4>> Unpack_Pair_Keys(std::span<const Pair_Key> keys);

struct Pair_Histogram_Type {
  int N_Bins = 0;
  int Pair_Type = 0;
  std::vector<int> Weight;
  std::vector<Pair_Key> Key;
  std::vector<float> Distance;
  std::vector<float> FWHM;
};

inline std::vector<Pair_Key> Pair_Keys;
inline int N_Pairs = 0;
inline quellix::Slot_Vector<Pair_Histogram_Type> Pairs_PDF;  // records 1 .. N_Pairs_PDF
inline int N_Pairs_PDF = 0;
// Pair kinds skipped because their width was zero (no Gaussian defined), in the last call.
inline int N_Zero_Width_Pairs = 0;
// Gaussians summed by the calculations of the run.
inline long long N_Gaussians = 0;

// The calculated G(r) of one phase on the pattern's grid into pattern.Ycalc, the pair keys and,
// when the phase asks for a pair file, the histogram Pairs_PDF. A model whose counts exceed the
// key fields ends the run with a message. r = 0 gives G = 0.
void Compute_Molecular_PDF(int i_pattern, int i_phase, PDF_Pattern_Type& pattern);

// ---- pieces shared with the derivative kernel

void Grid_Of(const PDF_Pattern_Type& pattern, float& r0, float& dr);
double Atoms_Per_Unit_Cell(int phase);
void Check_Key_Limits(int phase);
// The damping of the pattern and the particle envelope of the phase on the pattern's grid.
void Pattern_Envelopes(const PDF_Pattern_Type& pattern, const PDF_Phase_Type& ph, std::vector<float>& damping,
                       std::vector<float>& envelope);
// The termination at Qmax is a convolution that reaches far (its kernel, sin(Qmax u) / (pi u),
// falls as 1/u), of the curve odd in r (G(r) is a sine transform): the G(r) of a pattern is
// computed on its grid extended below to its first point half a step or more above 0 (where G(r)
// goes to 0) and above by Termination_Ripples periods of the ripple, 2 pi / Qmax, the last
// Termination_Taper of them falling to 0, terminated there with its mirror image below 0 and cut to
// the pattern's points: its value at an r does not depend on the range asked for, and is that of
// the whole curve to a part in 10^3 of its largest. `below` and `above`: the points added;
// `taper`: those of the fall.
inline constexpr double Termination_Ripples = 32, Termination_Taper = 8;
struct Termination_Range {
  int below = 0, above = 0, taper = 0;
};
// The points a pattern's grid is extended by (none without a Qmax termination).
Termination_Range Termination_Extent(const PDF_Pattern_Type& pattern);
// The pattern on its grid extended by `range` (its calculated values 0, no observations).
PDF_Pattern_Type Termination_Pattern(const PDF_Pattern_Type& pattern, const Termination_Range& range);
// Terminates at Qmax the values computed on the extended grid, its last `taper` points first
// brought down to 0, the curve odd about r = 0.
void Band_Limit_Extended(const PDF_Pattern_Type& extended, const Termination_Range& range, std::span<float> values);

// The calculated G(r) of every active pattern: the sum over the phases, each weighted by its
// concentration, into Ycalc.
void Compute_PDF_Patterns();

}  // namespace pelgrin
