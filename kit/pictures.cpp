// Saving the current drawing target as a picture file and loading a picture into it.
#include "pictures.h"

#include <QPainter>

#include "kit_state.h"
#include "picture_files.h"
#include "system/paths.h"

namespace kit {

using namespace detail;

bool IGrSaveImage(std::string_view file) {
  Drawing_Target t = Current_Target();
  const std::string name = quellix::system::Native_Path(std::string(file));
  // The null test must come first, as the call dereferences the image.
  if (t.Image == nullptr || !Write_Picture(*t.Image, name)) {
    Kit_Error(32, "cannot save the picture " + name);
    return false;
  }
  return true;
}

bool IGrLoadImage(std::string_view file) {
  Drawing_Target t = Current_Target();
  const std::string name = quellix::system::Native_Path(std::string(file));
  const QImage picture = Read_Picture(name);
  if (t.Image == nullptr || picture.isNull()) {
    Kit_Error(33, "cannot load the picture " + name);
    return false;
  }
  const double w = t.Image->width(), h = t.Image->height();
  // Area holds x1, y1, x2, y2 as fractions with y upwards, but pixel rows count downwards, so the
  // top is 1 - Area[3]: on 200 rows, y from 0.25 to 0.75 gives top 50, height 100.
  const QRectF area(t.Area[0] * w, (1.0 - t.Area[3]) * h, (t.Area[2] - t.Area[0]) * w, (t.Area[3] - t.Area[1]) * h);
  {
    // The inner block destroys the painter, ending its drawing on the image, before Shown is
    // called.
    QPainter p(t.Image);
    p.drawImage(area, picture);
  }
  if (t.Shown) t.Shown();
  return true;
}

}  // namespace kit
