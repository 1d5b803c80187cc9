// The live plot of the fit that the cycle driver updates between cycles: drawn by the window
// build's installed drawer, nothing at all in the console build.
#pragma once

#include <functional>

namespace tarnvale {

using Live_Plot_Drawer = std::function<void(int cycle)>;
void Set_Live_Plot_Drawer(Live_Plot_Drawer drawer);

// Redraws the plot of the pattern to plot for a positive cycle number; 0 or below draws nothing.
void Update_Live_Plot(int cycle);

}  // namespace tarnvale
