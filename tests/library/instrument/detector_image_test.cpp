// Detector images of a frame in the four orientations, with the pixel efficiencies.
#include <gtest/gtest.h>

#include <vector>

#include "instrument/detector_image.h"
#include "instrument/instrument_description.h"

namespace qi = quellix::instrument;

namespace {

// Works on a detector of 3 by 2 pixels and gives each pixel of one frame a different count, so the
// place of every count in the image shows how a mode turns it.
TEST(DetectorImage, FourOrientations) {
  qi::Current_Instrm.horiz_pxel = 3;
  qi::Current_Instrm.vert_pxel = 2;
  qi::SXTAL_Numor_Type num;
  const int pixels = 6, frames = 2;
  qi::Init_SXTAL_Numor(num, nullptr, &pixels, &frames);
  // The frame argument counts from 1 but the second index of counts from 0, so frame 2 reads these
  // values.
  for (int k = 0; k < 6; ++k) num.counts(k, 1) = static_cast<float>(k + 1);
  struct Case {
    int mode;
    std::vector<float> image;  // (h, v) at h + 3 v
  };
  // In mode 3 the counts run along v first, from the last column: count 2 lands at h = 2, v = 1,
  // index 2 + 3 x 1 = 5. Mode 5 leaves the image as passed in.
  const Case cases[] = {
      {1, {1, 2, 3, 4, 5, 6}}, {2, {1, 2, 3, 4, 5, 6}}, {3, {5, 3, 1, 6, 4, 2}},
      {4, {6, 5, 4, 3, 2, 1}}, {5, {9, 9, 9, 9, 9, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<float> image(6, 9.0f);
    qi::Reset_Instrm_Data_Error();
    qi::Detector_Image_From_Frame(2, c.mode, num, image);
    EXPECT_FALSE(qi::Err_Instrm_Data);
    EXPECT_EQ(image, c.image);
  }
  qi::Current_Instrm.det_alphas = {1, 2, 1, 2, 1, 0.5f};
  std::vector<float> image(6, 1.0f);
  qi::Detector_Image_From_Frame(2, 5, num, image, true);
  EXPECT_EQ(image, (std::vector<float>{1, 2, 1, 2, 1, 0.5f}));
  qi::Detector_Image_From_Frame(2, 1, num, image, true);
  // Count 4 times 2 gives 8, and count 6 times 0.5 gives 3.
  EXPECT_EQ(image, (std::vector<float>{1, 4, 3, 8, 5, 3}));
  // A frame outside the numor, an image of another size.
  for (int frame : {0, 3}) {
    qi::Reset_Instrm_Data_Error();
    qi::Detector_Image_From_Frame(frame, 1, num, image);
    EXPECT_TRUE(qi::Err_Instrm_Data);
  }
  std::vector<float> small(4, 0.0f);
  qi::Reset_Instrm_Data_Error();
  qi::Detector_Image_From_Frame(1, 1, num, small);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, " The frame does not fill the detector image of the current instrument");
  EXPECT_EQ(small, std::vector<float>(4, 0.0f));
}

}  // namespace
