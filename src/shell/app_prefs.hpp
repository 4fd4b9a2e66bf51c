// The user settings file (settings.json in the data folder): the appearance, read once before the
// window opens, and the drafting aids shared by every open document.
//
//     int32_t code = shell::readAppearanceSetting();                 // 0 system, 1 light, 2 dark
//     shell::setDraftingSettings(binding, changed);           // every document takes the new aids
//     rt::Result<shell::UserSettings> s = shell::readUserSettings();
#pragma once

#include "rt/json.hpp"
#include "shell/app_state.hpp"

namespace zed::shell {

// DORERIR_DATA when set (unchanged, even empty), else the per-user data folder named after the
// application identifier, created when missing.
rt::Str userDataFolder();
rt::Str settingsPath();

// The appearance code for the window loop; every failure gives 0 (follow the system).
int32_t readAppearanceSetting();
int32_t appearanceFromText(const rt::Str& text);

// Makes the record the one in force: the user settings and every open document's copy; each
// document's viewRevision rises by one.
void setDraftingSettings(AppStateBinding binding, const cmd::DraftingSettings& settings);

// The object "settings" of the file, and back. A key present with the wrong kind fails the read.
rt::Result<cmd::DraftingSettings> draftingFromJson(rt::JsonRef object);
rt::JsonValue draftingToJson(const cmd::DraftingSettings& settings);

// The whole file. A file that is missing gives the defaults; a damaged one (not JSON, or a known key
// of the wrong kind) gives the message, and the caller keeps the defaults without touching the file.
rt::Result<UserSettings> settingsFromText(const rt::Str& text);
rt::Result<UserSettings> readUserSettings();
// The file's text for the settings, keeping members of the old text that this program does not know.
rt::Str settingsText(const UserSettings& settings, const rt::Str& oldText);
// Writes the file when its text differs from `lastWritten` (updated on success). A file that cannot
// be read as settings is left alone: it is kept beside as settings.json.damaged before a new one is
// written, so the user's text is never lost.
bool writeUserSettings(const UserSettings& settings, rt::Str& lastWritten);

} // namespace zed::shell
