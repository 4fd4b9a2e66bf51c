// Compression in the three deflate containers, and digests.
#include "rt/codec.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <zlib.h>

using namespace rt::literals;

namespace {

const rt::LocationRecord kWhere = {"./app_hash.kld", 4, 9};

rt::Bytes sample(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(rng() % 4 == 0 ? rng() : 'a' + i % 7);
    return rt::Bytes::of(s);
}

TEST(Compression, RoundTripsInEveryFormat) {
    for (const char* format : {"deflate", "zlib", "gzip"}) {
        for (size_t n : {size_t(0), size_t(1), size_t(1000), size_t(300000)}) {
            rt::Bytes data = sample(n, static_cast<unsigned>(n));
            rt::Bytes packed = rt::compress(data, rt::Str(format));
            auto back = rt::decompress(packed, rt::Str(format));
            ASSERT_TRUE(back) << format << " " << n;
            EXPECT_EQ(*back, data) << format << " " << n;
        }
    }
}

TEST(Compression, TheContainersAreTheStandardOnes) {
    rt::Bytes empty = rt::compress(rt::Bytes(), "gzip"_s);
    ASSERT_EQ(empty.size(), 20);
    EXPECT_EQ(empty.slice(0, 10).toHex(), "1f8b08000000000000ff"_s);
    // Another implementation of the same formats reads them: zlib's own uncompress and gunzip.
    rt::Bytes data = sample(5000, 3);
    rt::Bytes z = rt::compress(data, "zlib"_s);
    std::string out(5000, '\0');
    uLongf outLength = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outLength, z.data(), z.size()), Z_OK);
    EXPECT_EQ(out, data.view());
    rt::Bytes g = rt::compress(data, "gzip"_s);
    z_stream s{};
    ASSERT_EQ(inflateInit2(&s, 31), Z_OK);
    s.next_in = const_cast<Bytef*>(g.data());
    s.avail_in = static_cast<uInt>(g.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    inflateEnd(&s);
    EXPECT_EQ(out, data.view());
}

TEST(Compression, AnUnknownFormatIsAFaultOfTheProgram) {
    EXPECT_EXIT(
        rt_bytes_compress(rt::Bytes::of("x").raw(), "GZIP"_s.raw(), &kWhere), testing::ExitedWithCode(101),
        "error: `compress` knows \"deflate\", \"zlib\" and \"gzip\", not \"GZIP\"\n --> ./app_hash.kld:4:9");
    EXPECT_EXIT(rt::compress(rt::Bytes(), "lzma"_s), testing::ExitedWithCode(101), "not \"lzma\"");
}

TEST(Decompression, DamageGivesNothing) {
    rt::Bytes data = sample(4000, 9);
    rt::Bytes g = rt::compress(data, "gzip"_s);
    std::string flipped(g.view());
    flipped[flipped.size() - 6] ^= 1; // a trailer byte (CRC-32)
    EXPECT_FALSE(rt::decompress(rt::Bytes::of(flipped), "gzip"_s));
    std::string wrongLength(g.view());
    wrongLength[wrongLength.size() - 1] ^= 1;
    EXPECT_FALSE(rt::decompress(rt::Bytes::of(wrongLength), "gzip"_s));
    rt::Bytes z = rt::compress(data, "zlib"_s);
    EXPECT_FALSE(rt::decompress(z.slice(0, z.size() - 5), "zlib"_s));
    EXPECT_FALSE(rt::decompress(z.slice(0, z.size() - 1), "zlib"_s)); // Adler-32 cut short
    EXPECT_FALSE(rt::decompress(z, "Zlib"_s));
    EXPECT_FALSE(rt::decompress(z, "gzip"_s));
    rt::Bytes d = rt::compress(data, "deflate"_s);
    EXPECT_FALSE(rt::decompress(d.slice(0, d.size() / 2), "deflate"_s));
    EXPECT_FALSE(rt::decompress(rt::Bytes::of("garbage that is not deflate"), "deflate"_s));
    EXPECT_FALSE(rt::decompress(rt::Bytes(), "zlib"_s));
    // Bytes after the end of a stream or of the first gzip member are ignored.
    rt::Bytes tail = d;
    tail.append("trailing junk");
    EXPECT_EQ(rt::decompress(tail, "deflate"_s), data);
    rt::Bytes twoMembers = g;
    twoMembers += rt::compress(rt::Bytes::of("second"), "gzip"_s);
    EXPECT_EQ(rt::decompress(twoMembers, "gzip"_s), data);
}

TEST(Decompression, ReadsTheOptionalGzipHeaderFields) {
    rt::Bytes plain = rt::compress(rt::Bytes::of("payload"), "gzip"_s);
    std::string body(plain.view().substr(10));
    // FEXTRA + FNAME + FCOMMENT + FHCRC.
    std::string header("\x1f\x8b\x08\x1e\0\0\0\0\0\x03", 10);
    header += std::string("\x03\x00xyz", 5);
    header += std::string("name.txt\0", 9);
    header += std::string("a comment\0", 10);
    uint32_t crc =
        static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(header.data()), header.size()));
    std::string good = header + static_cast<char>(crc & 0xff) + static_cast<char>((crc >> 8) & 0xff) + body;
    EXPECT_EQ(rt::decompress(rt::Bytes::of(good), "gzip"_s), rt::Bytes::of("payload"));
    std::string bad =
        header + static_cast<char>((crc & 0xff) ^ 1) + static_cast<char>((crc >> 8) & 0xff) + body;
    EXPECT_FALSE(rt::decompress(rt::Bytes::of(bad), "gzip"_s));
    EXPECT_FALSE(rt::decompress(rt::Bytes::of(header.substr(0, 18)), "gzip"_s)); // ends inside the name
}

TEST(Decompression, OutputBeyondTheLimitIsRefused) {
    rt::Bytes zeros = rt::Bytes::of(std::string(1 << 20, '\0'));
    for (const char* format : {"deflate", "zlib", "gzip"}) {
        rt::Bytes bomb = rt::compress(zeros, rt::Str(format));
        EXPECT_LT(bomb.size(), 5000);
        EXPECT_FALSE(rt::decompress(bomb, rt::Str(format), (1 << 20) - 1)) << format;
        EXPECT_EQ(rt::decompress(bomb, rt::Str(format), 1 << 20), zeros) << format;
        EXPECT_EQ(rt_bytes_decompress_limited(bomb.raw(), rt::Str(format).raw(), 1000), nullptr);
    }
}

TEST(Digests, StandardVectorsAndNames) {
    rt::Bytes abc = rt::Bytes::of("abc");
    struct Case {
        const char* name;
        const char* hex;
    };
    const Case cases[] = {
        {"md5", "900150983cd24fb0d6963f7d28e17f72"},
        {"sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"SHA-256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"Sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha-256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha224", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {"sha384",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"sha512",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::hash(abc, rt::Str(c.name)).toHex().str(), c.hex) << c.name;
    rt::Bytes viaEntry = rt::Bytes::adopt(rt_hash(abc.raw(), "md5"_s.raw(), &kWhere));
    EXPECT_EQ(viaEntry.size(), 16);
}

TEST(Digests, AnUnknownNameIsAFaultOfTheProgram) {
    EXPECT_EXIT(
        rt_hash(rt::Bytes().raw(), "sha3"_s.raw(), &kWhere), testing::ExitedWithCode(101),
        "error: `hash` knows \"sha256\", \"sha1\", \"sha224\", \"sha384\", \"sha512\" and \"md5\", not "
        "\"sha3\"\n --> ./app_hash.kld:4:9");
    EXPECT_EXIT(rt::hash(rt::Bytes(), rt::Str("a\"b\\c\n")), testing::ExitedWithCode(101),
                "not \"a\\\\\"b\\\\\\\\c\\\\n\"");
}

} // namespace
