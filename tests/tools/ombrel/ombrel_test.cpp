// The instrument-data retrieval program: option parser, and runs as a process on numor files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "ombrel.h"
#include "../../common/installed.h"
#include "../../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

int Run_Program(const fs::path& dir, const std::vector<std::string>& args, const std::string& program = OMBREL_EXE,
                const std::string& keyboard = "") {
  return Run_Tool(dir, program, args, keyboard);
}

const fs::path Numors = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/instrument/numors";

// The KL7 fixture as numor n: its number in the first record changed to n.
std::string Six(int n) {
  std::string t = std::to_string(n);
  return std::string(6 - t.size(), '0') + t;
}

// The fixture's sample temperature is 9 K and its wavelength 7 A; a test may set others.
void Write_KL7_Numor(const fs::path& dir, int n, float sample_temperature = 9.0f, float wavelength = 7.0f) {
  std::string text = Read_Text_File(Numors / "kl7_055005");
  auto field = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%16.4f", v);
    return std::string(b);
  };
  const std::string temperatures = "          8.2500          8.5000          8.7500          9.0000";
  text.replace(text.find(temperatures) + 48, 16, field(sample_temperature));
  const std::string waves = "          6.2500          6.5000          6.7500          7.0000";
  text.replace(text.find(waves) + 48, 16, field(wavelength));
  const std::string old_number = "   55005",
                    new_number = std::string(8 - std::to_string(n).size(), ' ') + std::to_string(n);
  text.replace(text.find(old_number), old_number.size(), new_number);
  std::ofstream(dir / Six(n)) << text;
}

struct Parse_Result {
  int failed = 0;
  std::string screen;
};

Parse_Result Parse(const std::string& text) {
  testing::internal::CaptureStdout();
  Parse_Result r;
  ombrel::Options = ombrel::Run_Options{};
  ombrel::Get_Run_Options(text, r.failed);
  r.screen = testing::internal::GetCapturedStdout();
  return r;
}

}  // namespace

TEST(OmbrelOptions, RefusedInstructionsNameTheirFault) {
  // Quoted: a hyphen in the temporary folder's path would start an option.
  const std::string dir = " -dir \"" + fs::temp_directory_path().string() + "\"";
  std::string many = "-ins kl7 -num 1" + dir;
  for (int i = 0; i < 50; ++i) many += " -ang";
  struct Case {
    std::string text, message;
  } cases[] = {
      {"-ins kl7 -num 1 2 3 4 5" + dir, "The number of blocks for Numors are wrong!"},
      {"-ins kl7 -num 0 5" + dir, "Numors numbers are not valid!"},
      // Numor names have six digits: a larger number names no numor.
      {"-ins kl7 -num 1 1000000" + dir, "Numors numbers are not valid!"},
      {"-ins kl7 -num 1 2147483647" + dir, "Numors numbers are not valid!"},
      {"-ins kl7 -num 1 5 0" + dir, "The step between Numors should be a positive number!"},
      // A word that is no number is not passed over.
      {"-ins kl7 -num 55005 nan" + dir, "The numors of -num must be whole numbers: 55005 nan"},
      {"-ins kl7 -num 1 5 -dex 3 129" + dir, "Detector numbers to exclude should lie between 1 and 128!"},
      {"-ins kl7 -num 1 5 -cex 6401" + dir, "Cell numbers to exclude should lie between 1 and 6400!"},
      {"-ins kl7 -num 1 5 -cex 0" + dir, "Cell numbers to exclude should lie between 1 and 6400!"},
      {many, "Too many options in the instruction"},
      {"-ins kl7 -num 1 5 -lab Temp" + dir, "At the moment the only option is -label T"},
      {"-ins kl7 -num 1 5 -add X 3" + dir, "The correct format for 'add' is: -add T dT  or -add N n"},
      {"-ins kl7 -num 1 5 -add T" + dir, "The correct format for 'add' is: -add T dT\n"},
      {"-ins kl7 -num 1 5 -dir /no/such/place", "  The Directory /no/such/place/  doesn't exist!"},
      {"-num 1 5" + dir, "Instrument name was not provided!"},
      {"-ins kl7" + dir, "No numors were written!"},
      {"-ins kl7 -num 4", "Directory Data for Numors for Windows System have to be written!"},
      {"-ins kl7 -num 4 -foo 1" + dir, " Command line: -foo 1"},
      {"ins kl7", "Not valid arguments on the command line"},
      // A name too long for the system to look up names no directory (found by fuzzing: it threw).
      {"-ins kl7 -num 1 -dir \"/" + std::string(600, 'G') + "\"", "  The Directory /" + std::string(600, 'G')},
      {"-ins kl7 -num 1" + dir + " -cal " + std::string(600, 'c'), "  The calibration file is not found in cccc"},
  };
  for (const Case& c : cases) {
    const Parse_Result r = Parse(c.text);
    EXPECT_EQ(r.failed, 1) << c.text;
    EXPECT_NE(r.screen.find(" => Message Error: " + c.message), std::string::npos) << c.text << "\n" << r.screen;
  }
  // Silent failures: an option without its number.
  EXPECT_EQ(Parse("-ins kl7 -num 1 5 -zer -0.5" + dir).failed, 1);
  EXPECT_EQ(Parse("-ins kl7 -num 1 5 -dex 3" + dir).failed, 1);
}

// A UB-matrix file is named like the data directory: quoted, its path may hold hyphens (which
// start options outside quotes).
TEST(OmbrelOptions, QuotedMatrixFileMayHoldHyphens) {
  const fs::path folder = Fresh_Tool_Folder("ombrel", "matrix-file");
  const std::string ub = (folder / "ub-matrix.raf").string();
  std::ofstream(ub) << "0.1 0 0\n0 0.2 0\n0 0 0.25\n1.5\n";
  const Parse_Result r = Parse("-ins ke7 -num 1 -dir \"" + folder.string() + "\" -mat \"" + ub + "\"");
  ASSERT_EQ(r.failed, 0) << r.screen;
  EXPECT_EQ(ombrel::Options.UB_File, ub);
  EXPECT_FLOAT_EQ(ombrel::Options.UB_Matrix[1][1], 0.2f);
  EXPECT_FLOAT_EQ(ombrel::Options.UB_Matrix[2][2], 0.25f);
  EXPECT_FLOAT_EQ(ombrel::Options.File_Wavelength, 1.5f);
}

TEST(OmbrelOptions, BlocksStepsAndAddModes) {
  const std::string dir = " -dir \"" + fs::temp_directory_path().string() + "\"";
  ASSERT_EQ(Parse("-ins kl7 -num 100 200 -3" + dir).failed, 0);
  EXPECT_EQ(ombrel::Options.Num_Blocks, 1);
  EXPECT_EQ(ombrel::Options.Step, 1);
  EXPECT_TRUE(ombrel::Options.Skip_Multiples);
  EXPECT_EQ(ombrel::Options.Skip_Period, 3);
  EXPECT_EQ(ombrel::Options.Instrument, "kl7");
  EXPECT_EQ(ombrel::Options.Code, "kl7");
  EXPECT_EQ(ombrel::Options.Data_Directory.back(), '/');

  ASSERT_EQ(Parse("-ins KH7 -num 200 100 5" + dir).failed, 0);
  EXPECT_EQ(ombrel::Options.Block_First[0], 100);
  EXPECT_EQ(ombrel::Options.Block_Last[0], 200);
  EXPECT_EQ(ombrel::Options.Step, 5);
  EXPECT_FALSE(ombrel::Options.Skip_Multiples);

  ASSERT_EQ(Parse("-ins ke7 -num 1 5 20 10 -yc 2014 7 -add t 0.001 -cod \"abc\"" + dir).failed, 0);
  EXPECT_EQ(ombrel::Options.Num_Blocks, 2);
  EXPECT_EQ(ombrel::Options.Block_First[1], 10);
  EXPECT_EQ(ombrel::Options.Block_Last[1], 20);
  EXPECT_FALSE(ombrel::Options.Powder_Mode);
  EXPECT_FALSE(ombrel::Options.Year_Cycle_Valid);
  EXPECT_FLOAT_EQ(ombrel::Options.Temperature_Window, 0.01f);
  EXPECT_EQ(ombrel::Options.Code, "abc");

  // -add N and the exclusions carry over to the next instruction; -tor negates its value.
  ombrel::Options = ombrel::Run_Options{};
  int failed = 1;
  testing::internal::CaptureStdout();
  ombrel::Get_Run_Options("-ins kl7 -num 1 5 -add N 0 -cex 7 8 -tor 60" + dir, failed);
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(ombrel::Options.Numors_Per_File, 1);
  EXPECT_FLOAT_EQ(ombrel::Options.Norm_Signed, -60.0f);
  ombrel::Get_Run_Options("-ins kl7 -num 1 5" + dir, failed);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(ombrel::Options.Numors_Per_File, 1);
  EXPECT_FALSE(ombrel::Options.Add_Numors);
  EXPECT_TRUE(ombrel::Options.Excluded_Cells[6]);
  EXPECT_TRUE(ombrel::Options.Excluded_Cells[7]);
  EXPECT_FLOAT_EQ(ombrel::Options.Norm_Value, -1.0f);
}

// Arguments keep their bounds: a data folder holding hyphens and a blank, given as one argument,
// is one directory and starts no option.
TEST(OmbrelRun, ArgumentsHoldingHyphensAndBlanksStayOneValue) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "data-of run-9"), run = Fresh_Tool_Folder("ombrel", "run9");
  Write_KL7_Numor(data, 55005);
  EXPECT_EQ(Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "55005", "-cod", "h-1"}), 0)
      << Read_Text_File(run / "screen.txt");
  EXPECT_TRUE(fs::exists(run / "h-1_055005.xys"));
}

TEST(OmbrelRun, PlainAndCompressedNumorsGiveOneFileEach) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "data1"), run = Fresh_Tool_Folder("ombrel", "run1");
  Write_KL7_Numor(data, 55005);
  Write_KL7_Numor(data, 55006);
  Write_KL7_Numor(data, 55007);
  // The third numor only as .Z, made by the system's compress.
  ASSERT_TRUE(quellix::testing_support::Installed("/usr/bin/compress", "ncompress"));
  ASSERT_EQ(Run_Program(data, {"-f", "055007"}, "/usr/bin/compress"), 0);
  ASSERT_TRUE(fs::exists(data / "055007.Z"));

  EXPECT_EQ(Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "55005", "55008", "-cod", "g"}), 0);
  const std::string screen = Read_Text_File(run / "screen.txt");
  EXPECT_NE(screen.find("The Numor " + data.string() + "/055008 doesn't exist"), std::string::npos) << screen;
  for (const char* name : {"g_055005.xys", "g_055006.xys", "g_055007.xys"}) {
    ASSERT_TRUE(fs::exists(run / name)) << name;
    EXPECT_NE(Read_Text_File(run / "ombrel.log").find(std::string(" => Writing file: ") + name), std::string::npos);
  }
  // The decoded numor gives the same data as the plain one; no copy is left anywhere near.
  auto body = [&](const char* name) {
    const std::string t = Read_Text_File(run / name);
    return t.substr(t.find("\n", t.find("FILE:")));
  };
  EXPECT_EQ(body("g_055007.xys"), body("g_055005.xys"));
  EXPECT_FALSE(fs::exists(run / "055007"));
  EXPECT_FALSE(fs::exists(data / "055007"));
  EXPECT_FALSE(fs::exists(run / "g.buf"));
  const std::string log = Read_Text_File(run / "ombrel.log");
  EXPECT_NE(log.find(" => Allocated arrays for:      3 numors"), std::string::npos) << log;
  EXPECT_NE(log.find(" => Program Ombrel finished normally"), std::string::npos);
}

// The widest range of numbers with the largest step reads the numors found and sizes nothing
// for the numbers of the range that name no file.
TEST(OmbrelRun, WideRangesTakeRoomOnlyForTheNumorsFound) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "dataw"), run = Fresh_Tool_Folder("ombrel", "runw");
  Write_KL7_Numor(data, 55005);
  EXPECT_EQ(
      Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "55005", "999999", "2147483647", "-cod", "w"}),
      0);
  EXPECT_TRUE(fs::exists(run / "w_055005.xys"));
  const std::string log = Read_Text_File(run / "ombrel.log");
  EXPECT_NE(log.find(" => Allocated arrays for:      1 numors"), std::string::npos) << log;
}

TEST(OmbrelRun, GroupsBufferFileAndInstructionFile) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "data2"), run = Fresh_Tool_Folder("ombrel", "run2");
  for (int n = 1; n <= 7; ++n) Write_KL7_Numor(data, 1000 + n);
  // Seven numors one per file: a buffer file lists the seven names. Then blocks of three: two files.
  std::ofstream(run / "instr") << "-ins kl7 -dir \"" << data.string() << "\" &\n"
                               << "  -num 1001 1007 -cod one\n"
                               << "-ins kl7 -dir \"" << data.string()
                               << "\" -num 1001 1007 -add N 3 -cod three -fmt 0\n"
                               << "# the end\n"
                               << "-ins kl7 -num 5\n";
  EXPECT_EQ(Run_Program(run, {"-fil", "instr"}), 0);
  const std::string buffer = Read_Text_File(run / "one.buf");
  for (int n = 1001; n <= 1007; ++n) EXPECT_NE(buffer.find("one_00" + std::to_string(n) + ".xys\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(run / "three_0001.dat"));
  EXPECT_TRUE(fs::exists(run / "three_0002.dat"));
  EXPECT_FALSE(fs::exists(run / "three_0003.dat"));
  EXPECT_FALSE(fs::exists(run / "three.buf"));
  const std::string screen = Read_Text_File(run / "screen.txt");
  EXPECT_NE(screen.find(" => Number of processed lines:  2"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => No more lines in instr to process"), std::string::npos);
}

// An instruction file is read a line at a time up to the record length: a file without line
// ends, a continuation that never ends, or a folder, stops with its reason and status 1.
TEST(OmbrelRun, InstructionFilesWithoutABoundOrOfAnotherKindAreRefused) {
  const fs::path run = Fresh_Tool_Folder("ombrel", "bounded");
  std::ofstream(run / "one_line") << std::string((std::size_t{1} << 20) + 1, 'x');
  {
    std::ofstream joined(run / "joined");
    const std::string piece(1000, 'y');
    for (int i = 0; i < 1100; ++i) joined << piece << " &\n";
  }
  fs::create_directory(run / "folder");
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"one_line", " Line 1 of one_line is longer than 1048576 characters"},
      {"joined", " The instruction continued to line 1048 of joined is longer than 1048576 characters"},
      {"folder", " File with instructions to run the program: folder is a folder!"},
      {"/dev/zero", " File with instructions to run the program: /dev/zero is not a regular file!"},
      {"absent", " File with instructions to run the program not found!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Run_Program(run, {"-fil", c.file}), 1);
    const std::string screen = Read_Text_File(run / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen.substr(0, 2000);
  }
}

TEST(OmbrelRun, InformationFileAndFailureStatus) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "data3"), run = Fresh_Tool_Folder("ombrel", "run3");
  Write_KL7_Numor(data, 1000);
  EXPECT_EQ(
      Run_Program(run, {"-ins", "kl7", "-inf", "-yc", "2014", "4", "-dir", data.string(), "-num", "1000", "1005"}), 0);
  const std::string info = Read_Text_File(run / "info_data_kl7.inf");
  EXPECT_EQ(info.substr(0, info.find('\n')),
            "  INFORMATION ABOUT NUMORS 001000 TO 001005 OF CYCLE000004 AND YEAR 002014 FROM KL7");
  EXPECT_NE(info.find("\n    1000  "), std::string::npos) << info;
  EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 5);

  // A failed instruction ends with the usage text and a non-zero status.
  EXPECT_NE(Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "1", "5", "0"}), 0);
  EXPECT_NE(Read_Text_File(run / "screen.txt").find("  OMBREL PROGRAM"), std::string::npos);
  // No argument: the usage text, a normal end.
  EXPECT_EQ(Run_Program(run, {}), 0);
  EXPECT_NE(Read_Text_File(run / "screen.txt").find("  List of possible arguments"), std::string::npos);
}

TEST(OmbrelRun, TemperatureWindowsNameFilesByTemperature) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "data4"), run = Fresh_Tool_Folder("ombrel", "run4");
  const float temperatures[] = {10.0f, 10.5f, 12.4f, 14.0f};
  for (int i = 0; i < 4; ++i) Write_KL7_Numor(data, 1001 + i, temperatures[i]);
  EXPECT_EQ(
      Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "1001", "1004", "-add", "T", "1.0", "-lab", "T"}),
      0);
  for (const char* name : {"kl7_001001_10p0K.xys", "kl7_001003_12p4K.xys", "kl7_001004_14p0K.xys"})
    EXPECT_TRUE(fs::exists(run / name)) << name;
  EXPECT_FALSE(fs::exists(run / "kl7_001002_10p5K.xys"));
  const std::string log = Read_Text_File(run / "ombrel.log");
  EXPECT_NE(log.find("      Numor: 001002  Interval:     1 Temperature(K):   10.500"), std::string::npos) << log;
  EXPECT_NE(log.find("      Numor: 001004  Interval:     3 Temperature(K):   14.000"), std::string::npos);

  // A numor on a window boundary belongs to no window: the run stops with the list and an error status.
  Write_KL7_Numor(data, 1005, 11.0f);
  EXPECT_NE(Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "1001", "1005", "-add", "T", "1.0", "-cod",
                              "edge"}),
            0);
  EXPECT_NE(Read_Text_File(run / "screen.txt").find("    Numor: 001005  Interval:     0"), std::string::npos);
  EXPECT_FALSE(fs::exists(run / "edge_0001.xys"));
}

TEST(OmbrelRun, GroupWhosePatternFailsGetsNoFile) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "data5"), run = Fresh_Tool_Folder("ombrel", "run5");
  // Numors of two wavelengths cannot be added: the group fails, the one-numor groups are written.
  Write_KL7_Numor(data, 2001);
  Write_KL7_Numor(data, 2002, 9.0f, 5.0f);
  EXPECT_NE(Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "2001", "2002", "-add", "-cod", "mix"}), 0);
  EXPECT_FALSE(fs::exists(run / "mix_0001.xys"));
  EXPECT_EQ(Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "2001", "2002", "-cod", "one"}), 0);
  EXPECT_TRUE(fs::exists(run / "one_002001.xys"));
  EXPECT_TRUE(fs::exists(run / "one_002002.xys"));
}

TEST(OmbrelRun, SingleCrystalInformationLines) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "data6"), run = Fresh_Tool_Folder("ombrel", "run6");
  fs::copy_file(Numors / "ke7_066006", data / "066006");
  EXPECT_EQ(Run_Program(run, {"-ins", "ke7", "-inf", "-dir", data.string(), "-num", "66006", "66007"}), 0);
  const std::string info = Read_Text_File(run / "info_data_ke7.inf");
  std::vector<std::string> lines;
  std::istringstream in(info);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u) << info;
  EXPECT_EQ(lines[0], "  INFORMATION ABOUT NUMORS 066006 TO 066007 FROM KE7");
  EXPECT_EQ(lines[1], "  " + std::string(62, '='));
  EXPECT_EQ(lines[3].size(), 166u);
  // Header values of the fixture: hkl from 9.25 to 15.00, temperatures 20.50 to 21.00, wavelength 13.5.
  EXPECT_EQ(lines[4].substr(0, 8), "   66006");
  EXPECT_NE(lines[4].find("    9.25    9.50    9.75     14.50   14.75   15.00     20.50   20.75   21.00      13.50000"),
            std::string::npos)
      << lines[4];
  EXPECT_NE(Read_Text_File(run / "screen.txt").find("The Numor " + data.string() + "/066007 doesn't exist"),
            std::string::npos);
}

TEST(OmbrelRun, SingleCrystalVolumeDialogueAndFile) {
  const fs::path data = Fresh_Tool_Folder("ombrel", "data7"), run = Fresh_Tool_Folder("ombrel", "run7");
  fs::copy_file(Numors / "ke7_066006", data / "066006");
  // A cubic cell of 10 A through -mat (the fixture's own UB is zero).
  std::ofstream(run / "ub.raf") << "0.1 0 0\n0 0.1 0\n0 0 0.1\n1.5\n";
  const std::vector<std::string> args{"-ins", "ke7", "-dir", data.string(), "-num", "66006", "-mat", "ub.raf"};
  // End of input in the dialogue ends the program with an error status and no file.
  EXPECT_NE(Run_Program(run, args, OMBREL_EXE, "1 1 1\n"), 0);
  EXPECT_NE(Read_Text_File(run / "screen.txt").find("The input ended before the range"), std::string::npos);
  EXPECT_FALSE(fs::exists(run / "Z_hkl_066006_066006.bin"));
  // Out-of-range corners, counts below 1 and a malformed count are asked again.
  EXPECT_EQ(Run_Program(run, args, OMBREL_EXE, "-50 1 1\n14 14 14\n1 1 1\n14 14 14\n0 2 2\nx\n4 4 4\n"), 0);
  const std::string screen = Read_Text_File(run / "screen.txt");
  EXPECT_NE(screen.find(" => Cell parameters:    10.0000   10.0000   10.0000   90.00   90.00   90.00"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" => Warning! given hmin,hmax out of range!"), std::string::npos);
  EXPECT_NE(screen.find(" => Warning! Every number of divisions has to be at least 1!"), std::string::npos);
  EXPECT_NE(screen.find(" => Warning! Three whole numbers of divisions are needed!"), std::string::npos);
  std::ifstream in(run / "Z_hkl_066006_066006.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 112u + 4u * 64u);
  EXPECT_EQ(bytes.substr(0, 80), "Z_HKL Binary File" + std::string(63, ' '));
  float lengths[5];
  std::memcpy(lengths, bytes.data() + 80, sizeof lengths);
  EXPECT_NEAR(lengths[0], 10.0f, 1e-4f);
  EXPECT_NEAR(lengths[3], 90.0f, 1e-3f);
  int g[3];
  std::memcpy(g, bytes.data() + 100, sizeof g);
  EXPECT_EQ(g[0], 4);
  EXPECT_EQ(g[1], 4);
  EXPECT_EQ(g[2], 4);
}

namespace {

// A numor whose wavelength or temperature is no number is refused whole: no pattern, a
// non-zero status, the numor as it was.
TEST(OmbrelRun, NumorsWithValuesThatAreNotFiniteNumbersAreRefused) {
  struct Case {
    const char* what;
    float temperature, wavelength;
  };
  const Case cases[] = {
      {"wavelength NaN", 9.0f, std::nanf("")},
      {"wavelength infinite", 9.0f, HUGE_VALF},
      {"sample temperature minus infinity", -HUGE_VALF, 7.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = Fresh_Tool_Folder("ombrel", "nonfinite"), run = Fresh_Tool_Folder("ombrel", "nonfinite_run");
    Write_KL7_Numor(data, 55005, c.temperature, c.wavelength);
    const std::string numor = Read_Text_File(data / "055005");
    EXPECT_NE(Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "55005", "-cod", "g"}), 0);
    const std::string screen = Read_Text_File(run / "screen.txt") + Read_Text_File(run / "ombrel.log");
    EXPECT_NE(screen.find(" A data line of a numor block holds a value that is not a finite number"), std::string::npos)
        << screen;
    EXPECT_FALSE(fs::exists(run / "g_055005.xys"));
    EXPECT_EQ(Read_Text_File(data / "055005"), numor);
  }
}

// A header count below 0 is refused with its line: the block was read as empty, and the pattern
// written with status 0 lost the numor's title (line 7, its text) or its wavelength (line 13).
TEST(OmbrelRun, NumorsWhoseHeaderHoldsANegativeCountAreRefused) {
  for (const int line : {7, 13}) {
    SCOPED_TRACE(line);
    const fs::path data = Fresh_Tool_Folder("ombrel", "negative"), run = Fresh_Tool_Folder("ombrel", "negative_run");
    std::istringstream in(Read_Text_File(Numors / "kl7_055005"));
    std::string numor, text;
    for (int k = 1; std::getline(in, text); ++k) numor += (k == line ? "      -1" + text.substr(8) : text) + "\n";
    std::ofstream(data / "055005") << numor;
    EXPECT_EQ(Run_Program(run, {"-ins", "kl7", "-dir", data.string(), "-num", "55005", "-cod", "g"}), 1);
    const std::string screen = Read_Text_File(run / "screen.txt");
    EXPECT_NE(
        screen.find(" A count line of a numor block announces a negative count (line " + std::to_string(line) + ")"),
        std::string::npos)
        << screen;
    EXPECT_NE(screen.find("No numor was read: no pattern can be written"), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(run / "g_055005.xys"));
    EXPECT_EQ(Read_Text_File(data / "055005"), numor);
  }
}

// A header whose cells and frames ask for a frame array beyond the readers' bound (2^24 cells;
// here about 1e14) is refused before anything is allocated, with the reader's counts message.
TEST(OmbrelRun, NumorsWhoseHeaderAsksForMoreCellsThanAnyFrameHoldsAreRefused) {
  struct Case {
    const char *instrument, *fixture, *name, *frames_from, *frames_to, *cells_from, *cells_to, *message;
  };
  const Case cases[] = {
      {"ka7", "ka7_011001", "011001", "       0       0       0       3       2       0       3",
       "       0       0       0       3       2       0 9999999", "       0       0       0      25",
       "       0       0       0 9999999", " => Message Error: Counts problems in Numor format for KA7 Instrument"},
      {"kc7", "kc7_033003", "033003", "       1       2       3       4       2       6       2",
       "       1       2       3       4       2       6 9999999", "      21      22      23      10",
       "      21      22      23 9999999", " => Message Error: Problem reading Counts in Frame: 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instrument);
    const fs::path data = Fresh_Tool_Folder("ombrel", "cells"), run = Fresh_Tool_Folder("ombrel", "cells_run");
    std::string numor = Read_Text_File(Numors / c.fixture);
    for (const auto& [from, to] : {std::pair{c.frames_from, c.frames_to}, std::pair{c.cells_from, c.cells_to}}) {
      const std::size_t at = numor.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      numor.replace(at, std::strlen(from), to);
    }
    std::ofstream(data / c.name) << numor;
    EXPECT_EQ(Run_Program(run, {"-ins", c.instrument, "-dir", data.string(), "-num", c.name, "-cod", "g"}), 1);
    const std::string screen = Read_Text_File(run / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find("No numor was read: no pattern can be written"), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(run / ("g_" + std::string(c.name) + ".xys")));
    EXPECT_EQ(Read_Text_File(data / c.name), numor);
  }
}

// The page's example on the numors the repository ships (docs/examples/ombrel/).
TEST(Ombrel_Run, ThePagesExampleOnTheShippedNumorsWritesTheirPatterns) {
  const fs::path dir = Fresh_Tool_Folder("ombrel", "page_example");
  const std::string numors = (fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/ombrel").string();
  ASSERT_EQ(Run_Tool(dir, OMBREL_EXE, {"-ins", "kl7", "-dir", numors, "-num", "55005", "55007", "-cod", "garnet"}), 0);
  const std::string screen = Read_Text_File(dir / "screen.txt");
  struct Case {
    int numor;
    const char* temperature;
    const char* strongest;
  };
  for (const Case& c : {Case{55005, "TEMP     9.000", "      41.75000      950.00000"},
                        Case{55006, "TEMP    10.000", "      41.75000      860.00000"},
                        Case{55007, "TEMP    11.000", "      41.75000      770.00000"}}) {
    const std::string name = "garnet_0" + std::to_string(c.numor) + ".xys";
    EXPECT_NE(screen.find(" => Writing file: " + name), std::string::npos) << screen;
    const std::string pattern = Read_Text_File(dir / name);
    EXPECT_NE(pattern.find(c.temperature), std::string::npos) << pattern;
    EXPECT_NE(pattern.find(c.strongest), std::string::npos) << pattern;
    EXPECT_NE(pattern.find("! MONITOR & N POINTS        19.75      64"), std::string::npos) << pattern;
  }
  EXPECT_NE(screen.find(" => Program Ombrel finished normally, look at the file: ombrel.log for details"),
            std::string::npos);
}

// Patterns normalised to a small monitor (-nor) hold intensities and deviations below the last
// decimal of the XY and counts-block fields: each is written with the decimals that give it back,
// so that every point of a numor normalised to 0.0125 is its count normalised to the numor's own
// monitor, scaled by one factor, to a millionth, where the fields' decimals wrote the weak points
// with a digit or two, or 0.
TEST(Ombrel_Run, PatternsNormalisedToASmallMonitorKeepTheirDigits) {
  const fs::path dir = Fresh_Tool_Folder("ombrel", "small_monitor");
  const std::string numors = (fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/ombrel").string();
  // The columns of the data lines that follow the header of each file.
  const auto columns = [](const std::string& text, std::size_t from_line, std::size_t count) {
    std::istringstream in(text);
    std::vector<double> values;
    std::string line;
    for (std::size_t l = 0; std::getline(in, line); ++l) {
      if (l < from_line) continue;
      std::istringstream words(line);
      for (double v; words >> v;) values.push_back(v);
    }
    return values.size() >= count ? values : std::vector<double>{};
  };
  for (const char* format : {"1", "2"}) {
    SCOPED_TRACE(std::string("-fmt ") + format);
    ASSERT_EQ(Run_Tool(dir, OMBREL_EXE,
                       {"-ins", "kl7", "-dir", numors, "-num", "55005", "55005", "-cod", "plain", "-fmt", format}),
              0);
    ASSERT_EQ(Run_Tool(dir, OMBREL_EXE,
                       {"-ins", "kl7", "-dir", numors, "-num", "55005", "55005", "-cod", "small", "-nor", "0.0125",
                        "-fmt", format}),
              0);
    const std::string extension = std::string(format) == "1" ? ".xys" : ".dat";
    const std::string plain = Read_Text_File(dir / ("plain_055005" + extension));
    const std::string small = Read_Text_File(dir / ("small_055005" + extension));
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(small.empty());
    // XY: x, y, sigma per line after nine header lines; counts block: the range, then the 64
    // intensities, after four header lines.
    const bool xy = std::string(format) == "1";
    const std::vector<double> a = columns(plain, xy ? 9 : 4, xy ? 3 * 64 : 3 + 64);
    const std::vector<double> b = columns(small, xy ? 9 : 4, a.size());
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    std::vector<double> ya, yb;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const bool intensity_or_sigma = xy ? i % 3 != 0 : i >= 3;
      if (intensity_or_sigma) ya.push_back(a[i]), yb.push_back(b[i]);
      else EXPECT_DOUBLE_EQ(a[i], b[i]) << i;  // the abscissae
    }
    std::size_t strongest = 0;
    for (std::size_t i = 0; i < ya.size(); ++i)
      if (ya[i] > ya[strongest]) strongest = i;
    const double factor = yb[strongest] / ya[strongest];
    EXPECT_LT(factor, 0.002);
    for (std::size_t i = 0; i < ya.size(); ++i)
      EXPECT_NEAR(yb[i], factor * ya[i], 2e-6 * std::fabs(factor * ya[i])) << i;
  }
}

}  // namespace
