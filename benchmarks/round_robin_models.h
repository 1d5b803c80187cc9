// The models of the IUCr PbSO4 round robin that the cycle benchmarks time, made from the folder
// TARNVALE_ROUND_ROBIN names (PBSO4.XRA, PBSO4.CWN and the start control files pbax_start.pcr,
// pban_start.pcr and pbanx_start.pcr): each fit refined to convergence by the console program
// from its start file, and larger cells on its X-ray pattern.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tarncon_process.h"

namespace bench {

// The round robin's folder; "" when TARNVALE_ROUND_ROBIN names none.
inline std::string Round_Robin_Folder() {
  const char* from = std::getenv("TARNVALE_ROUND_ROBIN");
  return from == nullptr ? std::string() : std::string(from);
}

// The three fits: the start control file and the data file given on the command line (none for
// the joint file, which names its two).
enum Round_Robin_Fit { Round_Robin_X_Ray, Round_Robin_Neutron, Round_Robin_Joint };
struct Round_Robin_Start {
  const char* code;
  const char* data;
};
inline constexpr Round_Robin_Start Round_Robin_Starts[] = {
    {"pbax_start", "PBSO4.XRA"}, {"pban_start", "PBSO4.CWN"}, {"pbanx_start", ""}};

// The control file of fit f refined to convergence by the console program of this build (at most
// the start file's 100 cycles, its convergence test), made once per process; empty when the
// folder is not given or the run failed.
inline std::string Converged_Round_Robin_File(Round_Robin_Fit f) {
  static std::array<std::string, 3> text;
  static std::array<bool, 3> made{};
  if (made[f]) return text[f];
  made[f] = true;
  const std::string from = Round_Robin_Folder();
  if (from.empty()) return text[f];
  namespace fs = std::filesystem;
  const Round_Robin_Start& start = Round_Robin_Starts[f];
  const fs::path dir = fs::temp_directory_path() / ("bench_converged_" + std::to_string(::getpid()) + "_" + start.code);
  fs::create_directories(dir);
  const std::string pcr = std::string(start.code) + ".pcr";
  for (const std::string& name : {std::string("PBSO4.XRA"), std::string("PBSO4.CWN"), pcr})
    fs::copy_file(fs::path(from) / name, dir / name, fs::copy_options::overwrite_existing);
  if (Run_Tarncon(dir, start.code, start.data, 0) == 0) text[f] = Read_File(dir / pcr);
  std::error_code gone;
  fs::remove_all(dir, gone);
  return text[f];
}

// The converged control file with its cell scaled by s, windows of 20 FWHM, a single cycle with
// every relaxation 0 (the timed cycles move nothing) and, with extra atoms, those atoms refined
// too. Empty where a line it edits is not found.
inline std::string Large_Cell_Control_File(const std::string& converged, float s, int extra) {
  std::vector<std::string> lines;
  std::istringstream in(converged);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto after = [&](const std::string& head) -> std::string* {
    for (std::size_t j = 0; j + 1 < lines.size(); ++j)
      if (lines[j].rfind(head, 0) == 0) return &lines[j + 1];
    return nullptr;
  };
  auto numbers = [](const std::string& line) {
    std::vector<std::string> v;
    std::istringstream f(line);
    for (std::string w; f >> w;) v.push_back(w);
    return v;
  };
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& w : v) out += " " + w;
    return out;
  };
  std::string* wdt = after("! Lambda1");
  std::string* ncy = after("!NCY");
  std::string* cell = after("!     a ");
  std::string* nat = after("!Nat");
  if (!wdt || !ncy || !cell || !nat) return {};
  std::vector<std::string> w = numbers(*wdt), c = numbers(*ncy), a = numbers(*cell), t = numbers(*nat);
  if (w.size() < 5 || c.size() < 6 || a.size() < 3 || t.empty()) return {};
  w[4] = "20.0";
  c[0] = "1";
  c[1] = "0.000001";
  for (int j = 2; j <= 5; ++j) c[j] = "0.0";
  for (int j = 0; j < 3; ++j) a[j] = std::to_string(std::stof(a[j]) * s);
  *wdt = join(w);
  *ncy = join(c);
  *cell = join(a);
  if (extra > 0) {
    t[0] = std::to_string(std::stoi(t[0]) + extra);
    *nat = join(t);
    int q = 0;
    for (std::string& line : lines)
      if (line.find("!Number of refined parameters") != std::string::npos) {
        q = std::stoi(line);
        line = std::to_string(q + 4 * extra - 1) + "    !Number of refined parameters";
      }
    auto profile = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("!-------> Profile", 0) == 0; });
    if (q == 0 || profile == lines.end()) return {};
    std::vector<std::string> atoms;
    for (int j = 1; j <= extra; ++j) {
      const bool mirror = j == extra;
      const float x = std::fmod(0.137f * j, 1.0f), y = mirror ? 0.25f : std::fmod(0.291f * j + 0.05f, 1.0f),
                  z = std::fmod(0.413f * j + 0.1f, 1.0f);
      std::ostringstream atom, codes;
      atom << "X" << j << " O " << x << " " << y << " " << z << " 1.0 " << (mirror ? 0.05 : 0.1) << " 0 0 0 0";
      codes << (q + 1) * 10 + 1 << ".00 " << (mirror ? "0.00" : std::to_string((q + 2) * 10 + 1) + ".00") << " "
            << (q + (mirror ? 2 : 3)) * 10 + 1 << ".00 " << (q + (mirror ? 3 : 4)) * 10 + 1 << ".00 0.00";
      q += mirror ? 3 : 4;
      atoms.push_back(atom.str());
      atoms.push_back(codes.str());
    }
    lines.insert(profile, atoms.begin(), atoms.end());
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace bench
