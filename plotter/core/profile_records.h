// Record-level operations on loaded profiles: copies, resets, exchanges, ordering and resizing.
#pragma once

#include <cstddef>
#include <vector>

#include "plotter_state.h"
#include "system/one_based.h"

namespace vistrell {

// Target becomes an independent copy of source (arrays allocated exactly where the source's are).
void Copy_Diffraction_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& target);
void Copy_Prf_Profile(const Profile_PRF_Type& source, Profile_PRF_Type& target);

// Blanks the title and scattering variable, zeroes the point count, ranges and instrument
// constants and frees x, y, calc, sigma and background; legends, flags, status and the
// contributions array stay.
void Clear_Diffraction_Pattern(Diffraction_Pattern& pattern);
// Resets the profile record and frees all its arrays.
void Clear_Prf_Profile(Profile_PRF_Type& profile);

// Exchange the contents of two records.
void Swap_Diffraction_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b);
void Swap_Prf_Profiles(Profile_PRF_Type& a, Profile_PRF_Type& b);

// Reorders profiles 1..nperfiles by keys (keys[i] of profile i, 1-based): mode 1 ascending,
// 2 descending, stable; any other mode does nothing. The keys are reordered with them, and so
// are the per-profile flags and totals of the state, which belong to their profile.
void Sort_Loaded_Profiles(int mode, quellix::Slot_Vector<float>& keys);

// The standard deviations of a profile follow its y: sigma holds variances unless
// sigma_is_variance is false, and a profile whose sigma array is shorter than its points has none.
bool Has_Point_Sigma(const Diffraction_Pattern& pattern, int n_points);
// The variance of point i: sigma itself, or its square for deviations.
float Point_Variance(const Diffraction_Pattern& pattern, std::size_t i);
// Stores a variance as the sigma of point i in the pattern's own form (its root for deviations).
void Store_Point_Variance(Diffraction_Pattern& pattern, std::size_t i, float variance);
// The sigma of every point for y multiplied by factor: deviations times |factor|, variances
// times factor squared.
void Scale_Sigma(Diffraction_Pattern& pattern, float factor);
// The sigma of point i for its y divided by divisor (not 0).
void Divide_Point_Sigma(Diffraction_Pattern& pattern, std::size_t i, float divisor);
// Frees the sigma of a result some of whose terms had none.
void Drop_Sigma(Diffraction_Pattern& pattern);

// Sizes x, y and calc (those allocated) to n_points: the first values are kept, new ones are 0.
void Reallocate_Pattern_Arrays(Diffraction_Pattern& pattern);

}  // namespace vistrell
