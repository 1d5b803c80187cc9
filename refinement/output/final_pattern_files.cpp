// Pattern files of the final output: background, difference and XYDATA files (.bac), the
// simulated pattern with counting noise (.sim) and the raw-count re-read of data format -11.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "output/final_output.h"
#include "model/pcr_model.h"
#include "random/random_deviates.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

// Rounds half away from zero, bounded to the integers.
int Nint(double x) {
  if (!std::isfinite(x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483647.0) return -2147483647;
  return static_cast<int>(std::lround(x));
}

void Stop_If_Open_Failed() {
  if (Run_Error) Show_Stop_Warning(Run_Error_Message, 1);
}

// The title line as the pattern files carry it: without a leading "COMM".
std::string File_Title() {
  const std::string& t = PCR.Title;
  if (t.compare(0, 4, "COMM") == 0) return t.substr(4, 146);
  return t.substr(0, 150);
}

}  // namespace

void Write_Ppl_File(int p, float zero, const quellix::Slot_Vector<float>& background) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const int ppl = pat.Ppl;
  if (ppl < 2 || ppl > 4) return;
  const int n = pat.NPTS;
  Open_Run_File(run_file::Background_Update, p);
  Stop_If_Open_Failed();
  const std::string& name = Data_File(p);
  auto& A = Pattern_Arrays;
  auto b = [&](int i) { return i <= background.Last() ? background[i] : 0.0f; };
  if (ppl == 2 || ppl == 3) {
    const bool diff = ppl == 3;
    auto value = [&](int i) { return diff ? A.Y(i, p) - b(i) - A.YC(i, p) : b(i); };
    if (pat.Constant_Step == 1) {
      Write_Format_To_Unit(Background_Unit, "(3f16.6,a,a)", pat.Thmin - zero, pat.Step, pat.Thmax - zero,
                           diff ? "  Difference of: " : "  Background of: ", name);
      std::vector<int> counts(n > 0 ? n : 0);
      for (int i = 1; i <= n; ++i) counts[i - 1] = Nint(value(i));
      if (!counts.empty()) Write_Format_To_Unit(Background_Unit, "(10i8)", counts);
    } else {
      Write_Format_To_Unit(Background_Unit, "(a,a)",
                           diff ? "!  Difference pattern for : " : "!  Background of: ", name);
      for (int i = 1; i <= n; ++i) Write_Format_To_Unit(Background_Unit, "(2f14.4)", A.TXV(i, p) - zero, value(i));
    }
  } else {
    Write_Format_To_Unit(Background_Unit, "(a)", "XYDATA");
    Write_Format_To_Unit(Background_Unit, "(a,a)", "Zero-corrected difference pattern + background of:", name);
    Write_Format_To_Unit(Background_Unit, "(a,f14.6)", "INTER   1.0  1.0  0", pat.Step);
    Write_Format_To_Unit(Background_Unit, "(a,f12.4)", "TEMP  ", pat.Tsamp);
    Write_Format_To_Unit(Background_Unit, "(a)", "2Theta/TOF/E(KeV)     Intensity         Sigma");
    Write_Format_To_Unit(Background_Unit, "(a)", std::string(45, '-'));
    for (int i = 1; i <= n; ++i) {
      Write_Format_To_Unit(Background_Unit, "(f17.4,2f14.2)", A.TXV(i, p) - zero, A.Y(i, p) - A.YC(i, p),
                           std::sqrt(std::fabs(A.VAR(i, p))));
    }
  }
  quellix::system::Close_Unit(Background_Unit);
}

void Write_Simulated_Pattern(int p) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const int n = pat.NPTS;
  Open_Run_File(run_file::Simulated, p);
  Stop_If_Open_Failed();
  const int seeds[2] = {0, 0};
  Set_Random_Seed(std::span<const int>(seeds, 2));
  // A count of 2^31 or more is drawn and written whole (as a 32-bit count it came out 0).
  std::vector<long long> counts(n > 0 ? n : 0);
  for (int i = 1; i <= n; ++i) {
    double c = 0;
    const float mean = Pattern_Arrays.Y(i, p);
    if (mean > 0.0f && mean < 9.0e18f) quellix::random::Draw_Poisson_Count(mean, c);
    Pattern_Arrays.Y(i, p) = static_cast<float>(c);
    counts[i - 1] = static_cast<long long>(c);
  }
  Write_Format_To_Unit(Simulated_Unit, "(3f16.6,2x,a)", pat.Thmin, pat.Step, pat.Thmax, File_Title());
  if (!counts.empty()) Write_Format_To_Unit(Simulated_Unit, "(8i10)", counts);
  quellix::system::Close_Unit(Simulated_Unit);
}

int Reread_Raw_Counts(int p) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const std::string name = Data_File(p) + ".dat";
  quellix::system::Open_Options options;
  options.status = quellix::system::File_Status::Old;
  options.action = quellix::system::File_Action::Read;
  if (quellix::system::Open_Unit(Data_Unit, name, options) != 0) return 0;
  std::string line;
  for (int i = 0; i < 4; ++i) {
    if (quellix::system::Read_Record(Data_Unit, line) != 0) {
      quellix::system::Close_Unit(Data_Unit);
      return 0;
    }
  }
  float x1 = 0.0f, s = 0.0f, x2 = 0.0f;
  if (quellix::system::Read_List_From_Unit(Data_Unit, x1, s, x2) != 0 || s == 0.0f || !std::isfinite(s)) {
    quellix::system::Close_Unit(Data_Unit);
    return 0;
  }
  // The count of the file is bounded by the points of the pattern: a file that claims more
  // points than the pattern holds cannot write past its arrays.
  const double mm = std::floor((static_cast<double>(x2) - x1) / s + 1.5);
  int m = mm < 1.0 ? 0 : (mm > pat.NPTS ? pat.NPTS : static_cast<int>(mm));
  int got = 0;
  auto& A = Pattern_Arrays;
  while (got < m && quellix::system::Read_Record(Data_Unit, line) == 0) {
    const int pairs = m - got < 5 ? m - got : 5;
    std::vector<float> w(pairs), c(pairs);
    std::vector<quellix::system::Format_Target> targets;
    for (int j = 0; j < pairs; ++j) {
      targets.emplace_back(w[j]);
      targets.emplace_back(c[j]);
    }
    const int status =
        quellix::system::Read_Format(line, "(5(f6.0,f10.0))", std::span<const quellix::system::Format_Target>(targets));
    if (status != 0) break;
    for (int j = 0; j < pairs; ++j) {
      ++got;
      A.VAR(got, p) = w[j];
      A.Y(got, p) = c[j];
    }
  }
  quellix::system::Close_Unit(Data_Unit);
  // The mean monitor of the pairs read; a zero mean cannot scale the counts, nor can the
  // variances left in the points that were not read.
  double h = 0.0;
  for (int i = 1; i <= got; ++i) h += A.VAR(i, p);
  if (got < 1) return 0;
  h /= got;
  if (h == 0.0 || !std::isfinite(h)) return got;
  for (int i = 1; i <= got; ++i) A.YC(i, p) = static_cast<float>(A.YC(i, p) * A.VAR(i, p) / h);
  return got;
}

}  // namespace tarnvale
