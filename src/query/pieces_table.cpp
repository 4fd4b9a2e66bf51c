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

} // namespace zed::query
