// The magnetic structure-factor file and the merged magnetic reflection list read back with the
// format engine; merging, exclusion and RF2; the interaction vector in an oblique cell; the
// listing of Fourier coefficients and its bounded moment list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../../common/temp_path.h"
#include "sf_fixture.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/magnetic_sf_file.h"
#include "base/run_files.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace {

using namespace sfac_test;
namespace qs = quellix::system;

// Builds the packed reflection code: the phase part from bit 27 up, a constant 2^24, then h, k and
// l in one byte each, offset by 128 so that negative indices down to -128 still fit. Phase 1 with
// 1 0 0 gives 134217728 + 16777216 + 65536*129 + 256*128 + 128 = 159481984.
std::int32_t Pack(int phase, int h, int k, int l) {
  // For phase 9 this gives 33, and 33 * 2^27 wraps in 32 unsigned bits to 1 * 2^27, the field of
  // phase 1. The sign then tells the two apart: phase 9 with 1 0 0 is -159481984.
  const int P = phase <= 8 ? phase : phase + 24;
  const std::uint32_t v = std::uint32_t(P) * 134217728u + 16777216u + 65536u * std::uint32_t(h + 128) +
                          256u * std::uint32_t(k + 128) + std::uint32_t(l + 128);
  const std::int32_t code = static_cast<std::int32_t>(v);
  // The negation is done in unsigned arithmetic, where wrapping is defined, before the conversion
  // to a signed code.
  return phase <= 8 ? code : static_cast<std::int32_t>(0u - v);
}

// Reads a whole text file, one string per record. It returns a value, so gtest's ASSERT macros
// cannot be used here; a failed open is recorded as a failure and the callers stop on their own
// check of the number of lines.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  const int unit = 91;
  EXPECT_EQ(qs::Open_Unit(unit, path, {qs::File_Status::Old, qs::File_Action::Read}), 0) << path;
  std::string line;
  while (qs::Read_Record(unit, line) == 0) lines.push_back(line);
  qs::Close_Unit(unit);
  return lines;
}

// Fills the global stores with six reflections for one pattern and points the output files at a
// unique temporary base name. The state is global, so a test changes flags or arrays after
// constructing the fixture and before calling the writer.
struct List_Fixture {
  std::string code;
  List_Fixture(int phase, int nvk) {
    Reset_Store(6, 10);
    Refl_Arrays.REFS.Resize(6, 6, 1, 0.0f);
    code = quellix::testing_support::Unique_Temp_Path("sfac_list", "");
    Data_File(0) = code;
    SF_Phase_Type& ph = SF_Data.Phases[phase];
    ph.Title = "magnetic test phase";
    ph.SAVE_MAG_STRF = true;
    ph.Nvk = nvk;
    ph.K[1] = {0.5f, 0, 0};
    Set_Cell(ph, {5, 6, 7}, {90, 100, 90});
    auto& t = SF_Data.Patterns[1];
    t.Range_Low = 5;
    t.Range_High = 120;
    t.Excluded = {{{60.0f, 70.0f}}};
    t.List_Integer = 3;
    t.List_Real = 1.5f;
    struct R {
      int h, k, l;
      float pos, ff, obs;
      int mlt;
    };
    // Two reflections 0.0005 apart and 0.05 % in F2 merge; a third 1 % off stays apart; one in
    // the excluded region; one of another phase.
    const R rows[6] = {{1, 0, 0, 30.0004f, 100.00f, 98.0f, 2}, {0, 1, 0, 30.0009f, 100.05f, 99.0f, 2},
                       {0, 0, 1, 30.0007f, 101.0f, 103.0f, 2}, {1, 1, 0, 65.0f, 50.0f, 10.0f, 4},
                       {1, 0, 1, 80.0f, 0.0005f, 1.0f, 2},     {2, 0, 0, 90.0f, 40.0f, 41.0f, 2}};
    // Rows 1 to 5 carry the tested phase and row 6 the next one. Row 5, with F2 of 0.0005, gets
    // its line in the structure-factor file but is not among the three entries expected in the
    // merged list.
    for (int r = 1; r <= 6; ++r) {
      const R& x = rows[r - 1];
      Refl_Arrays.IREFS(r, 1) = Pack(r == 6 ? phase + 1 : phase, x.h, x.k, x.l);
      Refl_Arrays.REFS(r, 2, 1) = x.pos;
      Refl_Arrays.FF(r, 1) = x.ff;
      Refl_Arrays.BSFA(r, 1) = x.obs;
      Refl_Arrays.MLT(r, 1) = x.mlt;
      Refl_Arrays.IHKL(r, 1) = nvk ? 1 : 0;
      // The components depend on the row number, so a value read back also shows which reflection
      // it came from.
      Refl_Arrays.Mhv(1, r) = {0.1f * r, -0.2f};
      Refl_Arrays.Mhv(2, r) = {0.3f, 0.05f * r};
      Refl_Arrays.Mhv(3, r) = {-0.4f, 0.1f};
    }
  }
  // Unit 16 is closed before the files are removed, in case a test ended early with it open. The
  // error_code overload keeps a file that was not written from throwing. The names cover phases 1
  // and 9 in the first pattern; a test that writes another name removes it itself.
  ~List_Fixture() {
    qs::Close_Unit(16);
    std::error_code ec;
    for (const char* ext : {"1.hkl", "9.hkl", "_ph1.mstf", "_ph9.mstf"}) std::filesystem::remove(code + ext, ec);
  }
};

TEST(MagneticSFFile, NameOfThePhaseFile) {
  Data_File(0) = "abc";
  EXPECT_EQ(Magnetic_SF_File_Name(3), "abc_ph3.mstf");
  EXPECT_EQ(Magnetic_SF_File_Name(12), "abc_ph12.mstf");
}

TEST(MagneticSFFile, StructureFactorFileReadsBack) {
  // Phases 1 and 9 take the two branches of Pack, a positive and a negative code.
  for (int phase : {1, 9}) {
    List_Fixture fx(phase, 1);
    Write_Magnetic_SF_File(1, 6, phase);
    qs::Close_Unit(16);
    const auto lines = Lines(Magnetic_SF_File_Name(phase));
    // Four heading records, then the five reflections of this phase; row 6 must be filtered out.
    ASSERT_EQ(lines.size(), 4u + 5u) << phase;
    EXPECT_EQ(lines[2].size(), 191u);
    // The width of a data record: 16 + 2 + 27 + 72 + 2 + 72 + 2 + 12 = 205. The 191 of the record
    // above ends where the second block of six components ends.
    EXPECT_EQ(lines[3].size(), 205u);
    const SF_Phase_Type& ph = SF_Data.Phases[phase];
    for (int r = 1; r <= 5; ++r) {
      int h, k, l, n;
      float q[3], m[6], p[6], d;
      ASSERT_EQ(qs::Read_Format(lines[3 + r], "(4I4,2X,3F9.4,6F12.5,2X,6F12.5,2X,F12.5)", h, k, l, n, q[0], q[1], q[2],
                                m[0], m[1], m[2], m[3], m[4], m[5], p[0], p[1], p[2], p[3], p[4], p[5], d),
                0);
      EXPECT_EQ(n, 1);
      // The listed vector is h + k1 with k1 = (1/2, 0, 0), so 1 0 0 is written with 1.5.
      EXPECT_NEAR(q[0], float(h) + 0.5f, 1e-4);
      EXPECT_NEAR(m[0], 0.1f * r, 1e-5);
      // The three real parts come first and the three imaginary parts after them, so m[4] is the
      // imaginary part of the second component.
      EXPECT_NEAR(m[4], 0.05f * r, 1e-5);
      // The interaction vector is perpendicular to the scattering vector and M minus it is along it.
      const Vec3f H{q[0], q[1], q[2]};
      const Vec3f pr = Interaction_Vector(ph.Cell[1], H, {m[0], m[1], m[2]});
      EXPECT_NEAR(pr[0], p[0], 2e-5);
      // The spacing belongs to h + k, not to h: for 1 0 0 it is 5 sin(100°) / 1.5, about 3.283.
      EXPECT_NEAR(d,
                  1.0f / std::sqrt(4 * 0 +
                                   [&] {
                                     float s = 0;
                                     for (int i = 0; i < 3; ++i)
                                       for (int j = 0; j < 3; ++j) s += H[i] * ph.Cell[1].GR[i][j] * H[j];
                                     return s;
                                   }()),
                  1e-4);
    }
  }
}

TEST(MagneticSFFile, MergedListWithRF2ReadsBack) {
  List_Fixture fx(1, 1);
  // With the flag off the phase file must not appear, while the merged list is still written.
  SF_Data.Phases[1].SAVE_MAG_STRF = false;
  Write_Magnetic_SF_File(1, 6, 1);
  qs::Close_Unit(16);
  EXPECT_FALSE(std::filesystem::exists(Magnetic_SF_File_Name(1)));
  const auto lines = Lines(fx.code + "1.hkl");
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "! Phase No.:   1magnetic test phase");
  int count, li;
  float lr, rf2;
  // An A descriptor without a width takes the length of its variable, so the 39 blanks fix the
  // field: 24 columns of numbers, 39 of text, then RF2 in columns 64 to 69. The 17 blanks of the
  // remark below work the same way.
  std::string text(39, ' ');
  ASSERT_EQ(qs::Read_Format(lines[1], "(I8,I8,F8.2,A,F6.2)", count, li, lr, text, rf2), 0);
  EXPECT_EQ(count, 3);  // the merged pair, the 1 % one, the excluded one
  EXPECT_EQ(li, 3);
  EXPECT_FLOAT_EQ(lr, 1.5f);
  // RF2 over the entries outside the excluded region: (197 | 200.05) and (103 | 101).
  const double expected = 100.0 * (std::fabs(200.05 - 197.0) + std::fabs(101.0 - 103.0)) / (197.0 + 103.0);
  // The expected value is 100 * (3.05 + 2) / 300, about 1.68; the tolerance allows for the two
  // decimals printed.
  EXPECT_NEAR(rf2, expected, 0.01);
  EXPECT_EQ(lines[2], " Number of propagation vectors:  1");
  EXPECT_EQ(lines[5], "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
  struct Got {
    int h, k, l, n, mult;
    float obs, calc, qx, qy, qz, d;
    std::string remark;
  };
  std::vector<Got> got;
  for (std::size_t i = 6; i < lines.size(); ++i) {
    Got g{};
    g.remark.assign(17, ' ');
    ASSERT_EQ(qs::Read_Format(lines[i], "(4I4,I5,2F14.3,2X,3F8.4,F12.5,3X,A)", g.h, g.k, g.l, g.n, g.mult, g.obs,
                              g.calc, g.qx, g.qy, g.qz, g.d, g.remark),
              0);
    got.push_back(g);
  }
  ASSERT_EQ(got.size(), 3u);
  // The group at 30.000x sorted by decreasing F2: 101 first, then 100.05 and 100.00 merged.
  EXPECT_NEAR(got[0].calc, 101.0f, 1e-3);
  // Merging adds up F2(calc), F2(obs) and the multiplicities: 100.00 + 100.05, 98 + 99 and 2 + 2.
  EXPECT_NEAR(got[1].calc, 200.05f, 1e-3);
  EXPECT_EQ(got[1].mult, 4);
  EXPECT_NEAR(got[1].obs, 197.0f, 1e-3);
  EXPECT_EQ(got[2].remark, "Excluded from RF2");
  EXPECT_EQ(got[0].remark, std::string(17, ' '));
}

// In a second pattern each reflection's propagation vector is the one that pattern's list
// holds: here pattern 1 has none and pattern 2 the vector k1 for every reflection.
TEST(MagneticSFFile, SecondPatternTakesItsOwnVectorNumbers) {
  List_Fixture fx(1, 1);
  SF_Data.Phases[1].SAVE_MAG_STRF = false;
  SF_Data.Size(2);
  SF_Data.Phases[1].Cell[2] = SF_Data.Phases[1].Cell[1];
  SF_Data.Patterns[2] = SF_Data.Patterns[1];
  // Every per-pattern array gets a second column: a copy of the first, but with IHKL 0 in
  // pattern 1 and 1 in pattern 2.
  auto widen = [](auto& a) {
    // The pattern is the last and slowest index, so appending a copy of the values adds a second
    // column. The old size is saved first and the iterators are taken after the resize, which may
    // move the storage.
    const auto n = a.values.size();
    a.values.resize(2 * n);
    std::copy(a.values.begin(), a.values.begin() + static_cast<std::ptrdiff_t>(n),
              a.values.begin() + static_cast<std::ptrdiff_t>(n));
    if constexpr (requires { a.n3; }) a.n3 = 2;
    else a.n2 = 2;
  };
  for (auto* a : {&Refl_Arrays.FF, &Refl_Arrays.BSFA}) widen(*a);
  for (auto* a : {&Refl_Arrays.IHKL, &Refl_Arrays.MLT, &Refl_Arrays.IREFS}) widen(*a);
  widen(Refl_Arrays.REFS);
  for (int r = 1; r <= 6; ++r) {
    // A writer that took the vector number from the first column would now print n = 0 and fail
    // the checks on n and Qx below.
    Refl_Arrays.IHKL(r, 1) = 0;
    ASSERT_EQ(Refl_Arrays.IHKL(r, 2), 1);
  }
  Pattern_Names.Suffix_On = true;
  Write_Magnetic_SF_File(2, 6, 1);
  qs::Close_Unit(16);
  // The suffix flag is global and is reset before the assertions, so that an early exit cannot
  // leave it on for later tests.
  Pattern_Names.Suffix_On = false;
  const std::string name = fx.code + "1_2.hkl";
  const auto lines = Lines(name);
  std::error_code ec;
  std::filesystem::remove(name, ec);
  ASSERT_GE(lines.size(), 9u);
  for (std::size_t i = 6; i < lines.size(); ++i) {
    int h, k, l, n, mult;
    float obs, calc, qx, qy, qz, d;
    ASSERT_EQ(qs::Read_Format(lines[i], "(4I4,I5,2F14.3,2X,3F8.4,F12.5)", h, k, l, n, mult, obs, calc, qx, qy, qz, d),
              0);
    EXPECT_EQ(n, 1) << lines[i];
    EXPECT_NEAR(qx, float(h) + 0.5f, 1e-4) << lines[i];
  }
}

// A moment along the scattering vector has no interaction vector, in an oblique cell too; one
// perpendicular to it keeps its length.
TEST(MagneticSFFile, InteractionVectorInAnObliqueCell) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  Set_Cell(ph, {5, 6, 7}, {80, 105, 95});
  const auto& cell = ph.Cell[1];
  const Vec3f h{1, 2, -1};
  // Cartesian scattering direction, turned into unit cell-axis components.
  Vec3f e{};
  // Orth_Cr_cel transposed times h gives the reciprocal vector in Cartesian axes. It is left
  // unnormalised, since only its direction matters here.
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 3; ++i) e[a] += cell.Orth_Cr_cel[i][a] * h[i];
  const Vec3f along = Cartesian_To_Cell_Axes(cell.Orth_Cr_cel, cell.Lengths, e);
  const Vec3f p = Interaction_Vector(cell, h, along);
  for (float x : p) EXPECT_NEAR(x, 0.0f, 1e-5);
  // Perpendicular by construction: e[0]*e[1] - e[1]*e[0] = 0.
  const Vec3f perp_cart{e[1], -e[0], 0.0f};
  const Vec3f perp = Cartesian_To_Cell_Axes(cell.Orth_Cr_cel, cell.Lengths, perp_cart);
  const Vec3f q = Interaction_Vector(cell, h, perp);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], perp[i], 1e-5);
}

TEST(MagneticFourierListing, CellAxisComponentsAndBoundedList) {
  Reset_Store(4, 10);
  const std::string path = quellix::testing_support::Unique_Temp_Path("sfac_listing");
  ASSERT_EQ(qs::Open_Unit(7, path, {qs::File_Status::Replace, qs::File_Action::Write}), 0);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  // A negative Jbt makes parameters 6 to 8 a modulus, an azimuth and a polar angle, so the listing
  // has to convert them to cell-axis components.
  ph.Jbt = -1;
  Set_Cell(ph, {5, 6, 7}, {90, 100, 90});
  ph.Nat = 50;
  for (int j = 1; j <= 50; ++j) {
    PCR_Atom_Type& a = PCR_Atoms[j];
    a.Atom = "Fe" + std::to_string(j);
    a.N_t = 1;
    a.Atom_Par[6] = 2.0f;
    a.Atom_Par[7] = 30.0f;
    a.Atom_Par[8] = 60.0f;
  }
  Refine(1, 6, 1);
  Refined_Params.SVALX[1] = 0.1f;
  List_Magnetic_Fourier_Coefficients(1, 1, 0);
  qs::Close_Unit(7);
  const auto& list = Fourier_Moment_Lists[1];
  // The stored list stops at 48 moments although the phase has 50 atoms; the printed listing is
  // not cut, with two heading lines and 50 atoms making the 52 lines below.
  EXPECT_EQ(list.R.size(), 48u);
  const Vec3f expected = Cartesian_To_Cell_Axes(ph.Orth_Cr_cel, ph.Cell[1].Lengths, Spherical_Moment(2, 30, 60));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(list.R[0][i], expected[i], 1e-5);
    // Only the modulus is refined and each component is proportional to it, so the relative error
    // 0.1 / 2 = 0.05 carries over to each component.
    EXPECT_NEAR(list.Sigma[0][i], 0.05f * std::fabs(expected[i]), 1e-5);  // sigma_m / m
  }
  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 52u);
  std::string lab(6, ' ');
  float v[7];
  ASSERT_EQ(qs::Read_Format(lines[2], "(4X,A6,7F10.4)", lab, v[0], v[1], v[2], v[3], v[4], v[5], v[6]), 0);
  EXPECT_EQ(lab, "Fe1   ");
  EXPECT_NEAR(v[0], expected[0], 1e-4);
  std::filesystem::remove(path);
}

}  // namespace
