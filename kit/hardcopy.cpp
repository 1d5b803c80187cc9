// Hard copy: the display list replayed through Qt's painter (SVG, PDF, printer, bitmap) and by
// the kit's own writers of PostScript/EPS, HP-GL/2, DXF, binary CGM, EMF and WMF, which write
// lines, filled polygons and text in each format's published record layout.
#include "hardcopy.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "display_list.h"
#include "kit_state.h"
#include "picture_files.h"
#include "system/paths.h"
#include "system/checked_files.h"

namespace kit {

using namespace detail;

namespace detail {

Display_List& Recording() {
  static Display_List list;
  return list;
}

void Replay(const Display_List& list, QPainter& p, double width, double height) {
  const double scale = width / std::max(1, list.Width);
  auto at = [&](const QPointF& f) { return QPointF(f.x() * width, (1.0 - f.y()) * height); };
  p.fillRect(QRectF(0, 0, width, height), Qt::white);
  for (const Display_Item& item : list.Items) {
    const QColor colour(item.Colour & 255, (item.Colour >> 8) & 255, (item.Colour >> 16) & 255);
    QPolygonF poly;
    for (const QPointF& f : item.Points) poly << at(f);
    if (item.What == Display_Item::Text) {
      p.setPen(colour);
      Draw_Text_At(p, poly.front(), item.Words, Kit_Font(item.Family, item.Style, item.Height * height), item.Justify,
                   item.Angle);
      continue;
    }
    QPen pen(colour);
    pen.setWidthF(std::max(0.5, item.Width * scale));
    pen.setStyle(item.Dash == 1   ? Qt::DotLine
                 : item.Dash == 2 ? Qt::DashLine
                 : item.Dash == 3 ? Qt::DashDotLine
                 : item.Dash == 4 ? Qt::DashDotDotLine
                                  : Qt::SolidLine);
    p.setPen(item.What == Display_Item::Area ? QPen(colour) : pen);
    p.setBrush(item.What == Display_Item::Area ? QBrush(colour) : Qt::NoBrush);
    if (item.What == Display_Item::Area) {
      p.drawPolygon(poly);
    } else {
      p.drawPolyline(poly);
    }
  }
}

}  // namespace detail

namespace {

struct Hardcopy_State {
  int Device = Device_PostScript;
  int Orientation = 1;
  int Text_Size = 100;
  int Width = 0, Height = 0;  // size of the copy in the device's pixels (0: the target's size)
  int Background = 0;         // 2: the drawing was made on a dark background
  std::string File;
};

Hardcopy_State& Copy() {
  static Hardcopy_State state;
  return state;
}

std::string Extension(const std::string& file) {
  const auto dot = file.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

double Red(int c) { return (c & 255) / 255.0; }
double Green(int c) { return ((c >> 8) & 255) / 255.0; }
double Blue(int c) { return ((c >> 16) & 255) / 255.0; }

// ---- PostScript (an EPS file, which printers and viewers take as PostScript too)

// A text of the drawing (UTF-8) as a PostScript string in the ISO Latin-1 encoding of the fonts
// the file defines: letters beyond ASCII as octal escapes, those Latin-1 lacks as "?".
std::string PS_Text(const std::string& text) {
  std::string out;
  char escape[8];
  for (std::size_t k = 0; k < text.size(); ++k) {
    unsigned code = static_cast<unsigned char>(text[k]);
    if (code >= 0x80) {
      // The lead byte says how many continuation bytes follow (a stray byte is taken as is).
      const int more = (code & 0xE0) == 0xC0 ? 1 : (code & 0xF0) == 0xE0 ? 2 : (code & 0xF8) == 0xF0 ? 3 : 0;
      if (more > 0 && k + more < text.size()) {
        unsigned value = code & (0x3F >> more);
        bool valid = true;
        for (int j = 1; j <= more; ++j) {
          const unsigned next = static_cast<unsigned char>(text[k + j]);
          valid = valid && (next & 0xC0) == 0x80;
          value = (value << 6) | (next & 0x3F);
        }
        if (valid) {
          k += more;
          code = value;
        }
      }
      if (code > 0xFF) code = '?';
    }
    if (code == '(' || code == ')' || code == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(code));
    } else if (code < 0x20 || code >= 0x7F) {
      std::snprintf(escape, sizeof escape, "\\%03o", code);
      out += escape;
    } else {
      out.push_back(static_cast<char>(code));
    }
  }
  return out;
}

bool Write_PostScript(const Display_List& list, const std::string& file) {
  // The drawing in points: 0.75 point per pixel of the target.
  const double w = list.Width * 0.75, h = list.Height * 0.75;
  quellix::system::Checked_Ofstream out(file);
  out << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " << static_cast<int>(std::ceil(w)) << " "
      << static_cast<int>(std::ceil(h)) << "\n%%Creator: Tarnvale window kit\n%%Pages: 1\n%%EndComments\n";
  // The three fonts again under names of their own with the ISO Latin-1 encoding, so that the
  // letters of the texts beyond ASCII (an Angstrom sign, a degree sign) print as themselves.
  out << "/Latin1Font { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
         "  /Encoding ISOLatin1Encoding def currentdict end definefont pop } bind def\n";
  for (const char* font : {"Helvetica", "Times-Roman", "Courier"})
    out << "/" << font << "-Latin1 /" << font << " Latin1Font\n";
  out << "%%Page: 1 1\n1 setlinejoin 1 setlinecap\n1 1 1 setrgbcolor 0 0 " << w << " " << h << " rectfill\n";
  char buffer[64];
  auto point = [&](const QPointF& f) {
    std::snprintf(buffer, sizeof buffer, "%.2f %.2f", f.x() * w, f.y() * h);
    return std::string(buffer);
  };
  for (const Display_Item& item : list.Items) {
    out << Red(item.Colour) << " " << Green(item.Colour) << " " << Blue(item.Colour) << " setrgbcolor\n";
    if (item.What == Display_Item::Text) {
      const char* font = item.Family == 102 ? "Times-Roman" : item.Family == 103 ? "Courier" : "Helvetica";
      const double size = item.Height * h;
      out << "/" << font << "-Latin1 findfont " << size << " scalefont setfont\n";
      out << "gsave " << point(item.Points.front()) << " translate " << item.Angle << " rotate (" << PS_Text(item.Words)
          << ") dup stringwidth pop "
          << (item.Justify == 'C'   ? "-0.5"
              : item.Justify == 'R' ? "-1"
                                    : "0")
          << " mul " << -0.35 * size << " moveto show grestore\n";
      continue;
    }
    if (item.Points.isEmpty()) continue;
    out << std::max(0.1, item.Width * 0.75) << " setlinewidth ";
    out << (item.Dash == 1   ? "[1 2]"
            : item.Dash == 2 ? "[4 2]"
            : item.Dash >= 3 ? "[4 2 1 2]"
                             : "[]")
        << " 0 setdash\n";
    out << "newpath " << point(item.Points[0]) << " moveto\n";
    for (qsizetype k = 1; k < item.Points.size(); ++k) out << point(item.Points[k]) << " lineto\n";
    out << (item.What == Display_Item::Area ? "closepath fill\n" : "stroke\n");
  }
  out << "showpage\n%%EOF\n";
  return static_cast<bool>(out);
}

// ---- HP-GL/2: plotter units of 0.025 mm, one pen whose colour each item sets.

bool Write_HPGL(const Display_List& list, const std::string& file) {
  const double w = list.Width * 40.0, h = list.Height * 40.0;  // 1 pixel = 1 mm
  quellix::system::Checked_Ofstream out(file);
  out << "\x1b%-1BBPINPS" << static_cast<long>(w) << "," << static_cast<long>(h) << ";IP0,0," << static_cast<long>(w)
      << "," << static_cast<long>(h) << ";SC0," << static_cast<long>(w) << ",0," << static_cast<long>(h)
      << ",1;NP2;SP1;PA;\n";
  auto xy = [&](const QPointF& f) {
    return std::to_string(std::lround(f.x() * w)) + "," + std::to_string(std::lround(f.y() * h));
  };
  for (const Display_Item& item : list.Items) {
    out << "PC1," << (item.Colour & 255) << "," << ((item.Colour >> 8) & 255) << "," << ((item.Colour >> 16) & 255)
        << ";\n";
    if (item.What == Display_Item::Text) {
      out << "SI" << item.Height * h / 40.0 * 0.07 << "," << item.Height * h / 40.0 * 0.1 << ";DI"
          << std::cos(item.Angle * M_PI / 180) << "," << std::sin(item.Angle * M_PI / 180) << ";PU"
          << xy(item.Points[0]) << ";LB" << item.Words << "\x03;\n";
      continue;
    }
    if (item.Points.isEmpty()) continue;
    out << "PU" << xy(item.Points[0]) << ";";
    if (item.What == Display_Item::Area) out << "PM0;";
    out << "PD";
    for (qsizetype k = 1; k < item.Points.size(); ++k) out << (k > 1 ? "," : "") << xy(item.Points[k]);
    out << ";";
    if (item.What == Display_Item::Area) out << "PM2;FP;";
    out << "\n";
  }
  out << "PU;SP0;PG;\x1b%-12345X";
  return static_cast<bool>(out);
}

// ---- DXF (ASCII, the classic entity section): POLYLINE with VERTEX entities, and TEXT.

bool Write_DXF(const Display_List& list, const std::string& file) {
  quellix::system::Checked_Ofstream out(file);
  const double w = list.Width, h = list.Height;  // drawing units are the target's pixels
  out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const Display_Item& item : list.Items) {
    const int colour = item.Colour == 0 ? 7 : 256;  // black on white, else by layer
    if (item.What == Display_Item::Text) {
      out << "0\nTEXT\n8\n0\n62\n"
          << colour << "\n10\n"
          << item.Points[0].x() * w << "\n20\n"
          << item.Points[0].y() * h << "\n30\n0.0\n40\n"
          << item.Height * h << "\n1\n"
          << item.Words << "\n50\n"
          << item.Angle << "\n";
      continue;
    }
    out << "0\nPOLYLINE\n8\n0\n62\n"
        << colour << "\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n"
        << (item.What == Display_Item::Area ? 1 : 0) << "\n";
    for (const QPointF& f : item.Points)
      out << "0\nVERTEX\n8\n0\n10\n" << f.x() * w << "\n20\n" << f.y() * h << "\n30\n0.0\n";
    out << "0\nSEQEND\n8\n0\n";
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return static_cast<bool>(out);
}

// ---- Little-endian and big-endian byte writers for the binary metafiles.

struct Bytes {
  std::vector<unsigned char> B;
  void U8(unsigned v) { B.push_back(v & 255); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(unsigned long v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void S16(int v) { U16(static_cast<unsigned>(static_cast<uint16_t>(static_cast<int16_t>(v)))); }
  void S32(long v) { U32(static_cast<unsigned long>(static_cast<uint32_t>(static_cast<int32_t>(v)))); }
  void Be16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  void Set32(std::size_t at, unsigned long v) {
    for (int k = 0; k < 4; ++k) B[at + k] = (v >> (8 * k)) & 255;
  }
  bool Save(const std::string& file) const {
    quellix::system::Checked_Ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
    return static_cast<bool>(out);
  }
};

// ---- CGM (binary encoding, version 1): class/id/length words, 16-bit integer VDC, direct colour.

void CGM_Element(Bytes& out, int cls, int id, const std::vector<unsigned char>& params) {
  const std::size_t n = params.size();
  if (n < 31) {
    out.Be16((cls << 12) | (id << 5) | static_cast<unsigned>(n));
  } else {
    out.Be16((cls << 12) | (id << 5) | 31);
    out.Be16(static_cast<unsigned>(n));  // one partition, lengths below 32768
  }
  out.B.insert(out.B.end(), params.begin(), params.end());
  if (n % 2 == 1) out.U8(0);
}

std::vector<unsigned char> CGM_String(const std::string& s) {
  const std::size_t n = std::min<std::size_t>(s.size(), 254);
  std::vector<unsigned char> p(n + 1);
  p[0] = static_cast<unsigned char>(n);
  std::copy_n(s.begin(), n, p.begin() + 1);
  return p;
}

void CGM_Int(std::vector<unsigned char>& p, int v) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
  p.push_back(u >> 8);
  p.push_back(u & 255);
}

bool Write_CGM(const Display_List& list, const std::string& file) {
  const int w = list.Width, h = list.Height;
  Bytes out;
  CGM_Element(out, 0, 1, CGM_String("Tarnvale"));  // BEGIN METAFILE
  std::vector<unsigned char> version;
  CGM_Int(version, 1);
  CGM_Element(out, 1, 1, version);  // METAFILE VERSION 1
  std::vector<unsigned char> elements;
  CGM_Int(elements, 1);
  CGM_Int(elements, -1);
  CGM_Int(elements, 1);                        // the drawing-plus set
  CGM_Element(out, 1, 11, elements);           // METAFILE ELEMENT LIST
  CGM_Element(out, 0, 3, CGM_String("Plot"));  // BEGIN PICTURE
  std::vector<unsigned char> mode;
  CGM_Int(mode, 1);
  CGM_Element(out, 2, 2, mode);  // COLOUR SELECTION MODE: direct
  std::vector<unsigned char> extent;
  for (int v : {0, 0, w, h}) CGM_Int(extent, v);
  CGM_Element(out, 2, 6, extent);  // VDC EXTENT
  CGM_Element(out, 0, 4, {});      // BEGIN PICTURE BODY
  std::vector<unsigned char> solid;
  CGM_Int(solid, 1);
  CGM_Element(out, 5, 22, solid);  // INTERIOR STYLE: solid
  for (const Display_Item& item : list.Items) {
    const std::vector<unsigned char> rgb = {static_cast<unsigned char>(item.Colour & 255),
                                            static_cast<unsigned char>((item.Colour >> 8) & 255),
                                            static_cast<unsigned char>((item.Colour >> 16) & 255)};
    std::vector<unsigned char> points;
    for (const QPointF& f : item.Points) {
      CGM_Int(points, static_cast<int>(std::lround(f.x() * w)));
      CGM_Int(points, static_cast<int>(std::lround(f.y() * h)));
    }
    if (item.What == Display_Item::Text) {
      CGM_Element(out, 5, 14, rgb);  // TEXT COLOUR
      std::vector<unsigned char> height;
      CGM_Int(height, static_cast<int>(std::lround(item.Height * h)));
      CGM_Element(out, 5, 15, height);  // CHARACTER HEIGHT
      std::vector<unsigned char> text = points;
      CGM_Int(text, 1);  // final text
      const auto s = CGM_String(item.Words);
      text.insert(text.end(), s.begin(), s.end());
      CGM_Element(out, 4, 4, text);  // TEXT
    } else if (item.What == Display_Item::Area) {
      CGM_Element(out, 5, 23, rgb);    // FILL COLOUR
      CGM_Element(out, 4, 7, points);  // POLYGON
    } else {
      CGM_Element(out, 5, 4, rgb);     // LINE COLOUR
      CGM_Element(out, 4, 1, points);  // POLYLINE
    }
  }
  CGM_Element(out, 0, 5, {});  // END PICTURE
  CGM_Element(out, 0, 2, {});  // END METAFILE
  return out.Save(file);
}

// ---- EMF: the enhanced-metafile header, pens, brushes, polylines, polygons, text, end of file.

struct Emf {
  Bytes Out;
  unsigned long Records = 0;
  std::size_t Start = 0;
  void Begin(unsigned long type) {
    Start = Out.B.size();
    Out.U32(type);
    Out.U32(0);
  }
  void End() {
    while ((Out.B.size() - Start) % 4 != 0) Out.U8(0);
    Out.Set32(Start + 4, Out.B.size() - Start);
    ++Records;
  }
};

// The records of a text item at pixel x, y.
void Write_EMF_Text(const Display_Item& item, unsigned long colour, long x, long y, Emf& e) {
  e.Begin(22);  // EMR_SETTEXTALIGN: baseline
  e.Out.U32(24);
  e.End();
  e.Begin(24);  // EMR_SETTEXTCOLOR
  e.Out.U32(colour);
  e.End();
  const std::u16string text(item.Words.begin(), item.Words.end());
  e.Begin(84);  // EMR_EXTTEXTOUTW
  for (long v : {x, y, x + 1, y + 1}) e.Out.S32(v);
  e.Out.U32(1);  // graphics mode
  e.Out.U32(0);  // scales (floats 0)
  e.Out.U32(0);
  e.Out.S32(x);  // reference point
  e.Out.S32(y);
  e.Out.U32(text.size());                    // characters
  e.Out.U32(76);                             // offset of the string from the record's start
  e.Out.U32(0);                              // options
  for (int k = 0; k < 4; ++k) e.Out.S32(0);  // no clipping rectangle
  e.Out.U32(0);                              // no spacing array
  for (char16_t c : text) e.Out.U16(c);
  e.End();
}

bool Write_EMF(const Display_List& list, const std::string& file) {
  const int w = list.Width, h = list.Height;
  Emf e;
  e.Begin(1);                                                                                  // EMR_HEADER
  for (long v : {0L, 0L, static_cast<long>(w) - 1, static_cast<long>(h) - 1}) e.Out.S32(v);    // bounds
  for (long v : {0L, 0L, static_cast<long>(w) * 26, static_cast<long>(h) * 26}) e.Out.S32(v);  // frame, 0.01 mm
  e.Out.U32(0x464D4520);                                                                       // " EMF"
  e.Out.U32(0x10000);
  const std::size_t bytes_at = e.Out.B.size();
  e.Out.U32(0);  // bytes, set at the end
  const std::size_t records_at = e.Out.B.size();
  e.Out.U32(0);  // records, set at the end
  e.Out.U16(3);  // handles (reserved slot, a pen, a brush)
  e.Out.U16(0);
  e.Out.U32(0);  // no description
  e.Out.U32(0);
  e.Out.U32(0);  // no palette
  e.Out.S32(w);  // reference device in pixels
  e.Out.S32(h);
  e.Out.S32(w * 26 / 100);  // and in millimetres (96 dots per inch)
  e.Out.S32(h * 26 / 100);
  e.End();
  auto to_px = [&](const QPointF& f, long& x, long& y) {
    x = std::lround(f.x() * w);
    y = std::lround((1.0 - f.y()) * h);
  };
  for (const Display_Item& item : list.Items) {
    const unsigned long colour = static_cast<unsigned long>(item.Colour & 0xFFFFFF);  // COLORREF is 0x00BBGGRR
    if (item.What == Display_Item::Text) {
      long x, y;
      to_px(item.Points[0], x, y);
      Write_EMF_Text(item, colour, x, y, e);
      continue;
    }
    const bool area = item.What == Display_Item::Area;
    e.Begin(38);  // EMR_CREATEPEN
    e.Out.U32(1);
    e.Out.U32(item.Dash == 0 ? 0 : item.Dash == 1 ? 2 : item.Dash == 2 ? 1 : 3);
    e.Out.S32(std::max(1L, std::lround(item.Width)));
    e.Out.S32(0);
    e.Out.U32(colour);
    e.End();
    e.Begin(37);  // EMR_SELECTOBJECT
    e.Out.U32(1);
    e.End();
    e.Begin(39);  // EMR_CREATEBRUSHINDIRECT: solid, or hollow for lines
    e.Out.U32(2);
    e.Out.U32(area ? 0 : 1);
    e.Out.U32(colour);
    e.Out.U32(0);
    e.End();
    e.Begin(37);
    e.Out.U32(2);
    e.End();
    long x0 = w, y0 = h, x1 = 0, y1 = 0;
    std::vector<long> xy;
    for (const QPointF& f : item.Points) {
      long x, y;
      to_px(f, x, y);
      xy.push_back(x);
      xy.push_back(y);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    e.Begin(area ? 3 : 4);  // EMR_POLYGON or EMR_POLYLINE
    for (long v : {x0, y0, x1, y1}) e.Out.S32(v);
    e.Out.U32(item.Points.size());
    for (long v : xy) e.Out.S32(v);
    e.End();
    for (unsigned long handle : {1UL, 2UL}) {
      e.Begin(40);  // EMR_DELETEOBJECT
      e.Out.U32(handle);
      e.End();
    }
  }
  e.Begin(14);  // EMR_EOF
  e.Out.U32(0);
  e.Out.U32(16);
  e.Out.U32(20);
  e.End();
  e.Out.Set32(bytes_at, e.Out.B.size());
  e.Out.Set32(records_at, e.Records);
  return e.Out.Save(file);
}

// ---- WMF with its placeable header: records of 16-bit words, sizes in words.

struct Wmf {
  Bytes Out;
  std::size_t Start = 0;
  unsigned long Largest = 0;
  void Begin(unsigned function) {
    Start = Out.B.size();
    Out.U32(0);
    Out.U16(function);
  }
  void End() {
    if ((Out.B.size() - Start) % 2) Out.U8(0);
    const unsigned long words = (Out.B.size() - Start) / 2;
    Out.Set32(Start, words);
    Largest = std::max(Largest, words);
  }
};

bool Write_WMF(const Display_List& list, const std::string& file) {
  const int w = list.Width, h = list.Height;
  Wmf m;
  m.Out.U32(0x9AC6CDD7);  // placeable key
  m.Out.U16(0);
  m.Out.S16(0);
  m.Out.S16(0);
  m.Out.S16(w);
  m.Out.S16(h);
  m.Out.U16(96);  // units per inch
  m.Out.U32(0);
  unsigned checksum = 0;
  for (std::size_t k = 0; k < 20; k += 2) checksum ^= m.Out.B[k] | (m.Out.B[k + 1] << 8);
  m.Out.U16(checksum);
  const std::size_t header = m.Out.B.size();
  m.Out.U16(1);  // in memory... a disk metafile is type 1 too
  m.Out.U16(9);  // header words
  m.Out.U16(0x300);
  const std::size_t size_at = m.Out.B.size();
  m.Out.U32(0);  // file size in words, set at the end
  m.Out.U16(2);  // objects: a pen and a brush at a time
  const std::size_t largest_at = m.Out.B.size();
  m.Out.U32(0);
  m.Out.U16(0);
  m.Begin(0x020B);  // SETWINDOWORG
  m.Out.S16(0);
  m.Out.S16(0);
  m.End();
  m.Begin(0x020C);  // SETWINDOWEXT
  m.Out.S16(h);
  m.Out.S16(w);
  m.End();
  for (const Display_Item& item : list.Items) {
    const unsigned long colour = static_cast<unsigned long>(item.Colour & 0xFFFFFF);
    std::vector<int> xy;
    for (const QPointF& f : item.Points) {
      xy.push_back(static_cast<int>(std::lround(f.x() * w)));
      xy.push_back(static_cast<int>(std::lround((1.0 - f.y()) * h)));
    }
    if (item.What == Display_Item::Text) {
      m.Begin(0x0209);  // SETTEXTCOLOR
      m.Out.U32(colour);
      m.End();
      m.Begin(0x0521);  // TEXTOUT: count, string (padded), y, x
      m.Out.S16(static_cast<int>(item.Words.size()));
      for (char c : item.Words) m.Out.U8(static_cast<unsigned char>(c));
      if (item.Words.size() % 2) m.Out.U8(0);
      m.Out.S16(xy[1]);
      m.Out.S16(xy[0]);
      m.End();
      continue;
    }
    const bool area = item.What == Display_Item::Area;
    m.Begin(0x02FA);  // CREATEPENINDIRECT
    m.Out.U16(item.Dash == 0 ? 0 : item.Dash == 1 ? 2 : 1);
    m.Out.S16(std::max(1, static_cast<int>(std::lround(item.Width))));
    m.Out.S16(0);
    m.Out.U32(colour);
    m.End();
    m.Begin(0x012D);  // SELECTOBJECT (the pen takes slot 0)
    m.Out.U16(0);
    m.End();
    m.Begin(0x02FC);  // CREATEBRUSHINDIRECT
    m.Out.U16(area ? 0 : 1);
    m.Out.U32(colour);
    m.Out.U16(0);
    m.End();
    m.Begin(0x012D);
    m.Out.U16(1);
    m.End();
    m.Begin(area ? 0x0324 : 0x0325);  // POLYGON or POLYLINE
    m.Out.S16(static_cast<int>(item.Points.size()));
    for (int v : xy) m.Out.S16(v);
    m.End();
    for (unsigned slot : {0u, 1u}) {
      m.Begin(0x01F0);  // DELETEOBJECT
      m.Out.U16(slot);
      m.End();
    }
  }
  m.Begin(0x0000);  // the end record
  m.End();
  m.Out.Set32(size_at, (m.Out.B.size() - header) / 2);
  m.Out.Set32(largest_at, m.Largest);
  return m.Out.Save(file);
}

bool Paint_To(QPaintDevice& device, const Display_List& list, double width, double height) {
  QPainter p;
  if (!p.begin(&device)) return false;
  Replay(list, p, width, height);
  return p.end();
}

bool Write_Hardcopy(const Display_List& list, int device, const std::string& file) {
  const double w = list.Width, h = list.Height;
  switch (device) {
    case Device_PostScript: return Write_PostScript(list, file);
    case Device_HPGL: return Write_HPGL(list, file);
    case Device_DXF: return Write_DXF(list, file);
    case Device_CGM: return Write_CGM(list, file);
    case Device_Metafile: return Extension(file) == "wmf" ? Write_WMF(list, file) : Write_EMF(list, file);
    case Device_SVG: {
      QSvgGenerator svg;
      svg.setFileName(QString::fromStdString(file));
      svg.setSize(QSize(list.Width, list.Height));
      svg.setViewBox(QRect(0, 0, list.Width, list.Height));
      svg.setTitle("Tarnvale plot");
      return Paint_To(svg, list, w, h);
    }
    case Device_PDF: {
      QPdfWriter pdf(QString::fromStdString(file));
      pdf.setResolution(96);
      pdf.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter p;
      if (!p.begin(&pdf)) return false;
      const QRect page = p.viewport();
      Replay(list, p, page.width(), page.height());
      return p.end();
    }
    case Device_Bitmap: {
      QImage image(list.Width, list.Height, QImage::Format_RGB32);
      if (!Paint_To(image, list, w, h)) return false;
      return Write_Picture(image, file);
    }
    case Device_Printer: {
      QPrinter printer;
      printer.setPageOrientation(Copy().Orientation == 2 ? QPageLayout::Portrait : QPageLayout::Landscape);
      if (!file.empty()) printer.setOutputFileName(QString::fromStdString(file));
      QPainter p;
      if (!p.begin(&printer)) return false;
      const QRect page = p.viewport();
      const double scale = std::min(page.width() / w, page.height() / h);
      Replay(list, p, w * scale, h * scale);
      return p.end();
    }
    default: return false;
  }
}

// The drawing at the size options 1 and 2 ask for (line widths grow with it), and with the grey
// values of a dark-background drawing reversed for white paper under option 6 value 2: white
// lines and texts become black and black ones white, coloured ones keep their colour.
Display_List Sized_For_Device(const Display_List& list) {
  Display_List out = list;
  const Hardcopy_State& c = Copy();
  if (c.Width > 0 && c.Height > 0) {
    const double scale = static_cast<double>(c.Width) / std::max(1, list.Width);
    out.Width = c.Width;
    out.Height = c.Height;
    for (Display_Item& item : out.Items) item.Width = static_cast<float>(item.Width * scale);
  }
  if (c.Background == 2) {
    for (Display_Item& item : out.Items) {
      const int r = item.Colour & 255, g = (item.Colour >> 8) & 255, b = (item.Colour >> 16) & 255;
      if (r == g && g == b) item.Colour = 0xFFFFFF - item.Colour;
    }
  }
  return out;
}

}  // namespace

void Hardcopy_Select(int item, int device) {
  if (item == 1) Copy().Device = device;
}

int Hardcopy_Device() { return Copy().Device; }

void Hardcopy_Option(int option, int value) {
  if (option == 1) Copy().Width = std::max(0, value);
  if (option == 2) Copy().Height = std::max(0, value);
  if (option == 5) Copy().Orientation = value;
  if (option == 6) Copy().Background = value;
  if (option == 101) Copy().Text_Size = value;
}

void WHardcopyOptions(int, std::string* file) {
  if (file != nullptr) {
    std::string name = *file;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    Copy().File = name;
  }
  State().Exit_Button = 1;
}

bool IGrHardcopy(std::string_view file) {
  std::string name(file);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  Display_List& list = Recording();
  if (name == "S" || name == "s") {
    if (!list.Open) return false;
    list.Open = false;
    const std::string target = quellix::system::Native_Path(Copy().File);
    if (target.empty() && Copy().Device != Device_Printer) {
      Kit_Error(34, "hard copy without a file name");
      return false;
    }
    const bool ok = Write_Hardcopy(Sized_For_Device(list), Copy().Device, target);
    if (!ok) Kit_Error(34, "cannot write the hard copy " + target);
    list.Items.clear();
    return ok;
  }
  if (!name.empty()) Copy().File = name;
  list.Items.clear();
  list.Open = true;
  Drawing_Target t = Current_Target();
  if (t.Image != nullptr) {
    list.Width = t.Image->width();
    list.Height = t.Image->height();
  }
  return true;
}

void WHardcopyOptionsText() { State().Exit_Button = 1; }

bool IGrHardcopyTextFile(std::string_view file) {
  const std::string name = quellix::system::Native_Path(std::string(file));
  std::ifstream in(name);
  if (!in) {
    Kit_Error(35, "cannot read " + name);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  QTextDocument document;
  QFont font("Monospace");
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(Copy().Text_Size / 10.0);
  document.setDefaultFont(font);
  document.setPlainText(QString::fromStdString(text.str()));
  QPrinter printer;
  printer.setPageOrientation(Copy().Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  // With a device file chosen as PDF the text goes there (the printer otherwise).
  if (Copy().Device == Device_PDF && !Copy().File.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(quellix::system::Native_Path(Copy().File)));
  }
  // Without a printer of the system the page would go nowhere: that is a failure, not a print.
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
    Kit_Error(35, "no printer to print " + name + " on");
    return false;
  }
  document.print(&printer);
  return true;
}

}  // namespace kit
