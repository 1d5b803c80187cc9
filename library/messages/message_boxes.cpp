// The box, question and Info Window routines over the installed front end, and the copies of
// box texts written to a listing unit.
#include "messages/message_boxes.h"

#include <cstdlib>
#include <utility>

#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::messages {
namespace {

Message_Backend& Backend() {
  static Message_Backend backend = Console_Backend();
  return backend;
}

// One listing record: a blank, then the item (a fixed head and a text).
void Copy_Line(int unit, std::string_view head, std::string_view text = "") {
  system::Write_Format_To_Unit(unit, "(1x,a,a)", head, text);
}

int Ask(Question_Icon icon, std::string& title_buffer, std::string_view text, std::optional<std::string_view> title) {
  title_buffer = strings::Fit_Text(title.value_or(""), 80);
  Last_Answer = Backend().Ask(icon, strings::Trim_Right(title_buffer), strings::Trim_Right(text));
  return Last_Answer;
}

}  // namespace

void Set_Message_Backend(Message_Backend backend) { Backend() = std::move(backend); }

const Message_Backend& Current_Message_Backend() { return Backend(); }

void Show_Info_Box(std::string_view text, std::optional<int> unit) {
  Backend().Show_Box(Box_Kind::Information, "Information Message", strings::Trim_Right(text));
  if (!unit) return;
  Copy_Line(*unit, " ");
  Copy_Line(*unit, " ", strings::Trim_Right(text));
  Copy_Line(*unit, " ");
}

void Show_Warning_Box(std::string_view text, std::optional<int> unit) {
  Backend().Show_Box(Box_Kind::Warning, "Warning Message", strings::Trim_Right(text));
  if (!unit) return;
  Copy_Line(*unit, "****");
  Copy_Line(*unit, "**** WARNING: ", strings::Trim_Right(text));
  Copy_Line(*unit, "****");
}

void Show_Error_Box(std::string_view text, std::optional<int> unit, std::optional<std::string_view> routine,
                    bool fatal) {
  Backend().Show_Box(Box_Kind::Error, "Error Message", strings::Trim_Right(text));
  if (unit) {
    Copy_Line(*unit, "****");
    Copy_Line(*unit, "**** ERROR: ", strings::Trim_Right(text));
    Copy_Line(*unit, "****");
    Copy_Line(*unit, " ");
    if (routine) Copy_Line(*unit, "**** Subroutine: ", strings::Trim_Right(*routine));
    if (fatal) {
      system::Write_Record(*unit, "");
      Copy_Line(*unit, "**** The Program Will Stop Here.");
    }
  }
  // A fatal error stops the program whether or not its text was copied to a listing.
  if (fatal) Backend().Stop_Program();
}

void Show_Titled_Box(Box_Kind kind, std::string_view title, std::string_view text) {
  Backend().Show_Box(kind, strings::Trim_Right(title), strings::Trim_Right(text));
}

void Exit_Program(int status) {
  if (Backend().Exit_Program) Backend().Exit_Program(status);
  // A front end whose exit returned (or that has none) still ends the process here.
  std::exit(system::Finish_Output_Files(status));
}

int Ask_Yes_No(std::string_view text, std::optional<std::string_view> title) {
  return Ask(Question_Icon::Question, Yes_No_Title, text, title);
}

int Ask_Yes_No_Stop(std::string_view text, std::optional<std::string_view> title) {
  return Ask(Question_Icon::Stop, Yes_No_Stop_Title, text, title);
}

void Append_Info_Window(std::string_view text, int mode) {
  if (!Info_Window_Open) {
    Info_Window_Handle = Backend().Open_Info_Window(mode == 1 ? 1 : 0);
    Info_Window_Open = true;
  }
  Backend().Append_Info_Line(Info_Window_Handle, strings::Trim_Right(text));
}

void Close_Info_Window() {
  if (Info_Window_Open) Backend().Close_Info_Window(Info_Window_Handle);
  Info_Window_Handle = -1;
  Info_Window_Open = false;
}

}  // namespace quellix::messages
