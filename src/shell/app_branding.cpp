#include "shell/app_branding.hpp"

#include "rt/files.hpp"
#include "rt/json.hpp"
#include "shell/app_theme.hpp"
#include "shell/main_startup.hpp"
#include "ui/host/dialogs.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

namespace {

// The JSON text of one string (the writer's own quoting, without building a tree per key).
rt::Str quoted(const rt::Str& s) {
    rt::JsonValue v = rt::JsonValue::of(s);
    return v.toText();
}

// A text of the form, reached afresh through the state on every access.
template <rt::Str ReportBranding::*Member> rt::Lens<rt::Str> formField(AppStateAccessor access) {
    return rt::Lens<rt::Str>::make(access.context(), [](void* c) -> rt::Str& {
        return static_cast<AppState*>(c)->reportBrandingForm.*Member;
    });
}

} // namespace

rt::Str brandingJson(const ReportBranding& b) {
    return "{\n  \"firm\": "_s + quoted(b.firm) + ",\n  \"preparedBy\": "_s + quoted(b.preparedBy) +
           ",\n  \"checkedBy\": "_s + quoted(b.checkedBy) + ",\n  \"logo\": "_s + quoted(b.logo) + "\n}\n"_s;
}

void saveReportBranding(AppStateAccessor access) {
    AppState& st = access();
    rt::Str path = dataFilePath(st.dataFolder, "report.json"_s);
    if (path.empty()) return;
    if (rt::fileWriteText(path, brandingJson(st.reportBrandingForm))) st.reportBranding = st.reportBrandingForm;
}

bool useLogoFile(AppStateAccessor access, const rt::Str& chosen) {
    AppState& st = access();
    if (st.dataFolder.empty()) return false;
    rt::Str name = "report-logo."_s + rt::pathExtension(chosen).lowercased();
    if (!rt::fileCopy(chosen, rt::pathJoin(st.dataFolder, name))) return false;
    st.reportBrandingForm.logo = name;
    saveReportBranding(access);
    return true;
}

void applyBrandingToSheets(AppStateAccessor access) {
    AppState& st = access();
    if (!hasCurrentDocument(st) || st.reportBranding == st.appliedBranding) return;
    st.appliedBranding = st.reportBranding;
}

void brandingForm(AppStateAccessor access) {
    using namespace ui::views;
    const AppState& st = access();
    const ReportBranding form = st.reportBrandingForm;
    bool unchanged = form == st.reportBranding;
    auto field = [&](const char* label, const char* placeholder, rt::Lens<rt::Str> value) {
        hstack(6, ui::StackAlignment::center, [&] {
            text(rt::Str(label)).font(13).frame(Frame().width(92).alignment(ui::Alignment::leading));
            textField(rt::Str(placeholder), value).font(13);
        });
    };
    vstack(10, ui::StackAlignment::start, [&] {
        divider();
        text("On the reports"_s).font(13).fontWeight(ui::FontWeight::semibold);
        field("Firm", "Your firm's name", formField<&ReportBranding::firm>(access));
        field("Prepared by", "Name, title", formField<&ReportBranding::preparedBy>(access));
        field("Checked by", "Name, title", formField<&ReportBranding::checkedBy>(access));
        hstack(8, ui::StackAlignment::center, [&] {
            text("Logo"_s).font(13).frame(Frame().width(92).alignment(ui::Alignment::leading));
            text(form.logo.empty() ? "None"_s : "Chosen"_s).font(13).foreground(secondaryText());
            button("Choose\u2026"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                       std::optional<rt::Str> path =
                           ui::ui_file_dialog(0, "Choose the logo for the reports"_s, rt::Str(),
                                              rt::List<rt::Str>{"png"_s, "jpg"_s, "jpeg"_s});
                       if (path) (void)useLogoFile(a, *path);
                   }));
            if (!form.logo.empty())
                button("Remove"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                           a().reportBrandingForm.logo = rt::Str();
                           saveReportBranding(a);
                           applyBrandingToSheets(a);
                       }));
        });
        hstack(8, ui::StackAlignment::center, [&] {
            spacer();
            button("Save"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                       saveReportBranding(a);
                       applyBrandingToSheets(a);
                   })).disabled(unchanged);
        });
    }).padding(20);
}

} // namespace zed::shell
