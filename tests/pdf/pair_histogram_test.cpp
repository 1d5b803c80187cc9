// Pair keys and the pair histogram of a calculation: the fields of a key, the bins of every pair
// type against the binning of the sorted pairs, and the largest phases the keys can number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pelgrin_model.h"

namespace {

using namespace pelgrin_test;
using namespace pelgrin;

TEST(PelgrinPairKeys, PackedFieldsComeBackAndWrapAtTheirWidths) {
  struct Case {
    int j, i, k, t;
    Pair_Key_Fields back;
  };
  const std::vector<Case> cases = {
      {1, 2, 3, 4, {1, 2, 3, 4}},
      {1023, 1023, 1048575, 1048575, {1023, 1023, 1048575, 1048575}},
      // The 523,776 kinds of pairs of 1023 distinct atoms, and a bin weight above 16,383.
      {5, 6, 7, 523776, {5, 6, 7, 523776}},
      {5, 6, 7, 40000, {5, 6, 7, 40000}},
      // Each field keeps its low bits and leaves its neighbours alone.
      {1024, 3, 1, 1, {0, 3, 1, 1}},
      {2, 1025, 1048576, 1048577, {2, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    const Pair_Key key = Pack_Pair_Key(c.j, c.i, c.k, c.t);
    EXPECT_GE(key, 0) << c.t;
    EXPECT_EQ(key >> 60, 0) << "the top bits stay zero";
    const Pair_Key_Fields f = Unpack_Pair_Key(key);
    EXPECT_EQ(f.j, c.back.j);
    EXPECT_EQ(f.i, c.back.i);
    EXPECT_EQ(f.k, c.back.k);
    EXPECT_EQ(f.t, c.back.t);
  }
}

// The reference bins the pairs of each type, in the ascending order of Pair_Keys, with their
// distances computed from the atoms and translations: four atoms in P1 (10 kinds of pairs), and
// one atom near the origin of Fm-3m, whose 192 copies give runs of nearly equal distances, on a
// grid of 0.001 (bins of 0.0005 angstrom), where some pairs lie exactly tol from their bin's first.
TEST(PelgrinPairKeys, EveryTypeIsBinnedAsItsSortedPairsGive) {
  struct Case {
    std::string what, range, structure;
    int types, tol;
    bool on_the_edge;
  };
  const std::vector<Case> cases = {
      {"four atoms in P1", "0.5 0.01 7.0",
       "CELL 3.1 3.1 3.1 90 90 90\nSPGR P 1\nATOM A1 C 0.0 0.0 0.0 0.4 1.0\nATOM A2 C 0.5 0.5 0.0 0.4 1.0\n"
       "ATOM A3 O 0.25 0.1 0.6 0.5 1.0\nATOM A4 N 0.7 0.35 0.3 0.6 1.0\n",
       10, 50, false},
      {"an atom near a special position", "0.5 0.001 6.0",
       "CELL 4.0 4.0 4.0 90 90 90\nSPGR F m -3 m\nATOM B1 Ni 0.0013 0.0007 0.0002 0.4 1.0\n", 1, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Calculate("histogram", "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE " + c.range + "\nDAMP 0.03\nPHASE_1 1.0\n" +
                               c.structure + "PAIRFILE\n");
    ASSERT_EQ(N_Pairs_PDF, c.types);
    ASSERT_EQ(static_cast<int>(Pair_Keys.size()), N_Pairs);
    const auto& asym = Phase_Atoms[1];
    const auto& cell_atoms = Supercell_Atoms[1];
    const auto& A = Phase_Cell[1].Cr_Orth_cel;
    struct Pair {
      int id, mult;
      Pair_Key key;
    };
    std::map<int, std::vector<Pair>> by_type;
    float previous = 0;
    for (const Pair_Key key : Pair_Keys) {
      const Pair_Key_Fields f = Unpack_Pair_Key(key);
      const auto& T = Lattice_Translations[f.k - 1];
      double v[3] = {};
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
          v[r] += A[r][k] * (T[k] + static_cast<double>(cell_atoms.Atom[f.j - 1].X[k]) - asym.Atom[f.i - 1].X[k]);
      const auto d = static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
      EXPECT_GE(d, previous - 1e-5f) << "the keys are in ascending distance";
      previous = d;
      by_type[f.t].push_back({static_cast<int>(std::lround(d * 1.0e4)), asym.Atom[f.i - 1].Mult, key});
    }
    int bins_of_several = 0, on_edge = 0;
    for (int t = 1; t <= N_Pairs_PDF; ++t) {
      SCOPED_TRACE(t);
      std::vector<int> weight, distance, count;
      std::vector<Pair_Key> first;
      int anchor = 0;
      for (const Pair& p : by_type[t]) {
        if (!weight.empty() && std::abs(p.id - anchor) < c.tol) {
          weight.back() += p.mult;
          ++count.back();
          continue;
        }
        if (!weight.empty() && std::abs(p.id - anchor) == c.tol) ++on_edge;
        anchor = p.id;
        weight.push_back(p.mult);
        count.push_back(1);
        distance.push_back(p.id);
        first.push_back(p.key);
      }
      const Pair_Histogram_Type& rec = Pairs_PDF[t];
      EXPECT_EQ(rec.Pair_Type, t);
      ASSERT_EQ(rec.N_Bins, static_cast<int>(weight.size()));
      ASSERT_GT(rec.N_Bins, 0);
      for (int b = 0; b < rec.N_Bins; ++b) {
        EXPECT_EQ(rec.Weight[b], weight[b]) << b;
        EXPECT_NEAR(rec.Distance[b], distance[b] * 1.0e-4, 1.5e-4) << b;
        const Pair_Key_Fields got = Unpack_Pair_Key(rec.Key[b]), want = Unpack_Pair_Key(first[b]);
        EXPECT_EQ(got.j, want.j);
        EXPECT_EQ(got.i, want.i);
        EXPECT_EQ(got.k, want.k);
        EXPECT_EQ(got.t, weight[b]) << "the bin key carries the bin weight";
        EXPECT_GT(rec.FWHM[b], 0.0f);
        bins_of_several += count[b] >= 2;
      }
    }
    EXPECT_GT(bins_of_several, 0) << "the fixture has bins of several pairs";
    if (c.on_the_edge) {
      EXPECT_GT(on_edge, 0) << "the fixture has pairs exactly tol from their bin's first";
    }
  }
}

// The keys number up to 1023 distinct atoms in either list; one more stops the run.
TEST(PelgrinPairKeys, PhasesUpTo1023AtomsAreNumbered) {
  Reset_PDF_Model();
  PDF_Phases.Resize(1);
  Phase_Atoms.Resize(1);
  Supercell_Atoms.Resize(1);
  for (const int n : {181, 1000, 1023}) {
    SCOPED_TRACE(n);
    Phase_Atoms[1].Natoms = n;
    Supercell_Atoms[1].Natoms = n;
    EXPECT_NO_THROW(Check_Key_Limits(1));
  }
  Phase_Atoms[1].Natoms = 1024;
  EXPECT_THROW(Check_Key_Limits(1), Program_Stopped);
  Phase_Atoms[1].Natoms = 10;
  Supercell_Atoms[1].Natoms = 1024;
  EXPECT_THROW(Check_Key_Limits(1), Program_Stopped);
}

}  // namespace
