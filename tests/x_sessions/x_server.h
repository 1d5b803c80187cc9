// The X server's own record of a window, read by a connection of the session's own: where the
// client area is, the window manager's frame around it, and whether the window manager has
// placed and shown it yet.
#pragma once

#include <string>

namespace x_sessions {

struct Server_Link;  // a connection to the session's X server

// Connects to the display (":N"); nullptr when the server takes no client.
Server_Link* Open_Link(const std::string& display);
void Close_Link(Server_Link*& link);

struct Server_Window {
  bool Exists = false;
  // Mapped by the window manager in its frame at the place it chose (a menu or other window the
  // window manager leaves alone: mapped). Before that the window manager is still framing and
  // placing it: the client stands in a frame of its own at the screen's corner, or where the
  // program asked, and the extents may or may not be set yet.
  bool Placed = false;
  int X = 0, Y = 0, Width = 0, Height = 0;       // the client area, absolute
  int Left = 0, Right = 0, Top = 0, Bottom = 0;  // the frame's extents (0 without a frame)
};

// The window as the server has it at one instant: the reads are made while the server serves
// this connection alone, so that no step of the window manager falls between them.
Server_Window Read_Window(Server_Link* link, unsigned long id);

}  // namespace x_sessions
