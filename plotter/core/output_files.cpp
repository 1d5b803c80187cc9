// Guard of the files the profile operations write.
#include "output_files.h"

#include <fstream>
#include <utility>

#include "system/units.h"

namespace vistrell {

namespace {
// Stays empty until Set_Replace_Question is called, and an empty one makes May_Replace_File
// refuse.
Replace_Question default_question;
}  // namespace

void Set_Replace_Question(Replace_Question ask) { default_question = std::move(ask); }

bool May_Replace_File(const std::string& path, std::string_view header, const Replace_Question& ask) {
  if (!quellix::system::File_Exists(path)) return true;
  std::ifstream in(path);
  std::string first;
  // An existing file that is empty or cannot be read has no header to show, so it goes on to the
  // question like a foreign one. A first line shorter than the header does not match either.
  if (in && std::getline(in, first)) {
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (first.compare(0, header.size(), header) == 0) return true;
  }
  if (ask) return ask(path);
  return default_question ? default_question(path) : false;
}

std::string Replace_Question_Text(const std::string& file_name) {
  return "The file " + file_name + " exists and was not written by this program." + "\r" + "Replace it?";
}

}  // namespace vistrell
