// A binary netpbm picture (P5 grey, P6 colour) read back by the tests that render a program's
// PostScript with Ghostscript or check a PPM export: the header's numbers past its comment lines,
// then one byte a sample.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quellix::testing_support {

struct Netpbm_Image {
  std::string Magic;  // "P5" or "P6"; empty when the file cannot be read whole
  int Width = 0, Height = 0, Depth = 0;
  std::vector<unsigned char> Pixels;  // row by row, 1 (P5) or 3 (P6) samples a pixel
};

inline Netpbm_Image Read_Netpbm(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Netpbm_Image image;
  std::string magic;
  in >> magic;
  const auto next_number = [&in](int& value) {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    in >> value;
  };
  next_number(image.Width);
  next_number(image.Height);
  next_number(image.Depth);
  in.get();
  if (!in || (magic != "P5" && magic != "P6") || image.Width <= 0 || image.Height <= 0) return {};
  image.Pixels.resize(static_cast<std::size_t>(image.Width) * image.Height * (magic == "P6" ? 3 : 1));
  if (!in.read(reinterpret_cast<char*>(image.Pixels.data()), static_cast<std::streamsize>(image.Pixels.size())))
    return {};
  image.Magic = magic;
  return image;
}

}  // namespace quellix::testing_support
