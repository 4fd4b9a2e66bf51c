#include "shx/codepage.hpp"

#include "rt/module_const.hpp"
#include "shx/names.hpp"

namespace zed::shx {

using namespace rt::literals;

namespace {

rt::Str makeGb2312() {
    return rt::Str(kCpGb2312);
}
rt::Str makeBig5() {
    return rt::Str(kCpBig5);
}
rt::Str makeSjis() {
    return rt::Str(kCpSjis);
}
rt::Str makeKsc() {
    return rt::Str(kCpKsc);
}
constinit rt::ModuleConst<rt::Str> cGb2312{"shx.shxCpGb2312", &makeGb2312};
constinit rt::ModuleConst<rt::Str> cBig5{"shx.shxCpBig5", &makeBig5};
constinit rt::ModuleConst<rt::Str> cSjis{"shx.shxCpSjis", &makeSjis};
constinit rt::ModuleConst<rt::Str> cKsc{"shx.shxCpKsc", &makeKsc};

} // namespace

const rt::Str& shxCpGb2312() {
    return cGb2312();
}
const rt::Str& shxCpBig5() {
    return cBig5();
}
const rt::Str& shxCpSjis() {
    return cSjis();
}
const rt::Str& shxCpKsc() {
    return cKsc();
}

int64_t hexWordAt(std::string_view table, int64_t offset) {
    int64_t v = 0;
    for (int64_t k = 0; k < 4; ++k) {
        const size_t at = static_cast<size_t>(offset + k);
        const int64_t c = at < table.size() ? static_cast<unsigned char>(table[at]) : '0';
        v = v * 16 + (c > 64 ? c - 55 : c - 48);
    }
    return v;
}

rt::List<rt::Str> codePagesFor(const ShxFont& bigFont) {
    const rt::Str n = normalizeFontName(bigFont.name);
    const std::string_view v = n.view();
    if (v == "gbcbig" || v == "hztxt" || v == "gbenor" || v == "gbeitc") return {"gb2312"_s};
    if (v == "chineset") return {"big5"_s};
    if (v == "extfont" || v == "extfont2" || v == "@extfont2" || v == "bigfont" || v == "kanji")
        return {"sjis"_s};
    if (v.rfind("whg", 0) == 0 || v.rfind("wht", 0) == 0) return {"ksc"_s};
    return {"gb2312"_s, "big5"_s, "sjis"_s, "ksc"_s};
}

std::optional<int64_t> codePageLookup(const rt::Str& page, int64_t code) {
    const std::string_view p = page.view();
    const rt::Str* table = p == "gb2312" ? &shxCpGb2312()
                           : p == "big5" ? &shxCpBig5()
                           : p == "sjis" ? &shxCpSjis()
                           : p == "ksc"  ? &shxCpKsc()
                                         : nullptr;
    if (!table) return std::nullopt;
    const std::string_view bytes = table->view();
    const int64_t n = static_cast<int64_t>(bytes.size());
    if (n <= 7) return std::nullopt;
    int64_t lo = 0, hi = n / 8 - 1;
    while (lo <= hi) {
        const int64_t mid = (lo + hi) / 2;
        const int64_t key = hexWordAt(bytes, mid * 8);
        if (key == code) return hexWordAt(bytes, mid * 8 + 4);
        if (key > code)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return std::nullopt;
}

} // namespace zed::shx
