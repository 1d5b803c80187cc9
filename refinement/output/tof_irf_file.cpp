// The TOF resolution look-up file "TOF_irf_file.irf": one bank of peak-shape parameters against
// d-spacing per time-of-flight pattern refined without a resolution file.
#include <cmath>

#include "output/final_output.h"
#include "pcr/pcr_model.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

void Open_TOF_IRF_File() {
  int unit = -1;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (unit < 1) return;
  quellix::system::Open_Options options;
  options.status = quellix::system::File_Status::Replace;
  options.action = quellix::system::File_Action::Write;
  if (quellix::system::Open_Unit(unit, TOF_IRF_File_Name, options) != 0) return;
  TOF_IRF_Flags.Unit = unit;
  TOF_IRF_Flags.Bank_Open = false;
  Write_Format_To_Unit(unit, "(a)", "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  Write_Format_To_Unit(unit, "(a)", "! To be used with function NPROF=9 in Tarnvale (Res=5)");
}

void Write_TOF_IRF_Bank_Head(int p) {
  const int u = TOF_IRF_Flags.Unit;
  if (u < 1) return;
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  TOF_IRF_Flags.Rows = 0;
  TOF_IRF_Flags.Last_D = 0.0f;
  TOF_IRF_Flags.Bank_Open = true;
  Write_Format_To_Unit(u, "(a,i2)", "! ----------------------------------------------------  Bank", p);
  Write_Format_To_Unit(u, "(a)", "!  Type of profile function: back-to-back expon * pseudo-Voigt");
  Write_Format_To_Unit(u, "(a)", "NPROF   9");
  Write_Format_To_Unit(u, "(a)", "!       Tof-min(us)       step      Tof-max(us)");
  Write_Format_To_Unit(u, "(a,3f14.5)", "TOFRG", pat.Thmin, pat.Step, pat.Thmax);
  Write_Format_To_Unit(u, "(a)", "!             Zero        Dtt1              Dtt2");
  Write_Format_To_Unit(u, "(a,3f14.5)", "ZD2TOF", pat.GLB[1], pat.Dtt1_Total, pat.Dtt2_Total);
  Write_Format_To_Unit(u, "(a)", "!     TOF-TWOTH of the bank");
  Write_Format_To_Unit(u, "(a,f12.3)", "TWOTH", pat.TwoThetaBank);
  Write_Format_To_Unit(
      u, "(a,i2)", "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #",
      p);
  Write_Format_To_Unit(
      u, "(a)", "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below");
}

void Write_TOF_IRF_Row(float d, float sigma2, float gamma, float alpha, float beta, float shift) {
  const int u = TOF_IRF_Flags.Unit;
  if (u < 1 || !TOF_IRF_Flags.Bank_Open) return;
  if (!(d - TOF_IRF_Flags.Last_D > 0.001f)) return;
  Write_Format_To_Unit(u, "(f12.5,5f14.5)", d, sigma2, gamma, alpha, beta, shift);
  ++TOF_IRF_Flags.Rows;
  TOF_IRF_Flags.Last_D = d;
}

void Close_TOF_IRF_Bank(int) {
  const int u = TOF_IRF_Flags.Unit;
  if (u < 1 || !TOF_IRF_Flags.Bank_Open) return;
  Write_Format_To_Unit(u, "(a,i6,a)", "NPOINTS", TOF_IRF_Flags.Rows,
                       "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  Write_Format_To_Unit(u, "(a)", "END");
  TOF_IRF_Flags.Bank_Open = false;
}

void Close_TOF_IRF_File() {
  const int u = TOF_IRF_Flags.Unit;
  if (u < 1) return;
  // A bank left open (a loop that ended early) still gets its closing lines.
  if (TOF_IRF_Flags.Bank_Open) Close_TOF_IRF_Bank(0);
  quellix::system::Close_Unit(u);
  TOF_IRF_Flags.Unit = 0;
}

}  // namespace tarnvale
