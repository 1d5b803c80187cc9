// Numor file blocks: the marker lines, the block index and the seven block readers.
//
// A numor file is a series of blocks, each opened by a marker line whose first ten characters
// are ten times one upper-case letter (R, A, S, F, I, J, V), followed (except for V) by a count
// line of ten I8 fields, t free-text lines and the data lines of its type: F holds reals in five
// 16-character fields, I integers in ten of 8, J integers in eight of 10, A text of c characters.
// A block runs to the line before the next marker of any type, or to the file's last line.
//
// Line numbers are those of the file, from 1 (line k is lines[k - 1]); 0 means "no line".
// Every reader overwrites the module arrays below; a caller copies what it needs before the
// next block read. Failures go to Err_Instrm_Data / Err_Instrm_Data_Mess; every reader lowers
// the flag on entry (the message of an earlier failure stays), so test it right after the call.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quellix::instrument {

// Block types, numbered in this order everywhere in the module.
enum Numor_Block_Type : int { Block_R = 0, Block_A, Block_S, Block_F, Block_I, Block_J, Block_V };
inline constexpr int N_Numor_Block_Types = 7;

// Length every numor line is cut or padded to.
inline constexpr int Numor_Line_Length = 80;

// Start and end lines of the blocks of each type: (type, j) for the j-th block from 0.
struct Numor_Block_Index_Type {
  int max_blocks = 0;      // largest of the seven counts; 0 when the index is not allocated
  std::vector<int> lines;  // (type, j, 0 = start / 1 = end), type fastest

  bool allocated() const { return max_blocks > 0; }
  int start(int type, int j) const { return lines[type + N_Numor_Block_Types * (j + max_blocks * 0)]; }
  int end(int type, int j) const { return lines[type + N_Numor_Block_Types * (j + max_blocks * 1)]; }
  int& start(int type, int j) { return lines[type + N_Numor_Block_Types * (j + max_blocks * 0)]; }
  int& end(int type, int j) { return lines[type + N_Numor_Block_Types * (j + max_blocks * 1)]; }
};

// ---- results of the last call (one copy for the module)

inline std::array<int, N_Numor_Block_Types> Numor_Block_Counts{};
inline Numor_Block_Index_Type Numor_Block_Index;
inline std::vector<std::string> Numor_Block_Text;  // free-text lines of the last block, 80 characters each
inline int N_Block_Text = 0;
inline std::vector<int> Numor_Block_Ints;  // the integers of the last I or J block
inline int N_Block_Ints = 0;
inline std::vector<float> Numor_Block_Reals;  // the reals of the last F block
inline int N_Block_Reals = 0;

// The type of a marker line, or -1 when the line is no marker.
int Numor_Marker_Type(const std::string& line);

// Counts the marker lines of each type among the first n_lines lines.
void Count_Numor_Blocks(const std::vector<std::string>& lines, int n_lines);
// Builds Numor_Block_Index from Numor_Block_Counts of the same lines; no index when every count is 0.
void Locate_Numor_Blocks(const std::vector<std::string>& lines, int n_lines);

// Counts and locates the blocks of all the lines.
void Index_Numor_Blocks(const std::vector<std::string>& lines);
// First and last line of block j (from 1) of a type in the index; false when the file has no such
// block (start and end then 0).
bool Numor_Block_Lines(int type, int j, int& start, int& end);
// The readers take the block's marker line n_start and its last line n_end.
void Read_R_Block(const std::vector<std::string>& lines, int n_start, int n_end, int& numor_number, int& third_value);
// `text` keeps its length (the declared length of the caller's text).
void Read_A_Block(const std::vector<std::string>& lines, int n_start, int n_end, int& n_chars, std::string& text);
void Read_S_Block(const std::vector<std::string>& lines, int n_start, int n_end, int& s_value_1, int& s_value_2,
                  int& s_value_3, int& s_value_4, int& s_value_6);
void Read_F_Block(const std::vector<std::string>& lines, int n_start, int n_end);
void Read_I_Block(const std::vector<std::string>& lines, int n_start, int n_end);
void Read_J_Block(const std::vector<std::string>& lines, int n_start, int n_end);
// Text lines n_start + 1 to n_end (N_Block_Text = n_end - n_start).
void Read_V_Block(const std::vector<std::string>& lines, int n_start, int n_end);

}  // namespace quellix::instrument
