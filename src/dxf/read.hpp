// The DXF reader: the bytes of a DXF file, ASCII or binary, of any version, into a Drawing, with
// notes in the drawing for what was skipped or changed. Only a file that is not DXF at all, or a
// binary one cut short, fails; a failure never yields a partial drawing.
//
//     rt::Result<core::Drawing> r = dxf::readDrawing(bytes);
//     if (!r) show("Couldn't open " + name + ": " + r.error());
//     else for (const rt::Str& note : r->importNotes) warn(note);
#pragma once

#include "core/drawing_types.hpp"
#include "rt/rt.hpp"

#include <string_view>

namespace zed::dxf {

rt::Result<core::Drawing> readDrawing(std::string_view bytes);

} // namespace zed::dxf
