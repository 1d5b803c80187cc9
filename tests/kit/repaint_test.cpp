// The windows keep repainting inside a nested modal dialog started from a running event loop and
// inside a polling loop (a paint counter of the main window's drawing area shows it); and the
// console build and the library stay free of Qt.
#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit_fixture.h"

namespace {

using namespace kit;
namespace kt = kit::testing;
namespace fs = std::filesystem;

class Repaint : public kit_test::Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    Open_Main();
    kt::Start_Repaint_Ticker(0, 10);
  }
  void TearDown() override {
    kt::Stop_Repaint_Ticker();
    Kit_Test::TearDown();
  }
};

long Elapsed_Ms(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

TEST_F(Repaint, NestedModalDialogInsideTheEventLoopKeepsThePlotPainting) {
  long during = -1, at_open = -1;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, 40010); });
  // Inside the modal dialog: wait a while, as a user reading it would, then OK.
  kt::Script_Step([&] { at_open = kt::Paint_Count(0); });
  kt::Script_Step([&] {
    const auto clock = std::chrono::steady_clock::now();
    kt::Idle(150);
    while (kt::Paint_Count(0) - at_open < 5 && Elapsed_Ms(clock) < 10000) kt::Idle(20);
  });
  kt::Script_Step([&] {
    during = kt::Paint_Count(0);
    kt::Press_Button(104, Id_OK);
  });
  int exit = 0;
  for (bool running = true; running;) {
    int kind = 0;
    Win_Message m;
    Event_Wait(kind, m);
    if (kind == Menu_Select && m.Command_Value == 40010) {
      WDialogLoad(104);
      WDialogShow(-1, -1, 0, Modal);  // the outer loop waits here
      exit = Dialog_Info(Exit_Button);
      WDialogUnload();
    }
    if (kind == Close_Request) running = false;
  }
  EXPECT_EQ(exit, Id_OK);
  EXPECT_GE(during - at_open, 5);
}

TEST_F(Repaint, PollingLoopKeepsPainting) {
  kt::Idle(20);
  const long before = kt::Paint_Count(0);
  const auto clock = std::chrono::steady_clock::now();
  // Polled for at least 200 ms and until five paints came (a loaded machine paints more slowly).
  int polled = 0;
  while (Elapsed_Ms(clock) < 200 || (kt::Paint_Count(0) - before < 5 && Elapsed_Ms(clock) < 10000)) {
    int kind = 0;
    Win_Message m;
    Event_Poll(kind, m);
    ++polled;
  }
  EXPECT_GT(polled, 10);
  EXPECT_GE(kt::Paint_Count(0) - before, 5);
}

TEST_F(Repaint, LongHandlerPumpsPaintsWithoutTakingInput) {
  kt::Idle(20);
  // A menu choice is waiting when a long computation starts; it stays queued for the loop.
  kt::Choose_Menu(0, 40011);
  const long before = kt::Paint_Count(0);
  const auto clock = std::chrono::steady_clock::now();
  while (Elapsed_Ms(clock) < 200 || (kt::Paint_Count(0) - before < 5 && Elapsed_Ms(clock) < 10000)) Kit_Pump();
  EXPECT_GE(kt::Paint_Count(0) - before, 5);
  int kind = 0;
  Win_Message m;
  do Event_Poll(kind, m);
  while (kind == Expose || kind == Resize);
  EXPECT_EQ(kind, Menu_Select);
  EXPECT_EQ(m.Command_Value, 40011);
}

// The console programs and the library link no Qt and include no Qt header.
TEST(Qt_Free, LibraryAndConsoleProgramsDoNotUseQt) {
  // Built here so that this file does not hold the text it looks for.
  const std::string Qt_Include = std::string("#include <") + "Q";
  const fs::path source = fs::path(TARNVALE_TEST_DATA).parent_path().parent_path();
  int files = 0;
  for (const char* area : {"library", "refinement"}) {
    for (const auto& entry : fs::recursive_directory_iterator(source / area)) {
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp" && ext != ".txt") continue;
      // The window build of a program is the one place that may link the kit (the folder within
      // the tree: the tree itself may lie in a folder of any name).
      if (("/" + fs::relative(entry.path(), source).generic_string()).find("/window/") != std::string::npos) continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++files;
      EXPECT_EQ(text.find(Qt_Include), std::string::npos) << entry.path();
      EXPECT_EQ(text.find("Qt6"), std::string::npos) << entry.path();
    }
  }
  EXPECT_GT(files, 100);
  // The tests, the kit's own included, reach Qt only through the kit's calls.
  for (const auto& entry : fs::recursive_directory_iterator(source / "tests")) {
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(Qt_Include), std::string::npos) << entry.path();
  }
#ifdef TARNCON_EXE
  std::ifstream in(TARNCON_EXE, std::ios::binary);
  ASSERT_TRUE(in);
  const std::string binary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(binary.find("libQt6"), std::string::npos) << "the console build links no Qt library";
#endif
}

}  // namespace
