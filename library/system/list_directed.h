// List-directed input (values separated by blanks, commas or ends of record, "/" ending the
// list, r*c repeats and null values) and the list-directed text of a real.
//
// A null value (",," or "r*") and the targets after a "/" keep what they held. Texts may be
// quoted with ' or " (a doubled quote stands for itself; a quoted text may run on into the next
// record) or written bare up to the next blank, comma or "/". A text target's size() is its
// length (the value cut or blank-padded to it); an empty target takes the value whole.
// Statuses as for formatted reads: 0, IO_End_Of_File when the records run out, or a fault.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "system/format_engine.h"

namespace quellix::system {

// Reads the targets from the records, moving on to the next record as the values need.
int Read_List_Records(std::span<const std::string_view> records, std::span<const Format_Target> targets);
int Read_List(std::string_view record, std::span<const Format_Target> targets);
// Reads the targets from the next records of a unit; the rest of the last record is skipped.
int Read_List_Unit(int unit, std::span<const Format_Target> targets);

template <class... Args>
int Read_List(std::string_view record, Args&... targets) {
  auto& list = detail::Target_Scratch();
  list.clear();
  (detail::Append_Items(list, targets), ...);
  return Read_List(record, std::span<const Format_Target>(list));
}

template <class... Args>
int Read_List_From_Unit(int unit, Args&... targets) {
  auto& list = detail::Target_Scratch();
  list.clear();
  (detail::Append_Items(list, targets), ...);
  return Read_List_Unit(unit, list);
}

// Whether the record holds a '/' that would end its values early: a '/' outside quoted texts,
// before any "!" comment, with a number after it on the record ("1/2", "0.5 / 3", "1,2/3"). The
// reader reads "1/2" as 1 and leaves every target after it as it was, so a data reader refuses
// such a record rather than take the numbers it does not hold. A '/' with nothing but blanks,
// words or a comment after it is the list's own end and gives false, as does one inside a quoted
// text; a record that is text (a title, a file name, a symmetry operator) is not for this test.
bool Slash_Hides_Values(std::string_view record);

// The record that Read_List_Unit or Read_List_From_Unit read last (the one where its values
// ended), for the test above; valid until the next such read.
std::string_view Last_List_Unit_Record();

// The text that free-format output gives for a single-precision real: seven significant
// digits, in fixed point from 0.1 up to 10^7 ("1.234560", "123456.7", "0.5000000"), otherwise
// in exponent form ("0.1234568E+8"); no blanks around it. It is the text of format "(g0.7)".
std::string List_Directed_Real_Text(float value);

}  // namespace quellix::system
