// The drawing part of a project file as DXF text (AC1032, CR LF line ends).
//
// Stand-in for the DXF file writer, which is not built yet: it writes the header version, the layer
// table and the model-space entities of the kinds LINE, POINT, CIRCLE, ARC and LWPOLYLINE with their
// handle, layer, colour, linetype and elevation. Entities of other kinds are left out and counted,
// so that a caller can tell the user what the drawing part does not hold yet.
//
//     link::DxfText out = link::writeDrawingDxf(drawing);
//     if (out.skipped) warn(...);
#pragma once

#include "core/drawing_types.hpp"

#include <cstdint>
#include <string>

namespace zed::link {

struct DxfText {
    std::string text;
    int64_t skipped = 0; // entities of kinds this writer does not write yet
};

DxfText writeDrawingDxf(const core::Drawing& drawing);

} // namespace zed::link
