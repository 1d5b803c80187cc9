// The hkl generator's dialogs 156 and 157 as the kit's declarative tables, and their handlers.
#include "hkl_gen_dialogs.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "command_ids.h"
#include "dialogs.h"
#include "events.h"
#include "hkl_generator.h"
#include "kit_types.h"
#include "menu_state.h"
#include "messages/message_boxes.h"
#include "plot_redraw.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "resources.h"
#include "root_handler.h"
#include "spacegroups/set_spacegroup.h"

namespace vistrell {

namespace {

using kit::Control;
using K = kit::Control_Kind;
namespace qm = quellix::messages;

// By parameter a, b, c, alpha, beta, gamma: real field, slider, "-" label, "+" label, Fine box.
constexpr std::array<int, 6> Value_Field{1423, 1425, 1427, 1429, 1432, 1433};
// The ids do not rise evenly with the parameter (alpha's slider is 1431, beta's 1434), so controls
// are reached through these tables by index and not by adding to an id.
constexpr std::array<int, 6> Slider{1426, 1428, 1430, 1431, 1434, 1436};
constexpr std::array<int, 6> Minus_Label{1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> Plus_Label{1524, 1523, 1522, 1521, 1520, 1519};
constexpr std::array<int, 6> Fine_Box{1507, 1508, 1510, 1509, 1511, 1512};

Control Make(int id, K kind, std::string caption = {}) {
  Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = std::move(caption);
  return c;
}

void Register_Dialogs() {
  const std::array<const char*, 6> names{"a", "b", "c", "alpha", "beta", "gamma"};
  std::vector<Control> c;
  c.push_back(Make(0, K::Label, "Space group :"));
  c.push_back(Make(1439, K::Label, "---"));
  c.push_back(Make(0, K::Label, "Crystal system :"));
  c.push_back(Make(1440, K::Label, "---"));
  c.push_back(Make(0, K::Group_Box, "Cell parameters"));
  c.push_back(Make(0, K::Label, "0%"));
  c.push_back(Make(0, K::Label, "Fine"));
  for (std::size_t k = 0; k < 6; ++k) {
    Control value = Make(Value_Field[k], K::Real, names[k]);
    value.Format = "(F10.3)";
    // Indices 0 to 2 are lengths, whose lowest value 0.00001 leaves out zero; 3 to 5 are angles up
    // to 180.
    value.Min = k < 3 ? 0.00001 : 0.0;
    value.Max = k < 3 ? 1000.0 : 180.0;
    c.push_back(value);
    // The 40% captions last until Reset_HKL_Gen_Sliders or Fine_Changed writes over them.
    c.push_back(Make(Minus_Label[k], K::Label, "-40%"));
    Control slider = Make(Slider[k], K::Track_Bar);
    // Position 0 in the middle stands for the reference cell, so Start_Marks and Fine_Changed put
    // the slider there whenever they take a new reference.
    slider.Min = -40, slider.Max = 40, slider.Step = 1;
    c.push_back(slider);
    c.push_back(Make(Plus_Label[k], K::Label, "+40%"));
    c.push_back(Make(Fine_Box[k], K::Check_Box, ""));
  }
  c.push_back(Make(1441, K::Push_Button, "Change"));
  c.push_back(Make(1437, K::Push_Button, "Start HKL Gen"));
  c.push_back(Make(1438, K::Push_Button, "Stop HKL Gen"));
  c.push_back(Make(kit::Id_Cancel, K::Push_Button, "Close"));
  kit::Register_Dialog({HKL_Gen_Dialog, "HKL Gen", c});

  std::vector<Control> s;
  s.push_back(Make(1424, K::String, "Sp. group"));
  s.push_back(Make(0, K::Group_Box, "X space"));
  Control two_theta = Make(1020, K::Radio, "2theta");
  two_theta.New_Group = true;
  s.push_back(two_theta);
  s.push_back(Make(1021, K::Radio, "TOF"));
  // These ranges let nearly anything through on purpose of the field alone; Edit_HKL_Gen_Settings
  // tests the values after OK, because the limits depend on the x space.
  for (auto [id, caption] : {std::pair{1421, ": Wavelength"}, {1422, ": dtt1"}, {1435, ": dtt2"}}) {
    Control f = Make(id, K::Real, caption);
    f.Format = "(F12.5)";
    f.Min = -1.0e30, f.Max = 1.0e30;
    s.push_back(f);
  }
  s.push_back(Make(kit::Id_OK, K::Push_Button, "OK"));
  s.push_back(Make(kit::Id_Cancel, K::Push_Button, "Cancel"));
  kit::Register_Dialog({HKL_Gen_Settings_Dialog, "HKL Gen", s});
}

// An empty string counts as blank too, since the search finds nothing in either case; a tab does
// not.
bool Blank(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; }

// The tool's message buffer, shown in the error box.
std::string& Tool_Message() {
  static std::string text;
  return text;
}

// The comparison is exact, so this word and the one Edit_HKL_Gen_Settings writes must change
// together, or giving up would bring an error box.
void Show_Unless_Cancelled(const std::string& message) {
  if (message != "Cancelled") qm::Show_Error_Box(message);
}

// The marks are generated before any control changes, so a refusal leaves the dialog in its
// stopped state with the fields still open for correction.
void Start_Marks() {
  Plotter_State& s = State();
  int status = -1;
  Generate_HKL_List(status, Tool_Message());
  if (status != 0) {
    qm::Show_Error_Box(Tool_Message());
    return;
  }
  kit::Event_Enable(kit::Field_Changed, true);
  Redraw_Plot();
  kit::WDialogSelect(HKL_Gen_Dialog);
  // Slider moves are measured from this copy of the cell; the zero positions set below belong to
  // it.
  s.HKL_Gen_Slider_Reference = s.HKL_Gen_Cell;
  const std::array<bool, 6> free = HKL_Gen_Free_Parameters(s.HKL_Gen_Crystal_System);
  for (std::size_t k = 0; k < 6; ++k) {
    kit::WDialogPutTrackbar(Slider[k], 0);
    kit::WDialogFieldState(Slider[k], free[k] ? kit::Enabled : kit::Read_Only);
    kit::WDialogFieldState(Fine_Box[k], free[k] ? kit::Enabled : kit::Read_Only);
    // While the marks run all six values are locked and the cell changes through the sliders;
    // Set_HKL_Gen_Cell_Fields opens the free ones again.
    kit::WDialogFieldState(Value_Field[k], kit::Read_Only);
  }
  kit::WDialogFieldState(1437, kit::Disabled);
  kit::WDialogFieldState(1441, kit::Disabled);
  kit::WDialogFieldState(1438, kit::Enabled);
  Put_HKL_Gen_Cell_Values();
}

void Close_Tool() {
  Plotter_State& s = State();
  kit::WDialogUnload(HKL_Gen_Dialog);
  s.Hkl_Gen_Open = false;
  kit::Event_Enable(kit::Field_Changed, false);
  // The calculation mode is left first, with its check marks and commands, then the single mode is
  // entered. Called without an argument, that second step also clears the fitting model.
  Set_Menu_State_Calculation(0);
  Set_Menu_State_Single();
  Redraw_Plot();
}

void Slider_Moved(int parameter) {
  Plotter_State& s = State();
  int position = 0;
  kit::WDialogGetTrackbar(Slider[parameter], position);
  const HKL_Gen_Slider_Move move = Apply_HKL_Gen_Slider(parameter, position);
  // One move can carry other parameters with it, so the result has a flag for each slider and
  // value; every flagged slider takes the same position.
  for (std::size_t k = 0; k < 6; ++k) {
    if (move.slider_moved[k]) kit::WDialogPutTrackbar(Slider[k], position);
    // The values must reach the fields before Generate_HKL_List below, which reads the cell back
    // from them.
    if (move.value_changed[k]) kit::WDialogPutReal(Value_Field[k], s.HKL_Gen_Cell[k], "(F10.3)");
  }
  int status = -1;
  std::string message;
  Generate_HKL_List(status, message);  // a refused window keeps the old marks, silently
  Redraw_Plot();
}

void Fine_Changed(int parameter) {
  Plotter_State& s = State();
  const std::size_t k = parameter;
  int ticked = 0;
  kit::WDialogGetCheckBox(Fine_Box[k], ticked);
  // The present value becomes the reference and the slider returns to 0 before the divisor
  // changes. If a was slid from 5.000 to 5.200, ticking Fine leaves it at 5.200 and later moves
  // start there; otherwise the old position would mean another value under the new divisor.
  s.HKL_Gen_Slider_Reference[k] = s.HKL_Gen_Cell[k];
  kit::WDialogPutTrackbar(Slider[k], 0);
  s.HKL_Gen_Slider_Divisor[k] = HKL_Gen_Fine_Divisor(parameter, ticked != 0);
  const std::string percent = HKL_Gen_Fine_Percent(parameter, ticked != 0);
  kit::WDialogPutString(Minus_Label[k], "-" + percent);
  kit::WDialogPutString(Plus_Label[k], "+" + percent);
}

}  // namespace

void Edit_HKL_Gen_Settings(int& status, std::string& message) {
  namespace spg = quellix::spacegroups;
  Plotter_State& s = State();
  // Set to refusal at once, so that each early return needs to write no more than its message.
  status = -1;
  std::string buffer = Fit_Field(s.HKL_Gen_Symbol, 30);
  Diffraction_Pattern& first = s.PAT[1];
  const std::string& space = s.Xspace;
  // Other texts, such as the "----" of Set_Menu_State_None, are refused before the dialog is
  // loaded.
  if (space != "2theta" && space != "TOF" && space != "d-space" && space != "q-space" && space != "s-space") {
    message = "xspace not permitted for this operation";
    return;
  }
  kit::WDialogLoad(HKL_Gen_Settings_Dialog);
  kit::WDialogPutString(1424, buffer);
  // For d-space, q-space and s-space both are false: the radio buttons and numeric fields stay
  // disabled, no wave value is read back, and the space group alone can be changed.
  const bool two_theta = space == "2theta", tof = space == "TOF";
  kit::WDialogFieldState(1020, two_theta ? kit::Enabled : kit::Disabled);
  kit::WDialogFieldState(1021, tof ? kit::Enabled : kit::Disabled);
  if (two_theta) kit::WDialogPutRadioButton(1020);
  if (tof) kit::WDialogPutRadioButton(1021);
  kit::WDialogFieldState(1421, two_theta ? kit::Enabled : kit::Disabled);
  kit::WDialogFieldState(1422, tof ? kit::Enabled : kit::Disabled);
  kit::WDialogFieldState(1435, tof ? kit::Enabled : kit::Disabled);
  // wave[0] holds either the wavelength or dtt1, so outside 2theta and TOF the pattern's own
  // variable decides which disabled fields show it. A TOF pattern viewed in d-space shows dtt1 and
  // dtt2.
  const std::string& own = first.scat_var;
  if (two_theta || (!tof && own == "2theta")) kit::WDialogPutReal(1421, first.wave[0], "(F12.5)");
  if (tof || (!two_theta && own == "TOF")) {
    kit::WDialogPutReal(1422, first.wave[0], "(F12.5)");
    kit::WDialogPutReal(1435, first.wave[1], "(F12.5)");
  }
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::WDialogSelect(HKL_Gen_Settings_Dialog);
  if (kit::Dialog_Info(kit::Exit_Button) != kit::Id_OK) {
    message = "Cancelled";
    kit::WDialogUnload(HKL_Gen_Settings_Dialog);
    return;
  }
  kit::WDialogGetString(1424, buffer);
  buffer = Fit_Field(buffer, 30);
  if (two_theta) {
    float w = 0.0f;
    kit::WDialogGetReal(1421, w);
    // Written as a negation so that a NaN is refused along with zero and negative values.
    if (!(w > 0.0f)) {
      message = "Bad wavelength";
      kit::WDialogUnload(HKL_Gen_Settings_Dialog);
      return;
    }
    first.wave[0] = w;
  } else if (tof) {
    float dtt1 = 0.0f, dtt2 = 0.0f;
    kit::WDialogGetReal(1422, dtt1);
    kit::WDialogGetReal(1435, dtt2);
    // A dtt2 this small counts as zero, and dtt1 must then be positive: 0 and 0 are refused, while
    // dtt1 = 0 with dtt2 = 0.5 passes.
    if (std::fabs(dtt2) <= 1.0e-20f && !(dtt1 > 0.0f)) {
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      kit::WDialogUnload(HKL_Gen_Settings_Dialog);
      return;
    }
    first.wave[0] = dtt1, first.wave[1] = dtt2;
  }
  kit::WDialogUnload(HKL_Gen_Settings_Dialog);
  if (Blank(buffer)) {
    message = "Empty SPGR field";
    return;
  }
  spg::Spg_Type group;
  // The error flag outlives a call, so an earlier bad symbol would condemn this one if it were not
  // reset first.
  spg::Reset_Error_Symmetry();
  spg::Set_SpaceGroup(buffer, group);
  s.HKL_Gen_Crystal_System = Fit_Field(group.Crystal_System, 30);
  if (spg::Symmetry_Error_Flag || !Known_Crystal_System(s.HKL_Gen_Crystal_System)) {
    message = "Bad SPGR, unknow CrystalSys";
    return;
  }
  // The symbol reported by the group replaces the typed text where there is one; the typed text is
  // the fallback.
  s.HKL_Gen_Symbol = Fit_Field(group.HM_Symbol.empty() ? buffer : group.HM_Symbol, 30);
  status = 0;
  message.clear();
}

void Generate_HKL_List(int& status, std::string& message) {
  Plotter_State& s = State();
  // The stored cell is the starting point, and the fields replace it when the crystal system is
  // known, for which dialog 156 must be loaded. A field value of 5.43102 becomes round(5431.02) /
  // 1000 = 5.431.
  std::array<float, 6> fields = s.HKL_Gen_Cell;
  if (Known_Crystal_System(s.HKL_Gen_Crystal_System)) {
    kit::WDialogSelect(HKL_Gen_Dialog);
    for (std::size_t k = 0; k < 6; ++k) {
      kit::WDialogGetReal(Value_Field[k], fields[k]);
      // The field shows three decimals: that is the value the generation takes.
      fields[k] = std::round(fields[k] * 1000.0f) / 1000.0f;
    }
  }
  Generate_HKL_Marks(fields, status, message);
}

// The reverse of the control states set by Start_Marks. It may complete the stored cell, so its
// callers here follow it with Put_HKL_Gen_Cell_Values to show the result.
void Set_HKL_Gen_Cell_Fields() {
  Plotter_State& s = State();
  kit::WDialogSelect(HKL_Gen_Dialog);
  kit::WDialogFieldState(1437, kit::Enabled);
  kit::WDialogFieldState(1441, kit::Enabled);
  kit::WDialogFieldState(1438, kit::Disabled);
  kit::WDialogPutString(1439, s.HKL_Gen_Symbol);
  kit::WDialogPutString(1440, s.HKL_Gen_Crystal_System);
  for (std::size_t k = 0; k < 6; ++k) {
    kit::WDialogFieldState(Slider[k], kit::Disabled);
    kit::WDialogFieldState(Fine_Box[k], kit::Read_Only);
  }
  // Without a known system there is no rule for completing the cell or for telling free parameters
  // from fixed ones.
  if (!Known_Crystal_System(s.HKL_Gen_Crystal_System)) return;
  Complete_HKL_Gen_Cell(s.HKL_Gen_Crystal_System, s.HKL_Gen_Cell);
  const std::array<bool, 6> free = HKL_Gen_Free_Parameters(s.HKL_Gen_Crystal_System);
  for (std::size_t k = 0; k < 6; ++k) kit::WDialogFieldState(Value_Field[k], free[k] ? kit::Enabled : kit::Read_Only);
}

void Put_HKL_Gen_Cell_Values() {
  const Plotter_State& s = State();
  kit::WDialogSelect(HKL_Gen_Dialog);
  for (std::size_t k = 0; k < 6; ++k) kit::WDialogPutReal(Value_Field[k], s.HKL_Gen_Cell[k], "(F10.3)");
}

// Labels, Fine boxes and divisors describe one scale and are reset together. Slider positions and
// the reference cell are left to Start_Marks.
void Reset_HKL_Gen_Sliders() {
  Plotter_State& s = State();
  kit::WDialogSelect(HKL_Gen_Dialog);
  for (std::size_t k = 0; k < 6; ++k) {
    kit::WDialogPutString(Minus_Label[k], "-50%");
    kit::WDialogPutString(Plus_Label[k], "+50%");
    kit::WDialogPutCheckBox(Fine_Box[k], 0);
    s.HKL_Gen_Slider_Divisor[k] = 200.0f;
  }
}

void Handle_HKL_Gen_Dialog() {
  Plotter_State& s = State();
  // Selecting dialog 156 below needs it loaded, which this flag records.
  if (!s.Hkl_Gen_Open) return;
  kit::WDialogSelect(HKL_Gen_Dialog);
  const int type = s.Event_Type, id = s.Event_Message.Command_Value;
  if (type == kit::Close_Request || (type == kit::Push_Button && id == kit::Id_Cancel)) {
    Close_Tool();
    return;
  }
  if (type == kit::Push_Button) {
    if (id == 1437) {
      Start_Marks();
    } else if (id == 1438) {
      Set_HKL_Gen_Cell_Fields();
      Put_HKL_Gen_Cell_Values();
      kit::Event_Enable(kit::Field_Changed, false);
      Redraw_Plot();
    } else if (id == 1441) {
      int status = -1;
      // Start_Marks disables this button, so the settings change while the marks are stopped. A
      // refusal or a cancel leaves dialog 156 as it stands.
      Edit_HKL_Gen_Settings(status, Tool_Message());
      if (status != 0) {
        Show_Unless_Cancelled(Tool_Message());
        return;
      }
      Set_HKL_Gen_Cell_Fields();
      Put_HKL_Gen_Cell_Values();
    }
    return;
  }
  if (type != kit::Field_Changed) return;
  for (int k = 0; k < 6; ++k) {
    // The event is taken when both its values name the same control; ids outside the two tables,
    // such as the cell fields, fall through the loop without effect.
    if (id == Slider[k] && s.Event_Message.Value1 == id) {
      Slider_Moved(k);
      return;
    }
    if (id == Fine_Box[k] && s.Event_Message.Value1 == id) {
      Fine_Changed(k);
      return;
    }
  }
}

void Open_HKL_Gen_Tool() {
  Plotter_State& s = State();
  int status = -1;
  Edit_HKL_Gen_Settings(status, Tool_Message());
  if (status != 0) {
    Show_Unless_Cancelled(Tool_Message());
    return;
  }
  // With the tool already open the dialog must not be loaded a second time, so the call ends after
  // the settings.
  if (s.Hkl_Gen_Open) return;
  s.HKLGen_N = 0;
  Set_Menu_State_Calculation(4);
  kit::WDialogLoad(HKL_Gen_Dialog);
  Reset_HKL_Gen_Sliders();
  Set_HKL_Gen_Cell_Fields();
  Put_HKL_Gen_Cell_Values();
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  // Set last, when the controls are loaded and filled, because Handle_HKL_Gen_Dialog ignores
  // events until then.
  s.Hkl_Gen_Open = true;
}

void Register_HKL_Gen_Dialogs() {
  Register_Dialogs();
  Set_Window_Handler(HKL_Gen_Handler, Handle_HKL_Gen_Dialog);
  Register_Root_Command(cmd::HKL_Gen, Open_HKL_Gen_Tool);
}

}  // namespace vistrell
