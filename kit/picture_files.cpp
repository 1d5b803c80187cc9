// Picture files: BMP (24-bit, uncompressed) and PCX (version 5, three 8-bit planes, run-length
// coded) written and read by the kit itself; PNG (8-bit RGB, deflated through zlib) and JPEG
// (through libjpeg). The readers also take 8-bit palette BMP and PCX and the common PNG colour
// types, so that pictures of other programs load too.
#include "picture_files.h"

#include <QImageReader>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "system/checked_files.h"

extern "C" {
#include <jpeglib.h>
}

namespace kit::detail {

namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first, as BMP and PCX store numbers, whatever the machine's own order: 1000 becomes
// 232, 3.
void Put16(Bytes& b, unsigned v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
void Put32(Bytes& b, unsigned long v) {
  for (int k = 0; k < 4; ++k) b.push_back((v >> (8 * k)) & 255);
}
// High byte first, the order of the PNG chunk lengths, sizes and checksums.
void Put32_Big(Bytes& b, unsigned long v) {
  for (int k = 3; k >= 0; --k) b.push_back((v >> (8 * k)) & 255);
}
// The Get functions return 0 when the number would reach past the end of the bytes, so a caller
// cannot tell a missing field from a zero one and has to check sizes where that matters.
unsigned Get16(const Bytes& b, std::size_t at) { return at + 1 < b.size() ? b[at] | (b[at + 1] << 8) : 0; }
unsigned long Get32(const Bytes& b, std::size_t at) {
  return at + 3 < b.size()
             ? b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<unsigned long>(b[at + 3]) << 24)
             : 0;
}
unsigned long Get32_Big(const Bytes& b, std::size_t at) {
  return at + 3 < b.size()
             ? (static_cast<unsigned long>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]
             : 0;
}

// The writers of BMP, PCX and PNG build the whole file in memory and hand it over here in one
// write.
bool Save(const Bytes& bytes, const std::string& file) {
  quellix::system::Checked_Ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened gives no bytes, which Read_Picture refuses by its size test.
Bytes Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A picture read from a compressed file may be no larger than the toolkit allows its own image
// readers (QImageReader's allocation limit): its header alone must not decide an allocation.
bool Within_Allocation_Limit(unsigned long width, unsigned long height) {
  // Counted at 4 bytes a pixel, as Format_RGB32 stores them, and in 64 bits. With a limit of 128
  // MB (134217728 bytes), 5000 by 5000 pixels need 100000000 and pass, while 6000 by 6000 need
  // 144000000 and do not. A limit of 0 means none.
  const int limit_mb = QImageReader::allocationLimit();
  if (limit_mb <= 0) return true;
  return static_cast<std::uint64_t>(width) * height * 4 <= static_cast<std::uint64_t>(limit_mb) * 1024 * 1024;
}

// The part after the last dot in small letters, so "photo.PNG" gives "png"; without a dot it is
// empty and Write_Picture finds no format.
std::string Extension(const std::string& file) {
  const auto dot = file.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Takes uncompressed pictures of 8, 24 or 32 bits, with rows in either order. Like the other
// readers it returns a null image for anything it does not take.
QImage Read_BMP(const Bytes& b) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
  const unsigned long offset = Get32(b, 10), header = Get32(b, 14);
  // Width and height are signed in the file: a negative height marks rows stored from the top
  // down, so both pass through int32_t to recover the sign.
  const long width = static_cast<int32_t>(Get32(b, 18));
  long height = static_cast<int32_t>(Get32(b, 22));
  const unsigned bits = Get16(b, 28), compression = Get32(b, 30);
  if (width <= 0 || height == 0 || width > 65535 || std::labs(height) > 65535 || compression != 0) return {};
  const bool top_down = height < 0;
  height = std::labs(height);
  if (bits != 24 && bits != 32 && bits != 8) return {};
  std::vector<QRgb> palette;
  if (bits == 8) {
    // A colour count of 0 stands for the full 256.
    const unsigned long colours = Get32(b, 46) != 0 ? Get32(b, 46) : 256;
    for (unsigned long k = 0; k < colours && k < 256; ++k) {
      // The palette follows the 14-byte file header and the information header, whose own length
      // is read from the file. An entry is four bytes: blue, green, red and one unused.
      const std::size_t at = 14 + header + 4 * k;
      if (at + 2 >= b.size()) return {};
      palette.push_back(qRgb(b[at + 2], b[at + 1], b[at]));
    }
  }
  // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits are 120 bits, (120 + 31) / 32
  // = 4 words, so 16 bytes: 15 of colour and one of padding.
  const std::size_t stride = ((width * bits + 31) / 32) * 4;
  // All rows must lie within the file; this is settled before the image is allocated and before
  // any row pointer is formed.
  if (offset + stride * height > b.size()) return {};
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (long r = 0; r < height; ++r) {
    // In the usual bottom-up order the picture's top row is the last in the file: with a height of
    // 3, row 0 is read from stored row 2.
    const unsigned char* row = b.data() + offset + stride * (top_down ? r : height - 1 - r);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(r));
    for (long c = 0; c < width; ++c) {
      if (bits == 8) {
        // An index beyond a shortened palette is shown black.
        out[c] = row[c] < palette.size() ? palette[row[c]] : qRgb(0, 0, 0);
      } else {
        // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is passed over.
        const unsigned char* p = row + c * (bits / 8);
        out[c] = qRgb(p[2], p[1], p[0]);
      }
    }
  }
  return image;
}

QImage Read_PCX(const Bytes& b) {
  if (b.size() < 128 || b[0] != 10 || b[2] != 1 || b[3] != 8) return {};
  const int xmin = Get16(b, 4), ymin = Get16(b, 6), xmax = Get16(b, 8), ymax = Get16(b, 10);
  const int planes = b[65], bytes_per_line = Get16(b, 66);
  // The header gives the corner pixels inclusively, so 0 to 99 is a width of 100.
  const int width = xmax - xmin + 1, height = ymax - ymin + 1;
  // A line may be longer than the picture is wide, because of padding, but not shorter: the pixel
  // loop below reads width bytes from each plane.
  if (width <= 0 || height <= 0 || (planes != 3 && planes != 1) || bytes_per_line < width) return {};
  std::vector<QRgb> palette(256, qRgb(0, 0, 0));
  if (planes == 1) {
    // The palette of a one-plane picture is the last 768 bytes of the file, with a marker byte of
    // 12 just before it.
    if (b.size() < 769 || b[b.size() - 769] != 12) return {};
    for (int k = 0; k < 256; ++k) {
      const std::size_t at = b.size() - 768 + 3 * k;
      palette[k] = qRgb(b[at], b[at + 1], b[at + 2]);
    }
  }
  // Run-length coding gives at most 63 bytes for two: a file too short for its rows is refused
  // before the picture is allocated.
  const std::size_t line_size = static_cast<std::size_t>(bytes_per_line) * planes;
  // 63 bytes for two is 31.5 for one, rounded up to 32. A picture of 100 by 100 in three planes
  // has 30000 bytes and so needs at least 938 bytes after the header.
  if (static_cast<std::uint64_t>(height) * line_size > 32 * static_cast<std::uint64_t>(b.size() - 128)) return {};
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  std::vector<unsigned char> line(line_size);
  std::size_t at = 128;
  for (int r = 0; r < height; ++r) {
    std::size_t filled = 0;
    while (filled < line.size()) {
      if (at >= b.size()) return {};
      unsigned char v = b[at++];
      std::size_t count = 1;
      // A byte with both top bits set is a run: its low six bits are the count and the next byte
      // is the value, so C5 10 gives five bytes of 10 (hexadecimal). A count of 0 adds nothing,
      // but the position still moves on.
      if ((v & 0xC0) == 0xC0) {
        count = v & 0x3F;
        if (at >= b.size()) return {};
        v = b[at++];
      }
      // A run may pass from one plane into the next, as line holds all planes of the row. What
      // would go beyond the end of the row is dropped.
      for (std::size_t k = 0; k < count && filled < line.size(); ++k) line[filled++] = v;
    }
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(r));
    // The planes lie one after the other in line. With 100 bytes per line, pixel 5 takes red from
    // 5, green from 105 and blue from 205.
    for (int c = 0; c < width; ++c)
      out[c] = planes == 3 ? qRgb(line[c], line[bytes_per_line + c], line[2 * bytes_per_line + c]) : palette[line[c]];
  }
  return image;
}

// PNG chunk reading and the five row filters.
int Paeth(int a, int b, int c) {
  // The neighbour nearest to a + b - c is the prediction, with ties going to a, then b. For a =
  // 50, b = 80, c = 60 the estimate is 70 and the distances are 20, 10 and 10, so b is returned.
  // Another tie order would decode wrong pixels.
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Works in three stages: the chunks are walked to collect header, palette and packed data, the
// data is unpacked in one call, and the rows are then unfiltered from the top, each with the help
// of the one before.
QImage Read_PNG(const Bytes& b) {
  static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (b.size() < 33 || std::memcmp(b.data(), signature, 8) != 0) return {};
  std::size_t at = 8;
  unsigned long width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0;
  Bytes data;
  std::vector<QRgb> palette;
  // A chunk takes 12 bytes besides its body: 4 each for the length, the name and the checksum.
  while (at + 12 <= b.size()) {
    const unsigned long length = Get32_Big(b, at);
    if (at + 12 + length > b.size()) return {};
    const std::string name(reinterpret_cast<const char*>(b.data() + at + 4), 4);
    const unsigned char* body = b.data() + at + 8;
    if (name == "IHDR") {
      // The header holds 13 bytes; a shorter one is a damaged file.
      if (length < 13) return {};
      Bytes h(body, body + 13);
      width = Get32_Big(h, 0);
      height = Get32_Big(h, 4);
      depth = h[8];
      type = h[9];
      interlace = h[12];
    } else if (name == "PLTE") {
      for (unsigned long k = 0; k + 2 < length; k += 3) palette.push_back(qRgb(body[k], body[k + 1], body[k + 2]));
    } else if (name == "IDAT") {
      // The bodies of all IDAT chunks are joined before unpacking: they form one zlib stream that
      // may be cut at any byte.
      data.insert(data.end(), body, body + length);
    } else if (name == "IEND") {
      break;
    }
    // Chunks of other names are skipped by their length.
    at += 12 + length;
  }
  // Bytes per pixel by colour type: grey 1, RGB 3, palette index 1, grey with alpha 2, RGB with
  // alpha 4. The 0 for any other type leads to refusal below.
  const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
  if (width == 0 || height == 0 || width > 65535 || height > 65535 || depth != 8 || channels == 0 || interlace != 0)
    return {};
  const std::size_t stride = width * channels;
  // Deflate expands at most 1032 times: data too short for the rows, or a picture beyond the
  // allocation limit, is refused before anything is allocated.
  if ((stride + 1) * height > 1033 * (data.size() + 1) || !Within_Allocation_Limit(width, height)) return {};
  // Each row is preceded by one byte naming its filter: 10 by 4 pixels of RGB take (30 + 1) * 4 =
  // 124 bytes.
  Bytes raw((stride + 1) * height);
  uLongf raw_size = raw.size();
  // The unpacked size must be exact: a shorter result would leave rows that the file never filled.
  if (uncompress(raw.data(), &raw_size, data.data(), data.size()) != Z_OK || raw_size != raw.size()) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return {};
  // The row above the first one counts as zeros, which the filters rely on.
  Bytes previous(stride, 0), current(stride);
  for (unsigned long r = 0; r < height; ++r) {
    const unsigned char* line = raw.data() + r * (stride + 1);
    const int filter = line[0];
    for (std::size_t k = 0; k < stride; ++k) {
      // The left neighbour is the same channel one pixel back, not the byte before, and is taken
      // from current because the filters work on bytes already restored. In the first pixel it is
      // 0.
      const int x = line[1 + k], a = k >= static_cast<std::size_t>(channels) ? current[k - channels] : 0;
      const int up = previous[k], c = k >= static_cast<std::size_t>(channels) ? previous[k - channels] : 0;
      int v = x;
      switch (filter) {
        case 1: v = x + a; break;
        case 2: v = x + up; break;
        // The sum is made in int before it is halved: 200 and 100 give 150, which byte arithmetic
        // would lose.
        case 3: v = x + (a + up) / 2; break;
        case 4: v = x + Paeth(a, up, c); break;
        default: break;
      }
      // Filter sums are taken modulo 256: 250 + 10 is stored as 4.
      current[k] = static_cast<unsigned char>(v & 255);
    }
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(r)));
    for (unsigned long c = 0; c < width; ++c) {
      const unsigned char* p = current.data() + c * channels;
      // Alpha, where the type has it, is dropped and not blended with a background.
      switch (type) {
        case 0:
        case 4: out[c] = qRgb(p[0], p[0], p[0]); break;
        case 3: out[c] = p[0] < palette.size() ? palette[p[0]] : qRgb(0, 0, 0); break;
        default: out[c] = qRgb(p[0], p[1], p[2]);
      }
    }
    // The row just restored becomes the one above the next; the other buffer is reused and fully
    // overwritten.
    std::swap(previous, current);
  }
  return image;
}

// libjpeg knows only the address of Manager. It has to stay the first member, because Jpeg_Fail
// casts that address back to the whole struct to reach Jump.
struct Jpeg_Error {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

// The library requires that its error exit does not return, and its standard one ends the program.
// This one jumps back to the setjmp of the reader or writer that was running.
void Jpeg_Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Jpeg_Error*>(info->err)->Jump, 1); }

QImage Read_JPEG(const Bytes& b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return {};
  jpeg_decompress_struct info;
  Jpeg_Error error;
  // The error manager is set before the decompressor is created, since creating it can already
  // report an error.
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = Jpeg_Fail;
  // Every object with a destructor lives from before the jump point: a failure that jumps back
  // from inside the library must not skip a destructor (the row buffer leaked that way).
  QImage image;
  std::vector<unsigned char> row;
  // setjmp returns 0 when first passed and 1 after a jump from Jpeg_Fail, so this branch is the
  // error exit for every library call below.
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  jpeg_create_decompress(&info);
  // The library reads straight from b without a copy, so b must stay unchanged until decompression
  // is over.
  jpeg_mem_src(&info, b.data(), static_cast<unsigned long>(b.size()));
  jpeg_read_header(&info, TRUE);
  // Set between reading the header, which chooses a default colour space, and starting, which
  // fixes it. The row loop counts on three bytes a pixel.
  info.out_color_space = JCS_RGB;
  // The size is known from the header here, and jpeg_start_decompress has not yet allocated its
  // working memory.
  if (!Within_Allocation_Limit(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  jpeg_start_decompress(&info);
  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
  if (image.isNull()) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  row.assign(std::size_t{info.output_width} * 3, 0);
  while (info.output_scanline < info.output_height) {
    unsigned char* rows[1] = {row.data()};
    // Reading a scan line advances output_scanline, so the row number is taken beforehand.
    const int r = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, rows, 1);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(r));
    for (unsigned c = 0; c < info.output_width; ++c) out[c] = qRgb(row[3 * c], row[3 * c + 1], row[3 * c + 2]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

}  // namespace

bool Write_BMP(const QImage& source, const std::string& file) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  const std::size_t stride = ((w * 24 + 31) / 32) * 4;
  Bytes b;
  b.reserve(54 + stride * h);
  b.push_back('B');
  b.push_back('M');
  // The file size, headers included; the 54 two fields later is the offset at which the pixels
  // start.
  Put32(b, 54 + stride * h);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, w);
  // A positive height declares rows stored from the bottom up, which the loop below must match by
  // starting at the last row.
  Put32(b, h);
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, stride * h);
  // The field counts dots per metre: 72 / 0.0254 is about 2835.
  Put32(b, 2835);  // 72 dots per inch
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int r = h - 1; r >= 0; --r) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(r));
    for (int c = 0; c < w; ++c) {
      b.push_back(qBlue(row[c]));
      b.push_back(qGreen(row[c]));
      b.push_back(qRed(row[c]));
    }
    // Zeros fill the row up to stride: one byte for a width of 5, none for a width of 4.
    for (std::size_t k = static_cast<std::size_t>(w) * 3; k < stride; ++k) b.push_back(0);
  }
  return Save(b, file);
}

bool Write_PCX(const QImage& source, const std::string& file) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  // A width of 5 gives 6 bytes per line; the header still carries the true width, so readers can
  // leave out the padding.
  const int bytes_per_line = w + (w & 1);  // even, as the format asks
  Bytes b(128, 0);
  b[0] = 10;  // manufacturer
  b[1] = 5;   // version 3.0 with 24-bit colour
  b[2] = 1;   // run-length coding
  b[3] = 8;   // bits per pixel and plane
  // The corner fields are inclusive, hence w - 1 and h - 1; the upper left corner stays at the
  // zeros the header was filled with.
  b[8] = (w - 1) & 255;
  b[9] = (w - 1) >> 8;
  b[10] = (h - 1) & 255;
  b[11] = (h - 1) >> 8;
  b[12] = 72;
  b[14] = 72;
  b[65] = 3;
  b[66] = bytes_per_line & 255;
  b[67] = bytes_per_line >> 8;
  b[68] = 1;  // colour palette interpretation
  std::vector<unsigned char> line(bytes_per_line);
  for (int r = 0; r < h; ++r) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(r));
    for (int plane = 0; plane < 3; ++plane) {
      for (int c = 0; c < bytes_per_line; ++c) {
        const QRgb p = c < w ? row[c] : 0;
        line[c] = static_cast<unsigned char>(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p));
      }
      // Runs of up to 63 equal bytes; a single byte of 192 or more needs a run of one.
      for (int c = 0; c < bytes_per_line;) {
        int run = 1;
        while (c + run < bytes_per_line && run < 63 && line[c + run] == line[c]) ++run;
        // Bytes 7 7 7 become C3 07. A single 200 (C8) becomes C1 C8, because written alone a
        // reader would take it for a run length. Each plane is coded by itself, so no run crosses
        // its end.
        if (run > 1 || line[c] >= 0xC0) b.push_back(static_cast<unsigned char>(0xC0 | run));
        b.push_back(line[c]);
        c += run;
      }
    }
  }
  return Save(b, file);
}

bool Write_PNG(const QImage& source, const std::string& file) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(h) * (3 * w + 1));
  for (int r = 0; r < h; ++r) {
    raw.push_back(0);  // no filter
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(r));
    for (int c = 0; c < w; ++c) {
      raw.push_back(qRed(row[c]));
      raw.push_back(qGreen(row[c]));
      raw.push_back(qBlue(row[c]));
    }
  }
  // compressBound gives the largest size the packed data can have, so the buffer is always large
  // enough; it is cut to the size really used afterwards.
  uLongf packed_size = compressBound(raw.size());
  Bytes packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), raw.size(), 6) != Z_OK) return false;
  packed.resize(packed_size);
  Bytes b = {137, 80, 78, 71, 13, 10, 26, 10};
  // Appends one chunk. The length counts the body alone, while the checksum covers name and body
  // but not the length, which is why start is taken after the length is written.
  auto chunk = [&b](const char* name, const Bytes& body) {
    Put32_Big(b, body.size());
    const std::size_t start = b.size();
    b.insert(b.end(), name, name + 4);
    b.insert(b.end(), body.begin(), body.end());
    Put32_Big(b, crc32(0L, b.data() + start, static_cast<uInt>(b.size() - start)));
  };
  Bytes header;
  Put32_Big(header, w);
  Put32_Big(header, h);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter choice, no interlace
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return Save(b, file);
}

bool Write_JPEG(const QImage& source, const std::string& file, int quality) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  jpeg_compress_struct info;
  Jpeg_Error error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = Jpeg_Fail;
  // On a library error the file is closed as well as the compressor released; what was written
  // until then remains on disk.
  if (setjmp(error.Jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = image.width();
  info.image_height = image.height();
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space set above, and they would overwrite a quality
  // set earlier, so the order of these calls matters.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(3 * image.width());
  // jpeg_write_scanlines advances next_scanline, which is what moves this loop on.
  while (info.next_scanline < info.image_height) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(info.next_scanline)));
    for (int c = 0; c < image.width(); ++c) {
      row[3 * c] = qRed(line[c]);
      row[3 * c + 1] = qGreen(line[c]);
      row[3 * c + 2] = qBlue(line[c]);
    }
    unsigned char* rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Closing writes out what is still buffered, so a full disk may show only here; the result
  // therefore counts towards success.
  return std::fclose(out) == 0;
}

// The extension alone decides the format, in any case of letters. An unknown one returns false
// without creating a file, and jpeg_quality matters only for JPEG.
bool Write_Picture(const QImage& image, const std::string& file, int jpeg_quality) {
  const std::string ext = Extension(file);
  if (ext == "bmp") return Write_BMP(image, file);
  if (ext == "pcx") return Write_PCX(image, file);
  if (ext == "png") return Write_PNG(image, file);
  if (ext == "jpg" || ext == "jpeg") return Write_JPEG(image, file, jpeg_quality);
  return false;
}

// The format is recognised from the first bytes and not from the extension, so a BMP named "a.png"
// still loads. PCX has a mark of just one byte, and Read_PCX tests further header bytes before it
// accepts the file.
QImage Read_Picture(const std::string& file) {
  const Bytes b = Load(file);
  if (b.size() < 4) return {};
  if (b[0] == 'B' && b[1] == 'M') return Read_BMP(b);
  if (b[0] == 10) return Read_PCX(b);
  if (b[0] == 137 && b[1] == 'P') return Read_PNG(b);
  if (b[0] == 0xFF && b[1] == 0xD8) return Read_JPEG(b);
  return {};
}

}  // namespace kit::detail
