// What the profile readers share inside the observed-data area: the 1-based view of a pattern's
// columns, the listing, and the readers of the institute and time-of-flight codes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"

namespace tarnvale {

// The columns of pattern n, point i = 1..MaxPOINT.
struct Pattern_Columns {
  int n = 0;
  float& Y(int i) const { return Pattern_Arrays.Y(i, n); }
  float& VAR(int i) const { return Pattern_Arrays.VAR(i, n); }
  float& TXV(int i) const { return Pattern_Arrays.TXV(i, n); }
  float& YC(int i) const { return Pattern_Arrays.YC(i, n); }
  float& BK(int i) const { return Pattern_Arrays.BK(i, n); }
  std::int32_t& IWW(int i) const { return Pattern_Arrays.IWW(i, n); }
  // The whole column as a 0-based span (entry 0 is point 1).
  std::span<float> Y_Span() const { return {Pattern_Arrays.Y.Column(n), Max()}; }
  std::span<float> VAR_Span() const { return {Pattern_Arrays.VAR.Column(n), Max()}; }
  std::span<float> TXV_Span() const { return {Pattern_Arrays.TXV.Column(n), Max()}; }
  std::span<float> YC_Span() const { return {Pattern_Arrays.YC.Column(n), Max()}; }
  std::span<float> BK_Span() const { return {Pattern_Arrays.BK.Column(n), Max()}; }
  static std::size_t Max() { return static_cast<std::size_t>(Run_Dimensions.MaxPOINT); }
};

// One line of the listing.
void List_Line(std::string_view text);

// A GSAS bank that holds fewer points than its BANK line gives (a file cut short, or a bank
// written wrong): the run goes on with the points there are, and says so on the screen and in
// the listing, naming the bank of the file and both counts.
void Warn_Short_GSAS_Bank(int bank, int points, int announced);

// The rule of every profile reader for the numbers of a point (data/finite_observations.h): a
// point whose intensity or variance, as the reader stores them, is not a finite number stops the
// reading at line `line` of the data file (0: the line just read), " Error reading <file>: a point
// whose intensity or variance (the square of its standard deviation) is not a finite number ".
void Check_Finite_Point(std::string_view file, float y, float variance, int line = 0);
// The same for a word of a point's line that reads as a number single precision cannot hold (nan,
// inf, 1e39), where the reader would take a word that is no number for the end of its data.
void Check_Number_Word(std::string_view file, std::string_view word);
// The line of the data file that holds value `index` (1-based) of a free-form list whose first
// record follows line `after`, found by reading the file again from its start (the reading then
// stops: its position no longer matters).
int Free_List_Line(int after, int index);

// The message of a bad header or bad data in the institute formats.
inline constexpr std::string_view Intensity_File_Message = " Error on Intensity file, check your instr parameter! ";

// GSAS's x-y-sigma layout (DATTYP FXYE) of a constant-wavelength bank, read by no data format
// (time of flight in that layout is code 14): the conversion to code 10 says what to do.
inline constexpr std::string_view Constant_Wavelength_FXYE_Message =
    " => GSAS bank in the FXYE layout (x, y, sigma a line), which is not read: convert it to x, y, sigma columns"
    " (Ins 10, x centidegrees / 100)";

// Institute formats (codes 2, 3, 6, -4; 4, 5, 7, 8, 11 and -11) and the multi-bank time of
// flight (codes 14 and -14), called by Read_Pattern_Data only (the file open on Data_Unit): each
// fills the columns and range of pattern n or stops the reading through Stop_Data_Reading, after
// which Read_Pattern_Data returns Stopped.
void Read_Code_2(int n);
void Read_Code_3(int n);
void Read_Code_6(int n);
void Read_Code_Minus_4(int n);
void Read_Code_4(int n);
void Read_Code_5(int n);
void Read_Code_7(int n);
void Read_Code_8(int n);
void Read_Code_11(int n);
void Read_TOF_Banks(int n);

}  // namespace tarnvale
