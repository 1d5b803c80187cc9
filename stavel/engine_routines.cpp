// Banner, reciprocal metric, atom phases and small helpers of the engine.
#include "engine_routines.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace stavel {

// Supplies the engine's preparatory steps and small helpers, most of them working directly on the
// shared Eng. Set_Reciprocal_Metrics must follow any change of the cell, since Q2_At reads only
// the derived coefficients. Scale_Atom_Positions has to run before Set_HK_Phases for the phases to
// be in radians. The text output goes through Screen_Line, except for a banner sent to a stream.
void Write_Faults_Banner(std::ostream* out) {
  const std::string rule = " " + std::string(54, '_');
  const std::string blank(55, ' ');
  const char* lines[] = {
      rule.c_str(),
      blank.c_str(),
      "               _______ STAVEL 2016 _______             ",
      rule.c_str(),
      rule.c_str(),
      blank.c_str(),
      "        A computer program based on Plicax for         ",
      "          refining faulted layered structures          ",
      blank.c_str(),
      "    Layer-stacking diffraction by the recursive sum    ",
      "    of the average wavefunctions of the layer types    ",
      blank.c_str(),
      "                   [version: July. 2016]                ",
      rule.c_str(),
      "",
      "",
  };
  for (const char* line : lines) {
    if (out) {
      *out << line << '\n';
    } else {
      Screen_Line(line);
    }
  }
}

// The c axis is taken as normal to a and b, so only gamma enters. For a = b = 1 and gamma = 120
// degrees, s * s is 0.75 and a0, b0 and d0 all become 1.333. The cell lengths and sin(gamma) must
// not be zero.
void Set_Reciprocal_Metrics() {
  const double s = std::sin(Eng.cell_gamma);
  const double c = std::cos(Eng.cell_gamma);
  Eng.a0 = 1.0 / ((Eng.cell_a * s) * (Eng.cell_a * s));
  Eng.b0 = 1.0 / ((Eng.cell_b * s) * (Eng.cell_b * s));
  Eng.c0 = 1.0 / (Eng.cell_c * Eng.cell_c);
  Eng.d0 = -2.0 * c / (Eng.cell_a * Eng.cell_b * s * s);
  Eng.a0b0_root = std::sqrt(Eng.a0 * Eng.b0);
  Eng.b0c0_root = std::sqrt(Eng.b0 * Eng.c0);
  Eng.c0a0_root = std::sqrt(Eng.a0 * Eng.c0);
}

// Works in place and sets the flag without testing it, so a second call would multiply by 2 pi
// again.
void Scale_Atom_Positions() {
  Eng.positions_scaled = true;
  for (int i = 1; i <= Eng.n_fundamental; ++i) {
    for (int j = 1; j <= Eng.layer_atom_count[i]; ++j) {
      Eng.atom_x[i][j] *= Eng.two_pi;
      Eng.atom_y[i][j] *= Eng.two_pi;
      Eng.atom_z[i][j] *= Eng.two_pi;
    }
  }
}

// This part of the phase does not depend on l, so one call serves a whole rod.
void Set_HK_Phases(int h, int k) {
  const double hh = h, kk = k;
  for (int i = 1; i <= Eng.n_fundamental; ++i) {
    for (int j = 1; j <= Eng.layer_atom_count[i]; ++j)
      Eng.atom_hk_phase[i][j] = hh * Eng.atom_x[i][j] + kk * Eng.atom_y[i][j];
  }
}

bool Find_First_Rise(double& theta) {
  // Written as a negation so that a NaN step also leaves here, with theta untouched.
  if (!(Eng.d_theta > 0.0)) return true;
  // The limits are 2theta values while d_theta is a step in theta, hence the factor 0.5.
  const double span = (Eng.th2_max - Eng.th2_min) * 0.5 / Eng.d_theta;
  // The span is capped before the cast because an oversized double does not fit the integer; the
  // second limit keeps i inside the spectrum table.
  const long long n = std::min<long long>(static_cast<long long>(std::min(span, 1.0e9)) + 1, Max_Spectrum);
  for (long long i = 3; i <= n; ++i) {
    if (Eng.spectrum[i] > Eng.spectrum[i - 1]) {
      theta = Eng.d_theta * static_cast<double>(i - 1);
      return true;
    }
  }
  Screen_Line(" No peaks were found in spectrum.");
  return true;
}

void Report_Spectrum_Written(std::string_view name) {
  std::string line = " Writing spectrum data to file '";
  line += name.substr(0, Get_Word_Length(name));
  line += "'. . .";
  Screen_Line(line);
  Screen_Line(" Spectrum written.");
  Screen_Line("");
}

bool Is_Integer_Multiple(double& a, double b, bool& ok) {
  if (b == 0.0) {
    ok = false;
    return false;
  }
  if (a == 0.0) {
    a = b;
    return true;
  }
  const double r = b / a;
  // The tolerance grows with the ratio: 3.002 passes, as 0.002 is below 0.003002, while 3.01
  // fails.
  return std::abs(static_cast<double>(Nint(r)) - r) <= 0.001 * r;
}

double Wrap_Unit_Fraction(double x) {
  // Adding 1 keeps negative input positive: -0.25 gives 0.75, and 1.25 gives 0.25. Results such as
  // 0.999995 count as rounding below a whole number and become 0.
  double y = 1.0 + x - std::trunc(x);
  y -= std::trunc(y);
  if (1.0 - y < 1.0e-5) return 0.0;
  return y;
}

int Get_Word_Length(std::string_view text) {
  std::size_t p = text.find(' ');
  return static_cast<int>(p == std::string_view::npos ? text.size() : p);
}

void ATOMS() {
  std::ifstream file(Eng.sfc_path);
  if (!file) return;
  Screen_Line(" Legal atom types are: ");
  std::string line;
  bool found = false;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The table of atom types opens with hydrogen, its name left-justified in four columns.
    if (line.size() >= 4 && line.compare(0, 4, "H   ") == 0) {
      found = true;
      break;
    }
  }
  if (!found) return;  // no table of atom types: nothing to list
  std::string out(80, ' ');
  int entry = 0;
  auto flush = [&] {
    std::string text = "  " + out;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    Screen_Line(text);
    out.assign(80, ' ');
    entry = 0;
  };
  // The test comes last because the hydrogen line is already in hand and must be listed too.
  do {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string symbol = line.substr(0, 4);
    symbol.resize(4, ' ');
    // Each entry takes 7 columns, so ten fill 70 of the 80; 23 types print as rows of 10, 10 and
    // 3.
    out.replace(7 * entry, 7, "'" + symbol + "' ");
    if (++entry == 10) flush();
  } while (std::getline(file, line));
  if (entry > 0) flush();
}

}  // namespace stavel
