#include "core/style_defaults.hpp"

namespace zed::core {

using namespace rt::literals;

namespace {

struct DimVarRow {
    const char* name;
    double metric;
    double imperial;
};

// The defaults as written: DIMALTF is 0.03937 and DIMJOGANG 0.7854 exactly.
constexpr DimVarRow kDimVarRows[] = {
    {"DIMSCALE", 1.0, 1.0},     {"DIMASZ", 2.5, 0.18},     {"DIMEXO", 0.625, 0.0625},
    {"DIMDLI", 3.75, 0.38},     {"DIMEXE", 1.25, 0.18},    {"DIMRND", 0, 0},
    {"DIMDLE", 0, 0},           {"DIMTP", 0, 0},           {"DIMTM", 0, 0},
    {"DIMTXT", 2.5, 0.18},      {"DIMCEN", 2.5, 0.09},     {"DIMTSZ", 0, 0},
    {"DIMALTF", 0.03937, 25.4}, {"DIMLFAC", 1.0, 1.0},     {"DIMTVP", 0, 0},
    {"DIMTFAC", 1.0, 1.0},      {"DIMGAP", 0.625, 0.09},   {"DIMALTRND", 0, 0},
    {"DIMTOL", 0, 0},           {"DIMLIM", 0, 0},          {"DIMTIH", 0, 1},
    {"DIMTOH", 0, 1},           {"DIMSE1", 0, 0},          {"DIMSE2", 0, 0},
    {"DIMTAD", 1, 0},           {"DIMZIN", 8, 0},          {"DIMAZIN", 0, 0},
    {"DIMALT", 0, 0},           {"DIMALTD", 4, 2},         {"DIMTOFL", 1, 0},
    {"DIMSAH", 0, 0},           {"DIMTIX", 0, 0},          {"DIMSOXD", 0, 0},
    {"DIMCLRD", 0, 0},          {"DIMCLRE", 0, 0},         {"DIMCLRT", 0, 0},
    {"DIMADEC", 0, 0},          {"DIMDEC", 2, 4},          {"DIMTDEC", 2, 4},
    {"DIMALTU", 2, 2},          {"DIMALTTD", 2, 2},        {"DIMAUNIT", 0, 0},
    {"DIMFRAC", 0, 0},          {"DIMLUNIT", 2, 2},        {"DIMDSEP", 44, 46},
    {"DIMTMOVE", 0, 0},         {"DIMJUST", 0, 0},         {"DIMSD1", 0, 0},
    {"DIMSD2", 0, 0},           {"DIMTOLJ", 0, 1},         {"DIMTZIN", 8, 0},
    {"DIMALTZ", 0, 0},          {"DIMALTTZ", 0, 0},        {"DIMUPT", 0, 0},
    {"DIMATFIT", 3, 3},         {"DIMLWD", -2, -2},        {"DIMLWE", -2, -2},
    {"DIMTFILL", 0, 0},         {"DIMTFILLCLR", 0, 0},     {"DIMARCSYM", 0, 0},
    {"DIMFXL", 1.0, 1.0},       {"DIMFXLON", 0, 0},        {"DIMJOGANG", 0.7854, 0.7854},
    {"DIMLTEX1", 0, 0},         {"DIMTXTDIRECTION", 0, 0},
};
static_assert(sizeof(kDimVarRows) / sizeof(kDimVarRows[0]) == 65);

TableCellStyle cellStyle(double textHeight, int64_t alignment, bool flag) {
    TableCellStyle s;
    s.textStyle = "Standard"_s;
    s.textHeight = textHeight;
    s.textColor = Color::byBlock();
    s.fillOn = false;
    s.fillColor = Color::byLayer();
    s.alignment = alignment;
    s.borderVisible = true;
    s.borderLineweight = -2;
    s.borderColor = Color::byBlock();
    s.text = rt::Str();
    s.flag = flag;
    return s;
}

} // namespace

DimVars defaultDimVars(bool metric) {
    DimVars vars;
    for (const DimVarRow& row : kDimVarRows)
        vars.set(rt::Str(row.name), metric ? row.metric : row.imperial);
    return vars;
}

void tableStyleTailDefaults(TableStyle& style) {
    style.description = rt::Str();
    style.flowUp = false;
    style.handle = 0;
}

TableStyle tableStyleDefaults() {
    TableStyle style;
    style.name = rt::Str();
    tableStyleTailDefaults(style);
    style.horizontalMargin = 1.5;
    style.verticalMargin = 1.5;
    style.title = cellStyle(6.0, 2, true);
    style.header = cellStyle(4.5, 2, false);
    style.data = cellStyle(4.5, 5, false);
    return style;
}

} // namespace zed::core
