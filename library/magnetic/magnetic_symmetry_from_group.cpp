/*
 * Turns a magnetic space group into a propagation-vector record with a single null vector and one
 * moment matrix per operator. The mode is settled first, and a refused or unknown mode returns
 * before any group data is copied, so the caller gets the cleared defaults. After that come the
 * symbols and numbers, then the operator lists, with two local helpers supplying moment texts in
 * u,v,w letters.
 */
#include "magnetic/magnetic_symmetry_from_group.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "spacegroups/operator_text.h"
#include "strings/setting_transformations.h"
#include "strings/string_utilities.h"

namespace quellix::magnetic {

namespace {

// A moment text in the mx,my,mz form turned into the u,v,w form with a null phase.
std::string Converted_Moment_Text(const std::string& text) {
  // For example "mx, -my, mz" becomes "u,-v,w, 0.0". The phase is appended after the loop, so its
  // blank survives the removal of blanks, and it counts towards the 40 characters kept.
  std::string out;
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  for (const char c : trimmed) {
    char d = c;
    if (c == 'm') continue;  // replaced by a blank, and blanks are removed
    if (c == 'x') d = 'u';
    if (c == 'y') d = 'v';
    if (c == 'z') d = 'w';
    if (d != ' ') out += d;
  }
  out += ", 0.0";
  return out.substr(0, 40);
}

// The u,v,w text of a moment matrix, for a group that carries no moment texts.
std::string Moment_Text_Of(const Moment_Operator_Type& op) {
  // A moment matrix has no translation part, so a zero vector is passed and only the rotation
  // shapes the text.
  std::string text = spacegroups::Format_Operator_Text(op.Rot, Vec3f{0.0f, 0.0f, 0.0f});
  for (char& c : text) {
    if (c == 'x') c = 'u';
    if (c == 'y') c = 'v';
    if (c == 'z') c = 'w';
  }
  return text.substr(0, 40);
}

}  // namespace

void Set_Magnetic_Symmetry_From_Group(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                      Magnetic_Symmetry_K_Type& sym) {
  // Every call starts from a clear error state.
  Reset_Error_Magnetic();
  // The fresh object empties the operator lists, which the clearing routine leaves alone; that
  // routine then sets the defaults that are not zero, such as the centring flags.
  sym = Magnetic_Symmetry_K_Type{};
  Clear_Magnetic_Symmetry_K(sym);

  bool parent_ok = false;
  const bool has_parent = group.Parent_Number > 0 || group.Parent_Symbol.find_first_not_of(' ') != std::string::npos;
  if (has_parent && group.Trn_From_Parent.find_first_not_of(' ') != std::string::npos) {
    Mat3f matrix{};
    Vec3f origin{};
    // The string error flag is shared state. It is reset before parsing so that an older failure
    // is not taken for this one, and again afterwards so that an unreadable transformation shows
    // only in parent_ok. The matrix and origin themselves are not used further.
    strings::Reset_String_Error();
    strings::Parse_Setting_Transformation(group.Trn_From_Parent, matrix, origin);
    parent_ok = !strings::String_Error_Flag;
    strings::Reset_String_Error();
  }
  std::string m(mode.substr(0, std::min<std::size_t>(2, mode.size())));
  for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (m == "mc") {
    if (!group.Magnetic_Cell) {
      Set_Error_Magnetic(" The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
      return;
    }
    sym.Model_Name = "Using the magnetic cell";
    sym.Lattice = 'P';
  } else if (m == "cc") {
    if (!parent_ok) {
      Set_Error_Magnetic(
          " This option is available only if the parent group and the transformation has ben provided! Use mode MC!");
      return;
    }
    sym.Model_Name = std::string("Using the crystal cell and k-vectors ").substr(0, 31);
    const std::size_t first = group.Parent_Symbol.find_first_not_of(' ');
    // A parent symbol "F d -3 m" gives 'F'; a parent known only by its number gives 'P'.
    sym.Lattice = first == std::string::npos ? 'P' : group.Parent_Symbol[first];
  } else {
    return;
  }

  sym.Moment_Frame = "Crystal_Frame";
  sym.BNS_Number = group.BNS_Number;
  sym.OG_Number = group.OG_Number;
  sym.BNS_Symbol = group.BNS_Symbol;
  sym.OG_Symbol = group.OG_Symbol;
  sym.Mag_Type = group.Mag_Type;
  sym.Parent_Number = group.Parent_Number;
  sym.Parent_Symbol = group.Parent_Symbol;
  // The operators come as one magnetic matrix each: in this record that is the description by
  // magnetic matrices (no representations), which the group can be rebuilt from.
  sym.Num_MSym = 1;
  sym.Num_Irreps = 0;
  sym.Centred = 1;
  sym.MCentred = 1;
  sym.Num_Kv = 1;
  sym.Kv.fill(Vec3f{0.0f, 0.0f, 0.0f});
  sym.Num_Lat = 1;
  sym.Ltr.fill(Vec3f{0.0f, 0.0f, 0.0f});
  // A negative multiplicity counts as zero; converted to size_t below it would become a huge size.
  const int n = std::max(group.Multip, 0);
  sym.Num_Ops = n;
  sym.Multip = n;
  const std::size_t count = n;
  sym.Symop_Symb.assign(count, std::string());
  sym.MSymop.assign(count, std::vector<Moment_Operator_Type>(1));
  sym.MSymop_Symb.assign(count, std::vector<std::string>(1));
  if (!group.Symop.empty()) sym.Symop = group.Symop;
  // The group's lists may be shorter than Multip, so each is checked against its own size. Where
  // an operator has neither text nor matrix, its entry stays as created above.
  for (std::size_t i = 0; i < count; ++i) {
    if (i < group.Symop_Symb.size() && group.Symop_Symb[i].find_first_not_of(' ') != std::string::npos) {
      sym.Symop_Symb[i] = group.Symop_Symb[i].substr(0, 40);
    } else if (i < group.Symop.size()) {
      sym.Symop_Symb[i] =
          spacegroups::Format_Operator_Text(group.Symop[i].Rotation, group.Symop[i].Translation).substr(0, 40);
    }
    if (i < group.MSymop.size()) sym.MSymop[i][0] = group.MSymop[i];
    const bool has_text =
        i < group.MSymop_Symb.size() && group.MSymop_Symb[i].find_first_not_of(' ') != std::string::npos;
    if (has_text) {
      sym.MSymop_Symb[i][0] =
          group.MxMyMz_Notation ? Converted_Moment_Text(group.MSymop_Symb[i]) : group.MSymop_Symb[i];
    } else if (i < group.MSymop.size()) {
      sym.MSymop_Symb[i][0] = Moment_Text_Of(group.MSymop[i]);
    }
  }
}

}  // namespace quellix::magnetic
