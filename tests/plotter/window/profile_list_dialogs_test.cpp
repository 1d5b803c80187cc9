// The "Profiles" list dialogs and the hkl generator driven by scripted user actions: offset and
// scalings typed or left to the mouse with locked profile-file rows; deletion with its question,
// sorting by typed keys and the show ticks; the player stepping and restoring the plot; the
// spectral-line wavelengths refused before they are stored; the hkl tool's marks over a pattern
// (dark green at their x) following the a slider of a cubic cell. Pictures of 105, 119, 147, 156
// and 191 are kept in the build folder.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs.h"
#include "events.h"
#include "grids.h"
#include "hkl_gen_dialogs.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "profile_list_dialogs.h"
#include "root_handler.h"

using namespace vistrell;
namespace kt = kit::testing;

namespace {

// Fixture that drives modal dialogs from queued steps. A test registers its steps between
// Script_Begin and Script_End and then calls the function that opens the dialog, so the steps act
// while that call is still running and the assertions look at State() after it returns. Steps that
// need the effect of an earlier click are queued separately. The hkl tool is the exception: it
// stays open after its opening call returns, so the tests act on it directly and pump its messages
// with Deliver_Tool_Events.
class Profile_List_Dialogs : public plotter_test::Plotter_Test {
 protected:
  // The base set-up runs first because Start works on what it prepares; box_texts_ is emptied
  // last, so the box counts in a test cover only boxes that the test itself raised.
  void SetUp() override {
    Plotter_Test::SetUp();
    Start({});
    box_texts_.clear();
  }
  // n profiles p1.. over 2theta 10..60 (501 points), y = 100 k + a peak at 35.
  void Load(int n) {
    // Profiles are numbered from 1, in PAT, Prf_Profiles and Profile_Shown alike. Each gets its
    // own base level, which lets a test tell them apart by value: profile 2 runs from 200 up to
    // 600 at its peak.
    Plotter_State& s = State();
    for (int k = 1; k <= n; ++k) {
      Diffraction_Pattern& p = s.PAT[k];
      p = Diffraction_Pattern{};
      for (int i = 0; i <= 500; ++i) {
        const float x = 10.0f + 0.1f * static_cast<float>(i);
        p.x.push_back(x);
        // The peak is so narrow that at x = 10 the exponential is exp(-2500), which is zero in a
        // float. y[0] is therefore exactly 100 k, and the normalising test relies on that.
        p.y.push_back(100.0f * static_cast<float>(k) + 400.0f * std::exp(-std::pow((x - 35.0f) / 0.5f, 2.0f)));
      }
      // Copied after the loop, when y is complete, so sigma has the same 501 entries.
      p.sigma = p.y;
      p.n_points = 501;
      p.alloc_x = p.alloc_y = p.alloc_sigma = true;
      p.x_min = 10.0f, p.x_max = 60.0f;
      p.y_min = 100.0f * static_cast<float>(k), p.y_max = p.y_min + 400.0f;
      p.scat_var = "2theta";
      p.wave = {1.5406f, 1.5444f, 0.5f, 1.3922f, 0.0f};
      // A different temperature per profile lets the player test recognise the profile on display
      // from its temperature text.
      p.t_sample = 100.0f * static_cast<float>(k);
      p.title = "profile " + std::to_string(k);
      s.Prf_Profiles[k].kind = "DATA";
      s.Prf_Profiles[k].file_name = "p" + std::to_string(k);
      s.Profile_Shown[k] = 1;
    }
    s.nperfiles = n;
    s.Xspace = "2theta";
    Plot_ReMake();
    kt::Idle(50);
    Plot_ReMake();
    kit::Window_Select(0);
    // Px and Py scale by these sizes, so they are taken after the plot has been remade and window
    // 0 selected.
    width_ = kit::Window_Info(1);
    height_ = kit::Window_Info(2);
  }
  // Queues one answer to a message box and records its text first, since the text has to be read
  // while the box is still open. If no box is open the step does nothing, so a missing box shows
  // up later as a wrong size of box_texts_.
  void Answer_Box(int button) {
    // The button is captured by value because the step runs after Answer_Box has returned.
    kt::Script_Step([this, button] {
      if (!kt::Box_Open()) return;
      box_texts_.push_back(kt::Box_Text());
      kt::Answer_Box(button);
    });
  }
  static void Picture(int dialog, const std::string& name) {
    kt::Save_Screen_Picture(dialog, (plotter_test::Build_Folder() / name).string());
  }
  // Joins the file names in table order, each followed by a space, so expected strings end in one:
  // "p1 p3 p5 ". One comparison covers the order and the number of profiles.
  static std::string Names() {
    std::string out;
    for (int k = 1; k <= State().nperfiles; ++k) out += State().Prf_Profiles[k].file_name + " ";
    return out;
  }
  // One digit per loaded profile in table order, '1' for any nonzero tick. With profiles 1 and 3
  // of three shown the result is "101".
  static std::string Shown() {
    std::string out;
    for (int k = 1; k <= State().nperfiles; ++k) out += State().Profile_Shown[k] ? '1' : '0';
    return out;
  }
  // Hands the queued messages of dialog 156 to its handler, as the main loop does.
  static void Deliver_Tool_Events() {
    for (;;) {
      int kind = 0;
      kit::Win_Message m;
      kit::Event_Poll(kind, m);
      // Kind 0 means that the queue is empty, and this is the only way out of the loop.
      if (kind == 0) return;
      // Messages of other windows have already been taken off the queue by the poll, so they are
      // dropped here, not kept for later.
      if (m.Window_Id != HKL_Gen_Dialog) continue;
      Plotter_State& s = State();
      s.Event_Type = kind;
      s.Event_Window = m.Window_Id;
      s.Event_Message.Window_Id = m.Window_Id;
      s.Event_Message.Command_Value = m.Command_Value;
      // The two structures number their values differently: the handler's Value1 and Value2 are
      // filled from the message's Value2 and Value3.
      s.Event_Message.Value1 = m.Value2;
      s.Event_Message.Value2 = m.Value3;
      Handle_HKL_Gen_Dialog();
    }
  }
  // Pixel column of a plot x. The axes span the fractions 0.15 to 0.85 of the window width, so in
  // a window 1000 pixels wide X_Units_Min falls at 150, the middle of the range at 500 and
  // X_Units_Max at 850. The limits are read on each call, so they must be set and differ from each
  // other.
  int Px(float x) const {
    const Plotter_State& s = State();
    return static_cast<int>((0.15f + 0.7f * (x - s.X_Units_Min) / (s.X_Units_Max - s.X_Units_Min)) * width_);
  }
  // Pixel row of a plot y. Rows count downwards, hence the 1 minus: Y_Units_Min lies at 0.85 of
  // the height and Y_Units_Max at 0.15.
  int Py(float y) const {
    const Plotter_State& s = State();
    return static_cast<int>((1.0f - (0.15f + 0.7f * (y - s.Y_Units_Min) / (s.Y_Units_Max - s.Y_Units_Min))) * height_);
  }
  // Dark green somewhere within two pixels of the plot point.
  bool Green_At(float x, float y) {
    // The size is read again on each call, so a window resized since Load still gives the right
    // pixels.
    kit::Window_Select(0);
    width_ = kit::Window_Info(1);
    height_ = kit::Window_Info(2);
    // Tries a block of 5 by 5 pixels, which absorbs the truncation in Px and Py and small rounding
    // differences in the drawing.
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy)
        if (kt::Pixel(0, Px(x) + dx, Py(y) + dy) == RGB(0, 128, 0)) return true;
    return false;
  }
  int width_ = 0, height_ = 0;
};

TEST_F(Profile_List_Dialogs, OffsetAndScalingsTypedOrLeftToTheMouse) {
  Load(3);
  // The kind "PRF" is what locks row 2 in these dialogs; the other rows keep the "DATA" set by
  // Load.
  State().Prf_Profiles[2].kind = "PRF";
  // Typed offset: "Select all" skips the profile-file row.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    Picture(Offset_Align_Dialog, "vistrell_dialog_105.png");
    kt::Press_Button(Offset_Align_Dialog, 1332);
    kt::Click_Check_Box(Offset_Align_Dialog, 1343);
  });
  // Typing waits for a step of its own, so the dialog can first act on the mouse box having been
  // switched off.
  kt::Script_Step([] {
    kt::Type_Into_Field(Offset_Align_Dialog, 1341, "2");
    kt::Type_Into_Field(Offset_Align_Dialog, 1342, "5");
    kt::Press_Button(Offset_Align_Dialog, kit::Id_OK);
  });
  // Both start at the opposite of the expected result, so the checks below prove that the call
  // wrote them.
  bool mouse = true;
  std::vector<int> selected(3, 0);
  std::string message;
  // These functions return true when the operation was not carried out, with the reason in
  // message; false is success.
  EXPECT_FALSE(Root_Ops().offset_align_profiles(mouse, selected, message)) << message;
  kt::Script_End();
  EXPECT_FALSE(mouse);
  EXPECT_EQ(selected, (std::vector<int>{1, 0, 1}));
  // Offsets 2 and 5 are added to the data and to the stored limits: x[0] goes from 10 to 12, y_min
  // from 100 to 105 and x_max from 60 to 62. The locked profile 2 keeps its 10.
  EXPECT_FLOAT_EQ(State().PAT[1].x[0], 12.0f);
  EXPECT_FLOAT_EQ(State().PAT[1].y_min, 105.0f);
  EXPECT_FLOAT_EQ(State().PAT[2].x[0], 10.0f);
  EXPECT_FLOAT_EQ(State().PAT[3].x_max, 62.0f);

  // Mouse box left on, rows 1 and 3 ticked by hand (the locked row cannot be): nothing moves.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Click_Grid_Check_Box(Scaling_X_Dialog, 1416, 3, 1);
    // This click falls on the locked row and must have no effect, which the 0 in the middle of
    // selected confirms.
    kt::Click_Grid_Check_Box(Scaling_X_Dialog, 1416, 3, 2);
    kt::Click_Grid_Check_Box(Scaling_X_Dialog, 1416, 3, 3);
    kt::Press_Button(Scaling_X_Dialog, kit::Id_OK);
  });
  EXPECT_FALSE(Scale_Profiles_X(mouse, selected, message));
  kt::Script_End();
  // The flag was false after the typed offset, so true here comes from this dialog.
  EXPECT_TRUE(mouse);
  EXPECT_EQ(selected, (std::vector<int>{1, 0, 1}));
  EXPECT_FLOAT_EQ(State().PAT[1].x[0], 12.0f);

  // Typed scaling X: the present value at the reference is refused and the dialog stays; then
  // r = 0, p = 10, q = 20 doubles x.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Press_Button(Scaling_X_Dialog, 1332);
    kt::Click_Check_Box(Scaling_X_Dialog, 1417);
  });
  kt::Script_Step([] {
    // Reference and present value are both 5, which leaves no distance to derive a factor from.
    kt::Type_Into_Field(Scaling_X_Dialog, 1418, "5");
    kt::Type_Into_Field(Scaling_X_Dialog, 1419, "5");
    kt::Type_Into_Field(Scaling_X_Dialog, 1420, "8");
    kt::Press_Button(Scaling_X_Dialog, kit::Id_OK);
  });
  // The box has to be answered before the dialog can take the corrected values of the next step.
  Answer_Box(1);
  kt::Script_Step([] {
    kt::Type_Into_Field(Scaling_X_Dialog, 1418, "0");
    kt::Type_Into_Field(Scaling_X_Dialog, 1419, "10");
    kt::Type_Into_Field(Scaling_X_Dialog, 1420, "20");
    kt::Press_Button(Scaling_X_Dialog, kit::Id_OK);
  });
  EXPECT_FALSE(Scale_Profiles_X(mouse, selected, message)) << message;
  kt::Script_End();
  // An assertion that ends the test on failure, because the next line indexes the vector.
  ASSERT_EQ(box_texts_.size(), 1u);
  EXPECT_EQ(box_texts_[0], "The present value must differ from the reference value");
  // The factor is (20 - 0) / (10 - 0) = 2, applied to the data already offset: 12 becomes 24 and
  // the upper limit 62 becomes 124.
  EXPECT_FLOAT_EQ(State().PAT[1].x[0], 24.0f);
  EXPECT_FLOAT_EQ(State().PAT[3].x_max, 124.0f);
  EXPECT_FLOAT_EQ(State().PAT[2].x[0], 10.0f);

  // Nothing ticked, and Cancel.
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(Scaling_Y_Dialog, kit::Id_OK); });
  EXPECT_TRUE(Scale_Profiles_Y(mouse, selected, message));
  kt::Script_End();
  EXPECT_EQ(message, "No files have been selected for scaling Y. Operation cancelled");
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(Scaling_Y_Dialog, kit::Id_Cancel); });
  EXPECT_TRUE(Scale_Profiles_Y(mouse, selected, message));
  kt::Script_End();
  EXPECT_EQ(message, "Cancelled");
}

TEST_F(Profile_List_Dialogs, DeleteSortAndShowKeepEachProfilesTick) {
  Load(5);
  // One hidden profile among shown ones makes a tick that strays to a neighbour visible: "11011"
  // without entries 2 and 4 must read "101".
  State().Profile_Shown[3] = 0;
  // Rows 2 and 4 ticked; "No" returns to the dialog with the ticks kept; "Yes" deletes.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Click_Grid_Check_Box(Delete_Dialog, 1220, 2, 2);
    kt::Click_Grid_Check_Box(Delete_Dialog, 1220, 2, 4);
    kt::Press_Button(Delete_Dialog, kit::Id_OK);
  });
  Answer_Box(2);
  // OK is pressed again without ticking anything, so the second question can only name p2 and p4
  // if the ticks survived the "No".
  kt::Script_Step([] { kt::Press_Button(Delete_Dialog, kit::Id_OK); });
  Answer_Box(1);
  Delete_Profiles();
  kt::Script_End();
  ASSERT_EQ(box_texts_.size(), 2u);
  EXPECT_EQ(box_texts_[1], "The following profiles will be delete:\n\np2\np4\n\nAre you sure?");
  EXPECT_EQ(Names(), "p1 p3 p5 ");
  EXPECT_EQ(Shown(), "101");

  // Custom keys 3, 1, 2 ascending, then the custom column shows 1, 2, 3 again.
  std::vector<float> custom_after(3, 0.0f);
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Edit_Grid_Cell(Sort_Dialog, 1290, 4, 1, "3");
    kt::Edit_Grid_Cell(Sort_Dialog, 1290, 4, 2, "1");
    kt::Edit_Grid_Cell(Sort_Dialog, 1290, 4, 3, "2");
    kt::Press_Button(Sort_Dialog, 1023);
    kt::Press_Button(Sort_Dialog, 1320);
  });
  kt::Script_Step([&custom_after] {
    // The grid call takes no dialog argument and works on the selected dialog, so the selection
    // must come first.
    kit::WDialogSelect(Sort_Dialog);
    for (int j = 1; j <= 3; ++j) kit::WGridGetCellReal(1290, 4, j, custom_after[j - 1]);
    kt::Press_Button(Sort_Dialog, kit::Id_OK);
  });
  Sort_Profiles();
  kt::Script_End();
  // The keys 3, 1, 2 belong to p1, p3, p5, so ascending order is p3, p5, p1. The ticks 1, 0, 1
  // travel with their profiles and become 0, 1, 1.
  EXPECT_EQ(Names(), "p3 p5 p1 ");
  EXPECT_EQ(Shown(), "011");
  EXPECT_EQ(custom_after, (std::vector<float>{1.0f, 2.0f, 3.0f}));

  // Show: "Deselect all", then the first row ticked and applied.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    Picture(Show_Dialog, "vistrell_dialog_119.png");
    EXPECT_FALSE(kt::Field_Enabled(Show_Dialog, 1040));
    // A label names the grid of the loaded files.
    const std::vector<std::string> captions = kt::Shown_Captions(Show_Dialog);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Files Loaded"), captions.end());
    kt::Press_Button(Show_Dialog, 1408);
  });
  kt::Script_Step([] {
    kt::Click_Grid_Check_Box(Show_Dialog, 1033, 3, 1);
    // OK applies the ticks and leaves the dialog open; the menu steps below and the final Cancel
    // depend on that.
    kt::Press_Button(Show_Dialog, kit::Id_OK);
  });
  // The main menu's "Save Buffer file..." while the dialog is open.
  const std::string buffer = (home_ / "shown.buf").string();
  kt::Script_Step([] { kt::Choose_Menu(0, 40009); });
  kt::Script_Step([&buffer] { kt::Answer_File(buffer); });
  kt::Script_Step([] { kt::Press_Button(Show_Dialog, kit::Id_Cancel); });
  ShowProfile_Config();
  kt::Script_End();
  // Cancel closes the dialog without undoing the ticks that OK had applied.
  EXPECT_EQ(Shown(), "100");
  EXPECT_TRUE(std::filesystem::exists(buffer));
}

TEST_F(Profile_List_Dialogs, PlayerStepsAndRestoresTheShownProfiles) {
  Load(3);
  State().Profile_Shown[2] = 0;
  std::vector<std::string> shown, temperatures;
  // Called at the start of a step, before its own button press, so each entry records the outcome
  // of the step before; the first entry is the state on opening.
  auto keep = [&] {
    shown.push_back(Shown());
    std::string t;
    kit::WDialogSelect(Play_Dialog);
    kit::WDialogGetString(1735, t);
    temperatures.push_back(t);
  };
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    keep();
    Picture(Play_Dialog, "vistrell_dialog_147.png");
    kt::Click_Check_Box(Play_Dialog, 1353);  // Auto repeat off
    kt::Press_Button(Play_Dialog, 1354);
  });
  kt::Script_Step([&] {
    keep();
    kt::Press_Button(Play_Dialog, 1354);
  });
  kt::Script_Step([&] {
    keep();
    kt::Press_Button(Play_Dialog, 1354);  // stays on the last
  });
  kt::Script_Step([&] {
    keep();
    kt::Click_Check_Box(Play_Dialog, 1734);  // Keep
    kt::Press_Button(Play_Dialog, 1350);
  });
  kt::Script_Step([&] {
    keep();
    kt::Press_Button(Play_Dialog, 1354);
  });
  kt::Script_Step([&] {
    keep();
    // Playing at the fastest speed runs to the last profile and stops there.
    kt::Click_Check_Box(Play_Dialog, 1734);
    kt::Move_Track_Bar(Play_Dialog, 1347, 100);
    kt::Press_Button(Play_Dialog, 1348);
  });
  // Three idle steps of 250 ms give the player time to run through the three profiles before the
  // result is read.
  for (int k = 0; k < 3; ++k) kt::Script_Step([&] { kt::Idle(250); });
  kt::Script_Step([&] {
    keep();
    // The play button being enabled again shows that the run has ended by itself.
    EXPECT_TRUE(kt::Field_Enabled(Play_Dialog, 1348));
    kt::Press_Button(Play_Dialog, 1351);
  });
  Play_Profiles();
  kt::Script_End();
  // On opening only profile 1 is shown, then 2, then 3, and with repeat off a further step stays
  // at 3. With Keep on, 1350 adds profile 1 to 3 and the next step adds 2. Keep off again, the run
  // ends on 3 alone.
  EXPECT_EQ(shown, (std::vector<std::string>{"100", "010", "001", "001", "101", "111", "001"}));
  EXPECT_EQ(temperatures[0], "  100.00 K    -173.15 C");
  EXPECT_EQ(temperatures[1], "  200.00 K      -73.15 C");
  // Once the player is closed the ticks are those from before it opened, not the last frame's
  // "001".
  EXPECT_EQ(Shown(), "101");
}

TEST_F(Profile_List_Dialogs, SpectralLinesByTubeRefusedBeforeStored) {
  Load(1);
  std::vector<std::string> cells;
  int entry = 0;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    kit::WDialogSelect(Spectral_Lines_Dialog);
    // Read before another tube is chosen, so entry holds what the dialog preselected for the
    // wavelengths set by Load.
    kit::WDialogGetMenu(1712, entry);
    Picture(Spectral_Lines_Dialog, "vistrell_dialog_191.png");
    kt::Choose_Option(Spectral_Lines_Dialog, 1712, 5);  // Mo
  });
  kt::Script_Step([&] {
    kit::WDialogSelect(Spectral_Lines_Dialog);
    for (int r = 1; r <= 4; ++r) {
      std::string t;
      kit::WGridGetCellString(1713, 1, r, t);
      cells.push_back(t);
    }
    // A single zero in the grid is enough to have the whole set refused.
    kt::Edit_Grid_Cell(Spectral_Lines_Dialog, 1713, 1, 3, "0");
    kt::Press_Button(Spectral_Lines_Dialog, kit::Id_OK);
  });
  Answer_Box(1);
  kt::Script_Step([] { kt::Press_Button(Spectral_Lines_Dialog, kit::Id_Cancel); });
  Set_Spectral_Line_Wavelengths();
  kt::Script_End();
  EXPECT_EQ(entry, 4);  // Cu
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0], "0.70932");
  EXPECT_EQ(cells[3], "1.47630");
  ASSERT_EQ(box_texts_.size(), 1u);
  EXPECT_EQ(box_texts_[0], "One or more values were zeros!");
  // Refused, then cancelled: the pattern keeps its wavelengths.
  EXPECT_FLOAT_EQ(State().PAT[1].wave[0], 1.5406f);
  EXPECT_FLOAT_EQ(State().PAT[1].wave[3], 1.3922f);

  // Mo accepted.
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Choose_Option(Spectral_Lines_Dialog, 1712, 5); });
  kt::Script_Step([] { kt::Press_Button(Spectral_Lines_Dialog, kit::Id_OK); });
  Set_Spectral_Line_Wavelengths();
  kt::Script_End();
  EXPECT_FLOAT_EQ(State().PAT[1].wave[0], 0.70932f);
  // Grid rows do not match the slots of wave one to one: row 4 showed 1.47630 for Mo, while
  // wave[3] receives 0.63225.
  EXPECT_FLOAT_EQ(State().PAT[1].wave[3], 0.63225f);
}

TEST_F(Profile_List_Dialogs, SpectralLinesRefusedWithoutAProfile) {
  State().nperfiles = 0;
  // A marker value in the unused first profile: it would change if the function stored anything
  // despite the refusal.
  State().PAT[1].wave[0] = 1.2f;
  kt::Script_Begin([] {});
  Answer_Box(1);
  Set_Spectral_Line_Wavelengths();
  kt::Script_End();
  ASSERT_EQ(box_texts_.size(), 1u);
  EXPECT_EQ(box_texts_[0], "No profile loaded: the wavelengths belong to the first profile");
  EXPECT_FLOAT_EQ(State().PAT[1].wave[0], 1.2f);
}

TEST_F(Profile_List_Dialogs, HklToolMarksFollowTheCubicSlider) {
  Load(1);
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Type_Into_Field(HKL_Gen_Settings_Dialog, 1424, "F m -3 m");
    kt::Press_Button(HKL_Gen_Settings_Dialog, kit::Id_OK);
  });
  // The script only serves the settings dialog that comes up first. The tool itself is still open
  // when this call returns.
  Open_HKL_Gen_Tool();
  kt::Script_End();
  Plotter_State& s = State();
  ASSERT_TRUE(s.Hkl_Gen_Open);
  EXPECT_EQ(s.HKL_Gen_Crystal_System, "Cubic");
  EXPECT_FALSE(kt::Field_Enabled(HKL_Gen_Dialog, 1438));
  EXPECT_TRUE(kt::Field_Read_Only(HKL_Gen_Dialog, 1425));
  // Only a is typed. The cubic system copies it to b and c and sets the angles to 90, as the cell
  // check below shows.
  kt::Type_Into_Field(HKL_Gen_Dialog, 1423, "5.431");
  kt::Press_Button(HKL_Gen_Dialog, 1437);
  Deliver_Tool_Events();
  ASSERT_GE(s.HKLGen_N, 3);
  EXPECT_EQ(s.Calc_Kind, 4);
  EXPECT_EQ(s.HKL_Gen_Cell, (std::array<float, 6>{5.431f, 5.431f, 5.431f, 90, 90, 90}));
  EXPECT_EQ(s.HKLGen_Refl[0].label, " 1 1 1");
  const float x111 = s.HKLGen_Refl[0].x;
  // From Bragg's law: d = 5.431 / sqrt(3) = 3.1356, sin(theta) = 1.5406 / (2 * 3.1356) = 0.2457,
  // so 2theta is about 28.44.
  EXPECT_NEAR(x111, 28.44f, 0.02f);
  // Halfway up the mark, clear of both of its ends.
  const float mid = 0.5f * (s.Y_Plot_Min + s.HKLGen_Refl[0].height);
  EXPECT_TRUE(Green_At(x111, mid));
  Picture(HKL_Gen_Dialog, "vistrell_dialog_156.png");

  // The a slider at +20 (10 %): b and c sliders follow, the marks move to lower angles.
  kt::Move_Track_Bar(HKL_Gen_Dialog, 1426, 20);
  Deliver_Tool_Events();
  int b_slider = 0;
  kit::WDialogSelect(HKL_Gen_Dialog);
  kit::WDialogGetTrackbar(1428, b_slider);
  EXPECT_EQ(b_slider, 20);
  EXPECT_NEAR(s.HKL_Gen_Cell[0], 5.9741f, 1e-3f);
  EXPECT_FLOAT_EQ(s.HKL_Gen_Cell[2], s.HKL_Gen_Cell[0]);
  const float moved = s.HKLGen_Refl[0].x;
  // With a = 5.9741 the same reflection lies near 25.81, about 2.6 degrees lower, so a margin of 2
  // is met only if the mark really moved.
  EXPECT_LT(moved, x111 - 2.0f);
  EXPECT_TRUE(Green_At(moved, 0.5f * (s.Y_Plot_Min + s.HKLGen_Refl[0].height)));
  // The mark at the former place must be gone, which shows that the plot was redrawn and not drawn
  // over.
  EXPECT_FALSE(Green_At(x111, mid));

  kt::Press_Button(HKL_Gen_Dialog, kit::Id_Cancel);
  Deliver_Tool_Events();
  EXPECT_FALSE(s.Hkl_Gen_Open);
  EXPECT_EQ(s.Calc_Kind, 0);
  EXPECT_GE(s.HKLGen_N, 3);  // the list stays, no longer drawn
}

TEST_F(Profile_List_Dialogs, ShiftNormaliseAndFocusThroughTheirDialogs) {
  Load(3);
  Plotter_State& s = State();
  bool failed = false;
  std::string message;
  std::string last_x;
  // Shift (1, 10): the staircase; the "Last value" fields show the values of the last shift.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Type_Into_Field(Shift_Dialog, 1334, "1");
    kt::Type_Into_Field(Shift_Dialog, 1335, "10");
    kt::Press_Button(Shift_Dialog, kit::Id_OK);
  });
  Shift_Profiles(failed, message);
  kt::Script_End();
  EXPECT_FALSE(failed) << message;
  // Profile k moves by (k - 1) times the typed step: profile 2 by (1, 10) and profile 3 by (2,
  // 20), which takes its y_min from 300 to 320. Profile 1 stays.
  EXPECT_FLOAT_EQ(s.PAT[2].x[0], 11.0f);
  EXPECT_FLOAT_EQ(s.PAT[3].y_min, 320.0f);
  kt::Script_Begin([] {});
  kt::Script_Step([&last_x] {
    kit::WDialogSelect(Shift_Dialog);
    kit::WDialogGetString(1336, last_x);
    kt::Press_Button(Shift_Dialog, kit::Id_Cancel);
  });
  Shift_Profiles(failed, message);
  kt::Script_End();
  // Cancel is reported as a failure, and the shifted data stay as they were.
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_NE(last_x.find("1.0000"), std::string::npos) << last_x;
  EXPECT_FLOAT_EQ(s.PAT[2].x[0], 11.0f);

  // Monitors 1000, 3000 and 2000 normalised to the default 2000.
  s.Uniform_Profiles = true;
  s.PAT[1].monitor = 1000.0f, s.PAT[2].monitor = 3000.0f, s.PAT[3].monitor = 2000.0f;
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(Normalize_Dialog, kit::Id_OK); });
  Normalize_Profiles_Monitor(failed, message);
  kt::Script_End();
  EXPECT_FALSE(failed) << message;
  // Each y is multiplied by 2000 / monitor, starting from the shifted data: 100 * 2 = 200, 210 * 2
  // / 3 = 140, and 320 unchanged.
  EXPECT_FLOAT_EQ(s.PAT[1].y[0], 100.0f * 2.0f);
  EXPECT_NEAR(s.PAT[2].y[0], 210.0f * 2.0f / 3.0f, 1e-3f);
  EXPECT_FLOAT_EQ(s.PAT[3].y[0], 320.0f);
  // The flag stays set for the rest of the test, so the focus part also shows that focusing is
  // still allowed with it.
  s.Prf_Loaded = true;
  Normalize_Profiles_Monitor(failed, message);  // refused before any dialog
  EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");
  Shift_Profiles(failed, message);
  EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");

  // Focus: Xmin not below Xmax refused (the dialog stays), then a proper window stored.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Type_Into_Field(Focus_Dialog, 1716, "40");
    kt::Type_Into_Field(Focus_Dialog, 1717, "30");
    kt::Press_Button(Focus_Dialog, kit::Id_OK);
  });
  Answer_Box(1);
  kt::Script_Step([] {
    kt::Type_Into_Field(Focus_Dialog, 1716, "20");
    kt::Type_Into_Field(Focus_Dialog, 1717, "30");
    kt::Type_Into_Field(Focus_Dialog, 1714, "0");
    kt::Type_Into_Field(Focus_Dialog, 1715, "900");
    kt::Press_Button(Focus_Dialog, kit::Id_OK);
  });
  Focus_Profile(failed, message);
  kt::Script_End();
  EXPECT_FALSE(failed);
  ASSERT_EQ(box_texts_.size(), 1u);
  EXPECT_EQ(box_texts_[0], "Xmin must be below Xmax");
  EXPECT_FLOAT_EQ(s.X_Plot_Min, 20.0f);
  EXPECT_FLOAT_EQ(s.X_Plot_Max, 30.0f);
  EXPECT_FLOAT_EQ(s.Y_Plot_Max, 900.0f);
}

TEST_F(Profile_List_Dialogs, HklSettingsInDSpaceAndAHexagonalChange) {
  Load(1);
  Plotter_State& s = State();
  s.Xspace = "d-space";
  // Starts as true, so the later false can only come from the script step having run.
  bool wave_enabled = true;
  std::string wave_text;
  int status = 0;
  std::string message;
  // In d-space the wavelength is shown greyed and not read back; only the symbol changes.
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    wave_enabled = kt::Field_Enabled(HKL_Gen_Settings_Dialog, 1421);
    kit::WDialogSelect(HKL_Gen_Settings_Dialog);
    kit::WDialogGetString(1421, wave_text);
    kt::Type_Into_Field(HKL_Gen_Settings_Dialog, 1424, "P 63/m m c");
    kt::Press_Button(HKL_Gen_Settings_Dialog, kit::Id_OK);
  });
  Edit_HKL_Gen_Settings(status, message);
  kt::Script_End();
  EXPECT_EQ(status, 0) << message;
  EXPECT_FALSE(wave_enabled);
  EXPECT_NE(wave_text.find("1.5406"), std::string::npos) << wave_text;
  EXPECT_EQ(s.HKL_Gen_Crystal_System, "Hexagonal");
  EXPECT_FLOAT_EQ(s.PAT[1].wave[0], 1.5406f);

  // Refusals: a blank symbol, then Cancel.
  struct Case {
    const char* symbol;
    bool cancel;
    const char* message;
  };
  // Both cases end the dialog with a single press and return -1; the blank symbol is refused on OK
  // without a message box to answer.
  for (const Case& c : {Case{"  ", false, "Empty SPGR field"}, Case{"P 1", true, "Cancelled"}}) {
    kt::Script_Begin([] {});
    kt::Script_Step([c] {
      kt::Type_Into_Field(HKL_Gen_Settings_Dialog, 1424, c.symbol);
      kt::Press_Button(HKL_Gen_Settings_Dialog, c.cancel ? kit::Id_Cancel : kit::Id_OK);
    });
    Edit_HKL_Gen_Settings(status, message);
    kt::Script_End();
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, c.message);
  }

  // The tool on the hexagonal cell: gamma forced to 120 and read-only, a and c editable.
  s.Xspace = "2theta";
  kt::Script_Begin([] {});
  // The settings are accepted as they stand. Gamma comes out as 120 below, so the cancelled "P 1"
  // did not replace the hexagonal symbol.
  kt::Script_Step([] { kt::Press_Button(HKL_Gen_Settings_Dialog, kit::Id_OK); });
  Open_HKL_Gen_Tool();
  kt::Script_End();
  ASSERT_TRUE(s.Hkl_Gen_Open);
  EXPECT_FLOAT_EQ(s.HKL_Gen_Cell[5], 120.0f);
  EXPECT_TRUE(kt::Field_Read_Only(HKL_Gen_Dialog, 1433));
  EXPECT_TRUE(kt::Field_Enabled(HKL_Gen_Dialog, 1427));
  EXPECT_FALSE(kt::Field_Read_Only(HKL_Gen_Dialog, 1427));
  kt::Type_Into_Field(HKL_Gen_Dialog, 1423, "3.21");
  kt::Type_Into_Field(HKL_Gen_Dialog, 1427, "5.21");
  kt::Press_Button(HKL_Gen_Dialog, 1437);
  Deliver_Tool_Events();
  ASSERT_GT(s.HKLGen_N, 0);
  // Fine on c: the divisor 10000 and "1%" labels; the c slider then moves c by at most 0.4 %.
  kt::Click_Check_Box(HKL_Gen_Dialog, 1510);
  Deliver_Tool_Events();
  std::string minus;
  kit::WDialogSelect(HKL_Gen_Dialog);
  kit::WDialogGetString(1516, minus);
  EXPECT_EQ(minus, "-1%");
  kt::Move_Track_Bar(HKL_Gen_Dialog, 1430, 40);
  Deliver_Tool_Events();
  // The generation takes the field as shown, to three decimals.
  EXPECT_FLOAT_EQ(s.HKL_Gen_Cell[2], std::round(5.21f * 1.004f * 1000.0f) / 1000.0f);
  // On a hexagonal cell c moves on its own, so a keeps its typed value.
  EXPECT_FLOAT_EQ(s.HKL_Gen_Cell[0], 3.21f);
  kt::Press_Button(HKL_Gen_Dialog, 1438);  // Stop: the fields editable again, the marks stay
  Deliver_Tool_Events();
  EXPECT_FALSE(kt::Field_Read_Only(HKL_Gen_Dialog, 1423));
  EXPECT_GT(s.HKLGen_N, 0);
  // Closing the window must end the tool just as Cancel does in the cubic test.
  kt::Close_Window(HKL_Gen_Dialog);
  Deliver_Tool_Events();
  EXPECT_FALSE(s.Hkl_Gen_Open);
}

}  // namespace
