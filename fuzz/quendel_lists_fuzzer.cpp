// The space-group checker's files. A first byte below 0x80 picks the layout of a reflection list
// (powder list, fixed columns, free format, CIF loop), the rest is the file's lines; a list that
// reads is then run through the selection of an orthorhombic check. A first byte from 0x80 on
// reads the rest as the checker's control file, as the CIF whose wavelength and cell setting the
// dialog takes, and as the header of a list it previews.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "check_program.h"
#include "fuzz_lines.h"
#include "messages/message_boxes.h"
#include "reflection_readers.h"

namespace {

// Messages go nowhere (the console's questions would wait for an answer).
void Quiet_Messages() {
  static const bool done = [] {
    quellix::messages::Message_Backend b;
    b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
    b.Ask = [](quellix::messages::Question_Icon, std::string_view, std::string_view) { return 1; };
    quellix::messages::Set_Message_Backend(b);
    return true;
  }();
  (void)done;
}

void Program_Files(const std::uint8_t* data, std::size_t size) {
  Quiet_Messages();
  const auto lines = quellix::fuzzing::Input_Lines(data, size);
  quendel::Settings = quendel::Check_Settings_Type{};
  quendel::Read_Check_Control_Lines(lines);
  quendel::Settings = quendel::Check_Settings_Type{};
  quendel::Reflection_Preview p;
  quendel::Preview_List_Header(lines, p);
  std::istringstream cif(std::string(reinterpret_cast<const char*>(data), size));
  std::string value;
  quendel::Get_CIF_Setting_Item(cif, "wave", value);
  quendel::Get_CIF_Setting_Item(cif, "symmetry", value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  if (data[0] >= 0x80) {
    Program_Files(data + 1, size - 1);
    return 0;
  }
  quendel::Reflection_Read_Settings st;
  st.Powder = data[0] % 4 == 3;
  st.Hkl_Format = data[0] % 4 == 3 ? 0 : data[0] % 4;
  st.Max_Angle = 120.0f;
  st.Fwhm_Factor = 2.0f;
  const auto lines = quellix::fuzzing::Input_Lines(data + 1, size - 1);
  const quendel::Reflection_Read r = quendel::Read_Check_Reflection_Lines(lines, st);
  if (r.Error.empty() && r.List.size() <= 200) {
    quendel::Check_Settings check;
    check.Crystal_System = 'O';
    check.Powder = st.Powder;
    check.Cell = {5, 6, 7};
    check.Angles = {90, 90, 90};
    check.Wavelength = 1.54f;
    check.Max_Angle = 120.0f;
    quendel::Select_Space_Groups(r.List, r.I_Max, check);
  }
  return 0;
}
