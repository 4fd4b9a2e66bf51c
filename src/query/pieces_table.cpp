// Pieces of tables, multilines and images: tables by their grid lines and outline, multilines by
// the entities they are drawn with, images by their frame or clip boundary.
#include "annot/image.hpp"
#include "annot/mline.hpp"
#include "annot/table.hpp"
#include "query/pieces.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

void addTablePieces(EntityExtent& out, const core::Drawing& drawing, const core::Entity& e, BlockPiecesCache& cache,
                    int64_t depth) {
    const core::TableData* payload = core::payloadIf<core::TableData>(e);
    if (!payload) return;
    annot::TableData t = annot::tableFromPayload(*payload);
    // Cell texts are not picked: only the grid lines are pieces.
    for (const core::Entity& part : annot::tableEntities(drawing, t))
        if (part.kind() == core::EntityKind::LINE) addEntityPieces(out, drawing, part, cache, depth + 1);
    if (t.cells.size() <= annot::kMaxDrawnCells) {
        annot::TableGeometry g = annot::tableLayout(drawing, t);
        if (g.outline.size() == 4) out.regions.push({g.outline});
    }
    addSnapPoint(out, t.x, t.y, SnapKind::Insertion, false);
}

void addMlinePieces(EntityExtent& out, const core::Drawing& drawing, const core::Entity& e, BlockPiecesCache& cache,
                    int64_t depth) {
    const core::MLineData* m = core::payloadIf<core::MLineData>(e);
    if (!m) return;
    for (const core::Entity& part : annot::mlineGeometry(drawing, annot::mlineArgsOf(drawing, *m, false)))
        addEntityPieces(out, drawing, part, cache, depth + 1);
    for (Point2 p : m->vertices) addSnapPoint(out, p.x, p.y, SnapKind::Endpoint, false);
}

rt::List<Point2> imageFrameCorners(Point2 p, Point2 u, Point2 v, double width, double height) {
    return {p, Point2{p.x + width * u.x, p.y + width * u.y},
            Point2{p.x + width * u.x + height * v.x, p.y + width * u.y + height * v.y},
            Point2{p.x + height * v.x, p.y + height * v.y}};
}

void addImagePieces(EntityExtent& out, const core::ImageData& im) {
    rt::List<Point2> clip = annot::imageFrame(im);
    rt::List<Point2> corners = imageFrameCorners(Point2{im.x, im.y}, Point2{im.uX, im.uY}, Point2{im.vX, im.vY},
                                                 static_cast<double>(im.widthPixels),
                                                 static_cast<double>(im.heightPixels));
    if (im.show && clip.size() > 2) {
        addPolylinePieces(out, corners, true, true);
        addPolylinePieces(out, clip, true, true);
        out.regions.push({corners, clip});
        for (Point2 p : corners) addSnapPoint(out, p.x, p.y, SnapKind::Endpoint, false);
        return;
    }
    const rt::List<Point2>& B = clip.empty() ? corners : clip;
    if (B.size() < 3) return;
    addPolylinePieces(out, B, true, true);
    out.regions.push({B});
    int64_t n = B.size();
    for (int64_t i = 0; i < n; ++i) {
        Point2 a = B[i], b = B[(i + 1) % n];
        addSnapPoint(out, a.x, a.y, SnapKind::Endpoint, false);
        addSnapPoint(out, (a.x + b.x) / 2, (a.y + b.y) / 2, SnapKind::Midpoint, false);
    }
}

core::ImageData stretchImageCorner(const core::ImageData& im, int64_t k, Point2 p) {
    if (k < 0 || k > 3) return im;
    double w = static_cast<double>(im.widthPixels), h = static_cast<double>(im.heightPixels);
    rt::List<Point2> c = imageFrameCorners(Point2{im.x, im.y}, Point2{im.uX, im.uY}, Point2{im.vX, im.vY}, w, h);
    Point2 C = c[k ^ 2], K = c[k];
    double dx = K.x - C.x, dy = K.y - C.y, dd = dx * dx + dy * dy;
    if (!(dd > 0)) return im;
    double f = ((p.x - C.x) * dx + (p.y - C.y) * dy) / dd;
    if (!(f > 1e-9)) return im;
    double a = (k == 0 || k == 3) ? 1.0 : 0.0, b = (k == 0 || k == 1) ? 1.0 : 0.0;
    core::ImageData o = im;
    o.x = C.x - f * (a * w * im.uX + b * h * im.vX);
    o.y = C.y - f * (a * w * im.uY + b * h * im.vY);
    o.uX = f * im.uX, o.uY = f * im.uY, o.vX = f * im.vX, o.vY = f * im.vY;
    return o;
}

core::ImageData stretchImageClip(const core::ImageData& im, int64_t k, Point2 p) {
    double det = im.uX * im.vY - im.vX * im.uY;
    if (!(std::fabs(det) >= 1e-300) || k < 0) return im;
    double dx = p.x - im.x, dy = p.y - im.y;
    double alpha = (dx * im.vY - dy * im.vX) / det, beta = (im.uX * dy - im.uY * dx) / det;
    double w = static_cast<double>(im.widthPixels), h = static_cast<double>(im.heightPixels);
    Point2 P{std::clamp(alpha - 0.5, -0.5, w - 0.5), std::clamp(h - beta - 0.5, -0.5, h - 0.5)};
    if (std::isnan(P.x) || std::isnan(P.y)) return im;
    core::ImageData o = im;
    rt::List<Point2> b = im.clipBoundary;
    if (b.size() == 2) {
        Point2 E = b[0], F = b[1];
        switch (k) {
        case 0: o.clipBoundary = {P, F}; break;
        case 1: o.clipBoundary = {Point2{E.x, P.y}, Point2{P.x, F.y}}; break;
        case 2: o.clipBoundary = {E, P}; break;
        case 3: o.clipBoundary = {Point2{P.x, E.y}, Point2{F.x, P.y}}; break;
        default: return im;
        }
        return o;
    }
    if (k >= b.size()) return im;
    int64_t n = b.size();
    bool closing = k == 0 && n > 3 && std::fabs(b[0].x - b[n - 1].x) <= 1e-12 && std::fabs(b[0].y - b[n - 1].y) <= 1e-12;
    b.set(k, P);
    if (closing) b.set(n - 1, P);
    o.clipBoundary = b;
    return o;
}

} // namespace zed::query
