// Single-crystal numor readers.
#include "instrument/sxtal_numors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "instrument/numor_blocks.h"
#include "instrument/powder_numors.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/paths.h"

namespace quellix::instrument {

namespace {

using Lines = std::vector<std::string>;

// Reads single-crystal numor files into an SXTAL_Numor_Type, from text lines to header fields and
// per-frame arrays. Lines are indexed into blocks, Read_Values and Read_Text decode one block at a
// time, and Real and Int pick from the shared value buffers, so a block's values must be used
// before the next read. KE7, KF7 and KH7 load the whole file through Read_Whole_File, while KJ7
// keeps one stream open and seeks to the selected frames. Failures are reported through
// Err_Instrm_Data, which the readers reset on entry.
std::string_view Chars(std::string_view text, int c1, int c2) {
  if (static_cast<std::size_t>(c1) > text.size()) return {};
  const std::size_t end = std::min(static_cast<std::size_t>(c2), text.size());
  return text.substr(c1 - 1, end - (c1 - 1));
}

// Block j of a value type; false when a block reader failed (its error kept).
bool Read_Values(const Lines& lines, int type, int j) {
  int start = 0, end = 0;
  N_Block_Reals = N_Block_Ints = 0;
  Numor_Block_Reals.clear();
  Numor_Block_Ints.clear();
  // An absent block is no failure: both counts stay at 0 and the result is true, so callers test
  // the counts. The buffers are cleared first so that values of an earlier block cannot pass for
  // this one.
  if (!Numor_Block_Lines(type, j, start, end)) return true;
  if (type == Block_F) Read_F_Block(lines, start, end);
  else Read_I_Block(lines, start, end);
  return !Err_Instrm_Data;
}

bool Read_Text(const Lines& lines, int j, int& n_chars, std::string& text) {
  int start = 0, end = 0;
  n_chars = 0;
  // Eighty blanks let the caller cut fixed columns even when the block is absent.
  text.assign(80, ' ');
  if (!Numor_Block_Lines(Block_A, j, start, end)) return true;
  Read_A_Block(lines, start, end, n_chars, text);
  return !Err_Instrm_Data;
}

// Takes a 1-based position in the last real block; past its end the result is 0, so a short block
// leaves the remaining header fields at 0.
float Real(int i) {
  return i <= N_Block_Reals && i <= static_cast<int>(Numor_Block_Reals.size()) ? Numor_Block_Reals[i - 1] : 0.0f;
}
int Int(int i) {
  return i <= N_Block_Ints && i <= static_cast<int>(Numor_Block_Ints.size()) ? Numor_Block_Ints[i - 1] : 0;
}

// What sets one instrument apart in Read_Header: the code to look for, the error when it is
// missing, whether integer 2 of the header must equal 2, and whether an empty scan type becomes
// q-scan.
struct Member {
  const char* code;
  const char* format_error;
  bool point_detector_check;
  bool blank_scan_is_q;
};

// The header steps; false with the error set (a block that fails ends the reading with its error).
bool Read_Header(const Lines& lines, const Member& m, SXTAL_Numor_Type& num) {
  std::string text;
  int n_chars = 0;
  if (!Read_Text(lines, 1, n_chars, text)) return false;
  // The code may stand anywhere in the first four columns. An absent text block leaves blanks here
  // and so ends with the format error too.
  if (strings::Make_Upper_Case(Chars(text, 1, 4)).find(m.code) == std::string::npos) {
    Set_Instrm_Data_Error(m.format_error);
    return false;
  }
  int start = 0, end = 0, third = 0;
  if (Numor_Block_Lines(Block_R, 1, start, end)) {
    Read_R_Block(lines, start, end, num.numor, third);
    if (Err_Instrm_Data) return false;
  }
  if (n_chars >= 1) {
    num.instrument = std::string(strings::Trim_Right(Chars(text, 1, 4)));
    std::string header(Chars(text, 5, 14));
    header.resize(10, ' ');
    num.header = std::string(strings::Trim_Right(header + "   " + std::string(Chars(text, 15, 32))));
  }
  if (!Read_Text(lines, 2, n_chars, text)) return false;
  if (n_chars >= 1) {
    // The second trim is needed because the cut at 32 characters can leave new blanks at the end.
    num.title = std::string(strings::Trim_Right(std::string(strings::Trim_Right(Chars(text, 1, 60))).substr(0, 32)));
    num.scan_type = std::string(strings::Trim_Right(Chars(text, 73, 80)));
    const std::size_t first = num.scan_type.find_first_not_of(' ');
    num.scan_type = first == std::string::npos ? std::string() : num.scan_type.substr(first);
    if (m.blank_scan_is_q && num.scan_type.empty()) num.scan_type = "q-scan";
  }
  if (!Read_Values(lines, Block_I, 1)) return false;
  if (N_Block_Ints >= 1) {
    if (m.point_detector_check && Int(2) != 2) {
      Set_Instrm_Data_Error(std::string("This numor was made using Point detector in the ") + m.code + " Instrument");
      return false;
    }
    num.principal_angle = Int(4);
    num.n_angles = Int(5);
    num.n_frames = Int(7);
    num.calc_angle_type = Int(9);
    num.n_pixels = Int(24);
    for (int i = 0; i < 7; ++i) num.aux_ints[i] = Int(25 + i);
  }
  if (!Read_Values(lines, Block_F, 1)) return false;
  if (N_Block_Reals >= 1) {
    for (int i = 0; i < 3; ++i) num.hkl_min[i] = Real(1 + i);
    for (int i = 0; i < 5; ++i) num.angles[i] = Real(4 + i);
    // Nine values in row order: i = 5 puts value 14 in ub[1][2].
    for (int i = 0; i < 9; ++i) num.ub[i / 3][i % 3] = Real(9 + i);
    num.wavelength = Real(18);
    for (int i = 0; i < 3; ++i) num.hkl_max[i] = Real(22 + i);
    for (int i = 0; i < 3; ++i) num.delta_hkl[i] = Real(25 + i);
    num.aux_real = Real(30);
    for (int i = 0; i < 3; ++i) num.scans[i] = Real(36 + i);
    num.preset = Real(39);
    num.coupling_factor = Real(43);
    for (int i = 0; i < 5; ++i) num.conditions[i] = Real(46 + i);
  }
  return true;
}

std::string Frame_Error(int frame, int numor) {
  char text[32];
  std::snprintf(text, sizeof text, "%6d", numor);
  return "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " + std::to_string(frame) +
         ", Numor:" + text;
}

// Column `column` of tmc_angles from the last F block (its first v values, at most the rows).
void Store_Frame_Reals(SXTAL_Numor_Type& num, int column) {
  // Value 1 and those from 4 on are divided by 1000, the monitor and total counts are not: 5000,
  // 1200, 300, 15500 become 5, 1200, 300, 15.5. The limit on v keeps a block longer than the
  // column inside the array.
  const int v = std::min(N_Block_Reals, num.tmc_angles.rows);
  for (int r = 1; r <= v; ++r) {
    const float value = Numor_Block_Reals[r - 1];
    num.tmc_angles(r - 1, column) = (r == 2 || r == 3) ? value : value / 1000.0f;
  }
}

// Needs exactly n_pixels counts, so an absent block fails too unless n_pixels is 0.
bool Store_Frame_Counts(SXTAL_Numor_Type& num, int column, int frame) {
  if (N_Block_Ints != num.n_pixels) {
    Set_Instrm_Data_Error("Problem reading Counts in the Frame: " + std::to_string(frame));
    return false;
  }
  for (int j = 0; j < num.n_pixels; ++j) num.counts(j, column) = static_cast<float>(Numor_Block_Ints[j]);
  return true;
}

bool Allocate_Frames(SXTAL_Numor_Type& num, int columns) {
  // The size is multiplied in long long and checked before anything is released, so a refused
  // header leaves the arrays of num as they were. One angle and 1000 pixels over 50 columns need
  // (4 + 1000) * 50 = 50200 cells.
  const long long rows_t = std::max(num.n_angles + 3, 0), rows_c = std::max(num.n_pixels, 0);
  if ((rows_t + rows_c) * std::max(columns, 0) > Max_Numor_Array_Cells) {
    Set_Instrm_Data_Error("Problem reading Counts in the Frame: 1");
    return false;
  }
  num.tmc_angles.release();
  num.counts.release();
  if (rows_t > 0 && columns > 0) num.tmc_angles.allocate(static_cast<int>(rows_t), columns);
  if (rows_c > 0 && columns > 0) num.counts.allocate(static_cast<int>(rows_c), columns);
  return true;
}

// A file that cannot be opened and an empty one both give false. Lines lose a trailing carriage
// return and everything past column 80.
bool Load_Lines(const std::string& file_name, Lines& lines) {
  lines.clear();
  std::ifstream in(system::Native_Path(file_name));
  std::string line;
  while (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 80) line.resize(80);
    lines.push_back(line);
  }
  return !lines.empty();
}

// KE7, KF7 and KH7: the whole file, every frame.
void Read_Whole_File(const std::string& file_name, SXTAL_Numor_Type& num, const Member& m, bool strict_frames) {
  Init_SXTAL_Numor(num);
  Reset_Instrm_Data_Error();
  Lines lines;
  if (!Load_Lines(file_name, lines)) {
    Set_Instrm_Data_Error(std::string(" Problems trying to read the Numor for ") + m.code + " Instrument in file " +
                          std::string(strings::Trim_Right(file_name)));
    return;
  }
  Index_Numor_Blocks(lines);
  if (!Read_Header(lines, m, num) || Numor_Header_Only) return;
  if (!Allocate_Frames(num, num.n_frames)) return;
  bool q_scan = false;
  for (int k = 1; k <= num.n_frames; ++k) {
    // Block 1 of each value type belongs to the header, so frame k is in block k + 1.
    if (!Read_Values(lines, Block_F, k + 1)) return;
    const int v = N_Block_Reals;
    // With strict_frames the block must hold n_angles + 3 values. Otherwise an absent block passes
    // and its column is not filled, while 1 to 3 values, which include no angle, are an error.
    if (strict_frames ? v != num.n_angles + 3 : (v >= 1 && v <= 3)) {
      Set_Instrm_Data_Error(Frame_Error(k, num.numor));
      return;
    }
    if (v >= 1) Store_Frame_Reals(num, k - 1);
    // Six values mean at least three angles; one such frame is enough to replace the header's scan
    // type after the loop.
    if (!strict_frames && v >= 6) q_scan = true;
    if (!Read_Values(lines, Block_I, k + 1)) return;
    if (!Store_Frame_Counts(num, k - 1, k)) return;
  }
  if (q_scan) num.scan_type = "q-scan";
}

// The file the KJ7 reader keeps open, and where it stands.
struct Open_Numor {
  std::string name;
  std::ifstream in;
  int frame = 1;                            // the frame whose first line comes next
  std::vector<std::streampos> frame_start;  // byte offset of each frame start met so far
};
Open_Numor& KJ7_File() {
  static Open_Numor file;
  return file;
}

bool Next_Line(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 80) line.resize(80);
  return true;
}

}  // namespace

// No detector check, and frames without a real block are accepted.
void Read_Numor_KE7(const std::string& file_name, SXTAL_Numor_Type& num) {
  Read_Whole_File(file_name, num, {"KE7", "This numor does not correspond with KE7 Format", false, true}, false);
}

void Read_Numor_KF7(const std::string& file_name, SXTAL_Numor_Type& num) {
  Read_Whole_File(file_name, num, {"KF7", "This numor does not correspond with KF7 Format", true, true}, false);
}

// Adds to the KF7 rules that each frame must have n_angles + 3 reals.
void Read_Numor_KH7(const std::string& file_name, SXTAL_Numor_Type& num) {
  Read_Whole_File(file_name, num, {"KH7", "This numor does not correspond with KH7 Format", true, true}, true);
}

// Clearing the name makes the next KJ7 read fail its same-file test and open again; the frame
// starts belong to the closed file and must go with it.
void Close_Numor_KJ7() {
  Open_Numor& f = KJ7_File();
  if (f.in.is_open()) f.in.close();
  f.name.clear();
  f.frame_start.clear();
  f.frame = 1;
}

namespace {

// Opens the numor's file (f) and reads its header into num: the lines before the first frame
// marker, a frame being the lines from one marker to the next. False when it cannot.
bool Open_Numor_KJ7(const std::string& name, const std::string& path, Open_Numor& f, SXTAL_Numor_Type& num) {
  Close_Numor_KJ7();
  Init_SXTAL_Numor(num);
  f.in.open(path);
  if (!f.in) {
    Set_Instrm_Data_Error(" The file " + name + " does not exist.");
    return false;
  }
  // The header: the lines before the first frame marker; a frame: from one marker to the next.
  Lines header;
  std::string line;
  bool marker = false;
  while (Next_Line(f.in, line)) {
    if (line.compare(0, 10, std::string(10, 'S')) == 0) {
      marker = true;
      break;
    }
    header.push_back(line);
  }
  if (header.empty()) {
    Set_Instrm_Data_Error(" " + name + " has no header.");
    Close_Numor_KJ7();
    return false;
  }
  // Counts the marker line itself: a marker and 20 lines before the next one give 21. This length
  // of the first frame is then used for all the others.
  int frame_lines = 1;
  if (marker) {
    while (Next_Line(f.in, line)) {
      if (line.compare(0, 10, std::string(10, 'S')) == 0) break;
      ++frame_lines;
    }
  }
  if (frame_lines == 1) {
    Set_Instrm_Data_Error(" " + name + " has no frame.");
    Close_Numor_KJ7();
    return false;
  }
  // The count may have run into the end of the file, and without clear() the seek and the reads
  // would fail. Rereading the header lines puts the stream back at the first marker, whose offset
  // becomes frame_start[0].
  f.in.clear();
  f.in.seekg(0);
  for (std::size_t k = 0; k < header.size(); ++k) Next_Line(f.in, line);
  f.frame_start.assign(1, f.in.tellg());
  f.frame = 1;
  Index_Numor_Blocks(header);
  if (!Read_Header(header, {"KJ7", "This numor does not match with KJ7 Format", false, false}, num)) {
    Close_Numor_KJ7();
    return false;
  }
  // The name is recorded once the header is read.
  num.file_name = name;
  num.header_lines = static_cast<int>(header.size());
  num.frame_lines = frame_lines;
  f.name = name;
  return true;
}

}  // namespace

void Read_Numor_KJ7(const std::string& file_name, SXTAL_Numor_Type& num, const std::vector<int>* frames) {
  Reset_Instrm_Data_Error();
  const std::string name(strings::Trim_Right(file_name));
  const std::string path = system::Native_Path(name);
  {
    // A missing file is reported before the held file or num is touched, so both stay usable.
    std::ifstream probe(path);
    if (!probe) {
      Set_Instrm_Data_Error(" The file " + name + " does not exist.");
      return;
    }
  }
  Open_Numor& f = KJ7_File();
  // The open file is not enough: num must carry its header too, so a fresh record for the same
  // file goes through Open_Numor_KJ7 again.
  const bool same =
      strings::Trim_Right(num.file_name) == name && f.name == name && f.in.is_open() && num.frame_lines > 0;
  if (!same && !Open_Numor_KJ7(name, path, f, num)) return;
  if (Numor_Header_Only) return;
  num.selected_frames.clear();
  if (frames != nullptr) {
    // Order and duplicates are kept: with 5 frames, {3, 9, 3, 1} selects 3, 3, 1 and asks for
    // three columns.
    for (int fr : *frames)
      if (fr >= 1 && fr <= num.n_frames) num.selected_frames.push_back(fr);
    if (num.selected_frames.empty()) {
      Set_Instrm_Data_Error(" Invalid frames selection.");
      return;
    }
  } else {
    for (int fr = 1; fr <= num.n_frames; ++fr) num.selected_frames.push_back(fr);
  }
  const int m = static_cast<int>(num.selected_frames.size());
  if (!Allocate_Frames(num, m) || m == 0) return;
  const int lines_per_frame = num.frame_lines;
  Lines frame_lines;
  std::string line;
  for (int i = 0; i < m; ++i) {
    const int fr = num.selected_frames[i];
    // Back to a frame start met before, or on line by line to the frame asked for.
    f.in.clear();
    // frame_start holds frames 1 up to its size without gaps. With four starts known, frame 2 is a
    // seek to frame_start[1]; frame 6 skips the seek and is reached by reading on.
    if (fr < f.frame || fr - 1 < static_cast<int>(f.frame_start.size())) {
      const int known = std::min(fr, static_cast<int>(f.frame_start.size()));
      f.in.seekg(f.frame_start[known - 1]);
      f.frame = known;
    }
    while (f.frame < fr) {
      for (int k = 0; k < lines_per_frame; ++k) {
        if (!Next_Line(f.in, line)) {
          Set_Instrm_Data_Error(Frame_Error(fr, num.numor));
          return;
        }
      }
      ++f.frame;
      if (static_cast<int>(f.frame_start.size()) < f.frame) f.frame_start.push_back(f.in.tellg());
    }
    frame_lines.clear();
    for (int k = 0; k < lines_per_frame && Next_Line(f.in, line); ++k) frame_lines.push_back(line);
    // Set before the checks below, so that the recorded position matches the stream even when the
    // frame is refused.
    f.frame = fr + 1;
    if (static_cast<int>(f.frame_start.size()) < f.frame) f.frame_start.push_back(f.in.tellg());
    Index_Numor_Blocks(frame_lines);
    // The index now covers this frame alone, so its blocks are number 1.
    if (!Read_Values(frame_lines, Block_F, 1)) return;
    if (N_Block_Reals != num.n_angles + 3) {
      Set_Instrm_Data_Error(Frame_Error(fr, num.numor));
      return;
    }
    Store_Frame_Reals(num, i);
    if (!Read_Values(frame_lines, Block_I, 1)) return;
    if (!Store_Frame_Counts(num, i, fr)) return;
  }
}

void Read_SXTAL_Numor(const std::string& filename, const std::string& instrument, SXTAL_Numor_Type& num,
                      const bool* header_only, const std::vector<int>* frames) {
  Reset_Instrm_Data_Error();
  // A blank file or instrument name ends the call quietly, with num untouched.
  if (strings::Len_Trim(filename) == 0 || strings::Len_Trim(instrument) == 0) return;
  const std::string code(strings::Trim_Right(
      strings::Make_Upper_Case(std::string_view(instrument).substr(0, std::min<std::size_t>(4, instrument.size())))));
  const std::string path(strings::Trim_Right(filename));
  if (system::Path_File_Name(path).find(".Z") != std::string_view::npos) {
    Set_Instrm_Data_Error(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  const bool header = header_only != nullptr && *header_only;
  // The readers take the choice from this shared flag. It is set after the early returns and
  // cleared at the end, so it does not carry over to the next call.
  if (header) Numor_Header_Only = true;
  if (code == "KE7") Read_Numor_KE7(path, num);
  else if (code == "KF7") Read_Numor_KF7(path, num);
  else if (code == "KH7") Read_Numor_KH7(path, num);
  else if (code == "KJ7") Read_Numor_KJ7(path, num, frames);
  else
    Set_Instrm_Data_Error(" Not Implemented for the SXTAL Instrument name: " +
                          std::string(strings::Trim_Right(instrument)));
  Numor_Header_Only = false;
}

}  // namespace quellix::instrument
