// The dynamic arrays of a refinement run, sized from the run dimensions and the run's number of
// patterns, their creation in one fixed order, their release, and the byte tally.
//
// Numbering follows the refinement's own, through the 1-based family of containers: a
// one-dimensional array of N slots is a slot vector of N + 1 entries indexed 1..N (entry 0 unused,
// or the spare element 0 of VALX and SVALX); a two- or three-dimensional array is a column-major
// table reached through operator() with 1-based indices, first index fastest, so that the column
// of one pattern (the last index) is contiguous. Every extent is a run size or a small fixed count
// and fits an int; the entry count of a table may not, and is a std::size_t.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/one_based.h"

namespace tarnvale {

// A logical of the run arrays (0 false, 1 true).
using Run_Flag = std::uint8_t;

// The 60-byte record of extra single-crystal data per reflection: the text of the reflection's
// line beyond the columns its file's format describes.
struct Extra_SX_Info_Type {
  std::array<char, 60> Text{};
};

// The weighting model of a pattern's "WGHT" line: a switch and six reals W(1..6).
struct Weighting_Record_Type {
  bool Refine = false;
  quellix::Slots<float, 6> W{0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.33333334f};
};

struct Refined_Params_Type {
  quellix::Slot_Vector<std::string> NAMPAR;  // 20-character parameter names, 1..MaxPARAM
  quellix::Slot_Vector<std::int32_t> ILI, NUMPAR, JPOUT, IANA;
  quellix::Slot_Vector<float> SHF, VLIM1, VLIM2;
  quellix::Slot_Vector<Run_Flag> VL_Ch;
  quellix::Slot_Vector<float> DERIV, VX, DVX;
  quellix::Slot_Vector<float> VALX, SVALX;  // 0..MaxPARAM
  quellix::Table2<float> RJAC;              // MaxPARAM x MaxPARAM, the normal matrix
  quellix::Table2<float> SOLUC;             // MaxPARAM x NSOL
};

struct Refl_Arrays_Type {
  quellix::Slot_Vector<float> TANN, TANN2, HSS;  // 1..MaxOVERL
  quellix::Table2<float> DERSTO;                 // MaxOVERL x MaxPARAM
  quellix::Table2<Run_Flag> SPEC_REF;            // MaxREFLX x Npat, and the same for the arrays below
  quellix::Table2<std::int32_t> IREFS;
  quellix::Table2<Extra_SX_Info_Type> extraSXinfo;
  quellix::Table2<std::int32_t> MLT, ICOD, IHKL;
  quellix::Table2<std::int8_t> Code_ph;  // MaxREFLX x 80
  quellix::Table2<float> FF, FHASEN, HALFL, HALFG, GAM, GGI, CCI, ALFI;
  quellix::Table2<float> Aux_Arr;  // 4 x MaxREFLX
  quellix::Table2<float> BETI, SL_I, DL_I, ASFA, BSFA, FOBS, SIGM, CORR;
  quellix::Table3<float> REFS;               // MaxREFLX x 6 x Npat
  quellix::Table2<std::complex<float>> Mhv;  // 3 x MaxREFLX: the magnetic structure-factor vector
};

// The reflections that contribute to one point of a pattern, first and last of the pattern's
// merged list, kept apart (a code first + MaxREFLX x last overflows 32 bits for large lists and
// cannot hold reflection MaxREFLX itself). {0, 0}: no reflection reaches the point; {0, 1}: the
// point is skipped (an excluded region), the value MaxREFLX of the packed code.
struct Point_Reflections {
  std::int32_t First = 0;
  std::int32_t Last = 0;
};
inline bool Point_Skipped(const Point_Reflections& r) { return r.First == 0 && r.Last == 1; }

struct Pattern_Arrays_Type {
  quellix::Slot_Vector<Weighting_Record_Type> WGHT;  // 1..Npat
  quellix::Table2<float> TXV, Y;                     // MaxPOINT x Npat (Y: MaxPOINT x 2 in an annealing run)
  quellix::Table2<float> VAR;                        // MaxPOINT x max(Npat, 2)
  quellix::Table2<float> YC, BK;
  quellix::Table2<Point_Reflections> KR;  // contributing reflections of each point
  quellix::Table2<std::int32_t> IWW;
  // Whether TXV, Y and YC exist, from their creation to their release: a run of no points has
  // them with no entries, and the plots of a run ask for them.
  bool TXV_Exists = false, Y_Exists = false, YC_Exists = false;
};

// A one-dimensional run array exists, from its creation to its release, exactly when it has
// entries: it has slot 0 at least.
template <class T>
bool Exists(const quellix::Slot_Vector<T>& a) {
  return !a.empty();
}

inline Refined_Params_Type Refined_Params;
inline Refl_Arrays_Type Refl_Arrays;
inline Pattern_Arrays_Type Pattern_Arrays;

// The derivative row the reflection routines fill (the structure factors and the intensity
// corrections add dI/dp to it): DERIV itself, or on a thread of a parallel reflection pass the
// row that thread set here, of DERIV's size.
inline thread_local quellix::Slot_Vector<float>* Thread_Deriv_Row = nullptr;
inline quellix::Slot_Vector<float>& Deriv_Row() {
  return Thread_Deriv_Row != nullptr ? *Thread_Deriv_Row : Refined_Params.DERIV;
}

// Bytes of the statically sized arrays of the refinement, where the tally starts.
inline constexpr std::int64_t Static_Array_Bytes = 98430148;
// The byte count, limit and state of the run arrays, kept by their allocation.
struct Run_Array_State_Type {
  // Running count of the bytes of run arrays: the static figure plus the arrays of this run (it
  // restarts with each creation of the run arrays). 64 bits: large run sizes overflow 32.
  std::int64_t Allocated_Bytes = Static_Array_Bytes;
  // Largest size in bytes that one run array may take; a larger request fails as a refused
  // allocation does (tests lower it to reach the failure path).
  std::int64_t Byte_Limit = INT64_MAX;
  // True from the end of Allocate_Dynamic_Arrays until Deallocate_Dynamic_Arrays.
  bool Allocated = false;
};
inline Run_Array_State_Type Run_Array_State;

// Creates the 54 run arrays in their fixed order from the run dimensions for a run of patterns
// patterns (NPATT of the control-file model); a creation that fails ends the program through
// Report_Alloc_Error.
void Allocate_Dynamic_Arrays(int patterns);
// Replaces Y (MaxPOINT x patterns) by the MaxPOINT x 2 array of a simulated-annealing run.
void Allocate_SimAnn_Arrays(int patterns);
// Releases every run array that exists, in the release order.
void Deallocate_Dynamic_Arrays();
// Shows which array could not be created and the memory already taken, releases the run arrays
// and ends the program with a non-zero status.
[[noreturn]] void Report_Alloc_Error(std::string_view name, std::int64_t bytes);

}  // namespace tarnvale
