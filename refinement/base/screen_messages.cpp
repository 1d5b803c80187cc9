// Screen messages of a run through Message_Unit, and the message boxes through the library's
// message-box interface.
#include "base/screen_messages.h"

#include <string>
#include <utility>
#include <vector>

#include "messages/message_boxes.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {
namespace {

using quellix::strings::Len_Trim;
using quellix::strings::Trim_Right;

void Write_To_Standard_Output(std::string_view line) {
  quellix::system::Write_Record(quellix::system::Standard_Output_Unit, line);
}

// The writer is a static inside the function, so it is ready at its first use, even during the
// start-up of other files. The returned reference lets Set_Screen_Line_Writer replace it.
Screen_Line_Writer& Writer() {
  static Screen_Line_Writer writer = Write_To_Standard_Output;
  return writer;
}

// The work line of Write_Message_Value holds 132 characters.
constexpr std::size_t Value_Line_Length = 132;

// The second position is tested so that text with one leading blank, such as " => done", also
// counts as already marked. The size test guards one-character texts.
bool Starts_With_Equals(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

// Where this thread's screen lines are held, if anywhere.
thread_local std::vector<Held_Screen_Message>* Held = nullptr;

}  // namespace

// Keeps a bare pointer for the calling thread alone: the vector must outlive the hold, and each
// thread that wants its lines held must call this itself.
void Hold_Screen_Messages(std::vector<Held_Screen_Message>* held) { Held = held; }

// Call this with holding switched off on the current thread; otherwise the replayed calls would
// store their lines again instead of writing them.
void Write_Held_Screen_Messages(const std::vector<Held_Screen_Message>& held) {
  for (const Held_Screen_Message& m : held) {
    switch (m.call) {
      case Held_Screen_Message::Call::Edit_Line: Append_Edit_Line(m.text); break;
      case Held_Screen_Message::Call::Screen_Message: Write_Screen_Message(m.text); break;
      case Held_Screen_Message::Call::Message_Value:
        if (m.tail) Write_Message_Value(m.text, m.ivalue, m.rvalue, m.kind, std::string_view(*m.tail));
        else Write_Message_Value(m.text, m.ivalue, m.rvalue, m.kind);
        break;
    }
  }
}

void Set_Screen_Line_Writer(Screen_Line_Writer writer) {
  Writer() = writer ? std::move(writer) : Screen_Line_Writer(Write_To_Standard_Output);
}

void Append_Edit_Line(std::string_view text) {
  if (Held) {
    Held_Screen_Message m;
    m.call = Held_Screen_Message::Call::Edit_Line;
    // The text is copied because the caller's view may be gone by the time the line is replayed.
    m.text = text;
    Held->push_back(std::move(m));
    return;
  }
  Writer()(Trim_Right(text));
}

void Write_Screen_Message(std::string_view text) {
  if (Held) {
    Held_Screen_Message m;
    m.call = Held_Screen_Message::Call::Screen_Message;
    m.text = text;
    Held->push_back(std::move(m));
    return;
  }
  const std::string_view trimmed = Trim_Right(text);
  // This branch keeps leading blanks after the prefix, so "  abc" becomes " =>   abc"; the
  // run-window branch below strips them and gives " => abc".
  if (Message_Unit != 6 || Console_Screen_Form) {
    auto put = [](std::string_view line) {
      if (Message_Unit != 6) {
        quellix::system::Write_Record(Message_Unit, line);
      } else {
        Append_Edit_Line(line);
      }
    };
    if (trimmed.empty()) {
      put("  ");
    } else if (Starts_With_Equals(trimmed)) {
      put(trimmed);
    } else {
      put(std::string(" => ").append(trimmed));
    }
    return;
  }
  if (trimmed.empty()) {
    Append_Edit_Line("");
  } else if (Starts_With_Equals(trimmed)) {
    Append_Edit_Line(trimmed);
  } else {
    // A non-blank character is sure to be found, since the empty case was handled above; substr
    // therefore gets a valid position.
    const std::size_t first = trimmed.find_first_not_of(' ');
    Append_Edit_Line(std::string(" => ").append(trimmed.substr(first)));
  }
}

// The prefix " =>" has no blank after it, so the text must bring its own. Kind 1 with "Cycles:"
// and 5 gives " =>Cycles:" followed by the 5 right-aligned in eight columns.
void Write_Message_Value(std::string_view text, int ivalue, float rvalue, int kind,
                         std::optional<std::string_view> tail) {
  if (Held) {
    Held_Screen_Message m{
        Held_Screen_Message::Call::Message_Value, std::string(text), ivalue, rvalue, kind, std::nullopt};
    if (tail) m.tail = std::string(*tail);
    Held->push_back(std::move(m));
    return;
  }
  const std::string_view prefix = Starts_With_Equals(text) ? "   " : " =>";
  const std::string_view body = Trim_Right(text);
  std::string line;
  switch (kind) {
    case 1: line = quellix::system::Write_Format("(a,a,i8)", prefix, body, ivalue); break;
    case 2: line = quellix::system::Write_Format("(a,a,g12.4)", prefix, body, rvalue); break;
    case 3: line = quellix::system::Write_Format("(a,a,i8,' and ',g12.4)", prefix, body, ivalue, rvalue); break;
    default: line = std::string(prefix).append(body); break;
  }
  // The kind is tested again because a text-only line ignores its tail.
  if (kind >= 1 && kind <= 3 && tail) line.append(" ").append(Trim_Right(*tail));
  // The cut comes before the trimming, since cutting at column 132 can itself leave blanks at the
  // end.
  if (line.size() > Value_Line_Length) line.resize(Value_Line_Length);
  line.resize(Len_Trim(line));
  if (Message_Unit == 6) {
    Append_Edit_Line(line);
  } else {
    quellix::system::Write_Record(Message_Unit, line);
  }
}

void Show_Stop_Warning(std::string_view text, int stop) {
  quellix::messages::Show_Titled_Box(quellix::messages::Box_Kind::Error, "Stop/Warning Box", text);
  // The box is shown first, because End_Program does not return.
  if (stop != 0) End_Program(Exit_Stopped);
}

void Show_Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
  std::string box_title = "Error Message";
  // A given title is limited to 80 characters and used even when empty; the default applies only
  // when no title is passed.
  if (title) box_title = std::string(Trim_Right(title->substr(0, 80)));
  quellix::messages::Show_Titled_Box(quellix::messages::Box_Kind::Warning, box_title, text);
}

namespace {
User_Answer_Reader& Answer_Reader() {
  static User_Answer_Reader reader = [] { return std::string(); };
  return reader;
}
}  // namespace

void Set_User_Answer_Reader(User_Answer_Reader reader) {
  Answer_Reader() = reader ? std::move(reader) : User_Answer_Reader([] { return std::string(); });
}

// The answer is cut to length first and trimmed afterwards: "yes  " with length 4 becomes "yes". A
// negative length means no cut, and the unnamed switch argument has no effect.
void Read_User_Answer(std::string& answer, int, int length) {
  answer = Answer_Reader()();
  if (length >= 0 && std::ssize(answer) > length) answer.resize(length);
  answer.resize(Len_Trim(answer));
}

void End_Program(int status) { quellix::messages::Exit_Program(status); }

}  // namespace tarnvale
