// CALCULATION section.
#include "calculation_section.h"

#include <cmath>

#include "control_file.h"
#include "engine_state.h"
#include "system/list_directed.h"

namespace stavel {

// Turns the lines of the CALCULATION section into the shared Run settings, with the background
// level and scale going to Model. Section_Range gives the line range, each line is split into an
// upper-case keyword and the rest, and a chain of keyword tests reads and checks the values. Local
// flags note which lines were seen, and the test after the loop decides whether together they
// describe a full run. The sections must have been located beforehand. A refused value ends the
// read at once with false, and whatever earlier lines stored stays in Run.
Run_Settings Run;

namespace {
// Reads straight into v, so after a false return v may be partly overwritten; callers pass scratch
// variables. The finite test matters because a NaN fails every comparison and would slip through
// range checks such as lo < 0 or hi <= lo.
bool Read_Doubles(std::string_view text, double* v, int n) {
  std::vector<quellix::system::Format_Target> targets;
  for (int i = 0; i < n; ++i) targets.emplace_back(v[i]);
  if (Slash_Ends_Numbers(text)) return false;
  if (quellix::system::Read_List(text, std::span<const quellix::system::Format_Target>(targets)) != 0) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Returns false so that a caller can print and leave in one statement. Unlike Reader_Error it
// leaves the error flag and message in Reader as they are.
bool Fail_Screen(const char* line) {
  Screen_Line(line);
  return false;
}
}  // namespace

bool Read_Calculation_Section() {
  int first, last;
  Section_Range(Calculation_Section, first, last);
  bool simulation = false, powder = false, sadp = false, streak = false, local = false;
  bool mxfun = false, eps = false, iout = false, acc = false, corrmax = false, maxfun = false, tol = false;
  bool lma_complete = false;
  // A section that was not found comes back as 0 to -1, so the loop does not run and the
  // completeness test below reports it. A keyword that matches no branch is passed over silently.
  for (int n = first; n <= last && n >= 1; ++n) {
    if (Is_Comment_Line(Reader.file_lines[n])) continue;
    const Control_Line line = Split_Control_Line(Reader.file_lines[n]);
    const std::string& k = line.keyword;
    std::string rest = line.rest;
    if (k == "REPLACE_FILES") {
      Run.replace_files = true;
    } else if (k == "SIMULATION") {
      Run.calc_type = 0;
      simulation = true;
    } else if (k == "UNBROADEN") {
      Run.unbroaden = true;
    } else if (k == "LOGARITHM") {
      Run.log_scale = true;
    } else if (k == "POWDER") {
      Run.sim_type = 3;
      // A level or scale that is written must be read: one that is no number took its default
      // (100 and 1) without a word, and a negative scale or level gave every count 0.
      if (std::size_t p = rest.find("BCKG_LEVEL"); p != std::string::npos) {
        // Starts from the level already in Model and replaces it only once the new number has
        // passed. The 10 skips the length of the word BCKG_LEVEL.
        float b = Model.Bckg_Level;
        if (!Read_Reals(std::string_view(rest).substr(p + 10), &b, 1) || !(b >= 0.0f))
          return Reader_Error("ERROR reading the BCKG_LEVEL of the POWDER line (a finite number of zero or more): " +
                              line.written);
        Model.Bckg_Level = b;
      }
      // Without the word the scale goes back to 1, whereas a missing BCKG_LEVEL leaves the level
      // as it was.
      if (std::size_t p = rest.find("SCALEF"); p == std::string::npos) {
        Model.ScaleF = 1.0f;
      } else {
        float s = 1.0f;
        if (!Read_Reals(std::string_view(rest).substr(p + 6), &s, 1) || !(s > 0.0f))
          return Reader_Error("ERROR reading the SCALEF of the POWDER line (a positive finite number): " +
                              line.written);
        Model.ScaleF = s;
        // Cuts the line before SCALEF, so the range is read only from the text in front of it.
        rest = rest.substr(0, p);
      }
      double v[3] = {};
      if (!Read_Doubles(rest, v, 3)) return Reader_Error("ERROR reading 2theta ranges");
      double lo = v[0], hi = v[1], step = v[2];
      if (lo < 0) return Fail_Screen(" => ERROR: 2theta min is negative.");
      if (lo >= 180) return Fail_Screen(" => ERROR: 2theta min exceeds 180 degrees.");
      if (hi <= 0) return Fail_Screen(" => ERROR: Negative (or zero) value for 2theta max.");
      if (hi > 180) return Fail_Screen(" => ERROR: 2theta max exceeds 180 degrees.");
      // Keeps theta just under 90 degrees, where tan theta has no finite value. The test above has
      // already refused anything larger than 180.
      if (hi == 180) hi = 180 - 0.0001;
      if (step <= 0) return Fail_Screen(" => ERROR: Negative (or zero) value for 2theta increment.");
      if (hi <= lo) return Fail_Screen(" => ERROR: 2theta min is larger than 2theta max.");
      if (hi - lo < step) return Fail_Screen(" => ERROR: 2theta increment is larger than 2theta max - 2theta min.");
      Run.th2_min_deg = static_cast<float>(lo);
      Run.th2_max_deg = static_cast<float>(hi);
      Run.d_theta_deg = static_cast<float>(step);
      // Both ends count as points: 10 to 120 in steps of 0.01 gives 110 / 0.01 + 1 = 11001. The
      // bound is tested on the double, before the conversion to int could overflow, and Nint then
      // absorbs the rounding error of the division.
      const double points = (hi - lo) / step + 1.0;
      if (points > Max_Spectrum) return Fail_Screen(" => ERROR: the 2theta range holds more than 200001 steps.");
      Run.n_points = static_cast<int>(Nint(points));
      Screen_Format("(a,3f7.2)", " => 2Theta max, 2Theta min, stepsize:", hi, lo, step);
      Run.th2_min = lo * 3.141592653589793 / 180.0;
      Run.th2_max = hi * 3.141592653589793 / 180.0;
      // Half the 2theta step, because theta advances by half of what 2theta does: a step of 0.01
      // degrees is stored as 0.005 degrees in radians.
      Run.d_theta = step * 0.5 * 3.141592653589793 / 180.0;
      powder = true;
    } else if (k == "SADP") {
      Run.sim_type = 4;
      int plane = 0, scaling = 0;
      double upper = 0, bright = 0;
      // The order of the targets is the order of the numbers on the line: plane, upper l limit,
      // scaling type, brightness. Two are integers and two are reals, so the line is read here
      // instead of through Read_Reals or Read_Integers.
      std::vector<quellix::system::Format_Target> t = {plane, upper, scaling, bright};
      if (Slash_Ends_Numbers(rest) ||
          quellix::system::Read_List(rest, std::span<const quellix::system::Format_Target>(t)) != 0 ||
          !std::isfinite(upper) || !std::isfinite(bright))
        return Reader_Error("ERROR reading SADP parameters");
      Run.i_plane = plane, Run.l_upper = upper, Run.loglin = scaling, Run.brightness = bright;
      if (plane < 1 || plane > 4) return Fail_Screen(" => ERROR: Illegal reciprocal plane choice");
      if (scaling != 0 && scaling != 1) return Fail_Screen(" => ERROR: Illegal intensity scaling type.");
      if (bright <= 0) return Fail_Screen(" => ERROR: Illegal value for brightness. Must be positive");
      sadp = true;
    } else if (k == "STREAK") {
      Run.sim_type = 1;
      Run.n_streaks = 1;
      // One streak fills slot 1 of each array. streak_npts needs one slot more, holding 1 in the
      // first and the point count in the second.
      Run.h_streak.Resize(1), Run.k_streak.Resize(1), Run.streak_npts.Resize(2);
      Run.l0_streak.Resize(1), Run.l1_streak.Resize(1), Run.dl_streak.Resize(1);
      Run.streak_npts[1] = 1;
      int quad = 0, h = 0, kk = 0;
      float l0 = 0, l1 = 0;
      double dl = 0;
      std::vector<quellix::system::Format_Target> t = {quad, h, kk, l0, l1, dl};
      if (Slash_Ends_Numbers(rest) ||
          quellix::system::Read_List(rest, std::span<const quellix::system::Format_Target>(t)) != 0)
        return Reader_Error("ERROR reading STREAK information");
      // One rule for the count and the scan: a step of the sign of l1 - l0, points bounded.
      if (!(dl != 0.0) || (l1 - l0) * dl < 0 || !std::isfinite(dl))
        return Reader_Error("ERROR reading STREAK information: the l step must be non-zero and go from l0 to l1");
      // For l from 0 to 1 in steps of 0.01 this gives 101 points, and equal ends give one. The
      // negated range test that follows also refuses a NaN or infinity coming from l0 or l1, which
      // were not tested on their own.
      const double points = (static_cast<double>(l1) - l0) / dl + 1.0;
      if (!(points >= 1.0 && points <= Max_Spectrum))
        return Reader_Error("ERROR reading STREAK information: more than 200001 points");
      Run.adapt_quad = quad, Run.h_streak[1] = h, Run.k_streak[1] = kk;
      Run.l0_streak[1] = l0, Run.l1_streak[1] = l1, Run.dl_streak[1] = dl;
      Run.n_points = static_cast<int>(Nint(points));
      Run.streak_npts[2] = Run.n_points;
      streak = true;
    } else if (k == "LMA") {
      // Puts the least-squares defaults back, so CORRMAX, MAXFUN and TOL lines take effect only
      // when they come after the LMA line.
      Run.calc_type = 4;
      Run.corrmax = 50, Run.maxfun = 0, Run.tol = 0.00001f;
    } else if (k == "CORRMAX") {
      if (!Read_Integers(rest, &Run.corrmax, 1)) return Reader_Error("ERROR reading corrmax");
      corrmax = true;
    } else if (k == "MAXFUN") {
      if (!Read_Integers(rest, &Run.maxfun, 1)) return Reader_Error("ERROR reading maxfun");
      maxfun = true;
    } else if (k == "TOL") {
      if (!Read_Reals(rest, &Run.tol, 1)) return Reader_Error("ERROR reading tolerance");
      tol = true;
    } else if (k == "NPRINT") {
      if (!Read_Integers(rest, &Run.nprint, 1)) return Reader_Error("ERROR reading nprint");
      // NPRINT closes the least-squares group: the group counts as complete only if CORRMAX, TOL
      // and MAXFUN lines were all read before this one.
      if (corrmax && tol && maxfun) lma_complete = true;
    } else if (k == "LOCAL_OPTIMIZER") {
      std::vector<quellix::system::Format_Target> t;
      // The 20 blanks fix the width of the character target, so the method name is stored in a
      // field of that length.
      std::string method(20, ' ');
      t.emplace_back(method);
      if (quellix::system::Read_List(rest, std::span<const quellix::system::Format_Target>(t)) != 0)
        return Reader_Error("ERROR reading optimization method");
      Run.opt_method = method;
      Run.calc_type = 3;
      Run.opt_flag = 1;
      local = true;
    } else if (k == "MXFUN") {
      if (!Read_Integers(rest, &Run.mxfun, 1))
        return Reader_Error(
            "ERROR reading max no of function evaluations. Recommended 20 * no of parameters to refine");
      mxfun = true;
    } else if (k == "EPS") {
      if (!Read_Reals(rest, &Run.eps, 1)) return Reader_Error("ERROR reading stopping criterion");
      eps = true;
    } else if (k == "IOUT") {
      if (!Read_Integers(rest, &Run.iout, 1)) return Reader_Error("ERROR reading creation of output file instruction");
      iout = true;
    } else if (k == "ACC") {
      if (!Read_Reals(rest, &Run.acc, 1)) return Reader_Error("ERROR reading stopping accuracy");
      acc = true;
    }
  }
  // Four ways to be complete: a simulation with a powder or selected-area line, a local optimiser
  // with all four of its conditions, the closed least-squares group, or a streak line by itself.
  const bool complete =
      (simulation && (powder || sadp)) || (local && acc && mxfun && eps && iout) || lma_complete || streak;
  if (!complete) return Reader_Error("ERROR:  calculation parameters missing!");
  return true;
}

}  // namespace stavel
