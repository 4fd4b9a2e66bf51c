// The report branding form: the firm, who prepared and who checked the work, and a logo, kept in
// report.json in the data folder, which the report and sheet producers read.
//
//     shell::brandingJson(st.reportBrandingForm);   // {"firm": ..., "preparedBy": ..., ...}
//     shell::saveReportBranding(access);
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

// report.json's text: the four strings in their order, two-space indentation.
rt::Str brandingJson(const ReportBranding& b);
// Writes the form's values to report.json; on success they become the saved values. Silent when
// there is no data folder or the write fails.
void saveReportBranding(AppStateAccessor access);
// Copies a chosen picture to "report-logo." and its lower-cased extension in the data folder and
// saves the form with it; false when nothing changed.
bool useLogoFile(AppStateAccessor access, const rt::Str& chosenPath);
// Brings the saved values to the current drawing's title blocks.
//
// Stand-in: sheets and their title blocks belong to a later part of the application; until then
// this only records what was applied.
void applyBrandingToSheets(AppStateAccessor access);

void brandingForm(AppStateAccessor access);

} // namespace zed::shell
