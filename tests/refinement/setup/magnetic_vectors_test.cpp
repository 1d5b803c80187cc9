// Propagation vectors (K equivalent to -K, vectors not used), the listing of magnetic domains
// and the head of the domain-contributions file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_units.h"
#include "setup/magnetic_vectors.h"
#include "base/shell_state.h"
#include "system/units.h"

namespace tarnvale::testing {
namespace {

// A reference into the global phase table, so what a test writes through it is what the listing
// reads.
PCR_Phase_Type& Ph() { return PCR_Phases[1]; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Phase data are global and the tests overwrite vectors, codes and lattice, so each test begins by
// building the small run again.
class Vectors_Test : public ::testing::Test {
 protected:
  void SetUp() override { Make_Small_Run(1, 20, 50, 20); }
};

// The flags follow 2K in the reciprocal lattice of each centring (numpy reference), for the
// lattice letter of real groups of each centring.
TEST_F(Vectors_Test, EquivalenceFollowsTheCentring) {
  // B has an empty entry, which makes the loop below set its lattice letter by hand instead of
  // through a group symbol.
  const std::map<std::string, const char*> groups = {{"P", "P m m m"}, {"A", "A m m 2"}, {"B", ""},
                                                     {"C", "C m c m"}, {"I", "I m m m"}, {"F", "F m m m"},
                                                     {"R", "R -3 m"}};
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_setup/k_equivalence_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  // Skips the heading line of the table; the rows after it hold a letter, three components and a
  // flag.
  std::getline(in, line);
  // Read the table, one block of vectors per lattice.
  std::map<std::string, std::vector<std::pair<Vec3f, int>>> table;
  std::string letter;
  Vec3f k{};
  int flag = 0;
  while (in >> letter >> k[0] >> k[1] >> k[2] >> flag) table[letter].push_back({k, flag});
  // Guards against a short or misread table, with which the loop would check fewer lattices and
  // still pass.
  ASSERT_EQ(table.size(), 7u);
  for (const auto& [l, rows] : table) {
    SCOPED_TRACE(l);
    if (*groups.at(l) != '\0') {
      // The R group is set in hexagonal axes, hence the angle of 120 degrees.
      Set_Phase_Symmetry(1, groups.at(l), 5, 6, 7, 90, 90, l == "R" ? 120.0f : 90.0f);
    } else {
      // With the type blank, the letter has to come from the symbol, "-B". The map runs in letter
      // order, so the other symmetry data are still those of the A group set just before.
      Ph().Magnetic.SpG.Lattice_Type = ' ';
      Ph().Magnetic.SpG.Lattice_Symbol = "-" + l;
    }
    // The vectors of a lattice go through one call, stored from index 1. 'N' says that the list
    // was not completed with the opposite vectors.
    Ph().Nvk = static_cast<int>(rows.size());
    Ph().Nvk_Negative = 'N';
    for (std::size_t j = 0; j < rows.size(); ++j) Ph().Magnetic.Kvec[j + 1] = rows[j].first;
    Run_Files files;
    List_Propagation_Vectors(1);
    // The centring decides the result for one and the same vector: for K = (1/2, 0, 0), 2K = (1,
    // 0, 0) is a reciprocal lattice point of P but not of C, where h + k must be even.
    for (std::size_t j = 0; j < rows.size(); ++j)
      EXPECT_EQ(Ph().Magnetic.K_Equiv_Minus_K[j + 1], rows[j].second)
          << rows[j].first[0] << " " << rows[j].first[1] << " " << rows[j].first[2];
    // Without the -K completion every vector is used.
    EXPECT_EQ(files.Text(7).find("Not used"), std::string::npos);
  }
}

// Builds the list as the completion leaves it, with the opposite of vector j at j + n, and checks
// which lines carry the "Not used" mark.
TEST_F(Vectors_Test, AugmentedListMarksRepeatedVectors) {
  Set_Phase_Symmetry(1, "P m m m", 5, 6, 7, 90, 90, 90);
  struct Case {
    std::vector<Vec3f> read;  // the vectors read; the list holds them and their opposites
    std::vector<bool> used;
  };
  // In a P lattice (1/2, 0, 0) and its opposite differ by (1, 0, 0), so the second is a repeat.
  // For 1/3 the difference is 2/3, not a lattice vector, and both stay. In the last case entry 3
  // repeats entry 1, while entry 4, (-1/4, 0, 0), is new.
  const std::vector<Case> cases = {
      {{{0.5f, 0, 0}}, {true, false}},
      {{{1.0f / 3, 0, 0}}, {true, true}},
      {{{0, 0, 0.5f}, {0.25f, 0, 0}}, {true, true, false, true}},  // first half never marked
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.read.size());
    // Nvk counts both halves of the list, not only the vectors read.
    Ph().Nvk = 2 * n;
    Ph().Nvk_Negative = 'Y';
    for (int j = 1; j <= n; ++j) {
      const Vec3f& v = c.read[j - 1];
      Ph().Magnetic.Kvec[j] = v;
      Ph().Magnetic.Kvec[j + n] = {-v[0], -v[1], -v[2]};
      Ph().Magnetic.Kvec_Code[j] = {21, 0, 0};
      Ph().Magnetic.Kvec_Code[j + n] = {-21, 0, 0};
    }
    Run_Files files;
    List_Propagation_Vectors(1);
    const std::string out = files.Text(7);
    EXPECT_TRUE(Has_Line(out, " => The list of [K] vectors has been augmented with [-K]"));
    // The count is padded to three characters, so one vector read gives "  2".
    EXPECT_TRUE(Has_Line(out, " => Number of propagation vectors [K]+[-K] = " +
                                  std::to_string(2 * n).insert(0, 3 - std::to_string(2 * n).size(), ' ') +
                                  " -> The effective number may be lower if some Ks are equivalent to -K"))
        << out;
    // k numbers the vector lines from 1 and used counts from 0, hence k - 1. Code lines and
    // headings are passed over.
    int k = 0;
    for (const std::string& l : Lines(out)) {
      if (l.rfind(" => Vector [K]: ", 0) != 0) continue;
      ++k;
      EXPECT_EQ(l.find(" -> Not used (eq. to a previous k-vector)") != std::string::npos, !c.used[k - 1]) << l;
    }
    // Without this count the loop would also pass on a listing with no vector lines at all.
    EXPECT_EQ(k, 2 * n);
  }
  // The line layout of one vector and its codes.
  Ph().Nvk = 2;
  // Nvk_Negative is still 'Y' from the loop above, so the second vector is marked as a repeat of
  // the first.
  Ph().Magnetic.Kvec[1] = {0.5f, 0, 0};
  Ph().Magnetic.Kvec[2] = {-0.5f, 0, 0};
  Ph().Magnetic.Kvec_Code[2] = {-21, 0, 0};
  Run_Files files;
  List_Propagation_Vectors(1);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Has_Line(out, " => Vector [K]:   2 -0.5000  0.0000  0.0000 -> Not used (eq. to a previous k-vector)"))
      << out;
  EXPECT_TRUE(Has_Line(out, "          Code:   2  -21.00    0.00    0.00"));
  EXPECT_TRUE(Has_Line(out, " => Vector [K]:   1  0.5000  0.0000  0.0000"));
}

// With no vectors even the heading is left out.
TEST_F(Vectors_Test, NoVectorsNoLines) {
  Ph().Nvk = 0;
  Run_Files files;
  List_Propagation_Vectors(1);
  EXPECT_EQ(files.Text(7), "");
}

// Adds a magnetic domain set and a file stem of its own to the small run. The listing may create a
// file named after the stem, which the fixture closes and removes after each test.
class Domains_Test : public Vectors_Test {
 protected:
  void SetUp() override {
    Vectors_Test::SetUp();
    code_ = quellix::testing_support::Unique_Temp_Path("domains", "");
    // Data_File(0) is the stem to which "_mdom.hkl" is added, so a unique path keeps the tests
    // from reading each other's file.
    Data_File(0) = code_;
    Ph().Magnetic.MagDom_Set = 1;
    // The error flag is global and would otherwise carry over from a test that sets it.
    Run_Error = false;
  }
  void TearDown() override {
    // The unit is closed before its file is removed. Removing a file that was not created is no
    // error, so tests without one end the same way.
    quellix::system::Close_Unit(Domain_Contributions_Unit);
    std::filesystem::remove(code_ + "_mdom.hkl");
  }
  // Fills set 1, the one the phase points to. Element (2,2) of the matrix is 1 for odd domains and
  // -1 for even ones. Each domain has a pair of populations, 1/n and half of that, and the code 10
  // d + 1 for the first: with n = 12, domain 12 gets 0.0833, 0.0417 and code 121.
  static MagDom_Set_Type& Set(int n, bool chiral, bool translations) {
    MagDom_Set_Type& s = Magnetic_Domains.Sets[1];
    s = MagDom_Set_Type{};
    s.N_Dom = n;
    s.Dom_Chiral = chiral;
    s.Dom_Trans_Given = translations;
    for (int d = 1; d <= n; ++d) {
      s.Dom_Rot[d] = {{{1, 0, 0}, {0, d % 2 ? 1 : -1, 0}, {0, 0, 1}}};
      s.Dom_Trans[d] = {0.5f, 0, 0.25f};
      s.Dom_Pop[d] = {0, 1.0f / n, 0.5f / n};
      s.Dom_Pop_Code[d] = {0, 10.0f * d + 1, 0};
    }
    return s;
  }
  std::string File() {
    // Closing the unit first puts buffered lines on disk, so the text read back is complete.
    quellix::system::Close_Unit(Domain_Contributions_Unit);
    std::ifstream in(code_ + "_mdom.hkl");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string code_;
};

TEST_F(Domains_Test, ListingWithoutChirality) {
  Set(2, false, false);
  // With Hkl at 0 no contributions file is written, as the last check of this test confirms.
  PCR_Patterns[1].Hkl = 0;
  Run_Files files;
  List_Magnetic_Domains(1, 1);
  const std::string out = files.Text(7);
  // The set also holds second populations of 0.25 and translations (0.5, 0, 0.25). With both flags
  // off, neither may appear in the listing.
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            " => Magnetic Domains read for phase: 1",
                            "      Matrix of Magnetic Domain #: 1 -> Population:       0.5000  Code:     11.0000",
                            "                       1   0   0",
                            "                       0   1   0",
                            "                       0   0   1",
                            "      Matrix of Magnetic Domain #: 2 -> Population:       0.5000  Code:     21.0000",
                            "                       1   0   0",
                            "                       0  -1   0",
                            "                       0   0   1",
                        }));
  EXPECT_TRUE(Has_Line(files.Text(8), " => Magnetic Domains read for phase: 1"));
  EXPECT_FALSE(std::filesystem::exists(code_ + "_mdom.hkl"));
}

// With chirality every population pair is listed, and the file's labels give all domain
// labels then all chirality labels, however many domains (no fixed-length line).
TEST_F(Domains_Test, ChiralFileHeadOfManyDomains) {
  Set(12, true, true);
  // This value turns on the contributions file.
  PCR_Patterns[1].Hkl = 10;
  Run_Files files;
  List_Magnetic_Domains(1, 1);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Has_Line(out, "    Chirality domains are included for this phase"));
  EXPECT_TRUE(Has_Line(
      out,
      "      Matrix of Magnetic Domain #:12 -> Populations:       0.0833      0.0417  Codes:    121.0000      0.0000"))
      << out;
  const std::vector<std::string> head = Lines(File());
  // Three title lines, four lines for each of the 12 domains (a heading and three matrix rows),
  // and five closing lines, 56 in total. The closing lines therefore start at index 51.
  ASSERT_EQ(head.size(), 3u + 12u * 4u + 5u);
  EXPECT_EQ(head[0], " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1");
  EXPECT_EQ(head[1], " => Calculations displayed only for the first cycle");
  EXPECT_EQ(head[2], "  => Chirality domains are included for this phase");
  // Each matrix row ends with its own component of the translation: 0.5 in the first row and 0.25
  // in the third.
  EXPECT_EQ(head[4], "                       1   0   0  0.5000");
  EXPECT_EQ(head[6], "                       0   0   1  0.2500");
  EXPECT_EQ(head[51], "   ");
  EXPECT_EQ(head[52], "  " + std::string(85, '='));
  EXPECT_EQ(head[53], "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =");
  const std::string& labels = head[55];
  // 31 blanks and then ten characters for each of 24 labels, 12 for domains and 12 for chirality,
  // which makes 271.
  EXPECT_EQ(labels.size(), 31u + 24u * 10u);
  EXPECT_EQ(labels.substr(0, 41), std::string(31, ' ') + "      D: 1");
  EXPECT_EQ(labels.substr(labels.size() - 20), "     Ch:11     Ch:12");
  // The place where the two groups meet: the last domain label is followed directly by the first
  // chirality label.
  EXPECT_NE(labels.find("      D:12     Ch: 1"), std::string::npos);
  // Asks for the labels directly with twice as many domains: 48 labels give 511 characters, with
  // nothing cut off.
  EXPECT_EQ(Domain_Column_Labels(24, true).size(), 31u + 48u * 10u);
  EXPECT_FALSE(Run_Error);
}

TEST_F(Domains_Test, FileThatCannotBeCreatedSetsTheRunError) {
  Set(1, false, false);
  PCR_Patterns[1].Hkl = 10;
  // The directory does not exist, so creating the file fails. The fixture keeps its own stem in
  // code_, and its clean-up does not touch this path.
  Data_File(0) = "/nonexistent-dir/run";
  Run_Files files;
  List_Magnetic_Domains(1, 1);
  EXPECT_TRUE(Run_Error);
  // Only the start of the message is compared, so text may follow the file name.
  EXPECT_EQ(Run_Error_Message.rfind(" => Error opening file: /nonexistent-dir/run_mdom.hkl", 0), 0u)
      << Run_Error_Message;
}

}  // namespace
}  // namespace tarnvale::testing
