// The script driver: splitting a script into commands, the command loop, the commands that act on
// windows, menus, files and the appearance, the waits on the virtual clock, and the printed output.
#include "ui/host/script.hpp"
#include "ui/input/completion_popup.hpp"
#include "ui/host/host_menus.hpp"

#include "rt/dates.hpp"
#include "rt/env.hpp"
#include "rt/files.hpp"
#include "ui/host/describe.hpp"
#include "ui/host/dialogs.hpp"
#include "ui/paint/paint.hpp"
#include "ui/paint/picture.hpp"
#include "ui/paint/render.hpp"
#include "ui/host/services.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/context.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <thread>

namespace ui {

namespace {

constinit WindowFrameComposer gComposer = nullptr;

using Failure = std::optional<std::string>;
constexpr std::nullopt_t kDone = std::nullopt;

using RealClock = std::chrono::steady_clock;


std::deque<ScriptAnswer>& answers() {
    if (!ui_context().scriptAnswers) ui_context().scriptAnswers = new std::deque<ScriptAnswer>();
    return *ui_context().scriptAnswers;
}

// Leading and trailing white space in the Unicode sense.
std::string_view trimUnicode(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t n = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < n) {
        int32_t i = start;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = i;
    }
    int32_t end = n;
    while (end > start) {
        int32_t i = end;
        UChar32 c;
        U8_PREV(s, start, i, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = i;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

std::vector<std::string_view> whiteSpacePieces(std::string_view text) {
    std::vector<std::string_view> out;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t n = static_cast<int32_t>(text.size());
    int32_t i = 0, pieceStart = -1;
    while (i < n) {
        int32_t at = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        bool space = c >= 0 && u_isUWhiteSpace(c);
        if (space) {
            if (pieceStart >= 0)
                out.push_back(
                    text.substr(static_cast<size_t>(pieceStart), static_cast<size_t>(at - pieceStart)));
            pieceStart = -1;
        } else if (pieceStart < 0) {
            pieceStart = at;
        }
    }
    if (pieceStart >= 0) out.push_back(text.substr(static_cast<size_t>(pieceStart)));
    return out;
}

std::optional<double> readNumber(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    std::string_view body = piece;
    if (body.front() == '+') {
        body.remove_prefix(1);
        if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
    }
    double value = 0;
    auto [end, error] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return value;
}

// An unsigned decimal count with an optional "+"; none for anything else or an overflow.
std::optional<uint64_t> readCount(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void print(std::string_view text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void refresh(AppHost& host) {
    host.needsRebuild = true;
    ui_rebuild(host);
}

void nap() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void setClock(double value) {
    // The clock never runs backwards, whatever a timer's deadline says.
    ui_clock_set_virtual(std::max(value, ui_app_time()));
}

// Drains background results until none is outstanding or the real deadline passes.
void awaitBackground(AppHost& host, RealClock::time_point deadline) {
    while (ui_background_pending() && RealClock::now() < deadline) {
        if (ui_drain_completions())
            refresh(host);
        else
            nap();
    }
}

std::vector<rt::Str> menuPath(std::string_view text) {
    std::vector<rt::Str> out;
    for (std::string_view piece : ui_script_quoted(text))
        out.emplace_back(piece);
    return out;
}

// ---- time ----

void waitCommand(AppHost& host, std::string_view arguments) {
    RealClock::time_point deadline = RealClock::now() + std::chrono::seconds(60);
    awaitBackground(host, deadline);
    std::optional<double> read = readNumber(trimUnicode(arguments));
    // A time that is not a finite amount, or that lies in the past, lets no time pass: the clock
    // neither runs backwards nor fires repeating timers without end.
    double s = read && std::isfinite(*read) && *read > 0 ? *read : 0;
    if (ui_http_pending()) {
        RealClock::time_point until = RealClock::now() + std::chrono::duration_cast<RealClock::duration>(
                                                             std::chrono::duration<double>(std::max(s, 0.5)));
        while (RealClock::now() < until) {
            if (ui_drain_completions())
                refresh(host);
            else
                nap();
        }
    }
    double target = ui_app_time() + s;
    // The clock jumps from deadline to deadline. A steady repeating timer (a clock ticking every
    // second through `wait 20000`) would otherwise rebuild the window at every tick and make virtual
    // time cost real time; so after the first firing the window is rebuilt only when a firing
    // changed the set of timers (a one-shot ended, a timer was armed or cancelled), when background
    // work delivered results, and once at the end of the wait.
    bool firstFiring = true;
    bool stale = false;
    for (;;) {
        std::optional<double> due = ui_timers_earliest_due();
        if (!due || *due > target) break;
        setClock(*due);
        size_t before = ui_timer_count();
        if (ui_timers_fire()) {
            if (firstFiring || ui_timer_count() != before) {
                refresh(host);
                stale = false;
            } else {
                host.needsRebuild = true;
                stale = true;
            }
            firstFiring = false;
        }
        if (ui_background_pending()) {
            if (stale) refresh(host);
            stale = false;
            awaitBackground(host, deadline);
        }
    }
    if (stale) refresh(host);
    setClock(target);
    if (auto hook = ui_script_input().tooltipUpdate) hook(host);
}

Failure waitForCommand(AppHost& host, std::string_view arguments) {
    std::string label = ui_script_unquote(arguments);
    RealClock::time_point start = RealClock::now();
    double t0 = ui_app_time();
    auto found = [&] {
        ui_rebuild(host);
        return ui_find_label_point(host, label).has_value();
    };
    if (found()) return kDone;
    for (;;) {
        if (RealClock::now() - start > std::chrono::seconds(60)) return "`" + label + "` never appeared";
        bool drained = ui_drain_completions();
        bool fired = ui_timers_fire();
        if (drained || fired) {
            host.needsRebuild = true;
            if (found()) return kDone;
            continue;
        }
        if (ui_background_pending() || ui_http_pending() || ui_process_registered()) {
            nap();
        } else if (std::optional<double> due = ui_timers_earliest_due(); !due) {
            nap();
        } else {
            if (*due > t0 + 3600) return "`" + label + "` never appeared (in an hour of the app's time)";
            setClock(*due);
        }
        if (found()) return kDone;
    }
}

// ---- output ----

void dumpCommand(AppHost& host, bool withFrames) {
    ui_rebuild(host);
    bool mainActive = host.view.key == 0;
    if (mainActive && !host.menuBar.empty()) {
        std::string line = host.menuBarNative ? "MenuBar (native) " : "MenuBar (drawn) ";
        for (size_t i = 0; i < host.menuBar.size(); ++i) {
            if (i) line += " ";
            if (host.menuBar[i].kind != MenuEntry::Kind::Divider) line += host.menuBar[i].title.view();
        }
        print(line + "\n");
    }
    if (host.view.hasTree) {
        std::string text;
        ui_describe_tree(host.view.window.tree.root, 0, text, withFrames, host.view);
        if (mainActive && host.mainWindowHidden) {
            size_t at = text.find("Root");
            if (at != std::string::npos) text.insert(at + 4, " (hidden)");
        }
        print(text);
    }
    if (std::string menu = ui_open_menu_text(host); !menu.empty()) print(menu);
    if (mainActive) {
        std::string lines;
        for (const DeclaredWindow& w : ui_declared_windows(host))
            lines += "Window " + std::string(w.title.view()) + " " + ui_fixed(w.width, 0) + "x" +
                     ui_fixed(w.height, 0) + "\n";
        print(lines);
    }
    if (host.view.tooltip.shown) print("Tooltip " + std::string(host.view.tooltip.text.view()) + "\n");
    ui_toast_update(host);
    if (host.view.toast) print("Notice " + std::string(host.view.toast->text.view()) + "\n");
    if (std::string completions = ui_completions_text(host); !completions.empty()) print(completions);
}

Failure layoutCommand(AppHost& host, std::string_view arguments) {
    ui_rebuild(host);
    std::vector<std::string> lines;
    if (host.view.hasTree)
        lines = ui_dump_layout(host.view.window.tree.root,
                               Rect{0, 0, host.view.window.clientWidth, host.view.window.clientHeight});
    std::string text = "[\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += ",\n";
        text += lines[i];
    }
    text += "\n]\n";
    rt::Str path(arguments);
    rt::Result<void> written = rt::fileWriteText(path, rt::Str(text));
    if (written) return kDone;
    std::string error(written.error().view());
    std::string prefix = "can't write " + std::string(arguments) + ": ";
    std::string reason = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
    return "can't write `" + std::string(arguments) + "`: " + reason;
}

constexpr uint32_t kSnapshotMaxSide = 16384;
constexpr uint64_t kSnapshotMaxPixels = uint64_t(1) << 26;

Failure snapshotCommand(AppHost& host, std::string_view arguments) {
    Failure failed = "can't write `" + std::string(arguments) + "`";
    if (!gComposer) return failed;
    std::optional<rt::List<CanvasCommand>> commands = gComposer(host, 2.0);
    if (!commands) return failed;
    auto pixels = [](double logical) {
        double v = std::clamp(2.0 * logical, 0.0, 4294967295.0);
        return static_cast<uint32_t>(std::isnan(v) ? 0 : v);
    };
    uint32_t w = pixels(host.view.window.clientWidth), h = pixels(host.view.window.clientHeight);
    // The picture is rendered whole in memory; a window sized far beyond any screen would ask for
    // gigabytes, so it is refused with the reason instead.
    if (w > kSnapshotMaxSide || h > kSnapshotMaxSide || uint64_t(w) * h > kSnapshotMaxPixels)
        return *failed + ": a picture of " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels is larger than a snapshot may be (" + std::to_string(kSnapshotMaxSide) +
               " pixels a side, " + std::to_string(kSnapshotMaxPixels) + " in all)";
    rt::Bytes rgba = ui_render_to_rgba(*commands, w, h, ui_window_background());
    if (rgba.size() < static_cast<int64_t>(w) * h * 4 || w == 0 || h == 0) return failed;
    if (!ui_image_encode(arguments, w, h, rgba)) return failed;
    return kDone;
}

// ---- windows, menus, files ----

Failure closeCommand(AppHost& host, std::string_view arguments) {
    if (arguments == "window") {
        ui_window_close_request(host);
        return kDone;
    }
    std::string title = ui_script_unquote(arguments);
    if (host.view.hasTree) {
        if (std::optional<ScriptPoint> p = ui_find_closable_tab(host.view.window.tree.root, title)) {
            if (auto down = ui_script_input().pointerDown) down(host, p->x, p->y);
            return kDone;
        }
    }
    return "no closable tab `" + std::string(arguments) + "`";
}

Failure windowCommand(AppHost& host, std::string_view arguments) {
    if (arguments == "main") {
        ui_window_switch(host, 0);
        return kDone;
    }
    std::string title = ui_script_unquote(arguments);
    for (const DeclaredWindow& w : ui_declared_windows(host))
        if (w.title.view() == title) {
            if (ui_window_switch(host, w.key)) return kDone;
            break;
        }
    return "no open window `" + title + "`";
}

Failure trayCommand(AppHost& host, std::string_view arguments) {
    if (!host.tray) return std::string("the app has no `.trayIcon`");
    std::vector<rt::Str> path = menuPath(arguments);
    TrayDeclaration tray = *host.tray;
    if (!path.empty()) {
        rt::Result<void> chosen = ui_menu_choose(host, tray.menu, path);
        if (!chosen) return std::string(chosen.error().view());
        return kDone;
    }
    std::string text =
        "Tray " + std::string(tray.iconName.view()) + " " + std::string(tray.tooltip.view()) + "\n";
    ui_menu_text(tray.menu, 0, text);
    print(text);
    return kDone;
}

} // namespace

uint32_t ScriptDriver::modifiers() const {
    return (shift ? 1u : 0u) | (alt ? 1u << 8 : 0u) | (command ? 1u << 16 : 0u) | (control ? 1u << 24 : 0u);
}

void ui_set_window_frame_composer(WindowFrameComposer composer) {
    gComposer = composer;
}

WindowFrameComposer ui_window_frame_composer() {
    return gComposer;
}

void ui_script_answer_push(ScriptAnswer answer) {
    answers().push_back(std::move(answer));
}

std::optional<ScriptAnswer> ui_script_answer_take() {
    if (!ui_context().scriptAnswers || ui_context().scriptAnswers->empty()) return std::nullopt;
    ScriptAnswer a = std::move(ui_context().scriptAnswers->front());
    ui_context().scriptAnswers->pop_front();
    return a;
}

// ---- splitting and arguments ----

std::vector<ScriptStep> ui_script_split(std::string_view script) {
    std::vector<ScriptStep> out;
    size_t start = 0;
    for (size_t i = 0; i <= script.size(); ++i) {
        if (i < script.size() && script[i] != ';' && script[i] != '\n') continue;
        std::string_view piece = trimUnicode(script.substr(start, i - start));
        start = i + 1;
        if (piece.empty()) continue;
        constexpr std::string_view kRepeat = "repeat ";
        if (piece.size() >= kRepeat.size() && piece.substr(0, kRepeat.size()) == kRepeat) {
            std::string_view rest = piece.substr(kRepeat.size());
            size_t blank = rest.find(' ');
            if (blank != std::string_view::npos) {
                uint64_t count = readCount(rest.substr(0, blank)).value_or(1);
                if (count > 0) out.push_back(ScriptStep{std::string(rest.substr(blank + 1)), count});
                continue;
            }
        }
        out.push_back(ScriptStep{std::string(piece), 1});
    }
    return out;
}

std::vector<double> ui_script_numbers(std::string_view text) {
    std::vector<double> out;
    for (std::string_view piece : whiteSpacePieces(text))
        if (std::optional<double> v = readNumber(piece)) out.push_back(*v);
    return out;
}

std::optional<ScriptPoint> ui_script_point(AppHost& host, std::string_view text) {
    if (!text.empty() && text.front() == '"') {
        size_t close = text.find('"', 1);
        std::string_view label = close == std::string_view::npos ? text.substr(1) : text.substr(1, close - 1);
        return ui_find_label_point(host, label);
    }
    std::vector<double> n = ui_script_numbers(text);
    if (n.size() < 2) return std::nullopt;
    return ScriptPoint{n[0], n[1]};
}

std::vector<std::string_view> ui_script_quoted(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    for (;;) {
        size_t open = text.find('"', i);
        if (open == std::string_view::npos) break;
        size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos) break;
        out.emplace_back(text.substr(open + 1, close - open - 1));
        i = close + 1;
    }
    return out;
}

std::string ui_script_unquote(std::string_view text) {
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return std::string(text);
}

// ---- the commands ----

std::optional<std::string> ui_script_command(AppHost& host, ScriptDriver& driver, std::string_view command) {
    size_t blank = command.find(' ');
    std::string_view word = blank == std::string_view::npos ? command : command.substr(0, blank);
    std::string_view arguments =
        blank == std::string_view::npos ? std::string_view() : trimUnicode(command.substr(blank + 1));

    if (word == "dump" || word == "tree") {
        dumpCommand(host, word == "dump");
        return kDone;
    }
    if (word == "wait") {
        waitCommand(host, arguments);
        return kDone;
    }
    if (word == "waitfor") return waitForCommand(host, arguments);
    if (word == "close") return closeCommand(host, arguments);
    if (word == "quit") {
        ui_app_quit(host);
        return kDone;
    }
    if (word == "window") return windowCommand(host, arguments);
    if (word == "size") {
        std::vector<double> n = ui_script_numbers(arguments);
        if (n.size() == 2) {
            // A size that is not a finite amount of 0 or more would reach the layout and every file
            // written from it (inf and nan in the layout file); it is the script's mistake.
            if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || n[0] < 0 || n[1] < 0)
                return "a window size is two finite numbers of 0 or more (`" + std::string(command) + "`)";
            host.view.window.clientWidth = n[0];
            host.view.window.clientHeight = n[1];
        }
        return kDone;
    }
    if (word == "menu") {
        rt::Result<void> chosen = ui_menu_bar_choose(host, menuPath(arguments));
        if (!chosen) return std::string(chosen.error().view());
        return kDone;
    }
    if (word == "menubar") {
        // The open menu is known by its place in the bar, and the native bar has other entries:
        // left open, a different menu would show.
        const ScriptInput& input = ui_script_input();
        if (input.menuOpen && input.menuOpen(host) && input.menuClose) input.menuClose(host);
        host.menuBarNative = arguments == "native";
        host.needsRebuild = true;
        return kDone;
    }
    if (word == "tray") return trayCommand(host, arguments);
    if (word == "open") {
        host.openFileQueue.emplace_back(ui_script_unquote(arguments));
        if (!ui_open_files_deliver(host))
            return "no view with `.onOpenFile` for `" + std::string(command) + "`";
        return kDone;
    }
    if (word == "drop") {
        std::string path = ui_script_unquote(arguments);
        auto dropped = ui_script_input().fileDropped;
        if (!dropped || !dropped(host, path))
            return "no view with `.onDrop` for `" + std::string(command) + "`";
        return kDone;
    }
    if (word == "answer") {
        if (arguments == "cancel")
            ui_script_answer_push(ScriptAnswer{true, rt::Str()});
        else
            ui_script_answer_push(ScriptAnswer{false, rt::Str(ui_script_unquote(arguments))});
        return kDone;
    }
    if (word == "appearance") {
        bool dark = arguments == "dark";
        if (dark != svc::ui_is_dark()) {
            svc::ui_set_dark(dark);
            host.needsRebuild = true;
        }
        return kDone;
    }
    if (word == "animations") {
        host.view.animationsOn = arguments == "on";
        return kDone;
    }
    if (word == "menus") {
        std::string text;
        ui_menu_text(host.menuBar, 0, text);
        print(text);
        return kDone;
    }
    if (word == "accessibility") {
        ui_rebuild(host);
        std::string text;
        ui_describe_accessibility(ui_access_records(host.view, ""), kAccessRootId, 0, text);
        print(text);
        return kDone;
    }
    if (word == "layout") return layoutCommand(host, arguments);
    if (word == "snapshot") return snapshotCommand(host, arguments);
    if (word == "reload") return kDone;

    bool known = false;
    Failure failed = ui_script_pointer_command(host, driver, word, arguments, command, known);
    if (known) return failed;
    return "unknown command `" + std::string(word) + "`";
}

int ui_script_run(AppHost& host, const rt::Str& script) {
    // Time is virtual from here on; the application's current time starts at the real time of day.
    double startOfDay =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    rt_set_clock_override(startOfDay > 0 ? startOfDay : 1, 0);
    ui_clock_set_virtual(0);
    ScriptDriver driver;
    driver.commands = ui_script_split(script.view());
    auto fail = [](const std::string& message) {
        std::fflush(stdout);
        std::string line = "script: " + message + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return 2;
    };
    // A repetition beyond the bound would keep the run busy for hours; it is refused before
    // anything runs, so that a mistyped count leaves nothing half done.
    for (const ScriptStep& step : driver.commands)
        if (step.count > kScriptMaxRepeat)
            return fail("`repeat " + std::to_string(step.count) + "` runs its command more than " +
                        std::to_string(kScriptMaxRepeat) + " times");
    for (driver.next = 0; driver.next < driver.commands.size(); ++driver.next) {
        const std::string command = driver.commands[driver.next].command;
        for (uint64_t k = 0; k < driver.commands[driver.next].count; ++k) {
            ui_rebuild(host);
            if (host.quitRequested) return 0;
            if (std::optional<std::string> failed = ui_script_command(host, driver, command)) return fail(*failed);
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace ui

extern "C" {

// The native dialogs under a script take their answers from the queue that `answer` fills.
int64_t ui_script_next_answer(rt::StringObject** text) {
    if (text) *text = nullptr;
    std::optional<ui::ScriptAnswer> a = ui::ui_script_answer_take();
    if (!a) return 0;
    if (a->cancel) return 1;
    if (text) *text = rt::Str(a->text).release();
    return 2;
}

} // extern "C"
