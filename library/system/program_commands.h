// The argument vectors that start a program of the suite (never a shell line), plain or in the
// console form the settings' prefix gives.
#pragma once

#include <string>
#include <vector>

#include "system/toolbar_settings.h"

namespace quellix::system {

// The words of a text split like a shell's words (blanks separate, double or single quotes keep a
// word together and are removed).
std::vector<std::string> Split_Words(const std::string& text);
// Whether a name is one of the suite's own programs, which start from the suite directory.
bool Is_Suite_Program(const std::string& name);
// The words of a program setting: one word, or the shell-like words when it holds a quote.
std::vector<std::string> Program_Words(const std::string& text);

// The console form: the prefix's words, then the program and its arguments. A terminal handed a
// single word after its command option (xterm -e, konsole -e) gives that word to a shell when it
// cannot execute it, so that a script named "run;touch X.sh" would run touch. A lone program
// word is therefore put behind nice at an unchanged priority (except on "WIND"), which executes
// it as it stands: the terminal always receives a command of several words, never a shell line.
// A terminal of the xterm family (xterm, uxterm, lxterm, rxvt, urxvt, aterm) would then title its
// window "nice": its prefix, unless it sets a title itself, gets "-T" and the program's name
// before its last "-e".
std::vector<std::string> Console_Argv(const std::string& system, const std::string& prefix,
                                      const std::vector<std::string>& program);

// The argument vector of a program: plain [program, arguments] (a suite program from the suite
// directory) or, in the console form, [prefix words, suite directory + program, arguments]. Blank
// arguments are left out; a blank name gives an empty vector.
std::vector<std::string> Program_Argv(const Toolbar_Settings_Type& settings, const std::string& name,
                                      const std::vector<std::string>& args, bool console);

// The run of a suite program that a front end starts: [suite directory + name, arguments] as they
// are, inside the settings' console prefix when the run is to be seen (as Program_Argv's console
// form gives it).
std::vector<std::string> Suite_Program_Run(const Toolbar_Settings_Type& settings, const std::string& name,
                                           const std::vector<std::string>& args, bool visible);

}  // namespace quellix::system
