// The powder indexing program pravik06.
#include "pravik.h"

int main(int argc, char** argv) { return pravik::Run_Indexing(argc, argv); }
