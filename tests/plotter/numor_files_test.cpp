// Numors into the loaded profiles: the instrument from the folder path, numor file names, a
// compressed numor decoded in-process loading as its plain copy, and an inverted range.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/installed.h"
#include "../common/module_message.h"
#include "messages/message_boxes.h"
#include "numor_files.h"
#include "plotter_state.h"
#include "profile_file_commands.h"

// Runs the numor loaders and the header listing on fixture files and checks what they leave in the
// global plotter state. Each test starts from a reset state and from a message backend that stores
// box texts in `boxes`, so an empty vector means that no message was raised. The loading tests
// name numors by path or by folder and range, then compare the patterns in PAT, whose slots count
// from 1 to nperfiles. Folders for written files carry the process id, so that test processes
// running side by side stay apart.
extern char** environ;

namespace fs = std::filesystem;
using namespace vistrell;
namespace qm = quellix::messages;

namespace {

const fs::path Numors = fs::path(TARNVALE_TEST_DATA) / "instrument";

class Numor_Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first: the lines below write into the state it renews.
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    // Slots are counted from 1 here; a load later puts its file name into slot 1.
    for (int k = 1; k <= 5; ++k) State().Recent_Files[k] = "-";
    Recent_Loaders() = {};
    qm::Message_Backend b = qm::Console_Backend();
    // The lambda holds `this`, so the backend must not outlive the fixture object; TearDown
    // replaces it before the object is destroyed. Only the text is kept, not the kind or the
    // second argument.
    b.Show_Box = [this](qm::Box_Kind, std::string_view, std::string_view text) { boxes.emplace_back(text); };
    qm::Set_Message_Backend(b);
  }
  void TearDown() override { qm::Set_Message_Backend(qm::Console_Backend()); }
  std::vector<std::string> boxes;
};

TEST_F(Numor_Files, InstrumentFromPathAndFileNames) {
  struct Case {
    const char* path;
    const char* instrument;
  } cases[] = {{"/mnt/data/KB7/001234", "KB7"}, {"/d/143/KL7/001234", "KL7"}, {"/d/data-11/KD7x/1", "KD7x"},
               {"/home/user/run/001234", ""},   {"/d/000/KB7/1", ""},         {"/d/data", ""}};
  // The instrument is the folder after a "data", "data-11" or "143" folder. A path without such a
  // folder, one with "000" in that place, or one that ends at "data" gives an empty name.
  for (const Case& c : cases) EXPECT_EQ(Instrument_From_Path(c.path), c.instrument) << c.path;
  // The number is padded with zeros to six digits, and the flag adds ".Z".
  EXPECT_EQ(Numor_File_Name(1234, false), "001234");
  EXPECT_EQ(Numor_File_Name(1234, true), "001234.Z");
}

TEST_F(Numor_Files, CompressedNumorLoadsAsItsPlainCopy) {
  Load_Numor_Files({(Numors / "numors" / "kb7_layout2_102577").string(), (Numors / "kb7_102577.Z").string()}, "KB7",
                   true);
  // The streamed `boxes.front()` is evaluated only when the assertion fails, which is when the
  // vector has an element.
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(State().nperfiles, 2);
  const Diffraction_Pattern& plain = State().PAT[1];
  const Diffraction_Pattern& packed = State().PAT[2];
  // Without this check two empty patterns would compare equal below.
  ASSERT_GT(plain.n_points, 0);
  EXPECT_EQ(plain.n_points, packed.n_points);
  EXPECT_EQ(plain.y, packed.y);
  // A numor loaded from a list is named without its folder and without ".Z".
  EXPECT_EQ(State().Prf_Profiles[2].file_name, "kb7_102577");
  EXPECT_EQ(State().Prf_Profiles[2].kind, "DATA");
  EXPECT_EQ(State().Recent_Files[1], "kb7_102577");
  EXPECT_TRUE(State().Uniform_Profiles);
  // An inverted range reads nothing and keeps the profiles.
  Load_Numor_Range(Numors.string(), "KB7", 10, 5, false);
  EXPECT_EQ(State().nperfiles, 2);
  // A missing numor ends the load with the module's message.
  Load_Numor_Range((Numors / "none").string(), "KB7", 1, 2, false);
  EXPECT_FALSE(boxes.empty());
}

TEST_F(Numor_Files, CompressedNumorThatCannotBeDecodedIsReported) {
  const fs::path dir = fs::temp_directory_path() / ("vistrell_badz_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ifstream packed(Numors / "kb7_102577.Z", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(packed)), std::istreambuf_iterator<char>());
  // A fixture that could not be opened gives an empty string, and `substr(3)` below would then
  // throw.
  ASSERT_GT(bytes.size(), 40u);
  struct Case {
    const char* name;
    // The second case keeps the first two bytes and everything from the fourth on, so only the
    // third byte differs from a numor that decodes.
    std::string content;
  } cases[] = {
      {"102577.Z", "not a compressed numor at all\n"},
      {"102578.Z", bytes.substr(0, 2) + std::string("\x01", 1) + bytes.substr(3)},  // an unknown code width
      {"102579.Z", ""},
  };
  const std::string plain = (Numors / "numors" / "kb7_layout2_102577").string();
  const fs::path listing = dir / "headers.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the loader opens the file.
    std::ofstream(dir / c.name, std::ios::binary) << c.content;
    const std::string bad = (dir / c.name).string();
    // The module keeps 150 characters of its message, which a deep temporary folder can fill.
    const std::string expected =
        testing_support::Module_Message(" The compressed numor " + bad + " cannot be decoded").substr(1);
    // Boxes pile up over the passes, so they are cleared before each call to let the count of one
    // stand for that call alone.
    boxes.clear();
    Load_Numor_Files({plain, bad}, "KB7", true);
    ASSERT_EQ(boxes.size(), 1u);
    // `rfind` with position 0 is a prefix test: the box may carry more text after the expected
    // part.
    EXPECT_EQ(boxes[0].rfind(expected, 0), 0u) << boxes[0];
    // The count is 1 in each of the three passes, so a new load replaces the earlier profiles
    // instead of adding to them.
    EXPECT_EQ(State().nperfiles, 1);  // the numor read before stays
    boxes.clear();
    EXPECT_FALSE(Write_Numor_Headers({bad}, "KB7", listing.string()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(expected, 0), 0u) << boxes[0];
  }
  fs::remove_all(dir);
}

// A numor is compressed by its own name alone: in a folder whose name holds ".Z" a plain numor
// loads and lists as it is, and a packed one is decoded under its name without the ".Z".
TEST_F(Numor_Files, AFolderNamedWithDotZLeavesPlainNumorsPlain) {
  const fs::path dir = fs::temp_directory_path() / ("vistrell.Zfolder_" + std::to_string(::getpid()));
  // A failed ASSERT leaves a test before its last line, and process ids recur. A folder left
  // behind would make `copy_file` below throw, as it does not overwrite by default.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path plain = dir / "kb7_layout2_102577", packed = dir / "kb7_102577.Z";
  fs::copy_file(Numors / "numors" / "kb7_layout2_102577", plain);
  fs::copy_file(Numors / "kb7_102577.Z", packed);
  Load_Numor_Files({plain.string(), packed.string()}, "KB7", true);
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(State().nperfiles, 2);
  EXPECT_EQ(State().PAT[1].y, State().PAT[2].y);
  EXPECT_EQ(State().Prf_Profiles[1].file_name, "kb7_layout2_102577");
  EXPECT_EQ(State().Prf_Profiles[2].file_name, "kb7_102577");
  const fs::path listing = dir / "headers.txt";
  EXPECT_TRUE(Write_Numor_Headers({plain.string(), packed.string()}, "KB7", listing.string()));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  fs::remove_all(dir);
}

TEST_F(Numor_Files, HeaderListingOfPowderNumorsAndRefusedInstruments) {
  const fs::path listing = fs::temp_directory_path() / ("vistrell_headers_" + std::to_string(::getpid()) + ".txt");
  // The instrument is given in lower case here and is still accepted.
  ASSERT_TRUE(
      Write_Numor_Headers({(Numors / "numors" / "kb7_layout2_102577").string(), (Numors / "kb7_102577.Z").string()},
                          "kb7", listing.string()));
  std::ifstream in(listing);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("102577"), std::string::npos) << text.str().substr(0, 500);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(State().nperfiles, 0);  // nothing loaded
  Write_Numor_Headers({(Numors / "numors" / "kh7_088008").string()}, "KH7", listing.string());
  // This must be an ASSERT, since `back()` on an empty vector is undefined.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Impossible to read Numor of Instrument KH7");
  fs::remove(listing);
}

// Numors of each powder instrument packed here by the system's own LZW compressor (started
// from an argument vector) load, by range, as their plain copies.
TEST_F(Numor_Files, FreshlyCompressedNumorsLoadAsTheirPlainCopies) {
  const char* compressor = "/usr/bin/compress";
  ASSERT_TRUE(quellix::testing_support::Installed(compressor, "ncompress"));
  struct Case {
    const char* fixture;
    const char* instrument;
    int numor;
  } cases[] = {{"ka7_011001", "KA7", 11001},
               {"kb7_layout1_102576", "KB7", 102576},
               {"kb7_layout3_000777", "KB7", 777},
               {"kd7_044004", "KD7", 44004},
               {"kl7_sections_055006", "KL7", 55006}};
  const fs::path dir = fs::temp_directory_path() / ("vistrell_compress_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // The fixture is copied under its six-digit name, 11001 becoming "011001", because the range
    // load below finds files by number and not by fixture name.
    const fs::path plain = dir / Numor_File_Name(c.numor, false);
    fs::copy_file(Numors / "numors" / c.fixture, plain, fs::copy_options::overwrite_existing);
    // This string owns the characters that `argv` points to, so it has to live until the process
    // is started.
    const std::string plain_text = plain.string();
    // `posix_spawn` wants pointers to non-const char and a null pointer at the end. "-f" makes the
    // compressor work without asking.
    std::vector<char*> argv = {const_cast<char*>(compressor), const_cast<char*>("-f"),
                               const_cast<char*>(plain_text.c_str()), nullptr};
    pid_t pid = 0;
    // `posix_spawn` returns the error number itself, with 0 for success; `environ` hands on this
    // process's environment.
    ASSERT_EQ(::posix_spawn(&pid, compressor, nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // The child must have ended before its output is looked at.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const fs::path packed = dir / Numor_File_Name(c.numor, true);
    ASSERT_TRUE(fs::exists(packed));
    // The compressor replaces its input, so the range load below cannot succeed by reading the
    // plain file.
    ASSERT_FALSE(fs::exists(plain));
    // The packed file is the compressor's: its magic bytes, and smaller than the numor.
    std::ifstream in(packed, std::ios::binary);
    // The bytes are unsigned so that 0x9D compares as 157; a signed char would hold a negative
    // value.
    unsigned char magic[2] = {0, 0};
    in.read(reinterpret_cast<char*>(magic), 2);
    EXPECT_EQ(magic[0], 0x1F);
    EXPECT_EQ(magic[1], 0x9D);
    EXPECT_LT(fs::file_size(packed), fs::file_size(Numors / "numors" / c.fixture));

    Load_Numor_Files({(Numors / "numors" / c.fixture).string()}, c.instrument, true);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(State().nperfiles, 1);
    // This is a copy and not a reference: the next load refills slot 1, and a reference would
    // compare the pattern with itself.
    const Diffraction_Pattern reference = State().PAT[1];
    ASSERT_GT(reference.n_points, 0);
    // Both ends of the range are included, so equal ends load one numor; the last argument selects
    // the ".Z" names.
    Load_Numor_Range(dir.string(), c.instrument, c.numor, c.numor, true);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(State().nperfiles, 1);
    const Diffraction_Pattern& loaded = State().PAT[1];
    EXPECT_EQ(loaded.n_points, reference.n_points);
    EXPECT_EQ(loaded.x, reference.x);
    EXPECT_EQ(loaded.y, reference.y);
    EXPECT_EQ(loaded.sigma, reference.sigma);
    EXPECT_EQ(State().Prf_Profiles[1].file_name, packed.string());  // a range keeps the full path
  }
  fs::remove_all(dir);
}

}  // namespace
