#include "shell/identity.hpp"

#include "rt/startup.hpp"

namespace zed::shell {

using namespace rt::literals;

void setAppIdentity() {
    rt::setAppInfo("Zedarez"_s, "com.viridov.zedarez"_s, "0.2.1"_s, "2"_s,
                   "Civil engineering design: survey, surfaces, roads, grading, pipes and parcels"_s,
                   "Viridov"_s, "Copyright \u00a9 2026 Viridov. All rights reserved."_s);
}

} // namespace zed::shell
