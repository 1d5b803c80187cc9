// The bond-valence program: draskel [code [second]].
#include "draskel.h"

int main(int argc, char** argv) { return draskel::Draskel_Main(argc, argv); }
