// Ombrel: the instruction from the command line, or the instructions of the file after -fil.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "messages/console_messages.h"
#include "ombrel.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/checked_files.h"
#include "system/stream_lines.h"
#include "system/units.h"
#include "system/paths.h"
#include "system/guarded_main.h"

namespace {

using quellix::messages::Error_Message;
using quellix::messages::Stop_Converter;

void Join(std::string& pending, const std::string& text) {
  pending = std::string(quellix::strings::Trim_Blanks_Tabs_CR(pending.empty() ? text : pending + " " + text));
}

[[noreturn]] void Stop_On_Failure() {
  quellix::system::Close_Written_Stream(ombrel::Log, ombrel::Log.path);
  Stop_Converter(1);
}

// The instructions of the file, each run as soon as it is complete.
void Run_Instruction_File(const std::string& name) {
  if (name.empty()) {
    Error_Message(" Need the name of the file for Instructions!!");
    Stop_On_Failure();
  }
  if (!ombrel::Is_File(name)) {
    const std::string problem = quellix::system::Input_File_Problem(name);
    Error_Message(problem == "does not exist"
                      ? " File with instructions to run the program not found!"
                      : " File with instructions to run the program: " + name + " " + problem + "!");
    Stop_On_Failure();
  }
  std::ifstream in(name);
  if (!in) {
    Error_Message(" Problems when try to open the file with instructions to run the program!");
    Stop_On_Failure();
  }
  std::string line, pending;
  int counter = 0;
  bool ended = false;
  // Lines are read up to the record length of the units, so that a file without line ends or a
  // device that never ends stops at its first line; an instruction joined over "&" lines is held
  // to the same length.
  int status = 0, number = 0;
  while ((status = quellix::system::Read_Stream_Line(in, line)) == 0) {
    ++number;
    line = std::string(quellix::strings::Trim_Blanks_Tabs_CR(line.substr(0, 1024)));
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      ended = true;
      break;
    }
    const std::size_t amp = line.find('&');
    if (amp != std::string::npos) {
      Join(pending, std::string(quellix::strings::Trim_Blanks_Tabs_CR(line.substr(0, amp))));
      if (pending.size() > quellix::system::Max_Record_Length) {
        Error_Message(" The instruction continued to line " + std::to_string(number) + " of " + name +
                      " is longer than " + std::to_string(quellix::system::Max_Record_Length) + " characters");
        Stop_On_Failure();
      }
      continue;
    }
    ++counter;
    Join(pending, line);
    if (pending.empty()) {
      ended = true;
      break;
    }
    if (!ombrel::Run_Instruction(pending)) Stop_On_Failure();
    pending.clear();
  }
  if (status == quellix::system::IO_Record_Too_Long) {
    Error_Message(" Line " + std::to_string(number + 1) + " of " + name + " is longer than " +
                  std::to_string(quellix::system::Max_Record_Length) + " characters");
    Stop_On_Failure();
  }
  if (!ended && ombrel::Instructions_Run == 0) {
    Error_Message(" Problems reading the instructions to run the program!");
    Stop_On_Failure();
  }
  std::cout << quellix::system::Write_Format("(a,i2)", " => Number of processed lines: ", counter) << '\n';
  std::cout << " => No more lines in " << name << " to process" << '\n';
}

}  // namespace

namespace {

// The run; it ends the program itself (Stop_Converter).
int Run(int argc, char** argv) {
  // The arguments form one instruction line, in which a hyphen starts an option and a blank ends
  // a value outside double quotes: an argument that holds either inside it (a path such as
  // /data/run-12) is quoted, so that it stays the one value it was on the command line.
  std::string command;
  for (int i = 1; i < argc; ++i) {
    std::string arg(argv[i]);
    const bool inner = arg.find_first_of("- ", 1) != std::string::npos || arg.find(' ') != std::string::npos;
    if (inner && arg.find('"') == std::string::npos) arg = '"' + arg + '"';
    command += (i > 1 ? " " : "") + arg;
  }
  command = command.substr(0, 1024);
  if (quellix::strings::Trim_Blanks_Tabs_CR(command).empty()) {
    ombrel::Write_Usage_Text();
    Stop_Converter(0);
  }
  const std::size_t redirect = command.find('>');
  if (redirect != std::string::npos) command.resize(redirect);
  command = std::string(quellix::strings::Trim_Blanks_Tabs_CR(command));

  ombrel::Log.open("ombrel.log", std::ios::trunc);
  std::cout << '\n' << " => PROGRAM  Ombrel running ... " << '\n' << '\n';
  const std::string dashes = " " + std::string(45, '-') + " ";
  ombrel::Log << '\n'
              << dashes << '\n'
              << "                PROGRAM  Ombrel                " << '\n'
              << "     Data retrival for KVR diffractometers     " << '\n'
              << "       Version 1.5   (November 2014)           " << '\n'
              << dashes << '\n'
              << '\n'
              << " => Provided arguments in the command line: " << '\n'
              << "   " << command << '\n';

  if (command.find("-fil") != std::string::npos) {
    Run_Instruction_File(argc > 2 ? std::string(quellix::strings::Trim_Blanks_Tabs_CR(argv[2])) : std::string());
  } else if (!ombrel::Run_Instruction(command)) {
    Stop_On_Failure();
  }
  ombrel::Finish_Program();
}

}  // namespace

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return Run(argc, argv); });
}
