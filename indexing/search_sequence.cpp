// One search pass: the harmonic check of the first lines, the limits on the listing, and the
// searches of the crystal systems over their volume windows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "pravik.h"

namespace pravik {

namespace sys = quellix::system;

namespace {

// Moves line 2 to position M (lines 3..M move up by one).
void Move_Second_Line(int M) {
  Powder_Lines_Type& p = Lines;
  for (quellix::Slot_Vector<float>* table : {&p.d, &p.d_error, &p.two_theta, &p.two_theta_error, &p.Q, &p.Q_error}) {
    const float second = (*table)[2];
    for (int j = 2; j < M; ++j) (*table)[j] = (*table)[j + 1];
    (*table)[M] = second;
  }
}

// False when no line is left.
bool Harmonic_Check() {
  Powder_Lines_Type& p = Lines;
  Options.second_line_flag = 1;
  for (int m = 1; m <= 2; ++m) {
    // The line that moves up to position 2 may be a harmonic too, so the test repeats. M shrinks
    // with every move, which keeps the lines already put behind it from being met again and ends
    // the loop at M = 1 at the latest.
    while (p.M >= 2) {
      const float ratio = static_cast<float>(m) * p.d[1] / p.d[2];
      const int n = static_cast<int>(std::lround(ratio));
      if (n == 1 || !(std::fabs(static_cast<float>(n) * p.d[2] - static_cast<float>(m) * p.d[1]) <
                      static_cast<float>(m) * p.d_error[1] + static_cast<float>(n) * p.d_error[2]))
        break;
      Move_Second_Line(p.M);
      --p.M;
      if (m == 2) Options.second_line_flag = 0;
    }
  }
  if (p.M < 1) {
    Write_Listing_List(" EXPERIMENTAL ERROR TOO LARGE !");
    Write_Screen_Line(" EXPERIMENTAL ERROR TOO LARGE !");
    return false;
  }
  return true;
}

// Writes on the first pass only, in one of three layouts: with the beta limits when the monoclinic
// system is asked for, with the linear limits alone for the higher systems, else with the volumes
// alone. It has to run before Search_Monoclinic_System, which turns BEMIN and BEMAX into radians
// in place while the text here prints degrees.
void Write_Limits(int pass) {
  const Indexing_Options_Type& o = Options;
  if (pass != 1) return;
  if (o.JM != 0) {
    // The values go row by row through the two boxes, left then right, so the volume limits stand
    // between the cell limits. Their order must follow the format.
    Write_Listing(
        "(/,21X,42('*'),/,/,4X,3('-'),'----  PARAMETER LIMITS  ----',4('-'),5X,5('-'),'---  VOLUME LIMITS  ---',6('-'),/,"
        "4X,'|',33X,'|',5X,'|',32X,'|',/,4X,'|',4X,'A MAXIMUM    =',F8.2,' A',5X,'|',5X,'|',32X,'|',/,"
        "4X,'|',4X,'B MAXIMUM    =',F8.2,' A',5X,'|',5X,'|',2X,'VOLUME MINIMUM =',F8.2,' A**3 |',/,"
        "4X,'|',4X,'C MAXIMUM    =',F8.2,' A',5X,'|',5X,'|',32X,'|',/,"
        "4X,'|',4X,'BETA MINIMUM =',F8.2,' Deg.',2X,'|',5X,'|',2X,'VOLUME MAXIMUM =',F8.2,' A**3 |',/,"
        "4X,'|',4X,'BETA MAXIMUM =',F8.2,' Deg.',2X,'|',5X,'|',32X,'|',/,4X,'|',33X,'|',5X,'|',32X,'|',/,"
        "4X,35('-'),5X,34('-'),/)",
        o.AMAX, o.BMAX, o.VOLMIN, o.CMAX, o.BEMIN, o.VOLMAX, o.BEMAX);
  } else if (o.JC != 0 || o.JT != 0 || o.JH != 0 || o.JO != 0) {
    Write_Listing(
        "(/,21X,42('*'),/,4X,3('-'),'----  PARAMETER LIMITS  ----',4('-'),5X,5('-'),'---  VOLUME LIMITS  ---',6('-'),/,"
        "4X,'|',8X,'A MAXIMUM =',F6.2,' A',6X,'|',5X,'|',32X,'|',/,"
        "4X,'|',33X,'|',5X,'|',2X,'VOLUME MINIMUM =',F8.2,' A**3 |',/,"
        "4X,'|',8X,'B MAXIMUM =',F6.2,' A',6X,'|',5X,'|',32X,'|',/,"
        "4X,'|',33X,'|',5X,'|',2X,'VOLUME MAXIMUM =',F8.2,' A**3 |',/,"
        "4X,'|',8X,'C MAXIMUM =',F6.2,' A',6X,'|',5X,'|',32X,'|',/,4X,35('-'),5X,34('-'),/)",
        o.AMAX, o.VOLMIN, o.BMAX, o.VOLMAX, o.CMAX);
  } else {
    Write_Listing(
        "(/,21X,42('*'),/,/,22X,9('-'),'---  VOLUME LIMITS  ---',8('-'),/,"
        "22X,'|',3X,' VOLUME MINIMUM =',F8.2,' A**3',5X,'|',/,22X,'|',3X,' VOLUME MAXIMUM =',F8.2,' A**3',5X,'|',/,"
        "22X,40('-'),/)",
        o.VOLMIN, o.VOLMAX);
  }
  Write_Listing("(30X,'WAVELENGTH =',F9.6,' A',/)", o.WAVE);
  Write_Listing("(2X,'LOWER FIGURE OF MERIT REQUIRED FOR PRINTED SOLUTION(S) :  M(',I3,') = ',F5.1)", Lines.N, o.FOM);
  // A negative N_IMP asks for the stepwise tolerance; its size is the number of lines either way,
  // so the sign is shown apart as (-).
  const std::string tolerated =
      o.N_IMP < 0 ? sys::Write_Format(
                        "(1X,'MAXIMUM NUMBER OF ACCEPTED UNINDEXED LINES AMONG THE FIRST ',I2,' INPUT LINES: (-)',I2)",
                        Lines.N, std::abs(o.N_IMP))
                  : sys::Write_Format(
                        "(1X,'MAXIMUM NUMBER OF ACCEPTED UNINDEXED LINES AMONG THE FIRST ',I2,' INPUT LINES:',I2)",
                        Lines.N, std::abs(o.N_IMP));
  sys::Write_Record(Listing_Unit, tolerated);
  Write_Screen_Line(tolerated);
}

// Volume in A**3 of one formula unit: molecular weight over Avogadro's number (0.602253 per A**3
// and g/cm**3) and density. A weight of 100 at density 2 gives 83.02 A**3. A higher density gives
// a smaller volume, which is why the callers take the lower bound from DENS + DELDEN.
float Per_Unit_Volume(float density) { return Options.POIMOL / 0.602253f / density; }

// Runs one search with the tolerance of the pass: once, or stepwise with T = 1, 2, ...
void Run_With_Tolerance(const std::function<void()>& search, bool always_lower) {
  Indexing_Options_Type& o = Options;
  // T is one more than the number of unindexed lines tolerated. N_IMP = 2 gives one run with T =
  // 3; N_IMP = -2 gives runs with T = 1, 2, 3, headed 0, 1 and 2 unindexed lines.
  const int last = std::abs(o.N_IMP) + 1;
  for (int t = o.stepwise_tolerance ? 1 : last; t <= last; ++t) {
    o.T = t;
    if (o.stepwise_tolerance) {
      Write_Listing("(/,/,5X,' NUMBER OF UNINDEXED LINES =',I3,/,/)", t - 1);
      Write_Screen_Line("");
      Write_Screen_Line(sys::Write_Format("(5X,' NUMBER OF UNINDEXED LINES =',I3)", t - 1));
      Write_Screen_Line("");
    }
    search();
    // A solution does not end the loop: the larger tolerances still run, but in a window cut down
    // to the new cap. The extended search keeps its window whole unless always_lower is set.
    if (o.PRAVIK06_OPTION != 1 || always_lower) o.V_high = std::min(o.V_high, o.V_cap);
  }
}

void Window_Heading() {
  Write_Listing(
      "(/,2X,'VOLUME DOMAIN BEING SCANNED :',/,2X,27('='),/,13X,'LOWER BOUND = ',F10.2,' A**3',5X,"
      "'HIGHER BOUND = ',F10.2,' A**3')",
      Options.V_low, Options.V_high);
  Print_Volume_Domain(Options.V_low, Options.V_high);
}

void No_Solution() { Write_Listing("(36X,'NO SOLUTION')"); }

// How the windows of a system ended.
enum class Windows_End { Found, Counted_Out, Reached_V_max };

// The volume windows of a system from VOLMIN to V_max; `search` runs the system in the window
// held in V_low, V_high and returns true when it found a solution, which ends the windows.
Windows_End For_Each_Window(float V_max, bool single_window, const std::function<bool()>& search) {
  Indexing_Options_Type& o = Options;
  if (o.density_mode == 1) {
    if (single_window) {
      o.V_low = o.VOLMIN;
      o.V_high = V_max;
      Window_Heading();
      return search() ? Windows_End::Found : Windows_End::Counted_Out;
    }
    const float span = (o.VOLMAX - o.VOLMIN) / 400.0f;
    // The comparison guards the conversion to int: a huge span, or one that is not a number, gives
    // the fixed count.
    const int windows = span < 1e6f ? static_cast<int>(span) + 1 : 1000000;
    float low = o.VOLMIN;
    // The count comes from VOLMAX, while V_max may have been lowered by an earlier system. With
    // VOLMIN = 0 and VOLMAX = 1000 there are 3 windows: 0-400, 400-800, 800-1000, then
    // Counted_Out. With V_max = 700 they are 0-400 and 400-700, and the third turn returns
    // Reached_V_max. Search_Monoclinic_System widens its limits only after Counted_Out.
    for (int w = 0; w < windows; ++w) {
      if (low >= V_max) return Windows_End::Reached_V_max;
      o.V_low = low;
      o.V_high = std::min(low + 400.0f, V_max);
      Window_Heading();
      if (search()) return Windows_End::Found;
      low = o.V_high;
    }
    return Windows_End::Counted_Out;
  }
  // With Z formula units in the cell the volume lies in Z * V1 to Z * V2. For 90 and 110 the
  // windows are 90-110, 180-220 and so on; from Z = 6 they would overlap (540 against the 550 that
  // ended Z = 5), so each starts no lower than the end of the one before.
  const float V1 = Per_Unit_Volume(o.DENS + o.DELDEN), V2 = Per_Unit_Volume(o.DENS - o.DELDEN);
  float previous = o.VOLMIN;
  for (int Z = 1; Z <= 50; ++Z) {
    // `previous` takes V_high, which is clipped to V_max, so equality here means that the last
    // window touched the top.
    if (std::fabs(previous - V_max) < 1e-8f) return Windows_End::Reached_V_max;
    const float lower = std::max(previous, static_cast<float>(Z) * V1);
    const float upper = static_cast<float>(Z) * V2;
    if (upper < lower || upper < o.VOLMIN) {
      previous = upper;
      continue;
    }
    // A skipped Z can leave `previous` below VOLMIN, so the lower end is clamped again. With
    // VOLMIN = 200 and units of 90 to 110, Z = 1 is skipped and Z = 2 gives 180-220, searched as
    // 200-220.
    o.V_low = std::max(lower, o.VOLMIN);
    o.V_high = std::min(upper, V_max);
    if (o.V_low >= V_max) return Windows_End::Reached_V_max;
    o.Z = Z;
    Window_Heading();
    if (search()) return Windows_End::Found;
    previous = o.V_high;
  }
  return Windows_End::Counted_Out;
}

// The searches are called for their effect on Options, and a changed V_cap is how a solution
// shows. `before` must therefore be read just ahead of the search. At volumes from 16 A**3 up
// neighbouring floats lie further apart than either tolerance, so there any change counts.
bool Cap_Moved(float before) {
  const double tolerance = Options.density_mode == 1 ? 1e-12 : 1e-6;
  return std::fabs(static_cast<double>(Options.V_cap) - before) > tolerance;
}

void System_Heading(const std::string& word) {
  const std::string text = "SEARCH OF " + word + " SOLUTION(S)";
  Write_Listing("(/,18X,A,/,18X,A)", text, std::string(text.size(), '*'));
  Print_Search_Heading(word);
}

void System_End(const std::string& text) { Write_Listing("(/,2X,A,/,2X,A)", text, std::string(text.size(), '-')); }

// The triclinic windows below V_max in the order they are searched: around the volume estimated
// from the lines first, then above it, then below it (the first window with a solution ends the
// system).
std::vector<Triclinic_Window> Triclinic_Window_List(float V_max) {
  const Indexing_Options_Type& o = Options;
  const float E = Lines.volume_estimate;
  // The range of 30 % either side of the estimate, clipped to the allowed volumes. It may come out
  // empty, for example when an earlier system lowered V_max below 0.7 E.
  const float r_lo = std::max(0.7f * E, o.VOLMIN), r_hi = std::min(1.3f * E, V_max);
  auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-6f; };
  std::vector<Triclinic_Window> windows;
  // A sweep from `start` to `end` in windows of width `s`.
  auto sweep = [&](float start, float end, float s, bool may_be_one) {
    // A stretch that runs from one natural limit to another becomes a single window, whatever its
    // width.
    if (may_be_one && (near(start, 0.7f * E) || near(start, o.VOLMIN)) && (near(end, 1.3f * E) || near(end, V_max))) {
      windows.push_back({start, end, o.Z});
      return;
    }
    const float W = end - start;
    if (!(W > 0) || !(s > 0)) return;
    // Rounds W / s up without giving an exact fit an extra window: W = 400 with s = 400 gives 1, W
    // = 700 with s = 400 gives 1 and then 2 by the test that follows. The last window is cut at
    // `end`.
    int count = static_cast<int>(W / (s - 1e-8f) - 1.0f) + 1;
    if (static_cast<float>(count) * s + 1e-6f < W) ++count;
    for (int k = 0; k < count; ++k) {
      const float low = start + static_cast<float>(k) * s;
      if (low >= end) break;
      windows.push_back({low, std::min(low + s, end), o.Z});
    }
  };
  if (o.density_mode == 1) {
    if (o.VOLMIN > 1.3f * E || 0.7f * E > o.VOLMAX) {
      sweep(o.VOLMIN, o.VOLMAX, 400.0f, false);
    } else if (!(r_lo < r_hi)) {
      windows.push_back({o.VOLMIN, V_max, o.Z});
    } else {
      // With E = 1000, VOLMIN = 0 and V_max = 2000 the order is 700-1300, then 1300-1700 and
      // 1700-2000, then 0-200, 200-400, 400-600 and 600-700.
      sweep(r_lo, r_hi, r_hi - r_lo, true);
      if (!near(r_hi, V_max)) sweep(r_hi, V_max, std::min(400.0f, V_max - r_hi), true);
      if (!near(r_lo, o.VOLMIN)) sweep(o.VOLMIN, r_lo, std::min(200.0f, r_lo - o.VOLMIN), true);
    }
    return windows;
  }
  // Density mode: the formula-unit windows that meet the range first, then the others.
  const float V1 = Per_Unit_Volume(o.DENS + o.DELDEN), V2 = Per_Unit_Volume(o.DENS - o.DELDEN);
  bool searched[51] = {};
  // With units of 90 to 110, E = 500 and VOLMIN = 0, the first sweep takes Z = 4, 5 and 6, which
  // meet 350-650; the second adds Z = 1, 2, 3 and those from 7 up. It is left out when the range
  // around the estimate already covers the allowed volumes.
  for (int sweep_number = 1; sweep_number <= 2; ++sweep_number) {
    if (sweep_number == 2 && near(r_lo, o.VOLMIN) && near(r_hi, V_max)) break;
    float previous = o.VOLMIN;
    for (int Z = 1; Z <= 50; ++Z) {
      const float lower = std::max(previous, static_cast<float>(Z) * V1);
      const float upper = std::min(static_cast<float>(Z) * V2, V_max);
      if (upper < lower || upper < o.VOLMIN) {
        previous = static_cast<float>(Z) * V2;
        continue;
      }
      if (lower >= V_max) break;
      // Must advance before the choice between the sweeps: both then build the same window for a
      // given Z, and `searched` can go by Z alone.
      previous = upper;
      if (sweep_number == 1) {
        if (upper < r_lo) continue;
        if (lower > r_hi) break;
        searched[Z] = true;
      } else if (searched[Z]) {
        continue;
      }
      windows.push_back({std::max(lower, o.VOLMIN), upper, Z});
    }
  }
  return windows;
}

// The triclinic windows from the cursor on, within a share of boxes (0: no bound); true when the
// system has ended: a window found a solution, or every window has been searched.
bool Search_Triclinic_Windows(Triclinic_Cursor& c, long long box_share) {
  Indexing_Options_Type& o = Options;
  long long left = box_share;
  while (c.next < c.windows.size()) {
    const Triclinic_Window& w = c.windows[c.next];
    o.V_low = w.low;
    o.V_high = w.high;
    o.Z = w.Z;
    // A first step of 0 marks a window not yet begun. One taken up after some steps gets no second
    // heading and keeps the cap noted at its beginning, so a solution found before the pause still
    // counts at its end.
    if (c.share.first_step == 0) {
      if (o.density_mode == 2) Print_System_Heading("TRICLINIC");
      Window_Heading();
      c.cap_before = o.V_cap;
    }
    // 0 would mean no bound, but `left` is above 0 here whenever there is a share: once it is
    // spent, the loop either returns or has no window left. A share of 1000000 with 400000 used by
    // one window leaves 600000 for the next.
    c.share.box_share = box_share > 0 ? left : 0;
    Search_Triclinic(o.V_low, o.V_high, &c.share);
    if (c.share.paused) {
      // `next` stays as it is, so the next call enters the same window at the step where this one
      // stopped.
      c.share.first_step = c.share.next_step;
      return false;
    }
    const bool found = std::fabs(static_cast<double>(o.V_cap) - c.cap_before) > 1e-6;
    if (!found) No_Solution();
    ++c.next;
    const long long boxes = c.share.boxes;
    // Clears the step, so that the next window counts as new. The box count is copied out first
    // because this wipes it.
    c.share = Triclinic_Share{};
    if (found) break;
    if (box_share > 0) {
      left -= boxes;
      // The share is spent: the next window starts when the search is taken up again.
      if (left <= 0 && c.next < c.windows.size()) return false;
    }
  }
  // After a solution the remaining windows are dropped as well, and the cursor reads as finished.
  c.next = c.windows.size();
  System_End("END OF SEARCH FOR TRICLINIC SOLUTIONS");
  return true;
}

// The monoclinic search over the windows of volume below V_max: within limits on the linear
// parameters drawn from the first line and, while a stage of the plain search ends by counting
// out its windows, within limits widened by 8 up to the full ones. V_max then comes down to the
// volume cap unless the extended search is asked for. shells: no measured density bounds the
// volume.
void Search_Monoclinic_System(float& V_max, bool shells) {
  Indexing_Options_Type& o = Options;
  const Powder_Lines_Type& p = Lines;
  if (shells) Write_Screen_Line("");
  System_Heading("MONOCLINIC");
  // The limits are converted in place and stay so for later passes. An angle already in radians is
  // far below 89 (90 degrees is 1.57), so it is not converted twice.
  if (o.BEMIN > 89.0f) {
    o.BEMIN *= 3.14159265f / 180.0f;
    o.BEMAX *= 3.14159265f / 180.0f;
  }
  // Beta is taken as 90 degrees or more, where the sine falls as the angle grows: s1, from the
  // largest angle, is the smaller sine. The a and c limits are handled as a sin(beta) and c
  // sin(beta), and are divided by a sine again for printing.
  const float s1 = std::sin(o.BEMAX), s2 = std::sin(o.BEMIN);
  const float P1 = o.second_parameter_start * s1;
  // Puts P2 on the 0.4 grid of P1, at or just below 2.5 s1. With a start of 10 and s1 = 1, 18.75
  // steps round up to 19 and P2 = 2.4. The small subtraction keeps an exact multiple from gaining
  // a step.
  const int k_steps = static_cast<int>(std::ceil((o.second_parameter_start - 2.5f) * s1 / 0.4f - 1e-6f));
  const float P2 = P1 - 0.4f * static_cast<float>(k_steps);
  float A, B, C;
  if (o.PRAVIK06_OPTION == 1) {
    A = o.AMAX * s2;
    B = o.BMAX;
    C = o.CMAX * s2;
  } else {
    const float d1 = 1.0f / std::sqrt(p.Q[1] - p.Q_error[1]);
    const float L = 2.0f * d1 + 0.5f;
    A = std::min(o.AMAX, L) * s2;
    B = std::min(o.BMAX, L);
    C = std::min(o.CMAX * s2, A);
  }
  auto stage_heading = [&](float a, float b, float c) {
    Write_Listing(
        "(/,3X,'SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS',/,3X,71('*'),/,"
        "3X,'(SLIGHT TOLERANCE ACCEPTED):','  AMAX=',F7.3,'   BMAX=',F7.3,'   CMAX=',F7.3)",
        a, b, c);
    Print_Monoclinic_Limits(a, b, c);
  };
  o.monoclinic_first_stage = 1;
  stage_heading(std::min(A / s2, o.AMAX), B, std::min(C / s2, o.CMAX));
  for (;;) {
    // Counted anew in every stage, since A, B and C grow while the starting points stay.
    const int K_A = static_cast<int>((A - P1) / 0.4f), K_b = static_cast<int>((B - 2.5f) / 0.4f);
    const int K_C = static_cast<int>((C - P2) / 0.4f);
    o.monoclinic_a_limit = std::min(A / s1, o.AMAX);
    const Windows_End end = For_Each_Window(V_max, false, [&]() {
      const float before = o.V_cap;
      Run_With_Tolerance([&]() { Search_Monoclinic(P1, K_A, K_b, P2, K_C, o.BEMAX, o.BEMIN, 2.5f); }, false);
      if (Cap_Moved(before)) return true;
      No_Solution();
      return false;
    });
    // Widening needs the plain search and windows that ran out by count: a solution, or windows
    // that reached V_max, end the system at the present limits.
    if (end != Windows_End::Counted_Out || o.PRAVIK06_OPTION != 0) break;
    const float full_A = o.AMAX * s2, full_B = o.BMAX, full_C = o.CMAX * s2;
    const bool full =
        shells ? (A >= full_A && B >= full_B && C >= full_C) : (A == full_A && B == full_B && C == full_C);
    if (full) break;
    // Recorded before the limits grow, so that the next stage has both the range already searched
    // and the new one.
    o.previous_stage_limits = {A, B, C};
    o.monoclinic_first_stage = 0;
    A = std::min(A + 8.0f, full_A);
    B = std::min(B + 8.0f, full_B);
    C = std::min({C + 8.0f, A, full_C});
    if (shells) {
      const float a = std::min(A / s1, o.AMAX), c = std::min(C / s1, o.CMAX);
      Write_Listing(
          "(/,12X,'====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTION(S)',/,20X,"
          "'WITHIN THE LIMITS ON LINEAR PARAMETERS :',/,14X,'A MAX =',F8.3,6X,'B MAX =',F8.3,6X,'C MAX =',F8.3)",
          a, B, c);
      Print_Monoclinic_Extension(a, B, c);
    } else {
      stage_heading(std::min(A / s2, o.AMAX), B, std::min(C / s2, o.CMAX));
    }
  }
  o.monoclinic_first_stage = 1;
  if (o.JTR != 0) {
    const float time = Elapsed_Seconds();
    Write_Listing("(/,2X,'--- TIME FOR SEARCH DOWN TO MONOCLINIC SYMMETRY:',F10.3,' SEC',/)", time);
    if (shells) Print_Search_Time(time, "MONOCLINIC");
  }
  System_End("END OF SEARCH FOR MONOCLINIC SOLUTIONS");
  if (o.PRAVIK06_OPTION == 0) V_max = std::min(V_max, o.V_cap);
}

}  // namespace

// True means the pass has ended, false that its triclinic search paused with `triclinic` holding
// the place. The systems run from high to low symmetry, and the volume cap left by one narrows the
// windows of the next, so their order matters.
bool Search_Crystal_Systems(int pass, long long triclinic_share, Triclinic_Cursor& triclinic) {
  Indexing_Options_Type& o = Options;
  Powder_Lines_Type& p = Lines;
  const int rows_in_range = Passes.rows_in_volume_range;
  // The harmonic check lowers M, so it starts again from the full count.
  p.M = p.N;
  if (!Harmonic_Check()) return true;
  // Integer windows of every line.
  for (int j = 1; j <= p.N_all; ++j) {
    Check_Scaled_Line(j);  // a zero shift may have moved the line
    // Q = 0.01 becomes 1000000. The 32-bit range ends near Q = 21.47.
    p.Q_scaled[j] = static_cast<std::int32_t>(1e8f * p.Q[j]);
    p.Q_window_scaled[j] = static_cast<std::int32_t>(1e8f * p.Q_error[j]);
  }
  Write_Limits(pass);
  {
    const float E = p.max_two_theta_error, k = 3.14159265f / 180.0f;
    // Q goes as the squared sine of theta, so its change per radian of 2 theta is Q / tan(theta);
    // the window is twice the change for the largest error, given in degrees. Q = 0.05 at 2 theta
    // = 20 with an error of 0.03 gives 0.0003.
    auto window = [&](int j) { return 2.0f * p.Q[j] * E * k / std::tan(p.two_theta[j] / 2.0f * Deg_To_Rad); };
    Review_Window_M = window(p.M);
    Review_Window_All = window(p.N_all);
  }
  // A zero in weight, density or its error makes the product 0 and selects the plain volume
  // windows.
  if (o.POIMOL * o.DENS * o.DELDEN > 1e-4f) {
    o.density_mode = 2;
    Write_Listing("(2X,'MOLECULAR WEIGHT =',F9.4,2X,'MEASURED DENSITY =',F8.4,' +- ',F7.4,' G CM(-3)')", o.POIMOL,
                  o.DENS, o.DELDEN);
  } else {
    o.density_mode = 1;
  }
  if (pass == 1)
    Write_Listing(
        "(/,12X,60('*'),/,12X,'**',56X,'**',/,12X,'**  ATTENTION  : VOS DONNEES SONT-ELLES IRREPROCHABLES ?  **',/,"
        "12X,'**  WARNING    : ARE YOUR DATA IRREPROACHABLE ?           **',/,12X,'**',56X,'**',/,12X,60('*'),/)");
  if (o.PRAVIK06_OPTION == 1)
    Write_Listing("(/,/,2X,'  SELECTED OPTION  =====>  PRAVIK06 WITH EXTENDED (EXHAUSTIVE) SEARCH',/,/)");
  else Write_Listing("(/,/,2X,'SELECTED OPTION  =====>  PRAVIK04',/,/)");
  Write_Zero_Shift_Lines(pass);
  // One more than the lines that may stay unindexed, so among the first `tolerated` lines at least
  // one belongs to the cell. The parameter starts below index the line tables with it, hence the
  // check on N.
  const int tolerated = std::abs(o.N_IMP) + 1;
  if (p.N - tolerated < 1) {
    Write_Listing_List(" The number of tolerated lines is equal or greater than");
    Write_Listing_List(" the number of input lines !!");
    Write_Screen_Line(" The number of tolerated lines is equal or greater than");
    Write_Screen_Line(" the number of input lines !!");
    Solution_Store.block_start0 = Listing_Position();
    Write_Ordered_Listing();
    Run_Outputs_Complete = true;
    // Leaves the whole run, not just this pass, so the listing is ordered and the outputs are
    // marked complete beforehand.
    throw Run_Stop{1};
  }
  Solution_Store.block_start0 = Listing_Position();
  final_level_flag = true;
  unrefined_flag = false;
  // V_cap is what the searches move; V_max bounds the windows of a system and comes down to V_cap
  // only between systems.
  o.V_cap = o.VOLMAX;
  float V_max = o.VOLMAX;
  o.stepwise_tolerance = o.N_IMP < 0;
  o.first_parameter_start = p.d[tolerated] - p.d_error[tolerated];
  o.second_parameter_start = p.d[tolerated + 1] - p.d_error[tolerated + 1];
  // When the next line is the second order of the one before (10 and 5), it says nothing about a
  // second parameter, and the line after it is used, provided there is one.
  if (tolerated + 2 <= p.N_all &&
      std::fabs(2.0f * p.d[tolerated + 1] - p.d[tolerated]) <= p.d_error[tolerated] + 2.0f * p.d_error[tolerated + 1])
    o.second_parameter_start = p.d[tolerated + 2] - p.d_error[tolerated + 2];
  const float step = 0.4f;
  // The limits are bounded when read, so a count of steps fits an int; an empty range has none.
  auto steps = [&](float end, float start) {
    // From 2.5 to 20 this is 44.75, so 44 steps.
    const float n = (end - start) / step + 1.0f;
    return n >= 1.0f ? static_cast<int>(std::min(n, 1.0e6f)) : 0;
  };
  const bool shells = o.density_mode == 1;

  if (o.JC != 0) {
    System_Heading("CUBIC");
    For_Each_Window(V_max, shells, [&]() {
      const float before = o.V_cap;
      Run_With_Tolerance(
          [&]() { Search_Cubic(o.first_parameter_start, o.AMAX, steps(o.AMAX, o.first_parameter_start)); }, shells);
      if (Cap_Moved(before)) return true;
      No_Solution();
      return false;
    });
    System_End("END OF SEARCH FOR CUBIC SOLUTION(S)");
    // Without a density the cubic system is one window, and its solution lowers the bound even for
    // the extended search, unlike in the systems that follow.
    if (o.PRAVIK06_OPTION == 0 || shells) V_max = std::min(V_max, o.V_cap);
  }
  if (o.JT != 0 || o.JH != 0) {
    if (shells) Write_Screen_Line("");
    System_Heading("TETRAGONAL AND/OR HEXAGONAL");
    For_Each_Window(V_max, false, [&]() {
      bool found = false;
      // Both systems are tried in a window before it ends: a tetragonal solution does not skip the
      // hexagonal search, though outside the extended search it has lowered V_high for it.
      for (int sign : {-1, 1}) {
        if ((sign < 0 ? o.JT : o.JH) == 0) continue;
        if (sign < 0) {
          Write_Listing("(8X,'TETRAGONAL SYSTEM',/,8X,17('-'))");
          Print_System_Heading("TETRAGONAL");
        } else {
          Write_Listing("(8X,'HEXAGONAL SYSTEM',/,8X,16('-'))");
          Print_System_Heading("HEXAGONAL");
        }
        const float before = o.V_cap;
        Run_With_Tolerance([&]() { Search_Tetragonal_Hexagonal(2.5f, steps(o.AMAX, 2.5f), steps(o.CMAX, 2.5f), sign); },
                           false);
        const bool this_found = Cap_Moved(before);
        if (!this_found && (shells || sign > 0)) No_Solution();
        found = found || this_found;
      }
      return found;
    });
    if (o.JO != 0)
      Write_Listing("(/,2X,'--- TIME FOR SEARCH DOWN TO TETRAGONAL AND/OR HEXAGONAL SYMMETRY:',F10.3,' SEC',/)",
                    Elapsed_Seconds());
    System_End("END OF SEARCH FOR TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)");
    if (o.PRAVIK06_OPTION == 0) V_max = std::min(V_max, o.V_cap);
  }
  if (o.JO != 0) {
    if (shells) Write_Screen_Line("");
    System_Heading("ORTHORHOMBIC");
    For_Each_Window(V_max, false, [&]() {
      const float before = o.V_cap;
      Run_With_Tolerance(
          [&]() {
            Search_Orthorhombic(o.first_parameter_start, o.second_parameter_start, 2.5f,
                                steps(o.AMAX, o.first_parameter_start), steps(o.BMAX, o.second_parameter_start),
                                steps(o.CMAX, 2.5f));
          },
          false);
      if (Cap_Moved(before)) return true;
      No_Solution();
      return false;
    });
    if (o.JM != 0) {
      const float time = Elapsed_Seconds();
      Print_Search_Time(time, "ORTHORHOMBIC");
      Write_Listing("(/,2X,'--- TIME FOR SEARCH DOWN TO ORTHORHOMBIC SYMMETRY:',F10.3,' SEC',/)", time);
    }
    System_End("END OF SEARCH FOR ORTHORHOMBIC SOLUTION(S)");
    if (o.PRAVIK06_OPTION == 0) V_max = std::min(V_max, o.V_cap);
  }
  if (o.JM != 0) Search_Monoclinic_System(V_max, shells);
  if (o.JTR == 0) return true;
  System_Heading("TRICLINIC");
  if (o.PRAVIK06_OPTION != 1) V_max = std::min(V_max, o.V_cap);
  if (p.N < 8 || p.M < 6) {
    // The hypotheses of the triclinic search need lines 1 to 6 and line 8.
    const char* text = " THE TRICLINIC SEARCH NEEDS AT LEAST 8 LINES (6 IN THE PASS): IT IS LEFT OUT !";
    Write_Listing_List(text);
    Write_Screen_Line(text);
    System_End("END OF SEARCH FOR TRICLINIC SOLUTIONS");
    return true;
  }
  // A pass that has its answer already searches its triclinic windows whole, as it would alone.
  if (Passes.rows_in_volume_range > rows_in_range) triclinic_share = 0;
  triclinic = Triclinic_Cursor{};
  triclinic.windows = Triclinic_Window_List(V_max);
  return Search_Triclinic_Windows(triclinic, triclinic_share);
}

// Lines and Options must first be set back to the state this pass was left in, as the cap stored
// in the cursor is compared with Options.V_cap.
bool Continue_Triclinic_Search(long long triclinic_share, Triclinic_Cursor& triclinic) {
  return Search_Triclinic_Windows(triclinic, triclinic_share);
}

}  // namespace pravik
