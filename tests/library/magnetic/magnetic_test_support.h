// Test support: the database located through TARNVALE at the repository root, and the
// fingerprint of an operator set used by the spglib reference table.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "magnetic/magnetic_types.h"

namespace quellix::testing_support {

// The repository root: the test-data folder is <root>/tests/data.
inline std::string Repository_Root() { return std::string(TARNVALE_TEST_DATA) + "/../.."; }

// TARNVALE names the build's suite directory, which holds the shipped database as an installed
// suite does (Docs/magnetic_data.txt).
inline void Point_Tarnvale_At_Build_Suite() { setenv("TARNVALE", TARNVALE_SUITE_DIR, 1); }

// 64-bit FNV-1a over the sorted operator texts "r11 .. r33 t1 t2 t3 s" (translations in 48ths).
inline std::string Operator_Set_Fingerprint(const magnetic::Magnetic_Space_Group_Type& g) {
  std::vector<std::string> ops;
  for (int k = 0; k < g.Multip; ++k) {
    const auto& op = g.Symop[k];
    std::string s;
    for (const auto& row : op.Rotation)
      for (int x : row) s += std::to_string(x) + " ";
    for (float t : op.Translation) {
      long n = std::lround(t * 48.0f) % 48;
      if (n < 0) n += 48;
      s += std::to_string(n) + " ";
    }
    s += g.MSymop[k].Phase < 0 ? "-1" : "1";
    ops.push_back(s);
  }
  std::sort(ops.begin(), ops.end());
  std::string joined;
  for (std::size_t i = 0; i < ops.size(); ++i) joined += (i ? ";" : "") + ops[i];
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : joined) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace quellix::testing_support
