// The structure optimizer: varcosin [code].
#include "optimizer_main.h"

int main(int argc, char** argv) { return varcosin::Optimizer_Main(argc, argv); }
