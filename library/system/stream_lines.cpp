// Bounded lines of input streams.
#include "system/stream_lines.h"

#include "system/units.h"

namespace quellix::system {

int Read_Stream_Line(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  if (!in.good() || buffer == nullptr) {
    in.setstate(std::ios::failbit);
    return IO_End_Of_File;
  }
  using traits = std::istream::traits_type;
  int c = buffer->sbumpc();
  if (traits::eq_int_type(c, traits::eof())) {
    in.setstate(std::ios::eofbit | std::ios::failbit);
    return IO_End_Of_File;
  }
  while (!traits::eq_int_type(c, traits::eof()) && c != '\n') {
    if (line.size() == Max_Record_Length) {
      // A carriage return just beyond the limit may still be the line's Windows end.
      if (c == '\r') {
        const int next = buffer->sgetc();
        if (next == '\n') buffer->sbumpc();
        if (next == '\n' || traits::eq_int_type(next, traits::eof())) return 0;
      }
      in.setstate(std::ios::failbit);
      return IO_Record_Too_Long;
    }
    line.push_back(static_cast<char>(c));
    c = buffer->sbumpc();
  }
  if (traits::eq_int_type(c, traits::eof())) in.setstate(std::ios::eofbit);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 0;
}

}  // namespace quellix::system
