// The template's resolution files: each kind written, read back by the template's reader and by
// the refinement's reader, the title's kind, refused contents and values too wide for a field.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "data/resolution_file.h"
#include "editor_fixture.h"
#include "model/pcr_model.h"
#include "resolution_template.h"
#include "base/shell_state.h"

namespace tarnvale::editor {
namespace {

// Files are written by the template and then read by two independent readers, the template's own
// and the refinement's. The second one fills the shared PCR_Patterns and IRF, which the tests
// inspect after Refinement_Read.
class Resolution_Template : public testing_support::Editor_Directory {
 protected:
  // Reads name.irf through the refinement's reader as pattern 1 of the given kind and job.
  [[nodiscard]] static Step_Status Refinement_Read(const std::string& name, int kind, int job, int uni = 0) {
    // Patterns and resolution data are cleared first, so that a value left by an earlier reading
    // in a loop cannot satisfy a check.
    for (auto& p : PCR_Patterns) p = PCR_Pattern_Type{};
    IRF[1] = IRF_Type{};
    PCR.NPATT = 1;
    // Kind, job and unit are set before the reading, because the reader works on the pattern as it
    // finds it and may change it: a job of 0 becomes 2 after a JOBT XRC line.
    PCR_Patterns[1].Res = kind;
    PCR_Patterns[1].Job = job;
    PCR_Patterns[1].Uni = uni;
    Resolution_File(1) = name + ".irf";
    Resolution_Reader.Keep_Open = false;
    // The shared error state is cleared so that a message printed by a failing test belongs to
    // this reading.
    Run_Error = false;
    Run_Error_Message.clear();
    return Read_Resolution_File(1);
  }
};

// Each group of values goes with its own flag (Prof, Wave, Geom and so on), and Uvw_Lines tells
// how many rows of Uvw are in use. The numbers differ from one another so that a value read into
// the wrong place shows up.
IRF_Template_Type Constant_Wavelength(int kind) {
  IRF_Template_Type v;
  v.Title = "D2B instrument";
  v.Kind = kind;
  v.Jobt = true;
  v.Instrument = 2;  // XRC
  v.Prof = true;
  v.Npr = 5;
  v.Shape = {0.5, 0.01, 0.02};
  v.Wave = true;
  v.Wavelengths = {1.5406, 1.5444, 0.5};
  v.Geom = true;
  v.Geometry = 6;  // TRMF
  v.Geometry_Value = 0.25;
  v.Thrg = true;
  v.Range = {10.0, 0.05, 150.0};
  v.Cthm = true;
  v.Cthm_Value = 0.8;
  v.Asym = true;
  v.Asym_Values = {0.02, 0.03};
  v.Uvw_Lines = 2;
  v.Uvw = {{{0.01, -0.02, 0.03, 0.04, 0.05, 0.0}, {0.11, -0.12, 0.13, 0.14, 0.15, 0.0}}};
  return v;
}

TEST_F(Resolution_Template, Constant_Wavelength_Kinds_Read_Back_Everywhere) {
  for (const int kind : {-1, 1, 2, 3}) {
    const IRF_Template_Type v = Constant_Wavelength(kind);
    std::string message;
    ASSERT_TRUE(Write_IRF_Template("cw", v, message)) << message;
    const std::string text = Read("cw.irf");
    // The kind is appended to the title in four columns: kind 1 gives "D2B instrument ireso    1"
    // and kind -1 ends in "  -1".
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "D2B instrument ireso " + std::string(kind < 0 ? "  -1" : "   " + std::to_string(kind)));
    EXPECT_NE(text.find("\nJOBT XRC\n"), std::string::npos);
    EXPECT_NE(text.find("\nPROF      5         0.5000      0.0100      0.0200\n"), std::string::npos) << text;
    EXPECT_EQ(Get_IRESO_From_File("cw.irf"), kind);

    IRF_Template_Type r;
    ASSERT_TRUE(Read_IRF_Template("cw", kind, r, message)) << message;
    // The title comes back as the whole first line, the appended kind included, and not as the
    // text that was put in.
    EXPECT_EQ(r.Title, text.substr(0, text.find('\n')));
    EXPECT_EQ(r.Instrument, 2);
    EXPECT_EQ(r.Npr, 5);
    EXPECT_EQ(r.Geometry, 6);
    EXPECT_DOUBLE_EQ(r.Geometry_Value, 0.25);
    EXPECT_DOUBLE_EQ(r.Range[2], 150.0);
    EXPECT_DOUBLE_EQ(r.Cthm_Value, 0.8);
    EXPECT_DOUBLE_EQ(r.Asym_Values[1], 0.03);
    ASSERT_EQ(r.Uvw_Lines, 2);
    EXPECT_DOUBLE_EQ(r.Uvw[1][0], 0.11);

    ASSERT_EQ(Refinement_Read("cw", kind, 0), Step_Status::Done) << Run_Error_Message;
    EXPECT_EQ(PCR_Patterns[1].Job, 2) << "JOBT XRC makes a pattern calculation";
    // The template counts from 0 and the refinement's arrays from 1: Wavelengths[1] becomes
    // Lambda2, and Uvw[1][0] becomes U[2]. The geometry value ends in PSD and the third number of
    // the range in Thmax.
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda2, 1.5444f);
    EXPECT_FLOAT_EQ(PCR_Patterns[1].PSD, 0.25f);
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Thmax, 150.0f);
    EXPECT_FLOAT_EQ(IRF[1].U[2], 0.11f);
    EXPECT_FLOAT_EQ(IRF[1].V[1], -0.02f);
  }
}

// Values with more decimals than their fields show read back, through the template's reader and
// the refinement's, to a millionth of themselves, and the file saved again from the template read
// back is the same: a wavelength of 1.540598 was written 1.5406, a U of 0.001234 0.00123, a step of
// 0.00125 0.0013 and a negative V of -0.0000125 0.00000.
TEST_F(Resolution_Template, Values_With_More_Decimals_Than_Their_Fields_Save_Unchanged) {
  IRF_Template_Type v = Constant_Wavelength(1);
  v.Wavelengths = {1.540598, 1.544390, 0.4975};
  v.Range = {10.0, 0.00125, 150.0};
  // The rows pair very small numbers with a large one, so that both too few decimals and too
  // narrow a field would be noticed.
  v.Uvw = {{{0.001234, -0.0000125, 0.03, 0.04, 0.05, 0.0}, {0.11, -0.12, 123456.789, 0.14, 0.15, 0.0}}};
  std::string message;
  ASSERT_TRUE(Write_IRF_Template("fine", v, message)) << message;
  const std::string first = Read("fine.irf");
  IRF_Template_Type r;
  ASSERT_TRUE(Read_IRF_Template("fine", 1, r, message)) << message;
  // The tolerance is relative: for 0.001234 it is about 1.2e-9, far below what a fixed number of
  // five decimals could keep.
  const auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1.0e-6 * std::fabs(want)) << want; };
  for (int i = 0; i < 3; ++i) near(r.Wavelengths[i], v.Wavelengths[i]);
  near(r.Range[1], 0.00125);
  near(r.Uvw[0][0], 0.001234);
  near(r.Uvw[0][1], -0.0000125);
  near(r.Uvw[1][2], 123456.789);
  // What was read is written over the same file, hence the copy of the first text. Its title
  // already carries the ireso word, so an equal file also shows that the word is not appended
  // twice.
  ASSERT_TRUE(Write_IRF_Template("fine", r, message)) << message;
  EXPECT_EQ(Read("fine.irf"), first);
  ASSERT_EQ(Refinement_Read("fine", 1, 0), Step_Status::Done) << Run_Error_Message;
  EXPECT_NEAR(PCR_Patterns[1].Lambda1, 1.540598f, 1.0e-6f * 1.540598f);
  EXPECT_NEAR(IRF[1].U[1], 0.001234f, 1.0e-6f * 0.001234f);
}

TEST_F(Resolution_Template, Table_Kind_Reads_Past_Its_Heading_Comment) {
  IRF_Template_Type v;
  v.Title = "table";
  v.Kind = 4;
  // A point is a position followed by two widths. They arrive in Tab_X, Tab_G and Tab_L counted
  // from 1, so the 0.2 of the second point is Tab_G[2].
  v.Points = {{10.0, 0.1, 0.01}, {60.0, 0.2, 0.02}, {120.0, 0.35, 0.04}};
  std::string message;
  ASSERT_TRUE(Write_IRF_Template("tab", v, message)) << message;
  IRF_Template_Type r;
  ASSERT_TRUE(Read_IRF_Template("tab", 4, r, message)) << message;
  ASSERT_EQ(r.Points.size(), 3u);
  EXPECT_DOUBLE_EQ(r.Points[2][1], 0.35);
  ASSERT_EQ(Refinement_Read("tab", 4, 0), Step_Status::Done) << Run_Error_Message;
  ASSERT_EQ(IRF[1].N_Table, 3);
  EXPECT_FLOAT_EQ(IRF[1].Tab_X[3], 120.0f);
  EXPECT_FLOAT_EQ(IRF[1].Tab_G[2], 0.2f);
  EXPECT_FLOAT_EQ(IRF[1].Tab_L[3], 0.04f);
}

TEST_F(Resolution_Template, Time_Of_Flight_Kinds) {
  for (const int kind : {5, 6}) {
    IRF_Template_Type v;
    v.Title = "bank ireso 9 given";  // a title with the word is kept as it is
    v.Kind = kind;
    v.Jobt = true;
    v.Instrument = 5;
    v.Twoth = true;
    v.Twoth_Value = 145.0;
    v.Tofrg = true;
    v.Range = {1000.0, 5.0, 20000.0};
    v.D2tof = true;
    v.Dtt = {7476.9, -2.5};
    v.Sigma = true;
    v.Sigma_Values = {10.0, 20.0, 0.0};
    v.Gamma = true;
    v.Gamma_Values = {0.0, 1.5, 0.0};
    v.Alfbe = true;
    v.Alfbe_Values = {0.0, 0.03, 0.2, 0.01};
    std::string message;
    ASSERT_TRUE(Write_IRF_Template("tof", v, message)) << message;
    // The 19 characters are the 18 of the title and the line end, which proves that no second
    // ireso was added. The 9 in the title does not match the kind, so the readers must take the
    // kind from their caller.
    EXPECT_EQ(Read("tof.irf").substr(0, 19), "bank ireso 9 given\n");
    IRF_Template_Type r;
    ASSERT_TRUE(Read_IRF_Template("tof", kind, r, message)) << message;
    EXPECT_EQ(r.Instrument, 5);
    EXPECT_DOUBLE_EQ(r.Dtt[0], 7476.9);
    // The second D2TOF value survives for kind 5 only; for kind 6 it reads back as 0 although -2.5
    // was given.
    EXPECT_DOUBLE_EQ(r.Dtt[1], kind == 5 ? -2.5 : 0.0);
    EXPECT_DOUBLE_EQ(r.Sigma_Values[1], 20.0);
    // Job -1 and unit 1 describe a time-of-flight pattern, which these kinds need.
    ASSERT_EQ(Refinement_Read("tof", kind, -1, 1), Step_Status::Done) << Run_Error_Message;
    EXPECT_FLOAT_EQ(IRF[1].Dtt1_i, 7476.9f);
    EXPECT_FLOAT_EQ(IRF[1].Sig1_i, 20.0f);
    EXPECT_FLOAT_EQ(IRF[1].Beta0_i, 0.03f);
    EXPECT_FLOAT_EQ(IRF[1].TwoThetaBank, 145.0f);
  }
}

TEST_F(Resolution_Template, Refused_Contents_Write_Or_Read_Nothing) {
  IRF_Template_Type v = Constant_Wavelength(1);
  v.Instrument = 5;  // time of flight on a constant-wavelength kind
  std::string message;
  EXPECT_FALSE(Write_IRF_Template("no", v, message));
  EXPECT_EQ(message, "JOBT and IRESO are incompatibles!");
  // The check comes before the file is created, so a refusal leaves no empty or partial file
  // behind.
  EXPECT_FALSE(std::filesystem::exists("no.irf"));

  struct Case {
    std::string text;
    bool ok;
  };
  std::string many = "t\n61\n";
  for (int i = 0; i < 61; ++i) many += std::to_string(i) + " 0.1 0.01\n";
  // The contents are read as kind 1. Three rows of six numbers are refused where two are accepted
  // in the tests above, while keywords in lower case, in another order and under a title without a
  // kind are fine.
  const std::vector<Case> cases = {
      {many, false},
      {"t\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n", false},
      {"t\nprof 7 1 2 3\njobt neut\n", true},
      {"", false},
  };
  for (const Case& c : cases) {
    Write("in.irf", c.text);
    IRF_Template_Type r;
    EXPECT_EQ(Read_IRF_Template("in", 1, r, message), c.ok) << c.text.substr(0, 30);
    // An empty file has no title line to read and gives the general reading error; the wording is
    // checked for this case alone.
    if (c.text.empty()) {
      EXPECT_EQ(message, "Error reading IRF File! ");
    }
  }
}

TEST_F(Resolution_Template, Long_Titles_And_Wide_Values_Stay_Readable) {
  IRF_Template_Type v = Constant_Wavelength(1);
  // The title line is limited to 150 characters with the kind kept: " ireso    1" takes 11 of
  // them, so at most 139 of the 160 letters remain. Cutting after appending would lose the kind.
  v.Title = std::string(160, 'T');
  // With four decimals this wavelength needs 14 characters, more than the 12 of its field. It must
  // be written wider and not as a row of asterisks, the usual Fortran mark of an overflow.
  v.Wavelengths = {123456789.0, 1.5, 0.5};
  std::string message;
  ASSERT_TRUE(Write_IRF_Template("wide", v, message));
  const std::string text = Read("wide.irf");
  const std::string title = text.substr(0, text.find('\n'));
  EXPECT_EQ(title.size(), 150u);
  EXPECT_EQ(IRESO_Of_Title(title), 1);
  EXPECT_EQ(text.find('*'), std::string::npos);
  IRF_Template_Type r;
  ASSERT_TRUE(Read_IRF_Template("wide", 1, r, message));
  EXPECT_DOUBLE_EQ(r.Wavelengths[0], 123456789.0);
  EXPECT_DOUBLE_EQ(r.Wavelengths[1], 1.5);
}

// Values that fill their fields exactly (twelve, fourteen or fifteen characters with the sign)
// keep a blank before them, so that every value of a line reads back on its own.
TEST_F(Resolution_Template, Values_That_Fill_Their_Fields_Read_Back_Apart) {
  // A case fills one group of values with set and collects it again with get, so that a single
  // loop can compare groups of different types and lengths.
  struct Case {
    const char* what;
    int kind;
    std::function<void(IRF_Template_Type&)> set;
    std::function<std::vector<double>(const IRF_Template_Type&)> get;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {"WAVE F12.4",
       1,
       [](IRF_Template_Type& v) {
         v.Wave = true;
         // Both 1234567.1234 and -123456.1234 are exactly 12 characters long. Written without a
         // blank between them they would run together and could not be split again.
         v.Wavelengths = {1234567.1234, -123456.1234, 1234567.1234};
       },
       [](const IRF_Template_Type& r) { return std::vector<double>(r.Wavelengths.begin(), r.Wavelengths.end()); },
       {1234567.1234, -123456.1234, 1234567.1234}},
      {"ASYM F12.4",
       1,
       [](IRF_Template_Type& v) {
         v.Asym = true;
         v.Asym_Values = {-123456.1234, 9999999.9999};
       },
       [](const IRF_Template_Type& r) { return std::vector<double>(r.Asym_Values.begin(), r.Asym_Values.end()); },
       {-123456.1234, 9999999.9999}},
      {"UVW F12.5",
       1,
       [](IRF_Template_Type& v) {
         v.Uvw_Lines = 1;
         // Only the first two numbers fill their 12 characters; the rest complete the row and are
         // not compared.
         v.Uvw[0] = {123456.12345, -12345.12345, 1.0, 2.0, 3.0, 4.0};
       },
       [](const IRF_Template_Type& r) { return std::vector<double>(r.Uvw[0].begin(), r.Uvw[0].begin() + 2); },
       {123456.12345, -12345.12345}},
      {"SIGMA F14.5",
       5,
       [](IRF_Template_Type& v) {
         v.Sigma = true;
         // The first two values take 14 characters each, the second one with its sign.
         v.Sigma_Values = {12345678.12345, -1234567.12345, 1.0};
       },
       [](const IRF_Template_Type& r) { return std::vector<double>(r.Sigma_Values.begin(), r.Sigma_Values.end()); },
       {12345678.12345, -1234567.12345, 1.0}},
      {"table F15.4 F15.6",
       4,
       [](IRF_Template_Type& v) {
         // All three columns are full at 15 characters: ten digits with four decimals, then eight
         // with six, then a sign and seven with six.
         v.Points = {{1234567890.1234, 12345678.123456, -1234567.123456}};
       },
       [](const IRF_Template_Type& r) {
         // An empty table gives an empty list, which fails the size check with the file's text
         // instead of reading a point that is not there.
         return r.Points.empty() ? std::vector<double>{} : std::vector<double>(r.Points[0].begin(), r.Points[0].end());
       },
       {1234567890.1234, 12345678.123456, -1234567.123456}},
  };
  for (const Case& c : cases) {
    IRF_Template_Type v;
    v.Title = "full fields";
    v.Kind = c.kind;
    c.set(v);
    std::string message;
    ASSERT_TRUE(Write_IRF_Template("full", v, message)) << c.what << ": " << message;
    IRF_Template_Type r;
    ASSERT_TRUE(Read_IRF_Template("full", c.kind, r, message)) << c.what << ": " << message;
    const std::vector<double> got = c.get(r);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what << "\n" << Read("full.irf");
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.expected[i], 1e-6) << c.what << "\n" << Read("full.irf");
  }
}

TEST_F(Resolution_Template, Kind_Of_A_Title) {
  struct Case {
    std::string title;
    int kind;
  };
  // The number has to follow a lower-case ireso. Text after it is allowed, a second number is not,
  // and a title that yields no usable kind gives 0, as does 1e30, which is no integer of a
  // sensible size.
  const std::vector<Case> cases = {
      {"D2B ireso    5", 5}, {"x ireso -1 text", -1}, {"x ireso 5 6", 0},
      {"x IRESO 5", 0},      {"no word", 0},          {"x ireso 1e30", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IRESO_Of_Title(c.title), c.kind) << c.title;
  // A file that does not exist also gives 0, the same answer as a title without a kind, so callers
  // cannot tell the two apart by this value.
  EXPECT_EQ(Get_IRESO_From_File("missing.irf"), 0);
}

}  // namespace
}  // namespace tarnvale::editor
