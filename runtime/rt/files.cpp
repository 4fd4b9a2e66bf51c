// Files, folders, paths and special folders, and the per-thread last error.
//
// Failures the user's machine can cause report through the result and a sentence in the calling
// thread's last error; nothing here ends the process except running out of memory.
#include "rt/files.hpp"

#include "rt/string.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using rt::ListObject;
using rt::ObjectHeader;
using rt::StringObject;

namespace {

// ---- last error ----

struct LastErrorSlot {
    StringObject* text = nullptr;
    ~LastErrorSlot() { rt_release(reinterpret_cast<ObjectHeader*>(text)); }
};

LastErrorSlot& lastErrorSlot() {
    thread_local LastErrorSlot slot;
    return slot;
}

std::string_view viewOf(const StringObject* s) {
    return s ? std::string_view(s->bytes(), static_cast<size_t>(s->length)) : std::string_view();
}

StringObject* newString(std::string_view text) {
    return rt_string_from_bytes(text.data(), static_cast<int64_t>(text.size()));
}

void setLastError(std::string_view text) {
    rt_set_last_error(newString(text));
}

std::string reasonFor(int64_t error) {
    switch (error) {
    case rt_io_error_not_text:
        return ": it isn't text (UTF-8)";
    case ENOENT:
        return ": there's no such file or folder";
    case EACCES:
    case EPERM:
        return ": no permission";
    case EEXIST:
        return ": it already exists";
    case ENOTDIR:
        return ": part of the path isn't a folder";
    case EISDIR:
        return ": it's a folder";
    case ENOSPC:
    case EDQUOT:
        return ": the disk is full";
    default:
        break;
    }
    char buffer[256];
    const char* text = strerror_r(static_cast<int>(error), buffer, sizeof buffer);
    return std::string(": ") + text + " (os error " + std::to_string(error) + ")";
}

void ioError(const char* verb, const StringObject* path, int error) {
    rt_set_io_error(verb, path, error);
}

void tooLarge(const char* verb, const StringObject* path, int64_t limit) {
    std::string message = std::string("can't ") + verb + " ";
    message += viewOf(path);
    message += ": it's larger than the limit of " + std::to_string(limit) + " bytes";
    setLastError(message);
}

// ---- paths as the operating system takes them ----

// The path as a zero-terminated text; false when it holds a zero byte, which no file name can.
bool osPath(const StringObject* path, std::string& out) {
    std::string_view v = viewOf(path);
    if (v.find('\0') != std::string_view::npos) return false;
    out.assign(v);
    return true;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// ---- reading ----

class ReadBuffer {
public:
    ~ReadBuffer() { rt_free(block_); }
    bool reserve(int64_t capacity) {
        if (capacity <= capacity_) return true;
        block_ = static_cast<StringObject*>(rt_realloc(block_, sizeof(StringObject) + uint64_t(capacity)));
        capacity_ = capacity;
        return true;
    }
    char* data() { return block_->bytes(); }
    int64_t capacity() const { return capacity_; }
    // The exact-size buffer object; the ReadBuffer gives it up.
    StringObject* finish(int64_t length) {
        return rt::text::finishPlain(std::exchange(block_, nullptr), length);
    }

private:
    StringObject* block_ = nullptr;
    int64_t capacity_ = -1;
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

// Reads up to `want` bytes at the current position; returns the number read or -1 with errno set.
int64_t readFully(int fd, char* into, int64_t want) {
    int64_t got = 0;
    while (got < want) {
        ssize_t n = ::read(fd, into + got, static_cast<size_t>(std::min<int64_t>(want - got, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

// Opens a file (not a folder) for reading and describes it in `st`: the descriptor, or -1 with the
// last error set.
int openForReading(const StringObject* path, struct stat& st) {
    std::string p;
    if (!osPath(path, p)) {
        ioError("read", path, EINVAL);
        return -1;
    }
    Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        ioError("read", path, errno);
        return -1;
    }
    if (::fstat(fd.get(), &st) != 0) {
        ioError("read", path, errno);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        ioError("read", path, EISDIR);
        return -1;
    }
    return fd.release();
}

// The whole file, refusing more than `limit` bytes. Null with the last error set on failure.
StringObject* readWhole(const StringObject* path, int64_t limit) {
    limit = std::min<int64_t>(limit, int64_t(1) << 62);
    struct stat st;
    Fd fd(openForReading(path, st));
    if (fd.get() < 0) return nullptr;
    // The size is only a hint: special files report 0 and files may grow while they are read.
    int64_t hint = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    if (hint > limit) {
        tooLarge("read", path, limit);
        return nullptr;
    }
    ReadBuffer buffer;
    buffer.reserve(std::max<int64_t>(hint + 1, 4096));
    int64_t length = 0;
    for (;;) {
        int64_t room = buffer.capacity() - length;
        int64_t n = readFully(fd.get(), buffer.data() + length, room);
        if (n < 0) {
            ioError("read", path, errno);
            return nullptr;
        }
        length += n;
        if (length > limit) {
            tooLarge("read", path, limit);
            return nullptr;
        }
        if (n < room) break;
        int64_t grown = buffer.capacity() > limit / 2 ? limit + 1 : buffer.capacity() * 2;
        buffer.reserve(grown);
    }
    return buffer.finish(length);
}

StringObject* readRange(const StringObject* path, int64_t start, int64_t count, int64_t limit) {
    if (start < 0 || count < 0) {
        std::string message = "can't read ";
        message += viewOf(path);
        message += ": the start and the count can't be negative";
        setLastError(message);
        return nullptr;
    }
    if (start == 0 && count == INT64_MAX) return readWhole(path, limit);
    struct stat st;
    Fd fd(openForReading(path, st));
    if (fd.get() < 0) return nullptr;
    int64_t size = static_cast<int64_t>(st.st_size);
    int64_t available = start < size ? size - start : 0;
    int64_t n = std::min(available, count);
    if (n > limit) {
        tooLarge("read", path, limit);
        return nullptr;
    }
    ReadBuffer buffer;
    buffer.reserve(n);
    if (n == 0) return buffer.finish(0);
    if (::lseek(fd.get(), static_cast<off_t>(start), SEEK_SET) < 0) {
        ioError("read", path, errno);
        return nullptr;
    }
    int64_t got = readFully(fd.get(), buffer.data(), n);
    if (got < 0) {
        ioError("read", path, errno);
        return nullptr;
    }
    return buffer.finish(got);
}

// ---- writing ----

bool writeAll(int fd, const char* data, int64_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, static_cast<size_t>(std::min<int64_t>(length, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        length -= n;
    }
    return true;
}

std::atomic<uint64_t> gTempCounter{0};

// A fresh file beside `target` for the new content, created exclusively. Returns its descriptor.
int createTempBeside(const std::string& target, mode_t mode, std::string& tempPath) {
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.size() > 200) base.resize(200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t n = gTempCounter.fetch_add(1, std::memory_order_relaxed);
        tempPath = dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp";
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes the content into an open descriptor; false with errno set.
using ContentWriter = bool (*)(int fd, const void* context);

struct MemoryContent {
    const char* data;
    int64_t length;
};

bool writeMemory(int fd, const void* context) {
    const auto* c = static_cast<const MemoryContent*>(context);
    return writeAll(fd, c->data, c->length);
}

// Copies everything that is left in the source descriptor, in the kernel where it can.
bool copyFromFd(int fd, const void* context) {
    int source = *static_cast<const int*>(context);
    bool kernelCopy = true;
    for (;;) {
        if (kernelCopy) {
            ssize_t n = ::copy_file_range(source, nullptr, fd, nullptr, size_t(1) << 30, 0);
            if (n > 0) continue;
            if (n == 0) return true;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
                return false;
            kernelCopy = false;
        }
        char buffer[1 << 16];
        ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!writeAll(fd, buffer, n)) return false;
    }
}

// Writes straight into the file: for devices and pipes, and when no temporary file can be made.
bool writeInPlace(const std::string& target, ContentWriter write, const void* context, int& error) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0 || !write(fd.get(), context)) {
        error = errno;
        return false;
    }
    if (::close(fd.release()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// Replaces (or creates) `path` with the content. A regular file is replaced through a temporary
// file in the same folder and a rename, so a failure at any point leaves the old content intact.
bool replaceFile(const std::string& path, ContentWriter write, const void* context, int& error) {
    std::string target = path;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points to, not the link.
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved) return writeInPlace(path, write, context, error);
        target = resolved;
        std::free(resolved);
    }
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            error = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) return writeInPlace(target, write, context, error);
        if (::access(target.c_str(), W_OK) != 0) {
            error = errno;
            return false;
        }
    }
    std::string temp;
    int raw = createTempBeside(target, exists ? 0600 : 0666, temp);
    if (raw < 0) {
        int e = errno;
        // A writable file in a folder where nothing new may be created can still be written.
        if (exists && (e == EACCES || e == EPERM)) return writeInPlace(target, write, context, error);
        error = e;
        return false;
    }
    Fd fd(raw);
    bool ok = write(fd.get(), context);
    int e = errno;
    if (ok && exists) {
        // Keep the old file's owner and permissions; only a privileged process can always keep the owner.
        if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0) errno = 0;
        if (::fchmod(fd.get(), st.st_mode & 07777) != 0) errno = 0;
    }
    if (ok && ::fsync(fd.get()) != 0) {
        ok = false;
        e = errno;
    }
    if (::close(fd.release()) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = e;
        return false;
    }
    return true;
}

bool writeFile(const StringObject* path, const StringObject* content) {
    std::string p;
    if (!osPath(path, p)) {
        ioError("write", path, EINVAL);
        return false;
    }
    int error = 0;
    std::string_view v = viewOf(content);
    MemoryContent memory{v.data(), static_cast<int64_t>(v.size())};
    if (!replaceFile(p, writeMemory, &memory, error)) {
        ioError("write", path, error);
        return false;
    }
    return true;
}

// ---- folders ----

int makeDirs(const std::string& path) {
    if (path.empty()) return ENOENT;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : EEXIST;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (path[i - 1] == '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0777) == 0) continue;
        int e = errno;
        if (e == EEXIST) {
            if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            return i == path.size() || path.find_first_not_of('/', i) == std::string::npos ? EEXIST : ENOTDIR;
        }
        return e;
    }
    return 0;
}

std::string envUtf8(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return {};
    size_t n = std::strlen(v);
    if (!rt_utf8_valid(v, static_cast<int64_t>(n))) return {};
    return std::string(v, n);
}

StringObject* pathJoinText(std::string_view a, std::string_view b) {
    if (a.empty()) return newString(b);
    while (!a.empty() && isSeparator(a.back()))
        a.remove_suffix(1);
    while (!b.empty() && isSeparator(b.front()))
        b.remove_prefix(1);
    std::string out;
    out.reserve(a.size() + 1 + b.size());
    out.append(a);
    out += '/';
    out.append(b);
    return newString(out);
}

size_t lastSeparator(std::string_view p) {
    for (size_t i = p.size(); i > 0; --i)
        if (isSeparator(p[i - 1])) return i - 1;
    return std::string_view::npos;
}

} // namespace

extern "C" {

StringObject* rt_last_error(void) {
    StringObject* text = lastErrorSlot().text;
    std::string_view v = viewOf(text);
    return newString(v);
}

void rt_clear_last_error(void) {
    LastErrorSlot& slot = lastErrorSlot();
    rt_release(reinterpret_cast<ObjectHeader*>(slot.text));
    slot.text = nullptr;
}

void rt_set_last_error(StringObject* text) {
    LastErrorSlot& slot = lastErrorSlot();
    StringObject* old = slot.text;
    slot.text = text;
    rt_release(reinterpret_cast<ObjectHeader*>(old));
}

void rt_set_io_error(const char* verb, const StringObject* path, int64_t error) {
    std::string message = "can't ";
    message += verb;
    message += ' ';
    message += viewOf(path);
    message += reasonFor(error);
    setLastError(message);
}

StringObject* rt_file_read_text(const StringObject* path) {
    return rt_file_read_text_limited(path, rt_file_read_default_limit);
}

StringObject* rt_file_read_text_limited(const StringObject* path, int64_t limit) {
    StringObject* bytes = readWhole(path, limit < 0 ? 0 : limit);
    if (!bytes) return nullptr;
    if (!rt_utf8_valid(bytes->bytes(), bytes->length)) {
        rt_release(reinterpret_cast<ObjectHeader*>(bytes));
        ioError("read", path, rt_io_error_not_text);
        return nullptr;
    }
    return bytes;
}

StringObject* rt_file_read_bytes(const StringObject* path, int64_t start, int64_t count) {
    return readRange(path, start, count, rt_file_read_default_limit);
}

StringObject* rt_file_read_bytes_limited(const StringObject* path, int64_t start, int64_t count,
                                         int64_t limit) {
    return readRange(path, start, count, limit < 0 ? 0 : limit);
}

bool rt_file_write_text(const StringObject* path, const StringObject* text) {
    return writeFile(path, text);
}

bool rt_file_write_bytes(const StringObject* path, const StringObject* bytes) {
    return writeFile(path, bytes);
}

bool rt_file_delete(const StringObject* path) {
    std::string p;
    if (!osPath(path, p)) {
        ioError("delete", path, EINVAL);
        return false;
    }
    if (::unlink(p.c_str()) != 0) {
        ioError("delete", path, errno);
        return false;
    }
    return true;
}

bool rt_file_copy(const StringObject* from, const StringObject* to) {
    std::string src, dst;
    if (!osPath(from, src) || !osPath(to, dst)) {
        ioError("copy", from, EINVAL);
        return false;
    }
    Fd source(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (source.get() < 0 || ::fstat(source.get(), &st) != 0) {
        ioError("copy", from, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        ioError("copy", from, EISDIR);
        return false;
    }
    int error = 0;
    int sourceFd = source.get();
    if (!replaceFile(dst, copyFromFd, &sourceFd, error)) {
        ioError("copy", from, error);
        return false;
    }
    // The copy keeps the source's permission bits, as a file manager's copy does.
    ::chmod(dst.c_str(), st.st_mode & 07777);
    return true;
}

bool rt_dir_create(const StringObject* path) {
    std::string p;
    if (!osPath(path, p)) {
        ioError("create", path, EINVAL);
        return false;
    }
    int e = makeDirs(p);
    if (e != 0) {
        ioError("create", path, e);
        return false;
    }
    return true;
}

bool rt_file_exists(const StringObject* path) {
    std::string p;
    struct stat st;
    return osPath(path, p) && ::stat(p.c_str(), &st) == 0;
}

bool rt_file_size(const StringObject* path, int64_t* out) {
    std::string p;
    struct stat st;
    if (!osPath(path, p) || ::stat(p.c_str(), &st) != 0) return false;
    *out = static_cast<int64_t>(st.st_size);
    return true;
}

bool rt_file_modified(const StringObject* path, double* out) {
    std::string p;
    struct stat st;
    if (!osPath(path, p) || ::stat(p.c_str(), &st) != 0) return false;
    if (st.st_mtim.tv_sec < 0) return false;
    *out = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return true;
}

ListObject* rt_dir_list(const StringObject* path) {
    std::string p;
    if (!osPath(path, p)) return nullptr;
    DIR* dir = ::opendir(p.c_str());
    if (!dir) return nullptr;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (!rt_utf8_valid(name.data(), static_cast<int64_t>(name.size()))) continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end()); // std::string compares bytes as unsigned char
    ListObject* list = rt_list_new(&StringTypeInfo, static_cast<int64_t>(names.size()));
    for (const std::string& name : names) {
        StringObject* s = newString(name);
        rt_list_push(&list, &s);
    }
    return list;
}

StringObject* rt_path_join(const StringObject* a, const StringObject* b) {
    return pathJoinText(viewOf(a), viewOf(b));
}

StringObject* rt_path_file_name(const StringObject* path) {
    std::string_view p = viewOf(path);
    size_t i = lastSeparator(p);
    return newString(i == std::string_view::npos ? p : p.substr(i + 1));
}

StringObject* rt_path_directory(const StringObject* path) {
    std::string_view p = viewOf(path);
    size_t i = lastSeparator(p);
    if (i == std::string_view::npos) return newString({});
    // The folder of "/x" is the root itself, so that joining it with the name gives "/x" back.
    if (i == 0 && p[0] == '/') return newString("/");
    return newString(p.substr(0, i));
}

StringObject* rt_path_extension(const StringObject* path) {
    std::string_view p = viewOf(path);
    size_t i = lastSeparator(p);
    std::string_view name = i == std::string_view::npos ? p : p.substr(i + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return newString({});
    return newString(name.substr(dot + 1));
}

StringObject* rt_current_dir(void) {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            return rt_string_from_bytes_lossy(buffer.data(),
                                              static_cast<int64_t>(std::strlen(buffer.data())));
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) return newString({});
        buffer.resize(buffer.size() * 2);
    }
}

StringObject* rt_home_dir(void) {
    return newString(envUtf8("HOME"));
}

StringObject* rt_temp_dir(void) {
    const char* v = std::getenv("TMPDIR");
    std::string_view dir = v && *v ? std::string_view(v) : std::string_view("/tmp");
    while (dir.size() > 1 && isSeparator(dir.back()))
        dir.remove_suffix(1);
    return rt_string_from_bytes_lossy(dir.data(), static_cast<int64_t>(dir.size()));
}

StringObject* rt_app_data_dir(const StringObject* name) {
    // The per-user data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
    std::string base = envUtf8("XDG_DATA_HOME");
    if (base.empty() || base[0] != '/') {
        std::string home = envUtf8("HOME");
        base = home.empty() ? std::string() : home + (home.back() == '/' ? "" : "/") + ".local/share";
    }
    std::string_view n = viewOf(name);
    std::string result;
    if (!n.empty() && n[0] == '/')
        result = n;
    else if (base.empty())
        result = n;
    else
        result = base + (base.back() == '/' ? "" : "/") + std::string(n);
    if (result.find('\0') == std::string::npos) makeDirs(result);
    return newString(result);
}

} // extern "C"

namespace rt {

namespace {

template <class T> Result<T> resultOf(StringObject* object) {
    if (!object) return Result<T>::fail(lastError());
    return T::adopt(object);
}

Result<void> resultOf(bool ok) {
    if (!ok) return Result<void>::fail(lastError());
    return {};
}

} // namespace

Result<Str> fileReadText(const Str& path, int64_t limit) {
    return resultOf<Str>(rt_file_read_text_limited(path.raw(), limit));
}

Result<Bytes> fileReadBytes(const Str& path, int64_t start, int64_t count) {
    return resultOf<Bytes>(rt_file_read_bytes(path.raw(), start, count));
}

Result<Bytes> fileReadAll(const Str& path, int64_t limit) {
    return resultOf<Bytes>(rt_file_read_bytes_limited(path.raw(), 0, INT64_MAX, limit));
}

Result<void> fileWriteText(const Str& path, const Str& text) {
    return resultOf(rt_file_write_text(path.raw(), text.raw()));
}

Result<void> fileWriteBytes(const Str& path, const Bytes& bytes) {
    return resultOf(rt_file_write_bytes(path.raw(), bytes.raw()));
}

Result<void> fileDelete(const Str& path) {
    return resultOf(rt_file_delete(path.raw()));
}

Result<void> fileCopy(const Str& from, const Str& to) {
    return resultOf(rt_file_copy(from.raw(), to.raw()));
}

Result<void> dirCreate(const Str& path) {
    return resultOf(rt_dir_create(path.raw()));
}

} // namespace rt
