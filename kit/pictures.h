// Picture files of the kit: BMP and PCX by the kit's own writers and readers, PNG through zlib and
// JPEG through libjpeg; saving the current drawing target and loading a picture into it.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Saves the current target's picture; the extension ("bmp", "pcx", "png", "jpg" or "jpeg",
// case ignored) chooses the format. False (and the kit error set) when it cannot be written.
bool IGrSaveImage(std::string_view file);
// Loads a picture (any of the four formats, told by its content) into the current target,
// scaled to its graphics area.
bool IGrLoadImage(std::string_view file);

}  // namespace kit
