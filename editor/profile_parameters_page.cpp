/*
 * Builds an editable page from one phase's parameters in one pattern and writes it back on OK.
 * Lists of Binding pair grid cells with PAR slots, and the opening and OK go through the same
 * lists, so a cell added there is both shown and stored. Uni, Npr and Nor are copied into the page
 * at the opening and choose the cells from then on, so a later change of the model does not shift
 * the layout. OK works group by group and stops after the first group with an unreadable cell.
 */
#include "profile_parameters_page.h"

#include <algorithm>
#include <array>

#include "dialog_fields.h"
#include "pattern_cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "base/parameter_slots.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

// Keeps a pattern number usable as an index of PCR_Patterns: 0 becomes 1, and a number past the
// end becomes the last one.
int Pattern_Of(int p) { return std::clamp(p, 1, PCR_Max_Patterns); }

// A value cell of a page grid and the PAR slot it shows; the code is in the next column.
struct Binding {
  // A pointer to member, not to a grid, lets one list serve both the page being filled and the
  // const page being stored.
  Code_Grid Profile_Page::*Grid;
  int Column;
  int Slot;
};

// The cells of tab 143 that the opening fills and OK reads, by the pattern kind and Npr. Only
// time of flight has its own cells; energy patterns are written with the constant-wavelength lines.
std::vector<Binding> Shape_Tab_Cells(const Profile_Page& page) {
  // U, V, W and IG; for time of flight Sig_2, Sig_1, Sig_0 and Z1.
  std::vector<Binding> b = {{&Profile_Page::Fwhm, 1, par::U},
                            {&Profile_Page::Fwhm, 3, par::V},
                            {&Profile_Page::Fwhm, 5, par::W},
                            {&Profile_Page::Fwhm, 7, par::G_Size}};
  const int npr = page.Npr;
  if (page.Uni == Uni_TOF) {
    // Fills value columns 9, 11, 13, 15 and 17 from five successive slots, so the PAR slots from
    // Gam_2 on must lie in the caption order Gam_2, Gam_1, Gam_0, LStr, LSiz.
    for (int j = 0; j < 5; ++j) b.push_back({&Profile_Page::Fwhm, 9 + 2 * j, par::Gam_2 + j});
    b.push_back({&Profile_Page::Shape, 1, par::ExtTOF});
    if (npr == Npr_Triple_PV || npr >= Npr_Numerical) {
      b.push_back({&Profile_Page::Shape, 3, par::TOF_Abs1});
      b.push_back({&Profile_Page::Shape, 5, par::TOF_Abs2});
    }
    return b;
  }
  // The split shape takes columns 9 to 18 for five extra values and their codes, which is why
  // Lay_Out_Shape_Tab leaves the Fwhm grid at 18 columns for it.
  if (npr == Npr_Split_PV) {
    const int slots[] = {par::U_Rght, par::V_Rght, par::W_Rght, par::Shp1, par::Shp2};
    for (int j = 0; j < 5; ++j) b.push_back({&Profile_Page::Fwhm, 9 + 2 * j, slots[j]});
  }
  // The position in this list decides the column, so its order must match the captions and the
  // first read-only column in Lay_Out_Shape_Tab. For Npr_TCH the three slots land in columns 1, 3
  // and 5, captioned X, Y and SZ, and columns 7 and 8 are read-only.
  std::vector<int> shape;
  switch (npr) {
    case Npr_Triple_PV: shape = {par::Shape1, par::X, par::Y, par::Shp1}; break;
    case Npr_Pseudo_Voigt: shape = {par::EtaPV, par::X}; break;
    case Npr_Pearson_VII: shape = {par::Shape1, par::X, par::Y}; break;
    case Npr_TCH: shape = {par::X, par::Y, par::L_Size}; break;
    case Npr_Numerical:
    case Npr_TOF_Exp_PV:
    case Npr_TOF_Epithermal: shape = {par::Shp1, par::Shp2}; break;
    case Npr_Split_PV: shape = {par::Shape1, par::X, par::EtaRght0, par::X_Rght}; break;
    case Npr_PV_Axial: shape = {par::EtaPV, par::X}; break;
    // An Npr without a case binds no shape cell, so OK reads nothing from the Shape grid.
    default: break;
  }
  for (std::size_t j = 0; j < shape.size(); ++j)
    b.push_back({&Profile_Page::Shape, 1 + 2 * static_cast<int>(j), shape[j]});
  return b;
}

std::vector<Binding> Asymmetry_Tab_Cells(const Profile_Page& page) {
  // Asym1..Asym4; for time of flight Alpha0, Beta0, Alpha1 and Beta1.
  std::vector<Binding> b = {{&Profile_Page::Asymmetry, 1, par::Asym1},
                            {&Profile_Page::Asymmetry, 3, par::Asym2},
                            {&Profile_Page::Asymmetry, 5, par::Asym3},
                            {&Profile_Page::Asymmetry, 7, par::Asym4}};
  // Decay and axial cells are listed under the same conditions that enable their grids at the
  // opening, so OK does not read a grid the user cannot edit.
  if (page.Uni == Uni_TOF && page.Npr == Npr_TOF_Epithermal)
    for (int j = 0; j < 4; ++j) b.push_back({&Profile_Page::Decay, 1 + 2 * j, par::Alph0t + j});
  if (page.Npr == Npr_TCH || page.Npr == Npr_PV_Axial) {
    b.push_back({&Profile_Page::Axial, 1, par::SL_asym});
    b.push_back({&Profile_Page::Axial, 3, par::DL_asym});
  }
  return b;
}

// Captions go to the odd columns, above the values, and the code columns between them stay blank.
// Four values over 8 columns fill 1, 3, 5 and 7; values that do not fit are dropped.
quellix::Slot_Vector<std::string> Captions(int columns, std::initializer_list<const char*> values) {
  quellix::Slot_Vector<std::string> c(columns);
  int k = 1;
  for (const char* v : values) {
    if (k > columns) break;
    c[k] = v;
    k += 2;
  }
  return c;
}

// Sets captions, read-only columns and grid size to suit the profile function. It has to run
// before the values are put in, since it may resize the Fwhm grid.
void Lay_Out_Shape_Tab(Profile_Page& page) {
  page.Shape_Read_Only.Resize(8, 0);
  if (page.Uni == Uni_TOF) {
    page.Fwhm_Captions = Captions(18, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"});
    page.Shape_Captions = Captions(8, {"Extinc", "Abs1", "Abs2", " "});
    page.Shape_Read_Only[7] = page.Shape_Read_Only[8] = true;
    // With the box disabled, Profile_Second_Wavelength_Changed ignores a change, so the second
    // grid stays closed for time of flight.
    page.Second_Box_Enabled = page.Second_Grid_Enabled = false;
    return;
  }
  if (page.Npr == Npr_Split_PV) {
    page.Fwhm_Captions = Captions(18, {"Ul", "Vl", "Wl", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"});
    page.Shape_Captions = Captions(8, {"Eta_0l", "X_l", "Eta_0r", "X_r"});
    return;
  }
  // Eight columns are enough from here on: the remaining functions bind Fwhm columns 1, 3, 5 and
  // 7, each with its code beside it.
  page.Fwhm.Resize(Fwhm_Grid_Id, 8, 1);
  page.Fwhm_Captions = Captions(8, {"U", "V", "W", "IG"});
  // First read-only column; 9 lies past the last one and locks nothing. Two shape parameters take
  // columns 1 to 4, which makes it 5, and three make it 7.
  int read_only_from = 9;
  switch (page.Npr) {
    case Npr_Gaussian:
    case Npr_Lorentzian:
    case Npr_Modified_Lorentzian:
    case Npr_Intermediate_Lorentzian:
      page.Shape_Captions = Captions(8, {" ", " ", " ", " "});
      read_only_from = 1;
      break;
    case Npr_Triple_PV: page.Shape_Captions = Captions(8, {"Eta_0", "X", "Y", "Shp1"}); break;
    case Npr_Pseudo_Voigt:
    case Npr_PV_Axial:
      page.Shape_Captions = Captions(8, {"Eta_0", "X", " ", " "});
      read_only_from = 5;
      break;
    case Npr_Pearson_VII:
      page.Shape_Captions = Captions(8, {"m_0", "X", "Y", " "});
      read_only_from = 7;
      break;
    case Npr_TCH:
      page.Shape_Captions = Captions(8, {"X", "Y", "SZ", " "});
      read_only_from = 7;
      break;
    case Npr_Numerical:
    case Npr_TOF_Exp_PV:
    case Npr_TOF_Epithermal:
      page.Shape_Captions = Captions(8, {"Shp1", "Shp2", " ", " "});
      read_only_from = 5;
      break;
    default: break;
  }
  for (int c = read_only_from; c <= 8; ++c) page.Shape_Read_Only[c] = true;
}

}  // namespace

Profile_Page Edit_Ref_Profile_Parameters(int ph, int p0) {
  Profile_Page page;
  const int p = Pattern_Of(p0);
  page.Phase = ph;
  page.Pattern = p;
  // Pads with blanks up to the width; a longer number is kept whole, not cut.
  auto field = [](std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
  };
  page.Title = "Profile Parameters: Phase " + field(quellix::system::Write_Format("(i2)", ph), 4) + " Pattern " +
               field(quellix::system::Write_Format("(i1)", p), 2);
  const PCR_Phase_Type& f = Phase(ph);
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  page.Uni = pat.Uni;
  page.Npr = f.Npr[p];
  page.Nor = pat.Nor;
  page.Fwhm_Captions = Captions(18, {"U", "V", "W", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"});
  page.Shape_Captions = Captions(8, {"Shape", "Shape #1", "Shape #2", "Shape #3"});
  page.Asymmetry_Captions = Captions(8, {"P1", "P2", "P3", "P4"});
  page.Decay_Captions = Captions(8, {"P5", "P6", "P7", "P8"});
  for (Code_Grid* g : {&page.Factors, &page.Cell, &page.Fwhm, &page.Shape, &page.Second, &page.Asymmetry, &page.Axial,
                       &page.Orientation})
    g->Row_Labels[1] = "Coefficients";
  page.Decay.Row_Labels[1] = "Coefficents";

  // Counted once here and passed to the state lookup of the cells put below.
  const Shared_Code_Counts counts = Count_Model_Codes();
  auto put = [&](Code_Grid& grid, int column, int row, int slot, const char* format) {
    Put_Code_Cell(grid, column, row, f.PAR(slot, p), Get_Code_State(f.PAR_Code(slot, p), counts), format);
  };
  put(page.Factors, 1, 1, par::Scale, Factors_Format);
  put(page.Factors, 3, 1, par::Bover, Factors_Format);
  // The values come from Cell_Pattern but the codes from PAR_Code, in successive slots from
  // Cell_A. For k = 4 the value goes to column 7 in the angle format, with the code of slot Cell_A
  // + 3.
  for (int k = 1; k <= 6; ++k)
    Put_Code_Cell(page.Cell, 2 * k - 1, 1, f.Cell_Pattern(k, p),
                  Get_Code_State(f.PAR_Code(par::Cell_A - 1 + k, p), counts),
                  k <= 3 ? Cell_Length_Format : Cell_Angle_Format);

  Lay_Out_Shape_Tab(page);
  for (const Binding& b : Shape_Tab_Cells(page)) put(page.*b.Grid, b.Column, 1, b.Slot, Profile_Table_Format);
  // The sign flag of the wavelength ratio doubles as the switch for separate second-wavelength
  // widths; Store_Profile_Data sets the same flag from a negative ratio.
  if (pat.Ratio_Negative == 1 && page.Uni != Uni_TOF) {
    page.Second_Wavelength = page.Second_Grid_Enabled = true;
    for (int j = 0; j < 3; ++j) put(page.Second, 1 + 2 * j, 1, par::U_Lam2 + j, Profile_Table_Format);
  }

  page.Decay_Enabled = false;
  if (page.Uni == Uni_TOF) {
    page.Asymmetry_Title = "Exponential Decay Parameters";
    // The last cell is bound to Asym4 whichever caption it gets; just the label depends on Npr
    // here.
    page.Asymmetry_Captions =
        Captions(8, {"Alph0", "Beta0", "Alph1", page.Npr == Npr_TOF_Ikeda_Carpenter ? "kappa" : "Beta1"});
    if (page.Npr == Npr_TOF_Epithermal) {
      page.Decay_Enabled = true;
      page.Decay_Captions = Captions(8, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
    }
  } else {
    page.Asymmetry_Captions = Captions(8, {"Asym1", "Asym2", "Asym3", "Asym4"});
  }
  page.Axial_Enabled = page.Npr == Npr_TCH || page.Npr == Npr_PV_Axial;
  for (const Binding& b : Asymmetry_Tab_Cells(page)) put(page.*b.Grid, b.Column, 1, b.Slot, Profile_Table_Format);

  // The three components of a direction fill columns 1 to 3 of row r as plain text, with no code
  // column between them.
  auto direction = [&](int r) {
    const auto& h = f.Pref_hkl(r, p);
    for (int i = 1; i <= 3; ++i) page.Axes_Grid.At(i, r).Text = Field_Real_Text(h[i], Profile_Table_Format);
  };
  // With Nor below 2 there is a single direction: row 1 is open in columns 1 to 3, and the rest of
  // the grid is locked.
  if (page.Nor < 2) {
    page.Axes = 1;
    page.Axes_Enabled = page.Steps_Enabled = false;
    direction(1);
    for (int r = 1; r <= Max_Profile_Axes; ++r)
      for (int c = 1; c <= 7; ++c) page.Axes_Read_Only[r][c] = r > 1 || c >= 4;
  } else {
    // The stored axis count is limited to the rows the grid has before it drives the loop.
    const int n = std::clamp(f.naxes[p], 0, Max_Profile_Axes);
    page.Steps_Enabled = page.Nor != Nor_Multi_Axial;
    if (page.Steps_Enabled) page.Steps = f.N_Int_steps[p];
    for (int r = 1; r <= n; ++r) {
      direction(r);
      // The slots of successive axes lie two apart: axis 1 uses PO_MDol_1 and PO_Frac_1, axis 2
      // the slots two further on, and axis 3 those four further on.
      put(page.Axes_Grid, 4, r, par::PO_MDol_1 - 2 + 2 * r, Profile_Table_Format);
      put(page.Axes_Grid, 6, r, par::PO_Frac_1 - 2 + 2 * r, Profile_Table_Format);
    }
    Profile_Axes_Changed(page, n);
  }
  put(page.Orientation, 1, 1, par::Pref1, Profile_Table_Format);
  put(page.Orientation, 3, 1, par::Pref2, Profile_Table_Format);
  return page;
}

std::string Profile_Help_Page(const Profile_Page& page) {
  return page.Uni == Uni_TOF ? Profile_Tof_Help_Topic : Profile_Help_Topic;
}

void Profile_Second_Wavelength_Changed(Profile_Page& page, bool checked) {
  if (!page.Second_Box_Enabled) return;
  page.Second_Wavelength = page.Second_Grid_Enabled = checked;
}

// With n = 3, rows 1 and 2 are open, row 3 is open but for column 7, the code beside its column 6
// value, and rows 4 and 5 are locked. With n = 0 the whole grid is locked.
void Profile_Axes_Changed(Profile_Page& page, int n) {
  n = std::clamp(n, 0, Max_Profile_Axes);
  page.Axes = n;
  for (int r = 1; r <= Max_Profile_Axes; ++r)
    for (int c = 1; c <= 7; ++c) page.Axes_Read_Only[r][c] = r > n || (r == n && c == 7);
}

void Profile_Set_All(Profile_Page& page, const std::string& state) {
  Set_All_Code_Cells(page.Factors, 2, state, Factors_Format);
  Set_All_Code_Cells(page.Cell, 2, state, Cell_Length_Format);
  if (page.Front == Profile_Shape_Tab_Id) {
    Set_All_Code_Cells(page.Fwhm, 2, state, Profile_Table_Format);
    // Read-only columns take no input, and the value cells that are not read take no code.
    Code_Grid& g = page.Shape;
    // Walking the bound cells leaves out the columns without a parameter. Put_Code_Cell is given
    // the value as a number to format, which could change what was typed, so the text is saved
    // first and put back afterwards.
    for (const Binding& b : Shape_Tab_Cells(page))
      if (b.Grid == &Profile_Page::Shape) {
        double v = 0.0;
        // A value that cannot be read gets no code, and the loop goes on to the next cell.
        if (!Field_Real_Value(g.At(b.Column, 1).Text, 0.0, Profile_Table_Format, v)) continue;
        const std::string text = g.At(b.Column, 1).Text;
        Put_Code_Cell(g, b.Column, 1, v, state, Profile_Table_Format);
        g.At(b.Column, 1).Text = text;
      }
    if (page.Second_Grid_Enabled) Set_All_Code_Cells(page.Second, 2, state, Profile_Table_Format);
  } else if (page.Front == Profile_Asymmetry_Tab_Id) {
    if (page.Axial_Enabled) Set_All_Code_Cells(page.Axial, 2, state, Profile_Table_Format);
    Set_All_Code_Cells(page.Asymmetry, 2, state, Profile_Table_Format);
    if (page.Decay_Enabled) Set_All_Code_Cells(page.Decay, 2, state, Profile_Table_Format);
  } else if (page.Front == Profile_Orientation_Tab_Id) {
    // This reaches the Pref1 and Pref2 cells; the codes in the axes grid are left as they are.
    Set_All_Code_Cells(page.Orientation, 2, state, Profile_Table_Format);
  }
}

bool Store_Profile_Page(const Profile_Page& page, std::string& message) {
  message.clear();
  PCR_Phase_Type& f = Phase(page.Phase);
  const int p = Pattern_Of(page.Pattern);
  PCR_Pattern_Type& pat = PCR_Patterns[p];
  // Value and code of a cell go together: when the value cannot be read, neither is stored. The
  // code is taken from the column after the value.
  auto read = [&](const Code_Grid& grid, int column, int row, int slot, std::string_view format) {
    float value = f.PAR(slot, p);
    if (!Get_Cell_Value(grid, column, row, f.PAR(slot, p), format, value)) return false;
    f.PAR(slot, p) = value;
    Get_Cell_Refine_Multiplier(grid, column + 1, row, f.PAR_Code(slot, p));
    return true;
  };
  auto read_real = [](const Code_Grid& grid, int column, int row, float& model, std::string_view format) {
    float value = model;
    if (!Get_Cell_Value(grid, column, row, model, format, value)) return false;
    model = value;
    return true;
  };

  bool ok = read(page.Factors, 1, 1, par::Scale, Factors_Format);
  // The read stands before "&& ok" so that it runs even after a failure; the other way round, one
  // bad cell would leave the later ones of its group unread and unstored. The loops below keep
  // this order for the same reason.
  ok = read(page.Factors, 3, 1, par::Bover, Factors_Format) && ok;
  if (!ok) {
    message = "Undefine Scale or Overall Displacement parameters";
    return false;
  }
  // Each entry starts from the model's value, so a cell that cannot be read still leaves a defined
  // number for Store_Pattern_Cell. That call comes before the check, so the readable cells are
  // handed over even when the message follows.
  std::array<float, 6> cell{};
  for (int k = 1; k <= 6; ++k) {
    float& value = cell[k - 1];
    value = f.Cell_Pattern(k, p);
    ok = read_real(page.Cell, 2 * k - 1, 1, value, k <= 3 ? Cell_Length_Format : Cell_Angle_Format) && ok;
    Get_Cell_Refine_Multiplier(page.Cell, 2 * k, 1, f.PAR_Code(par::Cell_A - 1 + k, p));
  }
  Store_Pattern_Cell(page.Phase, p, cell);
  if (!ok) {
    message = "Undefine Cell parameters";
    return false;
  }
  for (const Binding& b : Shape_Tab_Cells(page))
    ok = read(page.*b.Grid, b.Column, 1, b.Slot, Profile_Table_Format) && ok;
  // For time of flight the flag is left alone, as the box is disabled there. Otherwise it follows
  // the box, and unchecking it leaves the U_Lam2 slots and their codes as they were.
  if (page.Uni != Uni_TOF) {
    pat.Ratio_Negative = page.Second_Wavelength ? 1 : 0;
    if (page.Second_Wavelength)
      for (int j = 0; j < 3; ++j) ok = read(page.Second, 1 + 2 * j, 1, par::U_Lam2 + j, Profile_Table_Format) && ok;
  }
  if (!ok) {
    message = "Some fields are undefined (1)";
    return false;
  }
  for (const Binding& b : Asymmetry_Tab_Cells(page))
    ok = read(page.*b.Grid, b.Column, 1, b.Slot, Profile_Table_Format) && ok;
  if (!ok) {
    message = "Some fields are undefined (2)";
    return false;
  }
  auto direction = [&](int r) {
    auto& h = f.Pref_hkl(r, p);
    for (int i = 1; i <= 3; ++i) ok = read_real(page.Axes_Grid, i, r, h[i], Profile_Table_Format) && ok;
  };
  if (page.Nor >= 2) {
    // Rows past the chosen number of axes are not read, so their directions and slots keep the
    // model's values.
    f.naxes[p] = page.Axes;
    if (page.Nor == Nor_Multi_Axial_Wright) f.N_Int_steps[p] = page.Steps;
    for (int r = 1; r <= page.Axes; ++r) {
      direction(r);
      ok = read(page.Axes_Grid, 4, r, par::PO_MDol_1 - 2 + 2 * r, Profile_Table_Format) && ok;
      ok = read(page.Axes_Grid, 6, r, par::PO_Frac_1 - 2 + 2 * r, Profile_Table_Format) && ok;
    }
  } else {
    // Columns 4 to 7 are locked in this layout, so the three components are all that is read from
    // the axes grid.
    direction(1);
  }
  ok = read(page.Orientation, 1, 1, par::Pref1, Profile_Table_Format) && ok;
  ok = read(page.Orientation, 3, 1, par::Pref2, Profile_Table_Format) && ok;
  if (!ok) {
    message = "Some fields are undefined (3)";
    return false;
  }
  return true;
}

}  // namespace tarnvale::editor
