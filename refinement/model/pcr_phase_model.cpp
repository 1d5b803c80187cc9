// Defaults of the phase side of the control-file model.
#include "model/pcr_phase_model.h"

#include <algorithm>
#include <cctype>

namespace tarnvale {
namespace {

template <class T, std::size_t N>
void Fill(std::array<T, N>& a, const T& value) {
  a.fill(value);
}

template <class T, int N>
void Fill(quellix::Slots<T, N>& a, const T& value) {
  a.fill(value);
}

template <class T>
void Fill(quellix::Slot_Vector<T>& v, const T& value) {
  std::fill(v.begin(), v.end(), value);
}

// Kvec, Kvec_Code, Kvec_Par and Chiral_Flag are left alone here; Reset_Phase_Extras_Block clears
// them.
void Reset_Magnetic_Model(Magnetic_Phase_Model& m) {
  m.Shubnikov_Input = false;
  m.Mag_Only = m.Mag_Merge = m.Eff_Moment = m.Save_Mag_Strf = false;
  m.MagDom_Set = 0;
  m.SpG_Symbol.clear();
  m.SpG_Input_Kind = 0;
  m.Mag_Below = 0;
  m.Mag_Group_Text.Resize(0);
  m.N_Mag_Group_Text = 0;
  quellix::spacegroups::Reset_Spg(m.SpG);
  m.Mag_Group = quellix::magnetic::Magnetic_Space_Group_Type{};
  m.Nsym = m.Cen = m.Laue = m.DepMat = m.MagMat = m.Ireps = m.N_Bas = 0;
  Fill(m.Ci_Imag, 0);
  Fill(m.Sym_Index, 0);
  Fill(m.Sym_Trans, Vec3f{});
  m.MagMat_Index.Fill(0);
  m.MagMat_Phase.Fill(0.0f);
  m.DepMat_Index.Fill(0);
  m.DepMat_Phase.Fill(0.0f);
  Fill(m.Time_Rev, 0);
  m.Time_Reversal_Given = false;
  m.Lattice_Factor = 0.0f;
  m.Lattice_Factor_Sq = 0;
  m.Sym_Fixed = false;
  Fill(m.Mag_K_Used, 0);
  Fill(m.Mod_K_Used, 0);
}

}  // namespace

// Sums Nat over phases 1..ph-1, so it is right only once those counts are set. With Nat 3 and 5 in
// the first two phases, phase 3 gets 8 and its first atom is PCR_Atoms[9]. Phase 1 gives 0, and a
// ph beyond the table gives the total of all phases.
int Atom_Offset(int ph) {
  int s = 0;
  for (int i = 1; i < ph && i <= PCR_Max_Phases; ++i) s += PCR_Phases[i].Nat;
  return s;
}

char Phase_Lattice_Letter(const Magnetic_Phase_Model& m) {
  // The cast to unsigned char is needed because std::isalpha and std::toupper are undefined for
  // negative char values other than EOF.
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  if (letter(m.SpG.Lattice_Type)) return upper(m.SpG.Lattice_Type);
  for (char c : m.SpG.Lattice_Symbol)
    if (letter(c)) return upper(c);
  // The first character that is neither blank nor minus decides, with no search beyond it: "-p 2"
  // gives P, and a text starting with a digit gives the default P. "HALL -I 4 2" would give H,
  // which is why the group record is asked first.
  for (char c : m.SpG_Symbol) {
    if (c == ' ' || c == '-') continue;
    return letter(c) ? upper(c) : 'P';
  }
  return 'P';
}

void Reset_PAR_Last_Used() {
  for (PCR_Phase_Type& phase : PCR_Phases) phase.PAR_Last_Used = Default_PAR_Last_Used;
}

// These records belong to the whole file, not to one phase, so they are cleared once, together
// with their counts.
void Reset_Form_Factor_Records() {
  Fill(Form_Factor_Records.SASH_Records, SASH_Record{});
  Form_Factor_Records.N_SASH = 0;
  Fill(Form_Factor_Records.Multipole_Records, Multipole_Record{});
  Form_Factor_Records.N_Multipole = 0;
}

void Reset_Phase_Magnetic_Block() {
  for (PCR_Phase_Type& ph : PCR_Phases) {
    ph.Phase_Name.clear();
    ph.Nat = ph.Dis = ph.Ang = 0;
    ph.Jbt = 0;
    ph.Isy = ph.Str = ph.Furth = 0;
    ph.ATZ = 0.0f;
    ph.Nvk = 0;
    // Blank is neither of the two values that a read phase line leaves, 'Y' or 'N'.
    ph.Nvk_Negative = ' ';
    ph.More = ph.Jvi = ph.Jdi = ph.Hel = ph.Sol = ph.Mom = ph.Ter = 0;
    ph.N_Domains = 0;
    ph.Ncommands = 0;
    ph.Has_Content = false;
    Fill(ph.NN_Grid, 0);
    ph.Layer_Axis = ph.Layer_Order = 0;
    ph.Hkl_File_Phase = 1;
    Reset_Magnetic_Model(ph.Magnetic);
    ph.Cell_Limit_Low = {};
    ph.Cell_Limit_High = {};
    ph.Cell_Limits_Set = false;
    ph.Layer_Coordinates_Scaled = false;
    ph.Rigid_Angles_In_Radians = false;
    ph.Cell_Transformation = Mat3f{};
    ph.Cell_Origin = Vec3f{};
    ph.N_vector_modes = ph.N_magnetic_modes = ph.N_scalar_modes = 0;
    ph.N_Amplitudes = ph.N_Mag_Amplitudes = ph.N_Occ_Amplitudes = 0;
    Fill(ph.Amp_State, 0);
    // The limit has a usable default, so the flag beside it, not the value, tells whether the file
    // gave one.
    ph.Max_Amplitude = 2.0f;
    ph.Max_Amplitude_Given = false;
    ph.Max_Mag_Amplitude = 2.0f;
    ph.Max_Mag_Amplitude_Given = false;
    ph.Mag_Amp_Refined = ph.Occ_Amp_Refined = false;
  }
  Fill(Magnetic_Domains.Sets, MagDom_Set_Type{});
  Fill(Phase_Contents.Symbol, std::string());
  Fill(Phase_Contents.Count, 0);
  Fill(Phase_Contents.Z, 0);
  Phase_Contents.N_Entries = 0;
  Irrep_Basis.Bas_Real.Fill(Basis_Function_Set{});
  Irrep_Basis.Bas_Imag.Fill(Basis_Function_Set{});
  Irrep_Basis.N_Irreps_Total = 0;
  // Assigned afresh rather than filled, because the number of rows is chosen again when phase 1 is
  // read.
  Mode_Tables.Vector_Modes = {};
  Mode_Tables.Magnetic_Modes = {};
  Mode_Tables.Scalar_Modes = {};
  Mode_Tables.Sym_Modes_Used = Mode_Tables.Occ_Modes_Used = false;
}

void Reset_Phase_Extras_Block() {
  for (PCR_Phase_Type& ph : PCR_Phases) {
    Magnetic_Phase_Model& m = ph.Magnetic;
    Fill(m.Kvec, Vec3f{});
    Fill(m.Kvec_Code, Vec3f{});
    Fill(m.Kvec_Par, Vec3f{});
    m.Chiral_Flag = false;

    ph.Max_dst = 2.5f;
    ph.Max_Ang = 0.0f;
    ph.BV_Calc.clear();
    ph.N_cations = ph.N_anions = 0;
    ph.Tolerance = 0.0f;
    Fill(ph.Cation_Name, std::string());
    Fill(ph.Anion_Name, std::string());

    Fill(ph.Contrib, 0);
    Fill(ph.Irf, 0);
    Fill(ph.Npr, 0);
    // The entry of phase 1 in pattern 1 gets its own value after this loop; setting it earlier
    // would be undone here.
    Fill(ph.Jtyp, 0);
    Fill(ph.Nsp_Ref, 0);
    Fill(ph.Ph_Shift, 0);
    Fill(ph.DLIM, 0.0f);
    ph.Phase_Without_Refined_Pattern = false;
    ph.Phase_Without_Atom_Codes = false;
    ph.Atom_Parameter_Kind = 0;
    Fill(ph.Brind, 0.0f);
    Fill(ph.Rmua, 0.0f);
    Fill(ph.Rmub, 0.0f);
    Fill(ph.Rmuc, 0.0f);
    Fill(ph.Num_ScaleFact, 0);
    Fill(ph.naxes, 0);
    Fill(ph.N_Int_steps, 0);
    ph.Pref_hkl.Fill(Axis_Slots{});
    Fill(ph.Furth_Name, std::string());

    ph.Cell_Info.clear();
    ph.Phase_Cell = quellix::metrics::Cell_Type{};
    ph.Phase_Cell_Set = false;
    ph.Strain_Model = ph.Size_Model = ph.Ext_Model = ph.ModS = 0;
    Fill(ph.Platelet_Vector, 0.0f);
    Fill(ph.Axial_Vector, 0.0f);
    Fill(ph.Shift_Axis, 0.0f);
    ph.Hkl_Cond.Fill(0);
    ph.SelSize_Coeff.Fill(0.0f);
    ph.SelSize_Free = 0;
    ph.Shift_Cond.Fill(0);

    // The counts Dis, Ang and Mom that bound these lists are zeroed in Reset_Phase_Magnetic_Block,
    // so both blocks must run to keep counts and entries in step.
    ph.Dist_Label.Fill(std::string());
    Fill(ph.Dist_Symop, 0);
    Fill(ph.Dist_Trans, Vec3f{});
    Fill(ph.Dist_Value, 0.0f);
    Fill(ph.Dist_Sigma, 0.0f);
    ph.Dist_Atom.Fill(0);
    ph.Ang_Label.Fill(std::string());
    ph.Ang_Symop.Fill(0);
    ph.Ang_Trans.Fill(Vec3f{});
    Fill(ph.Ang_Value, 0.0f);
    Fill(ph.Ang_Sigma, 0.0f);
    ph.Ang_Atom.Fill(0);
    Fill(ph.Mom_Label, std::string());
    Fill(ph.Mom_Value, 0.0f);
    Fill(ph.Mom_Sigma, 0.0f);
  }
  // The first phase in the first pattern starts as a calculation with atoms.
  PCR_Phases[1].Jtyp[1] = 2;
  // The entries are zeroed in place because the table keeps its shape for the whole process;
  // before any phase has needed it, it is empty and there is nothing to clear.
  if (!Sp_Ref_Hkl.values.empty()) std::fill(Sp_Ref_Hkl.values.begin(), Sp_Ref_Hkl.values.end(), std::array<int, 4>{});
  Magnetic_Domains.Any = false;
  // Replacing the whole record also empties the vectors of given limit steps and boundary codes.
  PCR_Settings = PCR_Run_Settings_Type{};
}

void Reset_Phase_Tables_Block() {
  Fill(PCR_Atoms, PCR_Atom_Type{});
  for (PCR_Phase_Type& ph : PCR_Phases) {
    ph.PAR.Fill(0.0f);
    ph.PAR_Code.Fill(0.0f);
    ph.PAR_Aux.Fill(0.0f);
    Fill(ph.Command_Text, std::string());
    Fill(ph.Hkl_File, std::string());
    ph.Magnetic.Mag_Group_Text.Resize(0);
  }
  // Must follow the loop, whose PAR.Fill would otherwise wipe these values.
  Set_Starting_Profile();
}

// Writes five values of pattern 1 only and leaves their codes as they are. PAR is indexed here as
// (slot, pattern) on the phase record, unlike the free accessor PAR(ph, k, p).
void Set_Starting_Profile() {
  PCR_Phase_Type& first = PCR_Phases[1];
  first.PAR(par::Scale, 1) = 0.001f;
  first.PAR(par::U, 1) = 0.004133f;
  first.PAR(par::V, 1) = -0.007618f;
  first.PAR(par::W, 1) = 0.006255f;
  first.PAR(par::X, 1) = 0.018961f;
}

void Reset_Phase_Last_Block() {
  Fill(Work_Cell.Cell, 0.0f);
  Work_Cell.Recip_Coeff = Mat3f{};
  for (PCR_Phase_Type& ph : PCR_Phases) ph.Cell_Pattern.Fill(0.0f);
}

// The steps divide the model between them, so leaving one out keeps data of an earlier file:
// without the extras step, for example, Nvk would be 0 while Kvec still held old vectors.
void Reset_Phase_Model() {
  Reset_PAR_Last_Used();
  Reset_Form_Factor_Records();
  Reset_Phase_Magnetic_Block();
  Reset_Phase_Extras_Block();
  Reset_Phase_Tables_Block();
  Reset_Phase_Last_Block();
}

}  // namespace tarnvale
