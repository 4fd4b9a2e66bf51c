// What the program does once when its main window first shows: where its data folder is, the user's
// appearance choice and settings, the update checker's remembered state, the report branding, the
// welcome line, its own executable's path and the one-second housekeeping timer. Also the handler of
// files dropped on the window.
//
//     int appearance = shell::appearanceFromSettings(R"({"appearance": "dark"})"_s);   // 2
//     shell::startUp(access);                     // the first frame's appear handler
//
// Start-up files are read leniently: a missing, unreadable or malformed file leaves the defaults.
#pragma once

#include "shell/app_state.hpp"

#include <optional>

namespace zed::shell {

// DORERIR_DATA when set (an empty value gives the empty folder: files then sit in the working
// directory), else the per-user folder named by the application identifier.
rt::Str dataFolder();
rt::Str dataFilePath(const rt::Str& folder, const rt::Str& name);

// 1 light, 2 dark, 0 follow the system: from settings.json's "appearance" ("light" or "dark" exactly).
int appearanceFromSettings(const rt::Str& text);
uint32_t readAppearance();

// Reads the keys of settings.json that the frame uses into `settings`; false when the text is not a
// JSON object (the caller keeps its defaults). A key of the wrong kind keeps its default.
bool readSettings(const rt::Str& text, UserSettings& settings);
// settings.json with the frame's keys replaced and every other key kept as it was.
rt::Str mergeSettingsText(const rt::Str& previous, const UserSettings& settings);
// Writes settings.json when the settings changed since they were last read or written.
void writeSettings(AppStateAccessor access);

// report.json read leniently: nullopt when it is not an object or a key is not a string.
std::optional<ReportBranding> readReportBranding(const rt::Str& text);

// The running program's own path, read from the kernel's link for this process; empty when it can't
// be read.
rt::Str ownExecutablePath();

// "Zedarez 0.2.1. Start a new project ..." with the identity's version.
rt::Str welcomeLine();

// The work of the first frame; runs once.
void startUp(AppStateAccessor access);
// The body of the one-second housekeeping timer.
void autosaveTick(AppStateAccessor access);
// A file dropped on the window.
void dropFile(AppStateAccessor access, const rt::Str& path);
// A path the host is asked to open (program arguments, the desktop).
void openFile(AppStateAccessor access, const rt::Str& path);

} // namespace zed::shell
