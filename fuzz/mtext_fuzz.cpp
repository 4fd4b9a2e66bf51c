// MTEXT contents as drawing files carry them: any string reads into runs, its plain text and its
// rescaled height codes without a crash, and every run has a positive finite height.
#include "annot/mtext.hpp"
#include "annot/mtext7.hpp"
#include "annot/text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zed;
    rt::Str contents = rt::Str::fromUtf8Lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const annot::MTextRun& r : annot::mtextRuns(contents, 2.5, rt::Str("Standard"), rt::Str("txt"), rt::Str(),
                                                     0, 1, 0, nullptr))
        if (!(r.height > 0) || !std::isfinite(r.height)) std::abort();
    (void)annot::mtextPlainText(contents);
    (void)annot::mtextHeightCodes(contents, 2.0);
    (void)annot::expandTextCodes(contents);
    return 0;
}
