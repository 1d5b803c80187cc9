// Bounded lines of input streams.
#include "system/stream_lines.h"

#include <algorithm>
#include <utility>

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

namespace {

// A line cut at its end: a carriage return before the end dropped. A line one character over
// the limit is whole only when that character is such a carriage return.
bool Finish_Line(std::string& line, std::vector<std::string>& lines) {
  if (line.size() > Max_Record_Length && (line.size() > Max_Record_Length + 1 || line.back() != '\r')) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  lines.push_back(std::move(line));
  line.clear();
  return true;
}

}  // namespace

bool Cut_Record_Lines(std::string_view block, std::string& pending, bool at_end, std::vector<std::string>& lines) {
  for (;;) {
    const std::size_t end = block.find('\n');
    if (end == std::string_view::npos) break;
    if (pending.empty()) {
      // A line within the block is taken from it at once, in a string of its own size.
      std::string_view line = block.substr(0, end);
      if (line.size() > Max_Record_Length && (line.size() > Max_Record_Length + 1 || line.back() != '\r')) return false;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.emplace_back(line);
    } else {
      pending.append(block.substr(0, end));
      if (!Finish_Line(pending, lines)) return false;
    }
    block.remove_prefix(end + 1);
  }
  pending.append(block);
  // A rest beyond the limit and its carriage return can end no line.
  if (pending.size() > Max_Record_Length + 1) return false;
  if (at_end && !pending.empty()) return Finish_Line(pending, lines);
  return true;
}

int Read_Stream_Lines(std::istream& in, std::vector<std::string>& lines) {
  std::streambuf* buffer = in.rdbuf();
  if (!in.good() || buffer == nullptr) {
    in.setstate(std::ios::failbit);
    return IO_End_Of_File;
  }
  std::string pending;
  std::string block(std::size_t{1} << 16, '\0');
  for (;;) {
    const std::streamsize got = buffer->sgetn(block.data(), static_cast<std::streamsize>(block.size()));
    const bool at_end = got < static_cast<std::streamsize>(block.size());
    if (!Cut_Record_Lines(std::string_view(block.data(), static_cast<std::size_t>(std::max<std::streamsize>(got, 0))),
                          pending, at_end, lines)) {
      in.setstate(std::ios::failbit);
      return IO_Record_Too_Long;
    }
    if (at_end) break;
  }
  in.setstate(std::ios::eofbit);
  return 0;
}

}  // namespace quellix::system
