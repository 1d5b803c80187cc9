// The integrated-intensity file (.int): its format line, the check of the real fields that line
// provides, and the six layouts of a reflection record read through it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tarnvale {

// Width of the part of a line searched for the format line.
inline constexpr std::size_t Int_Format_Search_Width = 60;
// Width of every line read from the header on, and of the extra information of a record.
inline constexpr std::size_t Int_Line_Width = 200;
inline constexpr std::size_t Int_Extra_Info_Width = 60;

// The format line the system's own writers put in the files they write.
inline constexpr std::string_view Int_Written_Format = "(3i4,2f13.4,i3,4f8.4)";
inline constexpr std::string_view Int_Written_Format_Vectors = "(4i4,2f13.4,i3,4f8.4)";

// True when the first 60 characters of the line, left-adjusted, begin with "(" and end (last
// non-blank) with ")"; `format` then holds them without the trailing blanks.
bool Is_Int_Format_Line(std::string_view line, std::string& format);

// Real fields of the format: each F descriptor with its repeat count (1 when none can be read
// between the preceding comma or parenthesis and the F); E and G descriptors are not counted.
int Count_Int_Format_Reals(std::string_view format);

// The format with `missing` eight-column real fields added before its closing parenthesis:
// (3i4,2f10.2,i4) with 3 missing becomes (3i4,2f10.2,i4,3f8.0). Never cut.
std::string Extend_Int_Format(std::string_view format, int missing);

// The record layouts: no propagation vectors (A: intensities, B: time of flight, C: flipping
// ratios, D: flipping ratios with nuclear structure factors) or with them (E, F time of flight).
enum class Int_Record_Variant { A, B, C, D, E, F };
Int_Record_Variant Select_Int_Record_Variant(bool vectors, int itypdata, int jtyp, int nuc_sf);
// The trailing reals of a layout after F2 (or R) and sigma.
int Int_Record_Trailing_Reals(Int_Record_Variant v);

struct Int_Record {
  int h = 0, k = 0, l = 0, ivk = 0, domain = 0;
  float f2 = 0.0f, sigma = 0.0f;
  std::array<float, 6> e{};  // e1.. or p1.., by layout
};

// What a real of a record written for the reader is: a value (a correction factor, q, an
// extinction value) or an observation (an intensity, a ratio or its sigma), which is data.
enum class Int_Real_Kind { Value, Observation };

// The edit descriptor Fw.d of a real of a record that the reader takes through the file's
// format line, column by column: `decimals` decimals where the value fits them, fewer where its
// integer part needs their columns (a correction factor of thousands in F8.4, an intensity of
// 1e7 in F12.4: stars, which end the list when the file is read back), and for an observation
// more, up to what the columns hold after a blank, where its text with `decimals` does not give
// it back to a millionth of itself (an intensity of 0.000123456 in F12.4 was 0.0001); an
// observation keeps a blank before it where its integer part leaves one.
std::string Int_Record_Real_Descriptor(float value, int width, int decimals, Int_Real_Kind kind);

// Reads one record of the layout from the line with the format; false when it cannot be read
// (a letter in a numeric field, an integer met by a real descriptor or the reverse, a format
// with fewer descriptors than the record has fields).
[[nodiscard]] bool Read_Int_Record(std::string_view line, std::string_view format, Int_Record_Variant v, Int_Record& r);

// The end of the list: h = k = l = 0 (and no vector index in a file with vectors).
inline bool Ends_Int_List(const Int_Record& r, bool vectors) {
  return r.h == 0 && r.k == 0 && r.l == 0 && (!vectors || r.ivk == 0);
}

}  // namespace tarnvale
