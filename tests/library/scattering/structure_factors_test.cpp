// Structure factors of reflection lists and single reflections: agreement with gemmi for three
// structures and two radiations, derivatives against central differences, partial updates
// against full recomputations, the checks that keep stale tables and unknown radiation codes
// from giving results, electron amplitudes at s = 0, and the listing.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "scattering/anomalous_table.h"
#include "scattering/structure_factors.h"
#include "scattering/xray_form_table.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace qs = quellix::scattering;
using quellix::Vec3f;
using quellix::Vec3i;
using quellix::atoms::Atom_List_Type;
using quellix::atoms::Atom_Type;
using quellix::reflections::Reflection_List_Type;
using quellix::spacegroups::Spg_Type;

namespace {

struct Reference {
  quellix::metrics::Cell_Type cell;
  Spg_Type group;
  float lambda = 0.0f;
  Atom_List_Type atoms;
  std::vector<float> dfp, dfpp;
  Reflection_List_Type reflections;
  std::vector<std::complex<double>> f;
};

Atom_Type make_atom(const std::string& symbol, Vec3f x, float biso, float occ) {
  Atom_Type a;
  a.Label = symbol;
  a.Chem = symbol;
  a.Sfac_Symbol = symbol;
  a.X = x;
  a.Biso = biso;
  a.Occ = occ;
  return a;
}

void add_reflection(Reflection_List_Type& list, const Vec3i& h, const quellix::metrics::Cell_Type& cell) {
  quellix::reflections::Reflection_Type r;
  r.H = h;
  r.Mult = 1;
  r.S = quellix::reflections::Get_SinTheta_Lambda(h, cell);
  list.Ref.push_back(r);
  list.Nref = static_cast<int>(list.Ref.size());
}

Reference read_reference(const std::string& name) {
  Reference ref;
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/structure_factors/" + name + ".txt");
  EXPECT_TRUE(in) << name;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "#") {
      std::string key;
      words >> key;
      if (key == "cell") {
        Vec3f l, a;
        words >> l[0] >> l[1] >> l[2] >> a[0] >> a[1] >> a[2];
        quellix::metrics::Set_Cell_From_Parameters(l, a, ref.cell);
      } else if (key == "group") {
        std::string symbol;
        std::getline(words, symbol);
        quellix::spacegroups::Set_SpaceGroup(symbol.substr(1), ref.group);
      } else if (key == "lambda") {
        words >> ref.lambda;
      }
    } else if (first == "atom") {
      std::string symbol;
      Vec3f x;
      float biso, occ, dfp, dfpp;
      std::array<float, 6> beta;
      words >> symbol >> x[0] >> x[1] >> x[2] >> biso >> occ;
      for (float& b : beta) words >> b;
      words >> dfp >> dfpp;
      Atom_Type a = make_atom(symbol, x, biso, occ);
      if (beta != std::array<float, 6>{}) {
        a.Thermal_Type = "aniso";
        a.U = beta;
      }
      ref.atoms.Atom.push_back(a);
      ref.dfp.push_back(dfp);
      ref.dfpp.push_back(dfpp);
    } else if (!first.empty()) {
      Vec3i h;
      double modulus, a, b;
      h[0] = std::stoi(first);
      words >> h[1] >> h[2] >> modulus >> a >> b;
      add_reflection(ref.reflections, h, ref.cell);
      ref.f.emplace_back(a, b);
    }
  }
  ref.atoms.Natoms = static_cast<int>(ref.atoms.Atom.size());
  return ref;
}

double largest(const std::vector<std::complex<double>>& f) {
  double m = 0.0;
  for (const auto& v : f) m = std::max(m, std::abs(v));
  return m;
}

}  // namespace

// Each structure and radiation: the whole-list calculation, the single-reflection routine and the
// tabulated single-reflection routine all give gemmi's structure factors.
TEST(StructureFactors, AgreeWithGemmi) {
  for (const char* name :
       {"nacl_xray", "nacl_neutron", "p21c_xray", "p21c_neutron", "p212121_xray", "p212121_neutron"}) {
    SCOPED_TRACE(name);
    Reference ref = read_reference(name);
    ASSERT_GT(ref.reflections.Nref, 100);
    const bool neutron = ref.lambda == 0.0f;
    const std::string mode = neutron ? "NUC" : "XRA";
    const std::optional<float> lambda = neutron ? std::nullopt : std::optional<float>(ref.lambda);
    qs::Init_Structure_Factors(ref.reflections, ref.atoms, ref.group, mode, lambda);
    ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
    qs::Calc_Structure_Factors(ref.atoms, ref.group, ref.reflections, mode, lambda);
    ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
    qs::Set_Scattering_Factors(ref.atoms, mode, lambda);
    ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
    if (!neutron) {
      for (int j = 0; j < ref.atoms.Natoms; ++j) {
        EXPECT_FLOAT_EQ(qs::SF_Species.AFP[j], ref.dfp[j]);
        EXPECT_FLOAT_EQ(qs::SF_Species.AFPP[j], ref.dfpp[j]);
      }
    }
    const double tol = 1e-4 * largest(ref.f);
    int bad = 0;
    for (int k = 0; k < ref.reflections.Nref; ++k) {
      const auto& r = ref.reflections.Ref[k];
      const std::complex<double> want = ref.f[k];
      const double tk = tol + 1e-4 * std::abs(want);
      bad += std::abs(r.Aux[1] - want.real()) > tk || std::abs(r.Aux[2] - want.imag()) > tk ||
             std::abs(r.Fc - std::abs(want)) > tk;
      const float s2 = r.S * r.S;
      float f2 = 0.0f, f2_tables = 0.0f;
      std::complex<float> fc, fc_tables;
      qs::Calc_Structure_Factors_Full("S", neutron ? "N" : "X", r.H, s2, ref.atoms, ref.group, f2, {}, &fc);
      qs::Calc_StrFactor_From_Tables("S", neutron ? "N" : "X", k, s2, ref.atoms, ref.group, f2_tables, {}, &fc_tables);
      bad += std::abs(fc.real() - want.real()) > tk || std::abs(fc.imag() - want.imag()) > tk;
      bad += std::abs(fc_tables.real() - want.real()) > tk || std::abs(fc_tables.imag() - want.imag()) > tk;
      bad += std::abs(f2 - std::norm(want)) > 2.0 * tk * (std::abs(want) + tk);
      if (bad && bad < 4)
        ADD_FAILURE() << r.H[0] << " " << r.H[1] << " " << r.H[2] << ": " << r.Aux[1] << "," << r.Aux[2] << " full "
                      << fc << " tables " << fc_tables << " gemmi " << want;
    }
    EXPECT_EQ(bad, 0);
    // The phase lies in 0..360 and goes with A and B.
    for (const auto& r : ref.reflections.Ref) {
      ASSERT_GE(r.Aux[0], 0.0f);
      ASSERT_LE(r.Aux[0], 360.0f);
    }
  }
}

namespace {

// The acentric structure with every parameter refined, each with its own code (1..), the second
// atom's y with the multiplier -0.5.
Reference refined_structure() {
  Reference ref = read_reference("p212121_xray");
  int code = 0;
  for (auto& a : ref.atoms.Atom) {
    for (int q = 0; q < 3; ++q) {
      a.X_Code[q] = ++code;
      a.X_Multiplier[q] = 1.0f;
    }
    a.Biso_Code = ++code;
    a.Biso_Multiplier = 1.0f;
    a.Occ_Code = ++code;
    a.Occ_Multiplier = 1.0f;
    if (a.Thermal_Type == "aniso")
      for (int r = 0; r < 6; ++r) {
        a.U_Code[r] = ++code;
        a.U_Multiplier[r] = 1.0f;
      }
  }
  ref.atoms.Atom[1].X_Multiplier[1] = -0.5f;
  return ref;
}

float& parameter(Atom_Type& a, int code) {
  for (int q = 0; q < 3; ++q)
    if (a.X_Code[q] == code) return a.X[q];
  if (a.Biso_Code == code) return a.Biso;
  if (a.Occ_Code == code) return a.Occ;
  for (int r = 0; r < 6; ++r)
    if (a.U_Code[r] == code) return a.U[r];
  static float none = 0.0f;
  return none;
}

}  // namespace

// Analytic derivatives of |F|^2 against central differences, in both modes, for both
// single-reflection routines; a negative multiplier negates the derivative.
TEST(StructureFactors, DerivativesMatchCentralDifferences) {
  Reference ref = refined_structure();
  int ncodes = 0;
  for (const auto& a : ref.atoms.Atom) ncodes = std::max({ncodes, a.Occ_Code, a.Biso_Code, a.U_Code[5]});
  qs::Set_Scattering_Factors(ref.atoms, "XRA", ref.lambda);
  ASSERT_FALSE(qs::SF_Error);
  for (const char* mode : {"S", "P"}) {
    for (const Vec3i& h : {Vec3i{1, 2, 3}, Vec3i{-3, 1, 4}, Vec3i{2, 0, 5}}) {
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(h[0]) + std::to_string(h[1]) + std::to_string(h[2]));
      const float s2 = std::pow(quellix::reflections::Get_SinTheta_Lambda(h, ref.cell), 2.0f);
      std::vector<float> deriv(ncodes, 0.0f);
      float f2 = 0.0f;
      qs::Calc_Structure_Factors_Full(mode, "X", h, s2, ref.atoms, ref.group, f2, deriv);
      // The same from the tables of a one-reflection list.
      Reflection_List_Type one;
      add_reflection(one, h, ref.cell);
      qs::Calc_Structure_Factors(ref.atoms, ref.group, one, "XRA", ref.lambda);
      std::vector<float> deriv_tables(ncodes, 0.0f);
      float f2_tables = 0.0f;
      qs::Calc_StrFactor_From_Tables(mode, "X", 0, s2, ref.atoms, ref.group, f2_tables, deriv_tables);
      EXPECT_NEAR(f2_tables, f2, 1e-4 * f2);
      float scale = 0.0f;
      for (float d : deriv) scale = std::max(scale, std::abs(d));
      int checked = 0;
      for (auto& a : ref.atoms.Atom) {
        for (int code = 1; code <= ncodes; ++code) {
          float& p = parameter(a, code);
          if (&p == &parameter(a, -1)) continue;
          const float keep = p;
          const float step = (&p == &a.Biso) ? 1e-2f : (&p == &a.Occ) ? 1e-3f : 1e-4f;
          float plus = 0.0f, minus = 0.0f;
          p = keep + step;
          qs::Calc_Structure_Factors_Full(mode, "X", h, s2, ref.atoms, ref.group, plus);
          p = keep - step;
          qs::Calc_Structure_Factors_Full(mode, "X", h, s2, ref.atoms, ref.group, minus);
          p = keep;
          double numeric = (static_cast<double>(plus) - minus) / (2.0 * step);
          if (&a == &ref.atoms.Atom[1] && &p == &a.X[1]) numeric = -numeric;  // multiplier -0.5
          EXPECT_NEAR(deriv[code - 1], numeric, 3e-3 * scale + 3e-3 * std::abs(numeric)) << "code " << code;
          EXPECT_NEAR(deriv_tables[code - 1], deriv[code - 1], 1e-3 * scale) << "code " << code;
          ++checked;
        }
      }
      EXPECT_EQ(checked, ncodes);
      // The array is not cleared: a second call adds the same values again.
      std::vector<float> twice = deriv;
      qs::Calc_Structure_Factors_Full(mode, "X", h, s2, ref.atoms, ref.group, f2, twice);
      for (int c = 0; c < ncodes; ++c) EXPECT_NEAR(twice[c], 2.0f * deriv[c], 1e-5f * scale);
    }
  }
}

// Moving atoms or changing their thermal values and updating only their columns gives what a
// full recomputation gives; N = 0 re-sums; the radiation names neutrons by "NEU" as by "NUC".
TEST(StructureFactors, UpdateEqualsFullRecomputation) {
  for (const char* name : {"p212121_xray", "p21c_neutron"}) {
    SCOPED_TRACE(name);
    Reference ref = read_reference(name);
    const bool neutron = ref.lambda == 0.0f;
    const std::optional<float> lambda = neutron ? std::nullopt : std::optional<float>(ref.lambda);
    const std::string mode = neutron ? "NEU" : "XRA";
    qs::Calc_Structure_Factors(ref.atoms, ref.group, ref.reflections, mode, lambda);
    ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;

    ref.atoms.Atom[0].X = {0.21f, 0.33f, 0.05f};
    ref.atoms.Atom[2].X[2] += 0.07f;
    const std::vector<int> moved = {0, 2};
    qs::Update_StrFactors(ref.reflections, ref.atoms, ref.group, moved, 2, std::nullopt, neutron ? "nuc" : "XRA");
    ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
    ref.atoms.Atom[1].Biso = 2.5f;
    ref.atoms.Atom[1].Occ *= 0.5f;
    qs::Update_StrFactors(ref.reflections, ref.atoms, ref.group, std::vector<int>{1}, 1, " th");
    ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
    const Reflection_List_Type updated = ref.reflections;

    qs::SF_Initialized = false;
    qs::Calc_Structure_Factors(ref.atoms, ref.group, ref.reflections, mode, lambda);
    ASSERT_FALSE(qs::SF_Error);
    for (int k = 0; k < ref.reflections.Nref; ++k) {
      ASSERT_FLOAT_EQ(updated.Ref[k].Aux[1], ref.reflections.Ref[k].Aux[1]) << k;
      ASSERT_FLOAT_EQ(updated.Ref[k].Aux[2], ref.reflections.Ref[k].Aux[2]) << k;
    }
    // Nothing changed and N = 0: the sums are made again from the same tables.
    for (auto& r : ref.reflections.Ref) r.Fc = -1.0f;
    qs::Update_StrFactors(ref.reflections, ref.atoms, ref.group, {}, 0);
    for (int k = 0; k < ref.reflections.Nref; ++k) ASSERT_FLOAT_EQ(ref.reflections.Ref[k].Fc, updated.Ref[k].Fc);
  }
}

namespace {

// Sets the table budget for a scope: whole-list tables never, blocks of `rows` reflections.
struct Block_Budget {
  std::size_t whole = qs::SF_Whole_Table_Bytes, block = qs::SF_Block_Bytes;
  Block_Budget(int rows, int natoms, int nops) {
    qs::SF_Whole_Table_Bytes = 0;
    qs::SF_Block_Bytes = static_cast<std::size_t>(rows) * (16u * natoms + 16u * nops) + 8u;
  }
  ~Block_Budget() {
    qs::SF_Whole_Table_Bytes = whole;
    qs::SF_Block_Bytes = block;
  }
};

struct Tabulated {
  Reflection_List_Type list;
  std::vector<float> f2;
  std::vector<std::complex<float>> fc;
};

// The whole list, then every reflection from the tables, then an update after two atoms moved.
Tabulated tabulate(Reference& ref, const std::string& mode, std::optional<float> lambda) {
  Tabulated out;
  const char* letter = mode == "NUC" ? "N" : mode == "ELE" ? "E" : "X";
  qs::SF_Initialized = false;
  qs::Calc_Structure_Factors(ref.atoms, ref.group, ref.reflections, mode, lambda);
  EXPECT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
  out.list = ref.reflections;
  for (int k = ref.reflections.Nref - 1; k >= 0; --k) {  // backwards, so that blocks are taken in again
    const float s = ref.reflections.Ref[k].S;
    float f2 = 0.0f;
    std::complex<float> fc;
    qs::Calc_StrFactor_From_Tables("S", letter, k, s * s, ref.atoms, ref.group, f2, {}, &fc);
    out.f2.push_back(f2);
    out.fc.push_back(fc);
  }
  const std::array<Vec3f, 2> kept = {ref.atoms.Atom[0].X, ref.atoms.Atom[1].X};
  ref.atoms.Atom[0].X[0] += 0.013f;
  ref.atoms.Atom[1].X[2] -= 0.021f;
  qs::Update_StrFactors(ref.reflections, ref.atoms, ref.group, std::vector<int>{0, 1}, 2);
  EXPECT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
  out.list.Ref.insert(out.list.Ref.end(), ref.reflections.Ref.begin(), ref.reflections.Ref.end());
  ref.atoms.Atom[0].X = kept[0];
  ref.atoms.Atom[1].X = kept[1];
  return out;
}

}  // namespace

// Tables held in blocks of reflections (seven at a time here, the last block short) give every
// value the whole-list tables give, bit for bit: the sums, the single reflections from the
// tables and the updates; and they hold no more than their block.
TEST(StructureFactors, BlocksOfReflectionsGiveTheWholeListValues) {
  struct Case {
    const char* name;
    const char* mode;
  };
  for (const Case& c : {Case{"nacl_xray", "XRA"}, Case{"nacl_neutron", "NUC"}, Case{"p21c_xray", "XRA"},
                        Case{"p21c_xray", "ELE"}, Case{"p212121_xray", "XRA"}, Case{"p212121_neutron", "NUC"}}) {
    SCOPED_TRACE(std::string(c.name) + " " + c.mode);
    Reference ref = read_reference(c.name);
    const std::optional<float> lambda = std::string(c.mode) == "XRA" ? std::optional<float>(ref.lambda) : std::nullopt;
    ASSERT_NE(ref.reflections.Nref % 7, 0);
    const Tabulated whole = tabulate(ref, c.mode, lambda);
    ASSERT_TRUE(qs::SF_Tables_Whole());
    Tabulated blocks;
    {
      const int natoms = ref.atoms.Natoms, nops = qs::SF_Tables.Nops;
      Block_Budget budget(7, natoms, nops);
      blocks = tabulate(ref, c.mode, lambda);
      ASSERT_FALSE(qs::SF_Tables_Whole());
      EXPECT_EQ(qs::SF_Tables.Rows, 7);
      for (const auto* table : {&qs::SF_Tables.AF0, &qs::SF_Tables.TH, &qs::SF_Tables.Aj, &qs::SF_Tables.Bj})
        EXPECT_EQ(table->size(), 7u * natoms);
      EXPECT_EQ(qs::SF_Tables.HR.size(), 7u * nops);
    }
    ASSERT_EQ(blocks.list.Ref.size(), whole.list.Ref.size());
    for (std::size_t k = 0; k < whole.list.Ref.size(); ++k) {
      const auto &w = whole.list.Ref[k], &b = blocks.list.Ref[k];
      ASSERT_EQ(b.Fc, w.Fc) << k;
      ASSERT_EQ(b.Aux, w.Aux) << k;
    }
    ASSERT_EQ(blocks.f2, whole.f2);
    ASSERT_EQ(blocks.fc, whole.fc);
  }
}

// Tables are never used for other lists: after the single-reflection set-up alone, after a
// longer list, another group or another radiation the whole-list routine sets up again; an
// unknown radiation code is an error and leaves the reflections as they were, also in updates.
TEST(StructureFactors, StaleTablesAndUnknownCodesGiveNoResults) {
  Reference nacl = read_reference("nacl_neutron");
  Reference p21c = read_reference("p21c_neutron");
  qs::SF_Initialized = false;
  qs::Set_Scattering_Factors(nacl.atoms, "NEU");
  ASSERT_FALSE(qs::SF_Error);
  EXPECT_FALSE(qs::SF_Initialized);  // no work tables were made
  Reflection_List_Type few = nacl.reflections;
  few.Ref.resize(5);
  few.Nref = 5;
  qs::Calc_Structure_Factors(nacl.atoms, nacl.group, few, "NEU");
  ASSERT_FALSE(qs::SF_Error);
  qs::Calc_Structure_Factors(nacl.atoms, nacl.group, nacl.reflections, "NEU");  // longer list
  qs::Calc_Structure_Factors(p21c.atoms, p21c.group, p21c.reflections);         // other group
  ASSERT_FALSE(qs::SF_Error);
  for (Reference* ref : {&nacl, &p21c})
    for (int k = 0; k < ref->reflections.Nref; ++k) {
      ASSERT_NEAR(ref->reflections.Ref[k].Aux[1], ref->f[k].real(), 1e-4 * largest(ref->f)) << k;
      ASSERT_NEAR(ref->reflections.Ref[k].Aux[2], ref->f[k].imag(), 1e-4 * largest(ref->f)) << k;
    }
  // The same atoms and reflections for X-rays: set up again, not summed from neutron tables.
  Reference nacl_x = read_reference("nacl_xray");
  qs::Calc_Structure_Factors(nacl_x.atoms, nacl_x.group, nacl_x.reflections, "xray", nacl_x.lambda);
  ASSERT_FALSE(qs::SF_Error);
  for (int k = 0; k < nacl_x.reflections.Nref; ++k)
    ASSERT_NEAR(nacl_x.reflections.Ref[k].Fc, std::abs(nacl_x.f[k]), 1e-4 * largest(nacl_x.f)) << k;
  // Later calls without a wavelength keep the anomalous terms of the set-up.
  qs::Calc_Structure_Factors(nacl_x.atoms, nacl_x.group, nacl_x.reflections, "XRA");
  ASSERT_FALSE(qs::SF_Error);
  EXPECT_NE(qs::SF_Tables.AFPP[0], 0.0f);
  for (int k = 0; k < nacl_x.reflections.Nref; ++k)
    ASSERT_NEAR(nacl_x.reflections.Ref[k].Aux[2], nacl_x.f[k].imag(), 1e-4 * largest(nacl_x.f)) << k;

  for (const char* code : {"X", "XYZ", "NX", "  "}) {
    SCOPED_TRACE(code);
    Reflection_List_Type before = nacl_x.reflections;
    if (std::string(code) == "X") {
      qs::Calc_Structure_Factors(nacl_x.atoms, nacl_x.group, nacl_x.reflections, code, nacl_x.lambda);
      EXPECT_FALSE(qs::SF_Error);  // the one-letter form names X-rays everywhere
      continue;
    }
    for (auto& r : nacl_x.reflections.Ref) r.Fc = -7.0f;
    before = nacl_x.reflections;
    qs::Calc_Structure_Factors(nacl_x.atoms, nacl_x.group, nacl_x.reflections, code);
    EXPECT_TRUE(qs::SF_Error);
    EXPECT_NE(qs::SF_Error_Message.find("Unknown radiation code"), std::string::npos);
    qs::Update_StrFactors(nacl_x.reflections, nacl_x.atoms, nacl_x.group, {}, 0, "CO", code);
    EXPECT_TRUE(qs::SF_Error);
    qs::Init_Structure_Factors(nacl_x.reflections, nacl_x.atoms, nacl_x.group, code);
    EXPECT_TRUE(qs::SF_Error);
    EXPECT_FALSE(qs::SF_Initialized);
    float f2 = 1.0f;
    qs::Calc_Structure_Factors_Full("S", code, {2, 0, 0}, 0.03f, nacl_x.atoms, nacl_x.group, f2);
    EXPECT_TRUE(qs::SF_Error);
    EXPECT_EQ(f2, 0.0f);
    for (int k = 0; k < nacl_x.reflections.Nref; ++k) ASSERT_EQ(nacl_x.reflections.Ref[k].Fc, -7.0f);
  }
  // Updates refuse tables made for another list, and single reflections amplitudes of another
  // radiation.
  qs::Calc_Structure_Factors(nacl_x.atoms, nacl_x.group, nacl_x.reflections, "XRA", nacl_x.lambda);
  qs::Update_StrFactors(few, nacl.atoms, nacl.group, {}, 0);
  EXPECT_TRUE(qs::SF_Error);
  qs::Update_StrFactors(nacl_x.reflections, nacl_x.atoms, nacl_x.group, {}, 0, "CO", "NUC");
  EXPECT_TRUE(qs::SF_Error);
  qs::Set_Scattering_Factors(nacl.atoms, "NUC");
  float f2 = 0.0f;
  qs::Calc_Structure_Factors_Full("S", "X", {2, 0, 0}, 0.03f, nacl.atoms, nacl.group, f2);
  EXPECT_TRUE(qs::SF_Error);
}

// Electron amplitudes: Mott-Bethe at s > 0 and the finite limit at s = 0, the same in the
// tables, the single-reflection routine and the species routine.
TEST(StructureFactors, ElectronAmplitudes) {
  Reference ref = read_reference("p21c_xray");
  for (auto& a : ref.atoms.Atom) a.Aux_Index[0] = 0;
  Reflection_List_Type list;
  add_reflection(list, {0, 0, 0}, ref.cell);
  add_reflection(list, {1, 2, -1}, ref.cell);
  add_reflection(list, {3, 1, 2}, ref.cell);
  qs::Calc_Structure_Factors(ref.atoms, ref.group, list, "ELE");
  ASSERT_FALSE(qs::SF_Error);
  qs::Set_Scattering_Factors(ref.atoms, "ELE");
  ASSERT_FALSE(qs::SF_Error);

  // The species list of the atoms, Z left 0 as a read list leaves it.
  qs::Scattering_Species_Type species;
  qs::Allocate_Scattering_Species(qs::SF_Species.N_Species, species);
  qs::Load_Xray_Form_Table();
  for (int j = 0; j < ref.atoms.Natoms; ++j) {
    auto& a = ref.atoms.Atom[j];
    const int n = qs::SF_Species.Atom_Species[j];
    a.Aux_Index[0] = n + 1;
    a.Z = static_cast<int>(qs::SF_Species.Sp_Z[n]);
    species.Xcoef[n] = qs::Xray_Form_Table[qs::Find_Xray_Form_Factor(qs::SF_Species.Sp_Z[n] == 26 ? "fe"
                                                                     : a.Chem == "O"              ? "o"
                                                                                                  : "c")];
    species.Xcoef[n].Z = 0;
  }
  for (int k = 0; k < list.Nref; ++k) {
    const auto& r = list.Ref[k];
    const float s2 = r.S * r.S;
    ASSERT_TRUE(std::isfinite(r.Fc));
    float f2 = 0.0f;
    std::complex<float> fc;
    qs::Calc_Structure_Factors_Full("S", "E", r.H, s2, ref.atoms, ref.group, f2, {}, &fc);
    EXPECT_NEAR(fc.real(), r.Aux[1], 1e-4f * std::abs(fc) + 1e-5f);
    EXPECT_NEAR(fc.imag(), r.Aux[2], 1e-4f * std::abs(fc) + 1e-5f);
    std::complex<float> fn, fx, fe;
    qs::Calc_Species_StrFactor(Vec3f{float(r.H[0]), float(r.H[1]), float(r.H[2])}, s2, ref.atoms, ref.group, species,
                               fn, fx, fe);
    EXPECT_NEAR(fe.real(), fc.real(), 1e-4f * std::abs(fc) + 1e-5f) << k;
    EXPECT_NEAR(fe.imag(), fc.imag(), 1e-4f * std::abs(fc) + 1e-5f) << k;
  }
  // At 000 each atom contributes its limit 0.023934 sum a_i b_i times occupancy and the group order.
  double expected = 0.0;
  for (const auto& a : ref.atoms.Atom) {
    const auto& x = qs::Xray_Form_Table[qs::Find_Xray_Form_Factor(a.Z == 26 ? "fe" : a.Z == 8 ? "o" : "c")];
    double ab = 0.0;
    for (int i = 0; i < 4; ++i) ab += double(x.a[i]) * x.b[i];
    expected += 0.023934 * ab * a.Occ * 4.0;
  }
  EXPECT_NEAR(list.Ref[0].Aux[1], expected, 1e-4 * expected);
  // For coefficients with f(0) = Z the limit is the value just above s = 0.
  const std::array<float, 4> a = {11.8f, 7.4f, 4.1f, 1.6f}, b = {4.5f, 0.3f, 13.1f, 85.0f};
  const float c = 26.0f - (a[0] + a[1] + a[2] + a[3]);
  const float s2 = 1e-3f;
  float f0 = c;
  for (int i = 0; i < 4; ++i) f0 += a[i] * std::exp(-b[i] * s2);
  const float limit = qs::Mott_Bethe_Amplitude(26.0f, c + a[0] + a[1] + a[2] + a[3], 0.0f, a, b);
  EXPECT_NEAR(limit, 0.023934f * (11.8f * 4.5f + 7.4f * 0.3f + 4.1f * 13.1f + 1.6f * 85.0f), 1e-4f * limit);
  EXPECT_NEAR(qs::Mott_Bethe_Amplitude(26.0f, f0, s2, a, b), limit, 0.05f * limit);
}

// Table-level facts: centre at the origin leaves Bj zero and neutron phases 0 or 180; an empty
// atom list gives zeros; the anode chosen by wavelength.
TEST(StructureFactors, TableFactsAndAnodes) {
  Reference ref = read_reference("nacl_neutron");
  qs::Calc_Structure_Factors(ref.atoms, ref.group, ref.reflections, "NUC");
  for (float b : qs::SF_Tables.Bj) ASSERT_EQ(b, 0.0f);
  for (const auto& r : ref.reflections.Ref) {
    ASSERT_TRUE(r.Aux[0] == 0.0f || r.Aux[0] == 180.0f);
    ASSERT_EQ(r.Aux[2], 0.0f);
  }
  Atom_List_Type none;
  qs::Calc_Structure_Factors(none, ref.group, ref.reflections, "XRA");
  ASSERT_FALSE(qs::SF_Error);
  for (const auto& r : ref.reflections.Ref) ASSERT_EQ(r.Fc, 0.0f);

  struct Anode_Case {
    float lambda;
    int column;
  };
  // Only the first five anodes: cobalt K-alpha (1.79) and nickel K-alpha (1.658) fall to iron and copper.
  for (const Anode_Case& c : {Anode_Case{1.5406f, 2},
                              {1.70f, 2},
                              {0.71f, 3},
                              {2.5f, 0},
                              {0.3f, 4},
                              {1200.0f, -1},
                              {(1.93631f + 1.54059f) / 2.0f, 1},
                              {1.79f, 1},
                              {1.658f, 2},
                              {0.0f, -1}})
    EXPECT_EQ(qs::Anomalous_Column(c.lambda, qs::Kalpha_Anodes), c.column) << c.lambda;
  EXPECT_EQ(qs::Radiation_Of(std::nullopt), qs::Radiation_Kind::Xray);
  EXPECT_EQ(qs::Radiation_Of("  xray"), qs::Radiation_Kind::Xray);
  EXPECT_EQ(qs::Radiation_Of("nuc"), qs::Radiation_Kind::Neutron);
  EXPECT_EQ(qs::Radiation_Of("NEU"), qs::Radiation_Kind::Neutron);
  EXPECT_EQ(qs::Radiation_Of("electrons"), qs::Radiation_Kind::Electron);
  EXPECT_EQ(qs::Radiation_Of("XY"), qs::Radiation_Kind::Unknown);
  // A missing form factor names the atom's symbol.
  Atom_List_Type odd = ref.atoms;
  odd.Atom[1].Sfac_Symbol = "Qq";
  qs::Init_Structure_Factors(ref.reflections, odd, ref.group, "XRA");
  EXPECT_TRUE(qs::SF_Error);
  EXPECT_EQ(qs::SF_Error_Message, "The Species qq   was not found");
  EXPECT_FALSE(qs::SF_Initialized);
}

// The listing: titles by code, the 123-column header and the spacing column.
TEST(StructureFactors, Listing) {
  const auto path = std::filesystem::temp_directory_path() / "sf_listing_test.txt";
  namespace sys = quellix::system;
  Reflection_List_Type list;
  quellix::reflections::Reflection_Type r;
  r.H = {1, -2, 3};
  r.Mult = 4;
  r.S = 0.25f;
  r.Fc = 3.0f;
  r.Aux = {90.0f, 0.0f, 3.0f};
  list.Ref = {r};
  list.Nref = 1;
  for (const char* mode : {"", "NUC", "Nuc", "ele"}) {
    ASSERT_EQ(sys::Open_Unit(77, path.string(), {sys::File_Status::Replace, sys::File_Action::Write}), 0);
    if (*mode) qs::Write_Structure_Factors(77, list, mode);
    else qs::Write_Structure_Factors(77, list);
    sys::Close_Unit(77);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const std::size_t first = *mode ? 2 : 0;
    ASSERT_EQ(lines.size(), first + 6);
    const std::string m(mode);
    EXPECT_EQ(lines[first], m == "NUC"   ? "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"
                            : m == "ele" ? "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)"
                                         : "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    EXPECT_EQ(lines[first + 3].size(), 123u);
    EXPECT_EQ(lines[first + 5],
              "   1  -2   3    4       0.25000       2.00000       3.00000      90.00000       0.00000       3.00000"
              "         9.000       1");
  }
  std::filesystem::remove(path);
}
