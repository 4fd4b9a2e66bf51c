// The media engine of VideoPlayer views on this platform: GStreamer's playbin, loaded at run time.
// When the library or its playback elements are missing, no engine is made and the views show no
// picture.
//
//     ui_media_set_engine_factory(&ui_gst_engine_open);
#pragma once

#include "ui/host/media.hpp"

#include <memory>
#include <string_view>

namespace ui {

// An engine playing the file at an absolute path; none when GStreamer can't play it.
std::unique_ptr<MediaEngine> ui_gst_engine_open(std::string_view path);

} // namespace ui
