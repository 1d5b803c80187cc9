// Back-substitution of the parameter vector into atom lists.
#include "refinement_codes/back_substitution.h"

#include "refinement_codes/parameter_list.h"

namespace quellix::refinement_codes {

namespace {

char Mode_Character(std::optional<std::string_view> mode) {
  if (!mode) return 's';
  const std::size_t first = mode->find_first_not_of(' ');
  if (first == std::string_view::npos) return ' ';
  const char c = (*mode)[first];
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Calls f(code, multiplier, value, deviation) for the eleven quantities of an atom, in the
// order coordinates, Biso, occupancy, anisotropic components.
template <class F>
void For_Each_Quantity(atoms::Atom_Type& a, F&& f) {
  for (int i = 0; i < 3; ++i) f(a.X_Code[i], a.X_Multiplier[i], a.X[i], a.X_Std[i]);
  f(a.Biso_Code, a.Biso_Multiplier, a.Biso, a.Biso_Std);
  f(a.Occ_Code, a.Occ_Multiplier, a.Occ, a.Occ_Std);
  for (int i = 0; i < 6; ++i) f(a.U_Code[i], a.U_Multiplier[i], a.U[i], a.U_Std[i]);
}

}  // namespace

void Vector_To_Atoms(atoms::Atom_List_Type& atoms, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  const auto& list = Refinable_Parameter_List;
  const int count = list.Param_Count;
  // Every code is checked first, so that a wrong one leaves the whole model as it was.
  bool wrong = false;
  for (int n = 0; n < atoms.Natoms; ++n)
    For_Each_Quantity(atoms.Atom[static_cast<std::size_t>(n)],
                      [&](int code, float, float, float) { wrong = wrong || code > count; });
  if (wrong) return Set_Refcodes_Error("Number of Refinable parameters is wrong");

  const char m = Mode_Character(mode);
  const float* value = list.Param_Value.data();
  const float* shift = list.Param_Shift.data();
  const float* sigma = list.Param_Sigma.data();
  for (int n = 0; n < atoms.Natoms; ++n)
    For_Each_Quantity(atoms.Atom[static_cast<std::size_t>(n)], [&](int code, float mult, float& v, float& sd) {
      if (code <= 0) return;
      if (m == 'v') v = value[code] * mult;
      else if (m == 's') v += shift[code] * mult;
      sd = sigma[code] * mult;
    });
}

}  // namespace quellix::refinement_codes
