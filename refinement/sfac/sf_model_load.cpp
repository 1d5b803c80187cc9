// The structure-factor store from the control-file model and the set-up: operators from their
// signed point-rotation entries, magnetic and displacement matrices, Shubnikov groups, vectors,
// basis functions, modes and amplitudes, cells and scattering rows.
#include "sfac/sf_model_load.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "data/integrated_intensities.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "sfac/basis_function_sf.h"
#include "sfac/modulated_sf.h"
#include "sfac/symmetry_mode_sf.h"
#include "spacegroups/point_rotations.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

using quellix::spacegroups::Symmetry_Operator_Type;

// The rotation of a signed entry of the point-rotation table: minus the entry for an operator
// combined with the inversion.
Mat3i Signed_Rotation(int s) {
  const int k = std::abs(s);
  Mat3i r{};
  if (k < 1 || k > 36) return r;
  r = quellix::spacegroups::Point_Rotation_Matrices[k - 1];
  if (s < 0)
    for (auto& row : r)
      for (int& v : row) v = -v;
  return r;
}

Mat3i Negated(Mat3i r) {
  for (auto& row : r)
    for (int& v : row) v = -v;
  return r;
}

// The centring translations of the lattice letter that starts a space-group symbol (the first
// character neither blank nor minus), the zero vector first.
std::vector<Vec3f> Centrings_Of_Symbol(const std::string& symbol) {
  char letter = 'P';
  for (char c : symbol)
    if (c != ' ' && c != '-') {
      letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
  const float h = 0.5f, t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
  switch (letter) {
    case 'A': return {{0, 0, 0}, {0, h, h}};
    case 'B': return {{0, 0, 0}, {h, 0, h}};
    case 'C': return {{0, 0, 0}, {h, h, 0}};
    case 'I': return {{0, 0, 0}, {h, h, h}};
    case 'R': return {{0, 0, 0}, {tt, t, t}, {t, tt, tt}};
    case 'F': return {{0, 0, 0}, {0, h, h}, {h, 0, h}, {h, h, 0}};
    default: return {{0, 0, 0}};
  }
}

// The same operator: equal rotations and translations equal modulo lattice vectors.
bool Same_Operator(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b) {
  if (a.Rotation != b.Rotation) return false;
  for (int i = 0; i < 3; ++i) {
    const float d = a.Translation[i] - b.Translation[i];
    if (std::fabs(d - std::round(d)) > 1.0e-4f) return false;
  }
  return true;
}

// A Shubnikov group written as operator lines with moment matrices (no group record of its
// own): every listed operator, repeated with each centring translation of the phase's lattice
// unless the list already holds that copy.
void Group_From_Operator_Lines(const Magnetic_Phase_Model& m, SF_Phase_Type& ph) {
  auto& g = ph.MGp;
  g = quellix::magnetic::Magnetic_Space_Group_Type{};
  const std::vector<Vec3f> centrings = Centrings_Of_Symbol(m.SpG_Symbol);
  for (const Vec3f& c : centrings)
    for (int s = 1; s <= m.Nsym; ++s) {
      Symmetry_Operator_Type op;
      op.Rotation = Signed_Rotation(m.Sym_Index[s]);
      for (int i = 0; i < 3; ++i) op.Translation[i] = m.Sym_Trans[s][i] + c[i];
      quellix::magnetic::Moment_Operator_Type mo;
      mo.Rot = Signed_Rotation(m.MagMat_Index(1, s));
      mo.Phase = 1.0f;
      bool known = false;
      for (const Symmetry_Operator_Type& k : g.Symop) known = known || Same_Operator(k, op);
      if (known) continue;
      g.Symop.push_back(op);
      g.MSymop.push_back(mo);
    }
  g.Multip = static_cast<int>(g.Symop.size());
  g.Num_Ops = m.Nsym;
}

void Load_Phase(int phase) {
  const PCR_Phase_Type& f = PCR_Phases[phase];
  const Magnetic_Phase_Model& m = f.Magnetic;
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  ph = SF_Phase_Type{};
  ph.Title = f.Phase_Name;
  ph.Jbt = f.Jbt;
  ph.Isy = f.Isy;
  ph.Hel = f.Hel;
  ph.Nat = f.Nat;
  ph.Nsym = m.Nsym;
  ph.Cen = std::max(1, m.Cen);
  ph.MagMat = m.MagMat;
  ph.Ireps = m.Ireps;
  ph.N_Bas = m.N_Bas;
  ph.DepMat = m.DepMat;
  // The group factors as the reader set them with the group.
  ph.Lattice_Factor = m.Lattice_Factor > 0.0f ? m.Lattice_Factor : 1.0f;
  ph.Lattice_Factor_Sq = m.Lattice_Factor_Sq > 0 ? m.Lattice_Factor_Sq : 1;
  const bool explicit_magnetic = m.MagMat != 0 || m.Ireps != 0;
  ph.Nlat = explicit_magnetic ? static_cast<int>(std::lround(ph.Lattice_Factor))
                              : std::max(1, static_cast<int>(std::lround(ph.Lattice_Factor)) / ph.Cen);
  ph.No_Atom_Codes = f.Phase_Without_Atom_Codes;
  ph.MAG_ONLY = m.Mag_Only;
  ph.SAVE_MAG_STRF = m.Save_Mag_Strf;

  // Operators 1..Nsym; a list doubled for a centre with time reversal takes the inverted copies.
  int nops = std::clamp(m.Nsym, 0, Max_Operators);
  const bool doubled = m.Cen != 1 && m.Time_Rev[std::min(nops + 1, Max_Operators + 1)] == -1;
  const int total = doubled && 2 * nops <= Max_Operators ? 2 * nops : nops;
  ph.Ops.Resize(std::max(total, 1));
  ph.Ops[1].Rotation = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int s = 1; s <= nops; ++s) {
    Symmetry_Operator_Type& op = ph.Ops[s];
    op.Rotation = Signed_Rotation(m.Sym_Index[s]);
    op.Translation = m.Sym_Trans[s];
  }
  for (int s = nops + 1; s <= total; ++s) {
    const Symmetry_Operator_Type& base = ph.Ops[s - nops];
    Symmetry_Operator_Type& op = ph.Ops[s];
    op.Rotation = Negated(base.Rotation);
    for (int i = 0; i < 3; ++i) op.Translation[i] = -base.Translation[i];
  }
  for (int s = 1; s <= std::min(total, Max_Operators); ++s)
    for (int k = 1; k <= Max_Rotation_Sets; ++k) {
      ph.Mag_Index(k, s) = m.MagMat_Index(k, s) != 0 ? m.MagMat_Index(k, s) : 1;
      ph.Mag_Phase(k, s) = m.MagMat_Phase(k, s);
      ph.Dep_Index(k, s) = m.DepMat_Index(k, s) != 0 ? m.DepMat_Index(k, s) : 1;
      ph.Dep_Phase(k, s) = m.DepMat_Phase(k, s);
    }
  for (int j = 0; j <= ph.Time_Rev.Last() && j <= m.Time_Rev.Last(); ++j)
    ph.Time_Rev[j] = m.Time_Rev[j] != 0 ? m.Time_Rev[j] : 1;
  for (int b = 1; b <= SF_Max_Basis; ++b) ph.Ci_Indicator[b] = m.Ci_Imag[b];
  // The reader puts the representations of a phase after |MagMat| rows of every phase before it.
  if (f.Isy == Isy_Basis_Functions)
    for (int i = 1; i < phase; ++i) ph.Rep_Offset += std::abs(PCR_Phases[i].Magnetic.MagMat);

  // Propagation vectors: after the codes step Nvk counts the appended opposites.
  ph.Nvk = std::clamp(f.Nvk, 0, Max_Vector_Slots);
  ph.NK = ph.Nvk;
  ph.Minus_K_Added = f.Nvk_Negative == 'Y';
  // Whether K and -K are equivalent is decided once, when the set-up lists the vectors.
  for (int j = 1; j <= ph.Nvk; ++j) {
    ph.K[j] = m.Kvec[j];
    ph.K_Equiv_Minus_K[j] = m.K_Equiv_Minus_K[j];
    ph.Magnetic_K_Flag[j] = m.Mag_K_Used[j];
    ph.Displacive_K_Flag[j] = m.Mod_K_Used[j];
  }

  // The Shubnikov group of a phase given by a magnetic group or by operators with time reversal.
  if (m.Shubnikov_Input) ph.MGp = m.Mag_Group;
  else if (f.Isy == Isy_Shubnikov || f.Jbt == -Jbt_Modes) Group_From_Operator_Lines(m, ph);

  // Modes and amplitudes (slots 98 on of the first pattern's parameter block).
  for (int r = 1; r <= f.N_vector_modes && r <= Mode_Tables.Vector_Modes.Last1(); ++r) {
    const Vector_Mode_Type& v = Mode_Tables.Vector_Modes(r, phase);
    ph.V_MODES.push_back({v.Nm, v.Atm, v.Irrep, v.Coeff, {v.Vx, v.Vy, v.Vz}});
  }
  for (int r = 1; r <= f.N_magnetic_modes && r <= Mode_Tables.Magnetic_Modes.Last1(); ++r) {
    const Magnetic_Mode_Type& v = Mode_Tables.Magnetic_Modes(r, phase);
    ph.M_MODES.push_back({v.Nm, v.Atm, v.Irrep, v.Coeff, {v.Mx, v.My, v.Mz}});
  }
  for (int r = 1; r <= f.N_scalar_modes && r <= Mode_Tables.Scalar_Modes.Last1(); ++r) {
    const Scalar_Mode_Type& v = Mode_Tables.Scalar_Modes(r, phase);
    ph.O_MODES.push_back({v.No, v.Atm, v.Irrep, 1.0f, {v.Occ_funct, 0.0f, 0.0f}});
  }
  ph.N_Disp_Amplitudes = f.N_Amplitudes;
  ph.N_Mag_Amplitudes = f.N_Mag_Amplitudes;
  ph.N_Occ_Amplitudes = f.N_Occ_Amplitudes;
  ph.Has_Occupational_Modes = f.N_scalar_modes > 0;
  const int amplitudes = std::min(f.N_Amplitudes + f.N_Mag_Amplitudes + f.N_Occ_Amplitudes,
                                  PCR_Max_Profile_Parameters - Default_PAR_Last_Used);
  ph.Amplitudes.Resize(amplitudes);
  for (int n = 1; n <= amplitudes; ++n) {
    const int slot = Default_PAR_Last_Used + n;
    SF_Amplitude& a = ph.Amplitudes[n];
    a.Value = f.PAR(slot, 1);
    a.Mult = f.PAR_Code(slot, 1);
    a.Npar = static_cast<int>(std::lround(f.PAR_Aux(slot, 1)));
  }

  // Per pattern: switches and the cell after the Laue-class constraints.
  const int patterns = std::min(PCR.NPATT, SF_Max_Patterns);
  for (int p = 1; p <= patterns; ++p) {
    ph.Irf[p] = f.Irf[p];
    ph.Jtyp[p] = f.Jtyp[p];
    // The data kind of a phase's integrated-intensity file, or that of a simulation.
    const Integrated_Data_Type& file = Integrated_Data[phase][p];
    ph.ipow[p] = file.Read ? file.iPow : PCR_Settings.ipow;
    Vec3f lengths{f.Cell_Pattern(1, p), f.Cell_Pattern(2, p), f.Cell_Pattern(3, p)};
    Vec3f angles{f.Cell_Pattern(4, p), f.Cell_Pattern(5, p), f.Cell_Pattern(6, p)};
    if (lengths[0] <= 0.0f || lengths[1] <= 0.0f || lengths[2] <= 0.0f) {
      lengths = f.Phase_Cell.Lengths;
      angles = f.Phase_Cell.Angles;
    }
    if (lengths[0] > 0.0f && lengths[1] > 0.0f && lengths[2] > 0.0f)
      quellix::metrics::Set_Cell_From_Parameters(lengths, angles, ph.Cell[p]);
  }
  ph.Orth_Cr_cel = ph.Cell[1].Orth_Cr_cel;
}

void Load_Scattering_Rows(int patterns) {
  for (int p = 1; p <= patterns; ++p) {
    SF_Pattern_Tables& t = SF_Data.Patterns[p];
    const Species_List_Type& list = Setup_State.Species_Lists[p];
    for (int row = 1; row <= std::min(list.N, SF_Max_Species); ++row) {
      const Species_Type& s = list.Species[row];
      for (int k = 1; k <= SF_Max_Form_Points; ++k) t.FF_Val[row][k] = s.Coeff[k];
      t.Dfp[row] = s.Fp;
      t.Dfpp[row] = s.Fpp;
    }
    // Range data of the magnetic reflection list: zero shift, the pattern's range, excluded regions.
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    t.Zero_Shift = pat.GLB[glb::Zero];
    t.Range_Low = pat.Thmin;
    t.Range_High = pat.Thmax;
    for (int e = 1; e <= std::min(pat.Nex, static_cast<int>(pat.Excl_Low.size()) - 1); ++e)
      t.Excluded.push_back({pat.Excl_Low[e], pat.Excl_High[e]});
    // Tabulated species: the user's sets, the first rows of the list.
    if (pat.Nsc < 0)
      for (int row = 1; row <= std::min({-pat.Nsc, pat.Sc_Entries, SF_Max_Species}); ++row) {
        const int n = std::min(pat.Sc_Count[row], SF_Max_Form_Points);
        t.FF_Npts[row] = n;
        for (int j = 1; j <= n; ++j) {
          t.FF_X[row][j] = pat.Sc_Table[row][j].First;
          t.FF_Val[row][j] = pat.Sc_Table[row][j].Second;
        }
      }
    for (int iat = 1; iat <= std::min(SF_Max_Atoms, Setup_Max_Atoms); ++iat) {
      SF_Data.Atom_Species(iat, 1, p) = Species_Of_Atom(iat, p);
      SF_Data.Atom_Species(iat, 2, p) = Mag_Species_Of_Atom(iat, p);
    }
  }
}

void Load_Basis_Functions() {
  int operators = 1;
  for (int ph = 1; ph <= std::min(PCR.Nph, SF_Max_Phases); ++ph)
    operators = std::max(operators, PCR_Phases[ph].Magnetic.Nsym);
  operators = std::min(operators, Max_Operators);
  SF_Data.Size_Basis_Tables(operators);
  for (int r = 1; r <= std::min(Irrep_Basis.N_Irreps_Total, SF_Max_Representations); ++r)
    for (int s = 1; s <= operators; ++s)
      for (int b = 1; b <= SF_Max_Basis; ++b)
        for (int c = 1; c <= 3; ++c) {
          SF_Data.Bas_Real(c, b, r, s) = Irrep_Basis.Bas_Real(r, s)[b][c - 1];
          SF_Data.Bas_Imag(c, b, r, s) = Irrep_Basis.Bas_Imag(r, s)[b][c - 1];
        }
}

}  // namespace

std::string Load_Structure_Factor_Model(std::string* listing) {
  const int patterns = std::clamp(PCR.NPATT, 1, SF_Max_Patterns);
  if (SF_Data.Patterns.Last() != patterns) SF_Data.Size(patterns);
  for (SF_Pattern_Tables& t : SF_Data.Patterns) t = SF_Pattern_Tables{};
  // The model may have changed: every per-phase cache is rebuilt from it.
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  SF_Setup_Done.Objects.fill(0);
  Load_Scattering_Rows(patterns);
  Load_Basis_Functions();
  const int phases = std::min(PCR.Nph, SF_Max_Phases);
  std::string lines;
  for (int ph = 1; ph <= phases; ++ph) Load_Phase(ph);
  for (int ph = 1; ph <= phases; ++ph) {
    const SF_Phase_Type& p = SF_Data.Phases[ph];
    std::string why;
    if (p.Isy == Isy_Basis_Functions) why = Check_Basis_Function_Phase(ph);
    if (why.empty() && (p.Jbt == Jbt_Modes || p.Jbt == -Jbt_Modes)) why = Check_Mode_Records(ph);
    if (why.empty()) {
      // SASH definitions: the radial functions reach order 19.
      for (int i = 1; i <= p.Nat && why.empty(); ++i) {
        const PCR_Atom_Type& a = PCR_Atoms[Atom_Offset(ph) + i];
        if (std::string_view(a.Typ).substr(0, 4) != "SASH" || a.Spc < 1 || a.Spc > Max_Form_Factor_Records) continue;
        const SASH_Record& r = Form_Factor_Records.SASH_Records[a.Spc];
        for (int k = 1; k <= std::min(r.N_Terms, Max_SASH_Terms); ++k)
          if (r.Indices[k][0] > 19) why = " SASH term of order above 19 for atom " + a.Atom + " ";
      }
    }
    if (why.empty() && (p.Jbt == Jbt_Modulated || p.Jbt == -Jbt_Modulated)) {
      std::string line;
      why = Check_Modulated_Phase(ph, Atom_Offset(ph), &line);
      if (!line.empty()) lines += line + "\n";
    }
    if (!why.empty()) {
      if (listing) *listing = lines;
      return why + "(phase " + std::to_string(ph) + ")";
    }
  }
  if (listing) *listing = lines;
  return {};
}

}  // namespace tarnvale
