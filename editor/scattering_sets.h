// The user scattering sets of a pattern (dialog 122) without its window: the rows the analytic
// and tabulated grids show, the rules after a change, and the store of an OK. The model keeps one
// kind per pattern (analytic sets for a positive Nsc, tables for a negative one); a table holds
// its points without the terminator (Sc_Count of them).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarnvale::editor {

inline constexpr const char* Scattering_Format = "(f12.5)";

struct Scattering_Controls {
  int Total = 0;                                      // 1188
  bool Analytic_On = false;                           // 1189
  bool Tabulated_On = false;                          // 1192
  int Analytic_Count = 0;                             // 1186
  int Tabulated_Count = 0;                            // 1297
  bool Analytic_Enabled = false;                      // spinner 1186 and grid 1193
  bool Tabulated_Enabled = false;                     // spinner 1297 and grid 1194
  std::vector<std::array<std::string, 12>> Analytic;  // grid 1193 rows
  std::vector<std::array<std::string, 5>> Tabulated;  // grid 1194 rows
};

Scattering_Controls Fill_Scattering_Sets(int pattern);
// A change of the box 1189 or 1192 or of a spinner (the field named).
void Scattering_Rules(Scattering_Controls& controls, int field);
// OK: every row is checked first; nothing is stored and the message is set when a row does not
// fit ("Format is incompatible"), a table point is not a number or a table set has no points
// (other than a constant or a neutron length, which the file writes without any)
// ("Input values are incorrect"), both kinds are given, or the model's 30 sets or 59 points per
// table would be passed.
bool Store_Scattering_Sets(int pattern, const Scattering_Controls& controls, std::string& message);

}  // namespace tarnvale::editor
