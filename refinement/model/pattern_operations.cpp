// The pattern operations on the per-pattern run arrays and the control-file model.
//
// Every resizing builds the new arrays first, beside the old ones, and puts them in place only
// when all of them could be made: a refused allocation leaves the run arrays as they were.
#include "model/pattern_operations.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

struct Allocation_Refused {};

// The row shape of a per-pattern array: MaxREFLX rows, MaxREFLX x 6 rows (REFS), MaxPOINT rows,
// or MaxPOINT rows with at least two columns (VAR).
enum class Rows { Reflections, Reflection_Slab, Points, Points_Two_Columns };

// Bytes of an element by the byte rules of the run-array tally (Allocate_Dynamic_Arrays): a
// logical 1, the extra single-crystal record 60, every other element 4.
template <class T>
constexpr std::int64_t Tally_Element_Bytes() {
  if constexpr (std::is_same_v<T, Run_Flag>) return 1;
  else if constexpr (std::is_same_v<T, Extra_SX_Info_Type>) return 60;
  else return 4;
}

// Entries per pattern column and pattern columns of a table; one that does not exist has no
// extents and no entries.
template <class T>
std::int64_t Block_Size(const quellix::Table2<T>& a) {
  return a.n1;
}
template <class T>
std::int64_t Block_Size(const quellix::Table3<T>& a) {
  return static_cast<std::int64_t>(a.n1) * a.n2;
}
template <class T>
std::int64_t Column_Count(const quellix::Table2<T>& a) {
  return a.n2;
}
template <class T>
std::int64_t Column_Count(const quellix::Table3<T>& a) {
  return a.n3;
}
template <class A>
std::int64_t Bytes(const A& a) {
  return static_cast<std::int64_t>(a.values.size()) * Tally_Element_Bytes<typename decltype(a.values)::value_type>();
}
// A weighting record counts 25 bytes per pattern slot.
std::int64_t Bytes(const quellix::Slot_Vector<Weighting_Record_Type>& a) { return Exists(a) ? 25 * a.Last() : 0; }

// The thirty arrays of two sets of records side by side, in their fixed order.
template <class F>
void For_Pattern_Arrays(Refl_Arrays_Type& ra, Pattern_Arrays_Type& pa, Refl_Arrays_Type& rb, Pattern_Arrays_Type& pb,
                        F&& f) {
  f(ra.SPEC_REF, rb.SPEC_REF, Rows::Reflections);
  f(ra.IREFS, rb.IREFS, Rows::Reflections);
  f(ra.extraSXinfo, rb.extraSXinfo, Rows::Reflections);
  f(ra.MLT, rb.MLT, Rows::Reflections);
  f(ra.ICOD, rb.ICOD, Rows::Reflections);
  f(ra.IHKL, rb.IHKL, Rows::Reflections);
  f(ra.FF, rb.FF, Rows::Reflections);
  f(ra.FHASEN, rb.FHASEN, Rows::Reflections);
  f(ra.HALFL, rb.HALFL, Rows::Reflections);
  f(ra.HALFG, rb.HALFG, Rows::Reflections);
  f(ra.GAM, rb.GAM, Rows::Reflections);
  f(ra.GGI, rb.GGI, Rows::Reflections);
  f(ra.CCI, rb.CCI, Rows::Reflections);
  f(ra.ALFI, rb.ALFI, Rows::Reflections);
  f(ra.BETI, rb.BETI, Rows::Reflections);
  f(ra.SL_I, rb.SL_I, Rows::Reflections);
  f(ra.DL_I, rb.DL_I, Rows::Reflections);
  f(ra.ASFA, rb.ASFA, Rows::Reflections);
  f(ra.BSFA, rb.BSFA, Rows::Reflections);
  f(ra.FOBS, rb.FOBS, Rows::Reflections);
  f(ra.SIGM, rb.SIGM, Rows::Reflections);
  f(ra.CORR, rb.CORR, Rows::Reflections);
  f(ra.REFS, rb.REFS, Rows::Reflection_Slab);
  f(pa.TXV, pb.TXV, Rows::Points);
  f(pa.Y, pb.Y, Rows::Points);
  f(pa.VAR, pb.VAR, Rows::Points_Two_Columns);
  f(pa.YC, pb.YC, Rows::Points);
  f(pa.BK, pb.BK, Rows::Points);
  f(pa.KR, pb.KR, Rows::Points);
  f(pa.IWW, pb.IWW, Rows::Points);
}

// Creates a cleared array of the row shape with the given pattern columns.
template <class T>
void Make(quellix::Table2<T>& out, Rows rows, std::int64_t columns) {
  const std::int64_t n =
      std::max<std::int64_t>(rows == Rows::Reflections ? Run_Dimensions.MaxREFLX : Run_Dimensions.MaxPOINT, 0);
  if (rows == Rows::Points_Two_Columns) columns = std::max<std::int64_t>(columns, 2);
  columns = std::max<std::int64_t>(columns, 0);
  if (n * columns > Run_Array_State.Byte_Limit / static_cast<std::int64_t>(sizeof(T))) throw Allocation_Refused{};
  out.Resize(static_cast<int>(n), static_cast<int>(columns));
}
// The reflection slab of REFS: MaxREFLX x 6 rows per pattern column.
template <class T>
void Make(quellix::Table3<T>& out, Rows, std::int64_t columns) {
  const std::int64_t R = std::max<std::int64_t>(Run_Dimensions.MaxREFLX, 0);
  columns = std::max<std::int64_t>(columns, 0);
  if (R * 6 * columns > Run_Array_State.Byte_Limit / static_cast<std::int64_t>(sizeof(T))) throw Allocation_Refused{};
  out.Resize(static_cast<int>(R), 6, static_cast<int>(columns));
}

// Copies column `from` of a into column `to` of b (as much of it as both hold).
template <class A>
void Copy_Column(const A& a, std::int64_t from, A& b, std::int64_t to) {
  if (from < 1 || from > Column_Count(a) || to < 1 || to > Column_Count(b)) return;
  const std::int64_t na = Block_Size(a);
  const std::int64_t nb = Block_Size(b);
  const auto first = a.values.begin() + static_cast<std::ptrdiff_t>((from - 1) * na);
  std::copy_n(first, std::min(na, nb), b.values.begin() + static_cast<std::ptrdiff_t>((to - 1) * nb));
}

// Builds every array anew with `columns` pattern columns, column j taken from column
// source(j) of the old array (0: left clear), and the weighting records likewise with `records`
// slots; puts them in place only when all could be made.
template <class Map>
bool Resize_Pattern_Arrays(std::int64_t columns, std::int64_t records, Map&& source) {
  const std::int64_t before = Pattern_Array_Bytes();
  Refl_Arrays_Type new_refl;
  Pattern_Arrays_Type new_pattern;
  try {
    For_Pattern_Arrays(Refl_Arrays, Pattern_Arrays, new_refl, new_pattern, [&](auto& old, auto& made, Rows rows) {
      Make(made, rows, columns);
      for (std::int64_t j = 1; j <= Column_Count(made); ++j) Copy_Column(old, source(j, Column_Count(old)), made, j);
    });
    quellix::Slot_Vector<Weighting_Record_Type>& old_w = Pattern_Arrays.WGHT;
    quellix::Slot_Vector<Weighting_Record_Type>& new_w = new_pattern.WGHT;
    if (records + 1 > Run_Array_State.Byte_Limit / static_cast<std::int64_t>(sizeof(Weighting_Record_Type)))
      throw Allocation_Refused{};
    new_w.Resize(static_cast<int>(records));
    const std::int64_t old_records = Exists(old_w) ? static_cast<std::int64_t>(old_w.size()) - 1 : 0;
    for (std::int64_t j = 1; j <= records; ++j) {
      const std::int64_t k = source(j, old_records);
      if (k >= 1 && k <= old_records) new_w[j] = old_w[k];
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  } catch (const Allocation_Refused&) {
    return false;
  }
  For_Pattern_Arrays(Refl_Arrays, Pattern_Arrays, new_refl, new_pattern,
                     [](auto& old, auto& made, Rows) { std::swap(old, made); });
  std::swap(Pattern_Arrays.WGHT, new_pattern.WGHT);
  Pattern_Arrays.TXV_Exists = Pattern_Arrays.Y_Exists = Pattern_Arrays.YC_Exists = true;
  Run_Array_State.Allocated_Bytes += Pattern_Array_Bytes() - before;
  return true;
}

}  // namespace

std::int64_t Pattern_Array_Bytes() {
  std::int64_t total = 0;
  Refl_Arrays_Type& ra = Refl_Arrays;
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  For_Pattern_Arrays(ra, pa, ra, pa, [&](auto& a, auto&, Rows) { total += Bytes(a); });
  return total + Bytes(pa.WGHT);
}

bool Decrease_Patterns(int n, std::string* message) {
  const int np = PCR.NPATT;
  auto fail = [message](const char* text) {
    Write_Screen_Message(text);
    if (message != nullptr) *message = text;
    return false;
  };
  if (np <= 1) return fail(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
  // Column j of the result is old column j before n and old column j + 1 from n on; a spare
  // column beyond the patterns (the second column of VAR) keeps its old content.
  auto source = [n](std::int64_t j, std::int64_t old_columns) -> std::int64_t {
    if (j < n) return j;
    if (j + 1 <= old_columns) return j + 1;
    return j <= old_columns ? j : 0;
  };
  if (!Resize_Pattern_Arrays(np - 1, np - 1, source))
    return fail(" => Error Allocating the incremented Pattern Arrays");
  return true;
}

bool Increase_Patterns(std::string* message) {
  const int np = PCR.NPATT;
  auto fail = [message](const char* text) {
    Write_Screen_Message(text);
    if (message != nullptr) *message = text;
    return false;
  };
  if (np > PCR_Max_Patterns - 1)
    return fail(" => Error increasing the number of Patterns. You have the maximum possible!");
  auto source = [](std::int64_t j, std::int64_t old_columns) -> std::int64_t { return j <= old_columns ? j : 0; };
  if (!Resize_Pattern_Arrays(np + 1, np + 1, source))
    return fail(" => Error Allocating the incremented Pattern Arrays");
  return true;
}

bool Copy_Pattern(int s) {
  const int np = PCR.NPATT;
  if (np > PCR_Max_Patterns - 1) {
    Write_Screen_Message(" => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    return false;
  }
  if (!Increase_Patterns()) return false;
  const int t = np + 1;
  const std::size_t si = s;
  const std::size_t ti = t;

  // Pattern fields: the whole record, then the fields that the new slot keeps.
  PCR_Pattern_Type& to = PCR_Patterns[ti];
  PCR_Pattern_Type kept = to;
  to = PCR_Patterns[si];
  to.Anm = kept.Anm;
  to.Int = kept.Int;
  to.Job_Ilo_Flag = kept.Job_Ilo_Flag;
  to.Bkg_Special_Form = kept.Bkg_Special_Form;
  to.Sc_Entries = kept.Sc_Entries;
  to.Vary_Line = std::move(kept.Vary_Line);
  to.Fix_Line = std::move(kept.Fix_Line);
  to.Has_Vary = kept.Has_Vary;
  to.Has_Fix = kept.Has_Fix;
  to.Spr_File = std::move(kept.Spr_File);
  to.Nprof_Back = kept.Nprof_Back;
  to.Bprof_Code = std::move(kept.Bprof_Code);
  to.Laue_Sets = kept.Laue_Sets;
  to.Inc_Spect = kept.Inc_Spect;
  to.Abs_Model = kept.Abs_Model;
  to.Det_Eff = kept.Det_Eff;
  to.Delta_Stl = kept.Delta_Stl;
  to.Lambda_min = kept.Lambda_min;
  to.Lambda_max = kept.Lambda_max;
  to.Lambda_norm = kept.Lambda_norm;
  to.Flux_File = std::move(kept.Flux_File);
  to.Intensity_File = std::move(kept.Intensity_File);

  PCR.Pattern_Refined[ti] = PCR.Pattern_Refined[si];
  PCR.W_PAT[ti] = PCR.W_PAT[si];
  PCR.W_PAT_Given[ti] = PCR.W_PAT_Given[si];
  Data_File(t) = Data_File(s);
  Data_Ext(t) = Data_Ext(s);
  Resolution_File(t) = Resolution_File(s);
  Shell_Files.Use_Data_File_Name[ti] = Shell_Files.Use_Data_File_Name[si];

  // The per-pattern entries of all sixteen phases.
  for (int ph = 1; ph <= PCR_Max_Phases; ++ph) {
    PCR_Phase_Type& f = PCR_Phases[ph];
    for (auto* field : {&f.Contrib, &f.Irf, &f.Npr, &f.Jtyp, &f.Nsp_Ref}) (*field)[ti] = (*field)[si];
    for (auto* field : {&f.DLIM, &f.Brind, &f.Rmua, &f.Rmub, &f.Rmuc}) (*field)[ti] = (*field)[si];
    for (int i = 0; i <= f.Pref_hkl.Last1(); ++i) f.Pref_hkl(i, t) = f.Pref_hkl(i, s);
    for (int i = 0; i <= f.Cell_Pattern.Last1(); ++i) f.Cell_Pattern(i, t) = f.Cell_Pattern(i, s);
    for (auto* table : {&f.PAR, &f.PAR_Code, &f.PAR_Aux}) std::copy_n(table->Column(s), table->n1, table->Column(t));
    if (!Sp_Ref_Hkl.values.empty() && ph <= Sp_Ref_Hkl.n2 && t <= Sp_Ref_Hkl.n3)
      for (int r = 1; r <= Sp_Ref_Hkl.n1; ++r) Sp_Ref_Hkl(r, ph, t) = Sp_Ref_Hkl(r, ph, s);
  }

  // The run arrays: column s into the new column, and the weighting record.
  Refl_Arrays_Type& ra = Refl_Arrays;
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  For_Pattern_Arrays(ra, pa, ra, pa, [&](auto& a, auto&, Rows) { Copy_Column(a, s, a, t); });
  WGHT(t) = WGHT(s);
  return true;
}

}  // namespace tarnvale
