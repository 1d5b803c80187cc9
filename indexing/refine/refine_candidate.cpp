// Refinement and acceptance of a candidate cell: least squares, review of the lines, repeat and
// merit tests, the store, the listing and the all-lines review.
#include <algorithm>
#include <cmath>

#include "refinement.h"
#include "system/units.h"

namespace pravik {

namespace {

using namespace refinement;
namespace sys = quellix::system;
constexpr float Pi_180 = 0.017453292f;
constexpr float Deg_Per_Rad = 57.295776f;

// The solution of the first pass, restored when the all-lines review cannot refine.
struct Saved_Solution {
  Parameter_Slots p{}, direct{}, sd{};
  float z = 0;
};

void Size_State() {
  const std::size_t n = Lines.N_all + 1;
  State& r = R;
  if (r.marker.size() < n) {
    r.marker.resize(n);
    r.miss_delta.resize(n);
    r.miss.resize(n);
    r.set_count.resize(n);
    r.set_single.resize(n);
    r.set_lines.reserve(n);
    r.set_triples.reserve(n);
  }
}

// The six values of a cell in the form the repeat test compares.
std::array<float, 6> Repeat_Form(int system, const Parameter_Slots& d) {
  switch (system) {
    case 1: return {d[1], d[1], d[1], 90.0f, 90.0f, 90.0f};
    case 2: return {d[1], d[1], d[2], 90.0f, 90.0f, 90.0f};
    case 3: return {d[1], d[1], d[2], 90.0f, 90.0f, 120.0f};
    case 4: {
      std::array<float, 3> e{d[1], d[2], d[3]};
      std::sort(e.begin(), e.end());
      return {e[0], e[1], e[2], 90.0f, 90.0f, 90.0f};
    }
    default: {
      const std::array<float, 7> r = Reduced_Of(system, d);
      return {r[0], r[1], r[2], r[3], r[4], r[5]};
    }
  }
}

// The index limits of the lines of the pass and of all lines from a triclinic cell's edges.
void Set_Triclinic_Index_Limits(const float* cell) {
  const Powder_Lines_Type& lines = Lines;
  for (int axis = 0; axis < 3; ++axis) {
    const float edge = cell[axis];
    Work.index_limit[axis][1] = static_cast<int>(std::lround(edge / lines.d[lines.M]));
    Work.index_limit[axis][2] =
        lines.N < lines.N_all ? static_cast<int>(std::lround(edge / lines.d[lines.N_all])) : Work.index_limit[axis][1];
  }
}

// How the refinement loop of a pass ended: the cell accepted or rejected, the unrefined flag it
// set (-1 when it set none), and whether the end hung on the cell being the system's first.
struct Loop_Outcome {
  bool accepted = false;
  int unrefined = -1;
  bool asked_first = false;
};

// The refinement loop of the pass set in R from the start cell: least squares of the lines with
// one candidate, review of the lines, again while the indexing changes (at most ten times); T
// unindexed lines reject the cell. Writes only the notices of the all-lines review.
// The lines indexed by a single triple make the set the cell is refined on; U counts the lines
// with none.
void Collect_Set_Lines(State& r) {
  r.set_lines.clear();
  r.set_triples.clear();
  r.U = 0;
  for (int j = 1; j <= r.N_c; ++j) {
    const std::vector<Triple>& list = Work.list(j, 8);
    r.set_count[j] = static_cast<int>(list.size());
    if (list.size() == 1) {
      r.set_lines.push_back(j);
      r.set_triples.push_back(list[0]);
      r.set_single[j] = list[0];
    }
    if (list.empty()) ++r.U;
  }
}

template <class Notice>
Loop_Outcome Refinement_Loop(Parameter_Slots& start, int& counter, bool first_solution, int T,
                             Notice&& singular_notice) {
  State& r = R;
  const int system = r.system, k = r.k;
  Loop_Outcome out;
  for (;;) {
    const bool review = r.mode == Mode::All_Lines;
    Collect_Set_Lines(r);
    if (r.zero_refined && !review) r.z = 0.0f;
    const int m = static_cast<int>(r.set_lines.size());
    const int n = r.zero_refined ? k + 1 : k;
    bool fallback = false;
    if (m - n <= 0) {
      if (review) {
        singular_notice();
        fallback = true;
      } else {
        out.asked_first = true;
        if (!first_solution) {
          out.unrefined = 0;
          return out;
        }
        out.unrefined = 1;
        Parameter_Slots recip{};
        if (!Direct_From_Reciprocal(system, k, start.data(), recip.data())) return out;
        r.p = recip;
        r.direct = start;
        r.z = 0.0f;
        Mark_Lines();
        out.accepted = true;
        return out;
      }
    }
    if (!fallback) {
      int zero_h = 0, zero_k = 0, zero_l = 0;
      for (const Triple& t : r.set_triples) {
        zero_h += t.h == 0;
        zero_k += t.k == 0;
        zero_l += t.l == 0;
      }
      if (zero_h == m && zero_k == m && zero_l == m) {
        if (review) {
          Write_Listing_List(" SPECIAL CASE : One index is always null !.");
          Write_Listing_List(" Calculation stopped for this solution !");
        }
        return out;
      }
      out.unrefined = 0;
      for (int i = 1; i <= k; ++i) r.p[i] = start[i];
      const Lsq_Outcome outcome = Refine_Cell();
      if (outcome == Lsq_Outcome::Singular) {
        if (!review) return out;
        singular_notice();
        fallback = true;
      } else if (outcome != Lsq_Outcome::Converged) {
        if (review && outcome == Lsq_Outcome::Diverged)
          Write_Listing_List(" Divergence of the program. Calculation Stopped for this solution!");
        return out;
      }
    }
    if (std::fabs(2.0f * r.z * Deg_Per_Rad) > 2.0f) return out;
    Review_Lines();
    if (fallback) {
      out.accepted = true;
      return out;
    }
    // The indexing changed when a line of the set lost its candidate or got another single
    // one, or a line with several candidates now has exactly one.
    bool changed = false;
    for (int j = 1; j <= r.N_c && !changed; ++j) {
      const int now = Work.count(j, 8);
      if (r.set_count[j] == 1 && (now == 0 || (now == 1 && !(Work.list(j, 8)[0] == r.set_single[j])))) changed = true;
      if (r.set_count[j] >= 2 && now == 1) changed = true;
    }
    if (changed) {
      ++counter;
      if (!review && r.U >= T) return out;
      if (counter < 10) {
        start = r.direct;
        continue;
      }
    } else if (!review && r.U >= T) {
      return out;
    }
    out.accepted = true;
    return out;
  }
}

// The cell of 1/n the volume (n 2 or 3) whose lattice holds the given triclinic cell's, when every
// line of 1..N_c with candidates has one h with p.h = 0 (mod n) for one p: those reflections are
// the whole reciprocal lattice of the smaller cell, which gives each of them the same Q. Its
// basis is the cell's with edge i (p_i = 1) replaced by (p_1 a + p_2 b + p_3 c)/n, then shortened
// pairwise. False when no p holds.
bool Smaller_Cell(const Parameter_Slots& direct, int N_c, Parameter_Slots& smaller) {
  const double k = 3.14159265358979 / 180.0;
  const double e[3] = {direct[1], direct[2], direct[3]};
  const double c[3] = {std::cos(direct[4] * k), std::cos(direct[5] * k), std::cos(direct[6] * k)};
  const double G[3][3] = {{e[0] * e[0], e[0] * e[1] * c[2], e[0] * e[2] * c[1]},
                          {e[0] * e[1] * c[2], e[1] * e[1], e[1] * e[2] * c[0]},
                          {e[0] * e[2] * c[1], e[1] * e[2] * c[0], e[2] * e[2]}};
  for (const int n : {2, 3}) {
    for (int code = 1; code < n * n * n; ++code) {
      const int p[3] = {code / (n * n), code / n % n, code % n};
      const int i = p[0] != 0 ? 0 : p[1] != 0 ? 1 : 2;
      if (p[i] != 1) continue;  // one representative of each sublattice
      bool holds = true;
      int indexed = 0;
      for (int j = 1; j <= N_c && holds; ++j) {
        const std::vector<Triple>& list = Work.list(j, 8);
        if (list.empty()) continue;
        ++indexed;
        holds = std::any_of(list.begin(), list.end(),
                            [&](const Triple& t) { return (p[0] * t.h + p[1] * t.k + p[2] * t.l) % n == 0; });
      }
      if (!holds || indexed == 0) continue;
      double B[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      for (int x = 0; x < 3; ++x) B[i][x] = static_cast<double>(p[x]) / n;
      auto metric = [&](int u, int v) {
        double sum = 0;
        for (int x = 0; x < 3; ++x)
          for (int y = 0; y < 3; ++y) sum += B[u][x] * G[x][y] * B[v][y];
        return sum;
      };
      for (int round = 0; round < 100; ++round) {
        bool changed = false;
        for (int u = 0; u < 3; ++u)
          for (int v = 0; v < 3; ++v) {
            if (u == v) continue;
            const double m = std::nearbyint(metric(u, v) / metric(u, u));
            if (m == 0) continue;
            for (int x = 0; x < 3; ++x) B[v][x] -= m * B[u][x];
            changed = true;
          }
        if (!changed) break;
      }
      const double a = std::sqrt(metric(0, 0)), b = std::sqrt(metric(1, 1)), cc = std::sqrt(metric(2, 2));
      smaller = {0.0f,
                 static_cast<float>(a),
                 static_cast<float>(b),
                 static_cast<float>(cc),
                 static_cast<float>(std::acos(metric(1, 2) / (b * cc)) / k),
                 static_cast<float>(std::acos(metric(0, 2) / (a * cc)) / k),
                 static_cast<float>(std::acos(metric(0, 1) / (a * b)) / k)};
      return true;
    }
  }
  return false;
}

// The reciprocal parameters (a*, b*, c*, alpha*, beta*, gamma*) of a triclinic direct cell.
Parameter_Slots Reciprocal_Of(const Parameter_Slots& d) {
  const float ca = std::cos(d[4] * Pi_180), cb = std::cos(d[5] * Pi_180), cg = std::cos(d[6] * Pi_180);
  const float sa = std::sin(d[4] * Pi_180), sb = std::sin(d[5] * Pi_180), sg = std::sin(d[6] * Pi_180);
  const float V = Cell_Volume(6, d);
  auto angle = [](float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)) * Deg_Per_Rad; };
  return {0.0f,
          d[2] * d[3] * sa / V,
          d[1] * d[3] * sb / V,
          d[1] * d[2] * sg / V,
          angle((cb * cg - ca) / (sb * sg)),
          angle((ca * cg - cb) / (sa * sg)),
          angle((ca * cb - cg) / (sa * sb))};
}

// An accepted first-pass triclinic cell that is a multiple of a smaller cell indexing the same
// lines is replaced by that cell, refined from it: its lines indexed anew, the loop run again.
// When the smaller cell's loop does not accept it the cell stays as it was.
Loop_Outcome Take_Smaller_Cell(Loop_Outcome loop, Parameter_Slots& start, bool first_solution, int T) {
  State& r = R;
  for (int times = 0; times < 4 && loop.accepted && loop.unrefined != 1; ++times) {
    Parameter_Slots smaller{};
    if (!Smaller_Cell(r.direct, r.N_c, smaller)) break;
    const State kept = r;
    std::vector<std::vector<Triple>> kept_lists;
    for (int j = 1; j <= Lines.N_all; ++j) kept_lists.push_back(Work.list(j, 8));
    int kept_limits[3][3];
    std::copy(&Work.index_limit[0][0], &Work.index_limit[0][0] + 9, &kept_limits[0][0]);
    const float cell[6] = {smaller[1], smaller[2], smaller[3], smaller[4], smaller[5], smaller[6]};
    Set_Triclinic_Index_Limits(cell);
    r.p = Reciprocal_Of(smaller);
    Review_Lines();
    Parameter_Slots from = smaller;
    int counter = 1;
    Loop_Outcome again = Refinement_Loop(from, counter, first_solution, T, [] {});
    if (!again.accepted || again.unrefined == 1) {
      r = kept;
      for (int j = 1; j <= Lines.N_all; ++j) Work.list(j, 8) = kept_lists[j - 1];
      std::copy(&kept_limits[0][0], &kept_limits[0][0] + 9, &Work.index_limit[0][0]);
      break;
    }
    again.asked_first = again.asked_first || loop.asked_first;
    loop = again;
    start = from;
  }
  return loop;
}

}  // namespace

namespace refinement {

// True when two cells are the same within 0.03 A and 0.15 degree, the edges sorted ascending
// each with its opposite angle.
bool Same_Cell(const std::array<float, 6>& stored, const std::array<float, 6>& fresh) {
  auto sorted = [](const std::array<float, 6>& c, float* e, float* t) {
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int x, int y) { return c[x] < c[y]; });
    for (int i = 0; i < 3; ++i) {
      e[i] = c[order[i]];
      t[i] = c[order[i] + 3];
    }
  };
  float s[3], t[3], e[3], u[3];
  sorted(stored, s, t);
  sorted(fresh, e, u);
  auto edge = [](float x, float y) { return std::fabs(x - y) < 0.03f; };
  auto angle = [](float x, float y) { return std::fabs(x - y) < 0.15f; };
  const bool s12 = edge(s[0], s[1]), s23 = edge(s[1], s[2]), s13 = edge(s[0], s[2]);
  if (s12 && s23 && s13) {
    if (!(edge(s[0], e[0]) && edge(s[1], e[1]) && edge(s[2], e[2]))) return false;
    int perm[3] = {0, 1, 2};
    do {
      if (angle(t[0], u[perm[0]]) && angle(t[1], u[perm[1]]) && angle(t[2], u[perm[2]])) return true;
    } while (std::next_permutation(perm, perm + 3));
    return false;
  }
  auto match = [&](int a, int b, int c) {
    return edge(s[0], e[a]) && edge(s[1], e[b]) && edge(s[2], e[c]) && angle(t[0], u[a]) && angle(t[1], u[b]) &&
           angle(t[2], u[c]);
  };
  if (match(0, 1, 2)) return true;
  if (s12 && !s23 && !s13 && match(1, 0, 2)) return true;
  if (s23 && !s12 && !s13 && match(0, 2, 1)) return true;
  return false;
}

}  // namespace refinement

void Refine_Candidate_Cell(int system, int k, float) {
  Size_State();
  State& r = R;
  Powder_Lines_Type& lines = Lines;
  Indexing_Options_Type& o = Options;
  r.system = system;
  r.k = k;
  r.sd.fill(0.0f);
  r.z = 0.0f;
  r.zero_refined = o.ZERO_refinement == 1;
  // Triclinic: index limits from the candidate's direct cell, put back at the exit.
  int saved_limits[3][3];
  std::copy(&Work.index_limit[0][0], &Work.index_limit[0][0] + 9, &saved_limits[0][0]);
  if (system == 6) Set_Triclinic_Index_Limits(triclinic_direct_cell);
  r.mode = Mode::First_Pass;
  r.N_c = lines.N;
  ++accepted_solutions;
  ++system_solution_count;
  if (final_level_flag) {
    for (int j = 1; j <= lines.N; ++j) Work.list(j, 8) = Work.list(j, 7);
    Work.unindexed_count[8] = Work.unindexed_count[7];
  }
  for (int j = lines.N + 1; j <= lines.N_all; ++j) Work.list(j, 8).clear();
  Parameter_Slots start{};
  auto& rem = Work.remembered_cell;
  switch (system) {
    case 1: start[1] = rem[0]; break;
    case 2:
    case 3:
      start[1] = rem[0];
      start[2] = rem[2];
      break;
    case 4:
      start[1] = rem[0];
      start[2] = rem[1];
      start[3] = rem[2];
      break;
    case 5: {
      const float s = std::sin(rem[3] * Pi_180);
      rem[0] /= s;
      rem[2] /= s;
      start = {0, rem[0], rem[1], rem[2], rem[3]};
      break;
    }
    default:
      for (int i = 0; i < 6; ++i) start[i + 1] = triclinic_direct_cell[i];
      break;
  }
  int counter = 1;
  bool rejected = false, unrefined_listing = false, review_started = false, review_listed = false;
  Saved_Solution first_pass;
  Merit merit;

  auto reject = [&]() {
    rejected = true;
    candidate_merit = -1000.0f;
    --accepted_solutions;
  };
  auto singular_notice = [&]() {
    r.p = first_pass.p;
    r.direct = first_pass.direct;
    r.sd = first_pass.sd;
    r.z = first_pass.z;
    Write_Listing(
        "(4X,'SINGULAR MATRIX: The review of all input data is carried out  ',/,"
        "'    with the solution found from the first',I3,' lines',/)",
        lines.N);
  };

  for (;;) {  // one pass: first pass, then the all-lines review
    Loop_Outcome loop = Refinement_Loop(start, counter, system_solution_count <= 1, o.T, singular_notice);
    if (system == 6 && r.mode == Mode::First_Pass)
      loop = Take_Smaller_Cell(loop, start, system_solution_count <= 1, o.T);
    if (loop.unrefined >= 0) unrefined_flag = loop.unrefined == 1;
    if (!loop.accepted) {
      reject();
      break;
    }

    // Acceptance and listing.
    const bool review = r.mode == Mode::All_Lines;
    const std::array<float, 6> form = Repeat_Form(system, r.direct);
    if (!review) {
      bool repeat = false;
      for (int s = 1; s <= Solution_Store.count && !repeat; ++s) repeat = Same_Cell(Solution_Store.entry[s].cell, form);
      if (repeat) {
        reject();
        break;
      }
    }
    merit = Figures_Of_Merit();
    if (merit.n <= 0) {
      reject();
      break;
    }
    if (!review && merit.M <= o.FOM) {
      reject();
      break;
    }
    if (!review) {
      Cell_Solution_Type& entry = Solution_Store.entry[++Solution_Store.count];
      entry.cell = form;
      entry.merit = merit.M;
      entry.system = system;
      entry.block_start = Listing_Position();
      if (system == 6) {
        const auto& p = r.p;
        rem[0] = p[1] * p[1];
        rem[1] = p[2] * p[2];
        rem[2] = p[3] * p[3];
        Search_D = 2.0f * p[1] * p[2] * std::cos(p[6] * Pi_180);
        Search_E = 2.0f * p[2] * p[3] * std::cos(p[4] * Pi_180);
        Search_F = 2.0f * p[1] * p[3] * std::cos(p[5] * Pi_180);
        for (int i = 0; i < 6; ++i) triclinic_direct_cell[i] = r.direct[i + 1];
      }
      unrefined_listing = unrefined_flag;
    } else {
      review_listed = true;
    }
    Write_Solution_Block(merit, unrefined_flag);
    Solution_Store.entry[Solution_Store.count].block_end = Listing_Position();
    if (!review) Solution_Store.entry[Solution_Store.count].table_row = static_cast<int>(Passes.row_pass_shift.size());
    candidate_merit = merit.M;
    if (!review && lines.N_all != lines.N && !unrefined_listing) {
      Write_Listing("(3X,'THE SOLUTION IS NOW USED TO TRY TO INDEX ALL INPUT ',I3,' LINES :',/,3X,62('='))",
                    lines.N_all);
      first_pass = {r.p, r.direct, r.sd, r.z};
      r.mode = Mode::All_Lines;
      r.N_c = lines.N_all;
      counter = 1;
      start = r.direct;
      review_started = true;
      continue;
    }
    const float V = Cell_Volume(system, r.direct);
    o.V_cap = o.PRAVIK06_OPTION == 0 ? std::min(o.V_cap, V) : V;
    if (unrefined_listing) {
      --Solution_Store.count;
      --accepted_solutions;
      candidate_merit = -1000.0f;
    }
    break;
  }

  if (Solution_Store.count >= Max_Solutions) {
    const float time = Elapsed_Seconds();
    Write_Listing("(2X,'--- T O T A L   CALCULATION TIME : ',F10.3,' SEC')", time);
    Write_Screen_Line("");
    Write_Screen_Line(sys::Write_Format("(2X,'--- T O T A L   CALCULATION TIME : ',F10.3,' SEC')", time));
    Solution_Store.closing_start = Listing_Position();
    const char* warning =
        "(/,/,10X,'W A R N I N G   :',/,6X,'THE NUMBER OF SOLUTIONS FOUND,WITH M(',I2,') .GT.',F5.2,"
        "', IS GREATER THAN ',I3,/,29X,'THE CALCULATION HAS BEEN STOPPED.',/,29X,'PLEASE, CHECK YOUR INPUT DATA!')";
    Write_Listing(warning, lines.N, o.FOM, Max_Solutions);
    std::vector<std::string> records;
    sys::Write_Format_Records(records, warning, std::vector<sys::Format_Value>{lines.N, o.FOM, Max_Solutions});
    for (const std::string& record : records) Write_Screen_Line(record);
    Write_Closing_Block();
    Solution_Store.closing_end = Listing_Position();
    Write_Ordered_Listing();
    throw Run_Stop{0};
  }
  if (review_started && !review_listed) {
    Write_Listing_List("     The refinement of this solution has been stopped due to a divergence!");
    Write_Separator();
  }
  std::copy(&saved_limits[0][0], &saved_limits[0][0] + 9, &Work.index_limit[0][0]);
  if (rejected && !unrefined_listing) --system_solution_count;
}

Forecast_Records Current_Forecast_Records() {
  Forecast_Records records;
  std::copy(&Work.index_limit[0][0], &Work.index_limit[0][0] + 9, &records.index_limits[0][0]);
  for (int s = 1; s <= Solution_Store.count; ++s) records.stored_cells.push_back(Solution_Store.entry[s].cell);
  return records;
}

Refinement_Forecast Forecast_Triclinic_First_Pass(const float cell[6],
                                                  const quellix::Slot_Vector<std::vector<Triple>>& lists,
                                                  const Forecast_Records& records, int T) {
  const Powder_Lines_Type& lines = Lines;
  Size_Work_Area(lines.N_all);
  Size_State();
  State& r = R;
  int saved_limits[3][3];
  std::copy(&Work.index_limit[0][0], &Work.index_limit[0][0] + 9, &saved_limits[0][0]);
  std::copy(&records.index_limits[0][0], &records.index_limits[0][0] + 9, &Work.index_limit[0][0]);
  Set_Triclinic_Index_Limits(cell);
  Refinement_Forecast forecast;
  for (int first = 0; first <= 1; ++first) {
    r.system = 6;
    r.k = 6;
    r.sd.fill(0.0f);
    r.z = 0.0f;
    r.zero_refined = Options.ZERO_refinement == 1;
    r.mode = Mode::First_Pass;
    r.N_c = lines.N;
    for (int j = 1; j <= lines.N; ++j) Work.list(j, 8) = lists[j];
    for (int j = lines.N + 1; j <= lines.N_all; ++j) Work.list(j, 8).clear();
    Parameter_Slots start{};
    for (int i = 0; i < 6; ++i) start[i + 1] = cell[i];
    int counter = 1;
    const Loop_Outcome loop =
        Take_Smaller_Cell(Refinement_Loop(start, counter, first == 1, T, [] {}), start, first == 1, T);
    // A cell the loop accepts is still rejected, without a trace, as a repeat or by its merit.
    bool stored = loop.accepted;
    if (stored) {
      const std::array<float, 6> form = Repeat_Form(6, r.direct);
      for (std::size_t s = 0; s < records.stored_cells.size() && stored; ++s)
        stored = !Same_Cell(records.stored_cells[s], form);
    }
    if (stored) {
      const Merit merit = Figures_Of_Merit();
      stored = merit.n > 0 && !(merit.M <= Options.FOM);
    }
    forecast.rejected[first] = !stored;
    forecast.unrefined[first] = loop.unrefined;
    if (!loop.asked_first) {
      forecast.rejected[1] = forecast.rejected[0];
      forecast.unrefined[1] = forecast.unrefined[0];
      break;
    }
  }
  std::copy(&saved_limits[0][0], &saved_limits[0][0] + 9, &Work.index_limit[0][0]);
  return forecast;
}

void Take_Rejected_Refinement(int unrefined) {
  if (unrefined >= 0) unrefined_flag = unrefined == 1;
  candidate_merit = -1000.0f;
}

}  // namespace pravik
