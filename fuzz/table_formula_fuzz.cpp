// Table cell formulas as drawing files carry them: any text, set into a small table whose cells
// refer to each other, evaluates to a number or an error text without a crash, in bounded work.
#include "annot/table_formula.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zed;
    rt::Str text = rt::Str::fromUtf8Lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    annot::TableData t;
    t.rowHeights = {1.0, 1.0, 1.0};
    t.colWidths = {1.0, 1.0, 1.0};
    for (int i = 0; i < 9; ++i) t.cells.push(annot::defaultTableCell());
    t.cells.update(4, [](annot::TableCell& c) { c.text = rt::Str("12.5"); });
    t = annot::setCellContent(t, 0, 0, text);
    t = annot::setCellContent(t, 2, 2, rt::Str("=A1*2+SUM(A1:C2)"));
    (void)annot::formatCellValue(1234.5, text);
    return 0;
}
