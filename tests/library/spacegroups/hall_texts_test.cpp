// Seeded random Hall texts read by Set_SpaceGroup against gemmi: what gemmi refuses is refused,
// every operator set read is closed under multiplication, and where gemmi reads a group the same
// group comes out. Face-diagonal axes follow a first part on z only: on other first axes Hall's
// rule (the diagonal is taken about the first axis) and gemmi's reading (about z) differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "group_oracle.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

namespace {

namespace qs = quellix::spacegroups;
using oracle::Op24;

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  template <class T>
  T pick(std::initializer_list<T> items) {
    return items.begin()[below(static_cast<int>(items.size()))];
  }
};

std::string Random_Hall_Text(Random& rng) {
  std::string text = rng.below(3) == 0 ? "-" : "";
  text += "PABCIRF"[rng.below(7)];
  const int parts = 1 + rng.below(4);
  bool first_on_z = true;
  for (int p = 0; p < parts; ++p) {
    text += ' ';
    if (rng.below(4) == 0) text += '-';
    const char order = rng.pick({'1', '2', '2', '3', '4', '6'});
    text += order;
    // A screw digit goes with x, y, z only, given after the first part (gemmi reads it on a
    // diagonal, given or implied, out of bounds).
    const bool screw = rng.below(5) == 0 && order != '1' && order != '2';
    if (screw) text += static_cast<char>('1' + rng.below(order - '1'));
    // After a first part on x or y every part names its axis: a default face diagonal is taken
    // about the first axis too.
    if (rng.below(2) == 0 || (p > 0 && (!first_on_z || screw))) {
      const char axis =
          (p == 0 || !first_on_z || screw) ? rng.pick({'x', 'y', 'z'}) : rng.pick({'x', 'y', 'z', '\'', '"', '*'});
      if (p == 0) first_on_z = axis == 'z';
      text += axis;
    }
    for (int t = rng.below(3); t > 0; --t) text += "abcnuvwd"[rng.below(8)];
  }
  if (rng.below(5) == 0)
    text += " (" + std::to_string(rng.below(12) - 6) + " " + std::to_string(rng.below(12) - 6) + " " +
            std::to_string(rng.below(12) - 6) + ")";
  return text;
}

bool Closed(const std::vector<Op24>& ops) {
  const std::set<Op24> set(ops.begin(), ops.end());
  for (const Op24& a : ops)
    for (const Op24& b : ops)
      if (!set.count(oracle::Multiply(a, b))) return false;
  return true;
}

// gemmi's set is the group of the symbol only when it holds every generator the symbol gives:
// where two operators of one rotation differ by a translation outside its lattice (a part "1w",
// two inversions) gemmi keeps one of them.
bool Holds_Its_Generators(const std::string& text, const std::vector<Op24>& group) {
  std::vector<Op24> generators;
  std::vector<std::array<int, 3>> centrings;
  oracle::Gemmi_Generators(text, generators, centrings);
  const std::set<Op24> set(group.begin(), group.end());
  for (const Op24& g : generators)
    for (const auto& c : centrings) {
      Op24 op = g;
      for (int i = 0; i < 3; ++i) op.tran[i] = oracle::Wrap24(op.tran[i] + c[i]);
      if (!set.count(op)) return false;
    }
  return true;
}

TEST(HallTexts, RandomTextsAgreeWithGemmiAndReadAsGroups) {
  Random rng{115};
  int read = 0, refused_by_both = 0, same_group = 0;
  for (int n = 0; n < 1500; ++n) {
    const std::string text = Random_Hall_Text(rng);
    SCOPED_TRACE(text);
    std::vector<Op24> gemmi_group;
    bool gemmi_reads = true;
    try {
      gemmi_group = oracle::Gemmi_Group(text);
    } catch (const std::exception&) {
      gemmi_reads = false;
    }
    qs::Spg_Type spg;
    qs::Reset_Error_Symmetry();
    qs::Set_SpaceGroup(text, spg, nullptr, -1, "HAL");
    const bool reads = !qs::Symmetry_Error_Flag;
    if (!reads) {
      EXPECT_FALSE(qs::Symmetry_Error_Text.empty());
      refused_by_both += !gemmi_reads;
      continue;
    }
    ++read;
    EXPECT_TRUE(gemmi_reads) << "read although gemmi refuses it";
    std::vector<Op24> ops;
    for (int k = 0; k < spg.Multiplicity; ++k)
      ops.push_back(oracle::Make(spg.Operators[k].Rotation, spg.Operators[k].Translation));
    ops = oracle::Distinct(ops);
    ASSERT_EQ(static_cast<int>(ops.size()), spg.Multiplicity);
    ASSERT_TRUE(Closed(ops)) << "not closed: " << spg.Multiplicity << " operators";
    if (gemmi_reads && Holds_Its_Generators(text, gemmi_group) && Closed(gemmi_group)) {
      EXPECT_TRUE(ops == gemmi_group) << ops.size() << " operators, gemmi " << gemmi_group.size();
      ++same_group;
    }
  }
  // The sample reaches both sides: groups read and compared, texts refused by both.
  EXPECT_GT(read, 300);
  EXPECT_GT(same_group, 150);
  EXPECT_GT(refused_by_both, 300);
}

// Every generator a Hall text gives (gemmi's reading of its parts, each with every centring
// vector of its letter) is in the group read from it, whether or not gemmi closes them to the
// same set: an explicit inversion beside another improper part ("I 1 -1b -3cu") included.
TEST(HallTexts, EveryGeneratorOfATextIsInItsGroup) {
  Random rng{271};
  std::vector<std::string> texts = {"I 1 -1b -3cu", "P 1 -1b -3cu", "F 1 -1d -3", "I 2zd -1nv 2cv", "C -1b -3"};
  for (int n = 0; n < 1500; ++n) texts.push_back(Random_Hall_Text(rng));
  int checked = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::vector<Op24> generators;
    std::vector<std::array<int, 3>> centrings;
    try {
      oracle::Gemmi_Generators(text, generators, centrings);
    } catch (const std::exception&) {
      continue;
    }
    qs::Spg_Type spg;
    qs::Reset_Error_Symmetry();
    qs::Set_SpaceGroup(text, spg, nullptr, -1, "HAL");
    if (qs::Symmetry_Error_Flag) continue;
    std::set<Op24> group;
    for (int k = 0; k < spg.Multiplicity; ++k)
      group.insert(oracle::Make(spg.Operators[k].Rotation, spg.Operators[k].Translation));
    for (const Op24& g : generators)
      for (const auto& c : centrings) {
        Op24 op = g;
        for (int i = 0; i < 3; ++i) op.tran[i] = oracle::Wrap24(op.tran[i] + c[i]);
        EXPECT_TRUE(group.count(op)) << "a generator is missing from the " << spg.Multiplicity << " operators";
      }
    EXPECT_TRUE(Closed(std::vector<Op24>(group.begin(), group.end())));
    ++checked;
  }
  EXPECT_GT(checked, 600);
}

// A lattice that the axes do not keep grows until they keep it: "B 3c" and "I 3w" read as groups.
TEST(HallTexts, LatticeGrowsToOneTheAxesKeep) {
  for (const char* text : {"B 3c", "I 3w", "A 4", "C 3 2\"", "B 6"}) {
    SCOPED_TRACE(text);
    qs::Spg_Type spg;
    qs::Reset_Error_Symmetry();
    qs::Set_SpaceGroup(text, spg, nullptr, -1, "HAL");
    ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
    std::vector<Op24> ops;
    for (int k = 0; k < spg.Multiplicity; ++k)
      ops.push_back(oracle::Make(spg.Operators[k].Rotation, spg.Operators[k].Translation));
    EXPECT_TRUE(Closed(oracle::Distinct(ops)));
    EXPECT_GT(spg.Num_Centrings, 2);
  }
}

// A table Hall symbol with another origin shift is of the row's type, a row whose symbol holds a
// shift of its own ("P 31 2c (0 0 1)") included.
TEST(HallTexts, ShiftedTableSymbolsKeepTheirTypeNumber) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  int own_shift = 0;
  for (const auto& e : quellix::sgtables::Space_Group_Info_Table) {
    const std::string hall(quellix::strings::Trim_Right(e.Hall_Symbol));
    own_shift += hall.find(" (") != std::string::npos;
    const std::string shifted = hall.substr(0, hall.find(" (")) + " (1 -1 2)";
    SCOPED_TRACE(shifted);
    qs::Spg_Type spg;
    qs::Reset_Error_Symmetry();
    qs::Set_SpaceGroup(shifted, spg, nullptr, -1, "HAL");
    ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
    EXPECT_EQ(spg.Group_Number, e.Group_Number);
  }
  EXPECT_GE(own_shift, 6);
}

}  // namespace
