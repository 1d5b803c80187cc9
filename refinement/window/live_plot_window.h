// The live plot of the fit in the plot pane: observed, calculated and difference curves of the
// pattern to plot, the reflection marks of every phase and the excluded regions, drawn into an
// off-screen bitmap of the pane's size and copied into the pane.
#pragma once

#include <string>

namespace tarnvale::window {

// The data window of the plot; Margin is the vertical step that places the difference curve
// and the reflection marks below the pattern.
struct Plot_Limits_Type {
  float Xmin = 0.0f, Xmax = 0.0f, Ymin = 0.0f, Ymax = 0.0f, Margin = 0.0f;
};

// The state of the live plot between its updates.
struct Live_Plot_State_Type {
  Plot_Limits_Type Plot_Limits;
  int Plot_Bitmap = 0;
  bool Plot_Initialised = false;
  // Raised by Start_Run when its run returned: the next update sets the limits up afresh.
  bool Plot_Reset_Pending = false;
  std::string Plot_Title;  // [120]
  // The counter of the last update (cycle, or function evaluations of an annealing run).
  int Plot_Counter = 0;
};

inline Live_Plot_State_Type Live_Plot_State;

// The pattern the plot shows: the control file's pattern to plot, within 1..NPATT.
int Plotted_Pattern();

// The update between cycles: limits and frame set up on the first call (and after a run start),
// then, for a positive counter, the picture without its flag.
void Window_Update_Live_Plot(int counter);
// Full-range limits of the plotted pattern. An empty or flat pattern gets a range of one unit.
void Reset_Plot_Limits();
// Graphics area and units of the plot pane from Plot_Limits.
void Setup_Plot_Frame();
// The picture. With the flag (the redraws after zoom, reset or resize) YC is drawn as it
// stands; without it the background is added to YC for drawing.
void Draw_Live_Plot(bool flag = false);

// The x of the mark of reflection i of pattern p: where the profile places its peak.
double Reflection_Mark_X(int i, int p);
// The title line for the current counter and pattern.
std::string Live_Plot_Title(int p);

}  // namespace tarnvale::window
