// Structure factors from work tables and of single reflections.
#include "scattering/structure_factors.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cctype>
#include <cmath>
#include <limits>
#include <new>

#include "math/trigonometry.h"
#include "scattering/anomalous_table.h"
#include "scattering/element_table.h"
#include "scattering/xray_form_table.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::scattering {

using atoms::Atom_List_Type;
using atoms::Atom_Type;
using reflections::Reflection_List_Type;
using spacegroups::Spg_Type;

namespace {

constexpr double Two_Pi = 6.283185307179586;
constexpr float Mott_Bethe = 0.023934f;

// Failures are reported through the shared pair SF_Error and SF_Error_Message and nothing is
// thrown, so a helper that calls this must still return by itself and its caller must test
// SF_Error. The text is fitted to 150 characters and any blanks left at its end are then dropped.
void set_error(std::string_view text) {
  SF_Error = true;
  SF_Error_Message = strings::Fit_Text(text, 150);
  while (!SF_Error_Message.empty() && SF_Error_Message.back() == ' ') SF_Error_Message.pop_back();
}

void unknown_radiation(std::string_view code) { set_error("Unknown radiation code: \"" + std::string(code) + "\""); }

// The stored count is limited to the size of the array, so a count larger than the array cannot
// carry a loop past its end, and a negative one gives an empty loop. nref_of and nops_of apply the
// same rule to reflections and operators.
int natoms_of(const Atom_List_Type& atm) { return std::clamp(atm.Natoms, 0, static_cast<int>(atm.Atom.size())); }
int nref_of(const Reflection_List_Type& reflex) {
  return std::clamp(reflex.Nref, 0, static_cast<int>(reflex.Ref.size()));
}
// The operators the sums run over: the reduced set, and for a centre away from the origin its
// images by that centre too, which the list holds right after it (a list given whole, as in
// the fixed mode, already holds them among its reduced operators).
int nops_of(const Spg_Type& grp) {
  // Example: a group with one reduced operator, the identity, and a centre away from the origin
  // has Centre_Code 0, Multiplicity 2 and two operators, the second with the negated rotation.
  // Then n is 1, the images are found and 2 is returned. With Centre_Code 2 the function returns n
  // alone, because symmetry_factor supplies the factor of two for the centre.
  const int size = static_cast<int>(grp.Operators.size());
  const int n = std::clamp(grp.Num_Reduced_Ops, 0, size);
  if (grp.Centre_Code == 0 && n > 0 && 2 * n <= size && grp.Multiplicity >= 2 * n) {
    // Only the first operator and the one n places later are compared. This relies on the list
    // order, in which the whole second half holds the images of the first half in the same
    // sequence.
    const Mat3i& first = grp.Operators[0].Rotation;
    const Mat3i& image = grp.Operators[n].Rotation;
    bool inverse = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) inverse = inverse && image[i][j] == -first[i][j];
    if (inverse) return 2 * n;
  }
  return n;
}
// A group that lists no centring vectors still has one lattice point per cell. Without the lower
// limit of 1 the symmetry factor, and every amplitude with it, would become zero.
int lattice_points(const Spg_Type& grp) { return std::max(grp.Num_Centrings, 1); }
// The phase h.t of a centring vector is integral within this (indices in the thousands keep it).
constexpr float Centring_Phase_Tolerance = 1.0e-3f;
// Reflection k of the tables is one the centring forbids.
bool forbidden(const Structure_Factor_Tables& t, int k) {
  // An index beyond Allowed counts as permitted, so an array that has not been filled yet forbids
  // nothing.
  return static_cast<std::size_t>(k) < t.Allowed.size() && t.Allowed[k] == 0;
}
// A centre at the origin pairs x with -x, which doubles the cosine sum and cancels the sine sum,
// so the sums cover half of the operators and this factor restores the rest. Centre_Code 2 with
// four lattice points gives 2 * 4 = 8. The lattice part holds only for reflections the centring
// permits, since there all lattice points scatter in phase; the others have to be screened out
// separately.
float symmetry_factor(const Spg_Type& grp) {
  return static_cast<float>((grp.Centre_Code == 2 ? 2 : 1) * lattice_points(grp));
}

bool is_aniso(const Atom_Type& a) { return a.Thermal_Type == "aniso"; }

// exp(-Q) of the betas for the rotated indices.
float aniso_factor(const Atom_Type& a, float h1, float h2, float h3) {
  // U is read here as the betas in the order 11, 22, 33, 12, 13, 23. The off-diagonal terms occur
  // twice in the symmetric quadratic form, hence the factor 2. The indices must already be rotated
  // by the operator, because the ellipsoid turns with the atom.
  const auto& b = a.U;
  const float q =
      b[0] * h1 * h1 + b[1] * h2 * h2 + b[2] * h3 * h3 + 2.0f * (b[3] * h1 * h2 + b[4] * h1 * h3 + b[5] * h2 * h3);
  return std::exp(-q);
}

// 2 pi u in double precision rounded to single.
float phase_angle(float u) { return static_cast<float>(Two_Pi * static_cast<double>(u)); }

// cos(2 pi u) and sin(2 pi u) of a phase u in turns, in single precision: the whole quarter
// turns are taken away exactly (for phases below a million turns), the rest (at most an eighth of a turn) goes through the Taylor
// series to x^9 and x^10, whose truncation error is below 2e-9. Branch-free, so that the loops
// over operators vectorise; phases beyond a million turns take the library's functions.
inline void turn_cos_sin_near(float u, float& c, float& s) {
  // Adding and taking away 1.5 2^23 rounds to the nearest whole number in the default rounding.
  const float q = (u * 4.0f + 12582912.0f) - 12582912.0f;
  // Worked example: u = 0.30 gives u * 4 = 1.2 and q = 1, so x is 2 pi * 0.05 = 0.314, with sn =
  // 0.309 and cs = 0.951. Quarter turn 1 selects c = -sn = -0.309 and s = cs = 0.951, the cosine
  // and sine of 108 degrees. The quarter turns are removed while the phase is still in turns,
  // before the multiplication by 2 pi can round them.
  const float x = 6.28318531f * (u - 0.25f * q);
  const float x2 = x * x;
  const float sn = x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880)))));
  const float cs =
      1.0f + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320 + x2 * (-1.0f / 3628800)))));
  // Quarter turn n: (c, s) = (cs, sn), (-sn, cs), (-cs, -sn), (sn, -cs), chosen with bit masks.
  const std::uint32_t quarter = static_cast<std::uint32_t>(static_cast<std::int32_t>(q));
  // An odd quarter turn gives a mask of all ones and swaps sine and cosine; an even one gives zero
  // and keeps them. Negative turns work as well: -1 becomes a pattern whose low two bits are 3,
  // which is the same quarter.
  const std::uint32_t odd = 0u - (quarter & 1u);
  const std::uint32_t bs = std::bit_cast<std::uint32_t>(sn), bc = std::bit_cast<std::uint32_t>(cs);
  // Bit 1 of the quarter is shifted up to the sign bit of a float. The sine is negative for
  // quarters 2 and 3. The cosine is negative for 1 and 2, which is why 1 is added before the test:
  // 1 and 2 become 2 and 3, while 3 becomes 4 and loses the bit.
  const std::uint32_t sign_c = ((quarter + 1u) & 2u) << 30, sign_s = (quarter & 2u) << 30;
  c = std::bit_cast<float>(((bs & odd) | (bc & ~odd)) ^ sign_c);
  s = std::bit_cast<float>(((bc & odd) | (bs & ~odd)) ^ sign_s);
}

// Below a million turns u * 4 stays under 4,000,000, so its sum with 12582912 lies between 2^23
// and 2^24, where neighbouring floats are exactly 1 apart; that spacing does the rounding in
// turn_cos_sin_near. Larger phases would leave this range. A NaN also fails the comparison and so
// goes to the library functions instead of being converted to an integer. The trick needs strict
// float arithmetic: reassociating the sum would cancel the constant and leave q unrounded.
inline void turn_cos_sin(float u, float& c, float& s) {
  if (std::abs(u) < 1.0e6f) {
    turn_cos_sin_near(u, c, s);
    return;
  }
  const float angle = phase_angle(u);
  c = std::cos(angle);
  s = std::sin(angle);
}

// Loads a library table for the call and frees it afterwards only when the call loaded it.
template <class Table>
struct Table_Use {
  // loaded_here is taken from t.empty() in the initialiser list, before load() runs in the body;
  // tested afterwards it could no longer tell who filled the table. A nested use therefore leaves
  // a table loaded further out in place. References into the table must not outlive the guard, so
  // code that needs rows later copies them.
  Table& table;
  void (*release)();
  bool loaded_here;
  Table_Use(Table& t, void (*load)(), void (*free_fn)()) : table(t), release(free_fn), loaded_here(t.empty()) {
    load();
  }
  ~Table_Use() {
    if (loaded_here) release();
  }
};

void write_line(int lun, std::string_view text) { system::Write_Record(lun, text); }
void write_count(int lun, int n) {
  system::Write_Format_To_Unit(lun, "('   Number of chemically different species: ',i3)", n);
}

// The rows of the X-ray table that the atoms' scattering symbols select; species are the
// distinct rows in the order atoms first use them.
struct Xray_Species {
  std::vector<int> row;           // per atom, -1 when not found
  std::vector<int> species_row;   // per species
  std::vector<int> first_atom;    // per species
  std::vector<int> atom_species;  // per atom, -1 when not found
  int missing = -1;               // first atom without a row
};

// The caller must have the X-ray table loaded. For atoms with scattering symbols fe, o, fe the
// result is two species: first_atom = {0, 1} and atom_species = {0, 1, 0}. Grouping goes by table
// row, not by chemical symbol, so the exponentials are needed only once per distinct row.
Xray_Species find_xray_species(const Atom_List_Type& atm) {
  Xray_Species s;
  const int n = natoms_of(atm);
  s.row.assign(n, -1);
  s.atom_species.assign(n, -1);
  for (int i = 0; i < n; ++i) {
    const std::string key = strings::Make_Lower_Case(strings::Fit_Text(atm.Atom[i].Sfac_Symbol, 4));
    const int row = Find_Xray_Form_Factor(key);
    s.row[i] = row;
    if (row < 0) {
      // The first failing atom is the one named in the error message. The loop goes on, so the
      // species that were found are complete even then and can still be listed.
      if (s.missing < 0) s.missing = i;
      continue;
    }
    auto it = std::find(s.species_row.begin(), s.species_row.end(), row);
    if (it == s.species_row.end()) {
      s.species_row.push_back(row);
      s.first_atom.push_back(i);
      // push_back may move the vector's storage and invalidate the iterator, so it is taken afresh
      // from the end before its position is used as the species number.
      it = s.species_row.end() - 1;
    }
    s.atom_species[i] = static_cast<int>(it - s.species_row.begin());
  }
  return s;
}

void missing_species(const Atom_List_Type& atm, int i) {
  set_error("The Species " + strings::Make_Lower_Case(strings::Fit_Text(atm.Atom[i].Sfac_Symbol, 4)) +
            " was not found");
}

// f' and f'' of each atom at the anode nearest lambda (atoms not in the table keep theirs).
void anomalous_terms(const Atom_List_Type& atm, float lambda, std::vector<float>& afp, std::vector<float>& afpp) {
  // A negative column means no usable anode for this wavelength, and both arrays stay as they came
  // in. The arrays must already hold one entry per atom, because the function only assigns
  // elements and never resizes.
  const int column = Anomalous_Column(lambda, Kalpha_Anodes);
  if (column < 0) return;
  Table_Use use(Anomalous_Table, Load_Anomalous_Table, Free_Anomalous_Table);
  for (int i = 0; i < natoms_of(atm); ++i) {
    const int record = Find_Anomalous_Record(strings::Make_Lower_Case(strings::Fit_Text(atm.Atom[i].Chem, 2)));
    if (record < 0) continue;
    afp[i] = Anomalous_Table[record].Dfp[column];
    afpp[i] = Anomalous_Table[record].Dfpp[column];
  }
}

void xray_listing_head(int lun, bool electron) {
  write_line(lun, "");
  if (electron) {
    write_line(lun, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
    write_line(lun, "  " + std::string(78, '='));
  } else {
    write_line(lun, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
    write_line(lun, "  ===================================================");
  }
  write_line(lun, "");
}

void xray_listing_body(int lun, const Xray_Species& s, const Atom_List_Type& atm, const std::vector<float>& afp,
                       const std::vector<float>& afpp, bool electron) {
  write_line(lun, "");
  if (electron) write_line(lun, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
  else write_line(lun, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  write_line(lun, "");
  write_count(lun, static_cast<int>(s.species_row.size()));
  write_line(lun, "");
  if (electron)
    write_line(lun, "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
  else
    write_line(
        lun,
        "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      Dfp     Dfpp");
  for (std::size_t n = 0; n < s.species_row.size(); ++n) {
    const Xray_Form_Factor_Type& r = Xray_Form_Table[s.species_row[n]];
    const int i = s.first_atom[n];
    const std::string chem = strings::Fit_Text(atm.Atom[i].Chem, 2);
    if (electron)
      system::Write_Format_To_Unit(lun, "(5x,a2,9f9.5,i7)", chem, r.a[0], r.b[0], r.a[1], r.b[1], r.a[2], r.b[2],
                                   r.a[3], r.b[3], r.c, r.Z);
    else
      system::Write_Format_To_Unit(lun, "(5x,a2,11f9.5)", chem, r.a[0], r.b[0], r.a[1], r.b[1], r.a[2], r.b[2], r.a[3],
                                   r.b[3], r.c, afp[i], afpp[i]);
  }
  for (int k = 0; k < 3; ++k) write_line(lun, "");
}

// Scattering lengths of the atoms by chemical symbol; false (SF_Error set) on a missing one.
bool fermi_lengths(const Atom_List_Type& atm, std::vector<float>& afp, std::optional<int> lun) {
  Table_Use use(Element_Table, Load_Element_Table, Free_Element_Table);
  std::vector<std::string> keys;
  std::vector<float> lengths;
  for (int i = 0; i < natoms_of(atm); ++i) {
    // Two upper-case characters and two blanks make the four-character key that is used for the
    // lookup, for the list of distinct elements and for the a4 field of the listing. The
    // scattering symbol plays no part, so ions of one element share a length.
    const std::string key = strings::Make_Upper_Case(strings::Fit_Text(atm.Atom[i].Chem, 2)) + "  ";
    float b = 0.0f;
    Lookup_Scattering_Length(key, b);
    // b starts at zero, so a lookup that leaves it unchanged is caught here. A tabulated length
    // smaller than 0.0001 in magnitude is treated as missing too. On failure the atoms before this
    // one already have their values in afp.
    if (std::abs(b) < 0.0001f) {
      set_error("The Fermi Length of Species " + key + " was not found");
      return false;
    }
    afp[i] = b;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(key);
      lengths.push_back(b);
    }
  }
  if (lun) {
    write_line(*lun, "");
    write_line(*lun, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
    write_line(*lun, "  ===================================================");
    write_line(*lun, "");
    write_line(*lun, "  FERMI LENGTHS ");
    write_count(*lun, static_cast<int>(keys.size()));
    write_line(*lun, "");
    write_line(*lun, "   Atom     Fermi Length [10^(-12) cm]");
    for (std::size_t n = 0; n < keys.size(); ++n)
      system::Write_Format_To_Unit(*lun, "(5x,a4,f15.6)", keys[n], lengths[n]);
    for (int k = 0; k < 3; ++k) write_line(*lun, "");
  }
  return true;
}

// Rotations and translations are compared exactly, without a tolerance. The kept operators are
// plain copies, so an unchanged group matches, while the smallest change to a translation forces a
// new set-up.
bool same_ops(const std::vector<spacegroups::Symmetry_Operator_Type>& kept, const Spg_Type& grp, int nops) {
  if (static_cast<int>(kept.size()) != nops) return false;
  for (int o = 0; o < nops; ++o)
    if (kept[o].Rotation != grp.Operators[o].Rotation || kept[o].Translation != grp.Operators[o].Translation)
      return false;
  return true;
}

// Both symbols count: the scattering symbol selects the X-ray row, the chemical symbol the
// anomalous terms and the neutron length. The bar keeps the two apart, so that a character moving
// from one to the other gives a different key.
std::string atom_key(const Atom_Type& a) { return a.Sfac_Symbol + "|" + a.Chem; }

// True when the work tables were built for exactly these lists and this group.
bool tables_match(const Reflection_List_Type& reflex, const Atom_List_Type& atm, const Spg_Type& grp) {
  // The counts are compared before the element loops, so Hkl, Ops and Symbols are indexed only
  // when their lengths agree. Coordinates, occupancies and thermal parameters are not compared:
  // they enter through TH, Aj and Bj, which are recomputed without a new set-up.
  const Structure_Factor_Tables& t = SF_Tables;
  const int natoms = natoms_of(atm), nref = nref_of(reflex), nops = nops_of(grp);
  if (!SF_Initialized || t.Radiation == Radiation_Kind::Unknown) return false;
  if (t.Natoms != natoms || t.Nref != nref || t.Nops != nops) return false;
  if (t.Centre_Code != grp.Centre_Code || t.Num_Lattice != lattice_points(grp)) return false;
  if (!same_ops(t.Ops, grp, nops)) return false;
  for (int k = 0; k < nref; ++k)
    if (t.Hkl[k] != reflex.Ref[k].H) return false;
  for (int j = 0; j < natoms; ++j)
    if (t.Symbols[j] != atom_key(atm.Atom[j])) return false;
  return true;
}

// Aj and Bj of one atom at one reflection from the tables.
void phase_sums(const Atom_Type& a, const Vec3i* hr, const float* htr, int nops, bool centric, float& aj, float& bj) {
  // Isotropic and anisotropic atoms differ in where the thermal factor goes. The betas depend on
  // the rotated indices, so their factor must weight each operator inside the sum, whereas exp(-B
  // s^2) is the same for all operators and is kept apart in TH. The results are assigned, not
  // added, so whatever aj and bj held before is replaced.
  const float x1 = a.X[0], x2 = a.X[1], x3 = a.X[2];
  float sa = 0.0f, sb = 0.0f;
  if (is_aniso(a)) {
    for (int o = 0; o < nops; ++o) {
      const float h1 = static_cast<float>(hr[o][0]), h2 = static_cast<float>(hr[o][1]),
                  h3 = static_cast<float>(hr[o][2]);
      float c, s;
      turn_cos_sin((x1 * h1 + x2 * h2) + x3 * h3 + htr[o], c, s);
      const float t = aniso_factor(a, h1, h2, h3);
      sa += c * t;
      sb += s * t;
    }
  } else {
    for (int o = 0; o < nops; ++o) {
      const float h1 = static_cast<float>(hr[o][0]), h2 = static_cast<float>(hr[o][1]),
                  h3 = static_cast<float>(hr[o][2]);
      float c, s;
      turn_cos_sin((x1 * h1 + x2 * h2) + x3 * h3 + htr[o], c, s);
      sa += c;
      sb += s;
    }
  }
  aj = sa;
  bj = centric ? 0.0f : sb;
}

// The slots of Aux are fixed: 0 is the phase in degrees, 1 the real part and 2 the imaginary part.
// Write_Structure_Factors prints them by these positions, so both places have to change together.
void store_result(reflections::Reflection_Type& r, float a, float b, float modulus, float phase) {
  r.Fc = modulus;
  r.Aux[0] = phase;
  r.Aux[1] = a;
  r.Aux[2] = b;
}

// Negative angles are moved up by a full turn, so a purely negative imaginary part gives 270
// rather than -90.
float phase_of(float b, float a) {
  float phase = math::Arctan2_Deg(b, a);
  if (phase < 0.0f) phase += 360.0f;
  return phase;
}

// Per-atom work of the single-reflection routines, reused from call to call.
struct Atom_Terms {
  // f and g are the real and imaginary scattering amplitudes. w_occ and u_occ are these times the
  // thermal factor, w and u carry the occupancy as well, and a and b are the cosine and sine sums
  // over the operators. The forms without occupancy are kept so that its derivative needs no
  // division by it.
  float f, g, w, u, w_occ, u_occ, a, b;
  std::array<float, 3> s, c;    // sine- and cosine-weighted coordinate terms
  std::array<float, 6> ca, sa;  // cosine- and sine-weighted beta terms
};
// The scratch is shared by all single-reflection calls and only grows, so repeated calls do not
// allocate. It may be longer than the current atom list, and two calls must not overlap in time.
std::vector<Atom_Terms>& atom_scratch() {
  static std::vector<Atom_Terms> scratch;
  return scratch;
}

// The shared sum of the single-reflection routines. amplitude(j) gives (f, g); geometry gives
// the rotated indices and phase shifts of the operators; ti(j) the thermal factor without the
// occupancy.
template <class Amplitude, class Geometry, class Thermal>
void single_reflection(std::string_view mode, const Atom_List_Type& atm, const Spg_Type& grp, float s2,
                       Amplitude amplitude, Geometry geometry, Thermal thermal, float& f2, std::span<float> deriv,
                       std::complex<float>* fc) {
  const int natoms = natoms_of(atm), nops = nops_of(grp);
  const bool centric = grp.Centre_Code == 2;
  // A mode starting with P, in either case, selects the powder form of F2; other modes, an empty
  // one included, give the single-crystal form.
  const bool powder = !mode.empty() && std::toupper(static_cast<unsigned char>(mode[0])) == 'P';
  const bool with_deriv = !deriv.empty();
  auto& terms = atom_scratch();
  if (static_cast<int>(terms.size()) < natoms) terms.resize(natoms);
  // With w and u as real and imaginary amplitudes and a and b as phase sums, p1 = sum w a, p2 =
  // sum u b, p3 = sum u a and p4 = sum w b, so F = (p1 - p2) + i (p3 + p4). Keeping four sums
  // instead of two lets the powder and single-crystal forms, and their derivatives, come from the
  // same pass.
  float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f, p4 = 0.0f;
  for (int j = 0; j < natoms; ++j) {
    const Atom_Type& at = atm.Atom[j];
    Atom_Terms& t = terms[j];
    // The slot still holds the terms of an earlier call, and the loop below adds to them, so it
    // has to be cleared first.
    t = Atom_Terms{};
    amplitude(j, t.f, t.g);
    const bool aniso = is_aniso(at);
    for (int o = 0; o < nops; ++o) {
      Vec3f hp;
      float ht;
      geometry(o, hp, ht);
      const float u = ht + ((at.X[0] * hp[0] + at.X[1] * hp[1]) + at.X[2] * hp[2]);
      const float tf = aniso ? aniso_factor(at, hp[0], hp[1], hp[2]) : 1.0f;
      float c, s;
      turn_cos_sin(u, c, s);
      const float ct = c * tf, st = s * tf;
      t.a += ct;
      // For a centre at the origin the sine sum vanishes. Its derivative terms t.c and t.sa are
      // skipped for the same reason and stay zero, so the general derivative formulas further down
      // need no centric case.
      if (!centric) t.b += st;
      if (with_deriv) {
        const std::array<float, 6> m = {hp[0] * hp[0], hp[1] * hp[1], hp[2] * hp[2],
                                        hp[0] * hp[1], hp[0] * hp[2], hp[1] * hp[2]};
        for (int q = 0; q < 3; ++q) {
          t.s[q] += st * hp[q];
          if (!centric) t.c[q] += ct * hp[q];
        }
        for (int r = 0; r < 6; ++r) {
          t.ca[r] += ct * m[r];
          if (!centric) t.sa[r] += st * m[r];
        }
      }
    }
    const float ti = thermal(j);  // exp(-B s^2)
    t.w_occ = t.f * ti;
    t.u_occ = t.g * ti;
    t.w = t.w_occ * at.Occ;
    t.u = t.u_occ * at.Occ;
    p1 += t.w * t.a;
    p2 += t.u * t.b;
    p3 += t.u * t.a;
    p4 += t.w * t.b;
  }
  const float re = p1 - p2, im = p3 + p4;
  // The powder form leaves out the cross terms 2 (p3 p4 - p1 p2). They change sign between h and
  // -h, so the sum of squares is the mean over the Friedel pair. With p1..p4 = 10, 1, 2, 3 the
  // single-crystal value is 9^2 + 5^2 = 106, that of -h is 11^2 + 1^2 = 122, and the powder value
  // is 114.
  f2 = powder ? p1 * p1 + p2 * p2 + p3 * p3 + p4 * p4 : re * re + im * im;
  if (fc) *fc = {re, im};
  if (!with_deriv) return;

  auto add = [&](int code, float multiplier, float value) {
    // Codes are parameter numbers counted from 1; zero means not refined, and codes beyond the
    // span are ignored.
    if (code == 0 || code < 1 || code > static_cast<int>(deriv.size())) return;
    // Only the sign of the multiplier is used here, not its size. Values are added, so parameters
    // that share a code accumulate, and deriv is not cleared in this function: the caller has to
    // zero it before the first reflection.
    deriv[code - 1] += multiplier < 0.0f ? -value : value;
  };
  // Derivative of F2 with respect to a quantity that moves A by da and B by db at fixed w, u.
  auto d_f2 = [&](float w, float u, float da, float db) {
    if (powder) return 2.0f * (w * (p1 * da + p4 * db) + u * (p3 * da + p2 * db));
    return 2.0f * (re * (w * da - u * db) + im * (w * db + u * da));
  };
  for (int j = 0; j < natoms; ++j) {
    const Atom_Type& at = atm.Atom[j];
    const Atom_Terms& t = terms[j];
    for (int q = 0; q < 3; ++q) {
      if (at.X_Code[q] == 0) continue;
      float v;
      // A coordinate shift moves the cosine sum by -2 pi t.s and the sine sum by +2 pi t.c. Both
      // branches are d_f2 written out with da = -t.s and db = t.c; the common 2 pi is applied in
      // double precision when the value is handed to add.
      if (powder) v = 2.0f * (t.w * (p4 * t.c[q] - p1 * t.s[q]) + t.u * (p2 * t.c[q] - p3 * t.s[q]));
      else v = 2.0f * (-re * (t.w * t.s[q] + t.u * t.c[q]) - im * (t.u * t.s[q] - t.w * t.c[q]));
      add(at.X_Code[q], at.X_Multiplier[q], static_cast<float>(Two_Pi * static_cast<double>(v)));
    }
    // B enters only through exp(-B s^2), whose derivative is the factor itself times -s2. The
    // change of A and B is therefore proportional to the sums t.a and t.b.
    if (at.Biso_Code != 0) add(at.Biso_Code, at.Biso_Multiplier, -s2 * d_f2(t.w, t.u, t.a, t.b));
    // d/d(occupancy) with w/occ formed directly, so an empty site has a derivative too.
    if (at.Occ_Code != 0) add(at.Occ_Code, at.Occ_Multiplier, d_f2(t.w_occ, t.u_occ, t.a, t.b));
    if (is_aniso(at)) {
      for (int r = 0; r < 6; ++r) {
        if (at.U_Code[r] == 0) continue;
        // Each off-diagonal beta appears twice in the exponent of aniso_factor, so its derivative
        // is twice as large. The minus sign comes from exp(-Q).
        const float k = r < 3 ? 1.0f : 2.0f;
        add(at.U_Code[r], at.U_Multiplier[r], -k * d_f2(t.w, t.u, t.ca[r], t.sa[r]));
      }
    }
  }
}

char radiation_letter(std::string_view radiation) {
  switch (Radiation_Of(radiation)) {
    case Radiation_Kind::Xray: return 'X';
    case Radiation_Kind::Electron: return 'E';
    case Radiation_Kind::Neutron: return 'N';
    default: return ' ';
  }
}

}  // namespace

// An absent code means X-rays, but a code that is present and blank is Unknown. Only the first
// three characters after leading blanks count: " neutron" becomes NEU and gives neutrons, while
// "XR" matches neither XRA nor X and is Unknown. Callers may read *code after an Unknown result,
// because that result needs a code to have been given.
Radiation_Kind Radiation_Of(std::optional<std::string_view> code) {
  if (!code) return Radiation_Kind::Xray;
  std::string c = strings::Make_Upper_Case(std::string(strings::Trim_Left(*code)).substr(0, 3));
  while (!c.empty() && c.back() == ' ') c.pop_back();
  if (c == "XRA" || c == "X") return Radiation_Kind::Xray;
  if (c == "ELE" || c == "E") return Radiation_Kind::Electron;
  if (c == "NUC" || c == "NEU" || c == "N") return Radiation_Kind::Neutron;
  return Radiation_Kind::Unknown;
}

float Mott_Bethe_Amplitude(float z, float f, float s2, const std::array<float, 4>& a, const std::array<float, 4>& b) {
  // At s = 0 the quotient becomes 0/0 for a neutral atom, where the form factor equals Z.
  // Expanding each a exp(-b s^2) to first order gives Z - f = s^2 * sum(a b), so the sum of the
  // products a b is the finite limit. With one non-zero pair a = 2, b = 10 the bracket is 20.
  if (s2 > 1.0e-12f) return Mott_Bethe * (z - f) / s2;
  return Mott_Bethe * (((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3]);
}

// A permitted reflection has an integral h.t for each centring vector. For a vector (1/2, 1/2, 0),
// h = (1, 0, 0) gives 0.5, half a turn from the nearest integer, and is refused; (1, 1, 0) gives 1
// and passes. A zero vector passes trivially, and a group without vectors permits all reflections.
bool Centring_Allows(const Vec3f& h, const Spg_Type& grp) {
  const int n = std::min<int>(grp.Num_Centrings, static_cast<int>(grp.Centring_Vectors.size()));
  for (int i = 0; i < n; ++i) {
    const Vec3f& t = grp.Centring_Vectors[i];
    const float phase = (h[0] * t[0] + h[1] * t[1]) + h[2] * t[2];
    if (std::abs(phase - std::round(phase)) > Centring_Phase_Tolerance) return false;
  }
  return true;
}

bool Centring_Allows(const Vec3i& h, const Spg_Type& grp) {
  return Centring_Allows(Vec3f{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])}, grp);
}

// ---- Work tables ---------------------------------------------------------------------------------

bool SF_Tables_Whole() { return SF_Tables.First == 0 && SF_Tables.Rows >= SF_Tables.Nref; }

namespace {

// The number of reflections the tables hold, from First on.
int held_rows(const Structure_Factor_Tables& t) { return std::clamp(std::min(t.Rows, t.Nref - t.First), 0, t.Nref); }
// Offsets of reflection k's rows in the two-index and operator tables.
std::size_t atom_row(const Structure_Factor_Tables& t, int k) {
  // Rows are counted from the first reflection of the held block. With 10 atoms and First = 100,
  // reflection 103 starts at 30, and atom j lies j places further on. k must not be below First,
  // or the conversion to an unsigned type would wrap. Converting before multiplying keeps large
  // tables from overflowing int.
  return static_cast<std::size_t>(t.Natoms) * static_cast<std::size_t>(k - t.First);
}
std::size_t operator_row(const Structure_Factor_Tables& t, int k) {
  return static_cast<std::size_t>(t.Nops) * static_cast<std::size_t>(k - t.First);
}

// Rotated indices and phase shifts of one reflection.
void geometry_row(const Vec3i& h, const spacegroups::Symmetry_Operator_Type* ops, int nops, Vec3i* hr, float* htr) {
  for (int o = 0; o < nops; ++o) {
    const auto& op = ops[o];
    // Since h.(R x + t) = (h R).x + h.t, the rotation and translation can be moved onto the
    // indices once per reflection. The atom loops then need a single scalar product and one
    // addition per operator.
    hr[o] = reflections::Hkl_Times_Matrix(h, op.Rotation);
    htr[o] = (static_cast<float>(h[0]) * op.Translation[0] + static_cast<float>(h[1]) * op.Translation[1]) +
             static_cast<float>(h[2]) * op.Translation[2];
  }
}

// AF0 of the reflections held from the species coefficients and f' of each atom, times scale;
// s_of(k) gives the sin(theta)/lambda of reflection k.
template <class S_Of>
void amplitude_rows(Structure_Factor_Tables& t, int natoms, bool electron, float scale, S_Of s_of) {
  const int first = t.First, last = t.First + held_rows(t);
  const std::size_t nsp = t.Sp_C.size();
  // The bare form factors are worked out once per species in this buffer, and the atom loop only
  // adds its own f' and scales. The atoms must all have a species number of 0 or more, so the
  // callers come here only after the check for missing symbols.
  static std::vector<float> partial;
  partial.resize(nsp);
  for (int k = first; k < last; ++k) {
    const float s = s_of(k);
    const float s2 = s * s;
    for (std::size_t n = 0; n < nsp; ++n) {
      const auto& a = t.Sp_A[n];
      const auto& b = t.Sp_B[n];
      partial[n] = a[0] * std::exp(-b[0] * s2) + a[1] * std::exp(-b[1] * s2) + a[2] * std::exp(-b[2] * s2) +
                   a[3] * std::exp(-b[3] * s2) + t.Sp_C[n];
    }
    float* af0 = t.AF0.data() + atom_row(t, k);
    for (int j = 0; j < natoms; ++j) {
      const int n = t.Atom_Species[j];
      const float f = partial[n] + t.AFP[j];
      af0[j] = (electron ? Mott_Bethe_Amplitude(t.Sp_Z[n], f, s2, t.Sp_A[n], t.Sp_B[n]) : f) * scale;
    }
  }
}

// Takes in the block of reflections that starts at first: its geometry and amplitudes.
void load_block(Structure_Factor_Tables& t, int first) {
  // First has to be set before anything else, since held_rows and the row offsets are measured
  // from it. With 250 reflections and Rows = 100, the block starting at 200 holds 50. TH, Aj and
  // Bj still belong to the previous block afterwards and must be recomputed by the caller.
  t.First = first;
  const int last = first + held_rows(t);
  for (int k = first; k < last; ++k)
    geometry_row(t.Hkl[k], t.Ops.data(), t.Nops, t.HR.data() + operator_row(t, k), t.HTR.data() + operator_row(t, k));
  // Neutron amplitudes do not depend on the angle and are taken from AFP, so AF0 has nothing to
  // hold for them.
  if (t.Radiation == Radiation_Kind::Neutron) {
    std::fill(t.AF0.begin(), t.AF0.end(), 0.0f);
    return;
  }
  amplitude_rows(t, t.Natoms, t.Radiation == Radiation_Kind::Electron, t.Amplitude_Scale,
                 [&t](int k) { return t.S[k]; });
}

// Occupancy x exp(-B s^2) of the atoms at reflections k0 .. k1 - 1 (held ones).
template <class S_Of>
void thermal_rows(Structure_Factor_Tables& t, const Atom_List_Type& atm, int natoms, int k0, int k1, S_Of s_of) {
  // The occupancy enters the tables only here, which is why the phase sums stay unweighted.
  // Anisotropic atoms get their Biso factor here too, in addition to the betas applied in
  // phase_sums.
  for (int k = k0; k < k1; ++k) {
    const float s = s_of(k);
    const float s2 = s * s;
    float* th = t.TH.data() + atom_row(t, k);
    for (int j = 0; j < natoms; ++j) th[j] = atm.Atom[j].Occ * std::exp(-atm.Atom[j].Biso * s2);
  }
}

// The atoms' coordinates side by side, so that the sums run over atoms in the innermost loop
// (each atom keeps its own sum over the operators in their order), and the anisotropic atoms.
struct Atom_Coordinates {
  std::vector<float> x[3];
  std::vector<int> aniso;
  float xmax = 0.0f;
};

// Filled into scratch kept from call to call: the sums run for every cost of an annealing.
const Atom_Coordinates& coordinates_of(const Atom_List_Type& atm, int natoms) {
  // The returned reference points to this one static object, so the next call overwrites it. xmax,
  // the largest coordinate in magnitude, lets phase_rows bound its phases without looking at each
  // atom again.
  static Atom_Coordinates c;
  c.aniso.clear();
  c.xmax = 0.0f;
  for (int q = 0; q < 3; ++q) c.x[q].resize(natoms);
  for (int j = 0; j < natoms; ++j) {
    for (int q = 0; q < 3; ++q) {
      c.x[q][j] = atm.Atom[j].X[q];
      c.xmax = std::max(c.xmax, std::abs(c.x[q][j]));
    }
    if (is_aniso(atm.Atom[j])) c.aniso.push_back(j);
  }
  return c;
}

// Aj and Bj of the atoms at reflections k0 .. k1 - 1 (held ones).
void phase_rows(Structure_Factor_Tables& t, const Atom_List_Type& atm, const Atom_Coordinates& c, int natoms, int nops,
                bool centric, int k0, int k1) {
  if (k1 <= k0) return;
  // The operator loops add to the rows, so these must start at zero. For a centre at the origin Bj
  // is not touched afterwards and keeps this zero.
  std::fill(t.Aj.begin() + atom_row(t, k0), t.Aj.begin() + atom_row(t, k1), 0.0f);
  std::fill(t.Bj.begin() + atom_row(t, k0), t.Bj.begin() + atom_row(t, k1), 0.0f);
  const float* x1 = c.x[0].data();
  const float* x2 = c.x[1].data();
  const float* x3 = c.x[2].data();
  for (int k = k0; k < k1; ++k) {
    const Vec3i* hr = t.HR.data() + operator_row(t, k);
    const float* htr = t.HTR.data() + operator_row(t, k);
    float* aj = t.Aj.data() + atom_row(t, k);
    float* bj = t.Bj.data() + atom_row(t, k);
    float bound = 0.0f;
    for (int o = 0; o < nops; ++o)
      bound =
          std::max(bound, c.xmax * static_cast<float>(std::abs(hr[o][0]) + std::abs(hr[o][1]) + std::abs(hr[o][2])) +
                              std::abs(htr[o]));
    // The bound covers every phase of this reflection: with xmax = 1, rotated indices (3, 4, 5)
    // and a shift of 0.5 it is 12.5 turns. Staying under 1e5 leaves a wide margin to the
    // million-turn limit of turn_cos_sin_near, so the inner loops can skip the test that
    // turn_cos_sin makes for each value.
    if (bound < 1.0e5f) {
      for (int o = 0; o < nops; ++o) {
        const float h1 = static_cast<float>(hr[o][0]), h2 = static_cast<float>(hr[o][1]),
                    h3 = static_cast<float>(hr[o][2]);
        const float ht = htr[o];
        if (centric) {
          for (int j = 0; j < natoms; ++j) {
            float co, si;
            turn_cos_sin_near((x1[j] * h1 + x2[j] * h2) + x3[j] * h3 + ht, co, si);
            aj[j] += co;
          }
        } else {
          for (int j = 0; j < natoms; ++j) {
            float co, si;
            turn_cos_sin_near((x1[j] * h1 + x2[j] * h2) + x3[j] * h3 + ht, co, si);
            aj[j] += co;
            bj[j] += si;
          }
        }
      }
      // The loop above treated these atoms as isotropic, which keeps it free of branches.
      // phase_sums now replaces their entries with sums that carry the anisotropic factor.
      for (int j : c.aniso) phase_sums(atm.Atom[j], hr, htr, nops, centric, aj[j], bj[j]);
    } else {
      for (int j = 0; j < natoms; ++j) phase_sums(atm.Atom[j], hr, htr, nops, centric, aj[j], bj[j]);
    }
  }
}

// A, B, |F| and the phase of reflections k0 .. k1 - 1 (held ones) from the tables.
void xray_sum_rows(const Structure_Factor_Tables& t, Reflection_List_Type& reflex, int natoms, int centring, int k0,
                   int k1) {
  for (int k = k0; k < k1; ++k) {
    const std::size_t base = atom_row(t, k);
    const float* af0 = t.AF0.data() + base;
    const float* th = t.TH.data() + base;
    const float* aj = t.Aj.data() + base;
    const float* bj = t.Bj.data() + base;
    float a = 0.0f, b = 0.0f;
    // The stored amplitudes already contain the lattice multiplicity, which assumes that all
    // lattice points are in phase. For a forbidden reflection they cancel instead, so the result
    // is set to zero.
    if (forbidden(t, k)) {
      store_result(reflex.Ref[k], 0.0f, 0.0f, 0.0f, 0.0f);
      continue;
    }
    // With a centre at the origin Bj is zero, so both terms containing it drop out of the general
    // product (Aj + i Bj)(f + i f''). An imaginary part remains when f'' is present, so the phase
    // need not be 0 or 180.
    if (centring == 2) {
      for (int j = 0; j < natoms; ++j) {
        a += aj[j] * th[j] * af0[j];
        b += aj[j] * th[j] * t.AFPP[j];
      }
    } else {
      for (int j = 0; j < natoms; ++j) {
        a += aj[j] * th[j] * af0[j] - bj[j] * th[j] * t.AFPP[j];
        b += bj[j] * th[j] * af0[j] + aj[j] * th[j] * t.AFPP[j];
      }
    }
    store_result(reflex.Ref[k], a, b, std::sqrt(a * a + b * b), phase_of(b, a));
  }
}

void neutron_sum_rows(const Structure_Factor_Tables& t, Reflection_List_Type& reflex, int natoms, int centring, int k0,
                      int k1) {
  for (int k = k0; k < k1; ++k) {
    const std::size_t base = atom_row(t, k);
    const float* th = t.TH.data() + base;
    const float* aj = t.Aj.data() + base;
    const float* bj = t.Bj.data() + base;
    float a = 0.0f, b = 0.0f;
    if (forbidden(t, k)) {
      store_result(reflex.Ref[k], 0.0f, 0.0f, 0.0f, 0.0f);
      continue;
    }
    for (int j = 0; j < natoms; ++j) a += aj[j] * th[j] * t.AFP[j];
    if (centring == 2) {
      // The sum is real here, so the phase can only be 0 or 180 degrees, according to its sign.
      store_result(reflex.Ref[k], a, 0.0f, std::abs(a), a < 0.0f ? 180.0f : 0.0f);
    } else {
      for (int j = 0; j < natoms; ++j) b += bj[j] * th[j] * t.AFP[j];
      store_result(reflex.Ref[k], a, b, std::sqrt(a * a + b * b), phase_of(b, a));
    }
  }
}

void sum_rows(const Structure_Factor_Tables& t, Reflection_List_Type& reflex, int natoms, int centring,
              Radiation_Kind kind, int k0, int k1) {
  // Electrons share the X-ray routine: their amplitudes are already converted in AF0, and
  // Set_Form_Factors sets their AFPP to zero.
  if (kind == Radiation_Kind::Neutron) neutron_sum_rows(t, reflex, natoms, centring, k0, k1);
  else xray_sum_rows(t, reflex, natoms, centring, k0, k1);
}

// Bytes of the tables per atom and reflection, and per operator and reflection.
constexpr std::size_t Atom_Row_Bytes = 4 * sizeof(float);
constexpr std::size_t Operator_Row_Bytes = sizeof(Vec3i) + sizeof(float);
// Whole-list tables are filled and summed in stretches of about this size, which stay in the
// cache from the thermal factors to the sums.
constexpr std::size_t Stretch_Bytes = std::size_t{1} << 18;

// At least one row is returned even if it exceeds the byte budget, so loops that step by the
// result always advance. With 100 atoms, no operators and 4-byte floats, 262144 bytes divided by
// 1600 give 163 rows. Without atoms and operators a row takes no space, and the largest int stands
// for no limit.
int rows_within(std::size_t bytes, int natoms, int nops) {
  const std::size_t per_row =
      Atom_Row_Bytes * static_cast<std::size_t>(natoms) + Operator_Row_Bytes * static_cast<std::size_t>(nops);
  if (per_row == 0) return std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp<std::size_t>(bytes / per_row, 1, std::numeric_limits<int>::max()));
}

// Thermal factors, phase sums and amplitude sums of every reflection with the atoms as they
// stand: stretch by stretch over whole-list tables, block by block otherwise.
void compute_all(Reflection_List_Type& reflex, const Atom_List_Type& atm, const Spg_Type& grp, Radiation_Kind kind) {
  Structure_Factor_Tables& t = SF_Tables;
  const int nref = std::min(nref_of(reflex), t.Nref), natoms = std::min(natoms_of(atm), t.Natoms);
  const int nops = std::min(nops_of(grp), t.Nops);
  const bool centric = grp.Centre_Code == 2;
  const Atom_Coordinates& c = coordinates_of(atm, natoms);
  const auto s_of = [&reflex](int k) { return reflex.Ref[k].S; };
  // With whole-list tables AF0, HR and HTR stay valid from the set-up, and only what depends on
  // the atoms' parameters is redone. In the block case the next block overwrites them, so they are
  // loaded again on every pass, and the last block is the one left in the tables.
  if (SF_Tables_Whole()) {
    const int stretch = rows_within(Stretch_Bytes, t.Natoms, 0);
    for (int k0 = 0; k0 < nref; k0 += stretch) {
      const int k1 = std::min(nref, k0 + stretch);
      thermal_rows(t, atm, natoms, k0, k1, s_of);
      phase_rows(t, atm, c, natoms, nops, centric, k0, k1);
      sum_rows(t, reflex, natoms, grp.Centre_Code, kind, k0, k1);
    }
    return;
  }
  for (int first = 0; first < nref; first += t.Rows) {
    load_block(t, first);
    const int k1 = std::min(nref, first + held_rows(t));
    thermal_rows(t, atm, natoms, first, k1, s_of);
    phase_rows(t, atm, c, natoms, nops, centric, first, k1);
    sum_rows(t, reflex, natoms, grp.Centre_Code, kind, first, k1);
  }
}

}  // namespace

void Set_Table_HR_HTR(const Reflection_List_Type& reflex, const Spg_Type& grp) {
  Structure_Factor_Tables& t = SF_Tables;
  const int nref = std::min(nref_of(reflex), t.Nref), nops = std::min(nops_of(grp), t.Nops);
  // The centring flags are kept for the whole list even if the other tables hold only one block,
  // because a reflection is tested with forbidden before it is known whether its rows are loaded.
  t.Allowed.assign(t.Nref, 1);
  for (int k = 0; k < nref; ++k) t.Allowed[k] = Centring_Allows(reflex.Ref[k].H, grp) ? 1 : 0;
  const int last = std::min(nref, t.First + held_rows(t));
  for (int k = t.First; k < last; ++k)
    geometry_row(reflex.Ref[k].H, grp.Operators.data(), nops, t.HR.data() + operator_row(t, k),
                 t.HTR.data() + operator_row(t, k));
}

void Set_Table_TH(const Reflection_List_Type& reflex, const Atom_List_Type& atm) {
  Structure_Factor_Tables& t = SF_Tables;
  const int last = std::min(nref_of(reflex), t.First + held_rows(t));
  thermal_rows(t, atm, std::min(natoms_of(atm), t.Natoms), t.First, last, [&reflex](int k) { return reflex.Ref[k].S; });
}

void Set_Table_AjBj(const Reflection_List_Type& reflex, const Atom_List_Type& atm, const Spg_Type& grp) {
  Structure_Factor_Tables& t = SF_Tables;
  std::fill(t.Aj.begin(), t.Aj.end(), 0.0f);
  std::fill(t.Bj.begin(), t.Bj.end(), 0.0f);
  const int natoms = std::min(natoms_of(atm), t.Natoms);
  const int last = std::min(nref_of(reflex), t.First + held_rows(t));
  phase_rows(t, atm, coordinates_of(atm, natoms), natoms, std::min(nops_of(grp), t.Nops), grp.Centre_Code == 2, t.First,
             last);
}

// ---- Set-up --------------------------------------------------------------------------------------

void Init_Structure_Factors(const Reflection_List_Type& reflex, const Atom_List_Type& atm, const Spg_Type& grp,
                            std::optional<std::string_view> mode, std::optional<float> lambda, std::optional<int> lun) {
  SF_Error = false;
  const Radiation_Kind radiation = Radiation_Of(mode);
  Structure_Factor_Tables& t = SF_Tables;
  // Both marks stay in this state on every early return, so a failed set-up cannot be taken for
  // the previous valid one.
  t.Radiation = Radiation_Kind::Unknown;  // the tables are invalid until the set-up succeeds
  SF_Initialized = false;
  if (radiation == Radiation_Kind::Unknown) {
    unknown_radiation(*mode);
    return;
  }
  const int natoms = natoms_of(atm), nref = nref_of(reflex), nops = nops_of(grp);
  // The whole list when its tables fit, else blocks; whole-list tables that cannot be had are
  // replaced by blocks too.
  const int whole_rows = rows_within(SF_Whole_Table_Bytes, natoms, nops) >= nref ? nref : 0;
  const int block_rows = std::min(nref, rows_within(SF_Block_Bytes, natoms, nops));
  const char* name = nullptr;
  // The old vectors are exchanged for empty ones because assigning a smaller size would keep their
  // storage, and old and new tables together could exhaust memory. name always tells which table
  // is being sized; it becomes null only after the last one, so a value left in it marks a failure
  // and names the table in the message.
  auto allocate = [&](int rows) {
    const std::size_t na = static_cast<std::size_t>(natoms) * rows, no = static_cast<std::size_t>(nops) * rows;
    name = "AF0";
    try {
      for (auto* v : {&t.AF0, &t.TH, &t.Aj, &t.Bj}) std::vector<float>().swap(*v);
      std::vector<Vec3i>().swap(t.HR);
      std::vector<float>().swap(t.HTR);
      t.AF0.assign(na, 0.0f);
      name = "AFP";
      t.AFP.assign(natoms, 0.0f);
      name = "AFPP";
      t.AFPP.assign(natoms, 0.0f);
      name = "HR";
      t.HR.assign(no, Vec3i{});
      name = "HTR";
      t.HTR.assign(no, 0.0f);
      name = "TH";
      t.TH.assign(na, 0.0f);
      name = "Aj";
      t.Aj.assign(na, 0.0f);
      name = "Bj";
      t.Bj.assign(na, 0.0f);
      name = nullptr;
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  int rows = whole_rows > 0 ? whole_rows : block_rows;
  if (!allocate(rows) && rows == whole_rows && block_rows < whole_rows) {
    rows = block_rows;
    allocate(rows);
  }
  if (name) {
    const std::string n(name);
    if (n == "Aj" || n == "Bj") set_error("Error in Memory for " + n + "(h)");
    else set_error("Error on memory for " + n);
    t.Natoms = t.Nref = t.Nops = t.First = t.Rows = 0;
    return;
  }
  // The counts and the copies of operators, indices and S must be in place before Set_Form_Factors
  // runs: it compares the counts with its arguments and uses the row offsets that depend on them.
  // load_block later works from these copies without needing the caller's lists.
  t.Natoms = natoms;
  t.Nref = nref;
  t.Nops = nops;
  t.First = 0;
  t.Rows = rows;
  t.Ops.assign(grp.Operators.begin(), grp.Operators.begin() + nops);
  t.Hkl.resize(nref);
  t.S.resize(nref);
  for (int k = 0; k < nref; ++k) {
    t.Hkl[k] = reflex.Ref[k].H;
    t.S[k] = reflex.Ref[k].S;
  }
  Set_Form_Factors(reflex, atm, grp, mode, lambda, lun);
  if (SF_Error) return;
  // The details that tables_match checks are recorded only after the amplitudes succeeded, and
  // SF_Initialized is set last. TH, Aj and Bj are still zero at this point and have to be filled
  // before any sums are taken.
  t.Radiation = radiation;
  t.Lambda = lambda;
  t.Centre_Code = grp.Centre_Code;
  t.Num_Lattice = lattice_points(grp);
  t.Symbols.resize(natoms);
  for (int j = 0; j < natoms; ++j) t.Symbols[j] = atom_key(atm.Atom[j]);
  SF_Initialized = true;
}

void Set_Form_Factors(const Reflection_List_Type& reflex, const Atom_List_Type& atm, const Spg_Type& grp,
                      std::optional<std::string_view> mode, std::optional<float> lambda, std::optional<int> lun) {
  SF_Error = false;
  Structure_Factor_Tables& t = SF_Tables;
  const Radiation_Kind radiation = Radiation_Of(mode);
  if (radiation == Radiation_Kind::Unknown) {
    unknown_radiation(*mode);
    return;
  }
  const std::size_t rows = static_cast<std::size_t>(std::max(t.Rows, 0));
  // The setters below write with offsets derived from these sizes. This routine can be called
  // without Init_Structure_Factors directly before it, so a mismatch ends in an error here rather
  // than in writes outside the tables.
  if (t.Natoms != natoms_of(atm) || t.Nref != nref_of(reflex) || t.Nops != nops_of(grp) ||
      t.AF0.size() != static_cast<std::size_t>(t.Natoms) * rows || t.AFP.size() != static_cast<std::size_t>(t.Natoms) ||
      t.HR.size() != static_cast<std::size_t>(t.Nops) * rows) {
    set_error("The structure-factor tables do not have the shapes of the reflections, atoms and group");
    return;
  }
  Set_Table_HR_HTR(reflex, grp);
  const float two = grp.Centre_Code == 2 ? 2.0f : 1.0f;
  const float n = static_cast<float>(lattice_points(grp));
  auto scale = [](std::vector<float>& v, float f) {
    for (float& x : v) x *= f;
  };
  // The setters write unscaled amplitudes for the block now held, and the factor is multiplied in
  // afterwards. It is then remembered in Amplitude_Scale so that load_block gives later blocks the
  // same scale. A centre at the origin and two lattice points give 2 * 2 = 4.
  t.Amplitude_Scale = 1.0f;
  switch (radiation) {
    case Radiation_Kind::Xray:
      Set_Xray_Form_Factors(reflex, atm, lambda, lun);
      scale(t.AF0, two * n);
      // f'' is used directly in the sums and needs the factor itself. AFP must stay unscaled for
      // X-rays, because amplitude_rows adds f' to the form factor before it applies the scale.
      scale(t.AFPP, two * n);
      t.Amplitude_Scale = two * n;
      break;
    case Radiation_Kind::Electron:
      Set_Electron_Form_Factors(reflex, atm, lun);
      scale(t.AF0, two * n);
      std::fill(t.AFPP.begin(), t.AFPP.end(), 0.0f);
      t.Amplitude_Scale = two * n;
      break;
    case Radiation_Kind::Neutron: {
      Set_Fermi_Lengths(atm, lun);
      // For neutrons the lengths in AFP are the amplitudes the sums use, so the symmetry factor
      // goes here and AF0 is left out.
      scale(t.AFP, two * n);
      break;
    }
    default: break;
  }
}

namespace {

// Keeps the species coefficients of the atoms for the amplitudes of later blocks.
void keep_species(Structure_Factor_Tables& t, const Xray_Species& s) {
  // The coefficients are copied because the table guard of the calling routine may free the
  // library table on return, while load_block still needs them for later blocks.
  t.Atom_Species = s.atom_species;
  const std::size_t nsp = s.species_row.size();
  t.Sp_A.resize(nsp);
  t.Sp_B.resize(nsp);
  t.Sp_C.resize(nsp);
  t.Sp_Z.resize(nsp);
  for (std::size_t n = 0; n < nsp; ++n) {
    const Xray_Form_Factor_Type& r = Xray_Form_Table[s.species_row[n]];
    t.Sp_A[n] = r.a;
    t.Sp_B[n] = r.b;
    t.Sp_C[n] = r.c;
    t.Sp_Z[n] = static_cast<float>(r.Z);
  }
}

}  // namespace

void Set_Xray_Form_Factors(const Reflection_List_Type& reflex, const Atom_List_Type& atm, std::optional<float> lambda,
                           std::optional<int> lun) {
  SF_Error = false;
  Structure_Factor_Tables& t = SF_Tables;
  Table_Use use(Xray_Form_Table, Load_Xray_Form_Table, Free_Xray_Form_Table);
  const Xray_Species s = find_xray_species(atm);
  if (lun) xray_listing_head(*lun, false);
  if (lambda) {
    // This has to come before amplitude_rows, which builds f' into AF0.
    anomalous_terms(atm, *lambda, t.AFP, t.AFPP);
  } else if (lun) {
    write_line(*lun, "  Missed lambda, anomalous dipersion corrections not applied   ");
    write_line(*lun, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
  }
  const int natoms = std::min(natoms_of(atm), t.Natoms);
  if (s.missing >= 0) {
    missing_species(atm, s.missing);
  } else {
    keep_species(t, s);
    amplitude_rows(t, natoms, false, 1.0f, [&reflex](int k) { return reflex.Ref[k].S; });
  }
  // The listing is written even if a symbol was missing, and then shows the species that were
  // found. The electron routine returns before its listing in that case.
  if (lun) xray_listing_body(*lun, s, atm, t.AFP, t.AFPP, false);
}

void Set_Electron_Form_Factors(const Reflection_List_Type& reflex, const Atom_List_Type& atm, std::optional<int> lun) {
  SF_Error = false;
  Structure_Factor_Tables& t = SF_Tables;
  Table_Use use(Xray_Form_Table, Load_Xray_Form_Table, Free_Xray_Form_Table);
  const Xray_Species s = find_xray_species(atm);
  if (lun) xray_listing_head(*lun, true);
  if (s.missing >= 0) {
    missing_species(atm, s.missing);
    return;
  }
  keep_species(t, s);
  amplitude_rows(t, std::min(natoms_of(atm), t.Natoms), true, 1.0f, [&reflex](int k) { return reflex.Ref[k].S; });
  if (lun) xray_listing_body(*lun, s, atm, t.AFP, t.AFPP, true);
}

void Set_Fermi_Lengths(const Atom_List_Type& atm, std::optional<int> lun) {
  SF_Error = false;
  if (SF_Tables.AFP.size() < static_cast<std::size_t>(natoms_of(atm))) SF_Tables.AFP.resize(natoms_of(atm), 0.0f);
  fermi_lengths(atm, SF_Tables.AFP, lun);
}

// ---- Sums and updates ------------------------------------------------------------------------------

void Sum_StrFactors_Xray(Reflection_List_Type& reflex, const Atom_List_Type& atm, int centring) {
  const Structure_Factor_Tables& t = SF_Tables;
  // Only the reflections of the block now in the tables are summed; results of the others stay as
  // they were. TH, Aj and Bj must be up to date for the current atoms.
  const int last = std::min(nref_of(reflex), t.First + held_rows(t));
  xray_sum_rows(t, reflex, std::min(natoms_of(atm), t.Natoms), centring, t.First, last);
}

void Sum_StrFactors_Neutron(Reflection_List_Type& reflex, const Atom_List_Type& atm, int centring) {
  const Structure_Factor_Tables& t = SF_Tables;
  const int last = std::min(nref_of(reflex), t.First + held_rows(t));
  neutron_sum_rows(t, reflex, std::min(natoms_of(atm), t.Natoms), centring, t.First, last);
}

void Update_StrFactors(Reflection_List_Type& reflex, const Atom_List_Type& atm, const Spg_Type& grp,
                       std::span<const int> list, int n, std::optional<std::string_view> mode,
                       std::optional<std::string_view> radiation) {
  SF_Error = false;
  Radiation_Kind kind = SF_Tables.Radiation;
  if (radiation) {
    kind = Radiation_Of(radiation);
    if (kind == Radiation_Kind::Unknown) {
      unknown_radiation(*radiation);
      return;
    }
  }
  if (!tables_match(reflex, atm, grp) || kind != SF_Tables.Radiation) {
    set_error("The structure-factor tables were not set up for these reflections, atoms, group and radiation");
    return;
  }
  // One block cannot keep the contributions of the unchanged atoms for the other reflections, so
  // the list of changed atoms is of no use here and everything is computed again.
  if (!SF_Tables_Whole()) {
    compute_all(reflex, atm, grp, kind);
    return;
  }
  std::string m =
      mode ? strings::Make_Upper_Case(std::string(strings::Trim_Left(*mode)).substr(0, 2)) : std::string("CO");
  Structure_Factor_Tables& t = SF_Tables;
  const int count = std::clamp(n, 0, static_cast<int>(list.size()));
  const bool centric = grp.Centre_Code == 2;
  // CO renews the phase sums of the listed atoms, and TH their occupancy and B factor. Changed
  // betas need CO, since the anisotropic factor sits inside the phase sums. With other modes the
  // tables stay as they are and only the final sums run. The entries of atoms not listed must be
  // valid from an earlier full calculation.
  if (m == "CO") {
    for (int k = 0; k < t.Nref; ++k) {
      const Vec3i* hr = t.HR.data() + static_cast<std::size_t>(t.Nops) * k;
      const float* htr = t.HTR.data() + static_cast<std::size_t>(t.Nops) * k;
      for (int i = 0; i < count; ++i) {
        const int j = list[i];
        // The list holds atom indices from 0; entries outside the tables are passed over without
        // an error.
        if (j < 0 || j >= t.Natoms) continue;
        const std::size_t at = j + static_cast<std::size_t>(t.Natoms) * k;
        float bj = 0.0f;
        phase_sums(atm.Atom[j], hr, htr, t.Nops, centric, t.Aj[at], bj);
        if (!centric) t.Bj[at] = bj;
      }
    }
  } else if (m == "TH") {
    for (int k = 0; k < t.Nref; ++k) {
      const float s2 = reflex.Ref[k].S * reflex.Ref[k].S;
      for (int i = 0; i < count; ++i) {
        const int j = list[i];
        if (j < 0 || j >= t.Natoms) continue;
        t.TH[j + static_cast<std::size_t>(t.Natoms) * k] = atm.Atom[j].Occ * std::exp(-atm.Atom[j].Biso * s2);
      }
    }
  }
  if (kind == Radiation_Kind::Neutron) Sum_StrFactors_Neutron(reflex, atm, grp.Centre_Code);
  else Sum_StrFactors_Xray(reflex, atm, grp.Centre_Code);
}

// ---- Whole list ----------------------------------------------------------------------------------

void Calc_Structure_Factors(const Atom_List_Type& atm, const Spg_Type& grp, Reflection_List_Type& reflex,
                            std::optional<std::string_view> mode, std::optional<float> lambda) {
  SF_Error = false;
  Radiation_Kind kind = mode
                            ? Radiation_Of(mode)
                            : (SF_Initialized && SF_Tables.Radiation != Radiation_Kind::Unknown ? SF_Tables.Radiation
                                                                                                : Radiation_Kind::Xray);
  if (kind == Radiation_Kind::Unknown) {
    unknown_radiation(*mode);
    return;
  }
  // Without a wavelength the tables keep theirs; a set-up for other lists takes it over.
  const bool stale =
      !tables_match(reflex, atm, grp) || kind != SF_Tables.Radiation || (lambda && SF_Tables.Lambda != lambda);
  // A set-up is repeated only for a change of lists, group, radiation or wavelength. Moved atoms
  // do not make the tables stale, because compute_all below renews everything that depends on
  // their parameters.
  if (stale) {
    const std::string_view code = kind == Radiation_Kind::Neutron    ? "NUC"
                                  : kind == Radiation_Kind::Electron ? "ELE"
                                                                     : "XRA";
    Init_Structure_Factors(reflex, atm, grp, code, lambda ? lambda : SF_Tables.Lambda);
    if (SF_Error) return;
  }
  compute_all(reflex, atm, grp, kind);
}

void Write_Structure_Factors(int lun, const Reflection_List_Type& reflex, std::optional<std::string_view> mode) {
  if (!mode) {
    write_line(lun, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    write_line(lun, "    =================================================");
  } else {
    const std::string m = strings::Fit_Text(*mode, 3);
    write_line(lun, "");
    write_line(lun, "");
    if (m == "NUC" || m == "nuc") {
      write_line(lun, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
      write_line(lun, "    ===================================================");
    } else if (m == "ELE" || m == "ele") {
      write_line(lun, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)");
      write_line(lun, "    ====================================================");
    } else {
      write_line(lun, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
      write_line(lun, "    =================================================");
    }
  }
  write_line(lun, "");
  write_line(lun,
             "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        F-Imag  "
             "     |Fc|^2      Num");
  write_line(lun, "");
  for (int n = 0; n < nref_of(reflex); ++n) {
    const auto& r = reflex.Ref[n];
    // From s = sin(theta)/lambda the spacing is d = 1/(2 s), so s = 0.25 gives 2 angstrom. The
    // reflection 000 has no finite spacing and is printed as 0.
    const float d = r.S > 0.0f ? 0.5f / r.S : 0.0f;
    system::Write_Format_To_Unit(lun, "(3i4,i5,6f14.5,f14.3,i8)", r.H[0], r.H[1], r.H[2], r.Mult, r.S, d, r.Fc,
                                 r.Aux[0], r.Aux[1], r.Aux[2], r.Fc * r.Fc, n + 1);
  }
}

void Init_Structure_Factors_Thermal(const Reflection_List_Type& reflex, const Atom_List_Type& atm, const Spg_Type& grp,
                                    std::optional<std::string_view> mode, std::optional<float> lambda,
                                    std::optional<int> lun) {
  Init_Structure_Factors(reflex, atm, grp, mode, lambda, lun);
  if (!SF_Error) Set_Table_TH(reflex, atm);
}

// ---- Single reflections ----------------------------------------------------------------------------

void Set_Scattering_Factors(const Atom_List_Type& atm, std::optional<std::string_view> mode,
                            std::optional<float> lambda, std::optional<int> lun) {
  SF_Error = false;
  const Radiation_Kind kind = Radiation_Of(mode);
  Species_Factor_Table& sp = SF_Species;
  // The species table stays unusable until the last line of this routine confirms success, so
  // Calc_Structure_Factors_Full refuses to work with half-filled factors.
  sp.Radiation = Radiation_Kind::Unknown;
  if (kind == Radiation_Kind::Unknown) {
    unknown_radiation(*mode);
    return;
  }
  const int natoms = natoms_of(atm);
  try {
    sp.AFP.assign(natoms, 0.0f);
  } catch (const std::bad_alloc&) {
    set_error("Error on memory for AFP");
    return;
  }
  try {
    sp.AFPP.assign(natoms, 0.0f);
  } catch (const std::bad_alloc&) {
    set_error("Error on memory for AFPP");
    return;
  }
  switch (kind) {
    case Radiation_Kind::Xray: Set_Form_Factors_Xray_Electron(atm, lambda, false, lun); break;
    case Radiation_Kind::Electron: Set_Form_Factors_Xray_Electron(atm, std::nullopt, true, lun); break;
    default: fermi_lengths(atm, sp.AFP, lun); break;
  }
  // The result of fermi_lengths is not needed, because it sets SF_Error on failure. The values
  // stored here carry no symmetry factor, unlike those in SF_Tables; the calculation applies it
  // for each reflection and group.
  if (!SF_Error) sp.Radiation = kind;
}

void Set_Form_Factors_Xray_Electron(const Atom_List_Type& atm, std::optional<float> lambda, bool electron,
                                    std::optional<int> lun) {
  SF_Error = false;
  Species_Factor_Table& sp = SF_Species;
  const int natoms = natoms_of(atm);
  if (sp.AFP.size() != static_cast<std::size_t>(natoms)) sp.AFP.assign(natoms, 0.0f);
  if (sp.AFPP.size() != static_cast<std::size_t>(natoms)) sp.AFPP.assign(natoms, 0.0f);
  Table_Use use(Xray_Form_Table, Load_Xray_Form_Table, Free_Xray_Form_Table);
  const Xray_Species s = find_xray_species(atm);
  if (s.missing >= 0) {
    missing_species(atm, s.missing);
    return;
  }
  // The species data are copied out of the library table for the same reason as in keep_species:
  // they are used after the guard has gone.
  sp.Atom_Species = s.atom_species;
  const int nsp = static_cast<int>(s.species_row.size());
  sp.N_Species = nsp;
  sp.Sp_A.resize(nsp);
  sp.Sp_B.resize(nsp);
  sp.Sp_C.resize(nsp);
  sp.Sp_Z.resize(nsp);
  for (int n = 0; n < nsp; ++n) {
    const Xray_Form_Factor_Type& r = Xray_Form_Table[s.species_row[n]];
    sp.Sp_A[n] = r.a;
    sp.Sp_B[n] = r.b;
    sp.Sp_C[n] = r.c;
    sp.Sp_Z[n] = static_cast<float>(r.Z);
  }
  if (!electron && lambda) anomalous_terms(atm, *lambda, sp.AFP, sp.AFPP);
  if (lun) {
    xray_listing_head(*lun, electron);
    if (!electron && !lambda) {
      write_line(*lun, "  Missed lambda, anomalous dipersion corrections not applied   ");
      write_line(*lun, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
    }
    xray_listing_body(*lun, s, atm, sp.AFP, sp.AFPP, electron);
  }
}

void Calc_Structure_Factors_Full(std::string_view mode, std::string_view radiation, const Vec3i& h, float s2,
                                 const Atom_List_Type& atm, const Spg_Type& grp, float& f2, std::span<float> deriv,
                                 std::complex<float>* fc) {
  SF_Error = false;
  // The outputs are zeroed first, so an error or a forbidden reflection leaves a defined zero.
  // deriv is left untouched in these cases, which adds nothing to the caller's sums.
  f2 = 0.0f;
  if (fc) *fc = {0.0f, 0.0f};
  const char letter = radiation_letter(radiation);
  const Species_Factor_Table& sp = SF_Species;
  const int natoms = natoms_of(atm);
  if (letter == ' ') {
    unknown_radiation(radiation);
    return;
  }
  const Radiation_Kind want = letter == 'N'   ? Radiation_Kind::Neutron
                              : letter == 'E' ? Radiation_Kind::Electron
                                              : Radiation_Kind::Xray;
  // Radiation and number of atoms are compared, but not the symbols. After an atom's symbol
  // changes, Set_Scattering_Factors has to be run again before this routine.
  if (sp.Radiation != want || sp.AFP.size() != static_cast<std::size_t>(natoms) ||
      (letter != 'N' && sp.Atom_Species.size() != static_cast<std::size_t>(natoms))) {
    set_error("The scattering factors were not set up for this atom list and radiation");
    return;
  }
  if (!Centring_Allows(h, grp)) return;  // the lattice points cancel: F = 0
  const float fsym = symmetry_factor(grp);
  auto amplitude = [&](int j, float& f, float& g) {
    // The symmetry factor is multiplied into f and g rather than into the final F, so F, F2 and
    // all derivatives carry it without further correction.
    g = sp.AFPP[j] * fsym;
    if (letter == 'N') {
      f = sp.AFP[j] * fsym;
      return;
    }
    const int i = sp.Atom_Species[j];
    const auto& a = sp.Sp_A[i];
    const auto& b = sp.Sp_B[i];
    const float f0 =
        (((sp.Sp_C[i] + a[0] * std::exp(-b[0] * s2)) + a[1] * std::exp(-b[1] * s2)) + a[2] * std::exp(-b[2] * s2)) +
        a[3] * std::exp(-b[3] * s2);
    if (letter == 'X') f = (f0 + sp.AFP[j]) * fsym;
    else f = Mott_Bethe_Amplitude(sp.Sp_Z[i], f0, s2, a, b) * fsym;
  };
  const float hf[3] = {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
  auto geometry = [&](int o, Vec3f& hp, float& ht) {
    const auto& op = grp.Operators[o];
    const Vec3i r = reflections::Hkl_Times_Matrix(h, op.Rotation);
    hp = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
    ht = (op.Translation[0] * hf[0] + op.Translation[1] * hf[1]) + op.Translation[2] * hf[2];
  };
  auto thermal = [&](int j) { return std::exp(-s2 * atm.Atom[j].Biso); };
  single_reflection(mode, atm, grp, s2, amplitude, geometry, thermal, f2, deriv, fc);
}

void Calc_StrFactor_From_Tables(std::string_view mode, std::string_view radiation, int k, float s2,
                                const Atom_List_Type& atm, const Spg_Type& grp, float& f2, std::span<float> deriv,
                                std::complex<float>* fc) {
  SF_Error = false;
  f2 = 0.0f;
  if (fc) *fc = {0.0f, 0.0f};
  const char letter = radiation_letter(radiation);
  if (letter == ' ') {
    unknown_radiation(radiation);
    return;
  }
  Structure_Factor_Tables& t = SF_Tables;
  const Radiation_Kind want = letter == 'N'   ? Radiation_Kind::Neutron
                              : letter == 'E' ? Radiation_Kind::Electron
                                              : Radiation_Kind::Xray;
  if (!SF_Initialized || t.Radiation != want || t.Natoms != natoms_of(atm) || t.Nops != nops_of(grp) || k < 0 ||
      k >= t.Nref) {
    set_error("The structure-factor tables were not set up for this reflection, atom list and radiation");
    return;
  }
  if (forbidden(t, k)) return;  // the lattice points cancel: F = 0
  if (k < t.First || k >= t.First + held_rows(t)) {
    // The block start is k rounded down to a multiple of Rows: with Rows = 100, reflection 250
    // loads the block from 200, the same division that compute_all uses. load_block does not renew
    // TH, so the thermal rows follow at once. Aj and Bj are not needed, as single_reflection forms
    // its own sums.
    load_block(t, k - k % std::max(t.Rows, 1));
    thermal_rows(t, atm, t.Natoms, t.First, t.First + held_rows(t), [&](int i) { return t.S[i]; });
  }
  const std::size_t base = atom_row(t, k), ops = operator_row(t, k);
  auto amplitude = [&](int j, float& f, float& g) {
    // AF0 already contains f', the symmetry factor and, for electrons, the conversion of the X-ray
    // amplitude, so nothing is applied again. Neutron lengths have no entry there and come from
    // AFP.
    f = letter == 'N' ? t.AFP[j] : t.AF0[base + j];
    g = t.AFPP[j];
  };
  auto geometry = [&](int o, Vec3f& hp, float& ht) {
    const Vec3i& r = t.HR[o + ops];
    hp = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
    ht = t.HTR[o + ops];
  };
  // TH holds occupancy x exp(-B s^2); the shared sum multiplies by the occupancy itself.
  auto thermal = [&](int j) {
    const float occ = atm.Atom[j].Occ;
    // With occupancy 0.5 and a thermal factor of 0.8, TH holds 0.4 and the division returns 0.8.
    // This needs the occupancy with which TH was filled. An empty site has TH = 0 and nothing to
    // divide by, so the factor is computed directly; its occupancy derivative depends on it.
    return occ != 0.0f ? t.TH[base + j] / occ : std::exp(-s2 * atm.Atom[j].Biso);
  };
  single_reflection(mode, atm, grp, s2, amplitude, geometry, thermal, f2, deriv, fc);
}

void Calc_Species_StrFactor(const Vec3f& h, float s2, const Atom_List_Type& atm, const Spg_Type& grp,
                            const Scattering_Species_Type& species, std::complex<float>& fn, std::complex<float>& fx,
                            std::complex<float>& fe) {
  fn = fx = fe = {0.0f, 0.0f};
  if (!Centring_Allows(h, grp)) return;  // the lattice points cancel: F = 0
  const int natoms = natoms_of(atm), nops = nops_of(grp);
  const bool centric = grp.Centre_Code == 2;
  // The limit takes only Xcoef into account, so Br, Bi, Dfp and Dfpp must be at least as long as
  // the species in use. The routine reads neither SF_Tables nor SF_Species and needs no set-up
  // apart from the species list and the atoms' species numbers.
  const int nsp = std::min<int>(species.Num_Species, static_cast<int>(species.Xcoef.size()));
  for (int j = 0; j < natoms; ++j) {
    const Atom_Type& at = atm.Atom[j];
    // Species numbers count from 1 in Aux_Index[0]. An atom whose number was never set, or lies
    // beyond the list, is left out of all three sums.
    const int c = at.Aux_Index[0] - 1;
    if (c < 0 || c >= nsp) continue;
    float a = 0.0f, b = 0.0f;
    for (int o = 0; o < nops; ++o) {
      const auto& op = grp.Operators[o];
      const auto& r = op.Rotation;
      // The indices are real numbers here, so the row vector times matrix product is written out:
      // each new index runs down one column of the rotation.
      const float h1 = h[0] * r[0][0] + h[1] * r[1][0] + h[2] * r[2][0];
      const float h2 = h[0] * r[0][1] + h[1] * r[1][1] + h[2] * r[2][1];
      const float h3 = h[0] * r[0][2] + h[1] * r[1][2] + h[2] * r[2][2];
      const float u = ((op.Translation[0] * h[0] + op.Translation[1] * h[1]) + op.Translation[2] * h[2]) +
                      ((at.X[0] * h1 + at.X[1] * h2) + at.X[2] * h3);
      const float tf = is_aniso(at) ? aniso_factor(at, h1, h2, h3) : 1.0f;
      float co, si;
      turn_cos_sin(u, co, si);
      a += co * tf;
      if (!centric) b += si * tf;
    }
    // The occupancy and the isotropic factor are common to the three radiations, so one phase sum
    // per atom serves all of them and only the amplitude in front changes.
    const std::complex<float> phase_sum = std::complex<float>(a, b) * (at.Occ * std::exp(-s2 * at.Biso));
    const Xray_Form_Factor_Type& x = species.Xcoef[c];
    const float f0 = (((x.a[0] * std::exp(-x.b[0] * s2) + x.c) + x.a[1] * std::exp(-x.b[1] * s2)) +
                      x.a[2] * std::exp(-x.b[2] * s2)) +
                     x.a[3] * std::exp(-x.b[3] * s2);
    // A list read from species lines leaves Z at 0: the atom's own atomic number stands in.
    const float z = static_cast<float>(x.Z > 0 ? x.Z : at.Z);
    fn += std::complex<float>(species.Br[c], species.Bi[c]) * phase_sum;
    fx += std::complex<float>(f0 + species.Dfp[c], species.Dfpp[c]) * phase_sum;
    // The electron amplitude is derived from the bare f0, without f' and f'', which belong to
    // X-rays alone.
    fe += Mott_Bethe_Amplitude(z, f0, s2, x.a, x.b) * phase_sum;
  }
  // The factor is the same for each atom, so it is applied once to the finished sums.
  const float fsym = symmetry_factor(grp);
  fn *= fsym;
  fx *= fsym;
  fe *= fsym;
}

}  // namespace quellix::scattering
