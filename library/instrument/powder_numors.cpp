// Powder numor readers.
#include "instrument/powder_numors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <vector>

#include "instrument/numor_blocks.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/paths.h"

namespace quellix::instrument {

namespace {

using Lines = std::vector<std::string>;
using Counts = std::array<int, N_Numor_Block_Types>;

// Cuts to at most n characters first and trims afterwards, so a cut that ends in blanks leaves
// none behind: "Ni powder   x" with n = 12 gives "Ni powder". A text shorter than n is taken
// whole.
std::string First(std::string_view text, std::size_t n) {
  return std::string(strings::Trim_Right(text.substr(0, std::min(n, text.size()))));
}

// Characters c1 to c2 (from 1) of a text, as far as it reaches.
std::string_view Chars(std::string_view text, int c1, int c2) {
  if (c1 < 1) c1 = 1;
  // A range that starts past the end gives an empty view, and one that runs past it is shortened:
  // characters 5 to 14 of "KA7 user" give "user".
  if (c2 < c1 || c1 > std::ssize(text)) return {};
  const std::size_t end = std::min(static_cast<std::size_t>(c2), text.size());
  return text.substr(c1 - 1, end - (c1 - 1));
}

// Position (from 1) of `what` in `text`, 0 when absent.
int Index_Of(std::string_view text, std::string_view what) {
  // Since positions count from 1, 0 is free to mean absent. The title searches of the KD7 and KL7
  // readers rely on this: an absent end marker makes the computed length negative, and the piece
  // is then taken as empty.
  const std::size_t p = text.find(what);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// The file's lines, line ends removed; false when it cannot be read or has none.
bool Load_Lines(const std::string& filename, Lines& lines) {
  lines.clear();
  std::ifstream in(system::Native_Path(filename));
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // getline removes the line feed but not the carriage return of a CR LF file, which would
    // otherwise become an extra character at the end of each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return !lines.empty();
}

// Reads block j of a value type (F, I or J); false when a block reader failed (error kept). A
// missing block gives no values and no error.
bool Read_Values(const Lines& lines, int type, int j) {
  int start = 0, end = 0;
  if (!Numor_Block_Lines(type, j, start, end)) {
    if (type == Block_F) {
      N_Block_Reals = 0;
      Numor_Block_Reals.clear();
    } else {
      N_Block_Ints = 0;
      Numor_Block_Ints.clear();
    }
    return true;
  }
  if (type == Block_F) Read_F_Block(lines, start, end);
  if (type == Block_I) Read_I_Block(lines, start, end);
  if (type == Block_J) Read_J_Block(lines, start, end);
  // The result is the module's error flag, not a status of this one read, so the flag has to be
  // clear beforehand. Reset_Record sees to that at the start of each reader.
  return !Err_Instrm_Data;
}

// Gives the text of A block j in a buffer whose length the caller chose. A missing block counts as
// success with n_chars 0 and a blank text, so callers test n_chars before they store anything from
// it.
bool Read_Text_Block(const Lines& lines, int j, int& n_chars, std::string& text) {
  int start = 0, end = 0;
  n_chars = 0;
  // Filling with blanks keeps the length and wipes the text of the previous A block, which the
  // same buffer held.
  std::fill(text.begin(), text.end(), ' ');
  if (!Numor_Block_Lines(Block_A, j, start, end)) return true;
  Read_A_Block(lines, start, end, n_chars, text);
  return !Err_Instrm_Data;
}

// Stores the numor from the R block straight into the record. Without an R block the field keeps
// its earlier value and the read still succeeds; the third number of the block is not used.
bool Read_Numor_Number(const Lines& lines, Powder_Numor_Type& num) {
  int start = 0, end = 0, third = 0;
  if (!Numor_Block_Lines(Block_R, 1, start, end)) return true;
  Read_R_Block(lines, start, end, num.numor, third);
  return !Err_Instrm_Data;
}

// Value i (from 1) of the last F block, when it returned that many.
bool Real(int i, float& field) {
  // A position outside the block leaves the field as it was. Most callers ignore the result and
  // rely on this: a short block keeps the record's starting values for the fields it does not
  // reach.
  if (i < 1 || i > static_cast<int>(Numor_Block_Reals.size())) return false;
  field = Numor_Block_Reals[i - 1];
  return true;
}
bool Int(int i, int& field) {
  if (i < 1 || i > static_cast<int>(Numor_Block_Ints.size())) return false;
  field = Numor_Block_Ints[i - 1];
  return true;
}
// For cells of a frame array, which get a definite 0 when the block is too short, where Real would
// leave the target unchanged.
float Real_Or_Zero(int i) {
  float v = 0.0f;
  Real(i, v);
  return v;
}
// Returns a float because its callers store into float fields. Integers above 16777216 can lose
// their last digits in this conversion.
float Int_Or_Zero(int i) {
  int v = 0;
  Int(i, v);
  return static_cast<float>(v);
}

// Instrument and header from the first A block's text.
void Shared_Header(const std::string& text, Powder_Numor_Type& num, bool upper_instrument) {
  num.instrument = std::string(strings::Trim_Right(Chars(text, 1, 4)));
  if (upper_instrument) num.instrument = strings::Make_Upper_Case(num.instrument);
  std::string header(Chars(text, 5, 14));
  // The first piece is padded to ten characters so that the second one starts at the same column
  // whatever the first holds: 10 characters, 3 blanks, then characters 15 to 32 of the text from
  // column 14 of the header on.
  header.resize(10, ' ');
  header += "   ";
  header += std::string(Chars(text, 15, 32));
  num.header = std::string(strings::Trim_Right(header));
}

// Allocates a frame array, extents below 0 taken as 0; false (error set) when the file's sizes
// ask for more cells than any numor holds.
bool Allocate_Frames(Frame_Array& array, int rows, int cols, std::string_view message) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  // One factor is widened before the multiplication, so sizes such as 100000 by 100000 give
  // 10000000000 and are refused instead of overflowing an int. The limit is 2^24 = 16777216 cells.
  if (static_cast<long long>(rows) * cols > Max_Numor_Array_Cells) {
    Set_Instrm_Data_Error(message);
    return false;
  }
  // A zero extent is no error here: the array is simply not allocated and the result is true.
  // Readers that go on must check the extents or allocated() before they touch a cell.
  if (rows > 0 && cols > 0) array.allocate(rows, cols);
  return true;
}

// Right-aligned in at least six columns for the error messages: 42 becomes four blanks and "42". A
// longer number is written in full.
std::string I6(int numor) {
  char text[32];
  std::snprintf(text, sizeof text, "%6d", numor);
  return text;
}

std::string Number(int k) { return std::to_string(k); }

// Each reader starts with this, so it can also be called without Read_Powder_Numor. A flag left
// over from an earlier failure would make the first block read here look failed.
void Reset_Record(Powder_Numor_Type& num) {
  num = Powder_Numor_Type{};
  Err_Instrm_Data = false;
}

}  // namespace

void Read_Numor_KA7(const std::string& filename, Powder_Numor_Type& num) {
  Reset_Record(num);
  const std::string path(strings::Trim_Right(filename));
  Lines lines;
  if (!Load_Lines(path, lines)) {
    Set_Instrm_Data_Error(" Problems trying to read the Numor for KA7 Instrument in file " + path);
    return;
  }
  const char* format_error = "This numor does not correspond with KA7 Format";
  Index_Numor_Blocks(lines);
  // Compares the number of blocks of each type with the KA7 layout. The second KB7 layout has the
  // same counts, so passing this test is not enough and the instrument name is tested further
  // down.
  if (Numor_Block_Counts != Counts{1, 2, 1, 1, 2, 0, 0}) {
    Set_Instrm_Data_Error(format_error);
    return;
  }
  std::string text(80, ' ');
  int n_chars = 0;
  if (!Read_Numor_Number(lines, num) || !Read_Text_Block(lines, 1, n_chars, text)) return;
  if (n_chars >= 1) Shared_Header(text, num, false);
  // Runs after Shared_Header because it tests the name stored there. With no text in the first A
  // block the name stays without "KA7" and the file is refused.
  if (strings::Make_Upper_Case(num.instrument).find("KA7") == std::string::npos) {
    Set_Instrm_Data_Error(format_error);
    return;
  }
  if (!Read_Text_Block(lines, 2, n_chars, text)) return;
  if (n_chars >= 1) num.title = First(text, 32);
  if (!Read_Values(lines, Block_I, 1)) return;
  if (N_Block_Ints >= 1) {
    Int(4, num.principal_angle);
    Int(5, num.n_angles);
    Int(7, num.n_frames);
    Int(24, num.n_pixels);
  }
  if (!Read_Values(lines, Block_F, 1)) return;
  if (N_Block_Reals >= 1) {
    num.scan_type = "2theta";
    Real(18, num.wavelength);
    for (int i = 0; i < 5; ++i) Real(46 + i, num.conditions[i]);
  }
  // A header-only read ends before the arrays are allocated. Time and monitor are then not set,
  // since for this instrument they come from the counts block.
  if (Numor_Header_Only) return;
  const char* counts_error = "Counts problems in Numor format for KA7 Instrument";
  if (!Allocate_Frames(num.counts, num.n_pixels, num.n_frames, counts_error) ||
      !Allocate_Frames(num.tmc_angles, num.n_angles + 2, num.n_frames, counts_error))
    return;
  if (!Read_Values(lines, Block_I, 2)) return;
  if (N_Block_Ints >= 1) {
    // Each frame: monitor, time, the angles, then the cells; the stride follows the header's counts.
    const long long stride = static_cast<long long>(num.n_pixels) + num.n_angles + 2;
    // The block must hold exactly n_frames * stride values, which keeps the frame pointer below
    // inside the buffer. With 10 frames, 64 pixels and 1 angle the stride is 67 and 670 values are
    // expected. At least one angle is needed because row 2 of tmc_angles is written.
    if (num.n_frames < 1 || num.n_pixels < 1 || num.n_angles < 1 ||
        static_cast<long long>(N_Block_Ints) != static_cast<long long>(num.n_frames) * stride) {
      Set_Instrm_Data_Error(counts_error);
      return;
    }
    const int lead = num.n_angles + 2;
    for (int k = 0; k < num.n_frames; ++k) {
      const int* frame = Numor_Block_Ints.data() + stride * k;
      // The file has the monitor first and the time second; the record keeps time in row 0 and
      // monitor in row 1. Time and angle are divided by 1000, the monitor is not.
      num.tmc_angles(0, k) = static_cast<float>(frame[1]) / 1000.0f;
      num.tmc_angles(1, k) = static_cast<float>(frame[0]);
      num.tmc_angles(2, k) = static_cast<float>(frame[2]) / 1000.0f;
      for (int j = 0; j < num.n_pixels; ++j) num.counts(j, k) = static_cast<float>(frame[lead + j]);
    }
  }
  // The time is the sum over the frames, the monitor their mean: two frames with time 60 and
  // monitors 1000 and 3000 give 120 and 2000. An allocated array implies at least one frame, so
  // the division has a nonzero divisor.
  if (num.tmc_angles.allocated()) {
    float time = 0.0f, monitor = 0.0f;
    for (int k = 0; k < num.n_frames; ++k) {
      time += num.tmc_angles(0, k);
      monitor += num.tmc_angles(1, k);
    }
    num.time = time;
    num.monitor = monitor / static_cast<float>(num.n_frames);
  }
}

namespace {

// The counts of a KB7 numor of the first layout: time, monitor and angles, then the counts of
// its pixels.
void Read_KB7_Angles_And_Counts(const Lines& lines, const std::string& counts_error, Powder_Numor_Type& num) {
  if (!Allocate_Frames(num.counts, num.n_pixels, 1, counts_error) ||
      !Allocate_Frames(num.tmc_angles, num.n_angles + 4, 1, counts_error))
    return;
  num.monitor = 0.0f;
  num.time = 0.0f;
  if (!Read_Values(lines, Block_F, 2)) return;
  // Rows 0 to 2 are written below without a further check, so the column must have at least three
  // rows. Values 2 and 3 may be absent from the block and then count as 0.
  if (N_Block_Reals < 1 || num.tmc_angles.rows < 3) {
    Set_Instrm_Data_Error("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" + I6(num.numor));
    return;
  }
  num.tmc_angles(0, 0) = Numor_Block_Reals[0] / 1000.0f;
  num.tmc_angles(1, 0) = Real_Or_Zero(2);
  num.tmc_angles(2, 0) = Real_Or_Zero(3);
  // Values beyond the column's rows are dropped.
  const int last = std::min(N_Block_Reals, num.tmc_angles.rows);
  // Value i goes to row i - 1. With one angle the column has 5 rows: values 4 and 5 fill rows 3
  // and 4, and a sixth value is ignored.
  for (int i = 4; i <= last; ++i) num.tmc_angles(i - 1, 0) = Numor_Block_Reals[i - 1] / 1000.0f;
  num.time = num.tmc_angles(0, 0);
  num.monitor = num.tmc_angles(1, 0);
  // Time and monitor sit in the F block here, so a header-only read has them too, unlike in the
  // KA7 reader.
  if (Numor_Header_Only) return;
  if (!Read_Values(lines, Block_I, 2)) return;
  if (N_Block_Ints != num.n_pixels) {
    Set_Instrm_Data_Error(counts_error);
    return;
  }
  for (int j = 0; j < num.n_pixels; ++j) num.counts(j, 0) = static_cast<float>(Numor_Block_Ints[j]);
}

}  // namespace

void Read_Numor_KB7(const std::string& filename, Powder_Numor_Type& num) {
  Reset_Record(num);
  const std::string path(strings::Trim_Right(filename));
  Lines lines;
  if (!Load_Lines(path, lines)) {
    Set_Instrm_Data_Error(" Problems trying to read the Numor for KB7 Instrument in file " + path);
    return;
  }
  Index_Numor_Blocks(lines);
  int layout = 0;
  if (Numor_Block_Counts == Counts{1, 2, 1, 2, 2, 0, 0}) layout = 1;
  else if (Numor_Block_Counts == Counts{1, 2, 1, 1, 2, 0, 0}) layout = 2;
  else if (Numor_Block_Counts == Counts{1, 2, 1, 2, 1, 0, 0}) layout = 3;
  if (layout == 0) {
    Set_Instrm_Data_Error("This numor does not correspond with KB7 Format");
    return;
  }
  // Has to come before the assignments that follow, so that the scan type, the frame count and the
  // values of the file are what remains in the record.
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  num.n_frames = 1;
  if (!Read_Numor_Number(lines, num)) return;
  // Needs the numor read just before: 102576 gives 0.2, 102577 gives 0.1. The KL7 reader keeps its
  // detector step in the same slot.
  num.scans[1] = num.numor < 102577 ? 0.2f : 0.1f;
  std::string text(80, ' ');
  int n_chars = 0;
  if (!Read_Text_Block(lines, 1, n_chars, text)) return;
  if (n_chars >= 1) Shared_Header(text, num, false);
  if (!Read_Text_Block(lines, 2, n_chars, text)) return;
  if (n_chars >= 1) num.title = First(text, 32);
  if (!Read_Values(lines, Block_I, 1)) return;
  if (N_Block_Ints >= 1) {
    // The first layout states its pixel count in the header. The other two do not, and theirs
    // follows later from the size of the counts block.
    if (layout == 1) {
      Int(4, num.principal_angle);
      Int(5, num.n_angles);
      Int(9, num.calc_angle_type);
      Int(24, num.n_pixels);
      for (int i = 0; i < 7; ++i) Int(25 + i, num.aux_ints[i]);
    } else {
      Int(8, num.aux_ints[0]);
    }
  }
  if (!Read_Values(lines, Block_F, 1)) return;
  if (N_Block_Reals >= 1) {
    if (layout == 1) {
      Real(18, num.wavelength);
      for (int i = 0; i < 5; ++i) Real(46 + i, num.conditions[i]);
      Real(7, num.scans[0]);
    } else if (layout == 2) {
      Real(18, num.wavelength);
      for (int i = 0; i < 3; ++i) Real(46 + i, num.conditions[i]);
    } else {
      // In this layout monitor and time are ordinary header values, stored as they stand without a
      // division by 1000.
      Real(1, num.monitor);
      Real(2, num.time);
      Real(3, num.scans[0]);
      for (int i = 0; i < 3; ++i) Real(15 + i, num.conditions[i]);
      Real(18, num.wavelength);
    }
  }
  const std::string counts_error = "Problem reading Counts in Numor:" + I6(num.numor);
  if (layout == 1) {
    Read_KB7_Angles_And_Counts(lines, counts_error, num);
  } else if (layout == 2) {
    if (!Read_Values(lines, Block_I, 2)) return;
    if (N_Block_Ints >= 1) {
      // Three leading values precede the counts, so a block of 403 integers means 400 pixels, and
      // pixel j is integer j + 3 from 0. A block with three values or fewer allocates nothing.
      num.n_pixels = N_Block_Ints - 3;
      num.monitor = Int_Or_Zero(1);
      num.time = Int_Or_Zero(2) / 1000.0f;
      num.scans[0] = Int_Or_Zero(3) / 1000.0f;
      if (!Numor_Header_Only && num.n_pixels >= 1) {
        num.counts.allocate(num.n_pixels, 1);
        for (int j = 0; j < num.n_pixels; ++j) num.counts(j, 0) = static_cast<float>(Numor_Block_Ints[j + 3]);
      }
    }
  } else {
    if (!Read_Values(lines, Block_F, 2)) return;
    if (N_Block_Reals >= 1) {
      num.n_pixels = N_Block_Reals;
      if (!Numor_Header_Only) {
        num.counts.allocate(num.n_pixels, 1);
        for (int j = 0; j < num.n_pixels; ++j) num.counts(j, 0) = Numor_Block_Reals[j];
      }
    }
  }
}

void Read_Numor_KC7(const std::string& filename, Powder_Numor_Type& num) {
  Reset_Record(num);
  const std::string path(strings::Trim_Right(filename));
  Lines lines;
  if (!Load_Lines(path, lines)) {
    Set_Instrm_Data_Error(" Problems trying to read the Numor for KC7 Instrument in file " + path);
    return;
  }
  Index_Numor_Blocks(lines);
  std::string text(80, ' ');
  int n_chars = 0;
  if (!Read_Text_Block(lines, 1, n_chars, text)) return;
  // This reader recognises its files by name and not by block counts. A missing A block leaves the
  // text blank and ends here as a format error.
  if (strings::Make_Upper_Case(Chars(text, 1, 4)).find("KC7") == std::string::npos) {
    Set_Instrm_Data_Error("This numor does not correspond to KC7 Format");
    return;
  }
  if (!Read_Numor_Number(lines, num)) return;
  // Uses the text of the first A block, so it must run before the second one is read into the same
  // buffer.
  if (n_chars >= 1) Shared_Header(text, num, false);
  if (!Read_Text_Block(lines, 2, n_chars, text)) return;
  if (n_chars >= 1) {
    num.title = First(std::string(strings::Trim_Right(Chars(text, 1, 60))), 32);
    num.scan_type = std::string(strings::Trim_Right(Chars(text, 73, 80)));
  }
  if (!Read_Values(lines, Block_I, 1)) return;
  if (N_Block_Ints >= 1) {
    Int(4, num.principal_angle);
    Int(5, num.n_angles);
    Int(7, num.n_frames);
    Int(9, num.calc_angle_type);
    Int(24, num.n_pixels);
    for (int i = 0; i < 7; ++i) Int(25 + i, num.aux_ints[i]);
  }
  if (!Read_Values(lines, Block_F, 1)) return;
  if (N_Block_Reals >= 1) {
    Real(18, num.wavelength);
    for (int i = 0; i < 3; ++i) Real(36 + i, num.scans[i]);
    for (int i = 0; i < 5; ++i) Real(46 + i, num.conditions[i]);
  }
  const std::string size_error = "Problem reading Counts in Frame: 1";
  if (!Allocate_Frames(num.counts, num.n_pixels, num.n_frames, size_error) ||
      !Allocate_Frames(num.tmc_angles, num.n_angles + 3, num.n_frames, size_error))
    return;
  num.time = 0.0f;
  num.monitor = 0.0f;
  for (int k = 1; k <= num.n_frames; ++k) {
    if (!Read_Values(lines, Block_F, k + 1)) return;
    // The lower limit of 3 is not covered by the second test: an n_angles of -1 would match a
    // block of two values, while three rows are written below.
    if (N_Block_Reals < 3 || N_Block_Reals != num.n_angles + 3) {
      Set_Instrm_Data_Error("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " + Number(k) +
                            " Numor:" + I6(num.numor));
      return;
    }
    num.tmc_angles(0, k - 1) = Numor_Block_Reals[0] / 1000.0f;
    num.tmc_angles(1, k - 1) = Numor_Block_Reals[1];
    num.tmc_angles(2, k - 1) = Numor_Block_Reals[2];
    for (int i = 4; i <= num.n_angles + 3; ++i) num.tmc_angles(i - 1, k - 1) = Numor_Block_Reals[i - 1] / 1000.0f;
    num.time += num.tmc_angles(0, k - 1);
    num.monitor += num.tmc_angles(1, k - 1);
    // A header-only read stops in the first frame. Time and monitor are then those of that frame
    // and not the sum and mean of a full read.
    if (Numor_Header_Only) return;
    if (!Read_Values(lines, Block_I, k + 1)) return;
    if (N_Block_Ints != num.n_pixels) {
      Set_Instrm_Data_Error("Problem reading Counts in Frame: " + Number(k));
      return;
    }
    for (int j = 0; j < num.n_pixels; ++j) num.counts(j, k - 1) = static_cast<float>(Numor_Block_Ints[j]);
  }
  // The mean monitor of the frames; a numor without frames keeps 0.
  if (num.n_frames > 0) num.monitor /= static_cast<float>(num.n_frames);
}

void Read_Numor_KD7(const std::string& filename, Powder_Numor_Type& num) {
  Reset_Record(num);
  const std::string path(strings::Trim_Right(filename));
  Lines lines;
  if (!Load_Lines(path, lines)) {
    Set_Instrm_Data_Error(" Problems trying to read the Numor for KD7 Instrument in file " + path);
    return;
  }
  Index_Numor_Blocks(lines);
  std::string text(80, ' ');
  int n_chars = 0;
  if (!Read_Text_Block(lines, 1, n_chars, text)) return;
  if (strings::Make_Upper_Case(Chars(text, 1, 4)).find("KD7") == std::string::npos) {
    Set_Instrm_Data_Error("This numor does not correspond with KD7 Format");
    return;
  }
  // The sizes are fixed and not read from the file: nine banks of 64 cells, each bank stored as if
  // it were a frame.
  num.n_frames = 9;
  num.n_pixels = 64;
  num.counts.allocate(64, 9);
  num.tmc_angles.allocate(9, 9);
  if (!Read_Numor_Number(lines, num)) return;
  if (n_chars >= 1) Shared_Header(text, num, true);
  if (!Read_Text_Block(lines, 2, n_chars, text)) return;
  if (n_chars >= 1) {
    // The search respects case, so "Title" does not match inside "Subtitle".
    const int pt = Index_Of(text, "Title");
    const int ps = Index_Of(text, "Subtitle");
    if (pt >= 1) {
      // The piece runs from behind the word "Title" to just before "Subtitle", ps - pt - 5
      // characters. What follows its first colon is the title: "Title: Ni foil Subtitle" gives "
      // Ni foil", with the leading blank kept because just the right end is trimmed.
      std::string part(ps - pt - 5 >= 1 ? Chars(text, pt + 5, ps - 1) : std::string_view());
      const std::size_t first = part.find_first_not_of(' ');
      part = first == std::string::npos ? std::string() : part.substr(first);
      const std::size_t pc = part.find(':');
      if (pc != std::string::npos)
        num.title = First(std::string(strings::Trim_Right(std::string_view(part).substr(pc + 1))), 32);
    }
    num.scan_type = "2Theta";
  }
  if (!Read_Values(lines, Block_F, 1)) return;
  if (N_Block_Reals >= 1) {
    Real(1, num.monitor);
    Real(2, num.time);
    Real(5, num.wavelength);
    Real(12, num.scans[0]);
    // The columns of tmc_angles are not frames here: column 0 has time, monitor and value 11 in
    // its first rows.
    num.tmc_angles(0, 0) = Real_Or_Zero(2);
    num.tmc_angles(1, 0) = Real_Or_Zero(1);
    num.tmc_angles(2, 0) = Real_Or_Zero(11);
    // The nine bank angles (values 31 to 39) are kept in the second column.
    for (int i = 0; i < 9; ++i) num.tmc_angles(i, 1) = Real_Or_Zero(31 + i);
  }
  if (!Read_Values(lines, Block_F, 2)) return;
  if (N_Block_Reals >= 1) {
    // The file order is reversed: value 1 goes to the last of the three conditions and value 3 to
    // the first.
    Real(1, num.conditions[2]);
    Real(2, num.conditions[1]);
    Real(3, num.conditions[0]);
  }
  if (Numor_Header_Only) return;
  for (int bank = 1; bank <= 9; ++bank) {
    if (!Read_Values(lines, Block_I, bank)) return;
    if (N_Block_Ints != 64) {
      Set_Instrm_Data_Error("Problem reading Counts for Detector " + Number(bank) + " for KD7 Instrument");
      return;
    }
    for (int i = 0; i < 64; ++i) num.counts(i, bank - 1) = static_cast<float>(Numor_Block_Ints[i]);
  }
}

void Read_Numor_KL7(const std::string& filename, Powder_Numor_Type& num) {
  Reset_Record(num);
  const std::string path(strings::Trim_Right(filename));
  Lines lines;
  if (!Load_Lines(path, lines)) {
    Set_Instrm_Data_Error(" Problems trying to read the numor for KL7 Instrument in file " + path);
    return;
  }
  Index_Numor_Blocks(lines);
  if (Numor_Block_Counts != Counts{1, 2, 1, 6, 0, 1, 0}) {
    Set_Instrm_Data_Error("This numor: " + path + " does not correspond with KL7 Format");
    return;
  }
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  num.n_frames = 1;
  if (!Read_Numor_Number(lines, num)) return;
  std::string text(1024, ' ');
  int n_chars = 0;
  if (!Read_Text_Block(lines, 1, n_chars, text)) return;
  if (n_chars >= 1) Shared_Header(text, num, false);
  if (!Read_Text_Block(lines, 2, n_chars, text)) return;
  if (n_chars >= 1) {
    const int pt = Index_Of(text, "Title :");
    const int pl = Index_Of(text, "Local");
    // "Title :" has seven characters, so the title starts at pt + 7; it ends at pl - 2, leaving
    // out the character before "Local". That is pl - pt - 8 characters: pt = 1 and pl = 20 give
    // characters 8 to 18, eleven in all.
    if (pt >= 1) num.title = pl - pt - 8 >= 1 ? First(Chars(text, pt + 7, pl - 2), 32) : std::string();
    const int ps = Index_Of(text, "SAMPLE             :");
    const int pe = Index_Of(text, "Experimentalist");
    if (ps >= 1) {
      const std::string sample =
          pe - ps - 21 >= 1 ? std::string(strings::Trim_Right(Chars(text, ps + 20, pe - 2))) : std::string();
      // Sample and title share the 32 characters: "Ni" and "run 5" give "Ni--run 5", and a long
      // sample name pushes the title out.
      num.title = First(sample + "--" + std::string(strings::Trim_Right(num.title)), 32);
    }
  }
  if (!Read_Values(lines, Block_F, 1)) return;
  if (N_Block_Reals >= 1) Real(4, num.wavelength);
  if (!Read_Values(lines, Block_F, 5)) return;
  if (N_Block_Reals >= 1) {
    Real(51, num.monitor);
    Real(52, num.time);
  }
  if (!Read_Values(lines, Block_F, 6)) return;
  if (N_Block_Reals >= 1) {
    for (int i = 0; i < 3; ++i) Real(2 + i, num.conditions[i]);
    Real(5, num.scans[0]);
  }
  if (Numor_Header_Only) return;
  if (!Read_Values(lines, Block_J, 1)) return;
  // The cell count is known from the J block alone, so a header-only read gives neither n_pixels
  // nor the step. 1600 cells make a step of 0.1.
  num.n_pixels = N_Block_Ints;
  // The detector's 160 degrees over its cells; no cells, no step.
  num.scans[1] = num.n_pixels >= 1 ? 160.0f / static_cast<float>(num.n_pixels) : 0.0f;
  if (num.n_pixels >= 1) {
    num.counts.allocate(num.n_pixels, 1);
    for (int j = 0; j < num.n_pixels; ++j) num.counts(j, 0) = static_cast<float>(Numor_Block_Ints[j]);
  }
}

void Read_Powder_Numor(const std::string& filename, const std::string& instrument, Powder_Numor_Type& num,
                       const bool* header_only) {
  num = Powder_Numor_Type{};
  Reset_Instrm_Data_Error();
  if (strings::Len_Trim(filename) == 0 || strings::Len_Trim(instrument) == 0) return;
  // Takes four characters and then trims, so "ka7" and "KA7 " both select KA7, while "KA7B"
  // matches no reader.
  const std::string code(strings::Trim_Right(
      strings::Make_Upper_Case(std::string_view(instrument).substr(0, std::min<std::size_t>(4, instrument.size())))));
  const std::string path(strings::Trim_Right(filename));
  // The file's own name: after the last separator of either kind.
  if (system::Path_File_Name(path).find(".Z") != std::string_view::npos) {
    Set_Instrm_Data_Error(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  const bool header = header_only != nullptr && *header_only;
  // The readers take no argument for this and look at the shared flag. Code that calls a reader
  // directly has to set and clear it itself.
  if (header) Numor_Header_Only = true;
  if (code == "KA7") Read_Numor_KA7(path, num);
  else if (code == "KB7") Read_Numor_KB7(path, num);
  else if (code == "KC7") Read_Numor_KC7(path, num);
  else if (code == "KD7") Read_Numor_KD7(path, num);
  else if (code == "KL7") Read_Numor_KL7(path, num);
  else
    Set_Instrm_Data_Error(" Not Implemented for the Powder Instrument name: " +
                          std::string(strings::Trim_Right(instrument)));
  // Cleared after success and failure alike, since errors return through here; otherwise the next
  // read would silently lack its counts.
  Numor_Header_Only = false;
}

}  // namespace quellix::instrument
