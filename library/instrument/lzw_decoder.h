// The decoder of compress's ".Z" files (adaptive LZW, 9 to 16-bit codes, block mode).
//
// A ".Z" file starts with the bytes 0x1F 0x9D and a flag byte: its low five bits give the
// largest code width, bit 7 block mode (code 256 clears the table). Codes are packed from the
// least significant bit; each width is written in groups of eight codes, and the rest of a
// group is skipped whenever the width grows or the table is cleared.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quellix::instrument {

// Decodes a whole ".Z" image into `output` (replaced). False with a message when the image
// is no ".Z" data, asks for more than 16-bit codes or holds a code the table cannot have.
bool Decode_LZW(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, std::string& message);

// Decodes the ".Z" file `z_path` into the file `out_path` (written anew). On failure sets
// Err_Instrm_Data with a message naming the file, and leaves no file at `out_path`.
bool Uncompress_Numor_File(const std::string& z_path, const std::string& out_path);

}  // namespace quellix::instrument
