// The view tree's text service backed by the Pango layout: every text the layout measures gets a
// real TextLayout, kept on the service's layout object for the painter.
//
//     window.textService = ui::ui_pango_text_service();
//     svc::TextLayout t = svc::ui_text_layout(window.textService, request);
//     const ui::TextLayout* drawn = ui::ui_pango_layout_of(t);   // what the back end draws
#pragma once

#include "ui/host/services.hpp"
#include "ui/text/text.hpp"

namespace ui {

// The service (one text format cache per thread).
const svc::TextService& ui_pango_text_service();
// The Pango layout behind a layout the service made, or null for layouts made otherwise.
const TextLayout* ui_pango_layout_of(const svc::TextLayout& layout);

} // namespace ui
