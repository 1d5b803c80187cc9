// The propagation-vector search: sombrix [code or file name].
#include "sombrix.h"

int main(int argc, char** argv) { return sombrix::Sombrix_Main(argc, argv); }
