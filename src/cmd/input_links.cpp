#include "cmd/input_links.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zed::cmd {

namespace {

// Stand-in until the expression evaluator and the unit-aware number parser are merged in: a plain
// decimal number, nothing else (no arithmetic, feet or inches).
std::optional<double> plainNumber(const rt::Str& text) {
    std::string s = text.trimmed().str();
    if (s.empty() || s.size() > 64) return std::nullopt;
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool inList(const rt::Str& name, std::initializer_list<const char*> names) {
    std::string_view v = name.view();
    for (const char* n : names)
        if (v == n) return true;
    return false;
}

} // namespace

std::optional<double> linkParseReal(const rt::Str& text, const core::Drawing&) {
    return plainNumber(text);
}

std::optional<int64_t> linkParseInteger(const rt::Str& text, const core::Drawing& drawing) {
    std::optional<double> v = linkParseReal(text, drawing);
    if (!v || std::fabs(*v) >= 1e15) return std::nullopt;
    double r = std::round(*v);
    if (std::fabs(*v - r) > 1e-9) return std::nullopt;
    return static_cast<int64_t>(r);
}

// Stand-in: decimal degrees only (the angle parser with units, DMS, grads and radians comes with
// the parsing functions).
std::optional<double> linkParseAngleInput(const rt::Str& text, const core::Drawing& drawing) {
    std::optional<double> v = linkParseReal(text, drawing);
    if (!v) return std::nullopt;
    return *v * 3.141592653589793 / 180.0;
}

// Stand-in: a decimal angle in degrees turned from ANGBASE in the ANGDIR sense; bearings come with
// the parsing functions.
std::optional<double> linkParseBearing(const rt::Str& text, const core::Drawing& drawing) {
    std::optional<double> a = linkParseAngleInput(text, drawing);
    if (!a) return std::nullopt;
    const core::DrawingHeader& h = drawing.header;
    return h.angleBase + (h.angleClockwise ? -*a : *a);
}

// Stand-in for the alias map of the command catalog: the engine's own commands and the names the
// dispatcher knows, with their commonest aliases.
std::optional<rt::Str> linkLookupAlias(const rt::Str& upper) {
    struct Row {
        const char* name;
        const char* alias;
    };
    static constexpr Row kRows[] = {
        {"LINE", "L"},          {"RAY", ""},          {"XLINE", "XL"},       {"CIRCLE", "C"},
        {"ARC", "A"},           {"PLINE", "PL"},      {"QTEXT", ""},         {"FILL", ""},
        {"U", ""},              {"UNDO", ""},         {"REDO", ""},          {"MREDO", ""},
        {"SELECT", ""},         {"SELECTALL", "AI_SELALL"}, {"SELECTSIMILAR", ""}, {"ZOOM", "Z"},
        {"PAN", "P"},           {"REGEN", "RE"},      {"ERASE", "E"},        {"MOVE", "M"},
        {"COPY", "CO"},         {"LAYER", "LA"},      {"PROPERTIES", "PR"},  {"NEW", ""},
        {"OPEN", ""},           {"QSAVE", ""},        {"SAVE", ""},          {"SAVEAS", ""},
        {"CLOSE", ""},          {"EXPORT", "EXP"},    {"QUIT", "EXIT"},      {"PLOT", "PRINT"},
        {"SETVAR", "SET"},      {"LTSCALE", "LTS"},   {"DIMSTYLE", "D"},     {"STYLE", "ST"},
        {"OPTIONS", "OP"},      {"HELP", ""},         {"ABOUT", ""},         {"TABLESTYLE", "TS"},
        {"MLEADERSTYLE", "MLS"}, {"QSELECT", ""},     {"FIND", ""},          {"DSETTINGS", "DS"},
        {"ORTHO", ""},          {"OSNAP", "OS"},      {"DIST", "DI"},        {"ID", ""},
        {"CAL", ""},
    };
    std::string_view v = upper.view();
    for (const Row& r : kRows)
        if (v == r.name || (*r.alias && v == r.alias)) return rt::Str(r.name);
    return std::nullopt;
}

// Stand-in: the catalog's titles come with the catalog; until then the label falls back to the
// name with its words capitalised.
std::optional<rt::Str> linkCatalogTitle(const rt::Str&) {
    return std::nullopt;
}

// Stand-in: the main variable table and the few names of the other groups the engine itself
// reads; the full name tables come with the catalog.
bool linkIsVariableName(const rt::Str& name) {
    rt::Str u = name.uppercased();
    return inList(u, {"INSUNITS", "MEASUREMENT", "LUNITS", "LUPREC", "AUNITS", "AUPREC", "ANGBASE", "ANGDIR",
                      "LTSCALE", "CELTSCALE", "CLAYER", "CECOLOR", "CELTYPE", "CELWEIGHT", "TEXTSTYLE",
                      "TEXTSIZE", "DIMSTYLE", "CMLEADERSTYLE", "PDMODE", "PDSIZE", "FILLMODE", "LWDISPLAY",
                      "FILLETRAD", "CHAMFERA", "CHAMFERB", "CHAMFERC", "CHAMFERD", "CHAMMODE", "OFFSETDIST",
                      "EXTMIN", "EXTMAX", "LIMMIN", "LIMMAX", "ORTHOMODE", "SNAPMODE", "GRIDMODE", "OSMODE",
                      "POLARANG", "POLARMODE", "AUTOSNAP", "APERTURE", "PICKBOX", "PICKFIRST", "DYNMODE",
                      "SNAPUNIT", "GRIDUNIT", "MIRRTEXT", "TRIMEXTENDMODE", "EDGEMODE", "TRIMMODE", "COPYMODE",
                      "PEDITACCEPT", "OSNAPHATCH", "HPNAME", "HPSCALE", "HPANG", "HPSPACE", "HPDOUBLE",
                      "SELECTSIMILARMODE", "CIRCLERAD", "POLYSIDES", "PLINEWID", "DONUTID", "DONUTOD",
                      "TEXTEDITMODE", "CETRANSPARENCY", "LASTPOINT", "TEXTJUSTIFY", "DIMSCALE", "DIMASZ",
                      "DIMTXT", "DIMDEC", "DIMGAP", "DIMEXO", "DIMEXE", "DIMDLI", "DIMTAD", "DIMTIH",
                      "DIMTOH", "DIMLFAC", "DIMLUNIT", "DIMAUNIT", "DIMADEC", "DIMTSZ", "DIMCEN", "DIMZIN",
                      "DIMATFIT", "DIMTMOVE", "DIMJUST", "DIMCLRD", "DIMCLRE", "DIMCLRT", "DATE", "CMDNAMES",
                      "DWGNAME", "PLINEGEN", "PICKSTYLE", "HPASSOC", "ARRAYASSOCIATIVITY", "HPISLANDDETECTION",
                      "HPBOUNDRETAIN", "GFNAME", "GFANG", "GFSHIFT", "GFCLRSTATE", "GFCLR1", "GFCLR2",
                      "GFCLRLUM", "LIMCHECK", "UCSORG", "UCSXANG", "DELOBJ", "FONTALT", "VIEWTWIST",
                      "UCSFOLLOW", "CTABLESTYLE"});
}

// Stand-in: the 30 names of the transparent set (the set itself comes with the name tables).
bool linkIsTransparentName(const rt::Str& name) {
    return inList(name, {"ZOOM", "PAN", "OSNAP", "-OSNAP", "ORTHOMODE", "ORTHO", "SNAP", "GRID", "DIST", "ID",
                         "SETVAR", "REGEN", "DSETTINGS", "LAYER", "UNITS", "-UNITS", "POLARANG", "PDMODE",
                         "PDSIZE", "LTSCALE", "CELTSCALE", "COLOR", "LWEIGHT", "TEXTSIZE", "FILLETRAD", "CLAYER",
                         "HELP", "QSELECT", "ABOUT", "CAL"});
}

// Stand-in: the drawing commands' set (the set itself comes with the name tables).
bool linkDropsSelection(const rt::Str& name) {
    return inList(name, {"LINE", "XLINE", "RAY", "PLINE", "CIRCLE", "ARC", "RECTANG", "POLYGON", "ELLIPSE",
                         "POINT", "DONUT", "SPLINE", "REVCLOUD", "WIPEOUT", "SOLID", "TEXT", "MTEXT", "HATCH",
                         "GRADIENT", "BOUNDARY", "INSERT", "ATTDEF", "DIMLINEAR", "DIMALIGNED", "DIMANGULAR",
                         "DIMRADIUS", "DIMDIAMETER", "DIMORDINATE", "DIMARC", "DIMCONTINUE", "DIMBASELINE",
                         "DIM", "QLEADER", "LEADER", "MLEADER", "DIST", "ID", "AREA", "MEASUREGEOM",
                         "PASTECLIP", "PASTEORIG", "MLINE", "SKETCH", "TRACE", "MINSERT", "PASTEBLOCK",
                         "PASTESPEC"});
}

rt::Str linkSelectionHelp() {
    return rt::Str("Expects a point or "
                   "Window/Last/Crossing/BOX/ALL/Fence/WPolygon/CPolygon/Group/Add/Remove/Multiple/Previous/Undo/"
                   "AUto/SIngle/SUbobject/Object");
}

// Stand-in: decimal degrees with the drawing's angular precision (the angle formats come with the
// formatting functions).
rt::Str linkFormatAngle(const core::Drawing& drawing, double radians) {
    double deg = radians * 180.0 / 3.141592653589793;
    int prec = static_cast<int>(std::clamp<int64_t>(drawing.header.angularPrecision, 0, 8));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", prec, deg);
    return rt::Str(buf);
}

// Stand-in: decimal with the drawing's linear precision (the unit formats come with the
// formatting functions).
rt::Str linkFormatDistance(const core::Drawing& drawing, double value) {
    int prec = static_cast<int>(std::clamp<int64_t>(drawing.header.linearPrecision, 0, 8));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", prec, value);
    return rt::Str(buf);
}

} // namespace zed::cmd
