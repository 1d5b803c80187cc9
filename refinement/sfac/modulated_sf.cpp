// Modulated structure factor: every atom of every operator image in every cell of the supercell,
// displaced by the sum of its waves, summed directly; the derivative tables of the per-atom sums
// are gathered in the same pass.
#include "sfac/modulated_sf.h"

#include <cmath>

#include "math/comparisons.h"
#include "math/integer_arithmetic.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

struct Wave_Terms {
  float A, B;  // A + iB = sum_c g_c (R_c + i I_c) exp(-i Phi) / a_c
  float Phi;   // 2 pi (phi + Ph)
  Vec3f g;     // h M(s, Dep)
  Vec3f k;     // the wave's propagation vector
};

struct Atom_Tables {
  quellix::Slots<float, SF_Atom_Parameters> dC{}, dS{};
  float C = 0, S = 0;
  float w = 0, wpp = 0, w0 = 0, w0pp = 0;
};

quellix::Slot_Vector<Atom_Tables> Tables;  // atoms 1..SF_Max_Atoms

// A wave with Dep 0 (or tables it does not reach) displaces nothing.
bool Wave_Displaces(const SF_Phase_Type& ph, int dep, int dvek) {
  return dep >= 1 && dep <= ph.DepMat && dvek >= 1 && dvek <= ph.Nvk;
}

int Number_Of_Given_Vectors(const SF_Phase_Type& ph) {
  if (ph.Nvk == 0) return 1;
  return ph.Minus_K_Added ? ph.Nvk / 2 : ph.Nvk;
}

int Search_Denominator(float kappa) {
  // The fractional part: a component above 1 is the same modulation as its remainder.
  float a = std::fabs(kappa);
  a -= std::floor(a);
  for (int l = 1; l <= 500; ++l)
    for (int m = 2; m <= 1000; ++m)
      if (std::fabs(float(l) / float(m) - a) < 0.001f) return m;
  return 1;
}

}  // namespace

void Get_Supercell_Multiplicities(int phase, int nk, std::array<int, 3>& N) {
  N = {1, 1, 1};
  if (nk < 1) return;
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  auto& den = K_Denominators[phase];
  for (int j = 1; j <= nk; ++j)
    for (int c = 0; c < 3; ++c) {
      const float kappa = ph.K[j][c];
      // A vector that only carries moments adds no cell; one that also modulates the structure
      // does (in one cell its nuclear satellites would have the strength of a Bragg reflection).
      const bool moments_only = ph.Magnetic_K_Flag[j] != 0 && ph.Displacive_K_Flag[j] == 0;
      den[j][c + 1] = (quellix::math::Is_Integer(kappa) || moments_only) ? 1 : Search_Denominator(kappa);
    }
  for (int c = 0; c < 3; ++c) {
    int L = 1;
    for (int j = 1; j <= nk; ++j) L = quellix::math::Least_Common_Multiple(den[j][c + 1], L);
    N[c] = L;
  }
}

void Calc_Modulated_Displacement(Vec3f& u, int phase, int iat, int s, int n1, int n2, int n3) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const PCR_Atom_Type& atom = PCR_Atoms[iat];
  const Vec3f& L = ph.Cell[1].Lengths;
  u = Vec3f{};
  for (int i = 1; i <= atom.Nki; ++i) {
    const int dep = atom.Dep[i], dvek = atom.Dvek[i];
    if (!Wave_Displaces(ph, dep, dvek)) continue;
    const Vec3f& k = ph.K[dvek];
    const Mat3f M = Point_Rotation_Table(ph.Dep_Index(dep, s));
    const float chi =
        Two_Pi * (k[0] * n1 + k[1] * n2 + k[2] * n3 + ph.Dep_Phase(dep, s) + atom.Atom_Par[apar::Wave_Phase(i)]);
    const float cc = std::cos(chi), sc = std::sin(chi);
    for (int j = 0; j < 3; ++j)
      for (int l = 0; l < 3; ++l)
        u[j] +=
            M[j][l] * (atom.Atom_Par[apar::Wave_Cos(i) + l] * cc + atom.Atom_Par[apar::Wave_Sin(i) + l] * sc) / L[l];
  }
}

std::string Check_Modulated_Phase(int phase, int offset, std::string* listing) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  for (int j = 1; j <= ph.Nat; ++j) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + j];
    if (a.Nki < 0 || a.Nki > SF_Max_Waves) return " Too many modulation waves for atom " + a.Atom + " (at most 6) ";
    for (int i = 1; i <= a.Nki; ++i) {
      if (a.Dep[i] == 0) continue;  // a wave that displaces nothing
      if (a.Dep[i] < 1 || a.Dep[i] > ph.DepMat)
        return " Displacement-matrix set (Dep) out of range for atom " + a.Atom + " ";
      if (a.Dvek[i] < 1 || a.Dvek[i] > ph.Nvk)
        return " Propagation vector (Dvek) out of range for atom " + a.Atom + " ";
    }
    const int patterns = SF_Data.Patterns.Last();
    for (int p = 1; p <= patterns && a.Nki > 0; ++p)
      if (SF_Data.Atom_Species(offset + j, 1, p) < 0)
        return " Atom " + a.Atom + " cannot be both modulated and an object ";
  }
  std::array<int, 3> N;
  Get_Supercell_Multiplicities(phase, Number_Of_Given_Vectors(ph), N);
  const long cells = long(N[0]) * N[1] * N[2];
  if (listing)
    *listing = " => Supercell of the modulated phase: " + std::to_string(N[0]) + " x " + std::to_string(N[1]) + " x " +
               std::to_string(N[2]) + " = " + std::to_string(cells) + " cells";
  if (cells > Max_Supercell_Cells)
    return " The supercell of the modulated phase has " + std::to_string(cells) + " cells (at most " +
           std::to_string(Max_Supercell_Cells) + ") ";
  return {};
}

void Calc_Modulated_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                     const Vec3f& h, float s2, float& result) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  std::array<int, 3> N;
  Get_Supercell_Multiplicities(phase, Number_Of_Given_Vectors(ph), N);
  const float ncell = float(N[0] * N[1] * N[2]);
  if (SF_Setup_Done.Magnetic[phase] == 0)
    for (int j = 1; j <= nat; ++j) {
      PCR_Atom_Type& a = PCR_Atoms[offset + j];
      if (Npar(a, apar::Mphas) != 0) a.Atom_Par[apar::Mphas] -= std::trunc(a.Atom_Par[apar::Mphas]);
    }
  const Vec3f& La = ph.Cell[pattern].Lengths;
  const bool deriv = Derivatives_Wanted(phase) && nat > 0;
  if (Tables.Last() < SF_Max_Atoms) Tables.Resize(SF_Max_Atoms);
  quellix::Slots<Wave_Terms, SF_Max_Waves> waves;
  quellix::Slots<float, SF_Atom_Parameters> dfo{}, dfi{};

  float A = 0, B = 0, App = 0, Bpp = 0;
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const auto& x = atom.Atom_Par;
    Atom_Tables& tb = Tables[j];
    tb.C = tb.S = 0;
    const int nw = atom.Nki < SF_Max_Waves ? atom.Nki : SF_Max_Waves;
    if (deriv) {
      for (int k = 1; k <= 3; ++k) tb.dC[k] = tb.dS[k] = 0;
      for (int k = apar::bet11; k <= SF_Atom_Parameters; ++k) tb.dC[k] = tb.dS[k] = 0;
    }
    float f = 1, fpp = 0;
    Atom_Scattering_Factor(pattern, phase, iat, s2, f, fpp);
    const int spc = SF_Data.Atom_Species(iat, 1, pattern);
    const Vec3f r{x[apar::X], x[apar::Y], x[apar::Z]};
    const bool betas = deriv && (atom.N_t == 2 || atom.N_t == 3);
    for (int s = 1; s <= nsym; ++s) {
      const auto& op = ph.Ops[s];
      const Vec3f hp = s == 1 ? h : Row_Times(h, op.Rotation);
      const float ht = s == 1 ? 0.0f : Dot(h, op.Translation);
      const float psi0 = Two_Pi * (Dot(hp, r) + ht);
      float fo = 1;
      if (spc < 0) {
        float fi = 0;
        Get_Object_Form_Factor(pattern, phase, spc, iat, s2, hp, fo, fi, dfo.data(), dfi.data());
        fpp = fi;
      }
      const float ta = Anisotropic_Factor(atom, hp);
      const float T = ta * fo;
      for (int i = 1; i <= nw; ++i) {
        Wave_Terms& wv = waves[i];
        const int dep = atom.Dep[i];
        if (!Wave_Displaces(ph, dep, atom.Dvek[i])) {
          wv.A = wv.B = 0;
          wv.g = wv.k = Vec3f{};
          wv.Phi = 0;
          continue;
        }
        wv.g = s == 1 ? h : Row_Times(h, Point_Rotation_Table(ph.Dep_Index(dep, s)));
        wv.k = ph.K[atom.Dvek[i]];
        wv.Phi = Two_Pi * (x[apar::Wave_Phase(i)] + ph.Dep_Phase(dep, s));
        const float cP = std::cos(wv.Phi), sP = std::sin(wv.Phi);
        wv.A = wv.B = 0;
        for (int c = 0; c < 3; ++c) {
          const float R = x[apar::Wave_Cos(i) + c], I = x[apar::Wave_Sin(i) + c];
          wv.A += wv.g[c] * (R * cP + I * sP) / La[c];
          wv.B += wv.g[c] * (I * cP - R * sP) / La[c];
        }
      }
      float q[6] = {};
      if (betas) {
        q[0] = hp[0] * hp[0];
        q[1] = hp[1] * hp[1];
        q[2] = hp[2] * hp[2];
        q[3] = 2 * hp[0] * hp[1];
        q[4] = 2 * hp[0] * hp[2];
        q[5] = 2 * hp[1] * hp[2];
      }
      for (int n1 = 0; n1 < N[0]; ++n1)
        for (int n2 = 0; n2 < N[1]; ++n2)
          for (int n3 = 0; n3 < N[2]; ++n3) {
            float X = 0;
            for (int i = 1; i <= nw; ++i) {
              const Wave_Terms& wv = waves[i];
              const float th = Two_Pi * (wv.k[0] * n1 + wv.k[1] * n2 + wv.k[2] * n3);
              X += Two_Pi * (wv.A * std::cos(th) + wv.B * std::sin(th));
            }
            const float psi = Two_Pi * (h[0] * n1 + h[1] * n2 + h[2] * n3) + psi0 + X;
            const float cs = std::cos(psi), sn = std::sin(psi);
            // With a centre at the origin the inverted copy of every displaced atom sits at
            // -(r + n + u): its phase is -psi, so the pair adds cos psi and no sine.
            const float re = T * cs / ncell, im = cen == 1 ? T * sn / ncell : 0.0f;
            tb.C += re;
            tb.S += im;
            if (!deriv) continue;
            // d(re)/dpsi and d(im)/dpsi
            const float dre = -T * sn / ncell, dim = cen == 1 ? T * cs / ncell : 0.0f;
            for (int c = 0; c < 3; ++c) {
              tb.dC[apar::X + c] += dre * Two_Pi * hp[c];
              tb.dS[apar::X + c] += dim * Two_Pi * hp[c];
            }
            for (int i = 1; i <= nw; ++i) {
              const Wave_Terms& wv = waves[i];
              const float chi = wv.Phi + Two_Pi * (wv.k[0] * n1 + wv.k[1] * n2 + wv.k[2] * n3);
              const float cx = std::cos(chi), sx = std::sin(chi);
              float dphi = 0;
              for (int c = 0; c < 3; ++c) {
                const float gR = Two_Pi * wv.g[c] * cx / La[c], gI = Two_Pi * wv.g[c] * sx / La[c];
                const std::size_t kr = apar::Wave_Cos(i) + c, ki = apar::Wave_Sin(i) + c;
                tb.dC[kr] += dre * gR;
                tb.dS[kr] += dim * gR;
                tb.dC[ki] += dre * gI;
                tb.dS[ki] += dim * gI;
                const float R = x[kr], I = x[ki];
                dphi += Two_Pi * Two_Pi * wv.g[c] * (I * cx - R * sx) / La[c];
              }
              const std::size_t kp = apar::Wave_Phase(i);
              tb.dC[kp] += dre * dphi;
              tb.dS[kp] += dim * dphi;
            }
            if (betas)
              for (int p = 0; p < 6; ++p) {
                tb.dC[apar::bet11 + p] -= q[p] * re;
                tb.dS[apar::bet11 + p] -= q[p] * im;
              }
            if (betas && spc < 0 && nw == 0)
              for (int k = apar::FF1; k <= SF_Atom_Parameters; ++k) {
                // Through T = Ta fo: dT = Ta dFo, which moves a multiplier that starts at 0.
                tb.dC[k] += ta * dfo[k] * cs / ncell;
                tb.dS[k] += cen == 1 ? ta * dfo[k] * sn / ncell : 0.0f;
              }
          }
    }
    const float Ti = std::exp(-x[apar::Biso] * s2);
    tb.w0 = Ti * f;
    tb.w0pp = Ti * fpp;
    tb.w = x[apar::Occ] * tb.w0;
    tb.wpp = x[apar::Occ] * tb.w0pp;
    A += tb.w * tb.C;
    B += tb.w * tb.S;
    App += tb.wpp * tb.C;
    Bpp += tb.wpp * tb.S;
  }

  SF_Reflection_Ref rv = SF_Data.Refl(pattern, reflection);
  const int irf = ph.Irf[pattern];
  if (irf == Irf_List_AB || irf == -Irf_Integrated) {
    A += rv.ASFA;
    B += rv.BSFA;
  } else {
    rv.ASFA = A - Bpp;
    rv.BSFA = App + B;
  }
  const float ReF = A - Bpp, ImF = App + B;
  const int ipow = ph.ipow[pattern];
  const bool single = (irf == Irf_Integrated || irf == -Irf_Integrated) && ipow > -2 && ipow < 2;
  result = single ? ReF * ReF + ImF * ImF : A * A + B * B + App * App + Bpp * Bpp;
  if (PCR_Patterns[pattern].Fou != Fou_None) rv.FHASEN = Structure_Factor_Phase(ReF, ImF);
  if (!deriv) return;

  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const Atom_Tables& tb = Tables[j];
    auto d_result = [&](float dC, float dS, float dw, float dwpp) {
      if (single)
        return 2 * ReF * (tb.w * dC - tb.wpp * dS + tb.C * dw - tb.S * dwpp) +
               2 * ImF * (tb.wpp * dC + tb.w * dS + tb.C * dwpp + tb.S * dw);
      return 2 * (A * tb.w + App * tb.wpp) * dC + 2 * (B * tb.w + Bpp * tb.wpp) * dS + 2 * (A * tb.C + B * tb.S) * dw +
             2 * (App * tb.C + Bpp * tb.S) * dwpp;
    };
    auto add = [&](int k, float d) {
      const int n = Npar(atom, (k));
      if (n != 0) Add_Derivative(n, Code_Sign(Mult(atom, (k))) * d);
    };
    for (int k = apar::X; k <= apar::Z; ++k) add(k, d_result(tb.dC[k], tb.dS[k], 0, 0));
    add(apar::Biso, d_result(0, 0, -s2 * tb.w, -s2 * tb.wpp));
    add(apar::Occ, d_result(0, 0, tb.w0, tb.w0pp));
    const int nw = atom.Nki < SF_Max_Waves ? atom.Nki : SF_Max_Waves;
    for (int k = apar::FF1; k <= apar::Wave_Phase(nw); ++k) add(k, d_result(tb.dC[k], tb.dS[k], 0, 0));
    if (atom.N_t == 2 || atom.N_t == 3) {
      for (int k = apar::bet11; k <= apar::bet23; ++k) add(k, d_result(tb.dC[k], tb.dS[k], 0, 0));
      if (SF_Data.Atom_Species(iat, 1, pattern) < 0 && nw == 0)
        for (int k = apar::FF1; k <= SF_Atom_Parameters; ++k) add(k, d_result(tb.dC[k], tb.dS[k], 0, 0));
    }
  }
}

}  // namespace tarnvale
