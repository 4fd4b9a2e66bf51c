#!/usr/bin/env python3
"""Writes the picture fixtures of the image tests, each encoded here by hand so that the decoders
are checked against files they did not make. Every picture is small and shows known colours:

- quad.png: 4 x 2 RGBA, 8-bit: red, green, blue, half-transparent white / black, grey, clear, yellow
- palette.png: 3 x 1 palette with a transparency chunk: red, clear, blue
- grey16_interlaced.png: 8 x 8 grey + alpha, 16-bit, Adam7: a left-to-right ramp, opaque
- quad.bmp: the same 4 x 2 as 24-bit bottom-up BMP (alpha dropped)
- palette.bmp: 4 x 2 8-bit palette BMP, top-down
- quad.tif: 4 x 2 RGBA TIFF, uncompressed, unassociated alpha
- rotated.tif: 3 x 2 RGB TIFF with orientation 6 (turn 90 degrees clockwise)
- frame.gif: 4 x 2 GIF, one frame, colour 3 transparent
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

QUAD = [
    [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 128)],
    [(0, 0, 0, 255), (128, 128, 128, 255), (0, 0, 0, 0), (255, 255, 0, 255)],
]


def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, rows, extra=b"", interlace=0):
    raw = b"".join(b"\x00" + r for r in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def quad_png():
    rows = [bytes(c for px in row for c in px) for row in QUAD]
    write("quad.png", png(4, 2, 6, 8, rows))


def palette_png():
    plte = bytes([255, 0, 0, 0, 0, 0, 0, 0, 255])
    trns = bytes([255, 0, 255])
    write("palette.png", png(3, 1, 3, 8, [bytes([0, 1, 2])], chunk(b"PLTE", plte) + chunk(b"tRNS", trns)))


def grey16_interlaced():
    # Adam7 passes over an 8 x 8 picture whose grey level is x * 32 (16-bit: doubled bytes).
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, 8, dy):
            row = b""
            for x in range(x0, 8, dx):
                g = x * 32
                row += bytes([g, g, 255, 255])
            if row:
                raw += b"\x00" + row
    ihdr = struct.pack(">IIBBBBB", 8, 8, 16, 4, 0, 0, 1)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    write("grey16_interlaced.png", data)


def bmp24():
    w, h = 4, 2
    row_bytes = (w * 3 + 3) // 4 * 4
    pixels = b""
    for row in reversed(QUAD):  # bottom-up
        line = b"".join(bytes([b, g, r]) for (r, g, b, a) in row)
        pixels += line + b"\x00" * (row_bytes - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    data = b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 14 + 40) + header + pixels
    write("quad.bmp", data)


def bmp8():
    w, h = 4, 2
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    pal = b"".join(bytes([b, g, r, 0]) for (r, g, b) in palette)
    rows = [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 0])]  # top-down (negative height)
    pixels = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, w, -h, 1, 8, 0, len(pixels), 2835, 2835, 4, 0)
    off = 14 + 40 + len(pal)
    data = b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + header + pal + pixels
    write("palette.bmp", data)


def tiff(width, height, samples, pixels, orientation, extra_samples):
    entries = []

    def entry(tag, typ, count, value):
        entries.append((tag, typ, count, value))

    header_size = 8
    bits_offset = header_size
    bits = struct.pack("<" + "H" * samples, *([8] * samples))
    data_offset = bits_offset + len(bits)
    entry(256, 3, 1, width)
    entry(257, 3, 1, height)
    entry(258, 3, samples, bits_offset if samples > 2 else 8)
    entry(259, 3, 1, 1)  # no compression
    entry(262, 3, 1, 2)  # RGB
    entry(273, 4, 1, data_offset)
    entry(274, 3, 1, orientation)
    entry(277, 3, 1, samples)
    entry(278, 3, 1, height)
    entry(279, 4, 1, len(pixels))
    if extra_samples is not None:
        entry(338, 3, 1, extra_samples)
    ifd_offset = data_offset + len(pixels)
    ifd = struct.pack("<H", len(entries))
    for tag, typ, count, value in sorted(entries):
        if typ == 3 and count == 1:
            ifd += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, typ, count, value)
    ifd += struct.pack("<I", 0)
    return b"II*\x00" + struct.pack("<I", ifd_offset) + bits + pixels + ifd


def tiffs():
    pixels = bytes(c for row in QUAD for px in row for c in px)
    write("quad.tif", tiff(4, 2, 4, pixels, 1, 2))
    # 3 x 2 as stored: top row red, green, blue; bottom row white, black, grey.
    rot = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(255, 255, 255), (0, 0, 0), (128, 128, 128)]]
    pixels = bytes(c for row in rot for px in row for c in px)
    write("rotated.tif", tiff(3, 2, 3, pixels, 6, None))


def lzw(indices, min_code):
    clear, end = 1 << min_code, (1 << min_code) + 1
    out, bits, nbits = bytearray(), 0, 0
    code_size = min_code + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += code_size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    # Literal codes only, with a clear code before the table would grow: a valid, simple stream.
    emit(clear)
    count = 0
    for i in indices:
        if count == (1 << min_code) - 2:
            emit(clear)
            count = 0
        emit(i)
        count += 1
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif():
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 9, 9)]
    indices = [0, 1, 2, 3, 3, 2, 1, 0]
    data = b"GIF89a" + struct.pack("<HHBBB", 4, 2, 0x81, 0, 0)
    data += b"".join(bytes(c) for c in palette)
    data += b"\x21\xF9\x04\x01\x00\x00\x03\x00"  # graphic control: colour 3 transparent
    data += b"\x2C" + struct.pack("<HHHHB", 0, 0, 4, 2, 0)
    stream = lzw(indices, 2)
    data += bytes([2])
    for i in range(0, len(stream), 255):
        part = stream[i:i + 255]
        data += bytes([len(part)]) + part
    data += b"\x00\x3B"
    write("frame.gif", data)


if __name__ == "__main__":
    quad_png()
    palette_png()
    grey16_interlaced()
    bmp24()
    bmp8()
    tiffs()
    gif()
