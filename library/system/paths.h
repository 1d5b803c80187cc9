// File paths as the suite's inputs write them (often with Windows separators), mapped for Linux.
//
// Paths are only ever handed to the file system directly, never to a shell, so no quoting or
// escaping is done here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::system {

// The path with every "\" turned into "/"; everything else is kept as written.
std::string Native_Path(std::string_view path);

// True when a directory exists at `path` (Windows separators accepted).
bool Directory_Exists(std::string_view path);

// `directory` and `name` joined by one "/" (no separator added after an empty directory).
std::string Join_Path(std::string_view directory, std::string_view name);

// The last component of a path (after the last separator of either kind).
std::string_view Path_File_Name(std::string_view path);

// Everything before the last separator of either kind, empty when there is none.
std::string_view Path_Directory(std::string_view path);

// The position of the last "." of the path's file name (after its last separator of either
// kind), npos when the file name has none: a point in a folder's name ("run.2/data") is never
// taken for the start of an extension.
std::size_t Extension_Point(std::string_view path);

// True when the file exists and was last written at or after `start` (within the two seconds of
// the coarsest file times): a result file older than the run that should have written it is not
// that run's result.
bool Written_Since(std::string_view path, std::filesystem::file_time_type start);

// The suite's directory for a program started without TARNVALE: when TARNVALE is unset or blank,
// the nearest folder at or above the running program's own folder (at most four levels up) that
// holds `relative` (an install: <prefix>/bin/program beside <prefix>/Docs/...), or its suite/
// folder that does (a build tree: build/tools/x/program beside build/suite/). The folder found
// becomes TARNVALE for this process and the programs it starts; a TARNVALE that is set is kept.
// Returns the folder taken, empty when TARNVALE was set or nothing was found.
std::string Take_Suite_Directory_When_Unset(std::string_view relative);

// The folder that Take_Suite_Directory_When_Unset would take, whatever TARNVALE holds, without
// setting anything; empty when none of the program's folders holds `relative`.
std::string Find_Own_Suite_Directory(std::string_view relative);

// The suite directory from which a program that starts others takes them, without setting
// anything: TARNVALE when it is set (a relative one joined to the current folder), else the
// install or build tree the running program belongs to (Find_Own_Suite_Directory of `relative`);
// empty when neither, and the programs are then looked for on the search path. Never a folder
// fixed when the suite was built: an install keeps working when its build tree is gone.
std::string Suite_Directory_For_Starts(std::string_view relative);

// The suite's program `name` in the suite directory `suite`: `suite/name` when that is an
// executable file, else `suite/bin/name` when that is (an install keeps its programs in
// <prefix>/bin/ below the databases of <prefix>/, the build tree links them into
// build/suite/bin/); `suite/name` when neither is, for the message that names it. An empty
// `suite` gives `name` itself.
std::string Suite_Program_Path(std::string_view suite, std::string_view name);

// A relative path (build/suite) joined to the working directory, for a folder a program keeps
// while it changes its working directory; an absolute one, a Windows one (with a drive or a
// "\\" at its start) or an empty one as it is.
std::string Absolute_Path(std::string_view path);

// The places Suite_Program_Path looks at for `name` in `suite`, in its order; none for an empty
// suite (the bare name is left to the system's search path).
std::vector<std::string> Suite_Program_Places(std::string_view suite, std::string_view name);

// True when `path` is a regular file this process may execute.
bool Executable_File(std::string_view path);

// The first folder of the search path (PATH) holding an executable file `name`, joined with it;
// empty when none does.
std::string Search_Path_Program(std::string_view name);

// Whether the program Suite_Program_Path gives for `name` can be started: empty when it can (an
// executable file in the suite directory, or for an empty suite in a folder of the search path);
// otherwise why not, naming every place looked at: "The program morvo cannot be started: neither
// build/suite/morvo nor build/suite/bin/morvo is an executable file.", or the search path's folders
// when no suite directory is known.
std::string Suite_Program_Missing(std::string_view suite, std::string_view name);

// Why the program `name` cannot be started from the search path, naming its folders: "The
// program helvox cannot be started: it is not installed (no folder of the search path holds it:
// PATH=/usr/bin:/bin)."; empty when a folder of PATH holds it.
std::string Search_Path_Missing(std::string_view name);

// Why the program `name` is found neither in the suite directory `suite` (its folder or bin/)
// nor on the search path, for a starter that falls back on the search path: "The program tarncon
// cannot be started: neither S/tarncon nor S/bin/tarncon is an executable file, and no folder of
// the search path holds it (PATH=...)."; empty when one of them holds it. A name with a "/" is
// that file alone.
std::string Suite_Or_Search_Path_Missing(std::string_view suite, std::string_view name);

// A file name as an argument of another program: a name that begins with "-" or "+", which the
// program could take for an option (or, as "+cmd" of an editor, for a command), goes as
// "./name"; every other name is kept as it is.
std::string Program_File_Argument(std::string_view name);

// Why `path` cannot be read as an input file: "is a folder", "is not a regular file" (a device, a
// pipe or a socket) or "does not exist"; empty for a regular file.
std::string Input_File_Problem(std::string_view path);

}  // namespace quellix::system
