// Block auto-placement: learn the straight-line geometry around the instances of a block already
// placed (in each instance's own frame), then propose places near the cursor where the drawing has
// the same geometry around it, ranked best first. The geometry helpers reduce both sides to
// segments, move them into a block's frame, clip them and measure how much of one lies along the
// other.
//
//     query::AutoPlaceState st;
//     st.blockName = "Door"_s;
//     query::autoPlaceUpdate(st, query::AutoPlaceInput{drawing, index, 1, true, "INSERT"_s, cursor});
//     if (!st.suggestions.empty()) preview(st.suggestions[st.selected]);
#pragma once

#include "cmd/layer_flags.hpp"
#include "core/drawing_types.hpp"
#include "query/types.hpp"

namespace zed::query {

struct PlacementSegment {
    Point2 start;
    Point2 end;
    bool startIsEnd = false; // the start is a real end of the source geometry
    bool endIsEnd = false;
    core::Handle source = 0;
    bool operator==(const PlacementSegment&) const = default;
};

struct PlacementPattern {
    core::Handle source = 0;
    double xScale = 1.0;
    double yScale = 1.0;
    rt::List<PlacementSegment> segments; // in the block's own frame
    rt::List<int64_t> keySegments;       // the up to 4 longest, longest first
    double totalLength = 0.0;
    bool operator==(const PlacementPattern&) const = default;
};

struct PlacementCandidate {
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0; // [0, 2 pi)
    double xScale = 1.0;
    double yScale = 1.0;
    double matchScore = 0.0;
    double score = 0.0;
    core::Handle source = 0;
    rt::List<core::Handle> matched;
    bool operator==(const PlacementCandidate&) const = default;
};

struct AutoPlaceState {
    rt::Str blockName; // empty: auto-placement is off
    int64_t documentId = 0;
    // What was learned, and for which block, drawing state and document.
    rt::Str cacheBlockName;
    int64_t cacheChangeCount = -1;
    int64_t cacheDocumentId = -1;
    Box blockBox;
    double blockSize = 0.0;
    Box contextBox;
    rt::List<PlacementPattern> patterns;
    rt::List<core::Handle> instanceHandles;
    rt::List<Point2> instancePoints;
    rt::List<double> instanceRotations;
    rt::List<Point2> instanceFootprints; // four corners per instance
    // The proposals.
    rt::List<PlacementCandidate> suggestions;
    int64_t selected = 0;
    double cursorX = 0.0;
    double cursorY = 0.0;
    double elapsedMs = 0.0;
    bool operator==(const AutoPlaceState&) const = default;
};

// What one update reads of the application.
// Stand-in: the application state, the Blocks palette's insert check and its preview are not built
// yet; the caller answers whether INSERT waits for this block's insertion point and refreshes the
// preview from the state afterwards.
struct AutoPlaceInput {
    const core::Drawing& drawing;
    const SpatialIndex& index;
    int64_t documentId = 0;
    bool insertActive = false; // INSERT is at the insertion-point prompt for this block here
    rt::Str runningCommand;    // the current document's running command, empty when none
    Point2 cursor;
};

// ---- geometry ------------------------------------------------------------------------------------

// The segments of the entities met by the box, in world coordinates; text, hatches, hidden layers
// and the excluded handles give none.
rt::List<PlacementSegment> segmentsInBox(const SpatialIndex& index, double minX, double minY, double maxX,
                                         double maxY, const rt::Set<core::Handle>& excluded,
                                         const cmd::LayerFlagSets& flags);
// The segments in the frame of a block placed at (x, y) with the rotation and scales, clipped to the
// box given in that frame; a cut end loses its end flag.
rt::List<PlacementSegment> clipToFrame(const rt::List<PlacementSegment>& segments, double x, double y,
                                       double rotation, double xScale, double yScale, double minX,
                                       double minY, double maxX, double maxY);
// The share (0 to 1) of the length of a that lies along b.
double coverage(const rt::List<PlacementSegment>& a, const rt::List<PlacementSegment>& b, double tolerance,
                double step);
// Whether some segment of b runs nearly parallel to (ux, uy) within the tolerance of (x, y).
bool parallelNear(double x, double y, double ux, double uy, const rt::List<PlacementSegment>& b,
                  double tolerance);
// Whether a placement lies within the tolerance with the same rotation and the same scale signs.
bool placementExists(const rt::List<PlacementCandidate>& placements, double x, double y, double rotation,
                     double xScale, double yScale, double tolerance);

// ---- the update ----------------------------------------------------------------------------------

void autoPlaceUpdate(AutoPlaceState& state, const AutoPlaceInput& input);

} // namespace zed::query
