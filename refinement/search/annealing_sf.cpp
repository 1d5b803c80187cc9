// The search's nuclear sum: one exponential per atom, one exponential and one sine-cosine pair
// per atom and operator, nothing allocated.
#include "search/annealing_sf.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

// Scratch space that Atom_Operator_Range refills for each atom and the operator loop reads
// straight after. One list serves all calls, so two sums must not run at the same time.
quellix::Slots<int, SF_Max_Operators> Operator_List{};

}  // namespace

// Stops at the first atom it refuses. Only a negative species index is refused: an index of 0
// passes, and the sum then takes its fpp as 0.
std::string Check_SA_Atoms(int pattern, int offset, int nat) {
  for (int a = 1; a <= nat; ++a) {
    const int iat = offset + a;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    if (atom.Typ == "SASH" || SF_Data.Atom_Species(iat, 1, pattern) < 0)
      return "Atom " + atom.Atom + ": SASH and object atoms cannot be searched (no tabulated scattering factor)";
  }
  return "";
}

void Fill_SA_Nuclear_Table(int pattern, int phase, int nat, int offset, int first, int last, const float* s2_of_slot) {
  auto& var = Pattern_Arrays.VAR;
  // Slots run downwards, so s2_of_slot[0] belongs to slot first. With first = 100 and nat = 3,
  // atom 2 of slot 98 goes to row 2 x 3 + 2 = 8.
  for (int slot = first; slot >= last; --slot) {
    const float s2 = s2_of_slot[first - slot];
    for (int a = 1; a <= nat; ++a) {
      float f = 1.0f, fpp = 0.0f;
      Atom_Scattering_Factor(pattern, phase, offset + a, s2, f, fpp);
      const std::int64_t row = static_cast<std::int64_t>(first - slot) * nat + a;
      // Rows beyond the table are dropped without a message, so the size has to be tested
      // beforehand, as Check_SA_Memory does with SA_Table_Fits.
      if (row > var.n1) continue;
      var(row, 1) = f;
      // Column 2: the magnetic form factor, 0 for an atom without a magnetic species.
      if (var.n2 >= 2) var(row, 2) = Magnetic_Form_Factor(pattern, offset + a, s2);
    }
  }
}

namespace {

// The sum of the search with the positions of the model's atoms, or those of the cache.
void Nuclear_Sum_SA(int pattern, int first, int slot, int phase, int nsym, int nat, int offset, int cen, const Vec3f& h,
                    float s2, float& f2, const Vec3f* positions) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const SF_Pattern_Tables& tables = SF_Data.Patterns[pattern];
  const auto& var = Pattern_Arrays.VAR;
  // The same row rule as in Fill_SA_Nuclear_Table: first and nat must be those the table was
  // filled with, or the atoms take the factors of other reflections.
  const std::int64_t base = static_cast<std::int64_t>(first - slot) * nat;
  float a = 0.0f, b = 0.0f, a2 = 0.0f, b2 = 0.0f;
  for (int i = 1; i <= nat; ++i) {
    const int iat = offset + i;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const float f = var(base + i, 1);
    const int spc = SF_Data.Atom_Species(iat, 1, pattern);
    const float fpp = spc >= 1 && spc <= SF_Max_Species ? tables.Dfpp[spc] : 0.0f;
    const float u = atom.Atom_Par[apar::Occ] * std::exp(-atom.Atom_Par[apar::Biso] * s2);
    const int nops = Atom_Operator_Range(atom, nsym, Operator_List.data());
    const Vec3f x = positions != nullptr
                        ? positions[iat]
                        : Vec3f{atom.Atom_Par[apar::X], atom.Atom_Par[apar::Y], atom.Atom_Par[apar::Z]};
    float c = 0.0f, s = 0.0f;
    for (int o = 0; o < nops; ++o) {
      const auto& op = ph.Ops[Operator_List[o]];
      // Rotating the indices instead of the atom gives the same phase, since (hR).x = h.(Rx), and
      // the rotated indices serve the anisotropic factor as well.
      const Vec3f hp = Row_Times(h, op.Rotation);
      const float phi = Two_Pi * (hp[0] * x[0] + hp[1] * x[1] + hp[2] * x[2] + Dot(h, op.Translation));
      const float t = Anisotropic_Factor(atom, hp);
      c += t * std::cos(phi);
      // For any other cen the sine sum stays 0, and with it b and b2.
      if (cen == 1) s += t * std::sin(phi);
    }
    // The product (f + i fpp)(c + i s) is kept as four separate sums: its real part is a - b2 and
    // its imaginary part a2 + b. The intensity below needs them apart.
    a += c * f * u;
    a2 += c * fpp * u;
    b += s * f * u;
    b2 += s * fpp * u;
  }
  SF_Reflection_Ref rv = SF_Data.Refl(pattern, slot);
  const int irf = ph.Irf[pattern];
  // The stored parts are those of the whole cell (times the lattice factor), as the
  // refinement's sum keeps them.
  if (irf == Irf_List_AB || irf == -Irf_Integrated) {
    // Here the stored parts are an input added to the atoms' sum, so they are brought back from
    // the whole cell first. In the other branch they are overwritten by this sum.
    a += rv.ASFA / ph.Lattice_Factor;
    b += rv.BSFA / ph.Lattice_Factor;
  } else {
    rv.ASFA = (a - b2) * ph.Lattice_Factor;
    rv.BSFA = (a2 + b) * ph.Lattice_Factor;
  }
  // The four squares alone are the mean of |F|^2 over h and -h, because the cross term 2 (a2 b -
  // b2 a) changes sign between the two. The next lines add that term only for Irf 4 or -4 with
  // ipow from -1 to 1, which gives (a - b2)^2 + (a2 + b)^2 for the one reflection.
  float q = a * a + b * b + a2 * a2 + b2 * b2;
  const int ipow = ph.ipow[pattern];
  if ((irf == Irf_Integrated || irf == -Irf_Integrated) && ipow > -2 && ipow < 2) q += 2.0f * (a2 * b - b2 * a);
  f2 = static_cast<float>(ph.Lattice_Factor_Sq) * q;
}

}  // namespace

void Calc_Nuclear_Structure_Factor_SA(int pattern, int first, int slot, int phase, int nsym, int nat, int offset,
                                      int cen, const Vec3f& h, float s2, float& f2) {
  // The null pointer makes the sum read the coordinates from PCR_Atoms at each call, so a moved
  // atom counts at once.
  Nuclear_Sum_SA(pattern, first, slot, phase, nsym, nat, offset, cen, h, s2, f2, nullptr);
}

// The product is formed in 64 bits, so a large nat x nref cannot overflow and seem to fit.
bool SA_Table_Fits(int nat, int nref) { return static_cast<std::int64_t>(nat) * nref <= Pattern_Arrays.VAR.n1; }

// Here last is the highest slot and first the lowest, both included. Fill_SA_Nuclear_Table names
// them the other way round, hence the swapped arguments in the call at the end.
void Check_SA_Memory(int pattern, int phase, int offset, int last, int first, const Mat3f& metric) {
  const int nat = SF_Data.Phases[phase].Nat;
  const int nref = last - first + 1;
  if (!SA_Table_Fits(nat, nref)) {
    Write_Message_Value("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =", nat * nref, 0.0f, 1);
    Show_Stop_Warning(" To overcome this problem increase MaxPOINT above NATM x NREF in tarnvale.dim", 1);
    return;
  }
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const auto& r = Refl_Arrays;
  thread_local std::vector<float> s2;
  s2.assign(std::max(nref, 0), 0.0f);
  for (int i = last; i >= first; --i) {
    // The indices are packed in three 8-bit fields, each raised by 128, so they range from -128 to
    // 127. The reflection (1, 0, -2) is 129, 128, 126, or 8487038. The sign of the code is no part
    // of them and is removed first.
    const int code = std::abs(r.IREFS(i, pattern));
    Vec3f h{float(((code >> 16) & 255) - 128), float(((code >> 8) & 255) - 128), float((code & 255) - 128)};
    const int k = r.IHKL(i, pattern);
    if (k > 0 && k <= ph.Nvk)
      for (int c = 0; c < 3; ++c) h[c] += ph.K[k][c];
    // Each cross term enters once and only the upper triangle is read, so the off-diagonal
    // elements must already carry their factor 2. The 0.25 turns 1/d^2 into (sin(theta)/lambda)^2.
    s2[last - i] = 0.25f * (metric[0][0] * h[0] * h[0] + metric[1][1] * h[1] * h[1] + metric[2][2] * h[2] * h[2] +
                            metric[1][2] * h[1] * h[2] + metric[0][2] * h[0] * h[2] + metric[0][1] * h[0] * h[1]);
  }
  Fill_SA_Nuclear_Table(pattern, phase, nat, offset, last, first, s2.data());
}

void Calc_SA_Cached_Structure_Factor(int pattern, int first, int slot, int phase, int nsym, int nat, int offset,
                                     int cen, const Vec3f& h, float s2, float& f2) {
  const std::size_t p = phase;
  // While the flag is set, changed coordinates or amplitudes are not seen. Occupancies and
  // temperature factors are still read from the model at each call.
  if (!SA_Displaced.Valid[p]) {
    const PCR_Phase_Type& f = PCR_Phases[p];
    // The mode count is 0 when the table has no column for this phase, and is otherwise limited to
    // the rows the table has.
    const int nvec =
        Mode_Tables.Vector_Modes.Last2() >= phase ? std::min(f.N_vector_modes, Mode_Tables.Vector_Modes.Last1()) : 0;
    for (int a = 1; a <= nat && offset + a <= SA_Max_Cached_Atoms; ++a) {
      const PCR_Atom_Type& atom = PCR_Atoms[offset + a];
      Vec3f x{atom.Atom_Par[apar::X], atom.Atom_Par[apar::Y], atom.Atom_Par[apar::Z]};
      const std::string label = quellix::strings::Fit_Text(atom.Atom, 6);
      for (int row = 1; row <= nvec; ++row) {
        const Vector_Mode_Type& e = Mode_Tables.Vector_Modes(row, phase);
        // Modes are matched by label, so a row acts on every atom of the phase that bears it, and
        // several rows for one atom add up. The model's own coordinates stay undisplaced.
        if (quellix::strings::Fit_Text(e.Atm, 6) != label) continue;
        const float amplitude = f.PAR(Default_PAR_Last_Used + e.Nm, 1);
        x[0] += e.Coeff * e.Vx * amplitude;
        x[1] += e.Coeff * e.Vy * amplitude;
        x[2] += e.Coeff * e.Vz * amplitude;
      }
      SA_Displaced.Positions[offset + a] = x;
    }
    SA_Displaced.Valid[p] = true;
  }
  Nuclear_Sum_SA(pattern, first, slot, phase, nsym, nat, offset, cen, h, s2, f2, SA_Displaced.Positions.data());
}

}  // namespace tarnvale
