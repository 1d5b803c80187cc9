// The magnetic database: loading the shipped file, its failures, and the binary cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../common/temp_path.h"
#include "magnetic/magnetic_database.h"
#include "magnetic_test_support.h"
#include "system/list_directed.h"

using namespace quellix;
using namespace quellix::magnetic;
namespace fs = std::filesystem;
using quellix::testing_support::Point_Tarnvale_At_Build_Suite;
using quellix::testing_support::Repository_Root;
using quellix::testing_support::Unique_Temp_Path;

namespace {

// The file is read in binary, so line ends arrive as stored and edits by line number leave the
// other bytes alone. A file that cannot be opened gives an empty text rather than a failure here;
// the size check in DamagedTextFilesAreErrors catches that.
std::string Shipped_Text() {
  std::ifstream in(Repository_Root() + "/data/magnetic_data.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A suite directory holding Docs/magnetic_data.txt with the given text.
std::string Suite_With(const std::string& text) {
  const std::string root = Unique_Temp_Path("tv_magdb_root");
  fs::create_directories(root + "/Docs");
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before a load opens it.
  std::ofstream(root + "/Docs/magnetic_data.txt", std::ios::binary) << text;
  return root;
}

// The last argument of setenv replaces a value already set. TARNVALE then stays on this root until
// Point_Tarnvale_At_Build_Suite or another setenv changes it; TearDown does so at the latest.
void Load_From(const std::string& root) {
  setenv("TARNVALE", root.c_str(), 1);
  Load_Magnetic_Database_Text();
}

// Lines count from 1. Every line is written back with a newline, so a text without a final one
// gains it, and a number past the end changes no line.
std::string Replace_Line(const std::string& text, int line, const std::string& with) {
  std::istringstream in(text);
  std::string out, l;
  for (int n = 1; std::getline(in, l); ++n) out += (n == line ? with : l) + "\n";
  return out;
}

// The tables, the flags and the environment variable belong to the whole process. Freeing the
// tables on both sides and pointing TARNVALE back afterwards keeps one test's failed load from
// showing up in the next.
class MagneticDatabase : public ::testing::Test {
 protected:
  void SetUp() override { Free_Magnetic_Database_Tables(); }
  void TearDown() override {
    Free_Magnetic_Database_Tables();
    Point_Tarnvale_At_Build_Suite();
  }
};

}  // namespace

TEST_F(MagneticDatabase, ShippedFileLoadsAllGroups) {
  Point_Tarnvale_At_Build_Suite();
  Load_Magnetic_Database_Text();
  ASSERT_FALSE(Err_MagDB) << Err_MagDB_Mess;
  ASSERT_TRUE(MagDB_Loaded);
  EXPECT_EQ(MagDB.Point_Op[4].Label, "3xyz-1");
  EXPECT_EQ(MagDB.Point_Op[4].Xyz, "y,z,x");
  // Each row gives one component of y,z,x in terms of x, y and z: y is (0,1,0), z is (0,0,1) and x
  // is (1,0,0).
  EXPECT_EQ(MagDB.Point_Op[4].Matrix, (Mat3i{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}));
  EXPECT_EQ(MagDB.Hex_Point_Op[1].Matrix, (Mat3i{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}));  // 6z: x-y,x,z
  // Indexed directly by Mag_Type, which runs from 1 to 4, so element 0 stays unused. The loader
  // has to refuse other types for this to stay in range, as the damaged-file test checks with type
  // 5.
  int types[5] = {};
  int max_ops = 0, max_lat = 0, max_sites = 0, max_positions = 0;
  ASSERT_EQ(MagDB.Groups.Last(), MagDB_Num_Groups);
  for (int n = 1; n <= MagDB_Num_Groups; ++n) {
    const DB_Group& g = MagDB.Groups[n];
    ++types[g.Mag_Type];
    max_ops = std::max(max_ops, g.Op_Count);
    max_lat = std::max(max_lat, g.BNS_Lat_Count);
    max_sites = std::max(max_sites, g.Site_Count);
    for (const DB_Site& s : g.Sites) max_positions = std::max(max_positions, s.Positions);
  }
  // The four counts add up to the whole table: 230 + 230 + 674 + 517 = 1651.
  EXPECT_EQ(types[1], 230);
  EXPECT_EQ(types[2], 230);
  EXPECT_EQ(types[3], 674);
  EXPECT_EQ(types[4], 517);
  EXPECT_EQ(max_ops, 96);
  EXPECT_EQ(max_lat, 6);
  EXPECT_EQ(max_sites, 27);
  EXPECT_EQ(max_positions, 96);
  const DB_Group& last = MagDB.Groups[1651];
  EXPECT_EQ(last.BNS_Number, "230.149");
  const DB_Group& s3 = MagDB.Groups[3];  // P_S1: the type-4 transformation, OG cell doubled along c
  EXPECT_EQ(s3.BNS_Symbol, "P_S1");
  EXPECT_EQ(s3.OG_Symbol, "P_2s1");
  EXPECT_EQ(s3.BNS_To_OG_Matrix, (Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}));
  // OG_Lat counts from 0, so this is the third translation. It is two units along c, in step with
  // the 2 on the diagonal of the matrix above.
  EXPECT_EQ(s3.OG_Lat[2].Shift, (Vec3i{0, 0, 2}));
  EXPECT_EQ(s3.Sites[0].OG[1].Shift, (Vec3i{0, 0, 1}));
  // Loading again into the same tables gives the same contents.
  const Magnetic_Database_Tables first = MagDB;
  // The tables are deliberately not freed first: a loader that appended to them, or kept values
  // from the first load, would fail the comparison with the copy.
  Load_Magnetic_Database_Text();
  EXPECT_TRUE(MagDB == first);
}

TEST_F(MagneticDatabase, LocationFailures) {
  // The messages use the running system's line ends and separator.
  unsetenv("TARNVALE");
  Load_Magnetic_Database_Text();
  EXPECT_TRUE(Err_MagDB);
  EXPECT_EQ(Err_MagDB_Mess,
            " => The TARNVALE environment variable is not defined! \n"
            "    This is needed for localizing the data base: magnetic_data.txt\n"
            "    that should be within the %TARNVALE%/Docs directory");
  EXPECT_EQ(Err_MagDB_Mess.find('\r'), std::string::npos);
  // A value of blanks only must be an error just as an unset variable is, not a path made of
  // spaces.
  setenv("TARNVALE", "   ", 1);
  Load_Magnetic_Database_Text();
  EXPECT_TRUE(Err_MagDB);
  struct Row {
    const char* tarnvale;
    const char* path;
  };
  // A separator is added only where the value does not already end in one: the first row gains a
  // slash, the second keeps its single slash and the third its backslash. The expected message
  // holds the full path, so a doubled separator would fail.
  for (const Row& row : std::vector<Row>{{"/nonexistent/suite", "/nonexistent/suite/Docs/magnetic_data.txt"},
                                         {"/nonexistent/suite/", "/nonexistent/suite/Docs/magnetic_data.txt"},
                                         {"/nonexistent/suite\\", "/nonexistent/suite\\Docs/magnetic_data.txt"}}) {
    setenv("TARNVALE", row.tarnvale, 1);
    Load_Magnetic_Database_Text();
    EXPECT_TRUE(Err_MagDB) << row.tarnvale;
    EXPECT_EQ(Err_MagDB_Mess, std::string("     Error opening the data base: ") + row.path) << row.tarnvale;
    EXPECT_FALSE(MagDB_Loaded);
  }
  Point_Tarnvale_At_Build_Suite();
  // The same rule on a directory that exists: the trailing slash must not stop the load.
  const std::string slash = std::string(TARNVALE_SUITE_DIR) + "/";
  setenv("TARNVALE", slash.c_str(), 1);
  Load_Magnetic_Database_Text();
  EXPECT_FALSE(Err_MagDB) << Err_MagDB_Mess;
}

TEST_F(MagneticDatabase, DamagedTextFilesAreErrors) {
  const std::string text = Shipped_Text();
  // The cases below are edits of this text at fixed line numbers. Without this check an absent or
  // cut file would give errors of its own, and the cases would no longer test their own damage.
  ASSERT_GT(text.size(), 1000000u);
  struct Case {
    const char* what;
    std::string file;
    std::string message_part;
  };
  // Line 73 is group 1's first line; 74 its type, 75 its operator count, 76 its operator, 77 its
  // lattice count.
  const std::vector<Case> cases = {
      {"point operator out of order", Replace_Line(text, 3, "4 \"2y\" \"-x,y,-z\" -1 0 0 0 1 0 0 0 -1"),
       "Error in numbering of nonhexagonal point operators"},
      {"hexagonal numbering", Replace_Line(text, 50, "7 \"6z\" \"x-y,x,z\" 1 1 0 -1 0 0 0 0 1"),
       "Error in numbering of hexagonal point operators"},
      {"type outside 1 to 4", Replace_Line(text, 74, "5"), "group 1: type 5 outside 1 to 4"},
      {"operator count beyond the bound", Replace_Line(text, 75, "97"), "operator count 97 outside 1 to 96"},
      {"lattice count beyond the bound", Replace_Line(text, 77, "7"), "lattice-translation count 7"},
      {"not a number", Replace_Line(text, 76, "1 0 zero 0 1 1"), "a value cannot be read"},
      {"early end", text.substr(0, text.size() / 2), "a value cannot be read or the data end early"},
  };
  // Nothing is freed between cases, so each load must set the flags afresh. The count cases sit
  // just past the limits: 97 operators where the largest group has 96, and 7 lattice translations
  // where the largest count is 6.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load_From(Suite_With(c.file));
    EXPECT_TRUE(Err_MagDB);
    EXPECT_FALSE(MagDB_Loaded);
    EXPECT_NE(Err_MagDB_Mess.find(c.message_part), std::string::npos) << Err_MagDB_Mess;
  }
  // A later load of a sound file succeeds.
  Point_Tarnvale_At_Build_Suite();
  // This load directly follows a failed one and checks that neither the error flag nor half-read
  // contents carry over.
  Load_Magnetic_Database_Text();
  EXPECT_FALSE(Err_MagDB) << Err_MagDB_Mess;
  EXPECT_TRUE(MagDB_Loaded);
}

TEST_F(MagneticDatabase, CacheRoundTripsAndRefusesDamage) {
  Point_Tarnvale_At_Build_Suite();
  Load_Magnetic_Database_Text();
  ASSERT_TRUE(MagDB_Loaded);
  // A copy, because the global tables are emptied and refilled below and would otherwise be
  // compared with themselves.
  const Magnetic_Database_Tables text_tables = MagDB;
  const std::string cache = Unique_Temp_Path("tv_magdb_cache") + ".bin";
  Write_Magnetic_Database_Cache(cache);
  ASSERT_FALSE(Err_MagDB) << Err_MagDB_Mess;
  // With the tables emptied, the equality below can come only from what the cache holds.
  Free_Magnetic_Database_Tables();
  Read_Magnetic_Database_Cache(cache);
  ASSERT_FALSE(Err_MagDB) << Err_MagDB_Mess;
  EXPECT_TRUE(MagDB_Loaded);
  EXPECT_TRUE(MagDB == text_tables);

  std::ifstream in(cache, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Header: 8-byte mark, version, payload size, checksum; the two point-operator blocks follow.
  std::uint32_t payload = 0;
  // The payload size starts at byte 12, after the 8-byte mark and the 4-byte version; the checksum
  // takes bytes 16 to 19, so the payload begins at 20. It is copied out with memcpy because the
  // buffer promises no alignment for a 32-bit read.
  std::memcpy(&payload, bytes.data() + 12, sizeof payload);
  EXPECT_EQ(bytes.size(), 20u + payload);
  EXPECT_EQ(bytes.substr(20 + 4, 8), "1       ");  // first label, blank-padded to 8
  struct Case {
    const char* what;
    std::string file;
  };
  std::string flipped = bytes;
  // One bit changes inside the payload while the header and the length stay as they were, so
  // comparing sizes alone would not notice it.
  flipped[100000] = static_cast<char>(flipped[100000] ^ 0x10);
  std::string version = bytes;
  // Byte 8 is the first after the mark, where the version field begins. Payload and checksum
  // remain as written, so only the version can give this case away.
  version[8] = 2;
  const std::vector<Case> cases = {
      {"flipped byte", flipped},
      {"truncated", bytes.substr(0, bytes.size() - 7)},
      {"other version", version},
      {"no mark", bytes.substr(8)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string damaged = Unique_Temp_Path("tv_magdb_damaged") + ".bin";
    std::ofstream(damaged, std::ios::binary) << c.file;
    // The direct read has to come before the loader, which rewrites the damaged file and would
    // leave nothing to refuse.
    Read_Magnetic_Database_Cache(damaged);
    EXPECT_TRUE(Err_MagDB);
    EXPECT_FALSE(MagDB_Loaded);
    // The loader falls back to the text file and replaces the damaged cache.
    Load_Magnetic_Database(damaged);
    EXPECT_FALSE(Err_MagDB) << Err_MagDB_Mess;
    EXPECT_TRUE(MagDB_Loaded);
    EXPECT_TRUE(MagDB == text_tables);
    MagDB_Loaded = false;
    // The same path gave an error above, so success now shows that the file on disk was replaced
    // and not merely the tables in memory.
    Read_Magnetic_Database_Cache(damaged);
    EXPECT_FALSE(Err_MagDB) << Err_MagDB_Mess;
    fs::remove(damaged);
  }
  // Reading a cache directly has no fallback: a file that is not there is an error, while
  // Load_Magnetic_Database turns to the text file.
  Read_Magnetic_Database_Cache(cache + ".missing");
  EXPECT_TRUE(Err_MagDB);
  fs::remove(cache);
}

// The database's texts hold primes and slashes inside double quotes: read whole.
TEST(MagneticDatabaseFile, QuotedTextsWithPrimesAndSlashes) {
  int a = 0, b = 0;
  std::string number, symbol;
  const std::string line = "14 79 \"14.79\" \"P2_1'/c'\"";
  // In list-directed input a bare slash ends the reading and a bare apostrophe opens a string.
  // Within double quotes both are plain characters, so the symbol must arrive complete and without
  // its quotes.
  ASSERT_EQ(quellix::system::Read_List(line, a, b, number, symbol), 0);
  EXPECT_EQ(a, 14);
  EXPECT_EQ(b, 79);
  EXPECT_EQ(number, "14.79");
  EXPECT_EQ(symbol, "P2_1'/c'");
}
