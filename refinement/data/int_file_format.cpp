// Format line and records of the integrated-intensity file.
#include "data/int_file_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "system/format_engine.h"

namespace tarnvale {

// Recognises the format line of an integrated-intensity file, fits it to the data and reads each
// reflection record through it. The reader first finds the format line, then compares its count of
// real fields with the number the data kind needs and extends it if short. The layout chosen from
// the header then fixes which fields Read_Int_Record fills and in what order.
// Int_Record_Real_Descriptor serves the opposite direction, choosing descriptors for reals to be
// written. No state is kept between calls.
bool Is_Int_Format_Line(std::string_view line, std::string& format) {
  std::string_view t = line.substr(0, std::min(line.size(), Int_Format_Search_Width));
  const std::size_t first = t.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  t.remove_prefix(first);
  const std::size_t last = t.find_last_not_of(" \t\r");
  t = t.substr(0, last + 1);
  if (t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
  format.assign(t);
  return true;
}

int Count_Int_Format_Reals(std::string_view format) {
  int count = 0;
  std::size_t start = 0;  // just after the last comma or opening parenthesis
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == ',' || c == '(') {
      start = i + 1;
      continue;
    }
    if (c != 'f' && c != 'F') continue;
    int repeat = 1;
    const std::string_view lead = format.substr(start, i - start);
    if (!lead.empty()) {
      bool digits = true;
      int value = 0;
      for (char d : lead) {
        if (d == ' ') continue;
        // A repeat count too large to mean anything cannot be read either.
        if (!std::isdigit(static_cast<unsigned char>(d)) || value > 99999) {
          digits = false;
          break;
        }
        value = value * 10 + (d - '0');
      }
      if (digits && value > 0) repeat = value;
    }
    // (3i4,2f13.4,i3,4f8.4) gives 2 + 4 = 6, sigma and the intensity included.
    count += repeat;
  }
  return count;
}

std::string Extend_Int_Format(std::string_view format, int missing) {
  std::string out(format);
  if (missing < 1) return out;
  const std::size_t close = out.rfind(')');
  if (close == std::string::npos) return out;
  out.erase(close);
  out += "," + std::to_string(missing) + "f8.0)";
  return out;
}

Int_Record_Variant Select_Int_Record_Variant(bool vectors, int itypdata, int jtyp, int nuc_sf) {
  // Vectors are tested first: with them, itypdata and nuc_sf have no say in the layout.
  if (vectors) return jtyp == -1 ? Int_Record_Variant::F : Int_Record_Variant::E;
  if (itypdata == 2) return nuc_sf != 0 ? Int_Record_Variant::D : Int_Record_Variant::C;
  return jtyp == -1 ? Int_Record_Variant::B : Int_Record_Variant::A;
}

int Int_Record_Trailing_Reals(Int_Record_Variant v) {
  switch (v) {
    case Int_Record_Variant::A: return 3;
    case Int_Record_Variant::B: return 4;
    case Int_Record_Variant::C: return 5;
    case Int_Record_Variant::D: return 6;
    case Int_Record_Variant::E: return 3;
    case Int_Record_Variant::F: return 4;
  }
  return 3;
}

std::string Int_Record_Real_Descriptor(float value, int width, int decimals, Int_Real_Kind kind) {
  const auto descriptor = [width](int d) { return "f" + std::to_string(width) + "." + std::to_string(d); };
  if (!std::isfinite(value)) return descriptor(decimals);
  int digits = 1;
  // The added half allows for rounding up to one more integer digit: 9.7 becomes 10.2 and counts
  // as two.
  for (float a = std::fabs(value) + 0.5f; a >= 10.0f && digits < width; a /= 10.0f) ++digits;
  const int sign = value < 0.0f ? 1 : 0;
  // One column goes to the decimal point: 1234.5 in width 8 leaves 8 - 1 - 4 = 3 decimals, so
  // f8.3.
  if (kind == Int_Real_Kind::Value) return descriptor(std::clamp(width - 1 - digits - sign, 0, decimals));
  // An observation keeps a blank before it, so that it is not glued to the indices before it.
  const int most = width - 2 - digits - sign;
  const float tolerance = 1.0e-6f * std::fabs(value);
  int d = std::clamp(most, 0, decimals);
  // Writes the value and parses it back. For 0.000123456 in width 12, most is 12 - 2 - 1 = 9; the
  // search starts at 4 decimals and stops at 9, the first that reproduces it.
  const auto gives_back = [&](int places) {
    const std::string text = quellix::system::Write_Format("(" + descriptor(places) + ")", value);
    return std::fabs(std::strtof(text.c_str(), nullptr) - value) <= tolerance;
  };
  while (d < most && !gives_back(d)) ++d;
  return descriptor(d);
}

bool Read_Int_Record(std::string_view line, std::string_view format, Int_Record_Variant v, Int_Record& r) {
  r = Int_Record{};
  namespace qs = quellix::system;
  const bool vectors = v == Int_Record_Variant::E || v == Int_Record_Variant::F;
  std::array<qs::Format_Target, 14> list{r.h,    r.k,    r.l,    r.ivk,  r.f2,   r.sigma, r.domain,
                                         r.e[0], r.e[1], r.e[2], r.e[3], r.e[4], r.e[5],  r.e[5]};
  std::size_t n = 0;
  std::array<qs::Format_Target*, 14> order{};
  order[n++] = &list[0];
  order[n++] = &list[1];
  order[n++] = &list[2];
  // The vector index sits between l and the intensity, so a format for vectors needs a fourth
  // integer before its reals.
  if (vectors) order[n++] = &list[3];
  order[n++] = &list[4];
  order[n++] = &list[5];
  order[n++] = &list[6];
  const int trailing = Int_Record_Trailing_Reals(v);
  for (int i = 0; i < trailing; ++i) order[n++] = &list[7 + static_cast<std::size_t>(i)];
  // The r.h entries are placeholders; the first n are overwritten and only those are passed on.
  std::array<qs::Format_Target, 14> targets{r.h, r.h, r.h, r.h, r.h, r.h, r.h, r.h, r.h, r.h, r.h, r.h, r.h, r.h};
  for (std::size_t i = 0; i < n; ++i) targets[i] = *order[i];
  return qs::Read_Format(line, format, std::span<const qs::Format_Target>(targets.data(), n)) == 0;
}

}  // namespace tarnvale
