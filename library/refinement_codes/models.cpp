// Reset and renumbering of the models that point into the list of refinable parameters.
#include "refinement_codes/models.h"

#include <algorithm>
#include <vector>

#include "refinement_codes/parameter_list.h"

namespace quellix::refinement_codes {

namespace {

// Keeps the codes stored in many kinds of model in step with the one list of refinable parameters.
// Models register by address in a shared registry, and when entry n is removed, codes equal to n
// become 0 and higher ones drop by one in every registered model. The caller renumbers its own
// model first, then Remove_Parameter_From_Models treats the others and deletes the entry. The
// registry owns nothing, so a bound model must stay alive at its address until
// Release_Bound_Models is called.
struct Bound_Models {
  std::vector<atoms::Atom_List_Type*> atoms;
  std::vector<atoms::Mag_Atom_List_Type*> magnetic_atoms;
  std::vector<magnetic::Magnetic_Domain_Type*> domains;
  std::vector<molecules::Molecular_Crystal_Type*> crystals;
  std::vector<molecules::Molecule_Type*> molecules;
  std::vector<NonAtomic_Parameter_List_Type*> nonatomic;
};

// The function-local static is built on first use and shared by all the functions here.
Bound_Models& Bound() {
  static Bound_Models models;
  return models;
}

template <class T>
void Add_Once(std::vector<T*>& v, T* p) {
  // A model listed twice would be lowered twice: removing 3 would turn its code 7 into 5 instead
  // of 6.
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

// One code and its multiplier: n becomes 0, codes above n drop by one.
template <class M>
bool Renumber_One(int n, int& code, M& multiplier) {
  // With n = 3, codes 2, 3 and 7 become 2, 0 and 6. Only a match returns true, not a mere shift.
  if (code == n) {
    code = 0;
    multiplier = 0;
    return true;
  }
  if (code > n) --code;
  return false;
}

bool Renumber_Atom(int n, atoms::Atom_Type& a) {
  bool held = false;
  // The call stands left of || so that it always runs; with held first, a match would stop the
  // remaining codes from being renumbered.
  for (int i = 0; i < 3; ++i) held = Renumber_One(n, a.X_Code[i], a.X_Multiplier[i]) || held;
  held = Renumber_One(n, a.Occ_Code, a.Occ_Multiplier) || held;
  held = Renumber_One(n, a.Biso_Code, a.Biso_Multiplier) || held;
  for (int i = 0; i < 6; ++i) held = Renumber_One(n, a.U_Code[i], a.U_Multiplier[i]) || held;
  return held;
}

void Reset_Atom(atoms::Atom_Type& a) {
  a.X_Code = {0, 0, 0};
  a.X_Multiplier = {0, 0, 0};
  a.Occ_Code = a.Biso_Code = 0;
  a.Occ_Multiplier = a.Biso_Multiplier = 0;
  a.U_Code.fill(0);
  a.U_Multiplier.fill(0);
}

void Reset_Molecule(molecules::Molecule_Type& m) {
  m.Centre_Code = {0, 0, 0};
  m.Centre_Mult = {0, 0, 0};
  m.Orient_Code = {0, 0, 0};
  m.Orient_Mult = {0, 0, 0};
  m.T_Code.fill(0);
  m.T_Mult.fill(0);
  m.L_Code.fill(0);
  m.L_Mult.fill(0);
  m.S_Code = {};
  m.S_Mult = {};
  for (auto& c : m.Atom_Coord_Code) c = {0, 0, 0};
  for (auto& c : m.Atom_Coord_Mult) c = {0, 0, 0};
  std::fill(m.Atom_Biso_Code.begin(), m.Atom_Biso_Code.end(), 0);
  std::fill(m.Atom_Biso_Mult.begin(), m.Atom_Biso_Mult.end(), 0.0f);
  std::fill(m.Atom_Occ_Code.begin(), m.Atom_Occ_Code.end(), 0);
  std::fill(m.Atom_Occ_Mult.begin(), m.Atom_Occ_Mult.end(), 0.0f);
}

// Keeps loops inside the storage when count and size disagree: 10 with 8 entries gives 8, and -1
// gives 0.
int Count_Of(int n, std::size_t size) { return std::clamp(n, 0, static_cast<int>(size)); }

}  // namespace

void Bind_Model(atoms::Atom_List_Type& m) { Add_Once(Bound().atoms, &m); }
void Bind_Model(atoms::Mag_Atom_List_Type& m) { Add_Once(Bound().magnetic_atoms, &m); }
void Bind_Model(magnetic::Magnetic_Domain_Type& m) { Add_Once(Bound().domains, &m); }
void Bind_Model(molecules::Molecular_Crystal_Type& m) { Add_Once(Bound().crystals, &m); }
// The crystal overload of Renumber_Codes already reaches the molecules in Mol, so one of those
// must not be bound here as well, or its codes would drop twice.
void Bind_Model(molecules::Molecule_Type& m) { Add_Once(Bound().molecules, &m); }
void Bind_Model(NonAtomic_Parameter_List_Type& m) { Add_Once(Bound().nonatomic, &m); }

void Release_Bound_Models() { Bound() = Bound_Models{}; }

bool Renumber_Codes(int n, atoms::Atom_List_Type& model) {
  bool held = false;
  for (int i = 0; i < Count_Of(model.Natoms, model.Atom.size()); ++i) held = Renumber_Atom(n, model.Atom[i]) || held;
  return held;
}

bool Renumber_Codes(int n, atoms::Mag_Atom_List_Type& model) {
  bool held = false;
  for (int i = 0; i < Count_Of(model.Natoms, model.Atom.size()); ++i) {
    atoms::Mag_Atom_Type& a = model.Atom[i];
    // Covers every vector in use, not just the last, because atoms may hold codes in earlier ones.
    for (int k = 0; k < std::clamp(a.N_Sk, 0, 12); ++k) {
      const std::size_t kk = k;
      for (int c = 0; c < 3; ++c) {
        held = Renumber_One(n, a.Rk_Code[kk][c], a.Rk_Multiplier[kk][c]) || held;
        held = Renumber_One(n, a.Ik_Code[kk][c], a.Ik_Multiplier[kk][c]) || held;
      }
      held = Renumber_One(n, a.Mphask_Code[kk], a.Mphask_Multiplier[kk]) || held;
      for (std::size_t j = 0; j < 12; ++j)
        held = Renumber_One(n, a.Coef_BasF_Code[j][kk], a.Coef_BasF_Multiplier[j][kk]) || held;
    }
  }
  return held;
}

bool Renumber_Codes(int n, magnetic::Magnetic_Domain_Type& model) {
  bool held = false;
  // Without chirality the second population is not in use and its code is left as it is.
  const int entries = model.Chirality ? 2 : 1;
  for (int i = 0; i < std::clamp(model.Num_Domains, 0, magnetic::Max_Magnetic_Domains); ++i)
    for (int e = 0; e < entries; ++e) held = Renumber_One(n, model.Pop_Code[i][e], model.Pop_Multiplier[i][e]) || held;
  return held;
}

bool Renumber_Codes(int n, molecules::Molecule_Type& m) {
  bool held = false;
  for (int i = 0; i < 3; ++i) {
    held = Renumber_One(n, m.Centre_Code[i], m.Centre_Mult[i]) || held;
    held = Renumber_One(n, m.Orient_Code[i], m.Orient_Mult[i]) || held;
  }
  for (int i = 0; i < 6; ++i) {
    held = Renumber_One(n, m.T_Code[i], m.T_Mult[i]) || held;
    held = Renumber_One(n, m.L_Code[i], m.L_Mult[i]) || held;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) held = Renumber_One(n, m.S_Code[i][j], m.S_Mult[i][j]) || held;
  // Codes and multipliers are separate vectors, so the shorter one sets the limit.
  for (std::size_t k = 0; k < m.Atom_Coord_Code.size() && k < m.Atom_Coord_Mult.size(); ++k)
    for (int i = 0; i < 3; ++i) held = Renumber_One(n, m.Atom_Coord_Code[k][i], m.Atom_Coord_Mult[k][i]) || held;
  for (std::size_t k = 0; k < m.Atom_Biso_Code.size() && k < m.Atom_Biso_Mult.size(); ++k)
    held = Renumber_One(n, m.Atom_Biso_Code[k], m.Atom_Biso_Mult[k]) || held;
  for (std::size_t k = 0; k < m.Atom_Occ_Code.size() && k < m.Atom_Occ_Mult.size(); ++k)
    held = Renumber_One(n, m.Atom_Occ_Code[k], m.Atom_Occ_Mult[k]) || held;
  return held;
}

bool Renumber_Codes(int n, molecules::Molecular_Crystal_Type& c) {
  bool held = false;
  // Walks the whole of Atm and Mol, whereas Reset_Refinement_Codes stops at N_Free and N_Mol.
  for (auto& a : c.Atm) held = Renumber_Atom(n, a) || held;
  for (auto& m : c.Mol) held = Renumber_Codes(n, m) || held;
  return held;
}

bool Renumber_Codes(int n, NonAtomic_Parameter_List_Type& model) {
  bool held = false;
  for (int i = 0; i < Count_Of(model.NPar, model.Par.size()); ++i) {
    auto& p = model.Par[i];
    held = Renumber_One(n, p.Code, p.Multiplier) || held;
  }
  return held;
}

// The holder is the model the caller has already renumbered for this n; a second pass would lower
// its codes again. It is compared by address only and never dereferenced, so any model type fits,
// and a null holder means that all bound models are treated. A model that was never bound keeps
// its old codes.
void Remove_Parameter_From_Models(int n, const void* holder) {
  Bound_Models& b = Bound();
  auto others = [&](auto& models) {
    for (auto* m : models)
      if (static_cast<const void*>(m) != holder) Renumber_Codes(n, *m);
  };
  others(b.atoms);
  others(b.magnetic_atoms);
  others(b.domains);
  others(b.crystals);
  others(b.molecules);
  others(b.nonatomic);
  Delete_Refinable_Parameter(n);
}

// Null arguments are skipped, and models not passed keep their codes. Each model given is also
// bound, so later removals reach it. The list of refinable parameters itself is not emptied here.
void Reset_Refinement_Codes(atoms::Atom_List_Type* atoms, atoms::Mag_Atom_List_Type* magnetic_atoms,
                            magnetic::Magnetic_Domain_Type* domains, molecules::Molecular_Crystal_Type* crystal,
                            molecules::Molecule_Type* molecule, NonAtomic_Parameter_List_Type* nonatomic) {
  if (atoms) {
    for (int i = 0; i < Count_Of(atoms->Natoms, atoms->Atom.size()); ++i) Reset_Atom(atoms->Atom[i]);
    Bind_Model(*atoms);
  }
  if (magnetic_atoms) {
    for (int i = 0; i < Count_Of(magnetic_atoms->Natoms, magnetic_atoms->Atom.size()); ++i) {
      auto& a = magnetic_atoms->Atom[i];
      // Clears the arrays whole, for all propagation vectors, whatever N_Sk says.
      a.Rk_Code = {};
      a.Rk_Multiplier = {};
      a.Ik_Code = {};
      a.Ik_Multiplier = {};
      a.Mphask_Code.fill(0);
      a.Mphask_Multiplier.fill(0);
      a.Coef_BasF_Code = {};
      a.Coef_BasF_Multiplier = {};
    }
    Bind_Model(*magnetic_atoms);
  }
  if (domains) {
    // Both entries of every domain, whether or not chirality is in use.
    for (int i = 0; i < std::clamp(domains->Num_Domains, 0, magnetic::Max_Magnetic_Domains); ++i) {
      domains->Pop_Code[i] = {0, 0};
      domains->Pop_Multiplier[i] = {0, 0};
    }
    Bind_Model(*domains);
  }
  if (crystal) {
    for (int i = 0; i < Count_Of(crystal->N_Free, crystal->Atm.size()); ++i) Reset_Atom(crystal->Atm[i]);
    for (int i = 0; i < Count_Of(crystal->N_Mol, crystal->Mol.size()); ++i) Reset_Molecule(crystal->Mol[i]);
    Bind_Model(*crystal);
  }
  if (molecule) {
    Reset_Molecule(*molecule);
    Bind_Model(*molecule);
  }
  if (nonatomic) {
    for (int i = 0; i < Count_Of(nonatomic->NPar, nonatomic->Par.size()); ++i) {
      nonatomic->Par[i].Code = 0;
      nonatomic->Par[i].Multiplier = 0;
    }
    Bind_Model(*nonatomic);
  }
}

}  // namespace quellix::refinement_codes
