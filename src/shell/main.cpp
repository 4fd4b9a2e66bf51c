// The Zedarez program: the runtime starts the application's main on its guarded first thread.
#include "rt/startup.hpp"

namespace {

void appMain() {}

} // namespace

int main() { return rt_main(appMain); }
