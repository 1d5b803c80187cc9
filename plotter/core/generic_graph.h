// The generic graph: x-y curves, scatter plots, histograms, polar plots and pie charts that are
// not diffraction patterns, read from a generic data file (.gdf) or from the results file of a
// sequential refinement (.seq), and drawn by the generic-graphs window.
//
// Per-plot fields are 1-based (slot 0 unused). The value arrays are tables of points by plots,
// both from 1: point k of plot i is X(k, i) etc., the points of a plot a contiguous column.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/one_based.h"

namespace vistrell {

inline constexpr int Max_Generic_Plots = 40;

struct Generic_Graph_Type {
  int Window_Id = 0;
  std::string Plot_Type = "polyl";  // "polyl", "scatt", "histo", "polar", "piech"
  quellix::Slots<bool, Max_Generic_Plots> Show_Legend{}, Error_Bars{}, Markers{}, Scatter{};
  quellix::Slots<std::string, Max_Generic_Plots> Plot_Name;  // 40 each; slice labels of a pie
  int N_Plots = 0;                                           // 0: nothing loaded, the window shows its welcome text
  quellix::Slots<int, Max_Generic_Plots> N_Points{};
  std::string Title, Legend_X, Legend_Y;                    // 132 each
  std::string File_Name;                                    // 255
  quellix::Table2<float> X_Values, Y_Values, Sigma_Values;  // points x plots

  // The first extent of the value arrays: the points each plot has room for.
  int Max_Points() const { return X_Values.n1; }
  float& X(int k, int i) { return X_Values(k, i); }
  float& Y(int k, int i) { return Y_Values(k, i); }
  float& Sigma(int k, int i) { return Sigma_Values(k, i); }
  float X(int k, int i) const { return X_Values(k, i); }
  float Y(int k, int i) const { return Y_Values(k, i); }
  float Sigma(int k, int i) const { return Sigma_Values(k, i); }
  // The three arrays released and made points by plots, all zero.
  void Allocate(int points, int plots);
  // True when N_Plots and N_Points fit the arrays, so that the record can be drawn.
  bool Drawable() const;
};

// The one generic graph of the program.
Generic_Graph_Type& Generic_Graph();
// Plot type "polyl", no flags, blank names and titles, no file, no plots and no points.
void Reset_Generic_Graph();

// Reading state shared by the two readers: the lines of the file being read (cut to 132
// characters), the whole text of the lines that were cut (by 1-based line number: a name kept
// from a line, such as a file name, is not cut) and the first and last lines (1-based) of the
// plot blocks of a .gdf file.
struct Generic_Reading_State {
  std::vector<std::string> File_Lines;
  std::map<int, std::string> Whole_Long_Lines;
  int N_Lines = 0;
  quellix::Slots<std::pair<int, int>, Max_Generic_Plots> Block_Table{};
};
Generic_Reading_State& Generic_Reading();

// Reads the lines of a file into Generic_Reading() (N_Lines 0 for a missing or empty file).
void Load_Generic_Lines(std::string_view file_name);

// The whole text of loaded line l (1-based), uncut.
const std::string& Whole_Generic_Line(int l);

// The first line (1-based) of first..last of the loaded lines that holds the keyword, ignoring
// case and skipping blank and comment ("!") lines, with the text after the word that holds it
// in text; 0 (text blank) when none does.
int Generic_Keyword_Line(int first, int last, std::string_view keyword, std::string& text);

// Reads the .gdf file into Generic_Graph(). status 0 on success; 1 after an error box. A failed
// read leaves N_Plots 0, so that the window draws nothing half-read. Does not store the name.
void Read_Generic_Data_File(std::string_view file_name, int& status);

}  // namespace vistrell
