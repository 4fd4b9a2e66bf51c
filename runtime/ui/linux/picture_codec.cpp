// Picture files: decoding PNG, JPEG (with its EXIF orientation), TIFF, BMP and GIF into premultiplied
// ARGB32 surfaces, and encoding PNG and JPEG.
//
// Every file is outside data: sizes from headers are checked against fixed limits before anything
// is allocated, every read is bounded by the bytes there are, and a damaged file gives an empty
// image, never a crash. The libraries report errors by longjmp, so the functions that call them
// keep only trivially destructible locals.
#include "ui/paint/picture.hpp"
#include "ui/linux/render_cairo.hpp"

#include <cairo.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ui {

namespace {

constexpr uint64_t kMaxSide = 32767;           // the widest surface the back end takes
constexpr uint64_t kMaxPixels = 1ull << 27;    // 512 MiB of pixels
constexpr uint64_t kMaxFileBytes = 1ull << 30; // files larger than this are not read

bool sizeAllowed(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// A surface being filled: premultiplied ARGB32 rows.
struct Canvas32 {
    cairo_surface_t* surface = nullptr;
    unsigned char* data = nullptr;
    size_t stride = 0;
    uint32_t* row(size_t y) { return reinterpret_cast<uint32_t*>(data + y * stride); }
};

bool makeSurface(Canvas32& c, uint64_t w, uint64_t h) {
    if (!sizeAllowed(w, h)) return false;
    c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    if (cairo_surface_status(c.surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(c.surface);
        c.surface = nullptr;
        return false;
    }
    c.data = cairo_image_surface_get_data(c.surface);
    c.stride = size_t(cairo_image_surface_get_stride(c.surface));
    return true;
}

void dropSurface(Canvas32& c) {
    if (c.surface) cairo_surface_destroy(c.surface);
    c.surface = nullptr;
}

uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (pre(r) << 16) | (pre(g) << 8) | pre(b);
}

DecodedImage finish(Canvas32& c) {
    cairo_surface_mark_dirty(c.surface);
    DecodedImage img(imageSurfaceOf(c.surface), cairo_image_surface_get_width(c.surface),
                     cairo_image_surface_get_height(c.surface));
    c.surface = nullptr;
    return img;
}

// ---- orientation ----

// Applies an EXIF orientation (2..8): a flip, a turn, or a turn and a flip.
DecodedImage orient(DecodedImage img, int orientation) {
    if (orientation < 2 || orientation > 8 || !img.surface) return img;
    cairo_surface_t* surface = cairoOf(img.surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    bool swap = orientation >= 5;
    Canvas32 out;
    if (!makeSurface(out, swap ? h : w, swap ? w : h)) return DecodedImage();
    cairo_surface_flush(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    size_t srcStride = size_t(cairo_image_surface_get_stride(surface));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * srcStride);
        for (int x = 0; x < w; ++x) {
            int nx = x, ny = y;
            switch (orientation) {
            case 2:
                nx = w - 1 - x;
                break; // flip horizontally
            case 3:
                nx = w - 1 - x, ny = h - 1 - y;
                break; // turn 180
            case 4:
                ny = h - 1 - y;
                break; // flip vertically
            case 5:
                nx = y, ny = x;
                break; // turn 90 clockwise, then flip
            case 6:
                nx = h - 1 - y, ny = x;
                break; // turn 90 clockwise
            case 7:
                nx = h - 1 - y, ny = w - 1 - x;
                break; // turn 270 clockwise, then flip
            case 8:
                nx = y, ny = w - 1 - x;
                break; // turn 270 clockwise
            }
            out.row(size_t(ny))[nx] = row[x];
        }
    }
    return finish(out);
}

// The orientation in an EXIF block ("Exif\0\0" then a TIFF header), or 0.
int exifOrientation(const unsigned char* p, size_t n) {
    if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return 0;
    p += 6;
    n -= 6;
    bool le;
    if (p[0] == 'I' && p[1] == 'I')
        le = true;
    else if (p[0] == 'M' && p[1] == 'M')
        le = false;
    else
        return 0;
    auto u16 = [&](size_t o) -> uint32_t { return le ? p[o] | (p[o + 1] << 8) : (p[o] << 8) | p[o + 1]; };
    auto u32 = [&](size_t o) -> uint64_t {
        return le ? uint64_t(p[o]) | (uint64_t(p[o + 1]) << 8) | (uint64_t(p[o + 2]) << 16) |
                        (uint64_t(p[o + 3]) << 24)
                  : (uint64_t(p[o]) << 24) | (uint64_t(p[o + 1]) << 16) | (uint64_t(p[o + 2]) << 8) |
                        uint64_t(p[o + 3]);
    };
    if (u16(2) != 42) return 0;
    uint64_t ifd = u32(4);
    if (ifd > n || n - ifd < 2) return 0;
    uint32_t count = u16(size_t(ifd));
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t e = ifd + 2 + uint64_t(i) * 12;
        if (e + 12 > n) return 0;
        if (u16(size_t(e)) == 274) {
            if (u16(size_t(e + 2)) != 3 || u32(size_t(e + 4)) < 1) return 0; // not an unsigned short
            return int(u16(size_t(e + 8)));
        }
    }
    return 0;
}

// ---- PNG ----

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->size - src->pos) png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void pngSilent(png_structp, png_const_charp) {}
void pngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

bool decodePng(const unsigned char* data, size_t size, Canvas32& out, const char*& why) {
    PngSource src{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngSilent);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_bytep volatile row = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(row);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        dropSurface(out);
        if (!why) why = "the PNG data is damaged";
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!sizeAllowed(w, h)) {
        why = "the picture is too large";
        png_longjmp(png, 1);
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_longjmp(png, 1);
    if (!makeSurface(out, w, h)) {
        why = "the picture is too large";
        png_longjmp(png, 1);
    }
    // Decoded rows go into the surface as R, G, B, A and are premultiplied in place afterwards.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(out.row(y)), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    for (png_uint_32 y = 0; y < h; ++y) {
        uint32_t* r = out.row(y);
        for (png_uint_32 x = 0; x < w; ++x) {
            const auto* b = reinterpret_cast<const unsigned char*>(&r[x]);
            r[x] = premultiplied(b[0], b[1], b[2], b[3]);
        }
    }
    return true;
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void jpegSilent(j_common_ptr, int) {}

bool decodeJpeg(const unsigned char* data, size_t size, Canvas32& out, int& orientation, const char*& why) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegSilent;
    unsigned char* volatile line = nullptr;
    if (setjmp(err.jump)) {
        std::free(line);
        jpeg_destroy_decompress(&cinfo);
        dropSurface(out);
        if (!why) why = "the JPEG data is damaged";
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && orientation == 0)
            orientation = exifOrientation(m->data, m->data_length);
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        why = "the picture is too large";
        std::longjmp(err.jump, 1);
    }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    uint32_t w = cinfo.output_width, h = cinfo.output_height;
    if (!makeSurface(out, w, h)) {
        why = "the picture is too large";
        std::longjmp(err.jump, 1);
    }
    line = static_cast<unsigned char*>(std::malloc(size_t(w) * 4));
    if (!line) std::longjmp(err.jump, 1);
    // Adobe writes CMYK inverted (as most CMYK JPEGs in the wild are).
    bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < h) {
        uint32_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {cmyk ? line : reinterpret_cast<JSAMPROW>(out.row(y))};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) std::longjmp(err.jump, 1);
        if (cmyk) {
            uint32_t* r = out.row(y);
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t c = line[4 * x], m = line[4 * x + 1], yy = line[4 * x + 2], k = line[4 * x + 3];
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                r[x] = premultiplied(c * k / 255, m * k / 255, yy * k / 255, 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(line);
    return true;
}

// ---- TIFF ----

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t pos;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<TiffSource*>(h);
    if (n < 0) return -1;
    toff_t left = s->pos < s->size ? s->size - s->pos : 0;
    toff_t take = std::min<toff_t>(toff_t(n), left);
    std::memcpy(buf, s->data + s->pos, size_t(take));
    s->pos += take;
    return tmsize_t(take);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    if (off > ~toff_t(0) - base) return toff_t(-1);
    s->pos = base + off;
    return s->pos;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<TiffSource*>(h)->size;
}
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, void*, toff_t) {}
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

bool decodeTiff(const unsigned char* data, size_t size, Canvas32& out, int& orientation, const char*& why) {
    TiffSource src{data, toff_t(size), 0};
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxPixels * 4 + (1 << 20)));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffQuiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("picture", "rm", &src, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) {
        why = "the TIFF data is damaged";
        return false;
    }
    uint32_t w = 0, h = 0;
    uint16_t orient = ORIENTATION_TOPLEFT;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orient);
    bool ok = false;
    if (!sizeAllowed(w, h)) {
        why = "the picture is too large";
    } else if (makeSurface(out, w, h)) {
        // The raster comes back in stored row order (asking for the file's own orientation makes
        // the library leave it as it is); the orientation is applied like a JPEG's afterwards.
        std::vector<uint32_t> raster(size_t(w) * h);
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), orient, 0)) {
            for (uint32_t y = 0; y < h; ++y) {
                uint32_t* r = out.row(y);
                for (uint32_t x = 0; x < w; ++x) {
                    uint32_t p = raster[size_t(y) * w + x]; // already premultiplied
                    r[x] = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
                }
            }
            orientation = orient;
            ok = true;
        } else {
            why = "the TIFF data is damaged";
            dropSurface(out);
        }
    }
    TIFFClose(tif);
    return ok;
}

// ---- BMP ----

struct Reader {
    const unsigned char* p;
    size_t n;
    bool has(size_t off, size_t len) const { return off <= n && len <= n - off; }
    uint32_t u16(size_t o) const { return p[o] | (p[o + 1] << 8); }
    uint32_t u32(size_t o) const {
        return p[o] | (p[o + 1] << 8) | (p[o + 2] << 16) | (uint32_t(p[o + 3]) << 24);
    }
};

int lowBit(uint32_t mask) {
    return mask ? __builtin_ctz(mask) : 0;
}
uint32_t maskValue(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    uint32_t x = (v & mask) >> lowBit(mask);
    uint32_t max = mask >> lowBit(mask);
    return max ? (x * 255 + max / 2) / max : 0;
}

bool decodeBmp(const unsigned char* data, size_t size, Canvas32& out, const char*& why) {
    Reader r{data, size};
    if (!r.has(0, 18)) return false;
    uint32_t pixelOffset = r.u32(10), headerSize = r.u32(14);
    if (headerSize < 40 || !r.has(14, headerSize)) {
        why = "this kind of BMP can't be read";
        return false;
    }
    int32_t w = int32_t(r.u32(18)), hs = int32_t(r.u32(22));
    uint32_t bpp = r.u16(28), compression = r.u32(30), colors = r.u32(46);
    bool topDown = hs < 0;
    uint64_t h = topDown ? uint64_t(-int64_t(hs)) : uint64_t(hs);
    if (w <= 0 || !sizeAllowed(uint64_t(w), h)) {
        why = "the picture size is not valid";
        return false;
    }
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    if (compression == 3 || compression == 6) {
        size_t mo =
            14 + 40; // the masks follow the 40-byte header, or sit at the same place inside a longer one
        if (!r.has(mo, compression == 6 || headerSize >= 56 ? 16 : 12)) return false;
        for (int i = 0; i < (compression == 6 || headerSize >= 56 ? 4 : 3); ++i)
            masks[i] = r.u32(mo + 4 * size_t(i));
    } else if (compression != 0) {
        why = "compressed BMP pictures can't be read";
        return false;
    } else if (bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[3] = 0; // the fourth byte of a plain 32-bit BMP is not alpha
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        why = "this kind of BMP can't be read";
        return false;
    }
    uint32_t palette[256] = {};
    if (bpp <= 8) {
        uint32_t count = colors ? std::min<uint32_t>(colors, 256) : (1u << bpp);
        size_t po = 14 + headerSize;
        if (!r.has(po, size_t(count) * 4)) return false;
        for (uint32_t i = 0; i < count; ++i)
            palette[i] = 0xFF000000u | (uint32_t(r.p[po + 4 * i + 2]) << 16) |
                         (uint32_t(r.p[po + 4 * i + 1]) << 8) | r.p[po + 4 * i];
    }
    uint64_t rowBytes = ((uint64_t(w) * bpp + 31) / 32) * 4;
    if (!r.has(pixelOffset, 0) || rowBytes * h > size - pixelOffset) {
        why = "the BMP data is cut short";
        return false;
    }
    if (!makeSurface(out, uint64_t(w), h)) return false;
    for (uint64_t y = 0; y < h; ++y) {
        const unsigned char* src = data + pixelOffset + (topDown ? y : h - 1 - y) * rowBytes;
        uint32_t* dst = out.row(y);
        for (int32_t x = 0; x < w; ++x) {
            switch (bpp) {
            case 1:
                dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                dst[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
                break;
            case 8:
                dst[x] = palette[src[x]];
                break;
            case 24:
                dst[x] = 0xFF000000u | (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) |
                         src[3 * x];
                break;
            default: {
                uint32_t v = bpp == 16 ? uint32_t(src[2 * x] | (src[2 * x + 1] << 8))
                                       : uint32_t(src[4 * x] | (src[4 * x + 1] << 8) |
                                                  (src[4 * x + 2] << 16) | (uint32_t(src[4 * x + 3]) << 24));
                uint32_t a = masks[3] ? maskValue(v, masks[3]) : 255;
                dst[x] =
                    premultiplied(maskValue(v, masks[0]), maskValue(v, masks[1]), maskValue(v, masks[2]), a);
            }
            }
        }
    }
    return true;
}

// ---- GIF (first frame) ----

bool decodeGif(const unsigned char* data, size_t size, Canvas32& out, const char*& why) {
    Reader r{data, size};
    if (!r.has(0, 13)) return false;
    uint32_t sw = r.u16(6), sh = r.u16(8), flags = r.p[10];
    size_t pos = 13;
    uint32_t global[256] = {};
    uint32_t globalCount = 0;
    if (flags & 0x80) {
        globalCount = 2u << (flags & 7);
        if (!r.has(pos, globalCount * 3)) return false;
        for (uint32_t i = 0; i < globalCount; ++i)
            global[i] = 0xFF000000u | (uint32_t(r.p[pos + 3 * i]) << 16) |
                        (uint32_t(r.p[pos + 3 * i + 1]) << 8) | r.p[pos + 3 * i + 2];
        pos += globalCount * 3;
    }
    int transparent = -1;
    while (true) {
        if (!r.has(pos, 1)) return false;
        uint8_t block = r.p[pos++];
        if (block == 0x21) { // extension
            if (!r.has(pos, 1)) return false;
            uint8_t label = r.p[pos++];
            bool first = true;
            while (true) {
                if (!r.has(pos, 1)) return false;
                uint8_t len = r.p[pos++];
                if (len == 0) break;
                if (!r.has(pos, len)) return false;
                if (label == 0xF9 && first && len >= 4 && (r.p[pos] & 1)) transparent = r.p[pos + 3];
                first = false;
                pos += len;
            }
        } else if (block == 0x2C) {
            break;
        } else {
            why = "the GIF has no picture";
            return false;
        }
    }
    if (!r.has(pos, 9)) return false;
    uint32_t fx = r.u16(pos), fy = r.u16(pos + 2), fw = r.u16(pos + 4), fh = r.u16(pos + 6),
             fflags = r.p[pos + 8];
    pos += 9;
    uint32_t local[256];
    const uint32_t* table = global;
    uint32_t tableCount = globalCount;
    if (fflags & 0x80) {
        tableCount = 2u << (fflags & 7);
        if (!r.has(pos, tableCount * 3)) return false;
        for (uint32_t i = 0; i < tableCount; ++i)
            local[i] = 0xFF000000u | (uint32_t(r.p[pos + 3 * i]) << 16) |
                       (uint32_t(r.p[pos + 3 * i + 1]) << 8) | r.p[pos + 3 * i + 2];
        pos += tableCount * 3;
        table = local;
    }
    bool interlaced = fflags & 0x40;
    if (sw == 0 || sh == 0) sw = fx + fw, sh = fy + fh;
    if (!sizeAllowed(sw, sh) || uint64_t(fw) * fh > kMaxPixels) {
        why = "the picture size is not valid";
        return false;
    }
    if (!r.has(pos, 1)) return false;
    int minCode = r.p[pos++];
    if (minCode < 2 || minCode > 11) return false;

    // The image data sub-blocks joined, then LZW-decoded into frame indices.
    std::vector<uint8_t> lzw;
    while (true) {
        if (!r.has(pos, 1)) break;
        uint8_t len = r.p[pos++];
        if (len == 0 || !r.has(pos, len)) break;
        lzw.insert(lzw.end(), r.p + pos, r.p + pos + len);
        pos += len;
    }
    std::vector<uint8_t> indices;
    indices.reserve(size_t(fw) * fh);
    {
        int clear = 1 << minCode, end = clear + 1, codeSize = minCode + 1, next = clear + 2;
        std::vector<uint16_t> prefix(4096);
        std::vector<uint8_t> suffix(4096), stack;
        for (int i = 0; i < clear; ++i)
            suffix[size_t(i)] = uint8_t(i);
        int prev = -1;
        uint8_t firstChar = 0;
        uint64_t bitPos = 0;
        size_t want = size_t(fw) * fh;
        while (indices.size() < want && bitPos + uint64_t(codeSize) <= lzw.size() * 8) {
            int code = 0;
            for (int b = 0; b < codeSize; ++b, ++bitPos)
                code |= ((lzw[bitPos / 8] >> (bitPos % 8)) & 1) << b;
            if (code == clear) {
                codeSize = minCode + 1;
                next = clear + 2;
                prev = -1;
                continue;
            }
            if (code == end) break;
            int cur = code;
            stack.clear();
            if (prev < 0) {
                if (code >= clear) break;
                indices.push_back(uint8_t(code));
                firstChar = uint8_t(code);
                prev = code;
                continue;
            }
            if (code > next || (code >= clear && code < clear + 2)) break;
            if (code == next) {
                stack.push_back(firstChar);
                cur = prev;
            }
            while (cur >= clear) {
                stack.push_back(suffix[size_t(cur)]);
                cur = prefix[size_t(cur)];
                if (stack.size() > 4096) break;
            }
            stack.push_back(uint8_t(cur));
            firstChar = uint8_t(cur);
            for (auto it = stack.rbegin(); it != stack.rend() && indices.size() < want; ++it)
                indices.push_back(*it);
            if (next < 4096) {
                prefix[size_t(next)] = uint16_t(prev);
                suffix[size_t(next)] = firstChar;
                ++next;
                if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
            }
            prev = code;
        }
    }
    if (!makeSurface(out, sw, sh)) return false;
    for (uint32_t y = 0; y < sh; ++y)
        std::memset(out.row(y), 0, size_t(sw) * 4);
    // Interlaced rows come in four passes.
    std::vector<uint32_t> rowOrder;
    if (interlaced) {
        const uint32_t starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (uint32_t y = starts[p]; y < fh; y += steps[p])
                rowOrder.push_back(y);
    } else {
        for (uint32_t y = 0; y < fh; ++y)
            rowOrder.push_back(y);
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        uint32_t row = rowOrder[i / fw], x = uint32_t(i % fw);
        uint32_t px = fx + x, py = fy + row;
        if (px >= sw || py >= sh) continue;
        uint8_t idx = indices[i];
        if (int(idx) == transparent || idx >= tableCount) continue;
        out.row(py)[px] = table[idx];
    }
    return true;
}

// ---- encoders ----

void pngWriteData(png_structp png, png_bytep data, png_size_t n) {
    if (std::fwrite(data, 1, n, static_cast<std::FILE*>(png_get_io_ptr(png))) != n) png_error(png, "write");
}
void pngFlush(png_structp png) {
    std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png)));
}

} // namespace

namespace {

// Decodes the bytes; on failure an empty image and the reason in `why`.
DecodedImage decodeBytes(std::string_view bytes, const char*& why) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    Canvas32 out;
    int orientation = 0;
    bool ok = false;
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) {
        ok = decodePng(p, n, out, why);
    } else if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
        ok = decodeJpeg(p, n, out, orientation, why);
    } else if (n >= 4 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0)) {
        ok = decodeTiff(p, n, out, orientation, why);
    } else if (n >= 2 && p[0] == 'B' && p[1] == 'M') {
        ok = decodeBmp(p, n, out, why);
    } else if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) {
        ok = decodeGif(p, n, out, why);
    } else {
        why = "it is not in a picture format that can be read";
    }
    if (!ok) {
        dropSurface(out);
        if (!why) why = "its data is damaged";
        return DecodedImage();
    }
    DecodedImage img = orient(finish(out), orientation);
    if (!img.surface) why = "the turned picture is too large";
    return img;
}

} // namespace

DecodedImage ui_image_decode(std::string_view bytes) {
    const char* why = nullptr;
    DecodedImage img = decodeBytes(bytes, why);
    if (!img.surface) ui_render_diagnostic("a picture", why);
    return img;
}

DecodedImage ui_image_load(std::string_view path) {
    std::string p(path);
    std::string description = "the image file \"" + p + "\"";
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ui_render_diagnostic(description, std::strerror(errno));
        return DecodedImage();
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        ui_render_diagnostic(description, "it is not a file of a size that can be read");
        return DecodedImage();
    }
    std::string bytes(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    const char* why = nullptr;
    DecodedImage img = decodeBytes(bytes, why);
    if (!img.surface) ui_render_diagnostic(description, why);
    return img;
}

bool ui_png_write(std::FILE* file, uint32_t width, uint32_t height, const uint8_t* rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngSilent);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, file, pngWriteData, pngFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, rgba + size_t(y) * width * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ui_jpeg_write(std::FILE* file, uint32_t width, uint32_t height, const uint8_t* rgba, int quality) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX; // the alpha byte is dropped
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgba + size_t(cinfo.next_scanline) * width * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return !std::ferror(file);
}

} // namespace ui
