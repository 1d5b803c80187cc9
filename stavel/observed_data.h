// The observed data of a fitting run: the observed pattern (or the observed streaks joined into
// one pattern), its background, the background patterns of other phases with their
// reflections, and the copy of a refined control file over the original.
#pragma once

#include <string>
#include <vector>

#include "patterns/diffraction_pattern.h"
#include "system/one_based.h"

namespace stavel {

using quellix::patterns::Diffraction_Pattern;

struct Observed_Data {
  Diffraction_Pattern exp_pattern;                            // the observed pattern; with streaks their concatenation
  quellix::Slot_Vector<Diffraction_Pattern> streak_patterns;  // streaks 1..n, one per streak file
  // Background-pattern intensities: bgr_int(i, b) is observed point i of pattern b (both from 1);
  // bgr_int.n1 is the number of points, bgr_int.n2 the number of patterns.
  quellix::Table2<float> bgr_int;
  // Reflections of the background patterns with an hkl file (reflection r of pattern b, 1-based).
  quellix::Slot_Vector<int> bgr_n_refl;
  struct Reflection {
    int h = 0, k = 0, l = 0;
    float two_theta = 0;
  };
  quellix::Slot_Vector<std::vector<Reflection>> bgr_refl;  // [b][r - 1]
};

extern Observed_Data Observed;

// Clears the observed data.
void Reset_Observed_Data();

// Reads the observed pattern or streaks named in the EXPERIMENTAL section, the interpolated
// background and the background patterns; takes the powder range from the pattern when none
// was given. An unreadable file is named with the pattern module's message and ends the read
// with false.
bool Read_Observed_Data();

// The streak patterns 1..n joined into one pattern: npts[i] is the first point of streak i
// in it, npts[n + 1] the total; dl[i] the step of streak i.
void Merge_Patterns(const quellix::Slot_Vector<Diffraction_Pattern>& streaks, Diffraction_Pattern& joined,
                    quellix::Slot_Vector<int>& npts, quellix::Slot_Vector<double>& dl);

// The joined pattern cut back into n streak patterns (x, y, calculated intensity and background).
void Split_Patterns(const Diffraction_Pattern& joined, quellix::Slot_Vector<Diffraction_Pattern>& streaks,
                    const quellix::Slot_Vector<int>& npts, int n);

// The background patterns and their reflection files into Observed (the intensity table sized
// to the observed pattern first); false with a message naming the file that cannot be read.
bool Read_Background_Patterns();

// Copies name + "_new.flts" over name + ".flts" line by line; false when either cannot be opened.
bool Replace_Control_File(const std::string& name);

}  // namespace stavel
