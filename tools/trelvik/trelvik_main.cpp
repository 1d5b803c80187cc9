// The magnetic space-group information program: trelvik (no arguments, a console menu).
#include "trelvik.h"
#include "system/units.h"

int main() { return quellix::system::Finish_Output_Files(trelvik::Trelvik_Main()); }
