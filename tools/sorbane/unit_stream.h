// A text stream over a numbered file unit: every completed line becomes one record of the unit,
// so the program's own lines and the library's reports written on the same unit keep their order.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "system/units.h"

namespace sorbane {

class Unit_Line_Buffer : public std::streambuf {
 public:
  explicit Unit_Line_Buffer(int unit) : unit_(unit) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (traits_type::to_char_type(c) != '\n') {
      line_.push_back(traits_type::to_char_type(c));
      return c;
    }
    const int status = quellix::system::Write_Record(unit_, line_);
    line_.clear();
    return status == 0 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; ++i) {
      if (text[i] != '\n') {
        line_.push_back(text[i]);
      } else if (overflow(traits_type::to_int_type('\n')) == traits_type::eof()) {
        return i;
      }
    }
    return count;
  }
  // A partial line stays pending until its end of line; the unit itself is flushed.
  int sync() override { return quellix::system::Flush_Unit(unit_) == 0 ? 0 : -1; }

 private:
  int unit_;
  std::string line_;
};

}  // namespace sorbane
