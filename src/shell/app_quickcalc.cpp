#include "shell/app_quickcalc.hpp"

#include "rt/module_const.hpp"
#include "ui/host/desktop.hpp"
#include "ui/view/views.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace zed::shell {

namespace {

std::string stripZeros(std::string s) {
    if (s.find('.') == std::string::npos) return s;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

rt::Str calcFormatNumber(double x) {
    if (x == 0) return "0"_s;
    if (!std::isfinite(x)) return rt::Str::of(x);
    char buf[64];
    const double a = std::fabs(x);
    if (a >= 1e-4 && a < 1e6) {
        std::snprintf(buf, sizeof buf, "%.6g", x);
        std::string s = buf;
        // %.6g may itself switch to an exponent at the edges of the range; keep plain digits.
        if (s.find('e') != std::string::npos) {
            std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 5 - int(std::floor(std::log10(a)))), x);
            s = buf;
        }
        return rt::Str(stripZeros(s));
    }
    std::snprintf(buf, sizeof buf, "%.5E", x);
    std::string s = buf;
    const size_t e = s.find('E');
    std::string mantissa = stripZeros(s.substr(0, e));
    return rt::Str(mantissa + s.substr(e));
}

rt::Str calcFormatVectorPart(double x) {
    if (std::fabs(x) < 1e-12) x = 0;
    rt::Str t = calcFormatNumber(x);
    if (!t.contains("."_s) && !t.contains("E"_s)) t = t + ".0"_s;
    return t;
}

rt::Str formatNumberShort(double x) {
    const double r = std::round(x);
    if (std::fabs(x - r) < 1e-9 && std::fabs(r) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r));
        return rt::Str(buf);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", x);
    return rt::Str(stripZeros(buf));
}

rt::Str formatCalcValue(const cmd::CalcValue& v) {
    if (!v.vector) return calcFormatNumber(v.x);
    return "("_s + calcFormatVectorPart(v.x) + " "_s + calcFormatVectorPart(v.y) + " "_s +
           calcFormatVectorPart(v.z) + ")"_s;
}

void quickCalcEvaluate(AppStateBinding binding) {
    const rt::Str t = binding().draftingForms.qcExpr.trimmed();
    if (t.empty()) return;
    // The expression is worked out in the current drawing's context (its units, its last point).
    if (!hasCurrentDocument(binding())) return;
    const cmd::EditorState& st = binding().documents[binding().currentDocument].state;
    cmd::CalcContext context;
    context.unitsMode = st.drawing.header.linearUnits;
    context.lastPointSet = st.lastPointSet;
    context.lastPointX = st.lastPoint.x;
    context.lastPointY = st.lastPoint.y;
    const cmd::CalcOutcome r = cmd::evaluateExpression(t, {}, context);
    AppState& app = binding();
    if (!r.ok) {
        app.draftingForms.qcError = r.message;
        return;
    }
    const rt::Str s = formatCalcValue(r.value);
    app.draftingForms.qcAnswer = s;
    app.draftingForms.qcError = rt::Str();
    app.draftingForms.qcHistory.push(t + " = "_s + s);
    if (app.draftingForms.qcHistory.size() > kQuickCalcHistoryMax) app.draftingForms.qcHistory.removeAt(0);
}

double quickCalcUnitFactor(const rt::Str& unit) {
    static constexpr struct {
        const char* name;
        double mm;
    } kUnits[] = {{"Millimeters", 1},   {"Centimeters", 10}, {"Meters", 1000}, {"Kilometers", 1000000},
                  {"Inches", 25.4},     {"Feet", 304.8},     {"Yards", 914.4}, {"Miles", 1609344}};
    for (const auto& u : kUnits)
        if (unit.view() == u.name) return u.mm;
    return 1;
}

namespace {
rt::List<rt::Str> buildQcUnits() {
    return rt::List<rt::Str>{"Millimeters"_s, "Centimeters"_s, "Meters"_s, "Kilometers"_s,
                             "Inches"_s,      "Feet"_s,        "Yards"_s,  "Miles"_s};
}
constinit rt::ModuleConst<rt::List<rt::Str>> qcUnits{"qcUnits", &buildQcUnits};
} // namespace

const rt::List<rt::Str>& getQcUnits() {
    return qcUnits.get();
}

rt::Str quickCalcConvert(const AppState& app) {
    const std::optional<double> v = app.draftingForms.qcValue.trimmed().toFloat();
    if (!v || !std::isfinite(*v)) return rt::Str();
    double r = *v * quickCalcUnitFactor(app.draftingForms.qcFrom) / quickCalcUnitFactor(app.draftingForms.qcTo);
    r = std::round(r * 1e8) / 1e8;
    return formatNumberShort(r);
}

void quickCalcApplyKey(AppStateBinding binding, const rt::Str& k) {
    AppState& app = binding();
    if (k == "C"_s) {
        app.draftingForms.qcExpr = rt::Str();
        app.draftingForms.qcAnswer = rt::Str();
        app.draftingForms.qcError = rt::Str();
    } else if (k == "<"_s) {
        const int64_t n = app.draftingForms.qcExpr.count();
        if (n > 0) app.draftingForms.qcExpr = app.draftingForms.qcExpr.slice(0, n - 1);
    } else if (k == "="_s) {
        quickCalcEvaluate(binding);
    } else {
        app.draftingForms.qcExpr = app.draftingForms.qcExpr + k;
    }
}

void quickCalcKey(AppStateBinding binding, const rt::Str& label, const rt::Str& insert) {
    using namespace ui::views;
    const rt::Str k = insert.empty() ? label : insert;
    const bool dark = ui::ui_is_dark();
    component(0x5143'4b65'7900'0001ULL, [&] {
        text(label)
            .font(12)
            .frame(Frame().width(42).height(24))
            .fill(ui::UiColor::rgba(128, 128, 128, 0.16), 3)
            .background(dark ? ui::UiColor::rgba(255, 255, 255, 0.12) : ui::UiColor::rgba(0, 0, 0, 0.084), 3)
            .accessibilityLabel("QuickCalc "_s + label)
            .onTap(rt::fn(rt::borrow(binding), k,
                          [](rt::Lens<AppState> b, const rt::Str& key) { quickCalcApplyKey(b, key); }));
    });
}

} // namespace zed::shell
