// Pictures and hard copies read back by independent readers: PNG, JPEG, BMP and PCX by Pillow;
// SVG through rsvg-convert, EPS through Ghostscript and PDF through pdftoppm, each rendered and
// probed; DXF by ezdxf; EMF, WMF, CGM and HP-GL/2 checked against their record layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "hardcopy.h"
#include "pictures.h"

namespace {

using namespace kit;
using namespace kit_test;
namespace kt = kit::testing;

std::vector<unsigned char> Bytes_Of(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

class Pictures : public Drawing_Test {
 protected:
  // A scene: blue left half, a red band across the upper part, a green square at the lower right.
  void Scene() {
    Fill_Style(4);
    IGrColourN(Blue);
    IGrRectangle(0, 0, 50, 100);
    IGrColourN(Red);
    IGrRectangle(0, 70, 100, 80);
    IGrColourN(Green);
    IGrRectangle(70, 10, 90, 30);
    Fill_Style(0);
    IGrColourN(Black);
    WGrTextFont(101, 0, 0.02f, 0.05f);
    Draw_Text(55, 50, "Si");
  }
  // Probes at fractions (x right, y down) and the colours the scene has there.
  const std::vector<std::pair<double, double>> probes_ = {{0.25, 0.5}, {0.6, 0.25}, {0.8, 0.8}, {0.75, 0.5}};
  const std::vector<int> expected_ = {Blue, Red, Green, White};
};

TEST_F(Pictures, PicturesReadBackByTheKitAndByAnIndependentReader) {
  Scene();
  for (const char* ext : {"png", "bmp", "pcx", "jpg"}) {
    const std::string file = File(std::string("scene.") + ext);
    ASSERT_TRUE(IGrSaveImage(file)) << ext;
    const int tolerance = std::string(ext) == "jpg" ? 40 : 0;
    const std::vector<int> rgb = Read_Pixels(file, probes_);
    ASSERT_EQ(rgb.size(), probes_.size()) << ext;
    for (std::size_t k = 0; k < rgb.size(); ++k)
      EXPECT_LE(Channel_Distance(rgb[k], expected_[k]), tolerance) << ext << k;
    // The kit loads its own picture back into a bitmap of the same size, pixel for pixel.
    int bitmap = 0;
    WBitmapCreate(bitmap, width_, height_);
    IGrSelect(2, bitmap);
    ASSERT_TRUE(IGrLoadImage(file)) << ext;
    const std::string again = File(std::string("again_") + ext + ".png");
    IGrSaveImage(again);
    IGrSelect(1, 0);
    WBitmapDestroy(bitmap);
    const std::vector<int> rgb2 = Read_Pixels(again, probes_);
    for (std::size_t k = 0; k < rgb2.size(); ++k)
      EXPECT_LE(Channel_Distance(rgb2[k], expected_[k]), tolerance) << ext << k;
  }
  EXPECT_FALSE(IGrSaveImage(File("scene.xyz")));
  EXPECT_FALSE(IGrLoadImage(File("missing.png")));
  // A JPEG whose scan fails inside the decoder is refused, and frees what the reading held (the
  // sanitizer build's leak check sees it at exit).
  EXPECT_FALSE(IGrLoadImage(std::string(TARNVALE_TEST_DATA) + "/kit/damaged_scan.jpg"));
}

// A header that claims a picture far larger than its data can hold (or than the toolkit lets
// its readers allocate) is refused before the picture is allocated.
TEST_F(Pictures, HeadersBeyondTheirDataAreRefused) {
  Scene();
  struct Case {
    const char* ext;
    std::vector<std::pair<std::size_t, std::vector<unsigned char>>> patches;  // at, bytes
  };
  const std::vector<Case> cases = {
      // PNG: IHDR width and height (big-endian) 65535.
      {"png", {{16, {0, 0, 255, 255}}, {20, {0, 0, 255, 255}}}},
      // PCX: xmax and ymax (little-endian) 65534, bytes per line 65535.
      {"pcx", {{8, {254, 255}}, {10, {254, 255}}, {66, {255, 255}}}},
  };
  for (const Case& c : cases) {
    const std::string file = File(std::string("big.") + c.ext);
    ASSERT_TRUE(IGrSaveImage(file)) << c.ext;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const auto& [at, patch] : c.patches)
      for (std::size_t k = 0; k < patch.size(); ++k) bytes[at + k] = patch[k];
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_FALSE(IGrLoadImage(file)) << c.ext;
  }
  // JPEG: the frame header's height and width (big-endian) 65500.
  const std::string file = File("big.jpg");
  ASSERT_TRUE(IGrSaveImage(file));
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::size_t frame = 0;
  for (std::size_t k = 2; k + 9 < bytes.size() && frame == 0; ++k)
    if (bytes[k] == 0xFF && bytes[k + 1] == 0xC0) frame = k;
  ASSERT_NE(frame, 0u);
  for (const std::size_t at : {frame + 5, frame + 7}) {
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xDC;
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_FALSE(IGrLoadImage(file));

  // PNG: an empty IHDR chunk before the real one; its 13 header bytes would lie beyond it.
  const std::string png = File("short_header.png");
  ASSERT_TRUE(IGrSaveImage(png));
  std::ifstream png_in(png, std::ios::binary);
  std::vector<unsigned char> png_bytes((std::istreambuf_iterator<char>(png_in)), std::istreambuf_iterator<char>());
  png_in.close();
  const std::vector<unsigned char> empty_header = {0, 0, 0, 0, 'I', 'H', 'D', 'R', 0, 0, 0, 0};
  png_bytes.insert(png_bytes.begin() + 8, empty_header.begin(), empty_header.end());
  std::ofstream(png, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(png_bytes.data()), static_cast<std::streamsize>(png_bytes.size()));
  EXPECT_FALSE(IGrLoadImage(png));
}

TEST_F(Pictures, HardCopiesRenderedByIndependentReaders) {
  struct Case {
    int Device;
    const char* Name;
    std::function<std::vector<std::string>(const std::string& in, const std::string& png)> Render;
  };
  const std::vector<Case> cases = {
      {Device_SVG, "plot.svg",
       [](const std::string& in, const std::string& png) {
         return std::vector<std::string>{"rsvg-convert", "-b", "white", "-o", png, in};
       }},
      {Device_PostScript, "plot.eps",
       [](const std::string& in, const std::string& png) {
         return std::vector<std::string>{"gs",
                                         "-q",
                                         "-dSAFER",
                                         "-dBATCH",
                                         "-dNOPAUSE",
                                         "-dEPSCrop",
                                         "-sDEVICE=png16m",
                                         "-r96",
                                         "-sOutputFile=" + png,
                                         in};
       }},
      {Device_PDF, "plot.pdf",
       [](const std::string& in, const std::string& png) {
         return std::vector<std::string>{
             "pdftoppm", "-png", "-r", "96", "-singlefile", in, png.substr(0, png.size() - 4)};
       }},
      {Device_Bitmap, "plot.png", nullptr},
  };
  for (const Case& c : cases) {
    Window_Clear(White);
    Hardcopy_Select(1, c.Device);
    std::string name = File(c.Name);
    WHardcopyOptions(1, &name);
    EXPECT_EQ(Dialog_Info(Exit_Button), 1);
    ASSERT_TRUE(IGrHardcopy(name));
    Scene();
    ASSERT_TRUE(IGrHardcopy("S")) << c.Name;
    std::string png = name;
    if (c.Render) {
      png = name + ".png";
      ASSERT_TRUE(Run_Reader(c.Render(name, png))) << c.Name;
    }
    const std::vector<int> rgb = Read_Pixels(png, probes_);
    ASSERT_EQ(rgb.size(), probes_.size()) << c.Name;
    for (std::size_t k = 0; k < rgb.size(); ++k) EXPECT_LE(Channel_Distance(rgb[k], expected_[k]), 8) << c.Name << k;
  }
  // Without a file name nothing is written.
  Hardcopy_Select(1, Device_PostScript);
  std::string blank;
  WHardcopyOptions(1, &blank);
  IGrHardcopy(" ");
  Scene();
  EXPECT_FALSE(IGrHardcopy("S"));
}

// Letters beyond ASCII in the texts of a PostScript copy print as themselves: Ghostscript reads
// back the Angstrom and degree signs of the axis titles (a sign it cannot print becomes "?").
TEST_F(Pictures, PostScriptTextsKeepTheirLatinLetters) {
  Window_Clear(White);
  Hardcopy_Select(1, Device_PostScript);
  std::string name = File("letters.eps");
  WHardcopyOptions(1, &name);
  ASSERT_TRUE(IGrHardcopy(name));
  IGrColourN(Black);
  for (int family : {101, 102, 103}) {
    WGrTextFont(family, 0, 0.02f, 0.05f);
    Draw_Text(10, 80 - 25 * (family - 101), "d spacing (\u00c5) 2\u03b8(\u00ba)");
  }
  ASSERT_TRUE(IGrHardcopy("S"));
  const std::string text = name + ".txt";
  ASSERT_TRUE(
      Run_Reader({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=" + text, name}));
  std::ifstream in(text);
  std::stringstream read;
  read << in.rdbuf();
  const std::string words = read.str();
  std::size_t found = 0;
  for (std::size_t at = words.find("d spacing (\u00c5) 2?(\u00ba)"); at != std::string::npos;
       at = words.find("d spacing (\u00c5) 2?(\u00ba)", at + 1))
    ++found;
  EXPECT_EQ(found, 3u) << words;
}

TEST_F(Pictures, HardCopySizeAndDarkBackgroundOptions) {
  // A drawing made for a black screen: a white line across at y = 50, a black one down at x = 25,
  // a red square; the copy is sized as a program does it from the file devices' size.
  auto draw = [&] {
    Line_Style(0, 6);
    IGrColourN(White);
    Join_Points(0, 50, 100, 50);
    IGrColourN(Black);
    Join_Points(25, 0, 25, 100);
    Fill_Style(4);
    IGrColourN(Red);
    IGrRectangle(70, 10, 90, 30);
    Fill_Style(0);
    Line_Style(0, 1);
  };
  const double s =
      std::min(static_cast<double>(Graphics_Info(101)) / width_, static_cast<double>(Graphics_Info(102)) / height_);
  const int w = static_cast<int>(std::lround(width_ * s)), h = static_cast<int>(std::lround(height_ * s));
  ASSERT_GT(Graphics_Info(91), 0);
  ASSERT_GT(Graphics_Info(92), Graphics_Info(91));  // a portrait page
  const std::vector<std::pair<double, double>> probes = {{0.6, 0.5}, {0.25, 0.8}, {0.8, 0.8}, {0.5, 0.2}};
  struct Case {
    const char* Name;
    int Background;
    std::vector<int> Expected;
  };
  const std::vector<Case> cases = {
      {"dark.png", 2, {Black, White, Red, White}},   // grey values reversed for the white page
      {"plain.png", 0, {White, Black, Red, White}},  // as drawn
  };
  Window_Clear(Black);
  for (const Case& c : cases) {
    Hardcopy_Select(1, Device_Bitmap);
    Hardcopy_Option(1, w);
    Hardcopy_Option(2, h);
    Hardcopy_Option(6, c.Background);
    std::string name = File(c.Name);
    WHardcopyOptions(1, &name);
    ASSERT_TRUE(IGrHardcopy(name));
    draw();
    ASSERT_TRUE(IGrHardcopy("S")) << c.Name;
    const std::vector<int> rgb = Read_Pixels(name, probes);
    ASSERT_EQ(rgb.size(), probes.size()) << c.Name;
    for (std::size_t k = 0; k < rgb.size(); ++k) EXPECT_LE(Channel_Distance(rgb[k], c.Expected[k]), 8) << c.Name << k;
    std::ifstream size(name + ".probe.txt");
    int got_w = 0, got_h = 0;
    size >> got_w >> got_h;
    EXPECT_EQ(got_w, w) << c.Name;
    EXPECT_EQ(got_h, h) << c.Name;
  }
  // The PostScript copy takes the same size: its bounding box at 0.75 point per pixel.
  Hardcopy_Select(1, Device_PostScript);
  Hardcopy_Option(6, 0);
  std::string eps = File("sized.eps");
  WHardcopyOptions(1, &eps);
  IGrHardcopy(eps);
  draw();
  ASSERT_TRUE(IGrHardcopy("S"));
  std::ifstream in(eps);
  std::string line, box;
  while (std::getline(in, line)) {
    if (line.rfind("%%BoundingBox:", 0) == 0) box = line;
  }
  EXPECT_EQ(box, "%%BoundingBox: 0 0 " + std::to_string(static_cast<int>(std::ceil(w * 0.75))) + " " +
                     std::to_string(static_cast<int>(std::ceil(h * 0.75))));
  // Sizes of zero leave the copy at the window's size.
  Hardcopy_Select(1, Device_Bitmap);
  Hardcopy_Option(1, 0);
  Hardcopy_Option(2, 0);
  std::string same = File("same.png");
  WHardcopyOptions(1, &same);
  IGrHardcopy(same);
  draw();
  ASSERT_TRUE(IGrHardcopy("S"));
  ASSERT_EQ(Read_Pixels(same, probes).size(), probes.size());
  std::ifstream size(same + ".probe.txt");
  int got_w = 0, got_h = 0;
  size >> got_w >> got_h;
  EXPECT_EQ(got_w, width_);
  EXPECT_EQ(got_h, height_);
}

TEST_F(Pictures, TextFilePrintedToThePdfDevice) {
  const std::string text = File("listing.out");
  std::ofstream(text) << "  Cycle:    1  Chi2 =  3.21\n  Rp: 12.4  Rwp: 15.8\n";
  Hardcopy_Select(1, Device_PDF);
  std::string name = File("listing.pdf");
  WHardcopyOptions(1, &name);
  WHardcopyOptionsText();
  EXPECT_EQ(Dialog_Info(Exit_Button), 1);
  Hardcopy_Option(5, 2);
  Hardcopy_Option(101, 85);
  ASSERT_TRUE(IGrHardcopyTextFile(text));
  const std::string out = File("listing.txt");
  ASSERT_TRUE(Run_Reader({"pdftotext", "-layout", name, out}));
  std::ifstream in(out);
  // The lines in their order, word for word (the reader spaces the columns in its own way).
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  const std::vector<std::string> want = {"Cycle:", "1", "Chi2", "=", "3.21", "Rp:", "12.4", "Rwp:", "15.8"};
  ASSERT_GE(words.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + want.size()), want);
  EXPECT_FALSE(IGrHardcopyTextFile(File("missing.out")));
}

TEST_F(Pictures, DxfDrawingReadByEzdxf) {
  Hardcopy_Select(1, Device_DXF);
  std::string name = File("plot.dxf");
  WHardcopyOptions(1, &name);
  IGrHardcopy(name);
  IGrColourN(Red);
  Join_Points(10, 20, 90, 20);
  Fill_Style(4);
  IGrRectangle(10, 40, 30, 60);
  IGrColourN(Black);
  Draw_Text(50, 50, "Label");
  ASSERT_TRUE(IGrHardcopy("S"));
  const std::string out = name + ".txt";
  ASSERT_TRUE(Run_Reader({"/usr/bin/python3", Reader_Script(), "dxf", name, out}));
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  // Drawing units are pixels of the target, y upwards.
  std::istringstream line(lines[0]);
  std::string kind;
  int closed;
  double x1, y1, x2, y2;
  line >> kind >> closed >> x1 >> y1 >> x2 >> y2;
  EXPECT_EQ(kind, "POLYLINE");
  EXPECT_EQ(closed, 0);
  EXPECT_NEAR(x1, 0.1 * width_, 1.0);
  EXPECT_NEAR(y1, 0.2 * height_, 1.0);
  EXPECT_NEAR(x2, 0.9 * width_, 1.0);
  EXPECT_EQ(lines[1].rfind("POLYLINE 1 ", 0), 0u);
  EXPECT_NE(lines[2].find("TEXT"), std::string::npos);
  EXPECT_NE(lines[2].find("Label"), std::string::npos);
}

TEST_F(Pictures, MetafilesFollowTheirRecordLayouts) {
  auto make = [&](int device, const std::string& file_name) {
    Hardcopy_Select(1, device);
    std::string name = File(file_name);
    WHardcopyOptions(1, &name);
    IGrHardcopy(name);
    IGrColourN(Red);
    Join_Points(10, 20, 90, 20);
    Fill_Style(4);
    IGrColourN(Blue);
    IGrRectangle(10, 40, 30, 60);
    IGrColourN(Black);
    Draw_Text(50, 50, "Fe");
    EXPECT_TRUE(IGrHardcopy("S")) << file_name;
    return Bytes_Of(name);
  };
  // EMF: header record with the " EMF" signature, records of 4-byte-aligned sizes whose sum is
  // the file size given in the header, the count likewise, ending with EMR_EOF.
  {
    const auto b = make(Device_Metafile, "plot.emf");
    ASSERT_GT(b.size(), 108u);
    EXPECT_EQ(U32(b, 0), 1u);
    EXPECT_EQ(U32(b, 40), 0x464D4520u);
    EXPECT_EQ(U32(b, 48), b.size());
    std::size_t at = 0, records = 0, polylines = 0, polygons = 0, texts = 0;
    uint32_t last = 0;
    while (at < b.size()) {
      const uint32_t type = U32(b, at), size = U32(b, at + 4);
      ASSERT_GE(size, 8u);
      ASSERT_EQ(size % 4, 0u);
      polylines += type == 4, polygons += type == 3, texts += type == 84;
      last = type;
      at += size;
      ++records;
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(U32(b, 52), records);
    EXPECT_EQ(last, 14u);
    EXPECT_EQ(polylines, 1u);
    EXPECT_EQ(polygons, 1u);
    EXPECT_EQ(texts, 1u);
  }
  // WMF: placeable header (key, checksum of its first ten words), the metafile header with its
  // size in words, records of sizes in words, ending with the three-word end record.
  {
    const auto b = make(Device_Metafile, "plot.wmf");
    ASSERT_GT(b.size(), 40u);
    EXPECT_EQ(U32(b, 0), 0x9AC6CDD7u);
    uint16_t sum = 0;
    for (int k = 0; k < 10; ++k) sum ^= U16(b, 2 * k);
    EXPECT_EQ(U16(b, 20), sum);
    EXPECT_EQ(U16(b, 24), 9);
    EXPECT_EQ(U32(b, 28) * 2, b.size() - 22);
    std::size_t at = 40;
    uint16_t function = 0xFFFF;
    int polylines = 0, polygons = 0, texts = 0;
    while (at < b.size()) {
      const uint32_t words = U32(b, at);
      function = U16(b, at + 4);
      ASSERT_GE(words, 3u);
      polylines += function == 0x0325, polygons += function == 0x0324, texts += function == 0x0521;
      at += 2 * words;
      if (function == 0) break;
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(function, 0);
    EXPECT_EQ(polylines, 1);
    EXPECT_EQ(polygons, 1);
    EXPECT_EQ(texts, 1);
  }
  // CGM (binary): every element a class/id/length word with even-padded parameters, from BEGIN
  // METAFILE to END METAFILE, with the picture's lines, polygon and text inside.
  {
    const auto b = make(Device_CGM, "plot.cgm");
    std::size_t at = 0;
    std::vector<std::pair<int, int>> elements;
    while (at + 2 <= b.size()) {
      const unsigned word = (b[at] << 8) | b[at + 1];
      std::size_t length = word & 31;
      at += 2;
      if (length == 31) {
        length = ((b[at] << 8) | b[at + 1]) & 0x7FFF;
        at += 2;
      }
      elements.emplace_back(word >> 12, (word >> 5) & 127);
      at += length + (length % 2);
    }
    EXPECT_EQ(at, b.size());
    ASSERT_GE(elements.size(), 6u);
    EXPECT_EQ(elements.front(), std::make_pair(0, 1));
    EXPECT_EQ(elements.back(), std::make_pair(0, 2));
    auto count = [&](int cls, int id) { return std::count(elements.begin(), elements.end(), std::make_pair(cls, id)); };
    EXPECT_EQ(count(0, 3), 1);  // BEGIN PICTURE
    EXPECT_EQ(count(0, 5), 1);  // END PICTURE
    EXPECT_EQ(count(4, 1), 1);  // POLYLINE
    EXPECT_EQ(count(4, 7), 1);  // POLYGON
    EXPECT_EQ(count(4, 4), 1);  // TEXT
  }
  // HP-GL/2: initialised, pen-down strokes with the line's plotter units, a label, page end.
  {
    const auto b = make(Device_HPGL, "plot.plt");
    const std::string text(b.begin(), b.end());
    EXPECT_NE(text.find("IN"), std::string::npos);
    EXPECT_NE(text.find("LBFe\x03;"), std::string::npos);
    EXPECT_NE(text.find("PM0;"), std::string::npos);
    EXPECT_NE(text.find("FP;"), std::string::npos);
    const std::string x1 = std::to_string(static_cast<long>(std::lround(0.1 * width_ * 40)));
    EXPECT_NE(text.find("PU" + x1 + ","), std::string::npos);
    EXPECT_NE(text.find("PG;"), std::string::npos);
  }
}

}  // namespace
