// The X server's own record of a window (see x_server.h).
#include "x_server.h"

#include <fcntl.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x_sessions {

struct Server_Link {
  Display* Server = nullptr;
  Atom Frame_Extents = 0, Wm_State = 0;
};

namespace {

// A window gone between the program's map and the read is no fault of the session: the reads
// report it by their status.
int Ignore_Error(Display*, XErrorEvent*) { return 0; }

// The first values of a property of 32-bit items, or false when the window has none.
bool Read_Longs(Display* server, ::Window id, Atom property, Atom type, long* values, int count) {
  Atom actual = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(server, id, property, 0, count, False, type, &actual, &format, &items, &after,
                                       &data) == Success &&
                    data != nullptr && format == 32 && items >= static_cast<unsigned long>(count);
  if (read)
    for (int i = 0; i < count; ++i) values[i] = reinterpret_cast<long*>(data)[i];
  if (data != nullptr) XFree(data);
  return read;
}

}  // namespace

Server_Link* Open_Link(const std::string& display) {
  Display* server = XOpenDisplay(display.c_str());
  if (server == nullptr) return nullptr;
  // The programs and tools the session starts have connections of their own.
  ::fcntl(ConnectionNumber(server), F_SETFD, FD_CLOEXEC);
  XSetErrorHandler(Ignore_Error);
  auto* link = new Server_Link;
  link->Server = server;
  link->Frame_Extents = XInternAtom(server, "_NET_FRAME_EXTENTS", False);
  link->Wm_State = XInternAtom(server, "WM_STATE", False);
  return link;
}

void Close_Link(Server_Link*& link) {
  if (link == nullptr) return;
  XCloseDisplay(link->Server);
  delete link;
  link = nullptr;
}

Server_Window Read_Window(Server_Link* link, unsigned long id) {
  Server_Window w;
  if (link == nullptr) return w;
  Display* server = link->Server;
  XGrabServer(server);
  XWindowAttributes attributes;
  ::Window root = 0, parent = 0, child = 0, *children = nullptr;
  unsigned int count = 0;
  w.Exists = XGetWindowAttributes(server, id, &attributes) != 0 &&
             XQueryTree(server, id, &root, &parent, &children, &count) != 0 &&
             XTranslateCoordinates(server, id, root, -attributes.border_width, -attributes.border_width, &w.X, &w.Y,
                                   &child) != 0;
  if (children != nullptr) XFree(children);
  long extents[4] = {0, 0, 0, 0}, state = WithdrawnState;
  const bool framed = w.Exists && parent != root &&
                      Read_Longs(server, id, link->Frame_Extents, XA_CARDINAL, extents, 4) &&
                      Read_Longs(server, id, link->Wm_State, link->Wm_State, &state, 1);
  XUngrabServer(server);
  XFlush(server);
  if (!w.Exists) return w;
  w.Width = attributes.width;
  w.Height = attributes.height;
  w.Left = static_cast<int>(extents[0]);
  w.Right = static_cast<int>(extents[1]);
  w.Top = static_cast<int>(extents[2]);
  w.Bottom = static_cast<int>(extents[3]);
  // The window manager maps the frame only once it has placed it; WM_STATE Normal says it shows
  // the window (not iconified).
  w.Placed = attributes.map_state == IsViewable && (attributes.override_redirect || (framed && state == NormalState));
  return w;
}

}  // namespace x_sessions
