// The arithmetic behind the "Profiles" dialogs that move, stretch, order, show and play the
// loaded profiles, and the wavelengths of the spectral lines: everything the dialogs do to the
// state, without the dialogs.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "plotter_state.h"
#include "system/one_based.h"

namespace vistrell {

// ---- Offset/Align, Scaling X, Scaling Y ----------------------------------------------------

// Profiles read from a profile file cannot be moved or stretched.
bool Profile_Kind_Locked(const std::string& kind);

// Adds dx to every x, both x-range ends and both limits of every excluded region; dy to every y
// and both y-range ends.
void Offset_Profile(Diffraction_Pattern& pattern, Profile_PRF_Type& profile, float dx, float dy);

// The map keeping the reference r fixed and carrying p to q: new = old * factor + offset. False
// (nothing set) when p equals r, which has no such map.
bool Scaling_Map(float r, float p, float q, float& factor, float& offset);

// Maps every x, the x range and the excluded-region limits (scaling X), or every y and the y
// range, sigma following y by |factor| (scaling Y). A negative factor leaves the ends of a range or
// region in increasing order.
void Scale_Profile_X(Diffraction_Pattern& pattern, Profile_PRF_Type& profile, float factor, float offset);
void Scale_Profile_Y(Diffraction_Pattern& pattern, float factor, float offset);

// The x and y ranges as the extremes of the values; a profile without points gets the largest
// single-precision real as minimum and its negative as maximum.
void Recompute_Profile_Ranges(Diffraction_Pattern& pattern, bool x_range = true, bool y_range = true);

// ---- Shift, normalisation, focus -------------------------------------------------------------

// Slot k moves by (k - 1) times the change from the last shift values; the last values become
// (sx, sy).
void Shift_Profiles_Staircase(float sx, float sy);

// Why the normalisation cannot run, or blank when it can.
std::string Normalization_Refusal();
// The larger of 1 and the mean monitor of the loaded profiles.
float Default_Normalization_Monitor();
// Every y of every slot, and its sigma, times M / its monitor; y ranges recomputed. A typed M
// below 1 is replaced by the default.
void Normalize_Profiles_To(float typed_monitor);

// The focus window is stored only when both minima are below their maxima; the refusal text
// otherwise (blank when accepted).
std::string Focus_Window_Refusal(float xmin, float xmax, float ymin, float ymax);

// ---- Delete and sort ---------------------------------------------------------------------------

// The question asked before deleting: the names of the ticked slots (1-based ticks), at most
// 500 characters in all.
std::string Delete_Confirmation_Text(const quellix::Slot_Vector<int>& ticked);

// Moves the ticked slots to the end keeping the order of the others (with their per-slot flags
// and totals), lowers nperfiles and clears the freed slots. Returns false when every slot is
// ticked: the caller then clears all loaded profiles.
bool Delete_Profile_Slots(const quellix::Slot_Vector<int>& ticked);

// ---- Show and play ---------------------------------------------------------------------------

// Interval of the play timer for a track-bar position (2 to 100).
int Play_Interval_Ms(int position);

struct Play_State {
  int current = 1;
  bool auto_repeat = true, reverse = false, keep = false;
  bool playing = false;
};

// One step of the player over slots 1..n (the shown flags of the state updated). A timer tick
// that reaches the end without "Auto repeat" stops the player.
void Play_Advance(Play_State& play, int n, bool timer_tick);
// Back to the first slot.
void Play_Rewind(Play_State& play);

// The temperature line of the player: T, the unit text, T in Celsius and " C"; the unit text is
// " K   " at the first display and " K    " after.
std::string Play_Temperature_Text(float kelvin, bool first_display);

// ---- Spectral lines -----------------------------------------------------------------------------

inline constexpr float Tungsten_L_Alpha1 = 1.4763f;
// The entry of the wavelength list (1 "User define", 2.. the anodes in table order) for a first
// wavelength.
int Spectral_Line_Entry(float wavelength);
// K-alpha1, K-alpha2 and K-beta of list entry 2.. (anode entry - 1 of the tube table).
std::array<float, 3> Spectral_Line_Values(int entry);
// Checks, then stores, the values typed for K-alpha1, K-alpha2 and K-beta (an empty cell keeps
// the pattern's value): the refusal text, blank when stored.
std::string Store_Spectral_Lines(Diffraction_Pattern& pattern, const std::array<float, 3>& values,
                                 const std::array<bool, 3>& present, bool undefined);

}  // namespace vistrell
