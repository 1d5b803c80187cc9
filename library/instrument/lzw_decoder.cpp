// Decoder of compress's ".Z" files.
#include "instrument/lzw_decoder.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "instrument/numor_records.h"
#include "system/checked_files.h"

namespace quellix::instrument {

namespace {

constexpr int Initial_Bits = 9;
// Prefix codes are stored in 16 bits and a code is read from three bytes, so a larger limit would
// need both changed.
constexpr int Largest_Bits = 16;
constexpr int Clear_Code = 256;
constexpr std::uint8_t Block_Mode_Flag = 0x80;
// A flag byte of 0x90 gives 0x90 & 0x1F = 16 bits, with block mode on.
constexpr std::uint8_t Bits_Mask = 0x1F;

// Next multiple of `group` bits after `base`, at or past `position`.
std::size_t Round_Up_To_Group(std::size_t position, std::size_t base, std::size_t group) {
  const std::size_t used = position - base;
  // Nine-bit codes form groups of 72 bits: from base 0, position 100 moves to 144, and 144 stays
  // where it is.
  return base + (used + group - 1) / group * group;
}

}  // namespace

bool Decode_LZW(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, std::string& message) {
  output.clear();
  message.clear();
  if (input.size() < 3 || input[0] != 0x1F || input[1] != 0x9D) {
    message = "not in compress format";
    return false;
  }
  const int max_bits = input[2] & Bits_Mask;
  const bool block_mode = (input[2] & Block_Mode_Flag) != 0;
  if (max_bits < Initial_Bits || max_bits > Largest_Bits) {
    message = "compressed with " + std::to_string(max_bits) + " bits, only 9 to 16 can be read";
    return false;
  }
  const std::span<const std::uint8_t> data = input.subspan(3);
  const std::size_t total_bits = data.size() * 8;
  const int max_max_code = 1 << max_bits;

  // Table of strings: prefix code and last byte; codes below 256 are the bytes themselves.
  std::vector<std::uint16_t> prefix(max_max_code, 0);
  std::vector<std::uint8_t> suffix(max_max_code, 0);
  for (int c = 0; c < 256; ++c) suffix[c] = static_cast<std::uint8_t>(c);
  std::vector<std::uint8_t> stack;
  stack.reserve(max_max_code);

  int n_bits = Initial_Bits;
  int max_code = (1 << n_bits) - 1;
  // In block mode entry 256 is reserved for the clear code, so the first new string is 257.
  int free_entry = block_mode ? Clear_Code + 1 : Clear_Code;
  int old_code = -1;
  std::uint8_t last_char = 0;
  std::size_t position = 0;    // bit position in the code data
  std::size_t group_base = 0;  // where the codes of the present width began

  // There is no end mark; decoding ends when the bits left cannot hold a code.
  while (position + static_cast<std::size_t>(n_bits) <= total_bits) {
    if (free_entry > max_code) {
      // The width grows: skip the rest of the group of eight codes.
      position = Round_Up_To_Group(position, group_base, static_cast<std::size_t>(n_bits) * 8);
      ++n_bits;
      // At the largest width max_code is the table size, which free_entry can reach but not pass,
      // so the width stops growing.
      max_code = n_bits == max_bits ? max_max_code : (1 << n_bits) - 1;
      group_base = position;
      continue;
    }
    // Read n_bits from the least significant bit of the byte at position / 8 on.
    std::uint32_t word = 0;
    // A code starts at most 7 bits into its byte, and 7 + 16 = 23 bits fit in three bytes.
    const std::size_t byte = position / 8;
    for (std::size_t k = 0; k < 3 && byte + k < data.size(); ++k)
      word |= static_cast<std::uint32_t>(data[byte + k]) << (8 * k);
    int code = static_cast<int>((word >> (position % 8)) & ((1u << n_bits) - 1u));
    position += n_bits;

    // The first code has no predecessor, so it must be a plain byte and adds no table entry.
    if (old_code == -1) {
      if (code >= 256) {
        message = "corrupt input: first code above 255";
        return false;
      }
      old_code = code;
      last_char = static_cast<std::uint8_t>(code);
      output.push_back(last_char);
      continue;
    }
    if (code == Clear_Code && block_mode) {
      // Restarts at 256, not 257, because old_code is kept: the next code fills the unused entry
      // 256, and real strings begin at 257 again.
      free_entry = Clear_Code;
      // The skip must use the old width, so it comes before n_bits is reset.
      position = Round_Up_To_Group(position, group_base, static_cast<std::size_t>(n_bits) * 8);
      n_bits = Initial_Bits;
      max_code = (1 << n_bits) - 1;
      group_base = position;
      continue;
    }
    const int in_code = code;
    stack.clear();
    // A code equal to free_entry names the string about to be added. For "aaa", code 97 is
    // followed by 257 while 257 is still free, which gives 97, 97.
    if (code >= free_entry) {
      if (code > free_entry) {
        message = "corrupt input: code " + std::to_string(code) + " not yet in the table";
        return false;
      }
      // The string of the previous code followed by its own first byte.
      stack.push_back(last_char);
      code = old_code;
    }
    // The prefix chain yields the string from its last byte to its first, hence the reversed copy
    // into output.
    while (code >= 256) {
      stack.push_back(suffix[code]);
      code = prefix[code];
    }
    last_char = suffix[code];
    stack.push_back(last_char);
    output.insert(output.end(), stack.rbegin(), stack.rend());
    // The new entry is the previous string plus the first byte of this one. Once the table is full
    // it stays as it is and decoding goes on.
    if (free_entry < max_max_code) {
      prefix[free_entry] = static_cast<std::uint16_t>(old_code);
      suffix[free_entry] = last_char;
      ++free_entry;
    }
    // Uses the code as read, since code itself has been walked down to a single byte.
    old_code = in_code;
  }
  return true;
}

bool Uncompress_Numor_File(const std::string& z_path, const std::string& out_path) {
  std::ifstream in(z_path, std::ios::binary);
  if (!in) {
    Set_Instrm_Data_Error(" The compressed numor " + z_path + " cannot be opened");
    return false;
  }
  const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> output;
  std::string message;
  std::error_code ignored;
  // An old output file is removed before decoding, so that a failure cannot leave it to be taken
  // for the new one. A file that does not exist is no error.
  std::filesystem::remove(out_path, ignored);
  if (!Decode_LZW(input, output, message)) {
    Set_Instrm_Data_Error(" The compressed numor " + z_path + " cannot be decoded: " + message);
    return false;
  }
  quellix::system::Checked_Ofstream out(out_path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(output.size()));
  if (!out) {
    // The stream is closed first because some platforms refuse to remove an open file.
    out.close();
    std::filesystem::remove(out_path, ignored);
    Set_Instrm_Data_Error(" The uncompressed numor " + out_path + " cannot be written");
    return false;
  }
  return true;
}

}  // namespace quellix::instrument
