// The render entry points that serve callers outside display building: painting a loose list of
// items (command previews), the default display options of an open document, the plot setup of a
// document and a page setup, a rotation closure, and one layout written as a one-page PDF file.
//
//     render::PaintArgs a;  a.centerX = 0; a.centerY = 0; a.scale = 2; a.width = 400; a.height = 300;
//     render::paintItems(previewItems, a);     // over whatever the canvas holds
//     bool ok = render::writeLayoutPdf(drawing, 0, "/tmp/sheet.pdf"_s, std::nullopt, "Sheet"_s, options);
#pragma once

#include "render/layout.hpp"

namespace zed::render {

// One view of a document: centre, pixels per drawing unit and canvas size in pixels.
struct DocumentViewState {
    double centerX = 0.0;
    double centerY = 0.0;
    double scale = 1.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const DocumentViewState&) const = default;
};

// What these entry points read of an open document. Stand-in for the open-document record of the
// application shell, which does not exist yet: its owner fills this from the document.
struct DocumentDisplayState {
    core::Drawing drawing;
    rt::Str path;
    rt::Str displayName;
    rt::Str presentationMode = "model"_s;
    DocumentViewState modelView;
    DocumentViewState paperView;
    double twist = 0.0;
    double extMinX = 1e300, extMinY = 1e300, extMaxX = -1e300, extMaxY = -1e300;
    // The centre kept with the view's twist of the current angle, when the view has one.
    bool hasTwistCentre = false;
    double twistCentreX = 0.0, twistCentreY = 0.0;
    bool operator==(const DocumentDisplayState&) const = default;
};

struct PlotSetup {
    DisplayOptions options;
    double paperWidthMm = 0.0;
    double paperHeightMm = 0.0;
    double largestMarginMm = 0.0;
    bool fitToPaper = false;
    double mmPerUnit = 1.0;
    bool hasArea = false;
    double areaMinX = 0.0, areaMinY = 0.0, areaMaxX = 0.0, areaMaxY = 0.0;
    bool centered = false;
    int64_t colorMode = Normal;
    bool printLineweights = false;
    bool scaleLineweights = false;
    double mmPerPaperUnit = 1.0;
    rt::Str documentName;
    double twist = 0.0;
    double twistCenterX = 0.0, twistCenterY = 0.0;
    bool operator==(const PlotSetup&) const = default;
};

// A twist brought into 0 .. 2 pi; within 1e-10 of either end it is 0.
double normalViewTwist(double twist);
void paintItems(const rt::List<DisplayItem>& items, const PaintArgs& args);
DisplayOptions defaultDisplayOptions(const DocumentDisplayState& doc, double twist);
PlotSetup plotSetup(const DocumentDisplayState& doc, const core::PageSetup& setup, bool plotting);
// p maps to centre + R(angle) (p - centre), R turning counter-clockwise.
rt::Fn<geom::Point2(geom::Point2)> rotateAbout(double cx, double cy, double angle);
bool writeLayoutPdf(const core::Drawing& drawing, int64_t layoutIndex, const rt::Str& path,
                    const std::optional<core::PageSetup>& setup, const rt::Str& title,
                    const DisplayOptions& options);

} // namespace zed::render
