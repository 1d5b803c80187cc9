// Nuclear structure factor: one pass over atoms and operators that also gathers every operator
// sum the derivatives need.
#include "sfac/nuclear_sf.h"
#include "model/pcr_codes.h"

#include <cmath>

namespace tarnvale {
namespace {

// Per atom: G(+h) and G(-h), the operator sums with the multiplier, and their derivatives with
// respect to the three coordinates, the six betas and the 46 multiplier parameters.
constexpr int Slots = 1 + 3 + 6 + 46;

struct Nuclear_Work {
  std::vector<Complex> Gp, Gm;  // Slots per atom
  std::vector<Complex> W, W0;   // atom weight (f + i f'') Occ T and the same without Occ
  std::vector<int> Ops;
  quellix::Slots<float, SF_Atom_Parameters> Dfr{}, Dfi{};  // derivatives of the form factor by each atom parameter
  void Reserve(int nat) {
    const std::size_t n = static_cast<std::size_t>(nat) * Slots;
    if (Gp.size() < n) {
      Gp.resize(n);
      Gm.resize(n);
    }
    if (W.size() < static_cast<std::size_t>(nat)) {
      W.resize(nat);
      W0.resize(nat);
    }
    if (Ops.size() < SF_Max_Operators + 1) Ops.resize(SF_Max_Operators + 1);
  }
};

// One per thread: the reflections of a pass may be summed on several at once.
thread_local Nuclear_Work Thread_Work;

}  // namespace

void Nuclear_Structure_Factor_Sum(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                  const Vec3f& h, float s2, float& result, const quellix::Slot_Vector<Vec3f>* positions,
                                  Position_Derivative_Sink position_derivative) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  const bool deriv = Derivatives_Wanted(phase);
  const int natoms = nat > 0 ? nat : 0;
  Nuclear_Work& work = Thread_Work;
  work.Reserve(natoms > 0 ? natoms : 1);
  const Complex I(0.0f, 1.0f);
  Complex Fp(0.0f, 0.0f), Fm(0.0f, 0.0f);

  for (int i = 0; i < natoms; ++i) {
    const int iat = offset + 1 + i;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    Complex* gp = &work.Gp[static_cast<std::size_t>(i) * Slots];
    Complex* gm = &work.Gm[static_cast<std::size_t>(i) * Slots];
    const int used = SF_Data.Atom_Species(iat, 1, pattern) < 0 ? Slots : 10;
    for (int k = 0; k < used; ++k) gp[k] = gm[k] = Complex(0.0f, 0.0f);
    float f = 1.0f, fpp = 0.0f;
    Atom_Scattering_Factor(pattern, phase, iat, s2, f, fpp);
    const float t = std::exp(-atom.Atom_Par[apar::Biso] * s2);
    work.W0[i] = Complex(f * t, fpp * t);
    const Complex w = work.W0[i] * atom.Atom_Par[apar::Occ];
    work.W[i] = w;
    const int spc = SF_Data.Atom_Species(iat, 1, pattern);
    const bool multiplier = spc < 0;
    const bool betas = deriv && atom.N_t > 1;
    const Vec3f r =
        positions ? (*positions)[iat] : Vec3f{atom.Atom_Par[apar::X], atom.Atom_Par[apar::Y], atom.Atom_Par[apar::Z]};
    const int nops = Atom_Operator_Range(atom, nsym, work.Ops.data());
    for (int o = 0; o < nops; ++o) {
      const auto& op = ph.Ops[work.Ops[o]];
      const Vec3f hp = Row_Times(h, op.Rotation);
      const float phi = Two_Pi * (Dot(hp, r) + Dot(h, op.Translation));
      const float c = std::cos(phi), s = std::sin(phi);
      const float ta = Anisotropic_Factor(atom, hp);
      float fr = 1.0f, fi = 0.0f;
      if (multiplier) {
        if (atom.Typ == "SASH")
          Calc_SASH_Form_Factor(pattern, phase, spc, iat, s2, hp, fr, fi, work.Dfr.data(), work.Dfi.data());
        else Get_Object_Form_Factor(pattern, phase, spc, iat, s2, hp, fr, fi, work.Dfr.data(), work.Dfi.data());
      }
      const Complex m(ta * fr, ta * fi);
      const Complex ep = cen == 1 ? Complex(c, s) : Complex(c, 0.0f);
      const Complex zp = m * ep;
      gp[0] += zp;
      // Without a complex multiplier every sum at -h is the conjugate of its sum at h.
      const bool both = multiplier;
      const Complex em = cen == 1 ? Complex(c, -s) : Complex(c, 0.0f);
      const Complex zm = m * em;
      if (both) gm[0] += zm;
      if (!deriv) continue;
      for (int j = 0; j < 3; ++j) {
        const float g = Two_Pi * hp[j];
        if (cen == 1) {
          gp[1 + j] += zp * (I * g);
          if (both) gm[1 + j] += zm * (-I * g);
        } else {
          gp[1 + j] += m * (-s * g);
          if (both) gm[1 + j] += m * (-s * g);
        }
      }
      if (betas) {
        const float q[6] = {hp[0] * hp[0],        hp[1] * hp[1],        hp[2] * hp[2],
                            2.0f * hp[0] * hp[1], 2.0f * hp[0] * hp[2], 2.0f * hp[1] * hp[2]};
        for (int p = 0; p < 6; ++p) {
          gp[4 + p] -= zp * q[p];
          if (both) gm[4 + p] -= zm * q[p];
        }
        if (multiplier) {
          for (int k = apar::FF1; k <= SF_Atom_Parameters; ++k) {
            const Complex dm(ta * work.Dfr[k], ta * work.Dfi[k]);
            gp[10 + k - apar::FF1] += dm * ep;
            gm[10 + k - apar::FF1] += dm * em;
          }
        }
      }
    }
    if (!multiplier)
      for (int k = 0; k < 10; ++k) gm[k] = std::conj(gp[k]);
    Fp += w * gp[0];
    Fm += w * gm[0];
  }

  SF_Reflection_Ref rv = SF_Data.Refl(pattern, reflection);
  const int irf = ph.Irf[pattern];
  if (irf == Irf_List_AB || irf == -Irf_Integrated) {
    const Complex supplied(rv.ASFA / ph.Lattice_Factor, rv.BSFA / ph.Lattice_Factor);
    Fp += supplied;
    Fm += supplied;
  } else {
    rv.ASFA = Fp.real() * ph.Lattice_Factor;
    rv.BSFA = Fp.imag() * ph.Lattice_Factor;
  }
  const int fou = PCR_Patterns[pattern].Fou;
  if (fou != Fou_None || PCR.Rpa == Rpa_CIF || PCR.Rpa == Rpa_Sequence_Append_CIF || PCR.Rpa == Rpa_Sequence_New_CIF)
    rv.FHASEN = Structure_Factor_Phase(Fp.real(), Fp.imag());
  const int ipow = ph.ipow[pattern];
  const bool single = (irf == Irf_Integrated || irf == -Irf_Integrated) && ipow > -2 && ipow < 2;
  const float M = static_cast<float>(ph.Lattice_Factor_Sq);
  const float intensity = single ? std::norm(Fp) : 0.5f * (std::norm(Fp) + std::norm(Fm));
  result = intensity * M;
  if (!deriv) return;

  // dI = Re(conj(F+) dF+ + conj(F-) dF-) for the average, 2 Re(conj(F+) dF+) for |F(h)|^2.
  const Complex cp = std::conj(Fp), cm = std::conj(Fm);
  auto d_intensity = [&](const Complex& dp, const Complex& dm) {
    return single ? 2.0f * (cp * dp).real() : (cp * dp).real() + (cm * dm).real();
  };
  for (int i = 0; i < natoms; ++i) {
    const int iat = offset + 1 + i;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const Complex* gp = &work.Gp[static_cast<std::size_t>(i) * Slots];
    const Complex* gm = &work.Gm[static_cast<std::size_t>(i) * Slots];
    const Complex w = work.W[i];
    for (int k = apar::X; k <= apar::Z; ++k) {
      const float d = M * d_intensity(w * gp[k], w * gm[k]);
      if (Npar(atom, (k)) != 0) Add_Derivative(Npar(atom, (k)), Code_Sign(Mult(atom, (k))) * d);
      else if (position_derivative) position_derivative(iat, k, d);
    }
    if (Npar(atom, apar::Biso) != 0)
      Add_Derivative(Npar(atom, apar::Biso),
                     Code_Sign(Mult(atom, apar::Biso)) * M * d_intensity(-s2 * w * gp[0], -s2 * w * gm[0]));
    if (Npar(atom, apar::Occ) != 0) {
      const Complex w0 = work.W0[i];
      Add_Derivative(Npar(atom, apar::Occ), Code_Sign(Mult(atom, apar::Occ)) * M * d_intensity(w0 * gp[0], w0 * gm[0]));
    }
    if (atom.N_t <= 1) continue;
    const int last = SF_Data.Atom_Species(iat, 1, pattern) < 0 ? SF_Atom_Parameters : apar::bet23;
    for (int k = apar::bet11; k <= last; ++k) {
      const int n = Npar(atom, (k));
      if (n == 0) continue;
      const int slot = k <= apar::bet23 ? 4 + (k - apar::bet11) : 10 + (k - apar::FF1);
      Add_Derivative(n, Code_Sign(Mult(atom, (k))) * M * d_intensity(w * gp[slot], w * gm[slot]));
    }
  }
}

void Calc_Nuclear_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                   const Vec3f& h, float s2, float& result) {
  Nuclear_Structure_Factor_Sum(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result, nullptr, nullptr);
}

}  // namespace tarnvale
