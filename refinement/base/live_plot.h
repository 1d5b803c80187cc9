// The live plot of the fit that the cycle driver updates between cycles: drawn by the window
// build's installed drawer, nothing at all in the console build.
#pragma once

#include <functional>

namespace tarnvale {

using Live_Plot_Drawer = std::function<void(int cycle)>;
void Set_Live_Plot_Drawer(Live_Plot_Drawer drawer);

// Hands the counter to the installed drawer, which sets up its limits on the first call and
// draws for a positive counter (0 or below draws nothing); without a drawer nothing happens.
void Update_Live_Plot(int cycle);

}  // namespace tarnvale
