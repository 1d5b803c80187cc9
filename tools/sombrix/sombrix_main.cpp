// The propagation-vector search: sombrix [code or file name].
#include "sombrix.h"
#include "system/units.h"

int main(int argc, char** argv) { return quellix::system::Finish_Output_Files(sombrix::Sombrix_Main(argc, argv)); }
