// Laue raw-intensity reader, generated lists of the Laue phases, assignment of the observations
// and the wavelength histogram.
#include "data/laue_data.h"

#include "data/finite_observations.h"
#include "data/integrated_intensities.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "math/vector_matrix.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/reflection_generators.h"
#include "base/reflection_code.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "strings/words_and_numbers.h"

namespace tarnvale {
namespace {

int& Count_Of(int n, int p) { return PCR.Phase_Pattern_Count[n][p]; }

// Thrown by Stop_Run once the failure is shown, caught by Read_Laue_Raw_Intensities.
struct Laue_Reading_Stopped {};

[[noreturn]] void Stop_Run(std::string_view message) {
  Show_Stop_Warning(message, 0);
  throw Laue_Reading_Stopped{};
}

// One reflection line of a raw file.
struct Raw_Line {
  int h = 0, k = 0, l = 0, kvec = 0, phase = 1;
  float I = 0, sigma = 0, item7 = 0, d = 0, item9 = 0, beta = 0, lambda = 0, item12 = 0, item13 = 0;
};

// False at the end of the data: a line that does not give every item, or h = k = l (= kvec) = 0.
bool Decode_Raw_Line(const std::string& line, bool with_kvec, bool multiphase, Raw_Line& r) {
  namespace qs = quellix::system;
  r = Raw_Line{};
  int status = 0;
  if (with_kvec && multiphase)
    status = qs::Read_List(line, r.h, r.k, r.l, r.kvec, r.I, r.sigma, r.item7, r.d, r.item9, r.beta, r.lambda, r.item12,
                           r.item13, r.phase);
  else if (with_kvec)
    status = qs::Read_List(line, r.h, r.k, r.l, r.kvec, r.I, r.sigma, r.item7, r.d, r.item9, r.beta, r.lambda, r.item12,
                           r.item13);
  else if (multiphase)
    status = qs::Read_List(line, r.h, r.k, r.l, r.I, r.sigma, r.item7, r.d, r.item9, r.beta, r.lambda, r.item12,
                           r.item13, r.phase);
  else
    status =
        qs::Read_List(line, r.h, r.k, r.l, r.I, r.sigma, r.item7, r.d, r.item9, r.beta, r.lambda, r.item12, r.item13);
  if (status != 0) return false;
  return !(r.h == 0 && r.k == 0 && r.l == 0 && r.kvec == 0);
}

std::string Reflection_Text(const Raw_Line& r, int set) {
  return quellix::system::Write_Format("(a,3i4,a,f12.2,a,f12.2,a,i2)", " -> Reflection: (", r.h, r.k, r.l,
                                       ") with intensity:", r.I, "(", r.sigma, ")  of set ", set);
}

// The grid of the histogram: Lambda_min + i b, i = 0..99 (b = 0 for an empty range).
std::array<float, 100> Histogram_Grid(const PCR_Pattern_Type& pat, float& step) {
  step = (pat.Lambda_max - pat.Lambda_min) / 99.0f;
  std::array<float, 100> grid{};
  for (int i = 0; i < 100; ++i) grid[i] = pat.Lambda_min + static_cast<float>(i) * step;
  return grid;
}

// Bin 1..100 of a wavelength: the first bin at or below the first point, the last at or above the
// last one, otherwise the bin of the largest grid point strictly below it.
int Histogram_Bin(const std::array<float, 100>& grid, float lambda) {
  if (!(grid[99] > grid[0])) return 1;
  if (lambda <= grid[0]) return 1;
  if (lambda >= grid[99]) return 100;
  return quellix::math::Locate_In_Sorted_Array(std::span<const float>(grid.data(), 100), 100, lambda) + 1;
}

}  // namespace

void Laue_Correction_Records::Size(int n) {
  const int m = std::max(n, 0);
  if (Lambda.Last() < m) Lambda.Resize_Keeping(m, 0.0f);
  Flux.Resize(std::max(Flux.Last(), m), 1.0f);
  const int last = Flux.Last();
  Absorption.Resize(last, 1.0f);
  Efficiency.Resize(last, 1.0f);
  Extinction.Resize(last, 1.0f);
  Hkl.Resize(last, quellix::Vec3i{});
  Phase.Resize(last, 0);
  if (Lambda.Last() < last) Lambda.Resize_Keeping(last, 0.0f);
  N = 0;
}

void Reset_Laue_State() { Laue_State = Laue_State_Type{}; }

std::int32_t& Laue_Assignment(int r, int n) {
  Laue_State_Type& s = Laue_State;
  const int rows = Run_Dimensions.MaxREFLX;
  const int cols = std::max(PCR.NPATT, 1);
  if (s.Assigned.n1 != rows || s.Assigned.n2 != cols) s.Assigned.Resize(rows, cols, 0);
  return s.Assigned(r, n);
}

void Laue_Phase_Block(int n, int p, int& first, int& last) {
  int s = 0;
  for (int i = 1; i <= p; ++i) s += Count_Of(n, i);
  const int top = std::max(Run_Dimensions.MaxREFLX - s, 0);
  first = top + 1;
  last = top + Count_Of(n, p);
}

namespace {

// What the reading of a phase's raw files keeps: pattern n and phase p, the reflections of the
// earlier phases (S) and those stored (N), the phase's statistics and the switches of its lines.
struct Laue_Reading {
  int n = 0, p = 0;
  PCR_Pattern_Type& pat;
  PCR_Phase_Type& ph;
  SX_Stats& st;
  int S = 0, N = 0;
  float dmin = 0.0f, t = 0.0f;
  bool with_kvec = false, multiphase = false, magnetic = false;
};

// The stop of a line of file `name` (open on unit, at that line) holding a number that is not
// finite, the unit closed.
[[noreturn]] void Stop_Not_Finite_Number(const std::string& name, int unit) {
  const int at = quellix::system::Unit_Line_Number(unit);
  quellix::system::Close_Unit(unit);
  Write_Screen_Message(" => Laue file " + name + ": a number of the reflection at line " + std::to_string(at) +
                       " is not finite");
  Stop_Run(" A number of the Laue reflection at line " + std::to_string(at) + " of " + name + " is not finite ");
}

// A line of set `set` (file name, open on unit) whose indices, numbers or propagation vector the
// phase cannot take stops the run, the unit closed.
void Refuse_Unusable_Line(const Raw_Line& r, int set, const std::string& name, int unit, const Laue_Reading& rd) {
  if (!Index_Fits_Code(r.h) || !Index_Fits_Code(r.k) || !Index_Fits_Code(r.l)) {
    quellix::system::Close_Unit(unit);
    List_Line("(a)", Reflection_Text(r, set) + " has indices outside -128..127");
    Write_Screen_Message(" => Laue file " + name + ": reflection indices outside -128..127");
    Stop_Run(" Reflection indices outside -128..127 ");
  }
  // An intensity or variance that is not a finite number (NaN or an infinity read, a sigma whose
  // square single precision cannot hold) would weigh the reflection by nothing or by NaN.
  const float sigma = r.sigma < 1.0e-8f ? 2.0f : r.sigma;
  if (!Finite_Observation(r.I, sigma * sigma)) {
    const std::string message = Not_Finite_Observation_Message("a Laue intensity file", "a reflection");
    const std::string where = Reading_Stopped_At(name, quellix::system::Unit_Line_Number(unit));
    quellix::system::Close_Unit(unit);
    List_Line("(a)", Reflection_Text(r, set) + " has an intensity or variance that is not a finite number");
    Stop_Run(message + "\n" + where);
  }
  // NaN or an infinity (a wavelength, a d-spacing) would pass every range test of the reading
  // and reach the listing and the statistics as it stands.
  bool finite = true;
  for (float v : {r.I, r.sigma, r.item7, r.d, r.item9, r.beta, r.lambda, r.item12, r.item13})
    finite = finite && std::isfinite(v);
  if (!finite) {
    List_Line("(a)", Reflection_Text(r, set) + " holds a number that is not finite");
    Stop_Not_Finite_Number(name, unit);
  }
  if (rd.with_kvec && (r.kvec < 0 || r.kvec > rd.ph.Nvk)) {
    quellix::system::Close_Unit(unit);
    List_Line("(a,i4)", Reflection_Text(r, set) + " has an unknown propagation vector:", r.kvec);
    Write_Screen_Message(" => Laue file " + name + ": propagation-vector index outside 0..Nvk");
    Stop_Run(" Propagation-vector index outside 0..Nvk ");
  }
}

// Why a reflection has no correction, or nullptr when it has one: no d-spacing or wavelength, a
// d-spacing below half its wavelength (no Bragg angle), or one so small that its sin(theta)/lambda
// is beyond single precision (a d-spacing of 1e-40 was listed with Infinity).
const char* Unusable_Reason(const Raw_Line& r) {
  if (!(r.d > 0.0f && r.lambda > 0.0f)) return "zero d-spacing or wavelength";
  if (2.0f * r.d < r.lambda) return "its d-spacing is below half its wavelength, which gives no Bragg angle";
  if (!std::isfinite(0.5f / r.d)) return "its d-spacing is too small for its sin(theta)/lambda to be held";
  return nullptr;
}

// The code of a stored reflection: 0 excluded (a forbidden reflection of a crystal structure, a
// wavelength outside the pattern's window, no usable d-spacing or wavelength), -1 a magnetic one
// of a forbidden nuclear position, else 1.
int Reflection_Use(const Raw_Line& r, int set, const char* unusable, const Laue_Reading& rd) {
  int icod = 1;
  if (quellix::reflections::Is_Hkl_Absent(quellix::Vec3i{r.h, r.k, r.l}, rd.ph.Magnetic.SpG)) {
    const int jbt = rd.ph.Jbt;
    if (jbt != Jbt_Crystal && jbt != Jbt_Rigid_Bodies && jbt != Jbt_Nuclear_Magnetic) {
      icod = 1;
    } else if (rd.magnetic) {
      icod = -1;
    } else {
      List_Line("(a)", Reflection_Text(r, set) + " is forbidden (excluded)");
      icod = 0;
    }
  }
  // The wavelength window. Without an incident-spectrum model the control file gives no window
  // (both limits 0): every wavelength is then taken.
  const bool window = rd.pat.Lambda_max > rd.pat.Lambda_min;
  if (window && (r.lambda < rd.pat.Lambda_min || r.lambda > rd.pat.Lambda_max)) {
    icod = 0;
    List_Line("(a)", Reflection_Text(r, set) + " is excluded");
    List_Line("(a,f8.5)", "    because it is outside then considered wavelength range. Observed Lambda =", r.lambda);
  }
  // A reflection without a usable d-spacing or wavelength has no correction: kept out of the sums.
  if (unusable != nullptr && icod != 0) {
    icod = 0;
    List_Line("(a)", Reflection_Text(r, set) + " is excluded: " + unusable);
  }
  return icod;
}

// The line of set `set` stored as the phase's next reflection, from the top of the reflection
// arrays down, with its code of use; an observed one of them counted in the statistics.
void Store_Reflection(const Raw_Line& r, int set, Laue_Reading& rd) {
  Refl_Arrays_Type& ra = Refl_Arrays;
  const int n = rd.n, p = rd.p;
  ++rd.N;
  const int i = Run_Dimensions.MaxREFLX - rd.S - rd.N + 1;
  std::int32_t code = 0;
  Make_Reflection_Code(r.h, r.k, r.l, 1, p, code);
  ra.IREFS(i, n) = code;
  ra.IHKL(i, n) = rd.with_kvec ? r.kvec : 0;
  ra.FOBS(i, n) = r.I;
  const float sigma = r.sigma < 1.0e-8f ? 2.0f : r.sigma;
  ra.SIGM(i, n) = sigma;
  ra.HALFG(i, n) = r.item7;
  ra.HALFL(i, n) = r.d;
  ra.ALFI(i, n) = r.item9;
  ra.BETI(i, n) = r.beta;
  ra.SL_I(i, n) = r.item12;
  ra.DL_I(i, n) = r.item13;
  ra.Code_ph(i, n) = static_cast<std::int8_t>(p);
  const char* unusable = Unusable_Reason(r);
  ra.REFS(i, 3, n) = unusable == nullptr ? 4.0f * r.d * r.d / (r.lambda * r.lambda) : 0.0f;
  ra.REFS(i, 4, n) = r.d > 0.0f && std::isfinite(0.5f / r.d) ? 0.5f / r.d : 0.0f;
  ra.REFS(i, 5, n) = r.lambda;
  Pattern_Arrays.IWW(i, n) = set;
  Laue_Assignment(i, n) = 0;
  const int icod = Reflection_Use(r, set, unusable, rd);
  ra.ICOD(i, n) = icod;
  if (r.I >= rd.t * sigma && icod != 0) {
    SX_Stats& st = rd.st;
    const float w = r.I / sigma;
    ++st.Nobserv;
    st.SumF2 += r.I;
    st.SumF2w += w * w;
    st.Variance_Sum += sigma * sigma;
    if (ra.IHKL(i, n) == 0) {
      ++st.Nobserv_Fund;
      st.SumF2_Fund += r.I;
      st.SumF2w_Fund += w * w;
    } else {
      ++st.Nobserv_Sat;
      st.SumF2_Sat += r.I;
      st.SumF2w_Sat += w * w;
    }
  }
}

// Data file `set` of the pattern read from its start on unit: every line of the phase (phase 1
// when the pattern is not multiphase) within the d-spacing limit and with numbers the sums can
// take is stored.
void Read_Laue_Set(int set, int unit, Laue_Reading& rd) {
  const std::string name(quellix::strings::Trim_Right(rd.pat.Intensity_File[set]));
  if (quellix::system::Open_Unit(unit, name, {quellix::system::File_Status::Old, quellix::system::File_Action::Read}) !=
      0) {
    Write_Screen_Message(" => Error opening the Laue intensity file: " + name);
    Stop_Run(" Error opening the Laue intensity file ");
  }
  std::string line;
  if (quellix::system::Read_Record(unit, line) != 0) {
    quellix::system::Close_Unit(unit);
    Write_Screen_Message(" => Error reading the Laue intensity file: " + name);
    Stop_Run(" Error reading the Laue intensity file ");
  }
  Write_Screen_Message(" => Reading Laue intensities from file " + name);
  const int maxr = Run_Dimensions.MaxREFLX;
  Raw_Line r;
  while (quellix::system::Read_Record(unit, line) == 0) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && (line[first] == '!' || line[first] == '#')) continue;
    if (first == std::string::npos) continue;
    // A '/' ends the values of a free-format line: "1/2" for a sigma was read as 1, and the
    // numbers after it kept their defaults (no d-spacing, no wavelength).
    if (line.find('/') != std::string::npos) {
      const int at = quellix::system::Unit_Line_Number(unit);
      quellix::system::Close_Unit(unit);
      List_Line("(a,a,a)", " -> The line \"", quellix::strings::Trim_Right(line),
                "\" holds a '/', which would end its numbers there");
      Stop_Run(" A number of the Laue reflection at line " + std::to_string(at) + " of " + name +
               " is no number: a '/' ends the line's values ");
    }
    if (!Decode_Raw_Line(line, rd.with_kvec, rd.multiphase, r)) {
      // A line that is no reflection ends the data, unless it holds a number single precision
      // cannot hold where an integer stands (an index, the vector or the phase given as nan):
      // the reflections after it would be left out unsaid.
      if (quellix::strings::Holds_Not_Finite_Number_Word(line, " ,\t\r")) {
        List_Line("(a,a,a)", " -> The line \"", quellix::strings::Trim_Right(line),
                  "\" holds a number that is not finite");
        Stop_Not_Finite_Number(name, unit);
      }
      break;
    }
    if (r.phase != rd.p) continue;
    Refuse_Unusable_Line(r, set, name, unit, rd);
    if (r.d < rd.dmin) continue;
    // An intensity or sigma whose squares (weights and statistics) single precision cannot hold
    // is refused.
    const float sigma_used = r.sigma < 1.0e-8f ? 2.0f : r.sigma;
    if (!(std::fabs(r.I) <= 1.0e15f) || !(std::fabs(r.sigma) <= 1.0e15f) || !(std::fabs(r.I) <= 1.0e15f * sigma_used)) {
      List_Line("(a)", Reflection_Text(r, set) + " has an intensity or sigma out of range and is not used");
      continue;
    }
    // Room for one more, tested before the store.
    if (rd.S + rd.N + 1 > maxr) {
      quellix::system::Close_Unit(unit);
      List_Line("(a,i4)", " -> Too many reflections!!! More than :", maxr);
      Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
      Stop_Run(" Too many reflections ");
    }
    Store_Reflection(r, set, rd);
  }
  quellix::system::Close_Unit(unit);
}

// The phase's count, its integrated-data record, the sums of |F| of its observed reflections, the
// mean variance of the weights and the listing of its statistics.
void Finish_Laue_Phase(const Laue_Reading& rd) {
  const int n = rd.n, p = rd.p, N = rd.N;
  const std::size_t in = n;
  const float t = rd.t;
  SX_Stats& st = rd.st;
  Refl_Arrays_Type& ra = Refl_Arrays;
  Count_Of(n, p) = N;
  Integrated_Data_Type& data = Integrated_Data[p][in];
  data = Integrated_Data_Type{};
  data.Read = true;
  data.Nref = N;
  data.First_Slot = Run_Dimensions.MaxREFLX - rd.S - N + 1;
  int first = 0, last = 0;
  Laue_Phase_Block(n, p, first, last);
  for (int i = first; i <= last; ++i) {
    const float I = ra.FOBS(i, n);
    if (I < t * ra.SIGM(i, n) || ra.ICOD(i, n) == 0) continue;
    const float f = std::sqrt(std::max(I, 0.0f));
    st.SumF += f;
    if (ra.IHKL(i, n) == 0) st.SumF_Fund += f;
    else st.SumF_Sat += f;
  }
  // Weighting: the mean variance of the observations (1 when nothing is observed, so that equal
  // weights stay finite).
  const PCR_Pattern_Type& pat = rd.pat;
  if (st.Nobserv > 0) {
    st.MeanVariance = st.Variance_Sum / static_cast<float>(st.Nobserv);
  } else {
    st.MeanVariance = 1.0f;
    List_Line("(a)", " => No observed reflection above the threshold: mean variance taken as 1.0");
  }
  if (pat.Iwg == Iwg_Max_Likelihood && st.MeanVariance > 0.0f) st.SumF2w /= st.MeanVariance;
  List_Line("(a,f4.1,a)", " -> Reflections included only when F2>", t, "* sF2");
  List_Line("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", st.Nobserv, " -> Total Number of reflections: ", N);
  List_Line("(a,f12.1,a,f12.1,a,f12.1)", " -> SumF:", st.SumF, " SumF2:", st.SumF2, " SumF2w:", st.SumF2w);
  List_Line("(/,a)", " => Weighting Scheme:");
  if (pat.Iwg == Iwg_Max_Likelihood) {
    List_Line("(a)", " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    List_Line("(a,f12.1,/)", "    Mean Variance for unit Weighting:", st.MeanVariance);
  } else if (pat.Iwg == Iwg_Unit) {
    List_Line("(a,/)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    List_Line("(a,/)", " => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
}

// The reading proper of Read_Laue_Raw_Intensities, left through Stop_Run on a failure: every data
// file of the pattern, from its start. With several phases in one pattern each call keeps the
// lines naming its phase, so every phase's block holds exactly its own reflections, below those of
// the earlier phases.
void Read_Laue_Files(int n, int p) {
  PCR_Pattern_Type& pat = PCR_Patterns[n];
  PCR_Phase_Type& ph = PCR_Phases[p];
  const std::size_t in = n;
  SX_Stats& st = SX_Statistics[p][in];
  st = SX_Stats{};
  Laue_Reading rd{.n = n, .p = p, .pat = pat, .ph = ph, .st = st};
  for (int i = 1; i < p; ++i) rd.S += Count_Of(n, i);
  Count_Of(n, p) = 0;
  rd.dmin = ph.DLIM[in];
  rd.t = ph.Rmub[in];
  List_Line("(/,a)", " => Reading Laue (or monochromatic) raw intensity data:");
  if (rd.dmin > 0.001f)
    List_Line("(a,f7.4,a)", " => Only reflections with d > dmin: ", rd.dmin, " Angstroms are considered");
  rd.with_kvec = ph.Nvk != 0;
  rd.multiphase = pat.Multiphase;
  rd.magnetic = ph.Magnetic.Mag_Below == 1 || ph.Magnetic.Ireps != 0;
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  for (int set = 1; set <= pat.Laue_Sets; ++set) Read_Laue_Set(set, unit, rd);
  // A phase without reflections stops the run, whatever the other phases read.
  if (rd.N == 0) {
    Write_Screen_Message(" No reflection read: Probably the format given in the INT file is wrong");
    Stop_Run(" Zero reflections!! ");
  }
  Finish_Laue_Phase(rd);
}

}  // namespace

Read_Status Read_Laue_Raw_Intensities(int n, int p) {
  try {
    Read_Laue_Files(n, p);
  } catch (const Laue_Reading_Stopped&) {
    return Read_Status::Stopped;
  }
  return Read_Status::Done;
}

void Calc_Wavelength_Histogram() {
  Laue_State_Type& s = Laue_State;
  s.Laue_Index.fill(0);
  s.Lists.Resize(0);
  // 2. Largest volume, smallest multiplicity.
  float volume = 0.0f;
  int mult = 1 << 30;
  for (int k = 1; k <= PCR.Nph; ++k) {
    volume = std::max(volume, PCR_Phases[k].Phase_Cell.Volume);
    mult = std::min(mult, PCR_Phases[k].Magnetic.SpG.Multiplicity);
  }
  // 3. The Laue phases and the sin(theta)/lambda range of the Laue patterns.
  float smax = 0.0f, smin = 50.0f;
  std::array<bool, 17> laue{};
  for (int k = 1; k <= std::min(PCR.Nph, 16); ++k) {
    for (int n = 1; n <= PCR.NPATT; ++n) {
      if (PCR_Patterns[n].Uni != Uni_Laue || PCR_Phases[k].Contrib[n] == 0) continue;
      laue[k] = true;
      smax = std::max(smax, PCR_Patterns[n].Thmax);
      smin = std::min(smin, PCR_Patterns[n].Thmin);
    }
  }
  const int m = std::max(quellix::reflections::Get_Max_Num_Reflections(smax, volume, smin, mult), 0);
  // Each generated reflection is a row of the cycle's work, as an observed one is: the range may
  // generate no more reflections than the run's reflection arrays hold.
  const int room = std::max(Run_Dimensions.MaxREFLX, 16);
  const auto too_many = [&] {
    Stop_Setup(quellix::system::Write_Format("(a,f8.4,a,f8.4,a,i0,a)", " => The Laue range SinTheta/L ", smin, " to ",
                                             smax,
                                             " gives more reflections of a phase than the reflection arrays hold (",
                                             Run_Dimensions.MaxREFLX, ", MaxREFLX)"));
  };
  if (m > room) too_many();
  // The bound divides the sphere by the multiplicity and so undercounts the reflections on the
  // borders of the asymmetric unit: a list that fills its room is generated again with twice as
  // much, so no reflection of the range is lost.
  std::vector<quellix::reflections::Hkl_Record_Type> scratch(std::max(m, 16));
  // 6. The generated list of each Laue phase, ascending in s.
  for (int k = 1; k <= std::min(PCR.Nph, 16); ++k) {
    if (!laue[k]) continue;
    Laue_Generated_List list;
    list.Phase = k;
    int num = 0;
    if (smax > smin) {
      while (true) {
        int status = -1;
        quellix::reflections::Generate_Hkl_Records_By_Limits(PCR_Phases[k].Phase_Cell, PCR_Phases[k].Magnetic.SpG, true,
                                                             smin, smax, "s", num, scratch, false, &status);
        if (status != 0) break;
        if (scratch.size() > static_cast<std::size_t>(room)) too_many();
        scratch.resize(std::min(2 * scratch.size(), static_cast<std::size_t>(room) + 1));
      }
    }
    list.N = num;
    list.Hkl.Resize(num, quellix::Vec3i{});
    list.Kvec.Resize(num, 0);
    list.Stl.Resize(num, 0.0f);
    list.Flag.Resize(num, 0);
    list.F2.Resize(num, 0.0f);
    list.Slot.Resize(num, 0);
    for (int j = 1; j <= num; ++j) {
      list.Hkl[j] = scratch[j - 1].H;
      list.Stl[j] = scratch[j - 1].S;
    }
    s.Lists.Push_Back(std::move(list));
    s.Laue_Index[k] = s.Lists.Last();
  }
  // 8. Every Laue pattern; the histograms go to one file, a block per pattern.
  for (int n = 1; n <= PCR.NPATT; ++n)
    if (PCR_Patterns[n].Uni == Uni_Laue) Write_Wavelength_Histogram(n);
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (quellix::system::Open_Unit(unit, "exp_wavelength_histogram.dat",
                                 {quellix::system::File_Status::Replace, quellix::system::File_Action::Write}) != 0)
    return;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (PCR_Patterns[n].Uni != Uni_Laue) continue;
    const PCR_Pattern_Type& pat = PCR_Patterns[n];
    const float b = (pat.Lambda_max - pat.Lambda_min) / 99.0f;
    quellix::system::Write_Format_To_Unit(unit, "(3f12.5,a)", pat.Lambda_min, b, pat.Lambda_max,
                                          "  !  Histogram of observed wavelengths");
    const auto& h = s.Histogram[n];
    for (int row = 0; row < 10; ++row) {
      std::string line;
      for (int c = 1; c <= 10; ++c) line += quellix::system::Write_Format("(i8)", h[10 * row + c]);
      quellix::system::Write_Record(unit, line);
    }
  }
  quellix::system::Close_Unit(unit);
}

void Write_Wavelength_Histogram(int n) {
  Laue_State_Type& s = Laue_State;
  PCR_Pattern_Type& pat = PCR_Patterns[n];
  const std::size_t in = n;
  Refl_Arrays_Type& ra = Refl_Arrays;
  // 1. Counts and grid.
  auto& hist = s.Histogram[in];
  hist.fill(0);
  float step = 0.0f;
  const std::array<float, 100> grid = Histogram_Grid(pat, step);
  // 2. Correction records: room for every observation of the pattern.
  int total = 0;
  for (int p = 1; p <= std::min(PCR.Nph, 16); ++p) total += Count_Of(n, p);
  s.Records[in].Size(total);
  // 3.-4. Assignment.
  int U = 0, A = 0;
  const float d = pat.Delta_Stl;
  for (int p = 1; p <= std::min(PCR.Nph, 16); ++p) {
    const int K = s.Laue_Index[p];
    const PCR_Phase_Type& ph = PCR_Phases[p];
    if (K == 0 || (std::abs(ph.Irf[in]) != Irf_Integrated && PCR.Cry != Cry_All_Integrated)) continue;
    Laue_Generated_List& list = s.Lists[K];
    if (list.N <= 0) continue;
    const std::span<const float> stl(list.Stl.data() + 1, list.N);
    int first = 0, last = 0;
    Laue_Phase_Block(n, p, first, last);
    for (int r = last; r >= first; --r) {
      if (ra.IHKL(r, n) != 0 || ra.Code_ph(r, n) != p) continue;
      const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(r, n));
      ++hist[Histogram_Bin(grid, ra.REFS(r, 5, n))];
      const float sr = ra.REFS(r, 4, n);
      const int lo = std::max(1, quellix::math::Locate_In_Sorted_Array(stl, list.N, sr - d) + 1);
      const int hi = std::min(list.N, quellix::math::Locate_In_Sorted_Array(stl, list.N, sr + d) + 1);
      const quellix::Vec3i h{c.h, c.k, c.l};
      int found = 0;
      for (int j = lo; j <= hi; ++j) {
        if (quellix::reflections::Is_Hkl_Equivalent(list.Hkl[j], h, ph.Magnetic.SpG, true)) {
          found = j;
          break;
        }
      }
      Laue_Assignment(r, n) = found;
      if (found != 0) {
        list.Flag[found] = -1;
        ++A;
      } else {
        ++U;
      }
    }
    Write_Screen_Message(quellix::system::Write_Format("(a,i5)", " => Unasigned    reflections: ", U));
    Write_Screen_Message(quellix::system::Write_Format("(a,i5)", " => Asigned      reflections: ", A));
    Write_Screen_Message(quellix::system::Write_Format("(a,i5)", " => Non measured reflections: ", list.N - A));
    Write_Screen_Message(
        quellix::system::Write_Format("(a,f8.3)", " => Non measured reflections% ",
                                      100.0f * static_cast<float>(list.N - A) / static_cast<float>(list.N)));
  }
}

}  // namespace tarnvale
