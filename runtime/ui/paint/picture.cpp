// Picture export: recording, offscreen rendering and the file written through a temporary file.
#include "ui/paint/picture.hpp"

#include "ui/paint/render.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <string>

namespace ui {

using namespace rt::literals;

namespace {

std::atomic<uint64_t> gTempCounter{0};

// A fresh file beside `path`, created exclusively so that nothing else is overwritten.
int openTemporary(const std::string& path, std::string& tempPath) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = dir + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
                   std::to_string(gTempCounter.fetch_add(1));
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

PictureKind ui_picture_kind(const rt::Str& path) {
    rt::Str lower = path.lowercased();
    return lower.hasSuffix(".jpg"_s) || lower.hasSuffix(".jpeg"_s) ? PictureKind::Jpeg : PictureKind::Png;
}

int64_t ui_picture_pixels(double points, double scale) {
    double px = std::round(points * scale);
    if (!(scale > 0) || !(px >= 1 && px <= 16384)) return 0;
    return static_cast<int64_t>(px);
}

bool ui_image_write(const rt::Str& path, double width, double height, double scale,
                    const DrawingClosure& closure) {
    int64_t wpx = ui_picture_pixels(width, scale), hpx = ui_picture_pixels(height, scale);
    if (wpx == 0 || hpx == 0) return false;
    CanvasRecording rec = ui_canvas_record(closure, width, height, false);
    rt::List<CanvasCommand> list;
    list.push(ui_picture_command(rec.commands, Affine2D::scale(scale, scale)));
    bool jpeg = ui_picture_kind(path) == PictureKind::Jpeg;
    std::optional<Rgba8> background;
    if (jpeg) background = Rgba8{255, 255, 255, 255};
    rt::Bytes pixels =
        ui_render_to_rgba(list, static_cast<uint32_t>(wpx), static_cast<uint32_t>(hpx), background);
    return ui_image_encode(path.view(), static_cast<uint32_t>(wpx), static_cast<uint32_t>(hpx), pixels);
}

bool ui_image_encode(std::string_view path, uint32_t width, uint32_t height, const rt::Bytes& pixels) {
    if (width == 0 || height == 0 || path.empty()) return false;
    uint64_t need = uint64_t(width) * 4 * height;
    if (static_cast<uint64_t>(pixels.size()) < need) return false;
    bool jpeg = ui_picture_kind(rt::Str::fromUtf8Lossy(path)) == PictureKind::Jpeg;

    std::string target(path);
    std::string temp;
    int fd = openTemporary(target, temp);
    if (fd < 0) return false;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    const auto* rgba = reinterpret_cast<const uint8_t*>(pixels.view().data());
    bool ok = jpeg ? ui_jpeg_write(file, width, height, rgba, 90) : ui_png_write(file, width, height, rgba);
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace ui
