// The irreducible-representation program: wendral [code or file name].
#include "wendral.h"

int main(int argc, char** argv) { return wendral::Irreps_Main(argc, argv); }
