// Back-substitution of the parameter vector into the models.
#include "refinement_codes/back_substitution.h"

#include <algorithm>

#include "refinement_codes/parameter_list.h"

namespace quellix::refinement_codes {

namespace {

// Reduces the mode to one lower-case letter, so that the callers test only for 'v' and 's'. An
// absent mode gives 's'; an all-blank one gives ' ', which matches neither and so changes no
// value; "  Value" gives 'v'.
char Mode_Character(std::optional<std::string_view> mode) {
  if (!mode) return 's';
  const std::size_t first = mode->find_first_not_of(' ');
  if (first == std::string_view::npos) return ' ';
  const char c = (*mode)[first];
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Calls f(code, multiplier, value, deviation) for the eleven quantities of an atom, in the
// order coordinates, Biso, occupancy, anisotropic components.
template <class A, class F>
void For_Each_Quantity(A& a, F&& f) {
  for (int i = 0; i < 3; ++i) f(a.X_Code[i], a.X_Multiplier[i], a.X[i], a.X_Std[i]);
  f(a.Biso_Code, a.Biso_Multiplier, a.Biso, a.Biso_Std);
  f(a.Occ_Code, a.Occ_Multiplier, a.Occ, a.Occ_Std);
  for (int i = 0; i < 6; ++i) f(a.U_Code[i], a.U_Multiplier[i], a.U[i], a.U_Std[i]);
}

// The molecule's quantities, f(code, multiplier, value); S column by column.
template <class F>
void For_Each_Quantity(molecules::Molecule_Type& m, F&& f) {
  // The loop is bounded by the shortest of the arrays it indexes, so arrays of unequal length are
  // visited only as far as all of them reach. A negative N_Atoms is raised to 0 before the cast,
  // which would otherwise turn it into a huge unsigned count.
  const std::size_t n =
      std::min({static_cast<std::size_t>(std::max(m.N_Atoms, 0)), m.Atom_Coord.size(), m.Atom_Coord_Code.size(),
                m.Atom_Coord_Mult.size(), m.Atom_Biso.size(), m.Atom_Biso_Code.size(), m.Atom_Biso_Mult.size(),
                m.Atom_Occ.size(), m.Atom_Occ_Code.size(), m.Atom_Occ_Mult.size()});
  for (std::size_t k = 0; k < n; ++k) {
    for (int i = 0; i < 3; ++i) f(m.Atom_Coord_Code[k][i], m.Atom_Coord_Mult[k][i], m.Atom_Coord[k][i]);
    f(m.Atom_Biso_Code[k], m.Atom_Biso_Mult[k], m.Atom_Biso[k]);
    f(m.Atom_Occ_Code[k], m.Atom_Occ_Mult[k], m.Atom_Occ[k]);
  }
  for (int i = 0; i < 3; ++i) f(m.Centre_Code[i], m.Centre_Mult[i], m.Centre[i]);
  for (int i = 0; i < 3; ++i) f(m.Orient_Code[i], m.Orient_Mult[i], m.Orient_Angles[i]);
  for (int i = 0; i < 6; ++i) f(m.T_Code[i], m.T_Mult[i], m.T_Tensor[i]);
  for (int i = 0; i < 6; ++i) f(m.L_Code[i], m.L_Mult[i], m.L_Tensor[i]);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) f(m.S_Code[i][j], m.S_Mult[i][j], m.S_Tensor[i][j]);
}

// The magnetic quantities of the atom's last propagation vector and then the domain populations,
// f(code, multiplier, value, deviation, moment component).
template <class F>
void For_Each_Quantity(atoms::Mag_Atom_List_Type& atoms, bool spherical, magnetic::Magnetic_Domain_Type& d, F&& f) {
  const int count = std::clamp(atoms.Natoms, 0, static_cast<int>(atoms.Atom.size()));
  for (int n = 0; n < count; ++n) {
    atoms::Mag_Atom_Type& a = atoms.Atom[n];
    // N_Sk picks the one vector handled here: N_Sk = 3 selects index 2. An atom with N_Sk outside
    // 1 to 12 is skipped whole, phase and coefficients included.
    if (a.N_Sk < 1 || a.N_Sk > 12) continue;
    const std::size_t k = a.N_Sk - 1;
    // These are references, so that what f writes lands in the atom. The frame only selects where
    // values and deviations are kept; the codes and multipliers used below are the same arrays for
    // both frames.
    auto& r = spherical ? a.Rk_Derived[k] : a.Rk[k];
    auto& rs = spherical ? a.Rk_Derived_Std[k] : a.Rk_Std[k];
    auto& im = spherical ? a.Ik_Derived[k] : a.Ik[k];
    auto& is = spherical ? a.Ik_Derived_Std[k] : a.Ik_Std[k];
    // The last argument marks moment components, whose deviations Vector_To_Magnetic_Atoms treats
    // apart from those of the phase, the coefficients and the populations.
    for (int c = 0; c < 3; ++c) f(a.Rk_Code[k][c], a.Rk_Multiplier[k][c], r[c], rs[c], true);
    for (int c = 0; c < 3; ++c) f(a.Ik_Code[k][c], a.Ik_Multiplier[k][c], im[c], is[c], true);
    f(a.Mphask_Code[k], a.Mphask_Multiplier[k], a.Mphask[k], a.Mphask_Std[k], false);
    for (std::size_t j = 0; j < 12; ++j)
      f(a.Coef_BasF_Code[j][k], a.Coef_BasF_Multiplier[j][k], a.Coef_BasF[j][k], a.Coef_BasF_Std[j][k], false);
  }
  const int entries = d.Chirality ? 2 : 1;
  for (int i = 0; i < std::clamp(d.Num_Domains, 0, magnetic::Max_Magnetic_Domains); ++i)
    for (int e = 0; e < entries; ++e) {
      const std::size_t ii = i, ee = e;
      f(d.Pop_Code[ii][ee], d.Pop_Multiplier[ii][ee], d.Population[ii][ee], d.Population_Std[ii][ee], false);
    }
}

// value and deviation of one quantity with code > 0.
inline void Put(char m, int code, float mult, float& v, float* sd) {
  // The code indexes the lists directly, parameter 1 at element 1, so it must lie in 1 to
  // Param_Count. The callers see to that with a checking pass and by skipping codes of 0 or less.
  const auto& l = Refinable_Parameter_List;
  const std::size_t k = code;
  // 'v' overwrites, so repeating the call gives the same value, while 's' adds, so each call
  // applies the shift once more. With value 0.30, shift 0.02 and multiplier 0.5, one 's' call
  // gives 0.31 and a second one 0.32.
  if (m == 'v') v = l.Param_Value[k] * mult;
  else if (m == 's') v += l.Param_Shift[k] * mult;
  if (sd) *sd = l.Param_Sigma[k] * mult;
}

bool Spherical(const magnetic::Magnetic_Symmetry_K_Type& s) {
  std::string_view frame = s.Moment_Frame;
  while (!frame.empty() && frame.back() == ' ') frame.remove_suffix(1);
  return frame == "Spherical_Frame";
}

// Codes count from 1, so a code equal to Param_Count is still valid. Zero and negative codes pass
// too, and the writing passes skip them.
bool Wrong_Code(int code) { return code > Refinable_Parameter_List.Param_Count; }

void Report_Wrong() { Set_Refcodes_Error("Number of Refinable parameters is wrong"); }

}  // namespace

void Vector_To_Atoms(atoms::Atom_List_Type& atoms, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  const auto& list = Refinable_Parameter_List;
  const int count = list.Param_Count;
  // Every code is checked first, so that a wrong one leaves the whole model as it was.
  bool wrong = false;
  for (int n = 0; n < atoms.Natoms; ++n)
    For_Each_Quantity(atoms.Atom[n], [&](int code, float, float, float) { wrong = wrong || code > count; });
  if (wrong) return Report_Wrong();

  const char m = Mode_Character(mode);
  // The pointers stay valid through the loop because nothing in it resizes the lists.
  const float* value = list.Param_Value.data();
  const float* shift = list.Param_Shift.data();
  const float* sigma = list.Param_Sigma.data();
  for (int n = 0; n < atoms.Natoms; ++n)
    For_Each_Quantity(atoms.Atom[n], [&](int code, float mult, float& v, float& sd) {
      // A quantity that is not refined keeps both its value and its deviation.
      if (code <= 0) return;
      if (m == 'v') v = value[code] * mult;
      else if (m == 's') v += shift[code] * mult;
      sd = sigma[code] * mult;
    });
}

void Vector_To_Magnetic_Atoms(atoms::Mag_Atom_List_Type& atoms, std::optional<std::string_view> mode,
                              const magnetic::Magnetic_Symmetry_K_Type& symmetry,
                              magnetic::Magnetic_Domain_Type& domains) {
  Reset_Refcodes_Error();
  // Decided once, so that the checking and the writing pass address the same arrays.
  const bool spherical = Spherical(symmetry);
  bool wrong = false;
  For_Each_Quantity(atoms, spherical, domains,
                    [&](int code, float, float, float, bool) { wrong = wrong || Wrong_Code(code); });
  if (wrong) return Report_Wrong();
  const char m = Mode_Character(mode);
  For_Each_Quantity(atoms, spherical, domains, [&](int code, float mult, float& v, float& sd, bool moment) {
    if (code <= 0) return;
    // The null pointer makes Put leave the deviation alone.
    Put(m, code, mult, v, moment && m != 'v' && m != 's' ? nullptr : &sd);
  });
}

void Vector_To_Molecule(molecules::Molecule_Type& molecule, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  bool wrong = false;
  For_Each_Quantity(molecule, [&](int code, float, float) { wrong = wrong || Wrong_Code(code); });
  if (wrong) return Report_Wrong();
  const char m = Mode_Character(mode);
  For_Each_Quantity(molecule, [&](int code, float mult, float& v) {
    if (code > 0) Put(m, code, mult, v, nullptr);
  });
}

void Vector_To_Molcrys(molecules::Molecular_Crystal_Type& crystal, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  // Both passes share these bounds; a negative count becomes 0 and a count beyond the array is cut
  // to its size.
  const std::size_t free_atoms = std::clamp(crystal.N_Free, 0, static_cast<int>(crystal.Atm.size()));
  const std::size_t mols = std::clamp(crystal.N_Mol, 0, static_cast<int>(crystal.Mol.size()));
  bool wrong = false;
  for (std::size_t i = 0; i < free_atoms; ++i)
    For_Each_Quantity(crystal.Atm[i], [&](int code, float, float, float) { wrong = wrong || Wrong_Code(code); });
  // The molecules are checked before the free atoms are written, so a wrong code in the last
  // molecule still leaves the free atoms as they were.
  for (std::size_t i = 0; i < mols; ++i)
    For_Each_Quantity(crystal.Mol[i], [&](int code, float, float) { wrong = wrong || Wrong_Code(code); });
  if (wrong) return Report_Wrong();
  const char m = Mode_Character(mode);
  // The visitor is handed each atom's deviation but leaves it unnamed and unwritten; Put gets a
  // null pointer in its place.
  for (std::size_t i = 0; i < free_atoms; ++i)
    For_Each_Quantity(crystal.Atm[i], [&](int code, float mult, float& v, float&) {
      if (code > 0) Put(m, code, mult, v, nullptr);
    });
  for (std::size_t i = 0; i < mols; ++i)
    For_Each_Quantity(crystal.Mol[i], [&](int code, float mult, float& v) {
      if (code > 0) Put(m, code, mult, v, nullptr);
    });
}

void Vector_To_NonAtomic(NonAtomic_Parameter_List_Type& list, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  const std::size_t n = std::clamp(list.NPar, 0, static_cast<int>(list.Par.size()));
  // Returning at the first wrong code is enough here, because nothing is written until this loop
  // has passed the whole list.
  for (std::size_t i = 0; i < n; ++i)
    if (Wrong_Code(list.Par[i].Code)) return Report_Wrong();
  const char m = Mode_Character(mode);
  for (std::size_t i = 0; i < n; ++i)
    if (list.Par[i].Code > 0) Put(m, list.Par[i].Code, list.Par[i].Multiplier, list.Par[i].Value, &list.Par[i].Sigma);
}

}  // namespace quellix::refinement_codes
