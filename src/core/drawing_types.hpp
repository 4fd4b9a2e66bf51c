// The drawing: its header of units and current settings, its tables, the entity list of the current
// space, its layouts, its document properties and its site. An undo snapshot is a copy of this value.
//
// Types only: this header includes nothing but the value layer and other types headers.
//
//     core::Drawing d;                   // the empty drawing; core::newDrawing(true) gives a new one
//     core::Drawing snapshot = d;        // shares every list until one side changes it
#pragma once

#include "core/basic_types.hpp"
#include "core/entity_list.hpp"
#include "core/entity_types.hpp"
#include "core/site_types.hpp"
#include "core/table_types.hpp"
#include "geom/types.hpp"
#include "rt/rt.hpp"

#include <cstdint>

namespace zed::core {

using namespace rt::literals;

// ---- Drawing ------------------------------------------------------------------------------------

// Units and current settings of a drawing; the defaults are those of the empty drawing.
struct DrawingHeader {
    int64_t insUnits = 4;
    int64_t measurement = 1;
    int64_t linearUnits = 2;
    int64_t linearPrecision = 4;
    int64_t angularUnits = 0;
    int64_t angularPrecision = 0;
    double angleBase = 0.0;
    bool angleClockwise = false;
    double ltScale = 1.0;
    double celtScale = 1.0;
    rt::Str currentLayer = "0"_s;
    Color currentColor;
    rt::Str currentLinetype = "ByLayer"_s;
    int64_t currentLineweight = -1;
    rt::Str textStyle = "Standard"_s;
    double textSize = 2.5;
    rt::Str dimStyle = "ISO-25"_s;
    rt::Str mleaderStyle = "Standard"_s;
    int64_t pointMode = 0;
    double pointSize = 0.0;
    bool fillMode = true;
    bool lineweightDisplay = false;
    Point2 extMin;
    Point2 extMax;
    Point2 limMin;
    Point2 limMax{420.0, 297.0};
    double filletRadius = 0.0;
    double chamferA = 0.0;
    double chamferB = 0.0;
    double offsetDist = -1.0;
    rt::Str fingerprintGuid;
    rt::Str annoScale = "1:1"_s;
    bool annoAllVisible = true;
    int64_t annoAutoScale = -4;
    Point2 insBase;
    bool qtextMode = false;
    int64_t attMode = 1;
    bool mirrText = false;
    int64_t dimAssoc = 2;
    int64_t fieldEval = 31;
    int64_t snapStyle = 0;
    int64_t snapIsoPair = 0;
    rt::Str tableStyle = "Standard"_s;
    rt::Str mlineStyle = "STANDARD"_s;
    int64_t mlineJustification = 0;
    double mlineScale = 20.0;
    bool operator==(const DrawingHeader&) const = default;
};

// The value of one open document. The defaults are those of the empty drawing except the model
// page setup's plot area, which the empty drawing sets to "display".
struct Drawing {
    DrawingHeader header;
    rt::List<Layer> layers;
    rt::List<Linetype> linetypes;
    rt::List<TextStyle> textStyles;
    rt::List<DimStyle> dimStyles;
    rt::List<MLeaderStyle> mleaderStyles;
    rt::List<Block> blocks;
    rt::List<NamedView> views;
    // The entities of the current space: model space, or the current layout's paper space.
    EntityList entities;
    rt::List<Group> groups;
    rt::List<AnnoScale> scales;
    rt::List<Layout> layouts;
    PageSetup modelPageSetup;
    rt::List<PageSetup> pageSetups;
    rt::Str currentTab = "Model"_s;
    rt::List<TableStyle> tableStyles;
    int64_t currentLayout = -1; // -1 model space
    rt::Str ucsName;            // the current user coordinate system
    double ucsOriginX = 0.0;
    double ucsOriginY = 0.0;
    double ucsAngle = 0.0;
    int64_t ucsHandle = 0;
    rt::List<NamedUcs> ucss;
    rt::List<MLineStyle> mlineStyles;
    rt::List<LayerState> layerStates;
    rt::List<TiledViewport> modelViewports;
    rt::List<ViewportConfig> viewportConfigs;
    rt::Str title;
    rt::Str subject;
    rt::Str author;
    rt::Str keywords;
    rt::Str comments;
    rt::Str hyperlinkBase;
    rt::Str revisionNumber;
    rt::Str lastSavedBy;
    rt::List<CustomProperty> customProperties;
    int64_t nextHandle = 256;
    rt::Str sourceFormat;
    rt::Map<rt::Str, rt::Str> headerVars;
    rt::List<rt::Str> importWarnings;
    rt::List<rt::Str> importNotes;
    rt::Map<rt::Str, ShapeFont> shapeFonts;
    Site site;
    int64_t entityRevision = 0;
    int64_t tableRevision = 0;
    bool operator==(const Drawing&) const = default;
};

} // namespace zed::core
