// OpenGL targets: one compatibility-profile context on an off-screen surface, a framebuffer object
// of the target's size as the back buffer, and the swap that copies the frame into the target's
// picture; the GL text as outlines of the kit's fonts.
#include "opengl.h"

#include <QFont>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainterPath>

#include <GL/gl.h>

#include <memory>

#include "graphics.h"
#include "kit_state.h"

namespace kit {

using namespace detail;

namespace {

struct Gl_State {
  std::unique_ptr<QOffscreenSurface> Surface;
  std::unique_ptr<QOpenGLContext> Context;
  std::unique_ptr<QOpenGLFramebufferObject> Buffer;
  int Kind = 0, Handle = 0, Dialog = 0;
  int Font = 101;
  float Height = 0.1f;
};

Gl_State& Gl() {
  static Gl_State s;
  return s;
}

bool Ensure_Context() {
  Gl_State& g = Gl();
  if (g.Context) return true;
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  format.setSamples(0);
  g.Context = std::make_unique<QOpenGLContext>();
  g.Context->setFormat(format);
  if (!g.Context->create()) {
    g.Context.reset();
    Kit_Error(50, "no OpenGL context");
    return false;
  }
  g.Surface = std::make_unique<QOffscreenSurface>();
  g.Surface->setFormat(g.Context->format());
  g.Surface->create();
  return true;
}

// The picture a GL target shows, chosen like a drawing target.
Drawing_Target Gl_Target() {
  Kit_State& s = State();
  const Target_Choice saved = s.Target;
  const int saved_dialog = s.Target_Dialog;
  s.Target = {Gl().Kind, Gl().Handle};
  s.Target_Dialog = Gl().Dialog;
  Drawing_Target t = Current_Target();
  s.Target = saved;
  s.Target_Dialog = saved_dialog;
  return t;
}

bool Make_Buffer(QSize size) {
  Gl_State& g = Gl();
  if (g.Buffer && g.Buffer->size() == size) return g.Buffer->bind();
  g.Buffer.reset();
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  format.setSamples(0);
  g.Buffer = std::make_unique<QOpenGLFramebufferObject>(size, format);
  if (!g.Buffer->isValid() || !g.Buffer->bind()) {
    g.Buffer.reset();
    Kit_Error(51, "no OpenGL frame buffer");
    return false;
  }
  glViewport(0, 0, size.width(), size.height());
  return true;
}

void Release() {
  Gl_State& g = Gl();
  if (g.Context && g.Surface) g.Context->makeCurrent(g.Surface.get());
  g.Buffer.reset();
  if (g.Context) g.Context->doneCurrent();
  g.Kind = 0;
  g.Handle = 0;
}

}  // namespace

namespace detail {
// A window's drawing area changed size: a GL target on it gets a back buffer of the new size.
void Gl_Window_Resized(int handle) {
  Gl_State& g = Gl();
  if (g.Kind != 1 || g.Handle != handle || !g.Context) return;
  Drawing_Target t = Gl_Target();
  if (t.Image == nullptr) return;
  g.Context->makeCurrent(g.Surface.get());
  Make_Buffer(t.Image->size());
}
}  // namespace detail

void WglSelect(int kind, int handle, int) {
  Ensure_Application();
  if (kind == 0) {
    Release();
    return;
  }
  if (!Ensure_Context()) return;
  Gl_State& g = Gl();
  g.Kind = kind;
  g.Handle = handle;
  g.Dialog = State().Current_Dialog;
  IGrSelect(kind, handle);
  Drawing_Target t = Gl_Target();
  if (t.Image == nullptr) {
    Kit_Error(52, "no picture for the OpenGL target");
    Release();
    return;
  }
  if (!g.Context->makeCurrent(g.Surface.get())) {
    Kit_Error(50, "cannot make the OpenGL context current");
    return;
  }
  Make_Buffer(t.Image->size());
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    Add_Close_Hook([] {
      Release();
      Gl().Buffer.reset();
      Gl().Surface.reset();
      Gl().Context.reset();
    });
  }
}

bool Wgl_Ready() { return Gl().Kind != 0 && Gl().Buffer != nullptr; }

void Wgl_Swap_Buffers() {
  Gl_State& g = Gl();
  if (!Wgl_Ready()) return;
  Drawing_Target t = Gl_Target();
  if (t.Image == nullptr) return;
  glFinish();
  // The frame's colours as drawn: the buffer's alpha (what blending left there) is no opacity of
  // the picture, so it is dropped rather than divided out.
  QImage raw = g.Buffer->toImage();
  if (raw.format() == QImage::Format_RGBA8888 || raw.format() == QImage::Format_RGBA8888_Premultiplied) {
    raw.reinterpretAsFormat(QImage::Format_RGBX8888);
  } else if (raw.format() == QImage::Format_ARGB32 || raw.format() == QImage::Format_ARGB32_Premultiplied) {
    raw.reinterpretAsFormat(QImage::Format_RGB32);
  }
  const QImage frame = raw.convertToFormat(QImage::Format_RGB32);
  g.Buffer->bind();
  if (frame.size() == t.Image->size()) {
    *t.Image = frame;
  } else {
    *t.Image = frame.scaled(t.Image->size());
  }
  if (t.Shown) t.Shown();
}

int Wgl_Width() { return Gl().Buffer ? Gl().Buffer->width() : 0; }
int Wgl_Height() { return Gl().Buffer ? Gl().Buffer->height() : 0; }

void WglTextFont(int font, float height) {
  Gl().Font = font;
  if (height > 0) Gl().Height = height;
}

void Wgl_Text(std::string_view text) {
  const int family = Gl().Font;
  QFont font(family == 102 ? "Serif" : family == 103 ? "Monospace" : "Sans Serif");
  font.setStyleHint(family == 102 ? QFont::Serif : family == 103 ? QFont::TypeWriter : QFont::SansSerif);
  font.setPixelSize(100);
  QPainterPath path;
  path.addText(0, 0, font, QString::fromStdString(std::string(text)));
  // Glyphs 100 units high become Height model units, y upwards.
  const double scale = Gl().Height / 100.0;
  const QList<QPolygonF> outlines = path.toSubpathPolygons(QTransform::fromScale(scale, -scale));
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  for (const QPolygonF& outline : outlines) {
    glBegin(GL_LINE_LOOP);
    for (const QPointF& p : outline) glVertex3d(p.x(), p.y(), 0.0);
    glEnd();
  }
  glPopAttrib();
}

}  // namespace kit
