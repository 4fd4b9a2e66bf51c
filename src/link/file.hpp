// The project file (.zedarez): four header lines, the drawing as DXF text and the civil objects of
// the site as zlib-compressed MessagePack, written in one piece and read back with a check at every
// step. A failed read gives one message in the user's words and keeps nothing.
//
//     rt::Bytes bytes = link::writeProject(drawing);
//     rt::Result<core::Drawing> back = link::readProject(bytes.view());
//     if (!back) show("Couldn't open " + name + ": " + back.error());
//
//     if (auto saved = link::saveProject(path, drawing); !saved) show(saved.error()); // old file kept
#pragma once

#include "core/drawing_types.hpp"
#include "rt/rt.hpp"

#include <cstdint>
#include <string_view>

namespace zed::link {

// The format number on the marker line; a file with a larger one is from a newer release.
inline constexpr int64_t formatVersion = 1;

rt::Bytes writeProject(const core::Drawing& drawing);
bool isProjectFile(std::string_view bytes);
rt::Result<core::Drawing> readProject(std::string_view bytes);

// The positions of the first n line feeds among the first m bytes (fewer when there are fewer).
rt::List<int64_t> findLineEnds(std::string_view bytes, int64_t n, int64_t m);
// True when some handle of `graphics` is not among the drawing's handles; false for an empty list.
bool graphicsMissing(const rt::Set<core::Handle>& handles, const rt::List<core::Handle>& graphics);

// Writes the project to a temporary file beside `path` and renames it over the old one, so a failed
// save leaves the last good copy as it was.
rt::Result<void> saveProject(const rt::Str& path, const core::Drawing& drawing);
// Reads and opens a project file; "can't read <path>: ..." when the file itself can't be read.
rt::Result<core::Drawing> openProject(const rt::Str& path);

} // namespace zed::link
