// Hard copy: every drawing made while a hard copy is open is kept as a display list and, when it
// ends, replayed to the selected device: PostScript/EPS, SVG, HP-GL/2, PDF, a bitmap picture,
// DXF, CGM, the printer, or a Windows metafile (EMF, or WMF by the file's extension).
#pragma once

#include <string>
#include <string_view>

namespace kit {

inline constexpr int Device_PostScript = 2, Device_SVG = 3, Device_HPGL = 4, Device_PDF = 5, Device_Bitmap = 6,
                     Device_DXF = 8, Device_CGM = 9, Device_Printer = 10, Device_Metafile = 11;

// Item 1 selects the device.
void Hardcopy_Select(int item, int device);
int Hardcopy_Device();
// Options by number: 1 and 2 the width and height of the copy in the device's pixels (the
// drawing is scaled to them, 0 keeps the target's size), 5 orientation (1 landscape, 2 portrait),
// 6 value 2 for a drawing made on a dark background (grey values reversed on the white page),
// 27 and others accepted, 101 the character size of printed text in tenths of a point.
void Hardcopy_Option(int option, int value);
// The sizes the devices offer are the graphics information items 91, 92, 101 and 102.
// The device's options for a hard copy into file (blank: the printer or the file chosen before):
// no dialog is needed by the file devices, so the name is kept; Dialog_Info(Exit_Button) is 1.
void WHardcopyOptions(int option, std::string* file = nullptr);
// With a name (one blank for the printer or the last name) the hard copy starts; with "S" it
// ends and the drawing is written. False when the file cannot be written.
bool IGrHardcopy(std::string_view file);
// Printing of text files: the options (exit button 1), then a file printed as plain text.
void WHardcopyOptionsText();
bool IGrHardcopyTextFile(std::string_view file);

}  // namespace kit
