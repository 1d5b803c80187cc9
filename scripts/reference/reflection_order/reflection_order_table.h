// A table of groups, cells and limits, and for each the reflection list of Generate_Reflection_List
// (Friedel's law, 0 <= s <= smax, ordered by s) reduced to one line: the count, a 64-bit FNV-1a
// hash of the ordered (h, k, l, multiplicity) sequence, another of the ordered bit patterns of s,
// and the first and last few entries in full. The reference file made by reflection_order_table
// keeps these lines; the reflection tests recompute them and compare exactly, so any change to
// the set, the multiplicities, the s values or the order of the lists shows up.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "reflections/reflection_generators.h"
#include "spacegroups/set_spacegroup.h"

namespace reflection_order {

struct Order_Case {
  const char* hall;           // read through the Hall road of Set_SpaceGroup
  std::array<float, 6> cell;  // a, b, c, alpha, beta, gamma
  float smax;                 // sin(theta)/lambda, 1/angstrom
};

// Every Laue class but m-3 and 4/m, with centrings, glides, screws, two monoclinic unique axes,
// and a rhombohedral group in both settings.
inline const std::vector<Order_Case>& Order_Cases() {
  static const std::vector<Order_Case> cases = {
      {"-P 1", {7.0f, 8.0f, 9.0f, 80.0f, 85.0f, 95.0f}, 0.5f},
      {"-P 1", {7.0f, 8.0f, 9.0f, 80.0f, 85.0f, 95.0f}, 1.0f},
      {"-P 1", {7.0f, 8.0f, 9.0f, 80.0f, 85.0f, 95.0f}, 2.0f},
      {"-P 1", {5.3f, 6.7f, 8.1f, 81.0f, 97.5f, 104.5f}, 0.5f},
      {"-P 1", {5.3f, 6.7f, 8.1f, 81.0f, 97.5f, 104.5f}, 1.0f},
      {"-P 2ybc", {5.3f, 6.7f, 8.1f, 90.0f, 104.5f, 90.0f}, 0.5f},
      {"-P 2ybc", {5.3f, 6.7f, 8.1f, 90.0f, 104.5f, 90.0f}, 1.0f},
      {"-P 2ybc", {10.2f, 7.4f, 12.9f, 90.0f, 93.1f, 90.0f}, 0.5f},
      {"-P 2ybc", {10.2f, 7.4f, 12.9f, 90.0f, 93.1f, 90.0f}, 1.0f},
      {"-P 2ac", {5.3f, 6.7f, 8.1f, 90.0f, 90.0f, 104.5f}, 0.5f},
      {"-P 2ac", {5.3f, 6.7f, 8.1f, 90.0f, 90.0f, 104.5f}, 1.0f},
      {"-C 2yc", {9.8f, 8.9f, 5.3f, 90.0f, 110.2f, 90.0f}, 0.5f},
      {"-C 2yc", {9.8f, 8.9f, 5.3f, 90.0f, 110.2f, 90.0f}, 1.0f},
      {"-P 2ac 2n", {5.3f, 6.7f, 8.1f, 90.0f, 90.0f, 90.0f}, 0.5f},
      {"-P 2ac 2n", {5.3f, 6.7f, 8.1f, 90.0f, 90.0f, 90.0f}, 1.0f},
      {"-P 2ac 2n", {5.3f, 6.7f, 8.1f, 90.0f, 90.0f, 90.0f}, 2.0f},
      {"-P 2ac 2n", {10.1f, 6.2f, 4.9f, 90.0f, 90.0f, 90.0f}, 1.0f},
      {"-C 2bc 2", {6.9f, 11.3f, 6.1f, 90.0f, 90.0f, 90.0f}, 0.5f},
      {"-C 2bc 2", {6.9f, 11.3f, 6.1f, 90.0f, 90.0f, 90.0f}, 1.0f},
      {"-F 2uv 2vw", {8.2f, 10.5f, 12.7f, 90.0f, 90.0f, 90.0f}, 0.5f},
      {"-F 2uv 2vw", {8.2f, 10.5f, 12.7f, 90.0f, 90.0f, 90.0f}, 1.0f},
      {"I 4bw -1bw", {5.2f, 5.2f, 11.6f, 90.0f, 90.0f, 90.0f}, 0.5f},
      {"I 4bw -1bw", {5.2f, 5.2f, 11.6f, 90.0f, 90.0f, 90.0f}, 1.0f},
      {"I 4bw -1bw", {6.1f, 6.1f, 8.7f, 90.0f, 90.0f, 90.0f}, 2.0f},
      {"-P 3 2\"", {5.9f, 5.9f, 9.3f, 90.0f, 90.0f, 120.0f}, 0.5f},
      {"-P 3 2\"", {5.9f, 5.9f, 9.3f, 90.0f, 90.0f, 120.0f}, 1.0f},
      {"-R 3 2\"c", {4.76f, 4.76f, 12.99f, 90.0f, 90.0f, 120.0f}, 0.5f},
      {"-R 3 2\"c", {4.76f, 4.76f, 12.99f, 90.0f, 90.0f, 120.0f}, 1.0f},
      {"-R 3 2\"c", {4.76f, 4.76f, 12.99f, 90.0f, 90.0f, 120.0f}, 2.0f},
      {"-P 3* 2n", {5.43f, 5.43f, 5.43f, 55.3f, 55.3f, 55.3f}, 0.5f},
      {"-P 3* 2n", {5.43f, 5.43f, 5.43f, 55.3f, 55.3f, 55.3f}, 1.0f},
      {"-P 3* 2n", {5.43f, 5.43f, 5.43f, 55.3f, 55.3f, 55.3f}, 2.0f},
      {"-P 6c 2c", {6.0f, 6.0f, 10.0f, 90.0f, 90.0f, 120.0f}, 0.5f},
      {"-P 6c 2c", {6.0f, 6.0f, 10.0f, 90.0f, 90.0f, 120.0f}, 1.0f},
      {"-P 6c 2c", {6.0f, 6.0f, 10.0f, 90.0f, 90.0f, 120.0f}, 2.0f},
      {"-P 6c 2c", {3.2f, 3.2f, 5.2f, 90.0f, 90.0f, 120.0f}, 1.0f},
      {"-P 6c 2c", {3.2f, 3.2f, 5.2f, 90.0f, 90.0f, 120.0f}, 2.0f},
      {"-F 4 2 3", {5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f}, 0.5f},
      {"-F 4 2 3", {5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f}, 1.0f},
      {"-F 4 2 3", {5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f}, 2.0f},
      {"-F 4 2 3", {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f}, 1.0f},
      {"-I 4bd 2c 3", {12.0f, 12.0f, 12.0f, 90.0f, 90.0f, 90.0f}, 0.5f},
      {"-I 4bd 2c 3", {12.0f, 12.0f, 12.0f, 90.0f, 90.0f, 90.0f}, 1.0f},
      {"-I 4bd 2c 3", {7.3f, 7.3f, 7.3f, 90.0f, 90.0f, 90.0f}, 2.0f},
  };
  return cases;
}

// FNV-1a over the four little-endian bytes of v.
inline std::uint64_t Fnv_Step(std::uint64_t hash, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    hash ^= (v >> (8 * i)) & 0xffu;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

inline void Append_Number(std::string& out, auto value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

inline void Append_Entry(std::string& out, const quellix::reflections::Reflection_Type& r) {
  for (int i = 0; i < 3; ++i) {
    Append_Number(out, r.H[i]);
    out += ' ';
  }
  Append_Number(out, r.Mult);
  out += ' ';
  Append_Number(out, r.S);  // shortest text that reads back to the same float
}

// The case's list, made through the library's own roads.
inline bool Make_List(const Order_Case& c, quellix::reflections::Reflection_List_Type& list) {
  quellix::spacegroups::Spg_Type spg;
  quellix::spacegroups::Set_SpaceGroup(c.hall, spg, nullptr, -1, "HAL");
  if (quellix::spacegroups::Symmetry_Error_Flag) return false;
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]},
                                             cell);
  int status = 0;
  quellix::reflections::Generate_Reflection_List(cell, spg, true, 0.0f, c.smax, "", 10000000, list, false, &status);
  return status == -1 && list.Nref > 0;
}

// "hall|a b c alpha beta gamma|smax|count|hkl-mult hash|s hash|first entries|last entries", the
// entries "h k l mult s" joined by ", "; an empty string when the list cannot be made.
inline std::string Order_Line(const Order_Case& c) {
  quellix::reflections::Reflection_List_Type list;
  if (!Make_List(c, list)) return {};
  constexpr int shown = 4;
  std::uint64_t hkl_hash = 0xcbf29ce484222325ull, s_hash = 0xcbf29ce484222325ull;
  for (int i = 0; i < list.Nref; ++i) {
    const auto& r = list.Ref[i];
    for (int j = 0; j < 3; ++j) hkl_hash = Fnv_Step(hkl_hash, static_cast<std::uint32_t>(r.H[j]));
    hkl_hash = Fnv_Step(hkl_hash, static_cast<std::uint32_t>(r.Mult));
    s_hash = Fnv_Step(s_hash, std::bit_cast<std::uint32_t>(r.S));
  }
  std::string line = c.hall;
  line += '|';
  for (int i = 0; i < 6; ++i) {
    if (i > 0) line += ' ';
    Append_Number(line, c.cell[i]);
  }
  line += '|';
  Append_Number(line, c.smax);
  line += '|';
  Append_Number(line, list.Nref);
  char hex[17];
  for (std::uint64_t h : {hkl_hash, s_hash}) {
    const auto end = std::to_chars(hex, hex + sizeof hex, h, 16).ptr;
    line += '|';
    line.append(std::string(16 - (end - hex), '0'));
    line.append(hex, end);
  }
  const int n = list.Nref < shown ? list.Nref : shown;
  line += '|';
  for (int i = 0; i < n; ++i) {
    if (i > 0) line += ", ";
    Append_Entry(line, list.Ref[i]);
  }
  line += '|';
  for (int i = list.Nref - n; i < list.Nref; ++i) {
    if (i > list.Nref - n) line += ", ";
    Append_Entry(line, list.Ref[i]);
  }
  return line;
}

}  // namespace reflection_order
