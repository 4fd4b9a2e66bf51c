// Reading and writing WKT. The reader builds a tree of elements, then finds what it needs by
// keyword; method and parameter names are compared in a normalised form so that EPSG, OGC and ESRI
// spellings meet.
#include "geodesy/wkt.hpp"
#include "geodesy/utf8.hpp"

#include "geodesy/crs.hpp"
#include "geodesy/geodesic.hpp"
#include "geodesy/projections.hpp"
#include "geodesy/tables.hpp"
#include "geodesy/text.hpp"

#include <cmath>
#include <map>

namespace geodesy {

namespace {

using namespace rt::literals;

constexpr double kPiOver200 = 0.015707963267948967;

bool isSpace(char32_t c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool wordChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool numberChar(char32_t c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

std::string encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s)
        rt::appendUtf8(out, c);
    return out;
}

using detail::decodeUtf8;

void fault(WktReader& r, rt::Str message) {
    if (r.error.empty()) r.error = std::move(message);
}

WktNode parseNode(WktReader& r, int depth) {
    WktNode node;
    skipWktSpace(r);
    const int64_t n = static_cast<int64_t>(r.chars.size());
    std::u32string keyword;
    while (r.pos < n && wordChar(r.chars[r.pos]))
        keyword.push_back(r.chars[r.pos++]);
    rt::Str written(encode(keyword));
    node.keyword = written.uppercased();
    skipWktSpace(r);
    if (r.pos >= n || (r.chars[r.pos] != '[' && r.chars[r.pos] != '(')) return node;
    if (depth >= kWktMaxDepth) {
        fault(r, rt::interp("the WKT nests its elements deeper than ", static_cast<int64_t>(kWktMaxDepth),
                            " levels"));
        return node;
    }
    char32_t closer = r.chars[r.pos] == '[' ? ']' : ')';
    ++r.pos;
    for (;;) {
        skipWktSpace(r);
        if (r.pos >= n) {
            fault(r, rt::interp("the WKT ends inside ", written, "["));
            return node;
        }
        char32_t c = r.chars[r.pos];
        if (c == closer) {
            ++r.pos;
            return node;
        }
        if (c == ',') {
            ++r.pos;
        } else if (c == '"') {
            ++r.pos;
            std::u32string text;
            while (r.pos < n) {
                if (r.chars[r.pos] == '"') {
                    if (r.pos + 1 < n && r.chars[r.pos + 1] == '"') {
                        text.push_back('"');
                        r.pos += 2;
                        continue;
                    }
                    break;
                }
                text.push_back(r.chars[r.pos++]);
            }
            ++r.pos;
            node.strings.push(rt::Str(encode(text)));
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            std::string text;
            while (r.pos < n && numberChar(r.chars[r.pos]))
                text.push_back(static_cast<char>(r.chars[r.pos++]));
            node.numbers.push(rt::Str(text).toFloat().value_or(kNaN));
        } else if (wordChar(c)) {
            int64_t start = r.pos;
            std::u32string word;
            while (r.pos < n && wordChar(r.chars[r.pos]))
                word.push_back(r.chars[r.pos++]);
            skipWktSpace(r);
            if (r.pos < n && (r.chars[r.pos] == '[' || r.chars[r.pos] == '(')) {
                r.pos = start;
                node.children.push_back(parseNode(r, depth + 1));
                if (!r.error.empty()) return node;
            } else {
                node.words.push(rt::Str(encode(word)));
            }
        } else {
            fault(r, rt::interp("\"", rt::Str(encode(std::u32string(1, c))), "\" can't be here in WKT"));
            return node;
        }
    }
}

bool inList(const rt::Str& keyword, std::initializer_list<std::string_view> keywords) {
    for (std::string_view k : keywords)
        if (keyword.view() == k) return true;
    return false;
}

double snapAngleUnit(double h) {
    if (std::fabs(h / degree - 1) < 1e-12) return degree;
    if (std::fabs(h / kPiOver200 - 1) < 1e-12) return kPiOver200;
    return h;
}

double meridianValue(const rt::Str& text) {
    if (auto v = text.toFloat()) return *v;
    auto a = parseAngle(text);
    return a.ok() ? *a : kNaN;
}

std::optional<Crs> registryCrs(int64_t code) {
    if (code == 0) return std::nullopt;
    return crsByCode(code);
}

} // namespace

// ---- the text tree ----

WktReader newWktReader(const rt::Str& text) {
    WktReader r;
    r.chars = decodeUtf8(text.view());
    return r;
}

WktNode parseWktNode(WktReader& reader) {
    return parseNode(reader, 0);
}

void skipWktSpace(WktReader& r) {
    while (r.pos < static_cast<int64_t>(r.chars.size()) && isSpace(r.chars[r.pos]))
        ++r.pos;
}

const WktNode* wktChild(const WktNode& node, std::initializer_list<std::string_view> keywords) {
    for (const WktNode& c : node.children)
        if (inList(c.keyword, keywords)) return &c;
    return nullptr;
}

std::vector<const WktNode*> wktChildren(const WktNode& node,
                                        std::initializer_list<std::string_view> keywords) {
    std::vector<const WktNode*> out;
    for (const WktNode& c : node.children)
        if (inList(c.keyword, keywords)) out.push_back(&c);
    return out;
}

rt::Str normalizeName(const rt::Str& text) {
    std::string out;
    rt::Str lower = text.lowercased();
    for (char c : lower.view())
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
    return rt::Str(out);
}

bool isDigit(const rt::Str& ch) {
    return ch.byteSize() == 1 && ch.view()[0] >= '0' && ch.view()[0] <= '9';
}
bool isWordChar(const rt::Str& ch) {
    return ch.byteSize() == 1 && wordChar(static_cast<unsigned char>(ch.view()[0]));
}

int64_t wktAuthorityCode(const WktNode& node) {
    const WktNode* a = wktChild(node, {"AUTHORITY", "ID"});
    if (!a || a->strings.empty() || !(normalizeName(a->strings[0]) == "epsg"_s)) return 0;
    if (!a->numbers.empty()) {
        double v = a->numbers[0];
        return std::isfinite(v) && std::fabs(v) < 9e18 ? static_cast<int64_t>(v) : 0;
    }
    if (a->strings.size() >= 2) return a->strings[1].toInt().value_or(0);
    return 0;
}

rt::Str wktProj4Extension(const WktNode& node) {
    for (const WktNode* e : wktChildren(node, {"EXTENSION"}))
        if (e->strings.size() >= 2 && e->strings[0] == "PROJ4"_s) return e->strings[1];
    return rt::Str();
}

double wktChildNumber(const WktNode& node, std::initializer_list<std::string_view> keywords,
                      double fallback) {
    const WktNode* c = wktChild(node, keywords);
    return c && !c->numbers.empty() ? c->numbers[0] : fallback;
}

// ---- readers ----

rt::Result<Crs> readWkt(const rt::Str& text) {
    using R = rt::Result<Crs>;
    rt::Str trimmed = text.trimmed();
    WktReader reader = newWktReader(trimmed);
    WktNode root = parseWktNode(reader);
    if (!reader.error.empty()) return R::fail(reader.error);
    if (root.keyword.empty() || (!trimmed.contains("["_s) && !trimmed.contains("("_s)))
        return R::fail("that isn't WKT, a PROJ string or an EPSG code"_s);
    rt::List<double> shift;
    const WktNode* top = &root;
    if (root.keyword == "BOUNDCRS"_s) {
        if (const WktNode* t = wktChild(root, {"ABRIDGEDTRANSFORMATION"})) {
            shift = {0, 0, 0, 0, 0, 0, 0};
            bool frame = false;
            if (const WktNode* m = wktChild(*t, {"METHOD"}))
                frame = !m->strings.empty() && normalizeName(m->strings[0]).contains("coordinateframe"_s);
            static constexpr std::string_view prefixes[] = {
                "xaxistranslation", "yaxistranslation", "zaxistranslation", "xaxisrotation",
                "yaxisrotation",    "zaxisrotation",    "scaledifference"};
            for (const WktNode* p : wktChildren(*t, {"PARAMETER"})) {
                rt::Str name = p->strings.empty() ? rt::Str() : normalizeName(p->strings[0]);
                double v = p->numbers.empty() ? 0 : p->numbers[0];
                for (int i = 0; i < 7; ++i)
                    if (name.view().substr(0, prefixes[i].size()) == prefixes[i]) shift.set(i, v);
            }
            if (frame)
                for (int i = 3; i < 6; ++i)
                    shift.set(i, -shift[i]);
        }
        if (const WktNode* s = wktChild(root, {"SOURCECRS"}); s && !s->children.empty())
            top = &s->children[0];
    }
    R result = R::fail(rt::Str());
    const rt::Str& kw = top->keyword;
    if (inList(kw, {"GEOGCS", "GEOGCRS", "GEOGRAPHICCRS", "GEODCRS", "GEODETICCRS"})) {
        auto reg = shift.empty() ? registryCrs(wktAuthorityCode(*top)) : std::nullopt;
        result = reg ? R(*reg) : readWktGeographic(*top);
    } else if (inList(kw, {"PROJCS", "PROJCRS", "PROJECTEDCRS"})) {
        auto reg = shift.empty() ? registryCrs(wktAuthorityCode(*top)) : std::nullopt;
        if (reg) {
            result = *reg;
        } else {
            const WktNode* base = wktChild(*top, {"GEOGCS", "BASEGEOGCRS", "BASEGEODCRS", "GEOGCRS"});
            if (!base) return R::fail("the WKT's PROJCS has no GEOGCS"_s);
            R geo = readWktGeographic(*base);
            if (!geo.ok()) return geo;
            result = readWktProjection(*top, *geo);
        }
    } else {
        return R::fail(rt::interp("geodesy can't use WKT's ", kw));
    }
    if (!result.ok()) return result;
    Crs crs = *result;
    if (!shift.empty()) {
        bool zero = true;
        for (double v : shift)
            zero = zero && v == 0;
        crs.towgs84 = zero && crs.ellipsoid.a == 6378137.0 ? rt::List<double>{} : shift;
        crs.towgs84Known = true;
    }
    return crs;
}

rt::Result<Crs> readWktGeographic(const WktNode& node) {
    using R = rt::Result<Crs>;
    int64_t code = wktAuthorityCode(node);
    if (auto reg = registryCrs(code); reg && reg->projection.method == "longlat"_s) return *reg;
    WktNode empty;
    const WktNode* datum = wktChild(node, {"DATUM", "GEODETICDATUM", "TRF", "ENSEMBLE", "DATUMENSEMBLE"});
    if (!datum) datum = &empty;
    const WktNode* ell = wktChild(*datum, {"SPHEROID", "ELLIPSOID"});
    if (!ell) ell = wktChild(node, {"SPHEROID", "ELLIPSOID"});
    if (!ell) return R::fail("the WKT has no ellipsoid"_s);
    if (ell->numbers.size() < 2)
        return R::fail("the WKT's ellipsoid needs a radius and an inverse flattening"_s);
    double a = ell->numbers[0] * wktChildNumber(*ell, {"LENGTHUNIT", "UNIT"}, 1), rf = ell->numbers[1];
    if (rf != 0) {
        for (const rt::Str& row : ellipsoidRows()) {
            rt::List<rt::Str> f = row.split("|"_s);
            auto g = findEllipsoid(f[0]);
            if (!g || g->f == 0) continue;
            double grf = 1 / g->f;
            if (std::fabs(g->a / a - 1) < 1e-10 && std::fabs(grf / rf - 1) < 1e-10) {
                a = g->a;
                rf = grf;
                break;
            }
        }
    }
    auto geo = newGeodesic(a, rf == 0 ? 0 : 1 / rf, ell->strings.empty() ? rt::Str() : ell->strings[0]);
    if (!geo.ok()) return R::fail(geo.error());
    Crs crs;
    defaultCrs(crs);
    crs.ellipsoid = *geo;
    crs.towgs84 = {};
    crs.towgs84Known = false;
    if (const WktNode* tw = wktChild(*datum, {"TOWGS84"})) {
        int64_t count = tw->numbers.size();
        // A shift is three translations or the seven parameters; any other count is a damaged text.
        if (count != 3 && count != 7)
            return R::fail(rt::interp("the WKT's TOWGS84 needs 3 or 7 numbers, not ", count));
        rt::List<double> w = tw->numbers;
        if (count == 3)
            for (int i = 0; i < 4; ++i)
                w.push(0);
        bool zero = true;
        for (double v : w)
            zero = zero && v == 0;
        crs.towgs84 = zero && a == 6378137.0 ? rt::List<double>{} : w;
        crs.towgs84Known = true;
    } else {
        for (const rt::Str& candidate : {datum->strings.empty() ? rt::Str() : datum->strings[0],
                                         node.strings.empty() ? rt::Str() : node.strings[0]}) {
            rt::Str key = rt::interp(normalizeName(candidate), "|");
            int64_t found = 0;
            for (const rt::Str& row : datumRows())
                if (row.hasPrefix(key)) {
                    found = row.split("|"_s)[1].toInt().value_or(0);
                    break;
                }
            if (found == 0) continue;
            if (auto reg = crsByCode(found); reg && reg->ellipsoid.a == a) {
                crs.towgs84 = reg->towgs84;
                crs.towgs84Known = reg->towgs84Known;
            }
            break;
        }
    }
    if (const WktNode* pm = wktChild(node, {"PRIMEM", "PRIMEMERIDIAN"})) {
        double value = pm->numbers.empty() ? 0 : pm->numbers[0];
        double deg = value * wktChildNumber(*pm, {"ANGLEUNIT", "UNIT"}, degree) / degree;
        for (const rt::Str& row : meridianRows()) {
            double m = meridianValue(row.split("|"_s)[1]);
            if (std::isfinite(m) && std::fabs(m - deg) < 1e-7) {
                deg = m;
                break;
            }
        }
        crs.primeMeridian = deg;
    }
    double unit = degree;
    if (const WktNode* u = wktChild(node, {"UNIT", "ANGLEUNIT"})) {
        unit = u->numbers.empty() ? degree : u->numbers[0];
    } else {
        for (const WktNode* h : wktChildren(node, {"AXIS", "CS"}))
            if (const WktNode* u2 = wktChild(*h, {"ANGLEUNIT", "UNIT"})) {
                unit = u2->numbers.empty() ? degree : u2->numbers[0];
                break;
            }
    }
    crs.angularUnit = snapAngleUnit(unit) / degree;
    if (!(std::isfinite(crs.angularUnit) && crs.angularUnit > 0))
        return R::fail(rt::interp("the WKT's angular unit must be a number above 0, not ", unit));
    crs.name = node.strings.empty() ? rt::Str() : node.strings[0];
    crs.code = code;
    crs.geographicName = datum->strings.empty() ? rt::Str() : datum->strings[0];
    crs.projection = longlatProjection(crs.ellipsoid);
    return crs;
}

rt::Result<Crs> readWktProjection(const WktNode& node, const Crs& base) {
    using R = rt::Result<Crs>;
    const WktNode* conv = wktChild(node, {"CONVERSION"});
    const bool wkt2 = conv != nullptr;
    const WktNode* methodNode =
        wkt2 ? wktChild(*conv, {"METHOD", "PROJECTION"}) : wktChild(node, {"PROJECTION"});
    std::vector<const WktNode*> params = wktChildren(wkt2 ? *conv : node, {"PARAMETER"});
    rt::Str methodName = methodNode && !methodNode->strings.empty() ? methodNode->strings[0] : rt::Str();
    double linear = 1;
    if (const WktNode* u = wktChild(node, {"UNIT", "LENGTHUNIT"})) {
        linear = u->numbers.empty() ? 1 : u->numbers[0];
    } else if (wkt2) {
        for (const WktNode* h : wktChildren(node, {"AXIS", "CS"}))
            if (const WktNode* u2 = wktChild(*h, {"LENGTHUNIT", "UNIT"})) {
                linear = u2->numbers.empty() ? 1 : u2->numbers[0];
                break;
            }
    }
    if (!(std::isfinite(linear) && linear > 0))
        return R::fail(rt::interp("the WKT's linear unit must be a number of metres above 0, not ", linear));
    static const std::map<std::string, std::string> aliases = {{"latitudeofnaturalorigin", "latNatural"},
                                                               {"latitudeoffalseorigin", "latFalse"},
                                                               {"latitudeoforigin", "lat0"},
                                                               {"latitudeofcenter", "lat0"},
                                                               {"latitudeofprojectioncentre", "lat0"},
                                                               {"latitudeofprojectioncenter", "lat0"},
                                                               {"centralmeridian", "lon0"},
                                                               {"longitudeofcenter", "lon0"},
                                                               {"longitudeofnaturalorigin", "lon0"},
                                                               {"longitudeoffalseorigin", "lon0"},
                                                               {"longitudeoforigin", "lon0"},
                                                               {"longitudeofprojectioncentre", "lon0"},
                                                               {"longitudeofprojectioncenter", "lon0"},
                                                               {"straightverticallongitudefrompole", "lon0"},
                                                               {"standardparallel1", "lat1"},
                                                               {"latitudeof1ststandardparallel", "lat1"},
                                                               {"latitudeofstandardparallel", "lat1"},
                                                               {"standardparallel", "lat1"},
                                                               {"standardparallel2", "lat2"},
                                                               {"latitudeof2ndstandardparallel", "lat2"},
                                                               {"scalefactor", "k0"},
                                                               {"scalefactoratnaturalorigin", "k0"},
                                                               {"scalefactoronpseudostandardparallel", "k0"},
                                                               {"scalefactoroninitialline", "k0"},
                                                               {"ellipsoidscalingfactor", "k0"},
                                                               {"azimuth", "azimuth"},
                                                               {"azimuthofinitialline", "azimuth"},
                                                               {"azimuthofcentralline", "azimuth"},
                                                               {"rectifiedgridangle", "gamma"},
                                                               {"anglefromrectifiedtoskewgrid", "gamma"},
                                                               {"xyplanerotation", "gamma"},
                                                               {"height", "h0"},
                                                               {"projectionplaneoriginheight", "h0"},
                                                               {"latitudeofpoint1", "latP1"},
                                                               {"latitudeof1stpoint", "latP1"},
                                                               {"longitudeofpoint1", "lonP1"},
                                                               {"longitudeof1stpoint", "lonP1"},
                                                               {"latitudeofpoint2", "latP2"},
                                                               {"latitudeof2ndpoint", "latP2"},
                                                               {"longitudeofpoint2", "lonP2"},
                                                               {"longitudeof2ndpoint", "lonP2"},
                                                               {"falseeasting", "x0"},
                                                               {"eastingatfalseorigin", "x0"},
                                                               {"eastingatprojectioncentre", "x0"},
                                                               {"falsenorthing", "y0"},
                                                               {"northingatfalseorigin", "y0"},
                                                               {"northingatprojectioncentre", "y0"},
                                                               {"auxiliaryspheretype", "aux"}};
    static const char* angular[] = {"lat0",    "lon0",  "lat1",  "lat2",  "latNatural", "latFalse",
                                    "azimuth", "gamma", "latP1", "lonP1", "latP2",      "lonP2"};
    std::map<std::string, double> map;
    for (const WktNode* p : params) {
        std::string name = p->strings.empty() ? std::string() : normalizeName(p->strings[0]).str();
        auto it = aliases.find(name);
        std::string key = it == aliases.end() ? name : it->second;
        double value = p->numbers.empty() ? 0 : p->numbers[0];
        bool isAngular = false;
        for (const char* k : angular)
            isAngular = isAngular || key == k;
        if (wkt2) {
            if (const WktNode* au = wktChild(*p, {"ANGLEUNIT"})) {
                double h = snapAngleUnit(au->numbers.empty() ? degree : au->numbers[0]);
                value = value * h / degree;
            } else if (const WktNode* lu = wktChild(*p, {"LENGTHUNIT"})) {
                value *= lu->numbers.empty() ? 1 : lu->numbers[0];
            }
        } else if (key == "x0" || key == "y0") {
            value *= linear;
        } else if (isAngular) {
            value *= base.angularUnit;
        }
        map[key] = value;
    }
    auto has = [&](const char* k) { return map.count(k) > 0; };
    auto get = [&](const char* k, double fallback) { return has(k) ? map[k] : fallback; };
    double origin = has("lat0") ? map["lat0"] : has("latFalse") ? map["latFalse"] : get("latNatural", 0);
    double first = get("lat1", 0), scale = get("k0", 1);
    double second = kNaN, trueScale = kNaN;
    rt::Str axis = "enu"_s;
    rt::Str n = normalizeName(methodName);
    std::string_view nv = n.view();
    auto begins = [&](std::string_view s) { return nv.substr(0, s.size()) == s; };
    auto contains = [&](std::string_view s) { return nv.find(s) != std::string_view::npos; };
    rt::Str method;
    bool hyperbolic = false;
    if (begins("transversemercator") || begins("gausskruger")) {
        method = "tmerc"_s;
        if (contains("south")) axis = "wsu"_s;
    } else if (nv == "mercatorauxiliarysphere" || contains("pseudomercator")) {
        method = "webmerc"_s;
    } else if (begins("mercator") && wktProj4Extension(node).contains("+proj=merc"_s) &&
               wktProj4Extension(node).contains("+nadgrids=@null"_s)) {
        method = "webmerc"_s;
    } else if (begins("mercator")) {
        method = "merc"_s;
        if (contains("2sp") || contains("variantb"))
            trueScale = first;
        else if (has("lat1") && !has("k0"))
            trueScale = map["lat1"];
    } else if (begins("lambertconformalconic") || begins("lambertconicconformal")) {
        method = "lcc"_s;
        if (contains("variantb"))
            first = has("latNatural") ? map["latNatural"] : origin;
        else if (contains("1sp"))
            first = origin;
        else if (!has("lat1"))
            first = origin;
        else if (has("lat2"))
            second = map["lat2"];
    } else if (begins("albers")) {
        method = "aea"_s;
        if (has("lat2")) second = map["lat2"];
    } else if (begins("polarstereographic") || begins("stereographicnorthpole") ||
               begins("stereographicsouthpole")) {
        method = "stere"_s;
        bool found = has("lat0") || has("latNatural") || has("latFalse");
        double lo = has("lat0") ? map["lat0"] : has("latNatural") ? map["latNatural"] : get("latFalse", 0);
        double pole;
        if (contains("south") || (found && lo < 0))
            pole = -90;
        else if (!has("lat1"))
            pole = 90;
        else
            pole = map["lat1"] < 0 ? -90 : 90;
        origin = pole;
        if (contains("variantb") || contains("pole"))
            trueScale = has("lat1") ? map["lat1"] : found ? lo : pole;
        else if (nv == "polarstereographic" && found && std::fabs(lo) != 90)
            trueScale = lo;
    } else if (begins("obliquestereographic") || begins("doublestereographic")) {
        method = "sterea"_s;
    } else if (nv == "stereographic") {
        method = "stere"_s;
    } else if (begins("lambertazimuthalequalarea")) {
        method = "laea"_s;
    } else if (begins("equirectangular") || begins("equidistantcylindrical") || nv == "platecarree") {
        method = "eqc"_s;
        trueScale = get("lat1", 0);
    } else if (begins("cassini") || begins("hyperboliccassini")) {
        // The hyperbolic form is told apart by its name, which the writer gives it.
        method = "cass"_s;
        hyperbolic = begins("hyperboliccassini");
    } else if (begins("hotineobliquemercator") || begins("rectifiedskeworthomorphic") ||
               begins("obliquemercator")) {
        method = "omerc"_s;
        if (!contains("twopoint") && has("azimuth") && map["azimuth"] == 90 &&
            (!has("gamma") || map["gamma"] == 90))
            method = "somerc"_s;
    } else if (begins("swissobliquecylindrical") || begins("swissobliquemercator") || nv == "somerc") {
        method = "somerc"_s;
    } else if (begins("krovak")) {
        method = "krovak"_s;
    } else if (begins("colombiaurban") || begins("igacplanocartesiano")) {
        method = "col_urban"_s;
        origin = has("latNatural") ? map["latNatural"] : get("lat0", 0);
    } else if (begins("polyconic") || begins("americanpolyconic")) {
        method = "poly"_s;
    } else if (begins("equalearth")) {
        method = "eqearth"_s;
    } else if (begins("cylindricalequalarea") || begins("lambertcylindricalequalarea") || nv == "behrmann") {
        method = "cea"_s;
        // Without a standard parallel a stated scale factor sets the scale on the equator.
        if (has("lat1"))
            trueScale = map["lat1"];
        else if (nv == "behrmann")
            trueScale = 30;
        else if (!has("k0"))
            trueScale = 0;
    } else if (begins("labordeobliquemercator") || nv == "laborde") {
        method = "labrd"_s;
    } else if (begins("newzealandmapgrid")) {
        method = "nzmg"_s;
    } else if (begins("azimuthalequidistant") || begins("modifiedazimuthalequidistant") || begins("guam")) {
        method = "aeqd"_s;
    } else {
        return R::fail(rt::interp("geodesy doesn't have the projection \"", methodName, "\""));
    }
    Projection p;
    p.method = method;
    p.geodesic = base.ellipsoid;
    if (method == "webmerc"_s) {
        auto g = newGeodesic(base.ellipsoid.a, 0, rt::Str());
        if (!g.ok()) return R::fail(g.error());
        p.geodesic = *g;
    }
    // Axis directions: one east-west and one north-south axis give the order's letters.
    std::vector<const WktNode*> axes = wktChildren(node, {"AXIS"});
    if (axis == "enu"_s && axes.size() >= 2) {
        std::string ew, ns;
        int nEw = 0, nNs = 0;
        for (size_t i = 0; i < 2; ++i) {
            std::string d = axes[i]->words.empty() ? std::string() : axes[i]->words[0].lowercased().str();
            if (d == "east" || d == "west") {
                ew = d;
                ++nEw;
            } else if (d == "north" || d == "south") {
                ns = d;
                ++nNs;
            }
        }
        if (nEw == 1 && nNs == 1) axis = rt::Str(std::string(1, ew[0]) + ns[0] + "u");
    }
    p.lat0 = origin;
    p.lon0 = get("lon0", 0);
    p.lat1 = first;
    p.hasLat2 = !std::isnan(second);
    p.lat2 = p.hasLat2 ? second : 0;
    p.hasLatTs = !std::isnan(trueScale);
    p.latTs = p.hasLatTs ? trueScale : 0;
    p.k0 = scale;
    p.x0 = get("x0", 0);
    p.y0 = get("y0", 0);
    p.hyperbolic = hyperbolic;
    if (method == "omerc"_s) {
        if (contains("twopoint")) {
            p.lat1 = get("latP1", 0);
            p.lon1 = get("lonP1", 0);
            p.lat2 = get("latP2", 0);
            p.lon2 = get("lonP2", 0);
        } else {
            // An absent azimuth stays NaN, so that a grid angle alone still defines the central line.
            p.azimuth = get("azimuth", kNaN);
            p.gamma = get("gamma", kNaN);
            p.lonc = get("lon0", 0);
        }
        p.noOff = contains("varianta") || contains("naturalorigin") || nv == "hotinemercator" ||
                  nv == "hotineobliquemercator" || nv == "rectifiedskeworthomorphic";
    } else if (method == "labrd"_s) {
        p.azi = get("azimuth", 0);
    } else if (method == "col_urban"_s) {
        p.h0 = get("h0", 0);
    } else if (method == "aeqd"_s) {
        p.guam = begins("guam");
    } else if (method == "krovak"_s) {
        if (!has("k0")) p.k0 = 0.9999;
        if (axes.empty() && !(get("xscale", 0) == -1 && get("gamma", 0) == 90)) axis = "wsu"_s;
    }
    p = setUpProjection(std::move(p));
    if (auto ok = checkProjection(p); !ok.ok()) return R::fail(ok.error());
    Crs crs = base;
    crs.name = node.strings.empty() ? rt::Str() : node.strings[0];
    crs.code = 0;
    crs.projection = p;
    crs.toMeter = linear;
    crs.axis = axis;
    return crs;
}

// ---- writer ----

namespace {

// The shortest decimal text that reads back to the same double, without exponent; integral values
// without the ".0" that the runtime's float text adds.
std::string shortest(double v) {
    std::string s = rt::Str::of(v).str();
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// Integral values below 1e15 as plain integers, others as the shortest text that reads back.
std::string numberForm(double v) {
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
        return buf;
    }
    return shortest(v);
}

struct Param {
    const char* name;
    double value;
};

} // namespace

rt::Str writeWkt(const Crs& crs) {
    const Projection& p = crs.projection;
    const Geodesic& g = crs.ellipsoid;
    std::string datum =
        "DATUM[\"" + std::string(crs.geographicName.empty() ? "unknown" : crs.geographicName.view()) +
        "\",SPHEROID[\"" + std::string(g.ellipsoidName.empty() ? "unnamed" : g.ellipsoidName.view()) + "\"," +
        numberForm(g.a) + "," + numberForm(g.f == 0 ? 0 : 1 / g.f) + "]";
    if (!crs.towgs84.empty()) {
        datum += ",TOWGS84[";
        for (int64_t i = 0; i < crs.towgs84.size(); ++i)
            datum += (i ? "," : "") + numberForm(crs.towgs84[i]);
        datum += "]";
    }
    datum += "]";
    std::string unitName = crs.angularUnit == 1                       ? "degree"
                           : std::fabs(crs.angularUnit - 0.9) < 1e-12 ? "grad"
                                                                      : "unit";
    std::string angUnit = "UNIT[\"" + unitName + "\"," + shortest(crs.angularUnit * degree) + "]";
    std::string primem = "PRIMEM[\"" + std::string(crs.primeMeridian == 0 ? "Greenwich" : "unnamed") + "\"," +
                         numberForm(crs.primeMeridian) + "]";
    std::string authority = crs.code != 0 ? ",AUTHORITY[\"EPSG\",\"" + std::to_string(crs.code) + "\"]" : "";
    if (p.method == "longlat"_s)
        return rt::Str("GEOGCS[\"" + crs.name.str() + "\"," + datum + "," + primem + "," + angUnit +
                       ",AXIS[\"Longitude\",EAST],AXIS[\"Latitude\",NORTH]" + authority + "]");
    std::string base =
        "GEOGCS[\"" + crs.geographicName.str() + "\"," + datum + "," + primem + "," + angUnit + "]";
    std::string name;
    std::vector<Param> params;
    std::string_view m = p.method.view();
    auto nan0 = [](double v) { return std::isnan(v) ? 0.0 : v; };
    if (m == "tmerc") {
        name = "Transverse_Mercator";
        params = {{"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}, {"scale_factor", p.k0}};
    } else if (m == "merc") {
        if (p.hasLatTs) {
            name = "Mercator_2SP";
            params = {{"standard_parallel_1", p.latTs}, {"central_meridian", p.lon0}};
        } else {
            name = "Mercator_1SP";
            params = {{"central_meridian", p.lon0}, {"scale_factor", p.k0}};
        }
    } else if (m == "webmerc") {
        name = "Mercator_Auxiliary_Sphere";
        params = {{"central_meridian", p.lon0}, {"standard_parallel_1", 0}, {"auxiliary_sphere_type", 0}};
    } else if (m == "lcc") {
        if (!p.hasLat2 && p.lat1 != p.lat0) {
            // One standard parallel away from the origin: both parallels equal, and the scale kept.
            name = "Lambert_Conformal_Conic_2SP";
            params = {{"standard_parallel_1", p.lat1},
                      {"standard_parallel_2", p.lat1},
                      {"latitude_of_origin", p.lat0},
                      {"central_meridian", p.lon0}};
            if (p.k0 != 1) params.push_back({"scale_factor", p.k0});
        } else if (!p.hasLat2) {
            name = "Lambert_Conformal_Conic_1SP";
            params = {{"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}, {"scale_factor", p.k0}};
        } else {
            name = "Lambert_Conformal_Conic_2SP";
            params = {{"standard_parallel_1", p.lat1},
                      {"standard_parallel_2", p.lat2},
                      {"latitude_of_origin", p.lat0},
                      {"central_meridian", p.lon0}};
            if (p.k0 != 1) params.push_back({"scale_factor", p.k0});
        }
    } else if (m == "aea") {
        name = "Albers_Conic_Equal_Area";
        params = {{"standard_parallel_1", p.lat1},
                  {"standard_parallel_2", p.hasLat2 ? p.lat2 : p.lat1},
                  {"latitude_of_center", p.lat0},
                  {"longitude_of_center", p.lon0}};
    } else if (m == "stere") {
        if (p.mode == 1 || p.mode == 2) {
            name = "Polar_Stereographic";
            if (p.hasLatTs && std::fabs(p.latTs) != 90)
                // The latitude of true scale carries the pole's sign, from which the reader takes the pole.
                params = {{"latitude_of_origin", std::copysign(std::fabs(p.latTs), p.lat0)},
                          {"central_meridian", p.lon0},
                          {"scale_factor", 1}};
            else
                params = {
                    {"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}, {"scale_factor", p.k0}};
        } else {
            name = "Stereographic";
            params = {{"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}, {"scale_factor", p.k0}};
        }
    } else if (m == "sterea") {
        name = "Oblique_Stereographic";
        params = {{"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}, {"scale_factor", p.k0}};
    } else if (m == "laea") {
        name = "Lambert_Azimuthal_Equal_Area";
        params = {{"latitude_of_center", p.lat0}, {"longitude_of_center", p.lon0}};
    } else if (m == "eqc") {
        name = "Equirectangular";
        params = {{"standard_parallel_1", p.latTs}, {"central_meridian", p.lon0}};
        if (p.lat0 != 0) params.push_back({"latitude_of_origin", p.lat0});
    } else if (m == "cass") {
        name = p.hyperbolic ? "Hyperbolic_Cassini_Soldner" : "Cassini_Soldner";
        params = {{"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}};
    } else if (m == "omerc") {
        if (!std::isnan(p.azimuth) || !std::isnan(p.gamma)) {
            name = p.noOff ? "Hotine_Oblique_Mercator" : "Hotine_Oblique_Mercator_Azimuth_Center";
            params = {{"latitude_of_center", p.lat0}, {"longitude_of_center", p.lonc}};
            if (!std::isnan(p.azimuth)) params.push_back({"azimuth", p.azimuth});
            if (!std::isnan(p.gamma)) params.push_back({"rectified_grid_angle", p.gamma});
            params.push_back({"scale_factor", p.k0});
        } else {
            name = p.noOff ? "Hotine_Oblique_Mercator_Two_Point_Natural_Origin"
                           : "Hotine_Oblique_Mercator_Two_Point_Center";
            params = {{"latitude_of_center", p.lat0},         {"latitude_of_point_1", p.lat1},
                      {"longitude_of_point_1", nan0(p.lon1)}, {"latitude_of_point_2", p.lat2},
                      {"longitude_of_point_2", nan0(p.lon2)}, {"scale_factor", p.k0}};
        }
    } else if (m == "somerc") {
        name = "Hotine_Oblique_Mercator_Azimuth_Center";
        params = {{"latitude_of_center", p.lat0},
                  {"longitude_of_center", p.lon0},
                  {"azimuth", 90},
                  {"rectified_grid_angle", 90},
                  {"scale_factor", p.k0}};
    } else if (m == "krovak") {
        name = "Krovak";
        params = {{"latitude_of_center", p.lat0},
                  {"longitude_of_center", p.lon0},
                  {"azimuth", 30.2881397527778},
                  {"pseudo_standard_parallel_1", 78.5},
                  {"scale_factor", p.k0}};
    } else if (m == "col_urban") {
        name = "Colombia_Urban";
        params = {{"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}, {"height", p.h0}};
    } else if (m == "poly") {
        name = "Polyconic";
        params = {{"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}};
    } else if (m == "aeqd") {
        name = p.guam ? "Guam_Projection" : "Azimuthal_Equidistant";
        params = {{"latitude_of_center", p.lat0}, {"longitude_of_center", p.lon0}};
    } else if (m == "cea") {
        name = "Cylindrical_Equal_Area";
        if (p.hasLatTs || p.k0 == 1)
            params = {{"standard_parallel_1", p.hasLatTs ? p.latTs : 0}};
        else
            params = {{"scale_factor", p.k0}};
        params.push_back({"central_meridian", p.lon0});
    } else if (m == "eqearth") {
        name = "Equal_Earth";
        params = {{"central_meridian", p.lon0}};
    } else if (m == "labrd") {
        name = "Laborde_Oblique_Mercator";
        params = {{"latitude_of_center", p.lat0},
                  {"longitude_of_center", p.lon0},
                  {"azimuth", p.azi},
                  {"scale_factor", p.k0}};
    } else if (m == "nzmg") {
        name = "New_Zealand_Map_Grid";
        params = {{"latitude_of_origin", p.lat0}, {"central_meridian", p.lon0}};
    }
    std::string out = "PROJCS[\"" + crs.name.str() + "\"," + base + ",PROJECTION[\"" + name + "\"],";
    for (const Param& pa : params) {
        std::string_view pn = pa.name;
        double v = pn == "scale_factor" || pn == "height" || pn == "auxiliary_sphere_type"
                       ? pa.value
                       : pa.value / crs.angularUnit;
        out += "PARAMETER[\"" + std::string(pn) + "\"," + numberForm(v) + "],";
    }
    std::string linName = crs.toMeter == 1                                      ? "metre"
                          : crs.toMeter == 0.3048                               ? "foot"
                          : std::fabs(crs.toMeter - 0.3048006096012192) < 1e-15 ? "US survey foot"
                                                                                : "unit";
    XY signs = axisSigns(crs.axis);
    if (p.czech) signs = {-signs.x, -signs.y};
    out += "PARAMETER[\"false_easting\"," + numberForm(p.x0 / crs.toMeter) +
           "],PARAMETER[\"false_northing\"," + numberForm(p.y0 / crs.toMeter) + "],UNIT[\"" + linName +
           "\"," + shortest(crs.toMeter) + "],AXIS[\"Easting\"," + (signs.x < 0 ? "WEST" : "EAST") +
           "],AXIS[\"Northing\"," + (signs.y < 0 ? "SOUTH" : "NORTH") + "]" + authority + "]";
    return rt::Str(out);
}

} // namespace geodesy
