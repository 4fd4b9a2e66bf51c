// Tables: building only the visible rows, selection marks, the cell editor, column widths and the
// layout of tables, trees and rows.
#include "ui/support/view_test_support.hpp"

#include "ui/view/table.hpp"

using namespace rt::literals;
using namespace ui::views;
using ui::Rect;
using ui::ViewKind;
using ui::ViewNode;

namespace {

class Tables : public uitest::UiTest {};

int cellCalls = 0;

struct TableApp {
    int64_t rows = 1000;
    double rowHeight = 24;
    rt::List<int64_t> selection;
    int32_t sizeAlignment = 2;
    void build() {
        Table(rows, rowHeight)
            .column("Name"_s,
                    [](int64_t r) {
                        ++cellCalls;
                        text(rt::interp("Row ", r));
                    })
            .column(
                "Size"_s,
                [](int64_t r) {
                    ++cellCalls;
                    hstack(4, [r] {
                        icon(ui::Icon::file);
                        text(rt::Str::of(r));
                    });
                },
                100.0, static_cast<ui::TextAlignment>(sizeAlignment))
            .selection(rt::Lens<rt::List<int64_t>>::of(selection), true)
            .build();
    }
};

ViewNode& lazyOf(ui::HostWindow& w) {
    return uitest::at(w.tree.root, {0, 0, 0});
}

TEST_F(Tables, FirstFrameShowsTheHeaderThenTheVisibleRows) {
    TableApp app;
    app.selection = {1, 3, 99, -2};
    ui::HostWindow w;
    w.clientWidth = 400;
    w.clientHeight = 300;
    ui::frameStep(w, [&] { app.build(); });
    ViewNode& table = w.tree.root.children[0];
    uint64_t tableId = table.key;
    EXPECT_EQ(ui::kindName(table), "Table");
    EXPECT_EQ(table.layout.frame, (Rect{0, 0, 400, 300}));
    ASSERT_EQ(table.layout.header.size(), 2u);
    EXPECT_EQ(table.layout.header[0].rect, (Rect{0, 0, 300, 26}));
    EXPECT_EQ(table.layout.header[1].rect, (Rect{300, 0, 100, 26}));
    EXPECT_TRUE(lazyOf(w).children.empty());
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 0}), (Rect{1, 26, 398, 273}));

    ui::frameStep(w, [&] { app.build(); });
    ViewNode& lazy = lazyOf(w);
    ASSERT_EQ(lazy.children.size(), 24u); // 0 to ceil(273 / 24) = 12, with a margin of 12
    ViewNode& row3 = lazy.children[3];
    EXPECT_EQ(row3.kind, ViewKind::TableRow);
    EXPECT_EQ(row3.layout.frame, (Rect{1, 26 + 72, 398, 24}));
    EXPECT_TRUE(row3.as<ui::TableRowPayload>()->selected);
    EXPECT_FALSE(lazy.children[2].as<ui::TableRowPayload>()->selected);
    EXPECT_EQ(row3.as<ui::TableRowPayload>()->tableId, tableId);
    EXPECT_EQ(row3.children[0].layout.frame, (Rect{7, 98, 288, 24}));
    EXPECT_EQ(row3.children[1].layout.frame, (Rect{307, 98, 88, 24}));
    EXPECT_TRUE(row3.children[1].clipsContent);
    // The Size column is trailing: its content sits at the right of the cell.
    const Rect& size = row3.children[1].children[0].layout.frame;
    EXPECT_EQ(size.x + size.width, 395);
    EXPECT_EQ(row3.children[0].children[0].layout.frame.x, 7);
}

TEST_F(Tables, RowKeysStayWithTheirRows) {
    TableApp app;
    ui::HostWindow w;
    ui::frameStep(w, [&] { app.build(); });
    ui::frameStep(w, [&] { app.build(); });
    uint64_t key5 = lazyOf(w).children[5].key;
    ui::ui_set_visible_range(lazyOf(w).key, 3, 20);
    ui::frameStep(w, [&] { app.build(); });
    EXPECT_EQ(lazyOf(w).children[2].as<ui::TableRowPayload>()->row, 5);
    EXPECT_EQ(lazyOf(w).children[2].key, key5);
}

TEST_F(Tables, RecordedRangesAreLimitedToTheRowCount) {
    TableApp app;
    app.rows = 10;
    ui::HostWindow w;
    ui::frameStep(w, [&] { app.build(); });
    uint64_t lazyKey = lazyOf(w).key;
    ui::ui_set_visible_range(lazyKey, 0, 100);
    ui::frameStep(w, [&] { app.build(); });
    EXPECT_EQ(lazyOf(w).children.size(), 10u);
    ui::ui_set_visible_range(lazyKey, 50, 100);
    ui::frameStep(w, [&] { app.build(); });
    EXPECT_TRUE(lazyOf(w).children.empty());
}

TEST_F(Tables, BadNumbersAreCorrected) {
    struct Case {
        double given;
        double stored;
    };
    for (Case c : {Case{5.0, 24}, Case{NAN, 24}, Case{INFINITY, 24}, Case{8.0, 8}, Case{30.5, 30.5}}) {
        TableApp app;
        app.rowHeight = c.given;
        app.rows = -4;
        app.sizeAlignment = 5;
        ui::FrameResult f = ui::buildFrame([&] { app.build(); });
        const auto* model = f.root.children[0].as<ui::TablePayload>()->model.get();
        EXPECT_EQ(model->rowHeight, c.stored) << c.given;
        EXPECT_EQ(model->rowCount, 0);
        EXPECT_EQ(model->columns[1].alignment, 0);
        EXPECT_TRUE(model->multipleSelection);
    }
    ui::FrameResult f = ui::buildFrame([] {
        ui_table_begin();
        ui_table_column("w"_s.raw(), 1, 10, 1, nullptr, nullptr, nullptr, nullptr);
        ui_table_column("nan"_s.raw(), 1, NAN, 1, nullptr, nullptr, nullptr, nullptr);
        ui_table(1, 24, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                 nullptr);
    });
    const auto* model = f.root.children[0].as<ui::TablePayload>()->model.get();
    EXPECT_TRUE(model->columns[0].hasWidth);
    EXPECT_EQ(model->columns[0].width, 24);
    EXPECT_FALSE(model->columns[1].hasWidth);
}

TEST_F(Tables, OneSortBindingAloneIsDropped) {
    rt::Str held("held by the sort binding");
    int64_t column = 0;
    {
        ui::FrameResult f = ui::buildFrame([&] {
            rt::Str copy = held;
            rt::Fn<void*()> sortColumn = rt::fn(copy, [](const rt::Str&) -> void* { return nullptr; });
            ui_table_begin();
            ui_table(3, 24, nullptr, nullptr, reinterpret_cast<ui::UiInvoke>(rt::Fn<void*()>::invoker()),
                     sortColumn.release(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
        });
        EXPECT_FALSE(f.root.children[0].as<ui::TablePayload>()->model->sort.has_value());
        EXPECT_EQ(held.raw()->header.count, 1);
        bool ascending = true;
        ui::FrameResult g = ui::buildFrame(
            [&] { Table(3).sort(rt::Lens<int64_t>::of(column), rt::Lens<bool>::of(ascending)).build(); });
        EXPECT_TRUE(g.root.children[0].as<ui::TablePayload>()->model->sort.has_value());
    }
}

TEST_F(Tables, ColumnsOutsideATableAreDropped) {
    rt::Str held("held by a cell closure");
    {
        rt::Str copy = held;
        Table* none = nullptr;
        (void)none;
        ui_table_column("x"_s.raw(), 0, 0, 0, nullptr, nullptr,
                        reinterpret_cast<ui::UiInvoke>(rt::Fn<void(int64_t)>::invoker()),
                        rt::Fn<void(int64_t)>(rt::fn(copy, [](const rt::Str&, int64_t) {})).release());
        ui_table(1, 24, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                 nullptr);
    }
    EXPECT_EQ(held.raw()->header.count, 1);
}

TEST_F(Tables, EditingACellBuildsTheEditorInsteadOfTheCell) {
    TableApp app;
    ui::HostWindow w;
    ui::frameStep(w, [&] { app.build(); });
    ui::frameStep(w, [&] { app.build(); });
    uint64_t tableId = w.tree.root.children[0].key;
    ASSERT_TRUE(ui::ui_table_begin_edit(w.tree.root, tableId, 4, 1));
    EXPECT_EQ(ui::ui_table_edit_buffer(), "4"_s); // the Text beside the icon
    EXPECT_EQ(ui::ui_table_edit_state().phase, 0);
    cellCalls = 0;
    ui::frameStep(w, [&] { app.build(); });
    ViewNode& row = lazyOf(w).children[4];
    ViewNode& editor = row.children[1].children[0];
    EXPECT_EQ(editor.kind, ViewKind::TextField);
    EXPECT_TRUE(editor.autofocus);
    EXPECT_EQ(editor.height, std::optional<double>(22));
    EXPECT_EQ(ui::ui_table_edit_state().phase, 1);
    EXPECT_EQ(ui::ui_table_edit_state().editorId, editor.key);
    EXPECT_EQ(cellCalls, 2 * static_cast<int>(lazyOf(w).children.size()) - 1);
    EXPECT_EQ(row.children[0].children[0].kind, ViewKind::Text);

    ui::ui_table_begin_edit(w.tree.root, tableId, 500, 0); // not built: an empty text
    EXPECT_EQ(ui::ui_table_edit_buffer(), ""_s);
}

TEST_F(Tables, PeekedKeyIsTheTablesKey) {
    std::optional<uint64_t> peeked;
    ui::FrameResult f = ui::buildFrame([&] {
        text("before"_s);
        id(9);
        peeked = ui::ui_peek_table_key();
        Table(2).build();
    });
    EXPECT_EQ(peeked, std::optional<uint64_t>(f.root.children[1].key));
    EXPECT_EQ(f.root.children[1].explicitId, std::optional<uint64_t>(9));
}

TEST_F(Tables, ColumnWidths) {
    auto column = [](std::optional<double> width) {
        ui::TableColumn c;
        c.hasWidth = width.has_value();
        c.width = width.value_or(0);
        return c;
    };
    std::vector<ui::TableColumn> twoColumns;
    twoColumns.push_back(column(100.0));
    twoColumns.push_back(column(std::nullopt));
    EXPECT_EQ(ui::ui_table_column_widths(twoColumns, 1, 150, nullptr), (std::vector<double>{100, 80}));
    EXPECT_EQ(ui::ui_table_column_widths(twoColumns, 1, 400, nullptr), (std::vector<double>{100, 300}));
    std::vector<ui::TableColumn> narrow;
    narrow.push_back(column(10.0));
    EXPECT_EQ(ui::ui_table_column_widths(narrow, 1, 400, nullptr), (std::vector<double>{24}));
    ui::WindowMaps maps;
    maps.columnWidths[1] = {std::nullopt, 60.0};
    EXPECT_EQ(ui::ui_table_column_widths(twoColumns, 1, 400, &maps), (std::vector<double>{100, 60}));
    EXPECT_EQ(ui::ui_table_column_widths(twoColumns, 2, 400, &maps), (std::vector<double>{100, 300}));
}

TEST_F(Tables, TreeHasNoHeaderAndIndentsItsRows) {
    ui::FrameResult f = ui::buildFrame([] { Table(3).column("Name"_s, [](int64_t) {}).build(); });
    ViewNode& tree = f.root.children[0];
    tree.as<ui::TablePayload>()->model->tree = true;
    EXPECT_EQ(ui::kindName(tree), "Tree");
    ui::LayoutContext ctx;
    ui::ui_layout_measure(ctx, tree, 300, 200, ui::ui_root_text_style());
    Rect r{10, 20, 300, 200};
    ui::ui_layout_place(ctx, tree, r);
    EXPECT_TRUE(tree.layout.header.empty() || tree.layout.header[0].rect.height == 0);
    EXPECT_EQ(tree.children[0].layout.frame, (Rect{11, 20, 298, 199}));

    ViewNode row;
    row.kind = ViewKind::TableRow;
    row.payload = ui::TableRowPayload{1, 0, false, true, 2};
    ViewNode cell;
    cell.kind = ViewKind::Spacer;
    row.children.push_back(cell);
    row.children.push_back(cell);
    ctx.columnWidths.push_back({120, 80});
    ui::ui_layout_measure(ctx, row, 200, 24, ui::ui_root_text_style());
    Rect rr{0, 0, 200, 24};
    ui::ui_layout_place(ctx, row, rr);
    EXPECT_EQ(row.children[0].layout.frame, (Rect{6 + 48, 0, 120 - 12 - 48, 24}));
    EXPECT_EQ(row.children[1].layout.frame, (Rect{126, 0, 68, 24}));
}

TEST_F(Tables, FirstTextIsFoundDepthFirst) {
    ui::FrameResult f = ui::buildFrame([] {
        hstack([] {
            icon(ui::Icon::fileText);
            vstack([] { text("inner"_s); });
            text("later"_s);
        });
    });
    EXPECT_EQ(ui::ui_first_text(f.root), std::optional<rt::Str>("inner"_s));
    ui::FrameResult none = ui::buildFrame([] { icon(ui::Icon::fileText); });
    EXPECT_FALSE(ui::ui_first_text(none.root).has_value());
}

} // namespace
