// Pieces of control-file text that many phase blocks of the tests share, written as the control
// file's writer lays them out.
#pragma once

#include <string>

namespace tarnvale::testing_support {

// The profile-form block of one pattern for a phase with Npr 5: scale, widths, the cell given,
// asymmetry and the codes of each line; nothing else (Nor 0, no shifts, no microstructure).
inline std::string Profile_Block(const std::string& cell, const std::string& cell_codes = "0 0 0 0 0 0") {
  return "!-------> Profile Parameters for Pattern #  1\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         " 0.10000E-01   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     11.00000     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X           Y        GauSiz   LorSiz Size-Model\n"
         "   0.010000   0.000000   0.010000   0.000000   0.050000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
         cell + "\n" + cell_codes +
         "\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// The single-pattern phase lines: Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More.
inline std::string Phase_Line(int nat, int jbt, int isy, int nvk = 0, int more = 0, int irf = 0, int furth = 0,
                              int str = 0, int dis = 0, int ang = 0) {
  return "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" + std::to_string(nat) + " " +
         std::to_string(dis) + " " + std::to_string(ang) + " 0.0 0.0 1.0 " + std::to_string(jbt) + " " +
         std::to_string(irf) + " " + std::to_string(isy) + " " + std::to_string(str) + " " + std::to_string(furth) +
         " 100.0 " + std::to_string(nvk) + " 5 " + std::to_string(more) + "\n";
}

// The second phase line: Jvi Jdi Hel Sol Mom Ter Brind RMua RMub RMuc Jtyp Nsp_Ref Ph_Shift N_Domains.
inline std::string More_Line(int jdi = 0, int hel = 0, int sol = 0, int mom = 0, int nsp_ref = 0, int ph_shift = 0,
                             int n_domains = 0) {
  return "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
         "   0 " +
         std::to_string(jdi) + " " + std::to_string(hel) + " " + std::to_string(sol) + " " + std::to_string(mom) +
         " 0 1.0 0.0 0.0 0.0 0 " + std::to_string(nsp_ref) + " " + std::to_string(ph_shift) + " " +
         std::to_string(n_domains) + "\n";
}

}  // namespace tarnvale::testing_support
