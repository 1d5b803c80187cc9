// The profile data page without its window: the data name and default extension, formats,
// radiation and the anode table, the scattering variable and its labels, the peak shape, and an
// OK that stores nothing when a value is refused and keeps unchanged texts at the model's values.
#include <gtest/gtest.h>

#include <string>

#include "anode_table.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "profile_data.h"

namespace tarnvale::editor {
namespace {

class Profile_Data : public testing_support::Editor_Directory {
 protected:
  Profile_Data() { example_data_ = {{"pnma_x.dat", "pnma_n.dat"}, {}}; }
};

TEST_F(Profile_Data, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_n", "pnma_x", "pnma_xn", "mix_x", "rigid_n", "fr_fe", "sa_mag"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    for (int p = 1; p <= PCR.NPATT; ++p) {
      std::string message;
      ASSERT_TRUE(Store_Profile_Data(p, Fill_Profile_Data(p), message)) << example << ": " << message;
    }
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Profile_Data, Names_Extensions_And_Formats) {
  Load_Example("pnma_xn");
  Profile_Controls c = Fill_Profile_Data(2);
  EXPECT_EQ(c.Title, "Profile Data Information: Pattern 2 ");
  EXPECT_EQ(c.Data_Name, "pnma_n.dat");
  c.Data_Name = "/data.v1/run.two.xrdml_long";
  c.Format = 14;  // X,Y,SIGMA
  std::string message;
  ASSERT_TRUE(Store_Profile_Data(2, c, message)) << message;
  EXPECT_EQ(Data_File(2), "/data.v1/run.two");
  EXPECT_EQ(Data_Ext(2), ".xrdml");
  EXPECT_EQ(PCR_Patterns[2].Ins, 10);
  // The default extension follows the files beside the control file.
  Editor.Code_File = "probe";
  EXPECT_EQ(Default_Data_Extension(), "");
  Write("probe.csv", "1 2\n");
  EXPECT_EQ(Default_Data_Extension(), ".csv");
  EXPECT_EQ(Profile_Data_Name("/d.v1/scan"), "/d.v1/scan.csv");
  Write("probe.dat", "1 2\n");
  EXPECT_EQ(Profile_Data_Name("scan"), "scan.dat");
  EXPECT_EQ(Profile_Data_Name("scan.xy"), "scan.xy");
}

TEST_F(Profile_Data, Anodes_Variables_And_Peak_Shapes) {
  Load_Example("pnma_x");
  PCR_Patterns[1].Lambda1 = 1.54056f;
  Profile_Controls c = Fill_Profile_Data(1);
  EXPECT_EQ(c.Anode, 4);  // Cu
  EXPECT_TRUE(c.Wavelengths_Enabled);
  c.Anode = 5;  // Mo
  Profile_Rules(1, c, 1207);
  EXPECT_EQ(c.Lambda1, "0.709320");
  EXPECT_EQ(c.Ratio, "0.5000");
  std::string message;
  ASSERT_TRUE(Store_Profile_Data(1, c, message)) << message;
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, 0.70932f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda2, 0.7136f);
  c.Anode = 1;
  Profile_Rules(1, c, 1207);
  EXPECT_EQ(c.Lambda1, "0.709320");
  // Time of flight: the labels change, the wavelengths are left alone.
  c.Variable = 2;
  Profile_Rules(1, c, 1163);
  EXPECT_EQ(c.Label_Min, "TOF_min:");
  EXPECT_FALSE(c.Wavelengths_Enabled);
  EXPECT_FALSE(c.PSD_Enabled);
  c.Lambda1 = "9";
  c.Thmax = "20000";
  ASSERT_TRUE(Store_Profile_Data(1, c, message)) << message;
  EXPECT_EQ(PCR_Patterns[1].Uni, 1);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, 0.70932f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Thmax, 20000.0f);
  // Peak shapes: the Ikeda-Carpenter item is stored as 13, the numerical profile enables the
  // choice of its shape file.
  for (const auto& [item, npr] : {std::pair{14, 13}, {10, 7}, {2, 0}, {5, 8}}) {
    c = Fill_Profile_Data(1);
    c.Peak_Shape = item;
    Profile_Rules(1, c, 1107);
    EXPECT_EQ(c.Shp_Enabled, item == 5);
    ASSERT_TRUE(Store_Profile_Data(1, c, message));
    EXPECT_EQ(PCR_Patterns[1].Npr, npr);
    EXPECT_EQ(Fill_Profile_Data(1).Peak_Shape, item);
  }
  EXPECT_EQ(Fill_Profile_Data(1).Shp, 2);  // no pnma_x.shp: Global.SHP
}

TEST_F(Profile_Data, Refused_Values_Store_Nothing) {
  Load_Example("pnma_x");
  const float l1 = PCR_Patterns[1].Lambda1, thmin = PCR_Patterns[1].Thmin;
  const struct {
    const char* what;
    void (*spoil)(Profile_Controls&);
  } cases[] = {{"lambda over 50", [](Profile_Controls& c) { c.Lambda1 = "51"; }},
               {"ratio over 10", [](Profile_Controls& c) { c.Ratio = "11"; }},
               {"range over 360", [](Profile_Controls& c) { c.Thmax = "400"; }},
               {"no number", [](Profile_Controls& c) { c.Step = "fine"; }}};
  for (const auto& k : cases) {
    Profile_Controls c = Fill_Profile_Data(1);
    c.Thmin = "5.0";
    c.Data_Name = "other.dat";
    k.spoil(c);
    std::string message;
    EXPECT_FALSE(Store_Profile_Data(1, c, message)) << k.what;
    EXPECT_EQ(message, "Input values are incorrect");
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, l1) << k.what;
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Thmin, thmin) << k.what;
    EXPECT_NE(Data_File(1), "other") << k.what;
  }
  EXPECT_EQ(Anode_Wavelength_Table[2].Symbol, std::string("CU"));
}

}  // namespace
}  // namespace tarnvale::editor
