// Text reading shared by every reader of pattern files, the library's and the refinement
// program's: free-form numbers, lines cut to a width, XML tag values and scan counting, the
// data separator of vendor exports and the GSAS bank line; the counts per bin of time-of-flight
// banks.
//
// Free form is Fortran's list-directed input: numbers separated by blanks, tabs or commas,
// "r*value" repeats, a null value between two commas keeps its target, "/" ends the list.
// None of these routines allocates once its buffers have grown to the lines they meet.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace quellix::patterns {

// Outcome of a free-form read from a text.
struct Free_Read_Result {
  int count = 0;     // targets filled (null values count as filled)
  bool bad = false;  // an item that is no number stopped the read
};

// Reads up to values.size() reals from the text.
Free_Read_Result Read_Free_Reals(std::string_view text, std::span<float> values);
// True when all values.size() reals were read from the text (the items after them are not
// looked at); the targets read before a failure keep their new values.
bool Read_Free_All(std::string_view text, std::span<float> values);
bool Read_Free_Real(std::string_view text, float& value);
bool Read_Free_Reals(std::string_view text, float& a, float& b);
bool Read_Free_Reals(std::string_view text, float& a, float& b, float& c);
// One word read whole as a real (no separators inside: "1,2" is no number).
bool Read_Number_Word(std::string_view word, float& value);
// An integer item ("12"; "12.5" is no integer).
bool Read_Free_Integer(std::string_view text, int& value);

// Reads values.size() reals from the next records of a unit, as many records as they need
// (the rest of the last record is skipped). Status 0, -1 at the end of the file, a positive
// code for an item that is no number; `count` (when given) receives the targets filled.
int Read_Free_Reals_From_Unit(int unit, std::span<float> values, std::string& line, int* count = nullptr);

// Reads the next record of a unit into `line`, cut to `width` characters. Unit status.
int Read_Line(int unit, std::string& line, std::size_t width);

// The text between the end of `open` and the start of the following `close` on one line;
// when there is no closing tag, or nothing stands between the two, the one character after
// the opening tag (so that reading it fails as an empty field). Empty when `open` is absent.
std::string_view Tag_Value(std::string_view line, std::string_view open, std::string_view close);

// The counting pass of an XRDML file: the lines holding the counts tag up to the end of the
// file or the line holding "</xrdMeasurement>" (not counted); the unit is rewound afterwards.
inline constexpr std::string_view XRDML_Counts_Tag = "<intensities unit=\"counts\">";
inline constexpr std::string_view XRDML_Counts_End = "</intensities>";
int Count_XRDML_Scans(int unit, std::string& line);

// Adds the first sum.size() whole-number counts of one scan's text to sum; false when the text
// holds fewer numbers or an item that is no number (sum is then left unchanged).
bool Add_Scan_Counts(std::string_view text, std::span<float> sum, std::span<float> work);

// The separator of a vendor export's data lines, fixed by the first data line: a tab when it
// holds one, else ";", else ",", else a blank (values separated by blanks).
char Data_Separator(std::string_view line);

// The items of a GSAS "BANK" line (columns 5 to 80, separated by blanks). An item that the
// line does not hold keeps the value the record had, except DATTYP, which is "STD" unless the
// line has a ninth item.
struct GSAS_Bank_Header {
  int ibank = 0;
  int nchan = 0;
  int nrec = 0;
  std::string bintyp;  // 8 characters at most, blanks trimmed
  std::array<float, 4> coeffs{};
  std::string dattyp = "STD";
  int items = 0;
};
// False when a numeric item does not read as a number (the items before it are stored).
bool Read_GSAS_Bank_Line(std::string_view line, GSAS_Bank_Header& header);

// Time-of-flight banks whose intensities are counts per bin. A header line that says so, as the
// GSAS files of Mantid's writer do ("# with Y multiplied by the bin widths."), is the file's own
// statement; it is found whatever the case of its letters.
inline constexpr std::string_view Counts_Per_Bin_Words = "multiplied by the bin width";
bool States_Counts_Per_Bin(std::string_view line);
// The bins of the points x (in increasing order): each from its point to the next, the last as
// wide as the one before it. Their smallest and largest width, 0 for fewer than two points.
struct Bin_Width_Range {
  float smallest = 0.0f;
  float largest = 0.0f;
  // Bins whose widths differ by more than 1 % (logarithmic bins, say): counts per bin then have
  // another shape than counts per unit of time of flight. Equal bins differ by a constant only.
  bool Unequal() const { return largest > 1.01f * smallest; }
};
Bin_Width_Range Bin_Widths(std::span<const float> x);
// Counts per bin made counts per unit of x: each y divided by the width of its bin (as
// Bin_Widths gives it) and each variance by its square. False, with nothing changed, when a
// bin has no positive width.
bool Divide_By_Bin_Widths(std::span<const float> x, std::span<float> y, std::span<float> variance);

// The number of lines of the file open on a unit (counted apart, the unit keeps its place):
// the bound on how many points a file can hold, whatever its header announces.
int Count_File_Lines(int unit);
// The size in bytes of the file open on a unit (0 when it cannot be told).
long long File_Size(int unit);

// The integer part (truncated toward zero) and the nearest integer (halves away from zero) of
// a real, held within the int range; a value that is not a number gives 0.
int Int_Part(double value);
int Nearest_Integer(double value);

// True when `key` occurs in the text.
inline bool Contains(std::string_view text, std::string_view key) { return text.find(key) != std::string_view::npos; }

}  // namespace quellix::patterns
