// The structure optimizer: varcosin [code].
#include "optimizer_main.h"
#include "system/units.h"

int main(int argc, char** argv) { return quellix::system::Finish_Output_Files(varcosin::Optimizer_Main(argc, argv)); }
