// The binary block of a space-group record: layout, round trip, truncation and damaged counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "spacegroups/spg_types.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::spacegroups;
namespace qs = quellix::system;

namespace {

// Builds a record that exercises the block layout rather than a real group: the counts passed in
// set the block's length, and the entries differ by index so that a shifted or swapped read shows
// up. Num_Centrings and Multiplicity must match the lengths of the vectors filled here. `orbits`
// indexes Wyckoff.Orbits directly, so it must stay within that array.
Spg_Type Sample_Group(int centrings, int operators, int orbits) {
  Spg_Type g;
  g.Group_Number = 225;
  g.HM_Symbol = "F m -3 m";
  g.Hall_Symbol = "-F 4 2 3";
  // Given a value on purpose: the round trip expects it to come back empty, which shows that the
  // field is left out of the block.
  g.Gen_Hall_Symbol = "not stored";
  g.Crystal_System = "Cubic";
  g.Laue_Class = "m-3m";
  g.Point_Group = "m-3m";
  g.Setting_Type = "IT (Generated from Hermann-Mauguin symbol)";
  g.Hexagonal_Axes = true;
  g.Lattice_Type = 'F';
  g.Lattice_Symbol = "cF";
  g.Num_Centrings = centrings;
  // Every component is a multiple of 1/4, which a float holds exactly, so the tests can compare
  // with ==. For i = 3 the vector is (0.5, 0.5, 0.75).
  for (int i = 0; i < centrings; ++i) g.Centring_Vectors.push_back({0.5f * (i % 2), 0.5f * (i / 2 % 2), 0.25f * i});
  g.Centring_Text = std::string(Centring_Text_Of(7));
  g.Centre_Text = std::string(Centre_Text_Of(2));
  g.Centre_Code = 2;
  g.Centre_Coord = {0, 0, 0};
  g.Num_Reduced_Ops = operators;
  g.Multiplicity = operators;
  g.Num_Generators = 3;
  for (int i = 0; i < operators; ++i) {
    Symmetry_Operator_Type op;
    // The off-diagonal i % 3 makes the matrix asymmetric for operators 1, 2 and 4, so a block
    // written by columns but read by rows would fail the round trip.
    op.Rotation = {{{1, 0, 0}, {0, -1, i % 3}, {0, 0, 1}}};
    op.Translation = {0.5f, 0.0f, 0.25f * (i % 4)};
    g.Operators.push_back(op);
    g.Operator_Texts.push_back("x,-y+" + std::to_string(i) + ",z");
  }
  g.Asym_Unit = {Vec3f{0, 0, 0}, Vec3f{0.5f, 0.25f, 0.25f}};
  g.Wyckoff.Num_Orbits = orbits;
  // Orbit k gets k + 1 positions, so three orbits hold 1 + 2 + 3 = 6 and the variable-length part
  // differs from orbit to orbit.
  for (int k = 0; k < orbits; ++k) {
    g.Wyckoff.Orbits[k].Multiplicity = 4 * (k + 1);
    g.Wyckoff.Orbits[k].Num_Positions = k + 1;
    g.Wyckoff.Orbits[k].Representative = "rep";
    for (int j = 0; j <= k; ++j) g.Wyckoff.Orbits[k].Positions[j] = "x,0," + std::to_string(j);
  }
  return g;
}

// Replace lets a file left by an earlier run be overwritten. The unit is closed before the path is
// returned, so callers can measure, patch or reopen the file; removing it is up to them.
std::string Save(const Spg_Type& g, const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  qs::Open_Options opt{qs::File_Status::Replace, qs::File_Action::Write, qs::File_Position::Rewind,
                       qs::File_Form::Unformatted};
  qs::Open_Unit(70, path, opt);
  Save_SpaceGroup_Binary(g, 70);
  qs::Close_Unit(70);
  return path;
}

// Returns the record even when `ok` is false, so a test can look at what was filled before the
// read stopped. Each call starts from a fresh Spg_Type, so nothing carries over from an earlier
// load.
Spg_Type Load(const std::string& path, bool& ok) {
  qs::Open_Options opt{qs::File_Status::Old, qs::File_Action::Read, qs::File_Position::Rewind,
                       qs::File_Form::Unformatted};
  qs::Open_Unit(71, path, opt);
  Spg_Type g;
  Load_SpaceGroup_Binary(g, 71, ok);
  qs::Close_Unit(71);
  return g;
}

}  // namespace

TEST(SpgBinary, SizeAndOffsetsOfTheBlock) {
  const Spg_Type p = Sample_Group(1, 2, 0);
  const std::string path = Save(p, "tv_spg_p.bin");
  // 355 + 12 n + 98 m with no orbits, less the 4 bytes of Num_Orbits counted in 355.
  EXPECT_EQ(std::filesystem::file_size(path), 355u + 12u * 1 + 98u * 2);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<unsigned char> b(std::filesystem::file_size(path));
  ASSERT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
  std::fclose(f);
  int32_t number = 0, hex = 0, n = 0, m = 0;
  // memcpy is used because fields are packed without padding: the logical at 157, for one, is not
  // aligned for an int32_t.
  std::memcpy(&number, b.data(), 4);
  std::memcpy(&hex, b.data() + 157, 4);
  std::memcpy(&n, b.data() + 164, 4);
  // The operator count follows the centring vectors, so its offset moves by 12 bytes per vector:
  // 319 + 12 = 331 here.
  std::memcpy(&m, b.data() + 319 + 12, 4);
  EXPECT_EQ(number, 225);
  EXPECT_EQ(hex, -1) << "a true logical is stored as -1";
  EXPECT_EQ(n, 1);
  EXPECT_EQ(m, 2);
  // The symbol fills a fixed 20-byte field, its 8 characters followed by 12 blanks.
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 24), "F m -3 m            ");
  EXPECT_EQ(b[161], 'F');
  // First operator: R11, R21, R31, R12 ... column by column, then the text at +48.
  int32_t r21 = 9, r32 = 9;
  std::memcpy(&r21, b.data() + 327 + 12 + 4, 4);
  std::memcpy(&r32, b.data() + 327 + 12 + 20, 4);
  EXPECT_EQ(r21, 0);
  EXPECT_EQ(r32, 0);
  // The text follows nine 4-byte matrix elements and three 4-byte translations, 36 + 12 = 48 bytes
  // into the entry.
  EXPECT_EQ(std::string(b.begin() + 339 + 48, b.begin() + 339 + 53), "x,-y+");
  std::remove(path.c_str());
}

TEST(SpgBinary, RoundTripKeepsEveryStoredField) {
  const Spg_Type f = Sample_Group(4, 5, 3);
  const std::string path = Save(f, "tv_spg_f.bin");
  // With the counts put in: 355 + 48 + 490 + 132 + 240 = 1265 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 355u + 12u * 4 + 98u * 5 + 3u * 44 + 40u * (1 + 2 + 3));
  bool ok = false;
  const Spg_Type g = Load(path, ok);
  std::remove(path.c_str());
  ASSERT_TRUE(ok);
  EXPECT_EQ(g.HM_Symbol, f.HM_Symbol);
  EXPECT_EQ(g.Setting_Type, f.Setting_Type);
  EXPECT_TRUE(g.Hexagonal_Axes);
  EXPECT_EQ(g.Lattice_Type, 'F');
  EXPECT_EQ(g.Centring_Vectors, f.Centring_Vectors);
  EXPECT_EQ(g.Centring_Text, f.Centring_Text);
  EXPECT_EQ(g.Centre_Code, 2);
  ASSERT_EQ(g.Operators.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g.Operators[i].Rotation, f.Operators[i].Rotation);
    EXPECT_EQ(g.Operators[i].Translation, f.Operators[i].Translation);
    EXPECT_EQ(g.Operator_Texts[i], f.Operator_Texts[i]);
  }
  EXPECT_EQ(g.Asym_Unit, f.Asym_Unit);
  EXPECT_EQ(g.Wyckoff.Num_Orbits, 3);
  EXPECT_EQ(g.Wyckoff.Orbits[2].Positions[2], "x,0,2");
  EXPECT_EQ(g.Wyckoff.Orbits[2].Representative, "rep");
  EXPECT_EQ(g.Wyckoff.Orbits[2].Multiplicity, 0) << "not stored";
  EXPECT_TRUE(g.Gen_Hall_Symbol.empty()) << "not stored";
}

TEST(SpgBinary, TruncatedAndDamagedBlocks) {
  const Spg_Type f = Sample_Group(4, 5, 2);
  const std::string path = Save(f, "tv_spg_t.bin");
  // Cut inside the third operator entry.
  std::filesystem::resize_file(path, 327 + 12 * 4 + 98 * 2 + 30);
  bool ok = true;
  Spg_Type g = Load(path, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(g.Operators.size(), 5u) << "allocated to the stored multiplicity";
  EXPECT_EQ(g.Operator_Texts[1], f.Operator_Texts[1]) << "operators read so far are in place";

  // A damaged operator count must be refused, not allocated.
  Spg_Type bad = Sample_Group(1, 1, 0);
  const std::string path2 = Save(bad, "tv_spg_bad.bin");
  {
    std::FILE* raw = std::fopen(path2.c_str(), "r+b");
    // With one centring vector the count sits at byte 331. At 98 bytes an entry, the value written
    // there would call for about 196 GB.
    std::fseek(raw, 319 + 12, SEEK_SET);
    const int32_t huge = 2000000000;
    std::fwrite(&huge, 4, 1, raw);
    std::fclose(raw);
  }
  // Clears the shared flag first, so that the one checked below was raised by this load.
  Reset_Error_Symmetry();
  g = Load(path2, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Symmetry_Error_Flag);
  EXPECT_TRUE(g.Operators.empty());

  // No orbits: the block ends after Num_Orbits and loads fine.
  const std::string path3 = Save(Sample_Group(1, 1, 0), "tv_spg_none.bin");
  g = Load(path3, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(g.Wyckoff.Num_Orbits, 0);
  for (const auto& p : {path, path2, path3}) std::remove(p.c_str());
  // The refused count left the global error flag set; clearing it keeps it from reaching tests
  // that run later in the same process.
  Reset_Error_Symmetry();
}
