// The magnetic space-group information program: trelvik (no arguments, a console menu).
#include "trelvik.h"

int main() { return trelvik::Trelvik_Main(); }
