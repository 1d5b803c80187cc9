// The microstructure page (198) and the profile parameters page (200) opened from the
// Refinement Information dialog and driven by scripted kit events: on shipped control files
// (constant wavelength, energy and time of flight) and on files written by the control-file
// writer from them with the other size-strain formulations, strain and size models, profile
// functions and preferred-orientation models, OK without an edit keeps the model bit for bit
// and the saved file; another Laue class, boxes ticked over code 0 and over 31.5, Refine All
// and Fix All on the FWHM tab, new rules and a new cell change exactly their fields, which the
// reader takes back from the saved file. Pictures of every tab are kept in morvo_pictures/.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../common/temp_path.h"
#include "morvo_fixture.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "grids.h"
#include "kit_types.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "profile_parameters_page.h"
#include "refinement_dialog.h"
#include "size_strain_page.h"
#include "system/units.h"
#include "testing.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/size_strain_profile_windows.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

constexpr int Blue = 65536 * 255, Black = 0;
constexpr int Phase_Tabs = 1093;

// The fields the two pages show, by name, as bit patterns.
using Snapshot = std::map<std::string, std::uint32_t>;

std::uint32_t Bits(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

Snapshot Take_Snapshot() {
  Snapshot s;
  for (int ph = 1; ph <= PCR.Nph; ++ph) {
    const PCR_Phase_Type& f = PCR_Phases[ph];
    const std::string h = "ph" + std::to_string(ph) + ".";
    s[h + "Str"] = static_cast<std::uint32_t>(f.Str);
    s[h + "Strain_Model"] = static_cast<std::uint32_t>(f.Strain_Model);
    s[h + "Size_Model"] = static_cast<std::uint32_t>(f.Size_Model);
    for (int i = 1; i <= 3; ++i) {
      s[h + "Axial" + std::to_string(i)] = Bits(f.Axial_Vector[i]);
      s[h + "Platelet" + std::to_string(i)] = Bits(f.Platelet_Vector[i]);
    }
    for (int r = 1; r <= Max_Size_Rules; ++r)
      for (int n = 1; n <= 5; ++n)
        s[h + "Rule" + std::to_string(r) + "." + std::to_string(n)] = Bits(f.SelSize_Coeff(n, r));
    for (int p = 1; p <= PCR.NPATT; ++p) {
      const std::string q = ".p" + std::to_string(p);
      for (int k = 1; k <= 100; ++k) {
        s[h + "PAR" + std::to_string(k) + q] = Bits(f.PAR(k, p));
        s[h + "Code" + std::to_string(k) + q] = Bits(f.PAR_Code(k, p));
      }
      for (int k = 1; k <= 6; ++k) s[h + "Cell" + std::to_string(k) + q] = Bits(f.Cell_Pattern(k, p));
      for (int r = 1; r <= Max_Profile_Axes; ++r)
        for (int i = 1; i <= 3; ++i)
          s[h + "Axis" + std::to_string(r) + "." + std::to_string(i) + q] = Bits(f.Pref_hkl(r, p)[i]);
      s[h + "naxes" + q] = static_cast<std::uint32_t>(f.naxes[p]);
      s[h + "steps" + q] = static_cast<std::uint32_t>(f.N_Int_steps[p]);
      s[h + "Npr" + q] = static_cast<std::uint32_t>(f.Npr[p]);
    }
  }
  for (int p = 1; p <= PCR.NPATT; ++p)
    s["Uvw2.p" + std::to_string(p)] = static_cast<std::uint32_t>(PCR_Patterns[p].Ratio_Negative);
  return s;
}

std::set<std::string> Differences(const Snapshot& a, const Snapshot& b) {
  std::set<std::string> d;
  for (const auto& [name, bits] : a) {
    const auto other = b.find(name);
    if (other == b.end() || other->second != bits) d.insert(name);
  }
  for (const auto& [name, bits] : b)
    if (!a.count(name)) d.insert(name);
  return d;
}

float Value_Of(std::uint32_t bits) {
  float v = 0.0f;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A newly ticked value has the code 1 until the saved file numbers it (parameter n: 10 n + 1):
// the names whose read-back differs from the model otherwise.
std::set<std::string> Read_Back_Differences(const Snapshot& model, const Snapshot& read) {
  std::set<std::string> d;
  for (const auto& [name, bits] : model) {
    const auto r = read.find(name);
    if (r == read.end()) {
      d.insert(name);
      continue;
    }
    if (r->second == bits) continue;
    const float m = Value_Of(bits), v = Value_Of(r->second);
    const bool numbered =
        name.find(".Code") != std::string::npos && m == 1.0f && v > 10.0f && std::fmod(v, 10.0f) == 1.0f;
    if (!numbered) d.insert(name);
  }
  return d;
}

std::string Cell_Text(int dialog, int grid, int column, int row) {
  kit::WDialogSelect(dialog);
  std::string text;
  kit::WGridGetCellString(grid, column, row, text);
  return text;
}

void Load(const std::string& code) {
  Editor = Editor_State{};
  Editor.Code_File = code;
  ASSERT_TRUE(Load_Control_File()) << code;
}

// A file of the writer: the shipped base read, changed by edit, written as code.pcr.
void Make_Variant(const std::string& base, const std::string& code, const std::function<void()>& edit) {
  Load(base);
  edit();
  ASSERT_TRUE(Write_Model_As(code)) << code;
}

class Morvo_Microstructure_Profile : public testing_support::Morvo_Directory {
 protected:
  Morvo_Microstructure_Profile() : Morvo_Directory("morvo_microstructure") {}
  void SetUp() override {
    Morvo_Directory::SetUp();
    const fs::path examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
    for (const auto& e : fs::directory_iterator(examples))
      if (e.is_regular_file()) fs::copy_file(e.path(), root_ + "/" + e.path().filename().string());
  }
  // The editor on code.pcr: the Refinement dialog opened, the steps, its OK, Save and Exit.
  // The model is snapshot once the file is read and again before the save.
  void Session(const std::string& code, const std::vector<std::function<void()>>& steps) {
    kt::Script_Begin();
    kt::Script_Step([this] {
      before_ = Take_Snapshot();
      kt::Press_Button(Main_Dialog, Button_Refinement);
    });
    for (const auto& s : steps) kt::Script_Step(s);
    kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
    kt::Script_Step([this] {
      after_ = Take_Snapshot();
      kt::Choose_Menu(0, Menu_Save);
    });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
    std::vector<std::string> words{"morvo", code + ".pcr"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    EXPECT_EQ(Editor_Main(2, argv.data()), 0);
    kt::Script_End();
  }
  // Steps that open a page of phase ph in pattern p from the phase's tab.
  static void Open(std::vector<std::function<void()>>& steps, int ph, int p, int button) {
    steps.push_back([ph] { kt::Choose_Tab(Refinement_Dialog_Id, Phase_Tabs, Phase_Tab_Pages[ph - 1]); });
    steps.push_back([ph, p] { kt::Press_Button(Phase_Tab_Pages[ph - 1], First_Pattern_Radio + p - 1); });
    steps.push_back([ph, button] { kt::Press_Button(Phase_Tab_Pages[ph - 1], button); });
  }
  // The saved file read back: the model as the reader takes it.
  Snapshot Read_Back(const std::string& code) {
    Load(root_ + "/" + code);
    return Take_Snapshot();
  }

  Snapshot before_, after_;
};

// The variants of the shipped files that show the forms the examples lack.
void Make_All_Variants() {
  auto microstructure = [](int str, int strain, int size, int npr) {
    PCR_Phase_Type& f = PCR_Phases[1];
    f.Str = str;
    f.Strain_Model = strain;
    f.Size_Model = size;
    f.Npr[1] = npr;
    for (int k = 18; k <= 33; ++k) f.PAR(k, 1) = 0.0013579f * static_cast<float>(k);
    for (int k = 51; k <= 59; ++k) f.PAR(k, 1) = 0.0024681f * static_cast<float>(k);
    f.PAR_Code(19, 1) = 31.5f;
    f.PAR_Code(20, 1) = 41.0f;
    f.PAR_Code(52, 1) = 51.0f;
    f.Axial_Vector = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    f.Platelet_Vector = {0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    for (int r = 1; r <= 3; ++r) {
      f.SelSize_Coeff(1, r) = static_cast<float>(r == 1);
      f.SelSize_Coeff(2, r) = static_cast<float>(r == 2);
      f.SelSize_Coeff(3, r) = static_cast<float>(r == 3);
      f.SelSize_Coeff(4, r) = 2.0f;
      f.SelSize_Coeff(5, r) = 0.0f;
    }
  };
  struct Variant {
    const char* base;
    const char* code;
    std::function<void()> edit;
  };
  const std::vector<Variant> variants{
      {"si", "ss_quartic", [&] { microstructure(1, 5, 17, 7); }},
      {"si", "ss_axial", [&] { microstructure(0, 7, 1, 5); }},
      {"si", "ss_rules", [&] { microstructure(0, 9, -3, 7); }},
      {"si", "ss_general", [&] { microstructure(-1, 0, 0, 7); }},
      {"si", "ss_size2", [&] { microstructure(2, 0, 22, 7); }},
      {"si", "ss_both3", [&] { microstructure(3, 0, -1, 8); }},
      {"si", "pr_split",
       [] {
         PCR_Phases[1].Npr[1] = 11;
         for (int k = 46; k <= 50; ++k) PCR_Phases[1].PAR(k, 1) = 0.0011111f * static_cast<float>(k);
       }},
      {"si", "pr_march",
       [] {
         PCR_Patterns[1].Nor = 2;
         PCR_Phases[1].naxes[1] = 2;
         PCR_Phases[1].Pref_hkl(2, 1) = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
         for (int k = 85; k <= 88; ++k) PCR_Phases[1].PAR(k, 1) = 0.25f * static_cast<float>(k - 84);
       }},
      {"si", "pr_wright",
       [] {
         PCR_Patterns[1].Nor = 3;
         PCR_Phases[1].naxes[1] = 1;
         PCR_Phases[1].N_Int_steps[1] = 40;
         PCR_Phases[1].PAR(85, 1) = 0.9f;
         PCR_Phases[1].PAR(86, 1) = 1.0f;
       }},
      {"tof_banks", "pr_tof10",
       [] {
         PCR_Phases[1].Npr[1] = 10;
         for (int k = 60; k <= 63; ++k) PCR_Phases[1].PAR(k, 1) = 0.0123f * static_cast<float>(k);
       }},
  };
  for (const Variant& v : variants) Make_Variant(v.base, v.code, v.edit);
}

TEST_F(Morvo_Microstructure_Profile, OK_On_Every_Tab_Keeps_The_Model_And_The_File) {
  Make_All_Variants();
  const char* files[] = {"si",         "ed_nacl",  "tof_banks", "mix_x",      "pnma_xn",  "si_irf",
                         "ss_quartic", "ss_axial", "ss_rules",  "ss_general", "ss_size2", "ss_both3",
                         "pr_split",   "pr_march", "pr_wright", "pr_tof10"};
  struct Form {
    int str, strain, size, npr, nor, uni;
  };
  const std::map<std::string, Form> forms{
      {"ed_nacl", {0, 0, 0, 7, 0, 2}},   {"tof_banks", {0, 0, 0, 9, 0, 1}}, {"ss_quartic", {1, 5, 17, 7, 0, 0}},
      {"ss_axial", {0, 7, 1, 5, 0, 0}},  {"ss_rules", {0, 9, -3, 7, 0, 0}}, {"ss_general", {-1, 0, 0, 7, 0, 0}},
      {"ss_size2", {2, 0, 22, 7, 0, 0}}, {"ss_both3", {3, 0, -1, 8, 0, 0}}, {"pr_split", {0, 0, 0, 11, 0, 0}},
      {"pr_march", {0, 0, 0, 5, 2, 0}},  {"pr_wright", {0, 0, 0, 5, 3, 0}}, {"pr_tof10", {0, 0, 0, 10, 0, 1}}};
  int pages = 0;
  for (const std::string code : files) {
    SCOPED_TRACE(code);
    Load(code);
    // Each file shows the form it stands for, as the reader takes it from the file.
    if (const auto form = forms.find(code); form != forms.end()) {
      const Form& f = form->second;
      EXPECT_EQ(PCR_Phases[1].Str, f.str);
      EXPECT_EQ(PCR_Phases[1].Strain_Model, f.strain);
      EXPECT_EQ(PCR_Phases[1].Size_Model, f.size);
      EXPECT_EQ(PCR_Phases[1].Npr[1], f.npr);
      EXPECT_EQ(PCR_Patterns[1].Nor, f.nor);
      EXPECT_EQ(PCR_Patterns[1].Uni, f.uni);
      if (f.nor >= 2) {
        EXPECT_EQ(PCR_Phases[1].naxes[1], f.nor == 2 ? 2 : 1);
      }
    }
    // The file as the writer gives the model read, before any page was opened.
    ASSERT_TRUE(Write_Model_As(code));
    const std::string saved = Read(root_ + "/" + code + ".pcr");
    std::vector<std::pair<int, int>> pairs;
    for (int ph = 1; ph <= PCR.Nph; ++ph)
      for (int p = 1; p <= PCR.NPATT; ++p)
        if (PCR_Phases[ph].Contrib[p] != 0 && std::abs(PCR_Phases[ph].Irf[p]) != 4) pairs.emplace_back(ph, p);
    ASSERT_FALSE(pairs.empty());
    std::vector<std::function<void()>> steps;
    for (const auto& [ph, p] : pairs) {
      const std::string name = "morvo_" + code + "_ph" + std::to_string(ph) + "_p" + std::to_string(p);
      Open(steps, ph, p, Button_Micro_Structure);
      steps.push_back([this, name, &pages] {
        EXPECT_TRUE(kt::Dialog_Visible(Size_Strain_Dialog_Id)) << name;
        ++pages;
        Picture(Size_Strain_Dialog_Id, name + "_dialog_198_strain");
        kt::Choose_Tab(Size_Strain_Dialog_Id, Size_Strain_Tabs, Size_Tab_Id);
      });
      steps.push_back([this, name] {
        Picture(Size_Strain_Dialog_Id, name + "_dialog_198_size");
        kt::Press_Button(Size_Strain_Dialog_Id, kit::Id_OK);
      });
      Open(steps, ph, p, Button_Profile);
      steps.push_back([this, name, &pages] {
        EXPECT_TRUE(kt::Dialog_Visible(Profile_Dialog_Id)) << name;
        ++pages;
        Picture(Profile_Dialog_Id, name + "_dialog_200_143");
        kt::Choose_Tab(Profile_Dialog_Id, Profile_Tabs, Profile_Asymmetry_Tab_Id);
      });
      steps.push_back([this, name] {
        Picture(Profile_Dialog_Id, name + "_dialog_200_266");
        kt::Choose_Tab(Profile_Dialog_Id, Profile_Tabs, Profile_Orientation_Tab_Id);
      });
      steps.push_back([this, name] {
        Picture(Profile_Dialog_Id, name + "_dialog_200_287");
        kt::Press_Button(Profile_Dialog_Id, kit::Id_OK);
      });
    }
    Session(code, steps);
    EXPECT_TRUE(Differences(before_, after_).empty()) << *Differences(before_, after_).begin();
    EXPECT_EQ(Read(root_ + "/" + code + ".pcr"), saved);
  }
  EXPECT_GE(pages, 2 * 16);
}

TEST_F(Morvo_Microstructure_Profile, Another_Laue_Class_And_New_Rules_Change_Their_Fields) {
  Make_All_Variants();
  // The quartic form of 4/mmm (four terms) becomes that of mmm (six terms): the two new terms typed.
  std::vector<std::function<void()>> steps;
  Open(steps, 1, 1, Button_Micro_Structure);
  steps.push_back([] { kt::Choose_Option(Quartic_Sub_Id, Strain_Laue_List_Id, 4); });
  steps.push_back([] { kt::Edit_Grid_Cell(Quartic_Sub_Id, Strain_Coefficient_Grid_Id, 9, 1, "0.25"); });
  steps.push_back([] { kt::Edit_Grid_Cell(Quartic_Sub_Id, Strain_Coefficient_Grid_Id, 11, 1, "-0.5"); });
  steps.push_back([this] {
    Picture(Size_Strain_Dialog_Id, "morvo_dialog_198_269_mmm");
    kt::Press_Button(Size_Strain_Dialog_Id, kit::Id_OK);
  });
  Session("ss_quartic", steps);
  EXPECT_EQ(Differences(before_, after_), (std::set<std::string>{"ph1.Strain_Model", "ph1.PAR22.p1", "ph1.PAR23.p1"}));
  EXPECT_EQ(PCR_Phases[1].Strain_Model, 3);
  EXPECT_EQ(Read_Back_Differences(after_, Read_Back("ss_quartic")), std::set<std::string>{});
  EXPECT_EQ(PCR_Phases[1].Strain_Model, 3);
  EXPECT_EQ(PCR_Phases[1].PAR(22, 1), 0.25f);
  EXPECT_EQ(PCR_Phases[1].PAR(23, 1), -0.5f);

  // Three rules and a fourth typed: the size model -4 with its rule and size.
  steps.clear();
  Open(steps, 1, 1, Button_Micro_Structure);
  steps.push_back([] { kt::Choose_Tab(Size_Strain_Dialog_Id, Size_Strain_Tabs, Size_Tab_Id); });
  const char* row[] = {"1", "1", "0", "2", "1", "0.125"};
  for (int c = 1; c <= 6; ++c)
    steps.push_back([c, &row] { kt::Edit_Grid_Cell(Size_Rules_Sub_Id, Size_Rules_Grid_Id, c, 4, row[c - 1]); });
  steps.push_back([] { kt::Press_Button(Size_Strain_Dialog_Id, kit::Id_OK); });
  Session("ss_rules", steps);
  EXPECT_EQ(Differences(before_, after_), (std::set<std::string>{"ph1.Size_Model", "ph1.Rule4.1", "ph1.Rule4.2",
                                                                 "ph1.Rule4.4", "ph1.Rule4.5", "ph1.PAR54.p1"}));
  EXPECT_EQ(PCR_Phases[1].Size_Model, -4);
  EXPECT_EQ(Read_Back_Differences(after_, Read_Back("ss_rules")), std::set<std::string>{});
  EXPECT_EQ(PCR_Phases[1].Size_Model, -4);
  EXPECT_EQ(PCR_Phases[1].PAR(54, 1), 0.125f);
  EXPECT_EQ(PCR_Phases[1].SelSize_Coeff(4, 4), 2.0f);
}

TEST_F(Morvo_Microstructure_Profile, Boxes_Ticked_Over_Code_0_And_Over_31_5) {
  Make_All_Variants();
  // Str1 has code 0, Str2 31.5, Str3 41: Str1 ticked, Str2 unticked and ticked again, Str3 unticked.
  int str1 = -1, str3 = -1;
  std::vector<std::function<void()>> steps;
  Open(steps, 1, 1, Button_Micro_Structure);
  steps.push_back([] { kt::Click_Grid_Check_Box(Strain_Tab_Id, Strain_Grid_Id, 2, 1); });
  steps.push_back([] { kt::Click_Grid_Check_Box(Strain_Tab_Id, Strain_Grid_Id, 4, 1); });
  steps.push_back([] { kt::Click_Grid_Check_Box(Strain_Tab_Id, Strain_Grid_Id, 4, 1); });
  steps.push_back([] { kt::Click_Grid_Check_Box(Strain_Tab_Id, Strain_Grid_Id, 6, 1); });
  steps.push_back([&] {
    str1 = kt::Grid_Cell_Foreground(Strain_Tab_Id, Strain_Grid_Id, 1, 1);
    str3 = kt::Grid_Cell_Foreground(Strain_Tab_Id, Strain_Grid_Id, 5, 1);
    kt::Press_Button(Size_Strain_Dialog_Id, kit::Id_OK);
  });
  Session("ss_axial", steps);
  EXPECT_EQ(str1, Blue);
  EXPECT_EQ(str3, Black);
  EXPECT_EQ(Differences(before_, after_), (std::set<std::string>{"ph1.Code18.p1", "ph1.Code20.p1"}));
  EXPECT_EQ(Value_Of(after_.at("ph1.Code18.p1")), 1.0f);
  EXPECT_EQ(Value_Of(after_.at("ph1.Code19.p1")), 31.5f);
  EXPECT_EQ(Value_Of(after_.at("ph1.Code20.p1")), 0.0f);
  EXPECT_EQ(Read_Back_Differences(after_, Read_Back("ss_axial")), std::set<std::string>{});
  EXPECT_EQ(std::fmod(PCR_Phases[1].PAR_Code(18, 1), 10.0f), 1.0f);
  EXPECT_EQ(PCR_Phases[1].PAR_Code(19, 1), 31.5f);
}

TEST_F(Morvo_Microstructure_Profile, Refine_All_On_The_FWHM_Tab_Keeps_The_Values) {
  // The slots that Refine All covers with the FWHM tab in front for a pseudo-Voigt pattern: scale,
  // overall B, the cell, U, V, W, IG and the shape's Eta_0 and X.
  const int covered[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 17, 34};
  Load("si");
  PCR_Phases[1].PAR(3, 1) = 0.004133f;
  PCR_Phases[1].PAR_Code(4, 1) = 31.5f;
  ASSERT_TRUE(Write_Model_As("si_u"));
  std::string u_before, u_after;
  int u_colour = -1;
  std::vector<std::function<void()>> steps;
  Open(steps, 1, 1, Button_Profile);
  steps.push_back([&] {
    u_before = Cell_Text(Profile_Shape_Tab_Id, Fwhm_Grid_Id, 1, 1);
    kt::Press_Button(Profile_Dialog_Id, 1342);
  });
  steps.push_back([&] {
    u_after = Cell_Text(Profile_Shape_Tab_Id, Fwhm_Grid_Id, 1, 1);
    u_colour = kt::Grid_Cell_Foreground(Profile_Shape_Tab_Id, Fwhm_Grid_Id, 1, 1);
    kt::Press_Button(Profile_Dialog_Id, kit::Id_OK);
  });
  Session("si_u", steps);
  EXPECT_EQ(u_before, "0.004133");
  EXPECT_EQ(u_after, u_before);
  EXPECT_EQ(u_colour, Blue);
  std::set<std::string> expected;
  for (int k : covered)
    if (before_.at("ph1.Code" + std::to_string(k) + ".p1") == Bits(0.0f))
      expected.insert("ph1.Code" + std::to_string(k) + ".p1");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Differences(before_, after_), expected);
  EXPECT_EQ(PCR_Phases[1].PAR(3, 1), 0.004133f);
  EXPECT_EQ(PCR_Phases[1].PAR_Code(4, 1), 31.5f);
  // The reader ties the cubic cell's codes: the angles are never refined.
  EXPECT_EQ(Read_Back_Differences(after_, Read_Back("si_u")),
            (std::set<std::string>{"ph1.Code9.p1", "ph1.Code10.p1", "ph1.Code11.p1"}));
  EXPECT_EQ(PCR_Phases[1].PAR(3, 1), 0.004133f);
  EXPECT_EQ(std::fmod(PCR_Phases[1].PAR_Code(3, 1), 10.0f), 1.0f);

  // Fix All, then the box of U ticked again: every covered code 0 but U's, which keeps its number;
  // the click leaves U's text as shown.
  steps.clear();
  Open(steps, 1, 1, Button_Profile);
  steps.push_back([] { kt::Press_Button(Profile_Dialog_Id, 1343); });
  steps.push_back([] { kt::Click_Grid_Check_Box(Profile_Shape_Tab_Id, Fwhm_Grid_Id, 2, 1); });
  steps.push_back([&] {
    u_after = Cell_Text(Profile_Shape_Tab_Id, Fwhm_Grid_Id, 1, 1);
    u_colour = kt::Grid_Cell_Foreground(Profile_Shape_Tab_Id, Fwhm_Grid_Id, 1, 1);
    kt::Press_Button(Profile_Dialog_Id, kit::Id_OK);
  });
  Session("si_u", steps);
  EXPECT_EQ(u_after, "0.004133");
  EXPECT_EQ(u_colour, Blue);
  const float u_code = Value_Of(before_.at("ph1.Code3.p1"));
  EXPECT_GT(u_code, 10.0f);
  for (int k : covered)
    EXPECT_EQ(Value_Of(after_.at("ph1.Code" + std::to_string(k) + ".p1")), k == 3 ? u_code : 0.0f) << k;
  EXPECT_EQ(Value_Of(after_.at("ph1.PAR3.p1")), 0.004133f);
  // The saved file numbers the one refined parameter anew.
  for (const std::string& name : Read_Back_Differences(after_, Read_Back("si_u"))) EXPECT_EQ(name, "ph1.Code3.p1");
  EXPECT_GT(PCR_Phases[1].PAR_Code(3, 1), 10.0f);
  EXPECT_EQ(std::fmod(PCR_Phases[1].PAR_Code(3, 1), 10.0f), 1.0f);
}

TEST_F(Morvo_Microstructure_Profile, A_New_Cell_Reads_Back_As_Stored) {
  std::vector<std::function<void()>> steps;
  Open(steps, 1, 1, Button_Profile);
  for (int c : {1, 3, 5})
    steps.push_back([c] { kt::Edit_Grid_Cell(Profile_Dialog_Id, Cell_Grid_Id, c, 1, "5.432100"); });
  steps.push_back([] { kt::Press_Button(Profile_Dialog_Id, kit::Id_OK); });
  Session("si", steps);
  const std::set<std::string> changed = Differences(before_, after_);
  for (const char* name : {"ph1.Cell1.p1", "ph1.Cell2.p1", "ph1.Cell3.p1", "ph1.PAR6.p1", "ph1.PAR7.p1", "ph1.PAR8.p1"})
    EXPECT_EQ(changed.count(name), 1u) << name;
  for (const std::string& name : changed)
    EXPECT_TRUE(name.starts_with("ph1.Cell") || name == "ph1.PAR9.p1" || name == "ph1.PAR10.p1" ||
                name == "ph1.PAR11.p1" || name == "ph1.PAR6.p1" || name == "ph1.PAR7.p1" || name == "ph1.PAR8.p1")
        << name;
  EXPECT_EQ(PCR_Phases[1].Cell_Pattern(1, 1), 5.4321f);
  // The cell and its reciprocal metric as a reading of the saved file gives them.
  EXPECT_EQ(Read_Back_Differences(after_, Read_Back("si")), std::set<std::string>{});
  EXPECT_EQ(PCR_Phases[1].Cell_Pattern(2, 1), 5.4321f);
}

TEST_F(Morvo_Microstructure_Profile, Orientation_Axes_And_Second_Wavelength_Change_Their_Fields) {
  Make_All_Variants();
  // Two March-Dollase axes become one, and the MD-r box of axis 1 is ticked over code 0.
  bool row_2_read_only = false;
  std::vector<std::function<void()>> steps;
  Open(steps, 1, 1, Button_Profile);
  steps.push_back([] { kt::Choose_Tab(Profile_Dialog_Id, Profile_Tabs, Profile_Orientation_Tab_Id); });
  steps.push_back([] { kt::Type_Into_Field(Profile_Orientation_Tab_Id, Axes_Spinner_Id, "1"); });
  steps.push_back([] { kt::Click_Grid_Check_Box(Profile_Orientation_Tab_Id, Axes_Grid_Id, 5, 1); });
  steps.push_back([&] {
    kit::WDialogSelect(Profile_Orientation_Tab_Id);
    int n = 0;
    kit::WDialogGetInteger(Axes_Spinner_Id, n);
    EXPECT_EQ(n, 1);
    kt::Edit_Grid_Cell(Profile_Orientation_Tab_Id, Axes_Grid_Id, 4, 2, "9.5");
  });
  steps.push_back([&] {
    // The read-only row takes no input.
    row_2_read_only = Cell_Text(Profile_Orientation_Tab_Id, Axes_Grid_Id, 4, 2) != "9.5";
    kt::Press_Button(Profile_Dialog_Id, kit::Id_OK);
  });
  Session("pr_march", steps);
  EXPECT_TRUE(row_2_read_only);
  EXPECT_EQ(Differences(before_, after_), (std::set<std::string>{"ph1.naxes.p1", "ph1.Code85.p1"}));
  EXPECT_EQ(Value_Of(after_.at("ph1.Code85.p1")), 1.0f);
  EXPECT_EQ(Read_Back_Differences(after_, Read_Back("pr_march")),
            (std::set<std::string>{"ph1.PAR87.p1", "ph1.PAR88.p1", "ph1.Axis2.2.p1", "ph1.Axis2.3.p1"}))
      << "the second axis is no longer written";
  EXPECT_EQ(PCR_Phases[1].naxes[1], 1);

  // The second wavelength's widths switched on and typed.
  steps.clear();
  Open(steps, 1, 1, Button_Profile);
  steps.push_back([] { kt::Click_Check_Box(Profile_Shape_Tab_Id, Second_Wavelength_Box_Id); });
  const char* widths[] = {"0.0125", "-0.0250", "0.0375"};
  for (int j = 0; j < 3; ++j)
    steps.push_back(
        [j, &widths] { kt::Edit_Grid_Cell(Profile_Shape_Tab_Id, Second_Wavelength_Grid_Id, 2 * j + 1, 1, widths[j]); });
  steps.push_back([] { kt::Press_Button(Profile_Dialog_Id, kit::Id_OK); });
  Session("si", steps);
  EXPECT_EQ(Differences(before_, after_),
            (std::set<std::string>{"Uvw2.p1", "ph1.PAR43.p1", "ph1.PAR44.p1", "ph1.PAR45.p1"}));
  EXPECT_EQ(Read_Back_Differences(after_, Read_Back("si")), std::set<std::string>{});
  EXPECT_EQ(PCR_Patterns[1].Ratio_Negative, 1);
  EXPECT_EQ(PCR_Phases[1].PAR(44, 1), -0.025f);
}

}  // namespace
}  // namespace tarnvale::editor::window
