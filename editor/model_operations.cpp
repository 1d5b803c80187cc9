/*
 * Removes, adds and clears pattern and phase slots in the model's fixed arrays. A deletion moves
 * the later slots down one place in ascending order and then resets the last one, so the slots in
 * use stay contiguous. Tables indexed by pattern, phase, atom or representation have to move in
 * step with the slots, which is why a new per-pattern field needs a line in both Copy_Pattern_Slot
 * and Reset_Pattern_Slot. The counts NPATT and Nph are read here and left as they are.
 */
#include "model_operations.h"

#include <algorithm>
#include <cstdlib>

#include "data/resolution_file.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "model/pattern_operations.h"
#include "base/parameter_slots.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"

namespace tarnvale::editor {

namespace {

// Every per-pattern value of slot from copied into slot to (the run arrays aside).
void Copy_Pattern_Slot(int from, int to) {
  const std::size_t f = from, t = to;
  PCR_Patterns[t] = PCR_Patterns[f];
  PCR.Pattern_Refined[t] = PCR.Pattern_Refined[f];
  PCR.W_PAT[t] = PCR.W_PAT[f];
  PCR.W_PAT_Given[t] = PCR.W_PAT_Given[f];
  Data_File(to) = Data_File(from);
  Data_Ext(to) = Data_Ext(from);
  Resolution_File(to) = Resolution_File(from);
  Shell_Files.Use_Data_File_Name[t] = Shell_Files.Use_Data_File_Name[f];
  IRF[t] = IRF[f];
  // The loop runs over the whole phase array, whatever Nph is, so slots not in use follow the move
  // as well.
  for (PCR_Phase_Type& ph : PCR_Phases) {
    for (auto* field : {&ph.Contrib, &ph.Irf, &ph.Npr, &ph.Jtyp, &ph.Nsp_Ref, &ph.Ph_Shift, &ph.Num_ScaleFact,
                        &ph.naxes, &ph.N_Int_steps})
      (*field)[t] = (*field)[f];
    for (auto* field : {&ph.DLIM, &ph.Brind, &ph.Rmua, &ph.Rmub, &ph.Rmuc}) (*field)[t] = (*field)[f];
    ph.Hkl_File[t] = ph.Hkl_File[f];
    for (int i = 0; i <= ph.Pref_hkl.Last1(); ++i) ph.Pref_hkl(i, to) = ph.Pref_hkl(i, from);
    for (int i = 0; i <= ph.Cell_Pattern.Last1(); ++i) ph.Cell_Pattern(i, to) = ph.Cell_Pattern(i, from);
    for (auto* table : {&ph.PAR, &ph.PAR_Code, &ph.PAR_Aux})
      std::copy_n(table->Column(from), table->n1, table->Column(to));
  }
  // The special-reflection table may be empty or hold fewer patterns than the model, and the copy
  // is skipped unless both slots exist in it.
  if (!Sp_Ref_Hkl.values.empty() && from <= Sp_Ref_Hkl.n3 && to <= Sp_Ref_Hkl.n3)
    for (int ph = 1; ph <= Sp_Ref_Hkl.n2; ++ph)
      for (int r = 1; r <= Sp_Ref_Hkl.n1; ++r) Sp_Ref_Hkl(r, ph, to) = Sp_Ref_Hkl(r, ph, from);
}

// Column from of a table with one column per phase copied into column to (both held).
template <class T>
void Move_Phase_Column(quellix::Table2<T, 0, 0>& table, int from, int to) {
  // An empty table or one too narrow for either column is left alone, so callers need not check
  // its size.
  if (table.values.empty() || from > table.Last2() || to > table.Last2()) return;
  for (int i = 0; i <= table.Last1(); ++i) table(i, to) = table(i, from);
}

template <class T>
void Clear_Phase_Column(quellix::Table2<T, 0, 0>& table, int ph) {
  if (table.values.empty() || ph > table.Last2()) return;
  for (int i = 0; i <= table.Last1(); ++i) table(i, ph) = T{};
}

}  // namespace

void Reset_Pattern_Slot(int p) {
  if (p < 1 || p > PCR_Max_Patterns) return;
  const std::size_t s = p;
  PCR_Patterns[s] = PCR_Pattern_Type{};
  PCR.Pattern_Refined[s] = 0;
  PCR.W_PAT[s] = PCR.W_PAT_Given[s] = 1.0f;
  Data_File(p).clear();
  Data_Ext(p).clear();
  Resolution_File(p).clear();
  Shell_Files.Use_Data_File_Name[s] = false;
  IRF[s] = IRF_Type{};
  for (PCR_Phase_Type& ph : PCR_Phases) {
    for (auto* field : {&ph.Contrib, &ph.Irf, &ph.Npr, &ph.Jtyp, &ph.Nsp_Ref, &ph.Ph_Shift, &ph.Num_ScaleFact,
                        &ph.naxes, &ph.N_Int_steps})
      (*field)[s] = 0;
    for (auto* field : {&ph.DLIM, &ph.Brind, &ph.Rmua, &ph.Rmub, &ph.Rmuc}) (*field)[s] = 0.0f;
    ph.Hkl_File[s].clear();
    for (int i = 0; i <= ph.Pref_hkl.Last1(); ++i) ph.Pref_hkl(i, p) = Axis_Slots{};
    for (int i = 0; i <= ph.Cell_Pattern.Last1(); ++i) ph.Cell_Pattern(i, p) = 0.0f;
    for (auto* table : {&ph.PAR, &ph.PAR_Code, &ph.PAR_Aux}) std::fill_n(table->Column(p), table->n1, 0.0f);
  }
  if (!Sp_Ref_Hkl.values.empty() && p <= Sp_Ref_Hkl.n3)
    for (int ph = 1; ph <= Sp_Ref_Hkl.n2; ++ph)
      for (int r = 1; r <= Sp_Ref_Hkl.n1; ++r) Sp_Ref_Hkl(r, ph, p) = std::array<int, 4>{};
  if (p == 1) {
    // The first slot's defaults: the copper wavelengths and the starting profile of phase 1.
    PCR_Pattern_Type& first = PCR_Patterns[1];
    first.Lambda1 = 1.54056f;
    first.Lambda2 = 1.54439f;
    first.Ratio[1] = 1.0f;
    first.Ratio[2] = 0.5f;
    // Called after the clearing above, which would otherwise wipe what it sets.
    Set_Starting_Profile();
  }
}

bool Delete_Pattern(int& n, std::string* message) {
  const int np = PCR.NPATT;
  // The last pattern is refused as well as numbers out of range, so a model with a single pattern
  // has nothing to delete here.
  if (n < 1 || n >= np || np > PCR_Max_Patterns) return false;
  // The run arrays go first because this step can fail, and at this point no slot of the model has
  // moved.
  if (Run_Array_State.Allocated && !Decrease_Patterns(n, message)) return false;
  // Going upwards reads each slot before it is overwritten: with NPATT 4 and n 2, slot 3 goes to
  // 2, slot 4 to 3, and slot 4 is then reset.
  for (int p = n; p < np; ++p) Copy_Pattern_Slot(p + 1, p);
  Reset_Pattern_Slot(np);
  return true;
}

bool Add_Pattern_Slot(std::string* message) {
  if (PCR.NPATT >= PCR_Max_Patterns) return false;
  // The run arrays always hold a first pattern.
  if (Run_Array_State.Allocated && PCR.NPATT >= 1 && !Increase_Patterns(message)) return false;
  Reset_Pattern_Slot(PCR.NPATT + 1);
  return true;
}

void Reset_Phase_Slot(int ph) {
  if (ph < 1 || ph > PCR_Max_Phases) return;
  // The atom table is not touched here, so atoms belonging to the phase must be dealt with by the
  // caller, as Delete_Phase does.
  PCR_Phases[ph] = PCR_Phase_Type{};
  Clear_Phase_Column(Mode_Tables.Vector_Modes, ph);
  Clear_Phase_Column(Mode_Tables.Magnetic_Modes, ph);
  Clear_Phase_Column(Mode_Tables.Scalar_Modes, ph);
  if (!Sp_Ref_Hkl.values.empty() && ph <= Sp_Ref_Hkl.n2)
    for (int p = 1; p <= Sp_Ref_Hkl.n3; ++p)
      for (int r = 1; r <= Sp_Ref_Hkl.n1; ++r) Sp_Ref_Hkl(r, ph, p) = std::array<int, 4>{};
  if (ph == 1) {
    Set_Starting_Profile();
  }
}

bool Delete_Phase(int ph) {
  const int nph = PCR.Nph;
  if (nph == 0) {
    Write_Screen_Message(" => Error deleting Phase. None phase is defined at the moment!");
    return false;
  }
  if (ph < 1 || ph >= nph || nph > PCR_Max_Phases) return false;
  const auto at = [](int k) -> PCR_Phase_Type& { return PCR_Phases[k]; };

  // Atoms: those of the following phases close the gap left by the removed ones.
  const int first = Atom_Offset(ph);
  // The offsets and this count depend on the phase records, so they are taken before the records
  // move.
  const int removed = at(ph).Nat;
  const int used = Atom_Offset(nph + 1);
  // With 3, 2 and 4 atoms and phase 2 removed, first is 3, removed 2 and used 9: atoms 6..9 move
  // to 4..7, and 8 and 9 are cleared.
  for (int k = first + removed + 1; k <= used; ++k) PCR_Atoms[k - removed] = PCR_Atoms[k];
  for (int k = used - removed + 1; k <= used; ++k) PCR_Atoms[k] = PCR_Atom_Type{};

  // Basis functions: the rows of the removed phase's representations go.
  int rep_first = 0;
  // The rows of a phase start after those of the phases before it, and the sign of MagMat does not
  // count. For 1, -2 and 3 with phase 2 removed, rep_first is 1 and reps 2, so rows 4..6 move to
  // 2..4.
  for (int k = 1; k < ph; ++k) rep_first += std::abs(at(k).Magnetic.MagMat);
  const int reps = std::abs(at(ph).Magnetic.MagMat);
  if (reps > 0) {
    for (quellix::Table2<Basis_Function_Set, 0, 0>* table : {&Irrep_Basis.Bas_Real, &Irrep_Basis.Bas_Imag}) {
      for (int r = rep_first + 1; r <= table->Last1(); ++r)
        for (int j = 0; j <= table->Last2(); ++j)
          (*table)(r, j) = r + reps <= table->Last1() ? (*table)(r + reps, j) : Basis_Function_Set{};
    }
    Irrep_Basis.N_Irreps_Total = std::max(Irrep_Basis.N_Irreps_Total - reps, 0);
  }

  for (int k = ph; k < nph; ++k) {
    // This overwrites the record of the removed phase, so its Nat and MagMat must have been used
    // by now.
    at(k) = std::move(at(k + 1));
    // Soft constraints name atoms by their place in the atom table.
    PCR_Phase_Type& moved = at(k);
    auto renumber = [&](quellix::Table2<int, 0, 0>& atoms, int ends, int count) {
      for (int j = 1; j <= count && j <= atoms.Last2(); ++j)
        for (int e = 1; e <= ends; ++e) {
          int& a = atoms(e, j);
          // Atoms of the later phases lie above the gap and shift with it, so in the 3, 2, 4
          // example atom 7 becomes 5. Lower numbers, 0 among them, stay.
          if (a > first + removed) a -= removed;
        }
    };
    renumber(moved.Dist_Atom, 2, moved.Dis);
    renumber(moved.Ang_Atom, 3, moved.Ang);
    Move_Phase_Column(Mode_Tables.Vector_Modes, k + 1, k);
    Move_Phase_Column(Mode_Tables.Magnetic_Modes, k + 1, k);
    Move_Phase_Column(Mode_Tables.Scalar_Modes, k + 1, k);
    if (!Sp_Ref_Hkl.values.empty() && k + 1 <= Sp_Ref_Hkl.n2)
      for (int p = 1; p <= Sp_Ref_Hkl.n3; ++p)
        for (int r = 1; r <= Sp_Ref_Hkl.n1; ++r) Sp_Ref_Hkl(r, k, p) = Sp_Ref_Hkl(r, k + 1, p);
  }
  // The last record has been moved from and its table columns still hold the old phase's entries,
  // so the slot is cleared in full.
  Reset_Phase_Slot(nph);
  return true;
}

void Free_Codes_Of_Phase_Kind(int ph, int jbt) {
  if (ph < 1 || ph > PCR_Max_Phases) return;
  // A negative jbt counts as the same kind as its positive value.
  const int kind = std::abs(jbt);
  if (kind != Jbt_Profile_Fixed_Scale && kind != Jbt_Profile_Variable_Scale) return;
  const int first = Atom_Offset(ph);
  for (int a = first + 1; a <= std::min(first + PCR_Phases[ph].Nat, PCR_Max_Atoms); ++a) {
    PCR_Atoms[a].Atom_Codes.fill(0.0f);
    PCR_Atoms[a].Atom_Aux.fill(0.0f);
  }
  // Both kinds lose the atom codes above; only the fixed-scale kind goes on to lose the scale code
  // in the patterns in use.
  if (kind != Jbt_Profile_Fixed_Scale) return;
  for (int p = 1; p <= std::min(PCR.NPATT, PCR_Max_Patterns); ++p) {
    PAR_Code(ph, par::Scale, p) = 0.0f;
    PAR_Aux(ph, par::Scale, p) = 0.0f;
  }
}

}  // namespace tarnvale::editor
