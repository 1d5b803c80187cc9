// The Refinement Information dialog without its window: the settings and tab pages filled from
// the model, the enabling rules, the page each button opens, the store of an OK and an OK
// without an edit writing the same control file; and the micro-absorption page of a pattern.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "micro_absorption_page.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "refinement_dialog.h"

namespace tarnvale::editor {
namespace {

// The tests write straight into the shared model (PCR, PCR_Patterns, PCR_Phases), open the dialog
// to copy it into a Refinement_Dialog_State, edit that state as a user would and store it back.
// Model and state arrays are indexed from 1, so Patterns[2] stands for PCR_Patterns[2].
class Refinement_Dialog : public testing_support::Editor_Directory {
 protected:
  Refinement_Dialog() { example_data_ = testing_support::All_Example_Data(); }
  // Tests set their own values after this call, since the defaults are loaded here first. Job 0
  // with Ilo 0 is the combination that leaves micro-absorption enabled, as the first row of the
  // pattern table shows.
  void Two_Patterns_Two_Phases() {
    Init_PCR_Defaults();
    PCR.NPATT = 2;
    PCR.Nph = 2;
    for (int n = 1; n <= 2; ++n) {
      PCR_Patterns[n].Job = 0;
      PCR_Patterns[n].Ilo = 0;
    }
  }
};

TEST_F(Refinement_Dialog, Settings_Shown_And_Stored) {
  Two_Patterns_Two_Phases();
  PCR.NCY = 15;
  PCR.Eps = 0.1f;
  PCR.R_at = 0.7f;
  // A Dum of 3 shows as the ticked box, which in turn disables the stop list. The values chosen
  // through the list are tested further down, after the box is unticked.
  PCR.Dum = 3;
  PCR.Ias = 1;
  PCR_Patterns[1].Ste = 2;
  PCR_Patterns[2].Ste = 4;
  // Weighting is shown counted from 1, so Iwg 2 appears as 3, while the reduction factor Ste is
  // shown as it is, 4 as 4. Mixing up the two conventions would shift a stored value by one.
  PCR_Patterns[2].Iwg = 2;
  Refinement_Dialog_State s = Open_Refinement_Dialog();
  EXPECT_EQ(s.Cycles, 15);
  EXPECT_EQ(s.Eps, "0.10");
  EXPECT_EQ(s.R_at, "0.70");
  EXPECT_FALSE(s.Stop_List_Enabled);
  EXPECT_TRUE(s.Bragg_Excluded);
  EXPECT_EQ(s.Ordering, 2);
  EXPECT_EQ(s.Current_Pattern, 1);
  EXPECT_EQ(s.Current_Phase, 1);
  EXPECT_TRUE(s.Patterns[2].Tab_Enabled);
  // Only two patterns and two phases exist, so the third page of each kind has to be disabled.
  EXPECT_FALSE(s.Patterns[3].Tab_Enabled);
  EXPECT_FALSE(s.Phases[3].Tab_Enabled);
  // Every pattern page in use holds its pattern's values, the one not in front included.
  EXPECT_EQ(s.Patterns[2].Reduction, 4);
  EXPECT_EQ(s.Patterns[2].Weighting, 3);

  // OK without an edit keeps every value bit for bit (0.7 shown as "0.70").
  const float r_at = PCR.R_at;
  ASSERT_TRUE(Store_Refinement_Dialog(s));
  EXPECT_EQ(PCR.R_at, r_at);
  EXPECT_EQ(PCR.Dum, 3);
  EXPECT_EQ(PCR_Patterns[2].Ste, 4);
  EXPECT_EQ(PCR_Patterns[2].Iwg, 2);

  // Unticking 1059 enables the list; OK stores the entry less one.
  Bragg_Check_Changed(s, false);
  EXPECT_TRUE(s.Stop_List_Enabled);
  // The list counts from 1 and the model from 0: entry 2 is stored as Dum 1. Ordering 1 and
  // Weighting 2 likewise become Ias 0 and Iwg 1.
  s.Stop_Entry = 2;
  s.Ordering = 1;
  s.Cycles = 30;
  s.Patterns[1].Weighting = 2;
  s.R_gl = "0.5";
  ASSERT_TRUE(Store_Refinement_Dialog(s));
  EXPECT_EQ(PCR.Dum, 1);
  EXPECT_EQ(PCR.Ias, 0);
  EXPECT_EQ(PCR.NCY, 30);
  EXPECT_EQ(PCR_Patterns[1].Iwg, 1);
  EXPECT_FLOAT_EQ(PCR.R_gl, 0.5f);

  // A field that is not a number refuses the OK and stores nothing.
  s.Cycles = 99;
  s.Eps = "x";
  EXPECT_FALSE(Store_Refinement_Dialog(s));
  EXPECT_EQ(PCR.NCY, 30);
}

TEST_F(Refinement_Dialog, One_Pattern_And_One_Phase_Contribute) {
  Init_PCR_Defaults();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  // Opening the dialog is not a pure read. With a single pattern and a single phase it sets the
  // contribution in the model to 1, so the phase page has a pattern to select.
  PCR_Phases[1].Contrib[1] = 0;
  Refinement_Dialog_State s = Open_Refinement_Dialog();
  EXPECT_EQ(PCR_Phases[1].Contrib[1], 1);
  EXPECT_EQ(s.Phases[1].Pattern, 1);
}

TEST_F(Refinement_Dialog, Pattern_Page_Rules_And_Background_Pages) {
  Two_Patterns_Two_Phases();
  // nba, job, ilo, cry: background, micro-absorption, instrumental enabled; page of Background.
  const struct {
    // The page follows from nba alone: 0, -5 and 1 give the polynomial, 2, -6 and 25 the points,
    // -2 no page. Micro-absorption needs ilo 0 and a job of 0 or 2. The last row sets cry, which
    // disables the three buttons although the page of Background is still the polynomial one.
    int nba, job, ilo, cry;
    bool background, micro, instrumental;
    Refinement_Page page;
  } cases[] = {
      {0, 0, 0, 0, true, true, true, Refinement_Page::Background_Polynomial},
      {-5, 2, 0, 0, true, true, true, Refinement_Page::Background_Polynomial},
      {1, 0, 0, 0, true, true, true, Refinement_Page::Background_Polynomial},
      {2, 1, 0, 0, true, false, true, Refinement_Page::Background_Points},
      {-6, 0, 1, 0, true, false, true, Refinement_Page::Background_Points},
      {25, 0, 0, 0, true, true, true, Refinement_Page::Background_Points},
      {-2, 0, 0, 0, false, true, true, Refinement_Page::None},
      {0, 0, 0, 1, false, false, false, Refinement_Page::Background_Polynomial},
  };
  for (const auto& c : cases) {
    PCR_Patterns[2].Nba = c.nba;
    PCR_Patterns[2].Job = c.job;
    PCR_Patterns[2].Ilo = c.ilo;
    PCR.Cry = c.cry;
    // The state is a copy taken at opening, so each row needs a newly opened dialog to see the
    // changed model.
    Refinement_Dialog_State s = Open_Refinement_Dialog();
    // Tab page 125 belongs to pattern 2; bringing it to the front makes that pattern current.
    ASSERT_TRUE(Refinement_Tab_Changed(s, 125));
    EXPECT_EQ(s.Current_Pattern, 2);
    const Pattern_Tab_State& t = s.Patterns[2];
    EXPECT_EQ(t.Background, c.background) << c.nba << " " << c.cry;
    EXPECT_EQ(t.Micro_Absorption, c.micro) << c.job << " " << c.ilo;
    EXPECT_EQ(t.Instrumental, c.instrumental);
    EXPECT_EQ(Pattern_Button_Page(2, Button_Background), c.page) << c.nba;
  }
  // PCR.Cry is still 1 from the last row, so these buttons are disabled on the page, yet their
  // pages are returned. Which page a button opens and whether it is enabled are separate rules;
  // only a pattern number beyond NPATT gives None here.
  EXPECT_EQ(Pattern_Button_Page(2, Button_Instrumental), Refinement_Page::Instrumental);
  EXPECT_EQ(Pattern_Button_Page(2, Button_Micro_Absorption), Refinement_Page::Micro_Absorption);
  EXPECT_EQ(Pattern_Button_Page(3, Button_Instrumental), Refinement_Page::None);

  // No pattern: page 124 with every control disabled.
  PCR.NPATT = 0;
  Refinement_Dialog_State s = Open_Refinement_Dialog();
  EXPECT_EQ(s.Current_Pattern, 0);
  EXPECT_FALSE(s.Patterns[1].Background || s.Patterns[1].Instrumental || s.Patterns[1].Micro_Absorption);
  EXPECT_FALSE(s.Patterns[1].Reduction_Enabled || s.Patterns[1].Weighting_Enabled);
  EXPECT_FALSE(Refinement_Tab_Changed(s, 1051));
}

TEST_F(Refinement_Dialog, Phase_Page_Rules_And_Atoms_Pages) {
  Two_Patterns_Two_Phases();
  // Phase 2 contributes to pattern 2 only, so the page has to start on pattern 2 instead of the
  // first one, with the radio of pattern 1 disabled.
  PCR_Phases[2].Contrib[1] = 0;
  PCR_Phases[2].Contrib[2] = 1;
  // The negative Irf of the selected pattern turns the profile button into Intensities and
  // disables the micro-structure button.
  PCR_Phases[2].Irf[2] = -4;
  Refinement_Dialog_State s = Open_Refinement_Dialog();
  ASSERT_TRUE(Refinement_Tab_Changed(s, 262));
  EXPECT_EQ(s.Current_Phase, 2);
  const Phase_Tab_State& t = s.Phases[2];
  EXPECT_FALSE(t.Pattern_Radio_Enabled[1]);
  EXPECT_TRUE(t.Pattern_Radio_Enabled[2]);
  EXPECT_FALSE(t.Pattern_Radio_Enabled[3]);
  EXPECT_EQ(t.Pattern, 2);
  EXPECT_EQ(t.Profile_Caption, "Intensities");
  EXPECT_FALSE(t.Micro_Structure);
  EXPECT_EQ(Phase_Button_Page(2, t.Pattern, Button_Profile), Refinement_Page::Intensities);
  // Phase_Button_Page reads the model at the time of the call: the changed Irf alters the page
  // without the tab being filled again. The caption in the state would stay as it was until the
  // next fill.
  PCR_Phases[2].Irf[2] = 0;
  EXPECT_EQ(Phase_Button_Page(2, t.Pattern, Button_Profile), Refinement_Page::Profile);
  EXPECT_EQ(Phase_Button_Page(2, 0, Button_Profile), Refinement_Page::None);
  EXPECT_EQ(Phase_Button_Page(2, 2, Button_Shifts), Refinement_Page::Shifts);
  EXPECT_EQ(Phase_Button_Page(2, 2, Button_Micro_Structure), Refinement_Page::Micro_Structure);

  // A phase that contributes to no pattern: the phase-and-pattern buttons are disabled.
  PCR_Phases[2].Contrib[2] = 0;
  // Refilling one tab updates that phase in the open state. With no contributing pattern left, the
  // selected pattern falls to 0.
  Fill_Phase_Tab(s, 2);
  EXPECT_FALSE(s.Phases[2].Profile || s.Phases[2].Micro_Structure || s.Phases[2].Shifts || s.Phases[2].Further);
  EXPECT_EQ(s.Phases[2].Pattern, 0);

  const struct {
    // The enabling and the page are tested side by side because they differ: jbt 2 and -2 disable
    // the button but still map to the standard page, whereas 7 leaves it enabled with no page to
    // open. For 1 and -1 the sign makes no difference.
    int jbt;
    bool atoms;
    Refinement_Page page;
  } kinds[] = {
      {0, true, Refinement_Page::Atoms_Standard},          {2, false, Refinement_Page::Atoms_Standard},
      {-2, false, Refinement_Page::Atoms_Standard},        {3, false, Refinement_Page::None},
      {1, true, Refinement_Page::Atoms_Basis_Functions},   {-1, true, Refinement_Page::Atoms_Basis_Functions},
      {4, true, Refinement_Page::Atoms_Rigid_Bodies},      {5, true, Refinement_Page::Atoms_Conical},
      {-6, true, Refinement_Page::Atoms_Symmetry_Modes},   {10, true, Refinement_Page::Atoms_Moment_Coefficients},
      {-15, true, Refinement_Page::Atoms_Complex_Moments}, {7, true, Refinement_Page::None}};
  for (const auto& k : kinds) {
    PCR_Phases[1].Jbt = k.jbt;
    Fill_Phase_Tab(s, 1);
    EXPECT_EQ(s.Phases[1].Atoms, k.atoms) << k.jbt;
    EXPECT_EQ(Phase_Button_Page(1, 1, Button_Atoms), k.page) << k.jbt;
  }
  EXPECT_EQ(Phase_Button_Page(1, 1, Button_Vectors), Refinement_Page::Propagation_Vectors);
  // Further parameters open even with pattern 0, unlike the profile page, which gives None for it.
  EXPECT_EQ(Phase_Button_Page(1, 0, Button_Further), Refinement_Page::Further_Parameters);
  EXPECT_EQ(Phase_Button_Page(3, 1, Button_Atoms), Refinement_Page::None);

  // No phase: page 263 with every control disabled.
  PCR.Nph = 0;
  s = Open_Refinement_Dialog();
  EXPECT_EQ(s.Current_Phase, 0);
  const Phase_Tab_State& none = s.Phases[1];
  EXPECT_FALSE(none.Atoms || none.Vectors || none.Profile || none.Micro_Structure || none.Shifts || none.Further);
  EXPECT_FALSE(none.Pattern_Radio_Enabled[1]);
}

TEST_F(Refinement_Dialog, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_xn", "two_patterns_si", "tof_si", "mag_k"}) {
    Load_Example(example);
    // The example is saved once before the comparison, so that the text compared is the program's
    // own output and differences in layout from the example as supplied do not count.
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    Refinement_Dialog_State s = Open_Refinement_Dialog();
    ASSERT_TRUE(Store_Refinement_Dialog(s)) << example;
    for (int n = 1; n <= PCR.NPATT; ++n) {
      std::string message;
      // Patterns with the correction off are skipped; storing an unticked page is covered by the
      // micro-absorption test.
      if (!Micro_Absorption_Active(n)) continue;
      ASSERT_TRUE(Store_Micro_Absorption_Page(n, Fill_Micro_Absorption_Page(n), message)) << example;
    }
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Refinement_Dialog, Micro_Absorption_Page) {
  Init_PCR_Defaults();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  // MORE is a set of bits: the lowest one switches micro-absorption on. A value of 2 has only the
  // second bit and is inactive, 3 has both and is active.
  PCR_Patterns[1].MORE = 2;
  // This value has more digits than the grid shows (0.12346), so a store that read the text back
  // without need would change it.
  PCR_Patterns[1].GLB[10] = 0.123456f;
  PCR_Patterns[1].GLB_Code[10] = 31.0f;
  PCR_Patterns[1].GLB[11] = 2.0f;

  // Inactive: the grid disabled and empty; Refine All does nothing; unticked OK keeps the values.
  Micro_Absorption_Page page = Fill_Micro_Absorption_Page(1);
  EXPECT_EQ(page.Title, "Micro-absorption parameters: Pattern  1");
  EXPECT_FALSE(page.Active);
  EXPECT_FALSE(page.Grid_Enabled);
  // A parameter takes two rows of the grid, its value and then its box: rows 1 and 2 belong to
  // GLB[10], rows 3 and 4 to GLB[11], and row 5 is the value of GLB[12].
  EXPECT_TRUE(page.Grid.At(1, 1).Text.empty());
  Micro_Absorption_Set_All(page, "refin");
  EXPECT_FALSE(page.Grid.At(2, 1).Checked);
  std::string message;
  ASSERT_TRUE(Store_Micro_Absorption_Page(1, page, message));
  EXPECT_EQ(PCR_Patterns[1].MORE, 2);
  EXPECT_EQ(PCR_Patterns[1].GLB[10], 0.123456f);

  // Ticking the switch on an inactive pattern leaves the grid empty: OK fails until typed.
  Micro_Absorption_Switch_Changed(page, true);
  EXPECT_TRUE(page.Grid_Enabled);
  EXPECT_FALSE(Store_Micro_Absorption_Page(1, page, message));
  EXPECT_EQ(message, "Some fields are undefined");
  // The failed OK leaves MORE at 2 although the switch is ticked, so the fields are checked before
  // the bit is set.
  EXPECT_EQ(PCR_Patterns[1].MORE, 2);

  // Active: values painted by their codes; a click on Cp's box colours it; OK stores the codes.
  PCR_Patterns[1].MORE = 3;
  page = Fill_Micro_Absorption_Page(1);
  EXPECT_TRUE(page.Active);
  EXPECT_EQ(page.Grid.At(1, 1).Text, "0.12346");
  EXPECT_EQ(page.Grid.At(1, 1).Colour, Colour_Refin);
  EXPECT_TRUE(page.Grid.At(2, 1).Checked);
  EXPECT_EQ(page.Grid.At(3, 1).Colour, Colour_Fixed);
  // A click is imitated in two steps: the box is ticked by hand and Last_Event names the cell, row
  // 4 and column 1. Both must be in place before Update_Code_Cell is called.
  page.Grid.At(4, 1).Checked = true;
  Last_Event = {Event_Kind::Field_Changed, 132, 1103, 1103, Pack_Cell(4, 1), Pack_Cell(4, 1)};
  Code_Scratch.Multiplier = 0.0;
  Update_Code_Cell(page.Grid, 2, Micro_Absorption_Click_Format);
  EXPECT_EQ(page.Grid.At(3, 1).Colour, Colour_Refin);
  // The click recolours the grid only. The model's code stays 0 until OK, which then stores 1 for
  // the ticked box.
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[11], 0.0f);
  page.Grid.At(5, 1).Text = "0.25";
  ASSERT_TRUE(Store_Micro_Absorption_Page(1, page, message));
  // The untouched cell keeps its full 0.123456 and its code 31, and only the edited one takes a
  // new value from its text.
  EXPECT_EQ(PCR_Patterns[1].GLB[10], 0.123456f);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[10], 31.0f);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[11], 1.0f);
  EXPECT_EQ(PCR_Patterns[1].GLB[12], 0.25f);
  EXPECT_EQ(PCR_Patterns[1].MORE, 3);
  // Unticked: the correction is switched off, the second bit stays.
  page.Active = false;
  ASSERT_TRUE(Store_Micro_Absorption_Page(1, page, message));
  EXPECT_EQ(PCR_Patterns[1].MORE, 2);
}

}  // namespace
}  // namespace tarnvale::editor
