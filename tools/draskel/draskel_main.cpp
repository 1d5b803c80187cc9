// The bond-valence program: draskel [code [second]].
#include "draskel.h"
#include "system/units.h"

int main(int argc, char** argv) { return quellix::system::Finish_Output_Files(draskel::Draskel_Main(argc, argv)); }
