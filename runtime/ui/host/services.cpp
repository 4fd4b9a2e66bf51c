#include "ui/host/services.hpp"
#include "ui/view/context.hpp"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ui::svc {

namespace {

void textLayoutFree(rt::ObjectHeader* object) {
    auto* p = reinterpret_cast<TextLayoutObject*>(object);
    if (p->backend && p->backendFree) p->backendFree(p->backend);
    rt_free(p);
}

} // namespace

TextLayout TextLayout::make(double width, double height, double lineHeight, const TextLine* lines,
                            int64_t count) {
    // One block: the lines follow the object.
    uint64_t n = static_cast<uint64_t>(count > 0 ? count : 0);
    auto* p = static_cast<TextLayoutObject*>(rt_alloc(sizeof(TextLayoutObject) + sizeof(TextLine) * n));
    p->header.count = 1;
    p->header.free = textLayoutFree;
    p->width = width;
    p->height = height;
    p->lineHeight = lineHeight;
    p->lineCount = count;
    p->lines = reinterpret_cast<TextLine*>(p + 1);
    if (n > 0) std::memcpy(p->lines, lines, sizeof(TextLine) * n);
    p->backend = nullptr;
    p->backendFree = nullptr;
    TextLayout t;
    t.p_ = p;
    return t;
}

TextLayout ui_text_layout(const TextService& service, const TextLayoutRequest& request) {
    if (service.layout) return service.layout(service.self, request);
    return simpleTextLayout(nullptr, request);
}

const TextService& simpleTextService() {
    static constinit TextService service{&simpleTextLayout, nullptr};
    return service;
}

TextLayout simpleTextLayout(void*, const TextLayoutRequest& request) {
    double size = std::isfinite(request.style.size) && request.style.size > 0 ? request.style.size : 0;
    double advance = size * 0.5;
    double lineHeight =
        request.fixedLineHeight && std::isfinite(request.lineHeight) && request.lineHeight >= 0
            ? request.lineHeight
            : std::ceil(size * 1.2 - 1e-9);
    bool wrap = request.wrap && std::isfinite(request.wrapWidth);
    double limit = wrap ? std::max(request.wrapWidth, 0.0) : 0;
    std::string_view text = request.text;
    // Most texts are one or a few lines: keep them on the stack.
    struct Lines {
        TextLine local[8];
        std::vector<TextLine> more;
        size_t count = 0;
        void push_back(const TextLine& l) {
            if (count < 8 && more.empty()) {
                local[count++] = l;
                return;
            }
            if (more.empty()) more.assign(local, local + count);
            more.push_back(l);
            ++count;
        }
        const TextLine* data() const { return more.empty() ? local : more.data(); }
        size_t size() const { return count; }
        const TextLine* begin() const { return data(); }
        const TextLine* end() const { return data() + count; }
    } lines;

    int64_t n = static_cast<int64_t>(text.size());
    int64_t lineStart = 0;
    int64_t chars = 0;          // characters on the current line
    int64_t visible = 0;        // characters up to the last non-space
    int64_t breakAt = -1;       // byte just after the last space run on this line
    int64_t charsAtBreak = 0;   // characters before breakAt
    int64_t visibleAtBreak = 0; // visible characters before breakAt
    int64_t i = 0;
    auto finish = [&](int64_t end, int64_t visibleChars) {
        lines.push_back({lineStart, end, static_cast<double>(visibleChars) * advance});
    };
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        if (b == '\n') {
            finish(i, visible);
            i += 1;
            lineStart = i;
            chars = visible = charsAtBreak = visibleAtBreak = 0;
            breakAt = -1;
            continue;
        }
        int64_t len = std::min<int64_t>(utf8Length(b), n - i);
        bool space = b == ' ' || b == '\t';
        if (wrap && !space && static_cast<double>(chars + 1) * advance > limit + 1e-9 && chars > 0) {
            if (breakAt > lineStart) {
                finish(breakAt, visibleAtBreak);
                lineStart = breakAt;
                chars -= charsAtBreak;
                visible = chars;
            } else {
                finish(i, visible);
                lineStart = i;
                chars = visible = 0;
            }
            breakAt = -1;
            charsAtBreak = visibleAtBreak = 0;
            if (static_cast<double>(chars + 1) * advance > limit + 1e-9 && chars > 0) {
                // The carried-over word is itself too long: cut it where it stands.
                finish(i, chars);
                lineStart = i;
                chars = visible = 0;
            }
        }
        chars += 1;
        if (space) {
            breakAt = i + len;
            charsAtBreak = chars;
            visibleAtBreak = visible;
        } else {
            visible = chars;
        }
        i += len;
    }
    finish(n, visible);

    double width = 0;
    for (const TextLine& l : lines)
        width = std::max(width, l.width);
    double height = lineHeight * static_cast<double>(lines.size());
    return TextLayout::make(width, height, lineHeight, lines.data(), static_cast<int64_t>(lines.size()));
}

// ---- font families ----

namespace {

struct FamilyTable {
    std::mutex lock;
    std::vector<std::string> names;
};

FamilyTable& familyTable() {
    static FamilyTable table;
    return table;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace

FontFamily ui_font_family(std::string_view name) {
    if (name.empty() || name == "system") return {0, 0};
    if (equalsIgnoringCase(name, "monospaced")) return {1, 0};
    FamilyTable& t = familyTable();
    std::lock_guard<std::mutex> hold(t.lock);
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return {static_cast<uint32_t>(i + 2), 0};
    t.names.emplace_back(name);
    return {static_cast<uint32_t>(t.names.size() + 1), 0};
}

rt::Str fontFamilyName(FontFamily family) {
    if (family.a == 0) return rt::Str();
    if (family.a == 1) return rt::Str("monospaced");
    FamilyTable& t = familyTable();
    std::lock_guard<std::mutex> hold(t.lock);
    size_t i = family.a - 2;
    return i < t.names.size() ? rt::Str(t.names[i]) : rt::Str();
}

// ---- pictures, SVG and icons ----

namespace {

constinit PictureLoader gPictureLoader = nullptr;
constinit SvgDocumentService gSvgService = nullptr;
constinit IconSvgSource gIconSource = nullptr;

constexpr std::string_view kIconNames[kIconCount] = {
    "file",        "fileText",     "fileCode",      "filePlus",       "folder",      "folderOpen",
    "folderPlus",  "plus",         "minus",         "close",          "check",       "trash",
    "pencil",      "play",         "stop",          "save",           "search",      "chevronRight",
    "chevronDown", "chevronLeft",  "chevronUp",     "settings",       "refresh",     "warning",
    "info",        "circleCheck",  "circleX",       "copy",           "home",        "user",
    "heart",       "star",         "arrowLeft",     "arrowRight",     "arrowUp",     "arrowDown",
    "menu",        "more",         "sun",           "moon",           "download",    "upload",
    "link",        "externalLink", "calendar",      "clock",          "bell",        "mail",
    "lock",        "eye",          "eyeOff",        "terminal",       "code",        "bug",
    "package",     "hammer",       "undo",          "redo",           "image",       "cut",
    "paste",       "clipboard",    "bold",          "italic",         "underline",   "strikethrough",
    "alignLeft",   "alignCenter",  "alignRight",    "alignJustify",   "table",       "chart",
    "chartLine",   "chartPie",     "sortAscending", "sortDescending", "filter",      "print",
    "sum",         "function",     "fillColor",     "textColor",      "font",        "borders",
    "merge",       "wrapText",     "insertRow",     "insertColumn",   "zoomIn",      "zoomOut",
    "palette",     "brush",        "shapes",        "list",           "listOrdered", "indent",
    "outdent",     "sheet",        "calculator",    "percent",        "hash",        "rows",
    "columns",     "freeze",       "replace",       "share",          "comment",
};

constexpr std::string_view kStandInIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
    "fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    "<circle cx=\"12\" cy=\"12\" r=\"9\"/></svg>";

} // namespace

Picture ui_picture_load(std::string_view path) {
    return gPictureLoader ? gPictureLoader(path) : Picture{};
}
void setPictureLoader(PictureLoader loader) {
    gPictureLoader = loader;
}

bool svgServiceInstalled() {
    return gSvgService != nullptr;
}
std::optional<SvgSize> ui_svg_document(std::string_view svg, uint32_t colour, double fontSize) {
    if (!gSvgService) return std::nullopt;
    return gSvgService(svg, colour, fontSize);
}
void setSvgDocumentService(SvgDocumentService service) {
    gSvgService = service;
}

BuiltinIcon ui_builtin_icon(uint32_t index) {
    if (index >= kIconCount) return {};
    std::string_view svg = gIconSource ? gIconSource(index) : std::string_view();
    return {kIconNames[index], svg.empty() ? kStandInIcon : svg};
}
void setIconSvgSource(IconSvgSource source) {
    gIconSource = source;
}

std::optional<rt::Str> ui_icon_svg_by_name(std::string_view name) {
    for (uint32_t i = 0; i < kIconCount; ++i)
        if (kIconNames[i] == name) return rt::Str(ui_builtin_icon(i).svg);
    return std::nullopt;
}

bool ui_is_dark() {
    return ui_context().dark;
}
void ui_set_dark(bool dark) {
    ui_context().dark = dark;
}
uint64_t ui_highlight_key() {
    return ui_context().highlightKey;
}
void ui_set_highlight_key(uint64_t key) {
    ui_context().highlightKey = key;
}

} // namespace ui::svc
