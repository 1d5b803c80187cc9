// The symmetry calculator with real input: a group typed and built with Go!, its Hall symbol
// read back from the window, a wrong symbol answered by the error box, Exit by the window's
// close button.
#include "x_session.h"

namespace x_sessions {
namespace {

TEST_F(X_Session, Symcalc_Group_Error_Box_And_Close) {
  Start({SYMCALC_EXE});
  Window main = Wait_Window("Symmetry Calculator");
  Fill_Field(main, 1008, "P n m a");
  Click_Button(main, "Go!");
  EXPECT_EQ(Read_Field(main, 1027), "-P 2ac 2n");
  EXPECT_EQ(Read_Field(main, 1023), "62");
  Fill_Field(main, 1008, "Q 7 7");
  Click_Button(main, "Go!");
  const Window error = Wait_Window("Error Message");
  Click_Button(error, "OK");
  Wait_Gone("Error Message");
  main = Wait_Window("Symmetry Calculator");
  Key("alt+F4");
  EXPECT_EQ(Wait_Exit(), 0);
}

}  // namespace
}  // namespace x_sessions
