// Copies, resets, exchanges, ordering and resizing of loaded-profile records.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter_state.h"
#include "profile_records.h"

using namespace vistrell;

namespace {

// Values follow from base so tests can compute them: x is base + i, y is 10 base + i, calc is 5
// base throughout. Pattern(5, 10, ...) gives x 10..14 and y 100..104.
Diffraction_Pattern Pattern(int n, float base, bool with_sigma) {
  Diffraction_Pattern p;
  p.title = "pattern " + std::to_string(base);
  p.scat_var = "2theta";
  p.legend_x = "2Theta";
  p.legend_y = "Counts";
  p.n_points = n;
  for (int i = 0; i < n; ++i) {
    p.x.push_back(base + static_cast<float>(i));
    p.y.push_back(10.0f * base + static_cast<float>(i));
    p.calc.push_back(5.0f * base);
    p.status.push_back(1);
  }
  // The alloc flags are stored apart from the vectors, so they must be set to agree with them; the
  // tests check both sides, since either could change alone.
  p.alloc_x = p.alloc_y = p.alloc_calc = p.alloc_status = n > 0;
  if (with_sigma) {
    p.sigma.assign(n, 2.0f);
    p.alloc_sigma = true;
  }
  p.x_min = base;
  p.x_max = base + static_cast<float>(n - 1);
  p.wave = {1.5406f, 1.5444f, 0.5f, 1.39f, 0.0f};
  return p;
}

// The reflection arrays are optional and sized by the count given. refl_code stays unset, which
// lets a test give it to one record only and see what a copy does with it.
Profile_PRF_Type Prf(int reflections, float base) {
  Profile_PRF_Type p;
  p.file_name = "f.prf";
  p.kind = "PRF";
  p.n_phases = 2;
  p.n_refl = reflections;
  p.n_kvec = std::vector<int>{reflections - 1, 1};
  p.refl_phase = std::vector<int>(reflections, 1);
  p.refl_pos = std::vector<float>(reflections, base);
  p.refl_label = std::vector<std::string>(reflections, "(1 0 0)");
  p.n_excl = 1;
  p.excl_min[0] = 0.0f;
  p.excl_max[0] = base;
  return p;
}

// Splits at runs of white space, so repeated blanks yield no empty words and the word positions
// stay dependable.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

TEST(ProfileRecords, CopiesAreIndependentAndFollowTheSourceArrays) {
  Diffraction_Pattern source = Pattern(5, 10.0f, false);
  // The target starts longer and with sigma, so a copy that merely overwrote elements would leave
  // 9 points or old variances behind.
  Diffraction_Pattern target = Pattern(9, 1.0f, true);  // had sigma before
  Copy_Diffraction_Pattern(source, target);
  EXPECT_EQ(target.n_points, 5);
  EXPECT_EQ(target.x, source.x);
  EXPECT_FALSE(target.alloc_sigma);
  EXPECT_TRUE(target.sigma.empty());
  // Changed after the copy: the target must still hold y[0] = 10 * 10 + 0 = 100 and five points,
  // which it could not if storage were shared.
  source.y[0] = -1.0f;
  source.x.push_back(99.0f);
  EXPECT_FLOAT_EQ(target.y[0], 100.0f);
  EXPECT_EQ(target.x.size(), 5u);

  // A default record as source has to empty a filled target, flags included.
  Diffraction_Pattern empty;
  Copy_Diffraction_Pattern(empty, target);
  EXPECT_EQ(target.n_points, 0);
  EXPECT_FALSE(target.alloc_x || target.alloc_y || target.alloc_calc);
  EXPECT_TRUE(target.x.empty() && target.y.empty() && target.calc.empty() && target.status.empty());

  Profile_PRF_Type prf_source = Prf(4, 3.0f);
  Profile_PRF_Type prf_target = Prf(7, 8.0f);
  // Present in the target only; the copy must unset it, not keep seven codes beside four
  // reflections.
  prf_target.refl_code = std::vector<int>(7, 2);
  Copy_Prf_Profile(prf_source, prf_target);
  EXPECT_FALSE(prf_target.refl_code.has_value());
  ASSERT_TRUE(prf_target.refl_pos.has_value());
  EXPECT_EQ(prf_target.refl_pos->size(), 4u);
  EXPECT_EQ(prf_target.n_excl, 1);
  EXPECT_FLOAT_EQ(prf_target.excl_max[0], 3.0f);
  (*prf_source.refl_pos)[0] = -5.0f;
  prf_source.refl_label->at(1) = "changed";
  EXPECT_FLOAT_EQ((*prf_target.refl_pos)[0], 3.0f);
  EXPECT_EQ((*prf_target.refl_label)[1], "(1 0 0)");
}

TEST(ProfileRecords, ClearKeepsLegendsStatusAndFlags) {
  Diffraction_Pattern p = Pattern(6, 2.0f, true);
  p.has_y = true;
  vistrell::Clear_Diffraction_Pattern(p);
  EXPECT_EQ(p.title, "");
  EXPECT_EQ(p.scat_var, "");
  EXPECT_EQ(p.n_points, 0);
  EXPECT_FLOAT_EQ(p.x_min, 0.0f);
  EXPECT_FLOAT_EQ(p.x_max, 0.0f);
  EXPECT_FLOAT_EQ(p.wave[0], 0.0f);
  EXPECT_TRUE(p.x.empty() && p.y.empty() && p.calc.empty() && p.sigma.empty());
  EXPECT_FALSE(p.alloc_x || p.alloc_y || p.alloc_calc || p.alloc_sigma || p.alloc_background);
  EXPECT_EQ(p.legend_x, "2Theta");
  EXPECT_EQ(p.legend_y, "Counts");
  // status outlives the clear with its six entries while n_points is 0, so its length cannot be
  // taken as the number of points.
  EXPECT_EQ(p.status.size(), 6u);
  EXPECT_TRUE(p.alloc_status);
  EXPECT_TRUE(p.has_y);

  Profile_PRF_Type prf = Prf(3, 1.0f);
  Clear_Prf_Profile(prf);
  EXPECT_EQ(prf.file_name, "");
  EXPECT_EQ(prf.kind, "");
  EXPECT_EQ(prf.n_phases, 0);
  EXPECT_EQ(prf.n_excl, 0);
  EXPECT_FLOAT_EQ(prf.excl_max[0], 0.0f);
  // The optional arrays must be unset, not merely emptied.
  EXPECT_FALSE(prf.refl_pos.has_value() || prf.refl_label.has_value() || prf.n_kvec.has_value());
}

TEST(ProfileRecords, SwapExchangesWholeRecords) {
  Diffraction_Pattern a = Pattern(3, 1.0f, true), b = Pattern(5, 2.0f, false);
  // The buffer's address is taken before the exchange; finding it in b afterwards proves that the
  // elements themselves were never copied.
  const float* a_data = a.x.data();
  Swap_Diffraction_Patterns(a, b);
  EXPECT_EQ(a.n_points, 5);
  EXPECT_FALSE(a.alloc_sigma);
  EXPECT_EQ(b.n_points, 3);
  EXPECT_TRUE(b.alloc_sigma);
  EXPECT_EQ(b.x.data(), a_data);  // exchanged, not copied
  Profile_PRF_Type p = Prf(2, 1.0f), q;
  Swap_Prf_Profiles(p, q);
  EXPECT_EQ(p.n_refl, 0);
  EXPECT_EQ(q.n_refl, 2);
}

TEST(ProfileRecords, SortEqualsPythonStableSortAndCarriesTheProfileFlags) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/plotter/sort_reference.txt");
  std::string keys_line, up_line, down_line;
  ASSERT_TRUE(std::getline(in, keys_line) && std::getline(in, up_line) && std::getline(in, down_line));
  const std::vector<std::string> key_words = Words(keys_line), up = Words(up_line), down = Words(down_line);
  // Word 0 of the line is not a key, so the count is one less and word i belongs to slot i.
  const int n = static_cast<int>(key_words.size()) - 1;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Reset_Plotter_State();
    Plotter_State& s = State();
    s.nperfiles = n;
    quellix::Slot_Vector<float> keys(n, 0.0f);
    for (int i = 1; i <= n; ++i) {
      keys[i] = std::stof(key_words[i]);
      s.PAT[i].title = std::to_string(i);
      s.Prf_Profiles[i].file_name = std::to_string(i);
      // Each per-slot array gets a mark derived from the slot number, so one left behind by the
      // sort shows up. Slot 6, for instance, is shown, has ycalc, has no background, and carries 6
      // and -6 in the two totals.
      s.Profile_Shown[i] = i % 3 == 0;
      s.Profile_Has_Ycalc[i] = i % 2 == 0;
      s.Profile_Has_Background[i] = i % 5 == 0;
      s.YMult_Total[i] = static_cast<float>(i);
      s.XShift_Total[i] = -static_cast<float>(i);
    }
    Sort_Loaded_Profiles(mode, keys);
    const std::vector<std::string>& expected = mode == 1 ? up : down;
    for (int j = 1; j <= n; ++j) {
      // expected[j] is the old slot that must now stand at j, so all marks at j are compared with
      // those made for slot i.
      const int i = std::stoi(expected[j]);
      EXPECT_EQ(s.PAT[j].title, std::to_string(i)) << j;
      EXPECT_EQ(s.Prf_Profiles[j].file_name, std::to_string(i));
      // The keys are reordered in place together with the slots.
      EXPECT_FLOAT_EQ(keys[j], std::stof(key_words[i]));
      EXPECT_EQ(s.Profile_Shown[j] != 0, i % 3 == 0);
      EXPECT_EQ(s.Profile_Has_Ycalc[j] != 0, i % 2 == 0);
      EXPECT_EQ(s.Profile_Has_Background[j] != 0, i % 5 == 0);
      EXPECT_FLOAT_EQ(s.YMult_Total[j], static_cast<float>(i));
      EXPECT_FLOAT_EQ(s.XShift_Total[j], -static_cast<float>(i));
    }
  }
  // Any other mode leaves everything in place.
  Reset_Plotter_State();
  State().nperfiles = 2;
  State().PAT[1].title = "b";
  // Titles and keys both start in descending order, so an ascending sort would visibly exchange
  // the two slots.
  State().PAT[2].title = "a";
  quellix::Slot_Vector<float> keys(2);
  keys[1] = 2.0f, keys[2] = 1.0f;
  Sort_Loaded_Profiles(3, keys);
  EXPECT_EQ(State().PAT[1].title, "b");
  EXPECT_FLOAT_EQ(keys[1], 2.0f);
  // The state is shared by the whole program; resetting it leaves nothing for the tests that
  // follow.
  Reset_Plotter_State();
}

TEST(ProfileRecords, ReallocateKeepsTheFirstValuesAndZeroesNewOnes) {
  Diffraction_Pattern p = Pattern(1000, 1.0f, true);
  p.n_points = 800;
  Reallocate_Pattern_Arrays(p);
  EXPECT_EQ(p.x.size(), 800u);
  EXPECT_EQ(p.y.size(), 800u);
  EXPECT_EQ(p.calc.size(), 800u);
  EXPECT_FLOAT_EQ(p.x[799], 800.0f);
  // Only x, y and calc follow n_points here; sigma and status keep their 1000 entries.
  EXPECT_EQ(p.sigma.size(), 1000u);
  EXPECT_EQ(p.status.size(), 1000u);

  // More points than the arrays hold: what exists is kept, the rest is 0.
  p.n_points = 805;
  Reallocate_Pattern_Arrays(p);
  EXPECT_EQ(p.x.size(), 805u);
  EXPECT_FLOAT_EQ(p.x[799], 800.0f);
  // The original x[804] was 805; the cut to 800 dropped it, and growing again gives 0, not the old
  // value.
  EXPECT_FLOAT_EQ(p.x[804], 0.0f);
  EXPECT_FLOAT_EQ(p.y[804], 0.0f);
  EXPECT_FLOAT_EQ(p.calc[804], 0.0f);

  // An array that is not allocated stays so.
  Diffraction_Pattern q = Pattern(4, 1.0f, false);
  // Array and flag are cleared together so that they agree; x still shrinks from 4 to 2 beside the
  // absent calc.
  q.calc.clear();
  q.alloc_calc = false;
  q.n_points = 2;
  Reallocate_Pattern_Arrays(q);
  EXPECT_TRUE(q.calc.empty());
  EXPECT_EQ(q.x.size(), 2u);
}
