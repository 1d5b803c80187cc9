// The diffraction geometry and resolution page without its window: what it shows, the geometry
// stored as soon as it is chosen, the refused OKs that leave the model as it was, and, for a
// model made in the editor, the resolution file read and every phase's instrumental profile
// values zeroed (values only, codes kept).
#include <gtest/gtest.h>

#include <string>

#include "calculation_template.h"
#include "data/resolution_file.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "geometry_page.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "resolution_template.h"

namespace tarnvale::editor {
namespace {

class Geometry_Page : public testing_support::Editor_Directory {
 protected:
  Geometry_Page() { example_data_ = {{"pnma_x.dat", "pnma_n.dat"}, {}}; }
};

TEST_F(Geometry_Page, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_n", "pnma_x", "pnma_xn", "mix_x", "rigid_n", "fr_fe"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    for (int p = 1; p <= PCR.NPATT; ++p) {
      std::string message;
      ASSERT_TRUE(Store_Pattern_Geometry(p, Fill_Pattern_Geometry(p), message)) << example << ": " << message;
    }
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Geometry_Page, Shown_Values_Rules_And_Refusals) {
  Load_Example("pnma_x");
  PCR_Patterns[1].Ilo = 0;
  PCR_Patterns[1].Rpolarz = 0.25f;
  Geometry_Controls c = Fill_Pattern_Geometry(1);
  EXPECT_EQ(c.Title, "Pattern Diffraction Geometry Information: Pattern 1 ");
  EXPECT_EQ(c.Geometry, 1);
  EXPECT_EQ(c.Resolution, 1);
  EXPECT_FALSE(c.Name_Enabled);
  EXPECT_FALSE(c.Tof_Kind5_Enabled);
  EXPECT_FALSE(c.Rpolarz_Enabled);
  EXPECT_TRUE(c.Sent0_Enabled);
  EXPECT_FALSE(c.Absorption_Enabled);
  // Choosing the synchrotron geometry stores Ilo at once and relabels the polarisation field.
  c.Geometry = 5;
  Geometry_Rules(1, c, 1114);
  EXPECT_EQ(PCR_Patterns[1].Ilo, 3);
  EXPECT_EQ(c.Label_1184, Label_Synchrotron);
  c.Geometry = 1;
  Geometry_Rules(1, c, 1114);
  // A resolution kind without a name is refused, nothing stored.
  c.Resolution = 3;
  Geometry_Rules(1, c, 20001);
  EXPECT_TRUE(c.Name_Enabled);
  c.AsyLim = "45";
  std::string message;
  EXPECT_FALSE(Store_Pattern_Geometry(1, c, message));
  EXPECT_EQ(message, "Filename for IRF is neccessary");
  EXPECT_EQ(PCR_Patterns[1].Res, 0);
  EXPECT_NE(PCR_Patterns[1].AsyLim, 45.0f);
  c.Irf_Name = "inst.irf";
  c.Sent0 = "400";
  EXPECT_FALSE(Store_Pattern_Geometry(1, c, message));
  EXPECT_EQ(message, "Input values are incorrect");
  EXPECT_EQ(PCR_Patterns[1].Res, 0);
  c.Sent0 = "0.0";
  // A model read from disk stores the name and kind only.
  ASSERT_TRUE(Store_Pattern_Geometry(1, c, message)) << message;
  EXPECT_EQ(PCR_Patterns[1].Res, 2);
  EXPECT_EQ(Resolution_File(1), "inst.irf");
  EXPECT_FLOAT_EQ(PCR_Patterns[1].AsyLim, 45.0f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Rpolarz, 0.25f);  // not shown for Ilo 0, kept
  EXPECT_EQ(Geometry_Resolution_Name("/a.b/inst"), "/a.b/inst.irf");
}

TEST_F(Geometry_Page, Time_Of_Flight_Kinds_Follow_The_Peak_Shape) {
  Load_Example("pnma_x");
  PCR_Patterns[1].Uni = 1;
  PCR_Patterns[1].Iabscor = 2;
  for (const auto& [npr, five, six] : {std::tuple{9, true, false}, {10, false, true}, {5, true, true}}) {
    PCR_Patterns[1].Npr = npr;
    const Geometry_Controls c = Fill_Pattern_Geometry(1);
    EXPECT_EQ(c.Tof_Kind5_Enabled, five) << npr;
    EXPECT_EQ(c.Tof_Kind6_Enabled, six) << npr;
    EXPECT_EQ(c.Absorption, 3);
    EXPECT_FALSE(c.Sent0_Enabled);
  }
}

TEST_F(Geometry_Page, New_Model_Reads_The_File_And_Zeroes_Instrumental_Values) {
  Load_Example("pnma_x");
  PCR.Nph = 2;
  for (int ph = 1; ph <= 2; ++ph) {
    for (const int k : Instrumental_Profile_Slots) {
      PAR(ph, k, 1) = 0.5f;
      PCR_Phases[ph].PAR_Code(k, 1) = 31.0f;
    }
  }
  PAR(1, 1, 1) = 2.0f;
  IRF_Template_Type t;
  t.Title = "Diffractometer";
  t.Kind = 2;
  t.Uvw_Lines = 1;
  t.Uvw[0] = {0.01, -0.02, 0.03, 0.0, 0.05, 0.0};
  std::string message;
  ASSERT_TRUE(Write_IRF_Template("inst", t, message)) << message;
  for (const bool new_model : {false, true}) {
    Editor.New_Model = new_model;
    Geometry_Controls c = Fill_Pattern_Geometry(1);
    c.Resolution = 4;  // 1296: kind 3
    c.Irf_Name = "inst.irf";
    ASSERT_TRUE(Store_Pattern_Geometry(1, c, message)) << message;
    EXPECT_TRUE(message.empty()) << message;
    EXPECT_EQ(PCR_Patterns[1].Res, 3);
    for (int ph = 1; ph <= 2; ++ph)
      for (const int k : Instrumental_Profile_Slots) {
        EXPECT_FLOAT_EQ(PAR(ph, k, 1), new_model ? 0.0f : 0.5f) << ph << " " << k;
        EXPECT_FLOAT_EQ(PCR_Phases[ph].PAR_Code(k, 1), 31.0f);
      }
    EXPECT_FLOAT_EQ(PAR(1, 1, 1), 2.0f);
  }
  EXPECT_FLOAT_EQ(IRF[1].U[1], 0.01f);
  EXPECT_FLOAT_EQ(IRF[1].W[1], 0.03f);
}

}  // namespace
}  // namespace tarnvale::editor
