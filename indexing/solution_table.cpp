// The solution table (.ucp) of a run and its summary on the screen.
#include "pravik.h"
#include "system/units.h"

namespace pravik {

namespace sys = quellix::system;

// These three records, the instrument line, an optional wave line and the two heading records make
// up the head that Show_Solution_Table skips by count, so adding or removing a record here means
// changing the counts there.
void Write_Table_Title_Lines() {
  sys::Write_Record(Table_Unit, " PRAVIK CONDENSED RESULTS: ");
  sys::Write_Record(Table_Unit, "   . input  file: " + Input_Name);
  sys::Write_Record(Table_Unit, "   . output file: " + Base_Name + ".ind");
}

void Write_Table_Instrument_Line() {
  sys::Write_Format_To_Unit(Table_Unit, "(A,I3)", "   . INSTRM:", Options.instrument_code);
}

void Write_Table_Wave_Line() {
  // The label must keep its exact start, blanks included, because Show_Solution_Table recognises
  // the optional record by it.
  sys::Write_Format_To_Unit(Table_Unit, "(A,3(1X,F8.5))", "   . WAVE:  ", Options.lambda1, Options.lambda2,
                            Options.ratio);
}

void Write_Table_Headings() {
  sys::Write_Record(Table_Unit,
                    "    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry   Volume(A3)  zero_shift "
                    "      M(N)       F(N)       N     IMP");
  sys::Write_Record(Table_Unit, std::string(125, '-'));
}

void Write_Table_Row(const float cell[6], std::string_view word, float volume, float zero_shift, float merit_m,
                     float merit_f, int n, int imp) {
  std::string row = sys::Write_Format("(3F8.4,3F8.3,4X,A,F11.2,5X,F8.4)", cell[0], cell[1], cell[2], cell[3], cell[4],
                                      cell[5], word, volume, zero_shift);
  row += sys::Write_Format("(2(1X,F10.1),2I8)", merit_m, merit_f, n, imp);
  sys::Write_Record(Table_Unit, row);
  // One entry is added per row, in row order, so a row's position in the table gives the shift of
  // the pass that found it.
  Passes.row_pass_shift.push_back(Passes.shift[Passes.current]);
  // Both limits are inclusive. A row outside them is still written and only stays out of this
  // count.
  if (volume >= Options.VOLMIN && volume <= Options.VOLMAX) ++Passes.rows_in_volume_range;
}

int Show_Solution_Table() {
  const std::string name = Base_Name + ".ucp";
  const std::string path = sys::Pending_Path(Run_Outputs, name);
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  auto fail = [&]() {
    Write_Screen_Line("ERROR IN READING THE " + name + " FILE !");
    throw Run_Stop{1};
  };
  if (sys::Open_Unit(Table_Unit, path, options) != 0) fail();
  Write_Screen_Line("");
  std::string record;
  for (int i = 0; i < 5; ++i)
    if (sys::Read_Record(Table_Unit, record) != 0) fail();
  // The fifth record is either the wave line, with the headings and the dashes still to skip (2),
  // or the headings themselves, with only the dashes left (1). The head is thus 7 or 6 records
  // long.
  const int more = record.rfind("   . WAVE:", 0) == 0 ? 2 : 1;
  for (int i = 0; i < more; ++i)
    if (sys::Read_Record(Table_Unit, record) != 0) fail();
  int count = 0;
  while (sys::Read_Record(Table_Unit, record) == 0) {
    // The banner waits for the first row, so a table without rows shows only the no-solution
    // message below.
    if (count == 0) {
      Write_Screen_Line(std::string(125, '='));
      Write_Screen_Line("");
      Write_Screen_Line(std::string(20, ' ') + " P R A V I K 0 4    S O L U T I O N (S)");
      Write_Screen_Line("");
      Write_Screen_Line(
          "    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry  Volume(A3)   zero_shift       M(N) "
          "      F(N)       N     IMP");
      Write_Screen_Line("");
    }
    if (record.size() > 256) record.resize(256);
    Write_Screen_Line(record);
    ++count;
  }
  if (count > 0) {
    Write_Screen_Line("");
    Write_Screen_Line("");
    Write_Screen_Line(std::string(125, '='));
    Write_Screen_Line("");
  } else {
    Write_Screen_Line("                ! N O   S O L U T I O N !");
    Write_Screen_Line("");
  }
  sys::Close_Unit(Table_Unit);
  return count;
}

}  // namespace pravik
