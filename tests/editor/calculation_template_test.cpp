// The simple calculation template without its window: the minimal model of an OK without an
// import, the radiation and resolution-file stores, the refused OKs that leave the model as it
// was, the instrumental profile values a resolution file replaces, and the names of Browse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calculation_template.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "resolution_template.h"

namespace tarnvale::editor {
namespace {

// Runs the template's OK through Store_Simple_Calculation and checks what it leaves in the global
// model, its message and the files. The second argument decides the fate of the model in memory:
// the tests pass true where the loaded cell and atoms must survive, and false for a minimal model
// or a refusal. Resolution files are written first and then named in the controls by bare name.
// Since the model is global, each test or loop round that needs a known state loads or sets it
// before the store.
class Calculation_Template : public testing_support::Editor_Directory {
 protected:
  // Every instrumental slot of phase 1, pattern 1 set to a mark, with a code.
  static void Mark_Instrumental_Values() {
    // Both marks are nonzero, so a slot that was zeroed can be told from one left alone, for the
    // value and the code separately.
    for (const int k : Instrumental_Profile_Slots) {
      PAR(1, k, 1) = 0.5f;
      PCR_Phases[1].PAR_Code(k, 1) = 21.0f;
    }
  }
  // The tail ends the title line and the other lines stay the same, so cases built with it differ
  // only in their title.
  static void Write_TOF_File(const std::string& name, const std::string& title_tail) {
    Write(name, "Bank file " + title_tail + "\nTWOTH 145.0\nD2TOF 7450.5\nSIGMA 1.0 2.0 3.0\n");
  }
};

TEST_F(Calculation_Template, OK_Without_Import_Makes_A_Minimal_Model) {
  // With the title emptied first, the "COMM " checked below can only come from the store.
  PCR.Title.clear();
  std::string message;
  ASSERT_TRUE(Store_Simple_Calculation(Template_Controls{}, false, message)) << message;
  EXPECT_EQ(PCR.Title, "COMM ");
  EXPECT_EQ(PCR.NPATT, 1);
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_TRUE(PCR.Single_Pattern_Form);
  // Untouched controls give the same Job as Radiation 1 in the radiation table below.
  EXPECT_EQ(PCR_Patterns[1].Job, 2);
  EXPECT_EQ(PCR_Patterns[1].Ls2, 4);
  EXPECT_EQ(PCR_Patterns[1].Prf, 3);
  EXPECT_EQ(PCR_Phases[1].Contrib[1], 1);
  EXPECT_TRUE(Editor.New_Model);
}

TEST_F(Calculation_Template, Imported_Model_Reads_Back_After_The_Template) {
  Write("quartz.ins", Read((std::filesystem::path(TARNVALE_TEST_DATA) / "structures" / "quartz_p3221.ins").string()));
  ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/quartz.ins"));
  Write("bank.irf", "Bank file ireso 5\nTWOTH 145.0\nD2TOF 7450.5 -2.5\nSIGMA 1.0 2.0 3.0\n");
  Template_Controls controls;
  controls.Radiation = 3;
  controls.Use_Resolution_File = true;
  controls.Resolution_Name = "bank.irf";
  std::string message;
  ASSERT_TRUE(Store_Simple_Calculation(controls, true, message)) << message;
  // Taken after the store and before the save, so the checks after loading compare the file's
  // round trip and not the import.
  const float a = PCR_Phases[1].Cell_Pattern(1, 1);
  const int nat = PCR_Phases[1].Nat;
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File()) << Reported_Messages.back() << "\n" << Read(Editor.Code_File + ".pcr");
  EXPECT_EQ(PCR_Patterns[1].Job, -3);
  EXPECT_EQ(PCR_Patterns[1].Uni, 1);
  EXPECT_EQ(PCR_Patterns[1].Res, 5);
  EXPECT_EQ(PCR_Patterns[1].Ls2, 4);
  EXPECT_EQ(PCR_Patterns[1].Prf, 3);
  EXPECT_EQ(Resolution_File(1), "bank.irf");
  EXPECT_EQ(PCR_Phases[1].Npr[1], 9);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(1, 1), a);
  EXPECT_EQ(PCR_Phases[1].Nat, nat);
}

TEST_F(Calculation_Template, Radiation_Kinds_Keep_The_Shown_Model) {
  // Radiation 3 is the one that gives a negative Job and Uni 1.
  const struct { int radiation, job, uni; } cases[] = {{1, 2, 0}, {2, 3, 0}, {3, -3, 1}};
  for (const auto& c : cases) {
    // Loaded anew in each round, because the store of the round before has already changed Job and
    // Uni.
    Load_Example("pnma_n");
    const float a = PCR_Phases[1].Cell_Pattern(1, 1);
    const int nat = PCR_Phases[1].Nat;
    Template_Controls controls;
    controls.Radiation = c.radiation;
    std::string message;
    ASSERT_TRUE(Store_Simple_Calculation(controls, true, message)) << message;
    EXPECT_EQ(PCR_Patterns[1].Job, c.job);
    EXPECT_EQ(PCR_Patterns[1].Uni, c.uni);
    EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(1, 1), a);
    EXPECT_EQ(PCR_Phases[1].Nat, nat);
    const Template_View view = Show_Template_Model();
    EXPECT_FLOAT_EQ(static_cast<float>(view.Cell[0]), a);
    // A differing count stops the test here, before the first atom is indexed.
    ASSERT_EQ(static_cast<int>(view.Atoms.size()), nat);
    // The view counts atoms from 0 and the model from 1, and the view's name holds at most six
    // characters.
    EXPECT_EQ(view.Atoms[0].Name, PCR_Atoms[1].Atom.substr(0, 6));
  }
}

TEST_F(Calculation_Template, Refused_OK_Leaves_The_Model_As_It_Was) {
  Load_Example("pnma_n");
  // The count line announces 3 points but a single row follows.
  Write("broken.irf", "Table ireso 4\n! points\n   3\n 10.0 0.1 0.1\n");  // a table cut short
  // A lookup table cut short: the refinement's reader stops there, the editor must not.
  Write("cut.irf", "Bank ireso 6\nTWOTH 145.0\nD2TOF 7450.5\nLIST_SIG_GAM_ALF_BET 3\n 1.0 0.1 0.1 0.1 0.1\n");
  // Read once for all four cases: the example is not reloaded between them, so each refusal must
  // leave these values intact for the next.
  const int job = PCR_Patterns[1].Job, ls2 = PCR_Patterns[1].Ls2, prf = PCR_Patterns[1].Prf;
  const std::string title = PCR.Title;
  const struct {
    const char* name;
    const char* message;
  } cases[] = {{"  ", "Instrumental Resolution File is neccesary..."},
               {"missing.irf", "Instrumental Resolution File not found: missing.irf"},
               {"broken.irf", "Error reading the Instrumental Resolution File"},
               {"cut.irf", "Error reading the Instrumental Resolution File: => Error reading the LOOKUP table"}};
  for (const auto& c : cases) {
    Template_Controls controls;
    controls.Radiation = 3;
    controls.Use_Resolution_File = true;
    controls.Resolution_Name = c.name;
    // Reset in each round, since a store without an import that succeeds sets this flag, and a
    // refused one must not.
    Editor.New_Model = false;
    std::string message;
    EXPECT_FALSE(Store_Simple_Calculation(controls, false, message)) << c.name;
    // Only the start is compared, so the message may carry further detail after the expected text.
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << c.name;
    EXPECT_EQ(PCR_Patterns[1].Job, job) << c.name;
    EXPECT_EQ(PCR_Patterns[1].Ls2, ls2);
    EXPECT_EQ(PCR_Patterns[1].Prf, prf);
    EXPECT_EQ(PCR.Title, title);
    EXPECT_FALSE(Editor.New_Model);
    EXPECT_TRUE(Resolution_File(1).empty());
  }
}

TEST_F(Calculation_Template, Resolution_File_Kind_Sets_Profile_And_Zeroes_Instrumental_Values) {
  const struct {
    const char* title_tail;
    // An npr of -1 means the phase keeps the profile number it was loaded with. The upper-case
    // word and the title with a second number both give Res 0, yet the OK still succeeds.
    int res, npr;
  } cases[] = {{"ireso 6", 6, 10}, {"ireso 5", 5, 9}, {"IRESO 6", 0, -1}, {"ireso 5 7", 0, -1}};
  for (const auto& c : cases) {
    Load_Example("pnma_n");
    Mark_Instrumental_Values();
    PAR(1, 1, 1) = 2.0f;  // the scale is no instrumental value
    const int npr = PCR_Phases[1].Npr[1];
    Write_TOF_File("bank.irf", c.title_tail);
    Template_Controls controls;
    controls.Radiation = 3;
    controls.Use_Resolution_File = true;
    // The leading blank is deliberate: the stored name checked below has none.
    controls.Resolution_Name = " bank.irf";
    std::string message;
    ASSERT_TRUE(Store_Simple_Calculation(controls, true, message)) << message;
    EXPECT_EQ(Resolution_File(1), "bank.irf");
    EXPECT_EQ(PCR_Patterns[1].Res, c.res) << c.title_tail;
    EXPECT_EQ(PCR_Phases[1].Npr[1], c.npr < 0 ? npr : c.npr) << c.title_tail;
    for (const int k : Instrumental_Profile_Slots) {
      // "ireso 6" gives Res 6 and every slot drops from 0.5 to 0, while "IRESO 6" gives Res 0 and
      // the slots keep 0.5.
      EXPECT_FLOAT_EQ(PAR(1, k, 1), c.res != 0 ? 0.0f : 0.5f) << c.title_tail << " slot " << k;
      EXPECT_FLOAT_EQ(PCR_Phases[1].PAR_Code(k, 1), 21.0f) << "codes stay";
    }
    EXPECT_FLOAT_EQ(PAR(1, 1, 1), 2.0f);
  }
}

TEST(Calculation_Template_Names, Browse_Names) {
  EXPECT_EQ(Template_Resolution_Name("/data/inst"), "/data/inst.irf");
  // The dot in the directory name must not pass for an extension, or ".irf" would not be added.
  EXPECT_EQ(Template_Resolution_Name("/data.v2/inst"), "/data.v2/inst.irf");
  EXPECT_EQ(Template_Resolution_Name("/data/inst.irf"), "/data/inst.irf");
  EXPECT_EQ(IRF_Name_From_Chosen("/data/inst.irf"), "/data/inst");
  // Here too the dot belongs to the directory, so nothing is cut from the name.
  EXPECT_EQ(IRF_Name_From_Chosen("/data.v2/inst"), "/data.v2/inst");
  EXPECT_EQ(IRF_Name_From_Chosen(""), "");
}

}  // namespace
}  // namespace tarnvale::editor
