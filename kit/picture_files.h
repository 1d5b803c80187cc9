// The picture-file writers and readers on a Qt image (internal to kit/).
#pragma once

#include <QImage>

#include <string>

namespace kit::detail {

// By the file's extension; JPEG at the given quality (0 to 100).
bool Write_Picture(const QImage& image, const std::string& file, int jpeg_quality = 90);
bool Write_BMP(const QImage& image, const std::string& file);
bool Write_PCX(const QImage& image, const std::string& file);
bool Write_PNG(const QImage& image, const std::string& file);
bool Write_JPEG(const QImage& image, const std::string& file, int quality);
// By the file's first bytes; a null image when it cannot be read.
QImage Read_Picture(const std::string& file);

}  // namespace kit::detail
