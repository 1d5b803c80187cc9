// Creation and release of the run arrays, the byte tally and the allocation-failure report.
#include "base/run_arrays.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/format_engine.h"

namespace tarnvale {
namespace {

// Turns a negative or zero size into 0, so a size that was never set or a count below 1 yields an
// empty table, or a slot vector holding entry 0 alone, instead of a negative length. Working in 64
// bits lets callers multiply the results without overflowing an int.
std::int64_t Extent(std::int64_t size) { return size < 1 ? 0 : size; }

// Thrown by Check_Limit before any storage is requested. Allocate_Step treats it like a failed
// allocation by the library, so a lowered Byte_Limit exercises the same failure path.
struct Allocation_Refused {};

// Refuses an array of count entries of T beyond the byte limit of one run array.
template <class T>
void Check_Limit(std::int64_t count) {
  // Dividing the limit rather than multiplying the count keeps the test itself from overflowing.
  // With a limit of 1000 bytes and 4-byte entries, 250 entries pass and 251 are refused.
  if (count > Run_Array_State.Byte_Limit / static_cast<std::int64_t>(sizeof(T))) throw Allocation_Refused{};
}

// Creates a 1-D array of n slots (n + 1 entries, entry 0 included), every entry T{}; the old
// storage is released first.
template <class T>
void Create(quellix::Slot_Vector<T>& a, std::int64_t n) {
  // Emptying the array before the check means old and new storage need not coexist, and a refused
  // request leaves the array empty, which Exists reads as not created.
  a = {};
  // The extra entry is slot 0: a vector for 500 parameters is checked as 501 entries, and one for
  // 0 parameters as 1.
  Check_Limit<T>(Extent(n) + 1);
  a.Resize(static_cast<int>(Extent(n)));
}

// Creates a 2-D table of exactly the extents, every entry T{}; the old storage is released first.
template <class T>
void Create(quellix::Table2<T>& a, std::int64_t n1, std::int64_t n2) {
  a = {};
  // The product is formed in 64 bits and checked before the extents are narrowed to int. Two
  // extents at the largest run size of 100000000 give 10^16 entries, which still fits.
  Check_Limit<T>(Extent(n1) * Extent(n2));
  a.Resize(static_cast<int>(Extent(n1)), static_cast<int>(Extent(n2)));
}

// Creates a 3-D table of exactly the extents, every entry T{}; the old storage is released first.
template <class T>
void Create(quellix::Table3<T>& a, std::int64_t n1, std::int64_t n2, std::int64_t n3) {
  a = {};
  Check_Limit<T>(Extent(n1) * Extent(n2) * Extent(n3));
  a.Resize(static_cast<int>(Extent(n1)), static_cast<int>(Extent(n2)), static_cast<int>(Extent(n3)));
}

// The same for a table that keeps its own flag of existence: false until the table is made.
template <class T>
void Create(quellix::Table2<T>& a, bool& exists, std::int64_t n1, std::int64_t n2) {
  // Clearing the flag first and setting it last keeps it false when Create throws. A table with no
  // points still ends with the flag true, a state its entry count could not show.
  exists = false;
  Create(a, n1, n2);
  exists = true;
}

// Releases an array: no entries, no extents, no storage.
template <class A>
bool Release(A& a) {
  a = {};
  return true;
}
template <class T>
bool Release(quellix::Table2<T>& a, bool& exists) {
  // The flag falls together with the storage, so no reader finds a table marked as existing after
  // its entries are gone.
  exists = false;
  return Release(a);
}

// Runs one creation; a refused allocation ends the program with the array's name.
template <class F>
void Allocate_Step(const char* name, std::int64_t tally_bytes, F&& create) {
  // The three handlers cover the library's refusal of memory, a length beyond what a container
  // accepts, and the refusal by Check_Limit. Any other exception passes through to the caller.
  try {
    create();
  } catch (const std::bad_alloc&) {
    Report_Alloc_Error(name, Run_Array_State.Allocated_Bytes);
  } catch (const std::length_error&) {
    Report_Alloc_Error(name, Run_Array_State.Allocated_Bytes);
  } catch (const Allocation_Refused&) {
    Report_Alloc_Error(name, Run_Array_State.Allocated_Bytes);
  }
  // Reached only when the creation succeeded, because Report_Alloc_Error does not return; a
  // failure report therefore shows the count without the failing array. The amount is the caller's
  // figure, not a measurement. With 500 parameters, NAMPAR adds 10000 and ILI 2000, taking the
  // count from 98430148 to 98442148.
  Run_Array_State.Allocated_Bytes += tally_bytes;
}

}  // namespace

// The run sizes must be set by Read_Dimensions_File beforehand, since they start at 0. Calling
// this again is allowed: each Create drops the previous storage of its array and the tally
// restarts.
void Allocate_Dynamic_Arrays(int patterns) {
  // The sizes are held as 64-bit values so that the byte products below are too: 4 * R * np with
  // 100000000 reflections and 80 patterns is 32000000000, beyond 32 bits.
  const std::int64_t P = Extent(Run_Dimensions.MaxPARAM);
  const std::int64_t R = Extent(Run_Dimensions.MaxREFLX);
  const std::int64_t N = Extent(Run_Dimensions.MaxPOINT);
  const std::int64_t O = Extent(Run_Dimensions.MaxOVERL);
  const std::int64_t np = Extent(patterns);
  const std::int64_t NSOL = Run_Dimensions_Type::NSOL;
  Refined_Params_Type& rp = Refined_Params;
  Refl_Arrays_Type& ra = Refl_Arrays;
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  Run_Array_State.Allocated = false;
  // The tally counts the static arrays and the arrays of the current run.
  Run_Array_State.Allocated_Bytes = Static_Array_Bytes;

  Allocate_Step("NAMPAR", 20 * P, [&] { Create(rp.NAMPAR, P); });
  Allocate_Step("ILI", 4 * P, [&] { Create(rp.ILI, P); });
  Allocate_Step("NUMPAR", 4 * P, [&] { Create(rp.NUMPAR, P); });
  Allocate_Step("JPOUT", 4 * P, [&] { Create(rp.JPOUT, P); });
  Allocate_Step("IANA", 4 * P, [&] { Create(rp.IANA, P); });
  Allocate_Step("SHF", 4 * P, [&] { Create(rp.SHF, P); });
  Allocate_Step("VLIM1", 4 * P, [&] { Create(rp.VLIM1, P); });
  Allocate_Step("VLIM2", 4 * P, [&] { Create(rp.VLIM2, P); });
  Allocate_Step("VL_Ch", P, [&] { Create(rp.VL_Ch, P); });
  Allocate_Step("DERIV", 4 * P, [&] { Create(rp.DERIV, P); });
  Allocate_Step("VX", 4 * P, [&] { Create(rp.VX, P); });
  Allocate_Step("DVX", 4 * P, [&] { Create(rp.DVX, P); });
  Allocate_Step("VALX", 4 * P, [&] { Create(rp.VALX, P); });
  Allocate_Step("SVALX", 4 * P, [&] { Create(rp.SVALX, P); });
  Allocate_Step("RJAC", 4 * P * P, [&] { Create(rp.RJAC, P, P); });
  Allocate_Step("TANN", 4 * O, [&] { Create(ra.TANN, O); });
  Allocate_Step("TANN2", 4 * O, [&] { Create(ra.TANN2, O); });
  Allocate_Step("HSS", 4 * O, [&] { Create(ra.HSS, O); });
  Allocate_Step("DERSTO", 4 * O * P, [&] { Create(ra.DERSTO, O, P); });
  // The 40 bytes per parameter are 4 bytes times the 10 columns of NSOL, so this figure must
  // follow any change of NSOL.
  Allocate_Step("SOLUC", 40 * P, [&] { Create(rp.SOLUC, P, NSOL); });
  Allocate_Step("SPEC_REF", R * np, [&] { Create(ra.SPEC_REF, R, np); });
  Allocate_Step("IREFS", 4 * R * np, [&] { Create(ra.IREFS, R, np); });
  Allocate_Step("extraSXinfo", 60 * R * np, [&] { Create(ra.extraSXinfo, R, np); });
  // One byte for the switch and six 4-byte reals make the 25 bytes counted per pattern; padding
  // and slot 0 are not counted.
  Allocate_Step("WGHT", 25 * np, [&] { Create(pa.WGHT, np); });
  Allocate_Step("MLT", 4 * R * np, [&] { Create(ra.MLT, R, np); });
  Allocate_Step("ICOD", 4 * R * np, [&] { Create(ra.ICOD, R, np); });
  Allocate_Step("IHKL", 4 * R * np, [&] { Create(ra.IHKL, R, np); });
  // The second extent is the fixed NPATT, not the run's number of patterns, hence 80 one-byte
  // entries per reflection whatever np is.
  Allocate_Step("Code_ph", 80 * R, [&] { Create(ra.Code_ph, R, std::int64_t{Run_Dimensions_Type::NPATT}); });
  Allocate_Step("FF", 4 * R * np, [&] { Create(ra.FF, R, np); });
  Allocate_Step("FHASEN", 4 * R * np, [&] { Create(ra.FHASEN, R, np); });
  Allocate_Step("HALFL", 4 * R * np, [&] { Create(ra.HALFL, R, np); });
  Allocate_Step("HALFG", 4 * R * np, [&] { Create(ra.HALFG, R, np); });
  Allocate_Step("GAM", 4 * R * np, [&] { Create(ra.GAM, R, np); });
  Allocate_Step("GGI", 4 * R * np, [&] { Create(ra.GGI, R, np); });
  Allocate_Step("CCI", 4 * R * np, [&] { Create(ra.CCI, R, np); });
  Allocate_Step("ALFI", 4 * R * np, [&] { Create(ra.ALFI, R, np); });
  // The reflection is the last index here, so the four values of one reflection lie next to each
  // other.
  Allocate_Step("Aux_Arr", 16 * R, [&] { Create(ra.Aux_Arr, std::int64_t{4}, R); });
  Allocate_Step("BETI", 4 * R * np, [&] { Create(ra.BETI, R, np); });
  Allocate_Step("SL_I", 4 * R * np, [&] { Create(ra.SL_I, R, np); });
  Allocate_Step("DL_I", 4 * R * np, [&] { Create(ra.DL_I, R, np); });
  Allocate_Step("ASFA", 4 * R * np, [&] { Create(ra.ASFA, R, np); });
  Allocate_Step("BSFA", 4 * R * np, [&] { Create(ra.BSFA, R, np); });
  Allocate_Step("FOBS", 4 * R * np, [&] { Create(ra.FOBS, R, np); });
  Allocate_Step("SIGM", 4 * R * np, [&] { Create(ra.SIGM, R, np); });
  Allocate_Step("CORR", 4 * R * np, [&] { Create(ra.CORR, R, np); });
  Allocate_Step("REFS", 24 * R * np, [&] { Create(ra.REFS, R, std::int64_t{6}, np); });
  Allocate_Step("Mhv", 12 * R, [&] { Create(ra.Mhv, std::int64_t{3}, R); });
  Allocate_Step("TXV", 4 * N * np, [&] { Create(pa.TXV, pa.TXV_Exists, N, np); });
  Allocate_Step("Y", 4 * N * np, [&] { Create(pa.Y, pa.Y_Exists, N, np); });
  // At least two columns are made even for one pattern: 70000 points and np = 1 count 560000
  // bytes. VAR is thus never narrower than the two-column Y of an annealing run.
  Allocate_Step("VAR", 4 * N * std::max<std::int64_t>(np, 2),
                [&] { Create(pa.VAR, N, std::max<std::int64_t>(np, 2)); });
  Allocate_Step("YC", 4 * N * np, [&] { Create(pa.YC, pa.YC_Exists, N, np); });
  Allocate_Step("BK", 4 * N * np, [&] { Create(pa.BK, N, np); });
  Allocate_Step("KR", 4 * N * np, [&] { Create(pa.KR, N, np); });
  Allocate_Step("IWW", 4 * N * np, [&] { Create(pa.IWW, N, np); });
  // Set only after the last creation, so the flag never stands over a partly built set.
  Run_Array_State.Allocated = true;
}

// The number of patterns and MaxPOINT must be those used when Y was created, because the bytes
// taken off the tally are recomputed from them. With 70000 points and 3 patterns, 840000 bytes are
// removed and 560000 added.
void Allocate_SimAnn_Arrays(int patterns) {
  const std::int64_t N = Extent(Run_Dimensions.MaxPOINT);
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  if (pa.Y_Exists) {
    // Y is released and its bytes are deducted before the new table is tried, so a failure report
    // counts neither the old Y nor the new one.
    Release(pa.Y, pa.Y_Exists);
    Run_Array_State.Allocated_Bytes -= 4 * N * Extent(patterns);
  }
  try {
    Create(pa.Y, pa.Y_Exists, N, std::int64_t{2});
  } catch (...) {
    // The same report as a failed creation of the run arrays, under the annealing array's name.
    Report_Alloc_Error("Y_SimAnneal", Run_Array_State.Allocated_Bytes);
  }
  Run_Array_State.Allocated_Bytes += 8 * N;
}

// Works on a partly created set too, as when Report_Alloc_Error calls it midway, because emptying
// an already empty array changes nothing. Allocated_Bytes is left as it stands and restarts with
// the next Allocate_Dynamic_Arrays.
void Deallocate_Dynamic_Arrays() {
  Refined_Params_Type& rp = Refined_Params;
  Refl_Arrays_Type& ra = Refl_Arrays;
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  auto release = [](auto& array, const char* name) {
    if (!Release(array)) Write_Screen_Message(std::string(" => Error deallocating ") + name);
  };
  auto release_flagged = [](auto& array, bool& exists, const char* name) {
    if (!Release(array, exists)) Write_Screen_Message(std::string(" => Error deallocating ") + name);
  };
  release(rp.NAMPAR, "NAMPAR");
  release(rp.ILI, "ILI");
  release(rp.NUMPAR, "NUMPAR");
  release(rp.JPOUT, "JPOUT");
  release(rp.IANA, "IANA");
  release(rp.SHF, "SHF");
  release(rp.VLIM1, "VLM1");
  release(rp.VLIM2, "VLM2");
  release(rp.VL_Ch, "VL_ch");
  release(rp.DERIV, "DERIV");
  release(rp.VX, "VX");
  release(rp.DVX, "DVX");
  release(rp.VALX, "VALX");
  release(rp.SVALX, "SVALX");
  release(rp.RJAC, "RJAC");
  release(ra.TANN, "TANN");
  release(ra.TANN2, "TANN2");
  release(ra.HSS, "HSS");
  release(ra.DERSTO, "DERSTO");
  release(rp.SOLUC, "SOLUC");
  release(ra.SPEC_REF, "spec_ref");
  release(ra.IREFS, "IREFS");
  release(ra.extraSXinfo, "extraSXinfo");
  release(ra.MLT, "MLT");
  release(ra.ICOD, "ICOD");
  release(ra.IHKL, "IHKL");
  release(ra.Code_ph, "code_ph");
  release(ra.FF, "FF");
  release(ra.FHASEN, "PHASEN");
  release(ra.HALFL, "HALFL");
  release(ra.HALFG, "HALFG");
  release(ra.GAM, "GAM");
  release(ra.GGI, "GGI");
  release(ra.CCI, "CCI");
  release(ra.ALFI, "ALFI");
  release(ra.Aux_Arr, "Aux_Arr");
  release(ra.BETI, "BETI");
  release(ra.SL_I, "SL_I");
  release(ra.DL_I, "DL_I");
  release(ra.ASFA, "ASFA");
  release(ra.BSFA, "BSFA");
  release(ra.FOBS, "FOBS");
  release(ra.SIGM, "SIGM");
  release(ra.CORR, "CORR");
  release(ra.REFS, "REFS");
  release(ra.Mhv, "Mhv");
  // TXV, Y and YC must go through the flagged form; the plain one would empty the table but leave
  // its flag true.
  release_flagged(pa.TXV, pa.TXV_Exists, "TXV");
  release_flagged(pa.Y, pa.Y_Exists, "Y");
  release(pa.VAR, "VAR");
  release_flagged(pa.YC, pa.YC_Exists, "YC");
  release(pa.BK, "BK");
  release(pa.KR, "KR");
  release(pa.IWW, "IWW");
  release(pa.WGHT, "WGHT");
  Run_Array_State.Allocated = false;
}

// Callers rely on this never returning: Allocate_Step and Allocate_SimAnn_Arrays add to the tally
// right after their handlers. The messages come before the release, and the name is cut to 59
// characters.
void Report_Alloc_Error(std::string_view name, std::int64_t bytes) {
  Write_Screen_Message(std::string(" => Error allocating ").append(name.substr(0, 59)));
  Write_Screen_Message(quellix::system::Write_Format("('    Already allocated memory: ',i10,' bytes')", bytes));
  Write_Screen_Message("    Deallocation of memory and stop proceeds");
  Deallocate_Dynamic_Arrays();
  End_Program(Exit_Stopped);
}

}  // namespace tarnvale
