#include "annot/table.hpp"
#include "annot/table_edit.hpp"
#include "annot/mtext.hpp"
#include "annot/table_formula.hpp"
#include "core/drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace rt::literals;
using geom::Point2;

namespace {

annot::TableData grid(int64_t rows, int64_t cols, double height = 10.0, double width = 50.0) {
    annot::TableData t;
    for (int64_t r = 0; r < rows; ++r) t.rowHeights.push(height);
    for (int64_t c = 0; c < cols; ++c) t.colWidths.push(width);
    for (int64_t i = 0; i < rows * cols; ++i) t.cells.push(annot::defaultTableCell());
    return t;
}

void setText(annot::TableData& t, int64_t i, const char* s) {
    t.cells.update(i, [&](annot::TableCell& c) { c.text = rt::Str(s); });
}

core::Entity lineEntity(double x0, double y0, double x1, double y1) {
    core::Entity e;
    core::setPayload(e, core::LineData{x0, y0, x1, y1});
    return e;
}

int64_t countKind(const rt::List<core::Entity>& es, core::EntityKind k) {
    int64_t n = 0;
    for (const core::Entity& e : es) n += e.kind() == k;
    return n;
}

void expectPoint(Point2 p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

} // namespace

TEST(TableRecord, StyleFallbacksAndRowStyles) {
    core::Drawing empty;
    annot::TableData t = grid(3, 1);
    t.styleName = "Missing"_s;
    core::TableStyle s = annot::tableStyleOf(empty, t);
    EXPECT_EQ(s.name, "Standard"_s);
    EXPECT_EQ(s.title.textHeight, 6.0);
    EXPECT_EQ(s.data.textHeight, 4.5);
    EXPECT_EQ(s.horizontalMargin, 1.5);
    EXPECT_EQ(s.title.alignment, 2);
    EXPECT_EQ(s.header.alignment, 2);
    EXPECT_EQ(s.data.alignment, 5);
    t.rowTypes = {"Title"_s};
    EXPECT_EQ(annot::cellStyleAt(empty, t, 0, 0).textHeight, 6.0);
    EXPECT_EQ(annot::cellStyleAt(empty, t, 1, 0).textHeight, 4.5);
    EXPECT_EQ(annot::cellStyleAt(empty, t, 2, 0).alignment, 5);
    core::Drawing d = core::newDrawing(false);
    EXPECT_NEAR(annot::cellStyleAt(d, t, 0, 0).textHeight, 0.25, 1e-12); // the drawing's Standard style
}

TEST(TableRecord, CellOverrides) {
    core::Drawing d;
    annot::TableData t = grid(1, 2);
    t.cells.update(0, [](annot::TableCell& c) {
        c.alignSet = true, c.alignment = 12;
        c.fillSet = true, c.fillColor = core::Color::index(3);
        c.heightSet = true, c.textHeight = 7;
    });
    annot::ResolvedCellStyle s = annot::cellStyleAt(d, t, 0, 0);
    EXPECT_EQ(s.alignment, 5);
    EXPECT_TRUE(s.fillOn);
    EXPECT_EQ(s.fillColor, core::Color::index(3));
    EXPECT_EQ(s.textHeight, 7.0);
    EXPECT_FALSE(annot::cellStyleAt(d, t, 0, 1).fillOn);
}

TEST(TableRecord, NamesNumbersAndOwners) {
    EXPECT_EQ(annot::cellName(0, 0), "A1"_s);
    EXPECT_EQ(annot::cellName(9, 25), "Z10"_s);
    EXPECT_EQ(annot::cellName(0, 26), "AA1"_s);
    EXPECT_EQ(annot::cellName(4, 701), "ZZ5"_s);
    EXPECT_EQ(annot::cellName(0, 702), "AAA1"_s);
    EXPECT_EQ(annot::cellNumber("1,234.50"_s), std::make_pair(true, 1234.5));
    EXPECT_EQ(annot::cellNumber("12 500"_s), std::make_pair(true, 12500.0));
    EXPECT_EQ(annot::cellNumber(""_s), std::make_pair(false, 0.0));
    EXPECT_EQ(annot::cellNumber("{\\H2;}"_s), std::make_pair(false, 0.0));
    EXPECT_EQ(annot::cellNumber("n/a"_s), std::make_pair(false, 0.0));
    EXPECT_EQ(annot::cellNumber("{\\C1;42}"_s), std::make_pair(true, 42.0));
    annot::TableData t = annot::mergeCells(grid(3, 3), 0, 0, 1, 1);
    EXPECT_EQ(annot::cellOwner(t, 1, 1), 0);
    EXPECT_EQ(annot::cellOwner(t, 2, 2), 8);
    EXPECT_EQ(annot::cellOwner(t, -1, 0), -1);
    EXPECT_EQ(annot::cellOwner(t, 3, 0), -1);
    EXPECT_EQ(annot::cellOwner(t, 0, 3), -1);
}

TEST(TableRecord, PayloadRoundTrip) {
    annot::TableData t = grid(2, 3);
    t.x = 5, t.y = -2, t.rotation = 0.5;
    t.styleName = "Mine"_s;
    t.rowTypes = {"title"_s, "data"_s};
    t.flowUp = true;
    t.horzMarginSet = true, t.horzMargin = 0.75;
    setText(t, 4, "x");
    t = annot::mergeCells(t, 0, 0, 0, 1);
    t.cells.update(2, [](annot::TableCell& c) {
        c.formula = "=E1+1"_s;
        c.blockName = "B"_s, c.blockScale = 2, c.blockRotation = 0.5;
        c.alignSet = true, c.alignment = 7;
        c.heightSet = true, c.textHeight = 3.25;
        c.styleSet = true, c.textStyle = "Mono"_s;
        c.colorSet = true, c.textColor = core::Color::rgb(0x123456);
        c.fillSet = true, c.fillColor = core::Color::index(4);
        c.textRotation = 1.5, c.format = "%pr2"_s;
        c.edgeColors = {{}, {true, core::Color::byBlock()}, {}, {}};
        c.edgeWeights = {{}, {}, {true, 50}, {}};
        c.edgeVisible = {{true, false}, {}, {}, {}};
    });
    core::Entity e;
    core::setPayload(e, annot::tablePayload(t));
    annot::TableData back = annot::tableFromPayload(core::payloadOf<core::TableData>(e));
    EXPECT_EQ(back, t);
    // Damaged cell details from a file are skipped, not trusted.
    core::TableData p = annot::tablePayload(t);
    for (const char* bad : {"[{\"i\": 99, \"cs\": 5}]", "not json", "[{\"i\": 1, \"m\": 1, \"ec\": [[1,2,true],[1,2],[],[],[9,9,true]]}]"}) {
        p.text4 = rt::Str(bad);
        annot::TableData d = annot::tableFromPayload(p);
        EXPECT_EQ(d.cells.size(), 6);
        EXPECT_LE(d.cells[1].edgeColors.size(), 4);
        EXPECT_EQ(d.cells[1].mergedInto, -1);
    }
}

TEST(BlockExtents, KindsNestingAndCellSize) {
    core::Drawing d = core::newDrawing(true);
    core::Block b;
    b.name = "Arcs"_s;
    b.baseX = 100;
    core::Entity a;
    double deg = std::numbers::pi / 180;
    core::setPayload(a, core::ArcData{0, 0, 1, 350 * deg, 10 * deg});
    b.entities.push(a);
    d.blocks.push(b);
    annot::Extents e = annot::blockExtents(d, "arcs"_s, 0);
    EXPECT_NEAR(e.maxX, 1.0, 1e-12); // passes angle 0
    EXPECT_NEAR(e.minX, std::cos(10 * deg), 1e-12);
    EXPECT_NEAR(e.maxY, std::sin(10 * deg), 1e-12);

    core::Block rays;
    rays.name = "Rays"_s;
    core::Entity r;
    core::setPayload(r, core::RayData{});
    rays.entities.push(r);
    d.blocks.push(rays);
    EXPECT_FALSE(annot::blockExtents(d, "Rays"_s, 0).valid());
    annot::TableCell cell;
    cell.blockName = "Rays"_s;
    EXPECT_EQ(annot::blockCellSize(d, cell), std::make_pair(0.0, 0.0));

    core::Block box;
    box.name = "Box"_s;
    box.entities.push(lineEntity(10, 10, 12, 11));
    d.blocks.push(box);
    annot::Extents be = annot::blockExtents(d, "Box"_s, 0);
    EXPECT_EQ(be, (annot::Extents{10, 10, 12, 11}));
    cell.blockName = "Box"_s;
    cell.blockScale = 0; // measured at scale 1
    cell.blockRotation = std::numbers::pi / 2;
    auto [w, h] = annot::blockCellSize(d, cell);
    EXPECT_NEAR(w, 1.0, 1e-12);
    EXPECT_NEAR(h, 2.0, 1e-12);

    // A block that inserts itself, one unit to the right each level: nine levels measured.
    core::Block self;
    self.name = "Self"_s;
    self.entities.push(lineEntity(0, 0, 1, 0));
    core::Entity ins;
    core::InsertData id;
    id.blockName = "Self"_s;
    id.x = 1;
    core::setPayload(ins, id);
    self.entities.push(ins);
    d.blocks.push(self);
    EXPECT_NEAR(annot::blockExtents(d, "Self"_s, 0).maxX, 9.0, 1e-12);
}

TEST(TableLayout, RowsGrowToFitTheirContent) {
    core::Drawing d;
    struct Case {
        double textHeight;
        const char* text;
        double rowHeight;
    } cases[] = {{4.5, "A", 10.0}, {6.0, "A", 11.0}, {4.5, "", 10.0}, {9.0, "", 15.0}};
    for (const Case& c : cases) {
        annot::TableData t = grid(1, 1);
        setText(t, 0, c.text);
        t.cells.update(0, [&](annot::TableCell& cell) { cell.heightSet = true, cell.textHeight = c.textHeight; });
        annot::TableGeometry g = annot::tableLayout(d, t);
        EXPECT_NEAR(g.rowHeights[0], c.rowHeight, 1e-9) << c.textHeight << c.text;
        EXPECT_EQ(t.rowHeights[0], 10.0); // the stored height stays
    }
}

TEST(TableLayout, RowSpanningMasterGrowsItsLastRow) {
    core::Drawing d;
    annot::TableData t = annot::mergeCells(grid(3, 1, 5.0), 0, 0, 1, 0);
    t.cells.update(0, [](annot::TableCell& c) { c.heightSet = true, c.textHeight = 9.0; c.text = "X"_s; });
    annot::TableGeometry g = annot::tableLayout(d, t);
    // needs 9 * 4 / 3 + 3 = 15 over two rows of 5 (each first grown to 4.5 * 4 / 3 + 3 = 9 by nobody:
    // the covered cell is not laid out)
    EXPECT_NEAR(g.rowHeights[0], 5.0, 1e-9);
    EXPECT_NEAR(g.rowHeights[1], 10.0, 1e-9);
    EXPECT_NEAR(g.rowHeights[2], 9.0, 1e-9); // an empty data cell needs one line
    EXPECT_EQ(g.boxes.size(), 2);
    EXPECT_EQ(g.boxIndex[1], 0);
}

TEST(TableLayout, FlowAnchorsAndPicking) {
    core::Drawing d;
    annot::TableData t = grid(2, 2, 20.0, 50.0);
    t.flowUp = true;
    annot::TableGeometry g = annot::tableLayout(d, t);
    expectPoint(g.outline[0], 0, 40);
    expectPoint(g.outline[3], 0, 0);
    EXPECT_NEAR(g.boxes[0].bottom, 0.0, 1e-12); // row 0 at the bottom
    // Alignment 9 anchors at (right - hm, bottom + vm).
    t.flowUp = false;
    t.cells.update(3, [](annot::TableCell& c) { c.alignSet = true, c.alignment = 9; });
    g = annot::tableLayout(d, t);
    expectPoint(g.boxes[3].anchor, 100 - 1.5, -40 + 1.5);
    EXPECT_EQ(g.boxes[3].attachment, 9);
    EXPECT_NEAR(g.boxes[3].wrapWidth, 47.0, 1e-12);
    // A rotated text anchors at the centre.
    t.cells.update(0, [](annot::TableCell& c) { c.textRotation = std::numbers::pi / 2; });
    g = annot::tableLayout(d, t);
    expectPoint(g.boxes[0].anchor, 25, -10);
    EXPECT_EQ(g.boxes[0].attachment, 5);

    core::Entity e;
    t.rotation = 0;
    core::setPayload(e, annot::tablePayload(t));
    annot::CellHit hit = annot::tableCellAt(d, e, Point2{50, -20}); // the shared corner of all four
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.row, 0);
    EXPECT_EQ(hit.column, 0);
    hit = annot::tableCellAt(d, e, Point2{100 + 1e-7, -39});
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.row, 1);
    EXPECT_EQ(hit.column, 1);
    EXPECT_FALSE(annot::tableCellAt(d, e, Point2{101, -39}).found);
    EXPECT_FALSE(annot::tableCellAt(d, lineEntity(0, 0, 1, 1), Point2{1, -1}).found);
}

TEST(TableLayout, IncompleteTablesLayOutEmpty) {
    core::Drawing d;
    annot::TableData t = grid(2, 3);
    t.cells = t.cells.slice(0, 5);
    annot::TableGeometry g = annot::tableLayout(d, t);
    EXPECT_TRUE(g.boxes.empty());
    EXPECT_EQ(g.width, 0.0);
    EXPECT_TRUE(annot::tableEntities(d, t).empty());
}

TEST(TableEdges, NeighbourPrecedence) {
    core::Drawing d;
    annot::TableData t = grid(2, 1);
    auto fourUnset = [](annot::TableCell& c) {
        c.edgeColors = {{}, {}, {}, {}};
        c.edgeWeights = {{}, {}, {}, {}};
        c.edgeVisible = {{}, {}, {}, {}};
    };
    // The upper cell's bottom is red: the shared line is red with the upper row style's weight.
    t.cells.update(0, [&](annot::TableCell& c) {
        fourUnset(c);
        c.edgeColors.set(2, annot::EdgeColorOverride{true, core::Color::index(1)});
    });
    rt::List<core::Entity> es = annot::tableEntities(d, t);
    ASSERT_EQ(countKind(es, core::EntityKind::LINE), 7);
    // cell 0 draws its top, left and right; then cell 1 draws the shared line as its top
    const core::Entity& shared = es[3];
    EXPECT_EQ(shared.color, core::Color::index(1));
    EXPECT_EQ(shared.lineweight, -2);
    EXPECT_EQ(shared.layer, "0"_s);
    EXPECT_EQ(shared.linetype, "ByBlock"_s);
    // The lower cell hides its top: stays hidden even though the upper one's bottom says visible.
    t.cells.update(0, [&](annot::TableCell& c) { c.edgeVisible.set(2, annot::EdgeVisibleOverride{true, true}); });
    t.cells.update(1, [&](annot::TableCell& c) {
        fourUnset(c);
        c.edgeVisible.set(0, annot::EdgeVisibleOverride{true, false});
    });
    EXPECT_EQ(countKind(annot::tableEntities(d, t), core::EntityKind::LINE), 6);
    EXPECT_FALSE(annot::cellEdgeStyle(t, core::TableCellStyle{}, 5, 0).exists);
}

TEST(TableDrawing, GridFillsTextsAndMerges) {
    core::Drawing d;
    annot::TableData t = grid(3, 3);
    rt::List<core::Entity> es = annot::tableEntities(d, t);
    EXPECT_EQ(es.size(), 24);
    EXPECT_EQ(countKind(es, core::EntityKind::LINE), 24);

    t = annot::mergeCells(t, 0, 0, 0, 1);
    setText(t, 0, "Title");
    t.cells.update(0, [](annot::TableCell& c) { c.fillSet = true, c.fillColor = core::Color::index(2); });
    es = annot::tableEntities(d, t);
    EXPECT_EQ(es[0].kind(), core::EntityKind::SOLID);
    EXPECT_EQ(countKind(es, core::EntityKind::SOLID), 1);
    EXPECT_EQ(countKind(es, core::EntityKind::MTEXT), 1);
    EXPECT_EQ(countKind(es, core::EntityKind::LINE), 22); // one top line across, no inner line
    const core::SolidData& s = core::payloadOf<core::SolidData>(es[0]);
    expectPoint(s.corners[1], 100, 0);
    expectPoint(s.corners[2], 0, -10);
    const core::MTextData& m = core::payloadOf<core::MTextData>(es[es.size() - 1]);
    EXPECT_EQ(m.contents, "Title"_s);
    EXPECT_EQ(m.attachment, 5);
    expectPoint(Point2{m.x, m.y}, 50, -5);
}

TEST(TableDrawing, BlockCellsAndAttributes) {
    core::Drawing d;
    core::Block b;
    b.name = "Tag"_s;
    b.baseX = 7, b.baseY = 3;
    b.entities.push(lineEntity(0, 0, 4, 2));
    core::Entity def;
    core::AttDefData ad;
    ad.tag = "TAG1"_s;
    ad.defaultValue = "d1"_s;
    def.payload = core::makePayload(ad);
    b.entities.push(def);
    ad.tag = "TAG2"_s;
    def.payload = core::makePayload(ad);
    b.entities.push(def);
    ad.tag = "TAG3"_s;
    def.payload = core::makePayload(ad);
    b.entities.push(def);
    ad.tag = "K"_s;
    ad.constant = true;
    def.payload = core::makePayload(ad);
    b.entities.push(def);
    d.blocks.push(b);

    annot::TableData t = grid(1, 1, 10.0, 20.0);
    t.cells.update(0, [](annot::TableCell& c) {
        c.blockName = "tag"_s;
        c.alignSet = true, c.alignment = 1;
        c.text = "tag1 = Main Road\nTAG2=5\nno equals"_s;
    });
    rt::List<core::Entity> es = annot::tableEntities(d, t);
    ASSERT_EQ(countKind(es, core::EntityKind::INSERT), 1);
    const core::InsertData& ins = core::payloadOf<core::InsertData>(es[es.size() - 1]);
    EXPECT_EQ(ins.blockName, "Tag"_s);
    // content 4 x 2 centred at (3.5, -2.5); its box centre (2, 1) lies at base + (-5, -2)
    EXPECT_NEAR(ins.x, 3.5 + 5, 1e-9);
    EXPECT_NEAR(ins.y, -2.5 + 2, 1e-9);
    ASSERT_EQ(ins.attributes.size(), 3);
    EXPECT_EQ(ins.attributes[0].text.contents, " Main Road"_s);
    EXPECT_EQ(ins.attributes[1].text.contents, "5"_s);
    EXPECT_EQ(ins.attributes[2].text.contents, "d1"_s);

    t.rotation = std::numbers::pi / 2;
    t.cells.update(0, [](annot::TableCell& c) { c.blockRotation = std::numbers::pi / 6; });
    es = annot::tableEntities(d, t);
    EXPECT_NEAR(core::payloadOf<core::InsertData>(es[es.size() - 1]).rotation, 2 * std::numbers::pi / 3, 1e-12);
    t.cells.update(0, [](annot::TableCell& c) { c.blockName = "Nowhere"_s; });
    EXPECT_EQ(countKind(annot::tableEntities(d, t), core::EntityKind::INSERT), 0);
}

TEST(TableDrawing, HugeTablesDrawTheirOutlineOnly) {
    core::Drawing d;
    annot::TableData t = grid(400, 100, 1.0, 1.0);
    rt::List<core::Entity> es = annot::tableEntities(d, t);
    EXPECT_EQ(es.size(), 4);
    // Damaged sizes: NaN widths and zero heights give lines, never a crash.
    annot::TableData bad = grid(2, 2, 0.0, std::nan(""));
    EXPECT_NO_FATAL_FAILURE(annot::tableEntities(d, bad));
}

TEST(TableEdit, NewTableFromTheDefaultStyle) {
    core::Drawing d;
    annot::TableData t = annot::newTable(d, "Standard"_s, 1, 2, 3, 2, 20.0, 1, true, true);
    ASSERT_EQ(t.rowHeights.size(), 4);
    EXPECT_EQ(t.rowHeights[0], 11.0);
    EXPECT_EQ(t.rowHeights[1], 9.0);
    EXPECT_EQ(t.rowHeights[3], 9.0);
    EXPECT_EQ(t.cells[0].colSpan, 3);
    EXPECT_EQ(t.cells[1].mergedInto, 0);
    EXPECT_EQ(t.cells[2].mergedInto, 0);
    annot::TableData one = annot::newTable(d, "Standard"_s, 0, 0, 1, 1, 20.0, 1, true, false);
    EXPECT_EQ(one.cells[0].colSpan, 1);
}

TEST(TableEdit, InsertRowsIntoMerges) {
    annot::TableData t = annot::mergeCells(grid(5, 2), 1, 0, 3, 0);
    annot::TableData in = annot::insertTableRow(t, 2, "data"_s, 7.0);
    EXPECT_EQ(in.rowHeights.size(), 6);
    EXPECT_EQ(in.rowHeights[2], 7.0);
    EXPECT_EQ(in.cells[2].rowSpan, 4);
    EXPECT_EQ(in.cells[4].mergedInto, 2);  // the new cell in the merged column
    EXPECT_EQ(in.cells[5].mergedInto, -1); // the other column's new cell is free
    EXPECT_EQ(in.cells[8].mergedInto, 2);  // old row 3 moved down, still covered
    for (int64_t at : {int64_t(0), int64_t(5)}) {
        annot::TableData edge = annot::insertTableRow(t, at, "data"_s, 7.0);
        EXPECT_EQ(edge.cells[at * 2].mergedInto, -1);
    }
}

TEST(TableEdit, DeleteRowsKeepTheRestOfABlock) {
    annot::TableData t = annot::mergeCells(grid(5, 1), 2, 0, 4, 0);
    setText(t, 2, "master");
    annot::TableData del = annot::deleteTableRow(t, 2);
    EXPECT_EQ(del.rowHeights.size(), 4);
    EXPECT_EQ(del.cells[2].text, "master"_s);
    EXPECT_EQ(del.cells[2].rowSpan, 2);
    EXPECT_EQ(del.cells[3].mergedInto, 2);
    annot::TableData single = grid(1, 2);
    EXPECT_EQ(annot::deleteTableRow(single, 0), single);
    EXPECT_EQ(annot::deleteTableRow(t, -1), t);
}

TEST(TableEdit, ColumnsKeepRowWideTitles) {
    core::Drawing d;
    annot::TableData t = annot::newTable(d, "Standard"_s, 0, 0, 3, 1, 20.0, 1, true, true);
    setText(t, 0, "Title");
    for (int64_t at : {int64_t(3), int64_t(0), int64_t(1)}) {
        annot::TableData w = annot::insertTableColumn(t, at, 5.0);
        EXPECT_EQ(w.colWidths.size(), 4);
        EXPECT_EQ(w.cells[0].colSpan, 4) << at;
        EXPECT_EQ(w.cells[0].text, "Title"_s) << at;
        for (int64_t c = 1; c < 4; ++c) EXPECT_EQ(w.cells[c].mergedInto, 0) << at;
        EXPECT_EQ(w.rowTypes, t.rowTypes);
    }
    annot::TableData narrow = annot::deleteTableColumn(t, 1);
    EXPECT_EQ(narrow.cells[0].colSpan, 2);
    EXPECT_EQ(narrow.cells[1].mergedInto, 0);
}

TEST(TableEdit, MergeGrowsToWholeBlocksAndSplitLeavesBlanks) {
    annot::TableData t = grid(4, 4);
    for (int64_t i = 0; i < 16; ++i) setText(t, i, "x");
    t = annot::mergeCells(t, 1, 1, 2, 2); // B2:C3
    annot::TableData m = annot::mergeCells(t, 0, 0, 1, 1); // A1:B2 grows to A1:C3
    EXPECT_EQ(m.cells[0].rowSpan, 3);
    EXPECT_EQ(m.cells[0].colSpan, 3);
    EXPECT_EQ(m.cells[1].text, ""_s);
    annot::TableData s = annot::unmergeCells(m, 2, 2);
    for (int64_t i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(s.cells[i].mergedInto, -1);
    EXPECT_EQ(s.cells[0].text, "x"_s);
    EXPECT_EQ(s.cells[5].text, ""_s);
    EXPECT_EQ(annot::unmergeCells(s, 9, 9), s);
}

TEST(TableEdit, FormulaReferencesFollowRowsAndColumns) {
    annot::TableData t = grid(6, 2);
    const char* before[] = {"=A1+A3", "=SUM(A2:A5)", "=SUM(A3:A5)", "=SUM(A1:A3)"};
    const char* after[] = {"=A1+REF", "=SUM(A2:A4)", "=SUM(A3:A4)", "=SUM(A1:A2)"};
    for (int i = 0; i < 4; ++i) t.cells.update(i * 2 + 1, [&](annot::TableCell& c) { c.formula = rt::Str(before[i]); });
    annot::TableData s = annot::shiftFormulaRefs(t, true, 2, -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.cells[i * 2 + 1].formula, rt::Str(after[i])) << before[i];
    annot::TableData c = grid(1, 2);
    c.cells.update(1, [](annot::TableCell& x) { x.formula = "=b1*2+sum (A1:B1)"_s; });
    c = annot::shiftFormulaRefs(c, false, 0, 1);
    EXPECT_EQ(c.cells[1].formula, "=C1*2+sum (B1:C1)"_s);
}

TEST(TableEdit, Grips) {
    annot::TableData t = grid(3, 3);
    t.colWidths = {10.0, 20.0, 30.0};
    t.rowHeights = {5.0, 5.0, 5.0};
    rt::List<annot::TableGrip> g = annot::tableGrips(t, false);
    ASSERT_EQ(g.size(), 6);
    expectPoint(g[1].point, 60, 0);
    expectPoint(g[2].point, 0, -15);
    expectPoint(g[3].point, 60, -15);
    expectPoint(g[4].point, 10, 0);
    expectPoint(g[5].point, 30, 0);
    EXPECT_EQ(g[3].label, "Stretch table width and height"_s);
    EXPECT_EQ(g[5].label, "Column width"_s);
}

TEST(TableLayout, WrappedTextGrowsTheRowToItsLaidOutDepth) {
    core::Drawing d = core::newDrawing(true);
    annot::TableData t = grid(1, 1, 5.0, 30.0);
    setText(t, 0, "alpha beta gamma delta epsilon zeta");
    core::MTextData m = annot::cellMText(d, t, 0, 0, 27.0);
    EXPECT_EQ(m.refWidth, 27.0);
    EXPECT_EQ(m.attachment, 1);
    annot::MTextBlock b = annot::layoutMtext(d, m);
    ASSERT_GE(b.lineCount, 2);
    annot::TableGeometry g = annot::tableLayout(d, t);
    EXPECT_NEAR(g.rowHeights[0], b.depth + 3.0, 1e-9);
    // Turned towards vertical: measured unwrapped, its length is what the row needs.
    t.cells.update(0, [](annot::TableCell& c) { c.textRotation = std::numbers::pi / 2; });
    core::MTextData one = annot::cellMText(d, t, 0, 0, 0);
    EXPECT_NEAR(annot::tableLayout(d, t).rowHeights[0], annot::layoutMtext(d, one).width + 3.0, 1e-9);
}
