// Hatch display: solid and gradient fills, pattern lines (one stroke item per hatch, cached from
// build to build by the exact boundary), the density guard, and the gradient brushes the painter
// fills gradient items with.
//
//     render::hatchItems(ctx, out, hatch, props);        // a Fill, outlines, or one Stroke of lines
//     render::GradientSpec g = render::gradientSpec(item);  // linear or radial stops for the painter
#pragma once

#include "geom/hatch.hpp"
#include "render/display_types.hpp"
#include "rt/module_const.hpp"

namespace zed::render {

// The most pattern pieces one hatch is drawn with; a denser one shows as a translucent fill.
inline constexpr double kHatchLineLimit = 100000.0;
inline constexpr double kDenseHatchOpacity = 0.35;
// The most hatches whose lines are kept between builds.
inline constexpr int64_t kHatchLineCacheLimit = 4096;

void hatchItems(RenderContext& ctx, rt::List<DisplayItem>& out, const core::HatchData& hatch,
                const ResolvedProps& props);
// The estimated number of pattern pieces over loops whose box has this diagonal (0 when empty).
double hatchDensity(const rt::List<geom::HatchFamily>& families, double scale, double diagonal);
// The key a hatch's lines are cached under.
rt::Str hatchLineKey(const core::HatchData& hatch, double scale, const rt::List<double>& coords,
                     const rt::List<int64_t>& breaks);

// ---- gradients -----------------------------------------------------------------------------------

rt::List<rt::Str> buildGradientNames();
inline constinit rt::ModuleConst<rt::List<rt::Str>> renderGradientNames{"render.renderGradientNames",
                                                                         &buildGradientNames};

struct GradientSpec {
    bool radial = false;
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    double radius = 0.0;
    rt::List<double> positions;
    rt::List<double> mix;
    bool operator==(const GradientSpec&) const = default;
};

rt::Str normalizeGradientName(const rt::Str& name);
void gradientProfile(double x, rt::List<double>& positions, rt::List<double>& mix);
// The geometry and stops of a gradient Fill item (its points, angle, shift and name).
GradientSpec gradientSpec(const DisplayItem& item);
// The colour of a stop: share t of the second colour, per channel rounded.
int64_t gradientMix(int64_t a, int64_t b, double t);

} // namespace zed::render
