// Polylines as vertex chains: bulges by index, padded widths, curves turned into chains, chains
// joined end to end, and curves reversed (so that a polyline and its reverse compare equal).
//
//     auto r = edit::reverseEntity(polyline);   // vertices reversed, bulges negated and shifted
//     if (r) use(*r);
#pragma once

#include "edit/util.hpp"

#include <optional>

namespace zed::edit {

struct VertexChain {
    rt::List<Point2> vertices;
    rt::List<double> bulges;
    bool operator==(const VertexChain&) const = default;
};

// The bulge of segment i (0 past the end of the list).
double bulgeAt(const rt::List<double>& bulges, int64_t i);
// 2n values: the stored start and end widths, then the default width.
rt::List<double> padWidths(const rt::List<double>& widths, double width, int64_t n);
// A LINE, an ARC or an open polyline of two or more vertices as a chain; nothing for other kinds.
std::optional<VertexChain> entityChain(const Entity& e);
// B appended to A: a shared joint (within max(1, |A|) × 1e-6) is kept once, a gap becomes straight.
VertexChain appendChain(const VertexChain& a, const VertexChain& b);
// The same curve run the other way (a LINE, an LWPOLYLINE or a SPLINE); nothing for other kinds.
std::optional<core::EntityPayload> reverseEntity(const Entity& e);

} // namespace zed::edit
