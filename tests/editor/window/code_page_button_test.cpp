// What the push buttons of a page of codes do: Refine All and Fix All mark every code and show
// the page again, OK stores it and closes it unless the store refuses (the refusal is shown), and
// any other button leaves the page as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_state.h"
#include "resources.h"
#include "window/refinement_page_grids.h"

namespace tarnvale::editor::window {
namespace {

TEST(Code_Page_Button, Each_Button_Marks_Stores_Or_Keeps_The_Page) {
  struct Case {
    const char* name;
    int button;
    bool store_accepts;
    bool closes;
    const char* marked;  // the state every code is set to; "" for none
    int shows, stores;
    bool refusal_shown;
  };
  const Case cases[] = {
      {"Refine All", Refine_All, true, false, "refin", 1, 0, false},
      {"Fix All", Fix_All, true, false, "fixed", 1, 0, false},
      {"OK accepted", kit::Id_OK, true, true, "", 0, 1, false},
      {"OK refused", kit::Id_OK, false, false, "", 0, 1, true},
      {"another button", 1269, true, false, "", 0, 0, false},
  };
  const Editor_Hooks saved = Hooks;
  Hooks = {};
  for (const Case& c : cases) {
    Reported_Messages.clear();
    std::string marked;
    int shows = 0, stores = 0;
    const bool closes = Code_Page_Button(
        c.button, [&](const std::string& state) { marked = state; }, [&] { ++shows; },
        [&](std::string& message) {
          ++stores;
          if (!c.store_accepts) message = "the page is refused";
          return c.store_accepts;
        });
    EXPECT_EQ(closes, c.closes) << c.name;
    EXPECT_EQ(marked, c.marked) << c.name;
    EXPECT_EQ(shows, c.shows) << c.name;
    EXPECT_EQ(stores, c.stores) << c.name;
    EXPECT_EQ(Reported_Messages,
              c.refusal_shown ? std::vector<std::string>{"the page is refused"} : std::vector<std::string>{})
        << c.name;
  }
  Hooks = saved;
}

}  // namespace
}  // namespace tarnvale::editor::window
