// Tabulated form factors, atom scattering factors and the shared pieces of every structure factor.
#include "sfac/sf_common.h"

#include <cmath>

namespace tarnvale {

// Entries run from 1 to FF_Npts, and element 0 is never read. With no points the function returns
// before touching f, so callers set f to 1 beforehand.
void Interpolate_Tabulated_Form_Factor(int pattern, float x, int spc, float& f) {
  const SF_Pattern_Tables& t = SF_Data.Patterns[pattern];
  const int n = t.FF_Npts[spc];
  if (n < 1) return;
  const auto& X = t.FF_X[spc];
  const auto& F = t.FF_Val[spc];
  if (x <= X[1]) {
    f = F[1];
    return;
  }
  if (x >= X[n]) {
    f = F[n];
    return;
  }
  for (int i = 1; i < n; ++i) {
    const float x0 = X[i], x1 = X[i + 1];
    if (x0 <= x && x < x1) {
      // For points (0, 10) and (100, 8), x = 25 gives 10 + 25 * (-2) / 100 = 9.5. The interval
      // test can only pass when x1 > x0, so the divisor is never zero.
      f = F[i] + (x - x0) * (F[i + 1] - F[i]) / (x1 - x0);
      return;
    }
  }
}

// Here x is indexed from 0, unlike the stored tables. The negated comparison also rejects a NaN
// abscissa, which a plain x[i] <= x[i - 1] would let through.
std::string Check_Tabulated_Form_Factor(const float* x, int npts) {
  if (npts < 1) return " A scattering-factor table needs at least one point ";
  if (npts > SF_Max_Form_Points) return " Too many scattering factor entries ";
  for (int i = 1; i < npts; ++i)
    if (!(x[i] > x[i - 1])) return " Scattering-factor table abscissae must be strictly ascending ";
  return {};
}

namespace {

// A negative Nsc marks rows 1 to -Nsc as possible tables: with Nsc = -3, row 3 qualifies if it has
// points, while row 4 uses the coefficient record.
bool Tabulated_Row(const SF_Pattern_Tables& t, int nsc, int spc) {
  return nsc < 0 && spc <= -nsc && t.FF_Npts[spc] > 0;
}

}  // namespace

void Atom_Scattering_Factor(int pattern, int phase, int iat, float s2, float& f, float& fpp, bool mott_bethe) {
  Species_Scattering_Factor(pattern, phase, SF_Data.Atom_Species(iat, 1, pattern), s2, f, fpp, mott_bethe);
}

void Species_Scattering_Factor(int pattern, int phase, int spc, float s2, float& f, float& fpp, bool mott_bethe,
                               bool with_dfp) {
  if (spc <= 0 || spc > SF_Max_Species) {
    f = 1.0f;
    fpp = 0.0f;
    return;
  }
  const SF_Pattern_Tables& t = SF_Data.Patterns[pattern];
  // FF_Val has two layouts: table ordinates for a tabulated row, otherwise amplitude and exponent
  // pairs in 1 to 8 and a constant in 9.
  const auto& c = t.FF_Val[spc];
  const float dfp = with_dfp ? t.Dfp[spc] : 0.0f;
  if (Tabulated_Row(t, PCR_Patterns[pattern].Nsc, spc)) {
    f = 1.0f;
    Interpolate_Tabulated_Form_Factor(pattern, 2000.0f * std::sqrt(s2), spc, f);
    f += dfp;
  } else {
    f = c[1] * std::exp(-c[2] * s2) + c[3] * std::exp(-c[4] * s2) + c[5] * std::exp(-c[6] * s2) +
        c[7] * std::exp(-c[8] * s2) + c[9] + dfp;
    const int jtyp = SF_Data.Phases[phase].Jtyp[pattern];
    // f already contains f' when it enters the conversion. At s2 = 0 the division is skipped and f
    // stays unconverted.
    if (mott_bethe && (jtyp == 4 || jtyp == -4) && s2 > 0.0f) f = 0.023934f * (c[11] - f) / s2;
  }
  fpp = t.Dfpp[spc];
}

float Magnetic_Form_Factor(int pattern, int iat, float s2) {
  const int row = SF_Data.Atom_Species(iat, 2, pattern);
  if (row < 1) return 0.0f;
  const SF_Pattern_Tables& t = SF_Data.Patterns[pattern];
  const int nsc = PCR_Patterns[pattern].Nsc;
  if (nsc < 0 && row <= -nsc) {
    float f = 1.0f;  // the preset of every table lookup; an ascending table always has an interval
    Interpolate_Tabulated_Form_Factor(pattern, 2000.0f * std::sqrt(s2), row, f);
    return f;
  }
  const auto& c = t.FF_Val[row];
  const float f = c[1] * std::exp(-c[2] * s2) + c[3] * std::exp(-c[4] * s2) + c[5] * std::exp(-c[6] * s2) + c[7];
  // A term of a negative exponent (the c of Mn2+ and others, fitted below sin(theta)/lambda of
  // about 1) leaves the numbers far beyond the range of its fit, where the moment's form factor
  // has vanished: an edge of 0.0005 A gave s = 4500 and a search's structure factors of NaN.
  return std::isfinite(f) ? f : 0.0f;
}

// With In = 5, Fin = 7 and nsym = 6 the list is 1, 6 and the count 2: operator 1 stands in for In
// itself, and nsym cuts off 7. Fin below In gives an empty sum.
int Atom_Operator_Range(const PCR_Atom_Type& atom, int nsym, int* ops) {
  int n = 0;
  if (atom.In == 0 || atom.Fin == 0) {
    for (int s = 1; s <= nsym; ++s) ops[n++] = s;
    return n;
  }
  if (atom.Fin < atom.In) return 0;
  ops[n++] = 1;
  for (int s = atom.In + 1; s <= atom.Fin && s <= nsym; ++s) ops[n++] = s;
  return n;
}

bool Derivatives_Wanted(int phase) {
  const int cry = PCR.Cry < 0 ? -PCR.Cry : PCR.Cry;
  return PCR.Num_Refined > 0 && cry < 2 && !SF_Data.Phases[phase].No_Atom_Codes;
}

// asin covers only -pi/2 to pi/2, so a negative a is reflected through pi: a = b = -1 gives psi =
// -0.785 and a phase of 3.927. Below f2 = 1e-5 the phase is just 0 or pi, by the sign of a. The
// clamp keeps rounding from handing asin a value beyond 1.
float Structure_Factor_Phase(float a, float b) {
  const float f2 = a * a + b * b;
  float v = f2 >= 1.0e-5f ? b / std::sqrt(f2) : 0.0f;
  v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
  const float psi = f2 >= 1.0e-6f ? std::asin(v) : 0.0f;
  constexpr float pi = 3.14159265f;
  float phase = a < 0.0f ? pi - psi : psi;
  if (phase < 0.0f) phase += 2.0f * pi;
  return phase;
}

float Anisotropic_Factor(const PCR_Atom_Type& atom, const Vec3f& h) {
  const auto& x = atom.Atom_Par;
  if (x[apar::bet11] == 0.0f && x[apar::bet22] == 0.0f && x[apar::bet33] == 0.0f && x[apar::bet12] == 0.0f &&
      x[apar::bet13] == 0.0f && x[apar::bet23] == 0.0f)
    return 1.0f;
  const float q = x[apar::bet11] * h[0] * h[0] + x[apar::bet22] * h[1] * h[1] + x[apar::bet33] * h[2] * h[2] +
                  2.0f * x[apar::bet12] * h[0] * h[1] + 2.0f * x[apar::bet13] * h[0] * h[2] +
                  2.0f * x[apar::bet23] * h[1] * h[2];
  return std::exp(-q);
}

}  // namespace tarnvale
