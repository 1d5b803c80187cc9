// Text streams over numbered file units: every completed line becomes one record of the unit, so a
// program's own lines and the library's reports written on the same unit keep their order.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "system/units.h"

namespace quellix::system {

class Unit_Line_Buffer : public std::streambuf {
 public:
  explicit Unit_Line_Buffer(int unit = 0) : unit_(unit) {}
  void Set_Unit(int unit) {
    unit_ = unit;
    line_.clear();
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (traits_type::to_char_type(c) != '\n') {
      line_.push_back(traits_type::to_char_type(c));
      return c;
    }
    const int status = Write_Record(unit_, line_);
    line_.clear();
    return status == 0 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::string_view rest(text, static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < rest.size();) {
      const std::size_t end = rest.find('\n', i);
      line_.append(rest.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      if (end == std::string_view::npos) break;
      if (overflow(traits_type::to_int_type('\n')) == traits_type::eof()) return static_cast<std::streamsize>(end);
      i = end + 1;
    }
    return count;
  }
  // A partial line stays pending until its end of line; the unit itself is flushed.
  int sync() override { return Flush_Unit(unit_) == 0 ? 0 : -1; }

 private:
  int unit_;
  std::string line_;
};

// A listing file on a fixed unit, written as a stream and by routines that take the unit.
class Unit_Text_Stream : public std::ostream {
 public:
  explicit Unit_Text_Stream(int unit) : std::ostream(nullptr), unit_(unit), buffer_(unit) {
    setstate(std::ios::badbit);
  }
  ~Unit_Text_Stream() override { close(); }
  // Opens (replacing) the file for writing; false when it cannot be created.
  bool open(std::string_view path) {
    close();
    Open_Options options;
    options.status = File_Status::Replace;
    options.action = File_Action::Write;
    if (Open_Unit(unit_, path, options) != 0) return false;
    open_ = true;
    buffer_.Set_Unit(unit_);
    rdbuf(&buffer_);
    clear();
    return true;
  }
  bool is_open() const { return open_; }
  void close() {
    if (!open_) return;
    flush();
    Close_Unit(unit_);
    open_ = false;
    rdbuf(nullptr);
    setstate(std::ios::badbit);
  }
  int unit() const { return unit_; }

 private:
  int unit_;
  bool open_ = false;
  Unit_Line_Buffer buffer_;
};

}  // namespace quellix::system
