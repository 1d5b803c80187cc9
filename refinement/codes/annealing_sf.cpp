// The search's nuclear sum: one exponential per atom, one exponential and one sine-cosine pair
// per atom and operator, nothing allocated.
#include "codes/annealing_sf.h"

#include <array>
#include <cmath>

namespace tarnvale {
namespace {

// Computes squared nuclear structure factors for trial models from scattering factors tabulated
// beforehand. Check_SA_Atoms screens the atoms, Fill_SA_Nuclear_Table fills Pattern_Arrays.VAR,
// and Calc_Nuclear_Structure_Factor_SA reads it for one reflection at a time. Filling and reading
// must use the same first and nat, which fix the row of an atom. Operator_List is scratch shared
// by all calls and refilled for each atom, so two sums must not run at once.
std::array<int, SF_Max_Operators + 1> Operator_List{};

}  // namespace

// Returns the message for the first atom refused, or an empty string when all nat atoms pass.
std::string Check_SA_Atoms(int pattern, int offset, int nat) {
  for (int a = 1; a <= nat; ++a) {
    const int iat = offset + a;
    const PCR_Atom_Type& atom = PCR_Atoms[static_cast<std::size_t>(iat)];
    if (atom.Typ == "SASH" || SF_Data.Atom_Species(iat, 1, pattern) < 0)
      return "Atom " + atom.Atom + ": SASH and object atoms cannot be searched (no tabulated scattering factor)";
  }
  return "";
}

void Fill_SA_Nuclear_Table(int pattern, int phase, int nat, int offset, int first, int last, const float* s2_of_slot) {
  auto& var = Pattern_Arrays.VAR;
  for (int slot = first; slot >= last; --slot) {
    const float s2 = s2_of_slot[first - slot];
    for (int a = 1; a <= nat; ++a) {
      float f = 1.0f, fpp = 0.0f;
      Atom_Scattering_Factor(pattern, phase, offset + a, s2, f, fpp);
      // Slots run downwards from first while rows run upwards: with first 500, slot 498 and nat 4,
      // atom 3 gets row 2 * 4 + 3 = 11.
      const std::int64_t row = static_cast<std::int64_t>(first - slot) * nat + a;
      if (row > var.extent[0]) continue;
      var(row, 1) = f;
      // Column 2: the magnetic form factor, 0 for an atom without a magnetic species.
      if (var.extent[1] >= 2) var(row, 2) = Magnetic_Form_Factor(pattern, offset + a, s2);
    }
  }
}

void Calc_Nuclear_Structure_Factor_SA(int pattern, int first, int slot, int phase, int nsym, int nat, int offset,
                                      int cen, const Vec3f& h, float s2, float& f2) {
  const SF_Phase_Type& ph = SF_Data.Phases[static_cast<std::size_t>(phase)];
  const SF_Pattern_Tables& tables = SF_Data.Patterns[static_cast<std::size_t>(pattern)];
  const auto& var = Pattern_Arrays.VAR;
  const std::int64_t base = static_cast<std::int64_t>(first - slot) * nat;
  float a = 0.0f, b = 0.0f, a2 = 0.0f, b2 = 0.0f;
  for (int i = 1; i <= nat; ++i) {
    const int iat = offset + i;
    const PCR_Atom_Type& atom = PCR_Atoms[static_cast<std::size_t>(iat)];
    const float f = var(base + i, 1);
    const int spc = SF_Data.Atom_Species(iat, 1, pattern);
    // A species index outside the table contributes no imaginary part.
    const float fpp = spc >= 1 && spc <= SF_Max_Species ? tables.Dfpp[static_cast<std::size_t>(spc)] : 0.0f;
    const float u = atom.Atom_Par[5] * std::exp(-atom.Atom_Par[4] * s2);
    const int nops = Atom_Operator_Range(atom, nsym, Operator_List.data());
    float c = 0.0f, s = 0.0f;
    for (int o = 0; o < nops; ++o) {
      const auto& op = ph.Ops[static_cast<std::size_t>(Operator_List[static_cast<std::size_t>(o)])];
      // Rotating h instead of the atom lets the phase use the coordinates as they stand, and the
      // anisotropic factor reuses hp.
      const Vec3f hp = Row_Times(h, op.Rotation);
      const float phi = Two_Pi * (hp[0] * atom.Atom_Par[1] + hp[1] * atom.Atom_Par[2] + hp[2] * atom.Atom_Par[3] +
                                  Dot(h, op.Translation));
      const float t = Anisotropic_Factor(atom, hp);
      c += t * std::cos(phi);
      // For other values of cen the sine sum stays 0, and so do b and b2.
      if (cen == 1) s += t * std::sin(phi);
    }
    a += c * f * u;
    a2 += c * fpp * u;
    b += s * f * u;
    b2 += s * fpp * u;
  }
  SF_Reflection_Ref rv = SF_Data.Refl(pattern, slot);
  const int irf = ph.Irf[static_cast<std::size_t>(pattern)];
  // The stored parts are those of the whole cell (times the lattice factor), as the
  // refinement's sum keeps them.
  if (irf == 3 || irf == -4) {
    // The stored parts carry the lattice factor, which is divided out here because f2 is
    // multiplied by its square at the end.
    a += rv.ASFA / ph.Lattice_Factor;
    b += rv.BSFA / ph.Lattice_Factor;
  } else {
    rv.ASFA = (a - b2) * ph.Lattice_Factor;
    rv.BSFA = (a2 + b) * ph.Lattice_Factor;
  }
  float q = a * a + b * b + a2 * a2 + b2 * b2;
  const int ipow = ph.ipow[static_cast<std::size_t>(pattern)];
  // The cross term turns the sum of squares into (a - b2)^2 + (a2 + b)^2. With a 3, b 1, a2 0.5
  // and b2 0.2, 10.29 becomes 10.09.
  if ((irf == 4 || irf == -4) && ipow > -2 && ipow < 2) q += 2.0f * (a2 * b - b2 * a);
  f2 = static_cast<float>(ph.Lattice_Factor_Sq) * q;
}

}  // namespace tarnvale
