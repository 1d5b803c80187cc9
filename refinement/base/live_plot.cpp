// The live-plot hook of the cycle driver.
#include "base/live_plot.h"

#include <utility>

namespace tarnvale {
namespace {
Live_Plot_Drawer& Drawer() {
  static Live_Plot_Drawer drawer;
  return drawer;
}
}  // namespace

void Set_Live_Plot_Drawer(Live_Plot_Drawer drawer) { Drawer() = std::move(drawer); }

void Update_Live_Plot(int cycle) {
  if (Drawer()) Drawer()(cycle);
}

}  // namespace tarnvale
