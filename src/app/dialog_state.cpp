#include "app/dialog_state.hpp"

#include "core/drawing.hpp"
#include "core/style_defaults.hpp"

namespace zed::app {

AppDialogState dialogStateDefaults() {
    AppDialogState d;
    d.pageSetup = core::defaultPageSetup();
    d.tableStyle = core::tableStyleDefaults();
    d.tableStyle.name = rt::Str();
    return d;
}

} // namespace zed::app
