// The TOF resolution look-up files: for each time-of-flight pattern refined without a resolution
// file, "<code>_bank<p>.irf" holds the peak-shape parameters of its reflections against d-spacing,
// in the layout the resolution-file reader takes back (Res 5, profile 9).
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data/resolution_file.h"
#include "output/final_output.h"
#include "model/pcr_model.h"
#include "base/shell_state.h"
#include "base/run_units.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

// A file of the run's own input that the bank must not replace: a resolution file of a pattern.
bool Is_Run_Resolution_File(const std::string& name) {
  std::error_code error;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (PCR_Patterns[n].Res == 0) continue;
    const std::string irf(quellix::strings::Trim_Blanks(Resolution_File(n)));
    if (irf.empty()) continue;
    if (irf == name || std::filesystem::equivalent(irf, name, error)) return true;
  }
  return false;
}

// The rows the reader can hold: all of them, or as many spread evenly over them (the first and
// the last always among them); the reader interpolates between rows.
std::vector<TOF_IRF_Row> Readable_Rows(const std::vector<TOF_IRF_Row>& rows) {
  const std::size_t n = rows.size(), cap = IRF_Table_Capacity;
  if (n <= cap) return rows;
  std::vector<TOF_IRF_Row> kept;
  kept.reserve(cap);
  for (std::size_t i = 0; i < cap; ++i) kept.push_back(rows[(i * (n - 1) + (cap - 1) / 2) / (cap - 1)]);
  return kept;
}

void Write_Bank_File(int p) {
  const std::string name = TOF_IRF_File_Name(p);
  if (Is_Run_Resolution_File(name)) {
    const std::string line = " => The look-up table of pattern " + std::to_string(p) + " is not written: " + name +
                             " is a resolution file of this run";
    quellix::system::Write_Record(Listing_Unit, line);
    Write_Screen_Message(line);
    return;
  }
  int u = -1;
  quellix::strings::Get_Free_Logical_Unit(u);
  if (u < 1) return;
  quellix::system::Open_Options options;
  options.status = quellix::system::File_Status::Replace;
  options.action = quellix::system::File_Action::Write;
  if (quellix::system::Open_Unit(u, name, options) != 0) {
    Write_Screen_Message(" => Error opening the file: " + name);
    return;
  }
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const std::vector<TOF_IRF_Row> rows = Readable_Rows(Final_Output.TOF_IRF_Flags.Rows);
  Write_Format_To_Unit(u, "(a)", "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  Write_Format_To_Unit(u, "(a)", "! To be used with function NPROF=9 in Tarnvale (Res=5)");
  Write_Format_To_Unit(u, "(a,i2)", "! ----------------------------------------------------  Bank", p);
  Write_Format_To_Unit(u, "(a)", "!  Type of profile function: back-to-back expon * pseudo-Voigt");
  Write_Format_To_Unit(u, "(a)", "NPROF   9");
  Write_Format_To_Unit(u, "(a)", "!       Tof-min(us)       step      Tof-max(us)");
  // The range read back is a window on the data: it is widened to the last decimal written, so
  // that the first and the last point of the run stay inside it.
  const double lo = std::floor(static_cast<double>(pat.Thmin) * 1.0e5) / 1.0e5;
  const double hi = std::ceil(static_cast<double>(pat.Thmax) * 1.0e5) / 1.0e5;
  Write_Format_To_Unit(u, "(a,3f14.5)", "TOFRG", lo, pat.Step, hi);
  Write_Format_To_Unit(u, "(a)", "!             Zero        Dtt1              Dtt2");
  Write_Format_To_Unit(u, "(a,3f14.5)", "ZD2TOF", pat.GLB[glb::Zero] + IRF[p].Zero_i, pat.Dtt1_Total, pat.Dtt2_Total);
  Write_Format_To_Unit(u, "(a)", "!     TOF-TWOTH of the bank");
  Write_Format_To_Unit(u, "(a,f12.3)", "TWOTH", pat.TwoThetaBank);
  if (!rows.empty()) {
    Write_Format_To_Unit(
        u, "(a,i2)",
        "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #", p);
    Write_Format_To_Unit(u, "(a,i6)", "LIST_SIG_GAM_ALF_BET_SHIFT", static_cast<int>(rows.size()));
    for (const TOF_IRF_Row& r : rows)
      Write_Format_To_Unit(u, "(f12.5,5f14.5)", r.D, r.Sigma2, r.Gamma, r.Alpha, r.Beta, r.Shift);
  }
  Write_Format_To_Unit(u, "(a)", "END");
  quellix::system::Close_Unit(u);
}

}  // namespace

std::string TOF_IRF_File_Name(int p) {
  return std::string(quellix::strings::Trim_Right(Shell_Files.Names[1])) + "_bank" + std::to_string(p) + ".irf";
}

void Write_TOF_IRF_Bank_Head(int p) {
  Final_Output.TOF_IRF_Flags.Rows.clear();
  Final_Output.TOF_IRF_Flags.Last_D = 0.0f;
  Final_Output.TOF_IRF_Flags.Bank = p;
}

void Write_TOF_IRF_Row(float d, float sigma2, float gamma, float alpha, float beta, float shift) {
  if (Final_Output.TOF_IRF_Flags.Bank < 1) return;
  if (!(d - Final_Output.TOF_IRF_Flags.Last_D > 0.001f)) return;
  Final_Output.TOF_IRF_Flags.Rows.push_back({d, sigma2, gamma, alpha, beta, shift});
  Final_Output.TOF_IRF_Flags.Last_D = d;
}

void Close_TOF_IRF_Bank(int p) {
  if (Final_Output.TOF_IRF_Flags.Bank != p || p < 1) return;
  Write_Bank_File(p);
  Final_Output.TOF_IRF_Flags.Bank = 0;
  Final_Output.TOF_IRF_Flags.Rows.clear();
}

void Close_TOF_IRF_File() {
  // A bank left open (a loop that ended early) is still written.
  if (Final_Output.TOF_IRF_Flags.Bank >= 1) Close_TOF_IRF_Bank(Final_Output.TOF_IRF_Flags.Bank);
}

}  // namespace tarnvale
