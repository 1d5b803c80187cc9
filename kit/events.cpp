// The event calls over the kit's FIFO: waiting and polling forms, the window filter, per-kind
// enabling, and the pump of long handlers.
#include "events.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "kit_state.h"
#include "message_box.h"
#include "system/units.h"

namespace kit {

using namespace detail;

namespace {

// Position of the first queued event that the filter lets through, or -1.
long First_Match(std::optional<int> window) {
  const auto& fifo = State().Fifo;
  for (std::size_t i = 0; i < fifo.size(); ++i) {
    const Event& e = fifo[i];
    if (e.Held || !State().Enabled[e.Kind]) continue;
    if (!window || e.Message.Window_Id == *window) return static_cast<long>(i);
  }
  return -1;
}

// A file that a handler could not write whole (a full disk, a size limit) is named in an error
// box before the program takes its next event: no window program reports such a save as done.
void Show_New_Write_Failures() {
  static bool showing = false;
  std::size_t& named = quellix::system::Write_Failures_Named;
  const auto& failures = quellix::system::Write_Failures();
  if (showing || failures.size() <= named) return;
  showing = true;
  std::string text = "**** ERROR: ";
  text.append(failures.size() - named == 1 ? "This file could not be written:" : "These files could not be written:");
  for (; named < failures.size(); ++named) {
    text.append("\r").append(failures[named].path).append(" (").append(failures[named].reason).append(")");
  }
  WMessageBox(Ok_Only, Stop_Icon, 1, text, "Error Message");
  showing = false;
}

void Take(long at, int& kind, Win_Message& message) {
  auto& fifo = State().Fifo;
  kind = fifo[at].Kind;
  message = fifo[at].Message;
  fifo.erase(fifo.begin() + at);
  // A held release whose press was handled without asking for releases is not wanted.
  std::erase_if(fifo, [](const Event& e) { return e.Held && e.Press_Taken; });
  if (kind != Mouse_Button_Down) return;
  for (Event& e : fifo)
    if (e.Held && !e.Press_Taken && e.Message.Window_Id == message.Window_Id &&
        e.Message.Command_Value == message.Command_Value) {
      e.Press_Taken = true;
      break;
    }
}

}  // namespace

void Event_Wait(int& kind, Win_Message& message, std::optional<int> window) {
  Ensure_Application();
  Show_New_Write_Failures();
  long at = -1;
  Wait_Until([&]() {
    at = First_Match(window);
    return at >= 0;
  });
  Take(at, kind, message);
}

void Event_Poll(int& kind, Win_Message& message, std::optional<int> window) {
  Ensure_Application();
  Show_New_Write_Failures();
  Kit_State& s = State();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  long at = First_Match(window);
  // A driving script acts while the program polls, as a user would.
  if (at < 0 && !s.Script.empty()) {
    std::function<void()> step = std::move(s.Script.front());
    s.Script.pop_front();
    step();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    at = First_Match(window);
  }
  if (at < 0) {
    kind = 0;
    message = Win_Message{};
    return;
  }
  Take(at, kind, message);
}

bool Event_Take(int kind, int command, Win_Message& message) {
  Ensure_Application();
  Kit_State& s = State();
  const auto find = [&]() -> long {
    const auto& fifo = s.Fifo;
    for (std::size_t i = 0; i < fifo.size(); ++i) {
      const Event& e = fifo[i];
      if (e.Held || !s.Enabled[e.Kind] || e.Kind != kind) continue;
      if (command < 0 || e.Message.Command_Value == command) return static_cast<long>(i);
    }
    return -1;
  };
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // A driving script's steps wait for the program's own waits and polls: the handler only
  // looks for its command here.
  const long at = find();
  message = Win_Message{};
  if (at < 0) return false;
  int taken = 0;
  Take(at, taken, message);
  return true;
}

void Event_Enable(int kind, bool on) {
  if (kind <= 0 || kind >= Event_Kinds) return;
  State().Enabled[kind] = on;
  // Releases held behind their presses come now, in their places.
  if (on && kind == Mouse_Button_Up)
    for (Event& e : State().Fifo) e.Held = false;
  if (on) return;
  // Events of a kind switched off are not delivered later either, but for releases behind their
  // presses still queued (quick clicks that came together): they are held for those presses.
  auto& fifo = State().Fifo;
  for (std::size_t i = 0; i < fifo.size(); ++i) {
    Event& e = fifo[i];
    if (e.Kind != kind) continue;
    e.Held =
        kind == Mouse_Button_Up && std::any_of(fifo.begin(), fifo.begin() + static_cast<long>(i), [&e](const Event& p) {
          return p.Kind == Mouse_Button_Down && p.Message.Window_Id == e.Message.Window_Id &&
                 p.Message.Command_Value == e.Message.Command_Value;
        });
    e.Press_Taken = false;
  }
  std::erase_if(fifo, [kind](const Event& e) { return e.Kind == kind && !e.Held; });
}

bool Event_Is_Enabled(int kind) { return kind > 0 && kind < Event_Kinds && State().Enabled[kind]; }

void Event_Clear() { State().Fifo.clear(); }

void Kit_Pump() { Pump(); }

}  // namespace kit
