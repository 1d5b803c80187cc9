// Filling the control-file model from crystal structures read by the structure-file readers.
#include "pcr/structure_import.h"

#include <algorithm>

#include "metrics/displacements.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"

namespace tarnvale {

namespace {

// 8 pi^2: Biso of an equivalent isotropic U.
constexpr float U_To_B = 78.956825f;

std::string Cut(const std::string& text, std::size_t width) {
  std::string t = text.substr(0, std::min(width, text.size()));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

}  // namespace

void Begin_Structure_Import(int nph, int npatt, const std::string& title) {
  Init_PCR_Defaults();
  PCR.Title = Cut(title, 150);
  PCR.NPATT = npatt;
  PCR.Single_Pattern_Form = npatt == 1;
  PCR.Nph = nph;
  PCR.Aut = true;
  PCR.Pcr = 1;
  for (int p = 1; p <= npatt; ++p) {
    PCR.Pattern_Refined[static_cast<std::size_t>(p)] = 1;
    PCR.W_PAT[static_cast<std::size_t>(p)] = 1.0f;
    Data_File(p).clear();
    Data_Ext(p).clear();
    Resolution_File(p).clear();
  }
}

bool Import_Structure_Phase(int ph, const std::string& name, const quellix::metrics::Cell_Type& cell,
                            const quellix::spacegroups::Spg_Type& spg, const quellix::atoms::Atom_List_Type& atm) {
  PCR_Phase_Type& f = PCR_Phases[static_cast<std::size_t>(ph)];
  f.Phase_Name = Cut(name, 164);
  f.Magnetic.SpG_Symbol = Cut(spg.HM_Symbol, 20);
  for (int p = 1; p <= PCR.NPATT; ++p) {
    f.Contrib[static_cast<std::size_t>(p)] = 1;
    // Every phase in every pattern starts from the reset's starting profile of the first phase in
    // the first pattern (scale, U, V, W, X and the profile kind), so that each can be calculated.
    f.Jtyp[static_cast<std::size_t>(p)] = PCR_Phases[1].Jtyp[1];
    for (int k : {1, 3, 4, 5, 15}) f.PAR(k, p) = PCR_Phases[1].PAR(k, 1);
    for (int k = 1; k <= 3; ++k) {
      f.Cell_Pattern(k, p) = cell.Lengths[static_cast<std::size_t>(k - 1)];
      f.Cell_Pattern(k + 3, p) = cell.Angles[static_cast<std::size_t>(k - 1)];
    }
  }
  const int offset = Atom_Offset(ph);
  if (offset + atm.Natoms > PCR_Max_Atoms) {
    f.Nat = 0;
    return false;
  }
  f.Nat = atm.Natoms;
  for (int i = 1; i <= atm.Natoms; ++i) {
    const quellix::atoms::Atom_Type& a = atm.Atom[static_cast<std::size_t>(i - 1)];
    PCR_Atom_Type& t = PCR_Atoms[static_cast<std::size_t>(offset + i)];
    t = PCR_Atom_Type{};
    t.Atom = Cut(a.Label, 6);
    t.Typ = Cut(a.Chem.empty() ? a.Sfac_Symbol : a.Chem, 4);
    for (int k = 1; k <= 3; ++k) t.Atom_Par[static_cast<std::size_t>(k)] = a.X[static_cast<std::size_t>(k - 1)];
    // The equivalent isotropic U when the reader gives one, else its Biso.
    float biso = a.Ueq != 0.0f ? U_To_B * a.Ueq : a.Biso;
    if (biso < 0.0f) biso = 1.0f;
    t.Atom_Par[4] = biso;
    t.Atom_Par[5] = a.Occ;
    if (a.Thermal_Type == "aniso") {
      t.N_t = 2;
      quellix::metrics::Aniso beta = a.U;
      if (a.U_Type == "u_ij") beta = quellix::metrics::Convert_U_to_Beta(a.U, cell);
      else if (a.U_Type == "b_ij") beta = quellix::metrics::Convert_B_to_Beta(a.U, cell);
      for (int k = 0; k < 6; ++k) t.Atom_Par[static_cast<std::size_t>(13 + k)] = beta[static_cast<std::size_t>(k)];
    }
  }
  return true;
}

}  // namespace tarnvale
