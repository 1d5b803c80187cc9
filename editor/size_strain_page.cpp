/*
 * Carries a phase's size and strain broadening parameters for one pattern between the model and
 * the page's lists, flags and grids. Edit_Ref_Size_Strain builds the page through the two fill
 * functions, the functions for a choice or button change the page alone, and
 * Store_Size_Strain_Page writes the phase. Str, Strain_Model and Size_Model together decide which
 * grid stands for which PAR slots, and several grids share slots. The fill and the store must
 * therefore agree on the layout: a value in an odd column, its refinement box in the next one. The
 * store compares cell texts with the model's current values, so it needs the phase and pattern the
 * page was filled from.
 */
#include "size_strain_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "dialog_fields.h"
#include "laue_class_tables.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "base/parameter_slots.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

constexpr int Strain_Slot = par::Str1 - 1;  // strain coefficient s in PAR slot Strain_Slot + s
constexpr int Mixing_Slot = par::LorStr;    // Lorentzian strain mixing coefficient
constexpr int Size_Slot = par::Size1 - 1;   // size coefficient s in PAR slot Size_Slot + s
// The strain limit covers Str1 to Str3 and the twelve additional coefficients Str4 to Str15; the
// store caps a class's number of terms with both limits.
constexpr int Max_Strain_Coefficients = 15, Max_Size_Coefficients = 9;

// A pattern number outside the range is moved to the nearest valid one, so 0 reads pattern 1.
int Pattern_Of(int p) { return std::clamp(p, 1, PCR_Max_Patterns); }

// List 1413 entry of a formulation and back.
int Formulation_Entry(int str) {
  // Quartic strain appears with both signs: the negative one has general size parameters as well.
  // A value not listed gives 0, nothing selected, and the store then leaves the phase alone.
  switch (str) {
    case Str_Profile_Strain: return 1;
    case Str_Quartic_Strain: return 2;
    case Str_Quadratic_Size: return 3;
    case -Str_Quartic_Strain: return 4;
    case Str_Quadratic_Size_General_Strain: return 5;
    default: return 0;
  }
}
int Formulation_Of(int entry) {
  // The entry indexes this table unchecked; the store calls it after testing for 1 to 5.
  static constexpr int str[] = {0,
                                Str_Profile_Strain,
                                Str_Quartic_Strain,
                                Str_Quadratic_Size,
                                -Str_Quartic_Strain,
                                Str_Quadratic_Size_General_Strain};
  return str[entry];
}
bool Has_General_Size(int str) {
  // These are list entries 3 to 5, which Size_Strain_Formulation_Chosen tests as entry >= 3; a
  // reordered list would have to change both.
  return str == -Str_Quartic_Strain || str == Str_Quadratic_Size || str == Str_Quadratic_Size_General_Strain;
}
bool Shows_Str123(int str, int strain_model) {
  // With quartic strain, Str1 to Str3 count as parameters of their own just for strain model 0.
  // For a Laue class the same slots hold the class's first terms.
  return str == Str_Profile_Strain || str == Str_Quadratic_Size_General_Strain ||
         (str == Str_Quartic_Strain && strain_model == 0);
}

template <std::size_t N>
const Laue_Class_Labels* Class_Of_Code(const std::array<Laue_Class_Labels, N>& table, int code) {
  for (const Laue_Class_Labels& c : table)
    if (c.Code == code) return &c;
  // Callers take null as no terms to show.
  return nullptr;
}
// The class of list entry k; an entry without a class of its own shares the one above it (the
// size list pairs m3 / m3m, 6/m / 6/mmm, 4/m / 4/mmm). The blank last entry names none.
template <std::size_t N, std::size_t M>
const Laue_Class_Labels* Class_Of_Entry(const std::array<Laue_Class_Labels, N>& table,
                                        const std::array<const char*, M>& /*list*/, int entry) {
  // The list is passed for its length M alone. Entries count from 1, so entry M is the blank last
  // one.
  if (entry < 1 || entry >= static_cast<int>(M)) return nullptr;
  // Looks one entry back at most: if entry 3 has a class and entry 4 has none, 4 finds nothing at
  // k = 4 and takes the class at k = 3.
  for (int k = entry; k >= entry - 1 && k >= 1; --k)
    for (const Laue_Class_Labels& c : table)
      if (c.Entry == k) return &c;
  return nullptr;
}

// The value grid of a Laue-class list given the columns of its labels; cells that remain stay.
void Match_Columns(const Laue_Class_Grid& labels, Code_Grid& grid) {
  // Two classes with equally many columns leave the grid untouched, so the numbers typed stay
  // under the new captions.
  if (grid.Columns != labels.Column_Count()) grid.Resize(grid.Id, labels.Column_Count(), 1);
}

bool Read_Integer(const std::string& text, long& value) {
  // Blanks around the number are allowed, but a blank cell is a failure and not a 0.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // std::from_chars accepts a minus sign but no plus, so the plus is stepped over by hand.
  if (*begin == '+') ++begin;
  long v = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  // The whole text must be used up: "3.5" stops at the point and fails, as does a number too large
  // for long. value is then left as it was.
  if (ec != std::errc{} || ptr != end) return false;
  value = v;
  return true;
}
// Rule numbers are reals shown as integers, halves away from zero.
std::string Rule_Text(float v) { return std::to_string(std::lround(static_cast<double>(v))); }

void Put_Pair(Code_Grid& grid, int column, int slot, const PCR_Phase_Type& f, int p, const Shared_Code_Counts& counts,
              const char* format) {
  // Every pair drawn here sits in row 1; the size rules, with one row per rule, call Put_Code_Cell
  // themselves.
  Put_Code_Cell(grid, column, 1, f.PAR(slot, p), Get_Code_State(f.PAR_Code(slot, p), counts), format);
}

}  // namespace

Size_Strain_Page Edit_Ref_Size_Strain(int ph, int p) {
  Size_Strain_Page page;
  page.Phase = ph;
  page.Pattern = p;
  // The numbers as written into fields of four and two characters: "Phase  2   Pattern 1 ".
  auto field = [](std::string text, std::size_t width) {
    // Pads but never cuts, so a number wider than its field still shows in full.
    text.resize(std::max(width, text.size()), ' ');
    return text;
  };
  page.Title = "Size / Strain Information: Phase " + field(quellix::system::Write_Format("(i2)", ph), 4) + " Pattern " +
               field(quellix::system::Write_Format("(i1)", p), 2);
  page.Strain.Row_Labels[1] = "Coefficients";
  page.Mixing.Row_Labels[1] = "Coefficient";
  page.Additional.Row_Labels[1] = "Coefficents";
  page.Additional_Captions.Resize(18);
  // Captions stand over the value columns, and the first three coefficients have a grid of their
  // own: j = 1 gives "Str4" in column 1, j = 9 gives "Str12" in column 17.
  for (int j = 1; j <= 9; ++j) page.Additional_Captions[2 * j - 1] = std::string("Str").append(std::to_string(j + 3));
  for (int r = 1; r <= Max_Size_Rules; ++r) page.Rules.Row_Labels[r] = std::string("#").append(std::to_string(r));
  page.Formulation = Formulation_Entry(Phase(ph).Str);
  Fill_Strain_Tab(page);
  Fill_Size_Tab(page);
  return page;
}

void Fill_Strain_Tab(Size_Strain_Page& page) {
  // Two passes over the same cases follow: the first sets the list selection and the enabled
  // flags, the second picks the sub-dialog and fills its grid. A new strain model needs a branch
  // in both.
  const PCR_Phase_Type& f = Phase(page.Phase);
  const int p = Pattern_Of(page.Pattern);
  const int str = f.Str, m = f.Strain_Model;
  // The codes of the model are counted once here and the result is handed to each pair.
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int i = 1; i <= 3; ++i) {
    // Coefficient i goes to column 2i - 1, so Str3 is in column 5 with its box in 6. Without these
    // parameters the cell shows a fixed 0.0, and the store must then compare it with 0 and not
    // with the slot, which may hold a class term.
    if (Shows_Str123(str, m)) Put_Pair(page.Strain, 2 * i - 1, Strain_Slot + i, f, p, counts, Strain_Fill_Format);
    else Put_Code_Cell(page.Strain, 2 * i - 1, 1, 0.0, "fixed", Strain_Fill_Format);
  }
  // The mixing coefficient needs both a fitting strain model and a profile number of this pattern
  // from Npr_TCH upwards. The store reads the cell just when this flag is set.
  page.Mixing_Enabled =
      (m != 0 || str == Str_Quartic_Strain || str == Str_Quadratic_Size_General_Strain) && f.Npr[p] >= Npr_TCH;
  if (page.Mixing_Enabled) Put_Pair(page.Mixing, 1, Mixing_Slot, f, p, counts, Coefficient_Format);

  page.Axial_Enabled = page.Additional_Enabled = page.Quartic_Enabled = false;
  page.Strain_Model = Strain_None;
  // The sign of Str concerns the size part, so the strain tab treats both signs of quartic strain
  // alike.
  const int s = std::abs(str);
  if (s == 0) {
    // For Str 0 the list can name model 7 and models from 9 up. The others, such as 5, show as
    // "None", and the store takes care to keep them.
    if (m == 7) {
      page.Strain_Model = Strain_Axial;
      page.Axial_Enabled = true;
    } else if (m >= 9) {
      page.Strain_Model = Strain_Additional;
      page.Additional_Enabled = true;
    }
  } else if (s == 1) {
    if (m == 0) {
      page.Strain_Model = Strain_Additional;
      page.Additional_Title = "General Parameters";
      page.Additional_Enabled = true;
    } else {
      page.Strain_Model = Strain_Quartic;
      page.Quartic_Enabled = true;
    }
  } else if (s == 3) {
    page.Strain_Model = Strain_Additional;
    page.Additional_Title = "General Parameters";
  }

  if (s == 0 && m == 7) {
    page.Strain_Shown = Axial_Sub_Id;
    // The axis components have no refinement codes, so the texts fill columns 1 to 3 without
    // boxes.
    for (int i = 1; i <= 3; ++i) page.Axial.At(i, 1).Text = Field_Real_Text(f.Axial_Vector[i], Axial_Format);
  } else if (s == 0 && m >= 9) {
    page.Strain_Shown = Additional_Sub_Id;
    if (page.Additional.Columns != 10) page.Additional.Resize(Additional_Grid_Id, 10, 1);
    page.Additional_Captions.Resize_Keeping(10);
    // Five pairs from Str4 on: j = 1 puts Str4 in column 1, j = 5 puts Str8 in column 9.
    for (int j = 1; j <= 5; ++j)
      Put_Pair(page.Additional, 2 * j - 1, Strain_Slot + 3 + j, f, p, counts, Coefficient_Format);
  } else if (s == 0) {
    page.Strain_Shown = Axial_Sub_Id;
    // "None" has no sub-dialog of its own and shows the axial one with its grid disabled.
    page.Axial_Grid_Enabled = false;
  } else if ((s == 1 && m == 0) || s == 3) {
    page.Strain_Shown = Additional_Sub_Id;
    page.Additional.Resize(Additional_Grid_Id, 24, 1);
    page.Additional_Captions.Resize(24);
    for (int j = 1; j <= 12; ++j) {
      std::string n = quellix::system::Write_Format("(i2)", j);
      // The two-character format puts a blank before a single digit; removing it gives "Str1" and
      // not "Str 1".
      n.erase(0, n.find_first_not_of(' '));
      page.Additional_Captions[2 * j - 1] = "Str" + n;
      // Twelve pairs here: the last, j = 12, is in column 23 and slot Strain_Slot + 15.
      Put_Pair(page.Additional, 2 * j - 1, Strain_Slot + 3 + j, f, p, counts, Coefficient_Format);
    }
  } else if (s == 1) {
    page.Strain_Shown = Quartic_Sub_Id;
    // The labels come first, since Match_Columns takes the number of columns from them.
    Set_Quartic_Strain_Labels(m, page.Quartic_Labels);
    Match_Columns(page.Quartic_Labels, page.Quartic);
    // Class terms start at Strain_Slot + 1, the slots of Str1 to Str3 included. A code without a
    // class leaves the grid without values.
    if (const Laue_Class_Labels* c = Class_Of_Code(Strain_Laue_Classes, m))
      for (int t = 1; t <= c->Terms; ++t)
        Put_Pair(page.Quartic, 2 * t - 1, Strain_Slot + t, f, p, counts, Coefficient_Format);
  }
}

void Fill_Size_Tab(Size_Strain_Page& page) {
  const PCR_Phase_Type& f = Phase(page.Phase);
  const int p = Pattern_Of(page.Pattern);
  // One number codes the whole size model: -Max_Size_Rules to -2 is that many rules negated, 1 or
  // -1 a vector, 15 to 22 a harmonic class. Other values show as "None".
  const int z = f.Size_Model;
  const Shared_Code_Counts counts = Count_Model_Codes();
  page.Platelet_Enabled = page.Rules_Enabled = page.Harmonic_Enabled = false;
  page.General_Size_Enabled = Has_General_Size(f.Str);
  page.Size_Model = Size_None;
  if (z >= -Max_Size_Rules && z <= -2) {
    page.Rules_Enabled = true;
    page.Size_Model = Size_Rules;
  } else if (z == 1 || z == -1) {
    page.Platelet_Enabled = true;
    page.Size_Model = Size_Platelet;
  } else if (z >= 15 && z <= 22) {
    page.Harmonic_Enabled = true;
    page.Size_Model = Size_Harmonic;
  }
  // Done before the size models, whose branches below may replace Size_Shown: a phase with both
  // opens on its size model, while the general parameters are filled in as well.
  if (page.General_Size_Enabled) {
    page.Size_Shown = General_Size_Sub_Id;
    for (int j = 1; j <= 6; ++j)
      Put_Pair(page.General_Size, 2 * j - 1, Size_Slot + j, f, p, counts, Coefficient_Format);
  }
  if (z >= -Max_Size_Rules && z <= -2) {
    page.Size_Shown = Size_Rules_Sub_Id;
    // Each rule is a row: its five numbers in columns 1 to 5, its size in column 6 and the box in
    // 7. Rule i keeps its size in size slot i, so a model of -4 fills rows 1 to 4 from slots 1 to
    // 4.
    for (int i = 1; i <= -z; ++i) {
      for (int n = 1; n <= 5; ++n) page.Rules.At(n, i).Text = Rule_Text(f.SelSize_Coeff(n, i));
      Put_Code_Cell(page.Rules, 6, i, f.PAR(Size_Slot + i, p), Get_Code_State(f.PAR_Code(Size_Slot + i, p), counts),
                    Coefficient_Format);
    }
  } else if (z == 1 || z == -1) {
    page.Size_Shown = Platelet_Sub_Id;
    for (int i = 1; i <= 3; ++i)
      page.Platelet.At(i, 1).Text = Field_Real_Text(f.Platelet_Vector[i], Coefficient_Format);
  } else if (z >= 15 && z <= 22) {
    page.Size_Shown = Harmonic_Sub_Id;
    Set_Harmonic_Size_Labels(z, page.Harmonic_Labels);
    Match_Columns(page.Harmonic_Labels, page.Harmonic);
    // Term t uses size slot t, the slots that the rules and the general parameters also use;
    // Size_Model and Str tell what a slot means.
    if (const Laue_Class_Labels* c = Class_Of_Code(Size_Laue_Classes, z))
      for (int t = 1; t <= c->Terms; ++t)
        Put_Pair(page.Harmonic, 2 * t - 1, Size_Slot + t, f, p, counts, Coefficient_Format);
  } else if (!page.General_Size_Enabled) {
    // Without a size model the generalized size parameters, when there are any, stay in front.
    page.Size_Shown = Platelet_Sub_Id;
    page.Platelet_Grid_Enabled = false;
  } else {
    page.Platelet_Grid_Enabled = false;
  }
}

void Size_Strain_Formulation_Chosen(Size_Strain_Page& page, int entry) {
  // An entry off the list is ignored. A valid one changes just the selection and the general size
  // flag; the cells stay as filled, and the phase gets its new Str at the store.
  if (entry < 1 || entry > 5) return;
  page.Formulation = entry;
  page.General_Size_Enabled = entry >= 3;
}

void Strain_Model_Chosen(Size_Strain_Page& page, int entry) {
  // Relies on the entries being consecutive, with Strain_None lowest and Strain_Quartic highest.
  if (entry < Strain_None || entry > Strain_Quartic) return;
  page.Strain_Model = entry;
  page.Axial_Enabled = entry == Strain_Axial;
  page.Additional_Enabled = entry == Strain_Additional;
  page.Quartic_Enabled = entry == Strain_Quartic;
  // These two share the axial sub-dialog; for "None" its grid is shown but disabled.
  if (entry == Strain_None || entry == Strain_Axial) {
    page.Strain_Shown = Axial_Sub_Id;
    page.Axial_Grid_Enabled = entry == Strain_Axial;
  } else if (entry == Strain_Additional) {
    page.Strain_Shown = Additional_Sub_Id;
    page.Additional_Grid_Enabled = true;
  } else {
    page.Strain_Shown = Quartic_Sub_Id;
    page.Quartic_Grid_Enabled = true;
    // Brings captions and columns in line with the class selected in the list. On the blank entry
    // both stay as they were.
    if (const Laue_Class_Labels* c =
            Class_Of_Entry(Strain_Laue_Classes, Strain_Laue_List, page.Quartic_Labels.Selected)) {
      Set_Quartic_Strain_Labels(c->Code, page.Quartic_Labels);
      Match_Columns(page.Quartic_Labels, page.Quartic);
    }
  }
}

void Size_Model_Chosen(Size_Strain_Page& page, int entry) {
  // The same reliance on order as for the strain models: Size_None lowest, Size_Harmonic highest.
  if (entry < Size_None || entry > Size_Harmonic) return;
  page.Size_Model = entry;
  page.Platelet_Enabled = entry == Size_Platelet;
  page.Rules_Enabled = entry == Size_Rules;
  page.Harmonic_Enabled = entry == Size_Harmonic;
  if (entry == Size_None || entry == Size_Platelet) {
    page.Size_Shown = Platelet_Sub_Id;
    page.Platelet_Grid_Enabled = entry == Size_Platelet;
  } else if (entry == Size_Rules) {
    page.Size_Shown = Size_Rules_Sub_Id;
    page.Rules_Grid_Enabled = true;
  } else {
    page.Size_Shown = Harmonic_Sub_Id;
    page.Harmonic_Grid_Enabled = true;
    // The selected entry may be the second of a pair, so the class is looked up by entry and not
    // by code.
    if (const Laue_Class_Labels* c = Class_Of_Entry(Size_Laue_Classes, Size_Laue_List, page.Harmonic_Labels.Selected)) {
      Set_Harmonic_Size_Labels(c->Code, page.Harmonic_Labels);
      Match_Columns(page.Harmonic_Labels, page.Harmonic);
    }
  }
}

void Strain_Laue_Class_Chosen(Size_Strain_Page& page, int entry) {
  const Laue_Class_Labels* c = Class_Of_Entry(Strain_Laue_Classes, Strain_Laue_List, entry);
  // An entry outside the list changes nothing, not even the selection.
  if (c == nullptr) {
    // The blank entry names no class: selected, captions left.
    if (entry >= 1 && entry <= static_cast<int>(Strain_Laue_List.size())) page.Quartic_Labels.Selected = entry;
    return;
  }
  Set_Quartic_Strain_Labels(c->Code, page.Quartic_Labels);
  Match_Columns(page.Quartic_Labels, page.Quartic);
}

void Size_Laue_Class_Chosen(Size_Strain_Page& page, int entry) {
  const Laue_Class_Labels* c = Class_Of_Entry(Size_Laue_Classes, Size_Laue_List, entry);
  if (c == nullptr) {
    // Selecting the blank entry is remembered, and the store then finds no class and leaves the
    // phase's size model as it is.
    if (entry >= 1 && entry <= static_cast<int>(Size_Laue_List.size())) page.Harmonic_Labels.Selected = entry;
    return;
  }
  // Has to precede the assignment of Selected below, so that the entry chosen is what finally
  // stands. The store resolves it through Class_Of_Entry to the same class again.
  Set_Harmonic_Size_Labels(c->Code, page.Harmonic_Labels);
  Match_Columns(page.Harmonic_Labels, page.Harmonic);
  // The second class of a pair keeps its own entry.
  page.Harmonic_Labels.Selected = entry;
}

void Size_Strain_Set_All(Size_Strain_Page& page, const std::string& state) {
  // The texts as shown stay, so that an OK keeps the model's values of untouched cells.
  if (page.Front == Strain_Tab_Id) {
    Set_All_Code_Cells(page.Strain, 2, state, Strain_Fill_Format);
    if (page.Mixing_Enabled) Set_All_Code_Cells(page.Mixing, 2, state, Coefficient_Format);
    if (page.Strain_Shown == Additional_Sub_Id) Set_All_Code_Cells(page.Additional, 2, state, Coefficient_Format);
    else if (page.Strain_Shown == Quartic_Sub_Id) Set_All_Code_Cells(page.Quartic, 2, state, Coefficient_Format);
  } else if (page.Front == Size_Tab_Id) {
    // The box column is 7 in this grid, after the five rule numbers and the size; in the paired
    // grids the first box is in column 2.
    if (page.Size_Shown == Size_Rules_Sub_Id) Set_All_Code_Cells(page.Rules, 7, state, Coefficient_Format);
    else if (page.Size_Shown == Harmonic_Sub_Id) Set_All_Code_Cells(page.Harmonic, 2, state, Coefficient_Format);
    else if (page.Size_Shown == General_Size_Sub_Id)
      Set_All_Code_Cells(page.General_Size, 2, state, Coefficient_Format);
  }
}

bool Store_Size_Strain_Page(const Size_Strain_Page& page, std::string& message) {
  message.clear();
  // A formulation the list cannot show (nothing selected) leaves the model as it is.
  if (page.Formulation < 1 || page.Formulation > 5) return true;
  PCR_Phase_Type& f = Phase(page.Phase);
  const int p = Pattern_Of(page.Pattern);
  // Saved before anything is written: the Str1 to Str3 comparison and both "None" cases below
  // depend on the models as they were when the page opened.
  const int opened_str = f.Str, opened_strain = f.Strain_Model, opened_size = f.Size_Model;
  // Set before the cells are read, because the branches below choose the strain model and the
  // number of pairs by the new formulation.
  f.Str = Formulation_Of(page.Formulation);

  // Value cell (column, row) and the box beside it into PAR / PAR_Code slot; false when unreadable.
  auto read = [&](const Code_Grid& grid, int column, int row, int slot, const char* format) {
    // The slot's present value is passed along with the text, so a cell still showing that value's
    // rounded form need not lose digits. The slot and its code change only when the cell reads.
    float value = f.PAR(slot, p);
    if (!Get_Cell_Value(grid, column, row, f.PAR(slot, p), format, value)) return false;
    f.PAR(slot, p) = value;
    Get_Cell_Refine_Multiplier(grid, column + 1, row, f.PAR_Code(slot, p));
    return true;
  };
  auto read_pairs = [&](const Code_Grid& grid, int pairs, int first_slot, const char* format) {
    bool ok = true;
    // The read stands left of the &&, so the remaining pairs are still read after one has failed.
    // Pair j goes from column 2j - 1 to slot first_slot + j - 1: with Strain_Slot + 4, pair 5 is
    // Str8 in column 9.
    for (int j = 1; j <= pairs; ++j) ok = read(grid, 2 * j - 1, 1, first_slot + j - 1, format) && ok;
    return ok;
  };
  auto read_vector = [&](const Code_Grid& grid, Axis_Slots& v, const char* format) {
    // Gathered first and copied only when all three components read, so the vector is never a mix
    // of old and new ones.
    std::array<float, 3> w{};
    for (int i = 1; i <= 3; ++i) {
      const float model = v[i];
      if (!Get_Cell_Value(grid, i, 1, model, format, w[i - 1])) return false;
    }
    for (int i = 1; i <= 3; ++i) v[i] = w[i - 1];
    return true;
  };

  // Str1..Str3 into working copies, the codes starting from the stored ones.
  std::array<float, 4> value{}, code{};
  for (int i = 1; i <= 3; ++i) {
    const int slot = Strain_Slot + i;
    value[i] = f.PAR(slot, p);
    code[i] = f.PAR_Code(slot, p);
    const char* format = Strain_Fill_Format;
    // A cell filled with 0.0 for a formulation without these parameters compares to 0.
    const float model = Shows_Str123(opened_str, opened_strain) ? f.PAR(slot, p) : 0.0f;
    if (!Get_Cell_Value(page.Strain, 2 * i - 1, 1, model, format, value[i])) {
      message = "Undefine Values parameters";
      return false;
    }
    Get_Cell_Refine_Multiplier(page.Strain, 2 * i, 1, code[i]);
  }
  // A disabled mixing cell is not read, so its contents cannot block the store.
  if (page.Mixing_Enabled && !read(page.Mixing, 1, 1, Mixing_Slot, Coefficient_Format)) {
    message = "Lorentzian Strain mixing is undefined";
    return false;
  }

  switch (page.Strain_Model) {
    case Strain_Axial:
      f.Strain_Model = 7;
      if (!read_vector(page.Axial, f.Axial_Vector, Axial_Format)) {
        message = "Axial vector is undefined";
        return false;
      }
      break;
    case Strain_Additional: {
      // These are the codes Fill_Strain_Tab recognises for the additional grid: 9 with profile
      // strain, shown as five pairs, and 0 with the other formulations. The pair counts below
      // follow the same split.
      f.Strain_Model = f.Str == Str_Profile_Strain ? 9 : 0;
      const bool ok = f.Str == Str_Profile_Strain
                          ? read_pairs(page.Additional, 5, Strain_Slot + 4, Coefficient_Format)
                          : read_pairs(page.Additional, 12, Strain_Slot + 4, Coefficient_Format);
      if (!ok) {
        message = "Additional Strain Parameters are undefined";
        return false;
      }
      break;
    }
    case Strain_Quartic: {
      const Laue_Class_Labels* c = Class_Of_Entry(Strain_Laue_Classes, Strain_Laue_List, page.Quartic_Labels.Selected);
      if (c == nullptr) break;  // the blank entry: the strain model stays
      f.Strain_Model = c->Code;
      // The terms go to Str1 onwards, which is why the working copies above must not be written
      // for a class.
      if (!read_pairs(page.Quartic, std::min(c->Terms, Max_Strain_Coefficients), Strain_Slot + 1, Coefficient_Format)) {
        message = "Broadening model was not completly fill";
        return false;
      }
      break;
    }
    // With profile strain an opened 5 stays 5, while 7 or 9, which the list does name, becomes 0.
    // Any other formulation gives 0.
    default:
      // "None" stands for every strain model of Str 0 that the list cannot name: the one opened stays.
      f.Strain_Model = (opened_strain != 7 && opened_strain < 9 && f.Str == Str_Profile_Strain) ? opened_strain : 0;
      break;
  }
  // Only now are both Str and Strain_Model final. For quartic strain with a class the test is
  // false, and the class terms just read into these slots stay.
  if (Shows_Str123(f.Str, f.Strain_Model))
    for (int i = 1; i <= 3; ++i) {
      f.PAR(Strain_Slot + i, p) = value[i];
      f.PAR_Code(Strain_Slot + i, p) = code[i];
    }

  switch (page.Size_Model) {
    case Size_Platelet:
      // A needle vector (-1) stays one.
      f.Size_Model = opened_size == -1 ? -1 : 1;
      if (!read_vector(page.Platelet, f.Platelet_Vector, Coefficient_Format)) {
        message = "Platelets vector is undefined";
        return false;
      }
      break;
    case Size_Rules: {
      // Counts the rules read without a break: the first row that does not read ends the list.
      // With rows 1 to 3 good and row 4 blank, n is 3 and row 5 is not looked at.
      int n = 0;
      for (int i = 1; i <= Max_Size_Rules; ++i) {
        std::array<float, 6> rule{};
        bool ok = true;
        for (int k = 1; k <= 5; ++k) {
          long v = 0;
          // Needed because the grid shows rounded numbers: a stored 2.6 appears as "3", and an
          // untouched "3" gives 2.6 back, while a typed 4 is stored as 4.
          const float model = f.SelSize_Coeff(k, i);
          if (!Read_Integer(page.Rules.At(k, i).Text, v)) {
            ok = false;
            break;
          }
          // The text shown for the model's real keeps it.
          rule[k] = page.Rules.At(k, i).Text == Rule_Text(model) ? model : static_cast<float>(v);
        }
        float size = f.PAR(Size_Slot + i, p);
        // Tested before the rule is stored, so a row with good numbers but an unreadable size
        // leaves its slots alone and ends the list too.
        if (!ok || !Get_Cell_Value(page.Rules, 6, i, f.PAR(Size_Slot + i, p), Coefficient_Format, size)) break;
        n = i;
        for (int k = 1; k <= 5; ++k) f.SelSize_Coeff(k, i) = rule[k];
        f.PAR(Size_Slot + i, p) = size;
        Get_Cell_Refine_Multiplier(page.Rules, 7, i, f.PAR_Code(Size_Slot + i, p));
      }
      // Counted afresh from the accepted rules: those whose first three numbers are all 0.
      f.SelSize_Free = 0;
      for (int i = 1; i <= n; ++i)
        if (f.SelSize_Coeff(1, i) == 0.0f && f.SelSize_Coeff(2, i) == 0.0f && f.SelSize_Coeff(3, i) == 0.0f)
          ++f.SelSize_Free;
      if (n < 2) {
        // One rule would read as the platelet model (-1): no rules.
        f.Size_Model = 0;
        message = "Incorrect number of rules";
        return false;
      }
      // The negated count is the form Fill_Size_Tab reads back, three rules becoming -3. With n at
      // least 2 it cannot meet the vector codes 1 and -1.
      f.Size_Model = -n;
      break;
    }
    case Size_Harmonic: {
      const Laue_Class_Labels* c = Class_Of_Entry(Size_Laue_Classes, Size_Laue_List, page.Harmonic_Labels.Selected);
      // The blank entry leaves the size model and its coefficients as they are.
      if (c == nullptr) break;
      f.Size_Model = c->Code;
      if (!read_pairs(page.Harmonic, std::min(c->Terms, Max_Size_Coefficients), Size_Slot + 1, Coefficient_Format)) {
        message = "Broadening Spherical Model are undefined";
        return false;
      }
      break;
    }
    // An opened 5 is not on the list and stays 5; an opened 17 or -3 is, so choosing "None" clears
    // it to 0.
    default:
      // "None" stands for the size models the list cannot name: the one opened stays.
      f.Size_Model = (opened_size == 0 || opened_size == 1 || opened_size == -1 ||
                      (opened_size >= -Max_Size_Rules && opened_size <= -2) || (opened_size >= 15 && opened_size <= 22))
                         ? 0
                         : opened_size;
      break;
  }
  // Depends on the formulation and not on the size model, so the six parameters are read even when
  // the list says "None".
  if (Has_General_Size(f.Str) && !read_pairs(page.General_Size, 6, Size_Slot + 1, Coefficient_Format)) {
    message = "Generalized Size Parameters undefined";
    return false;
  }
  // Reached with message still empty, as cleared at the start.
  return true;
}

}  // namespace tarnvale::editor
