#include "core/dialog_state.hpp"

#include "annot/dimvars.hpp"
#include "core/drawing.hpp"

namespace zed::app {

AppDialogState dialogStateDefaults() {
    AppDialogState d;
    d.pageSetup = defaultPageSetup();
    d.tableStyle = annot::tableStyleDefaults();
    d.tableStyle.name = rt::Str();
    return d;
}

} // namespace zed::app
