// The ".Z" decoder against files made by compress at every code width, and its refusals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "instrument/lzw_decoder.h"
#include "instrument/numor_records.h"
#include "../../common/installed.h"
#include "../../common/module_message.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;

// POSIX leaves the declaration of this variable to the program. Run_Filter hands it to the
// programs it starts, which so inherit the environment.
extern char** environ;

namespace {

using ::testing_support::Module_Message;

using Bytes = std::vector<std::uint8_t>;

// The generator of scripts/reference/make_lzw_fixtures.py.
Bytes Lcg_Bytes(std::uint32_t seed, int n) {
  Bytes out;
  std::uint64_t x = seed;
  for (int i = 0; i < n; ++i) {
    // The state stays below 2^31, so the product is below 2^62 and does not overflow 64 bits. Seed
    // 9 gives 1341714958 as its first state.
    x = (1103515245ull * x + 12345ull) % 2147483648ull;
    // Takes bits 16 to 23, because the low bits of such a generator repeat after short periods.
    // The state 1341714958 shifted by 16 is 20472, whose low byte is 248.
    out.push_back(static_cast<std::uint8_t>((x >> 16) & 0xFF));
  }
  return out;
}

// Rebuilds the plain contents of the fixture of one code width, so no plain copy has to be stored.
// A change here must be matched by new fixtures.
Bytes Fixture_Input(int bits) {
  std::string text;
  char line[128];
  for (int k = 1; k <= 60; ++k) {
    int v[10];
    for (int j = 0; j < 10; ++j) v[j] = (k * 37 + j * bits) % 1000;
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d%8d%8d%8d%8d\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                  v[8], v[9]);
    text += line;
  }
  Bytes out;
  // The 9-bit fixture is short: 240 characters of text and 120 noise bytes. The other widths have
  // 4860 bytes of text, 16000 of noise and the same text again, 25720 in all.
  if (bits == 9) {
    out.assign(text.begin(), text.begin() + 240);
    const Bytes random = Lcg_Bytes(9, 120);
    out.insert(out.end(), random.begin(), random.end());
    return out;
  }
  out.assign(text.begin(), text.end());
  const Bytes random = Lcg_Bytes(static_cast<std::uint32_t>(bits), 16000);
  out.insert(out.end(), random.begin(), random.end());
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

Bytes Read_Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write_Bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a program with its standard input and output on files; its exit status.
int Run_Filter(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out) {
  // The files are opened in the child as its descriptors 0 and 1, so no shell is involved and
  // paths need no quoting.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  // The pointers refer to the strings of argv, which outlive the call. The list must end with a
  // null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument has to be a full path. It returns its
  // error number instead of setting errno.
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal gives -1, like one that could not be started, and neither can be
  // taken for an exit status, which is 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Scratch_Dir {
  fs::path path;
  Scratch_Dir() {
    // mkdtemp writes the name it chose over the six X characters, so it needs a string that can be
    // changed.
    std::string pattern = (fs::temp_directory_path() / "lzw_test_XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Scratch_Dir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

TEST(LzwDecoder, FixturesOfEveryWidth) {
  for (int bits = 9; bits <= 16; ++bits) {
    SCOPED_TRACE(bits);
    const Bytes z = Read_Bytes(fs::path(TARNVALE_TEST_DATA) / "instrument" / ("lzw_b" + std::to_string(bits) + ".Z"));
    ASSERT_GT(z.size(), 3u);
    // The low five bits of the third header byte hold the largest code width. This makes sure that
    // each fixture really tests the width in its name.
    EXPECT_EQ(z[2] & 0x1F, bits);
    Bytes out;
    std::string message;
    ASSERT_TRUE(qi::Decode_LZW(z, out, message)) << message;
    EXPECT_EQ(out, Fixture_Input(bits));
  }
}

// Larger inputs through the system's compress (ncompress) and gzip: the 16-bit table fills, and
// the narrower widths clear it several times.
TEST(LzwDecoder, AgreesWithGzipOnLargeFiles) {
  ASSERT_TRUE(quellix::testing_support::Installed("/usr/bin/compress", "ncompress"));
  ASSERT_TRUE(quellix::testing_support::Installed("/usr/bin/gzip", "gzip"));
  Scratch_Dir dir;
  // Noise, then 20 copies of a 25720-byte text, then noise again: 724400 bytes whose
  // compressibility changes twice.
  Bytes input = Lcg_Bytes(4242, 150000);
  const Bytes text = Fixture_Input(12);
  for (int r = 0; r < 20; ++r) input.insert(input.end(), text.begin(), text.end());
  const Bytes more = Lcg_Bytes(77, 60000);
  input.insert(input.end(), more.begin(), more.end());
  Write_Bytes(dir.path / "plain", input);
  for (int bits : {10, 12, 14, 16}) {
    SCOPED_TRACE(bits);
    const fs::path z = dir.path / "data.Z";
    // compress exits with 2 when its output is no smaller than its input; it is written all the same.
    const int rc = Run_Filter({"/usr/bin/compress", "-c", "-b" + std::to_string(bits)}, dir.path / "plain", z);
    ASSERT_TRUE(rc == 0 || rc == 2) << rc;
    // gzip also expands this format and serves as a second decoder. Should a comparison below
    // fail, it shows whether the compressed file or Decode_LZW is at odds with the input.
    ASSERT_EQ(Run_Filter({"/usr/bin/gzip", "-dc"}, z, dir.path / "gzip_out"), 0);
    Bytes out;
    std::string message;
    ASSERT_TRUE(qi::Decode_LZW(Read_Bytes(z), out, message)) << message;
    EXPECT_EQ(out, Read_Bytes(dir.path / "gzip_out"));
    EXPECT_EQ(out, input);
  }
}

TEST(LzwDecoder, Refusals) {
  struct Case {
    const char* name;
    Bytes input;
    const char* message;
  };
  // Codes are packed from the low bits up. Bytes 41 58 02 form 0x025841: its low nine bits are 65
  // and the next nine are 300. In the width cases the low five bits of 0x91 and 0x88 give 17 and
  // 8.
  const Case cases[] = {
      {"too short", {0x1F, 0x9D}, "not in compress format"},
      {"gzip magic", {0x1F, 0x8B, 0x08, 0x00}, "not in compress format"},
      {"17-bit codes", {0x1F, 0x9D, 0x91, 0x41}, "compressed with 17 bits, only 9 to 16 can be read"},
      {"8-bit codes", {0x1F, 0x9D, 0x88, 0x41}, "compressed with 8 bits, only 9 to 16 can be read"},
      // First code 300 (9 bits: 0x12C).
      {"first code above a byte", {0x1F, 0x9D, 0x90, 0x2C, 0x01}, "corrupt input: first code above 255"},
      // Codes 65 then 300: the table holds 257 entries only.
      {"code not in the table", {0x1F, 0x9D, 0x90, 0x41, 0x58, 0x02}, "corrupt input: code 300 not yet in the table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out = {1, 2, 3};
    std::string message;
    EXPECT_FALSE(qi::Decode_LZW(c.input, out, message));
    EXPECT_EQ(message, c.message);
  }
  // A header alone decodes to nothing.
  Bytes out;
  std::string message;
  // An input that ends right after the three header bytes is valid and empty, not corrupt.
  EXPECT_TRUE(qi::Decode_LZW(Bytes{0x1F, 0x9D, 0x90}, out, message));
  EXPECT_TRUE(out.empty());
}

TEST(LzwDecoder, UncompressNumorFile) {
  Scratch_Dir dir;
  const fs::path z = fs::path(TARNVALE_TEST_DATA) / "instrument" / "lzw_b12.Z";
  const fs::path out = dir.path / "012345";
  qi::Reset_Instrm_Data_Error();
  ASSERT_TRUE(qi::Uncompress_Numor_File(z.string(), out.string()));
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ(Read_Bytes(out), Fixture_Input(12));
  // A file that is no ".Z" data: the error names it, and the older output is gone.
  Write_Bytes(dir.path / "bad.Z", Bytes{'n', 'o', 't', ' ', 'Z'});
  EXPECT_FALSE(qi::Uncompress_Numor_File((dir.path / "bad.Z").string(), out.string()));
  EXPECT_TRUE(qi::Err_Instrm_Data);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, Module_Message(" The compressed numor " + (dir.path / "bad.Z").string() +
                                                     " cannot be decoded: not in compress format"));
  EXPECT_FALSE(fs::exists(out));
  qi::Reset_Instrm_Data_Error();
  // A source that cannot be opened has its own message, apart from one that opens but does not
  // decode.
  EXPECT_FALSE(qi::Uncompress_Numor_File((dir.path / "missing.Z").string(), out.string()));
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            Module_Message(" The compressed numor " + (dir.path / "missing.Z").string() + " cannot be opened"));
}

}  // namespace
