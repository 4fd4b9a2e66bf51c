// The Zedarez program.
#include "rt/rt.hpp"

int main() { return 0; }
