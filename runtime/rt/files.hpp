// Files, folders and paths, and the per-thread last error of the library.
//
// What the user's machine can make fail (a missing file, a full disk, bytes that are not text) is an
// ordinary failure: the entry returns null or false and leaves a sentence in the calling thread's
// last error ("can't read site.json: there's no such file or folder"). The C++ forms return that
// sentence in an rt::Result as well.
//
//     rt::Result<rt::Str> text = rt::fileReadText(path);
//     if (!text) showMessage(text.error());
//     if (!rt::fileWriteText(path, json)) ...        // replaces the file only once all of it is written
//     rt::Str settings = rt::pathJoin(rt::appDataDir("Zedarez"_s), "settings.json"_s);
//
// A file that replaces another is written to a temporary file beside it and renamed over it, so a
// failed write leaves the last good copy in place. Whole-file reads refuse files above a size limit
// instead of running out of memory.
#pragma once

#include "rt/bytes.hpp"
#include "rt/error.hpp"
#include "rt/list.hpp"
#include "rt/str.hpp"

#include <optional>

extern "C" {

// ---- last error (per thread) ----
rt::StringObject* rt_last_error(void);
void rt_clear_last_error(void);
// Takes over the reference to `text`.
void rt_set_last_error(rt::StringObject* text);
// "can't <verb> <path>: <reason>" for an errno value, or one of the codes below.
void rt_set_io_error(const char* verb, const rt::StringObject* path, int64_t error);
inline constexpr int64_t rt_io_error_not_text = -1;  // ": it isn't text (UTF-8)"
inline constexpr int64_t rt_io_error_too_large = -2; // ": it's larger than the limit of N bytes"

// The largest file that the whole-file reads take unless the caller gives its own limit.
inline constexpr int64_t rt_file_read_default_limit = int64_t(1) << 31;

// ---- files ----
rt::StringObject* rt_file_read_text(const rt::StringObject* path);
rt::StringObject* rt_file_read_text_limited(const rt::StringObject* path, int64_t limit);
// `count` INT64_MAX means to the end of the file (up to the default limit).
rt::StringObject* rt_file_read_bytes(const rt::StringObject* path, int64_t start, int64_t count);
rt::StringObject* rt_file_read_bytes_limited(const rt::StringObject* path, int64_t start, int64_t count,
                                             int64_t limit);
bool rt_file_write_text(const rt::StringObject* path, const rt::StringObject* text);
bool rt_file_write_bytes(const rt::StringObject* path, const rt::StringObject* bytes);
bool rt_file_delete(const rt::StringObject* path);
bool rt_file_copy(const rt::StringObject* from, const rt::StringObject* to);
bool rt_dir_create(const rt::StringObject* path);
bool rt_file_exists(const rt::StringObject* path);
bool rt_file_size(const rt::StringObject* path, int64_t* out);
bool rt_file_modified(const rt::StringObject* path, double* out);
rt::ListObject* rt_dir_list(const rt::StringObject* path);

// ---- paths (text only; nothing touches the file system) ----
rt::StringObject* rt_path_join(const rt::StringObject* a, const rt::StringObject* b);
rt::StringObject* rt_path_file_name(const rt::StringObject* path);
rt::StringObject* rt_path_directory(const rt::StringObject* path);
rt::StringObject* rt_path_extension(const rt::StringObject* path);

// ---- special folders ----
rt::StringObject* rt_current_dir(void);
rt::StringObject* rt_home_dir(void);
rt::StringObject* rt_temp_dir(void);
rt::StringObject* rt_app_data_dir(const rt::StringObject* name);

} // extern "C"

namespace rt {

inline Str lastError() {
    return Str::adopt(rt_last_error());
}
inline void clearLastError() {
    rt_clear_last_error();
}

Result<Str> fileReadText(const Str& path, int64_t limit = rt_file_read_default_limit);
// At most `count` bytes from byte offset `start`; the whole file with fileReadAll.
Result<Bytes> fileReadBytes(const Str& path, int64_t start, int64_t count);
Result<Bytes> fileReadAll(const Str& path, int64_t limit = rt_file_read_default_limit);
Result<void> fileWriteText(const Str& path, const Str& text);
Result<void> fileWriteBytes(const Str& path, const Bytes& bytes);
Result<void> fileDelete(const Str& path);
Result<void> fileCopy(const Str& from, const Str& to);
Result<void> dirCreate(const Str& path);

inline bool fileExists(const Str& path) {
    return rt_file_exists(path.raw());
}
inline std::optional<int64_t> fileSize(const Str& path) {
    int64_t v = 0;
    if (!rt_file_size(path.raw(), &v)) return std::nullopt;
    return v;
}
inline std::optional<double> fileModified(const Str& path) {
    double v = 0;
    if (!rt_file_modified(path.raw(), &v)) return std::nullopt;
    return v;
}
// The names in the folder, sorted bytewise; nullopt when it can't be opened.
inline std::optional<List<Str>> dirList(const Str& path) {
    ListObject* l = rt_dir_list(path.raw());
    if (!l) return std::nullopt;
    return List<Str>::adopt(l);
}

inline Str pathJoin(const Str& a, const Str& b) {
    return Str::adopt(rt_path_join(a.raw(), b.raw()));
}
inline Str pathFileName(const Str& path) {
    return Str::adopt(rt_path_file_name(path.raw()));
}
inline Str pathDirectory(const Str& path) {
    return Str::adopt(rt_path_directory(path.raw()));
}
inline Str pathExtension(const Str& path) {
    return Str::adopt(rt_path_extension(path.raw()));
}

inline Str currentDir() {
    return Str::adopt(rt_current_dir());
}
inline Str homeDir() {
    return Str::adopt(rt_home_dir());
}
inline Str tempDir() {
    return Str::adopt(rt_temp_dir());
}
// The per-user data folder of an application, created when missing.
inline Str appDataDir(const Str& name) {
    return Str::adopt(rt_app_data_dir(name.raw()));
}

} // namespace rt
