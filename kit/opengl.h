// OpenGL targets of the kit: a compatibility-profile context whose frame is drawn off screen and
// shown on a window, an off-screen bitmap or a dialog's picture control at each buffer swap, so
// that programs use fixed-function GL and GLU directly; and the kit's text in the GL scene.
#pragma once

#include <string_view>

namespace kit {

// Kind 1 a window (handle), 2 an off-screen bitmap (handle), 3 a picture control of the current
// dialog (field); kind 0 releases the target. The options (2 double buffering) are accepted:
// drawing always goes to a back buffer. The drawing target (IGrSelect) follows.
void WglSelect(int kind, int handle = 0, int options = 0);
// True while a GL target is selected and its context current.
bool Wgl_Ready();
// Shows the frame drawn so far on the target (its picture then also serves IGrSaveImage).
void Wgl_Swap_Buffers();
int Wgl_Width();
int Wgl_Height();
// GL text: font code (101 sans serif, 102 serif, 103 fixed pitch) and character height in model
// units; the text is drawn as glyph outlines in the current colour, in the xy-plane of the
// current model-view matrix, starting at its origin on the baseline, lighting switched off.
void WglTextFont(int font, float height);
void Wgl_Text(std::string_view text);

}  // namespace kit
