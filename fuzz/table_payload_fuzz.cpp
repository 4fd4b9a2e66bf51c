// TABLE payloads as drawing files carry them: any cell-details text (the JSON part of the payload)
// over a small grid reads back, lays out and draws into plain entities without a crash.
#include "annot/table.hpp"
#include "annot/table_edit.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zed;
    core::TableData p;
    for (int r = 0; r < 3; ++r) p.rows.push(core::TableRow{8.0});
    for (int c = 0; c < 3; ++c) p.columns.push(core::TableColumn{20.0});
    for (int i = 0; i < 9; ++i) p.cells.push(core::TableCell{rt::Str("7")});
    p.text4 = rt::Str::fromUtf8Lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    core::Drawing d;
    annot::TableData t = annot::tableFromPayload(p);
    (void)annot::tableEntities(d, t);
    (void)annot::insertTableRow(t, 1, rt::Str("data"), 5.0);
    (void)annot::deleteTableColumn(t, 1);
    (void)annot::mergeCells(t, 0, 0, 2, 1);
    return 0;
}
