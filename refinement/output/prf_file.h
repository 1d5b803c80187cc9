// The profile file of a pattern for the plotter (.prf, the tab-separated layouts of Prf 3 and
// -3): observed, calculated, difference and background profiles, the reflections of every phase
// with their tick rows, the propagation vectors and the excluded regions.
#pragma once

#include <string>

namespace tarnvale {

// The title line of the plot files of pattern n: the run title (from its fifth character when it
// begins with "COMM"), two blanks, the cell of the first phase that contributes to pattern n (phase
// 1 when none does) as refined in that pattern, its space group and the temperature of pattern 1.
std::string Plot_File_Title(int n);

// Reflection position j of pattern n as the plot files give it: where the profile places its
// peak (Reflection_Peak_Position).
double Plot_Reflection_Position(int j, int n);

// Writes the profile file of pattern n to unit 17: q reflection lines, r the number of
// propagation vectors of all phases (0: no vector lines), Bmin the smallest background and Imax
// the largest intensity. Prf -3 with more reflections than points becomes 3 in the model.
// A non-finite Imax writes nothing and is reported on the screen.
void Write_PRF_File(int n, int q, int r, float Bmin, float Imax);

}  // namespace tarnvale
