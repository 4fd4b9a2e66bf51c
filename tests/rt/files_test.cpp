// Files, folders and paths, and the per-thread last error.
#include "rt/files.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace rt::literals;

namespace {

// Writes `size` bytes to `target` while files may not grow beyond `limit` bytes; 7 when the write
// failed with the write message.
int writeUnderSizeLimit(const std::string& target, rlim_t limit, size_t size) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    bool ok = rt_file_write_bytes(rt::Str(target).raw(), rt::Bytes::of(std::string(size, 'n')).raw());
    std::string error = rt::lastError().str();
    return !ok && error.rfind("can't write " + target + ": ", 0) == 0 ? 7 : 1;
}

class Files : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = rt::tempDir().str() + "/rt_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        rt::clearLastError();
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    rt::Str path(const std::string& name) const { return rt::Str(dir_ + "/" + name); }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() const {
        auto l = rt::dirList(rt::Str(dir_));
        std::vector<std::string> out;
        for (const rt::Str& s : *l)
            out.push_back(s.str());
        return out;
    }

    std::string dir_;
};

TEST_F(Files, ReadTextChecksUtf8AndKeepsAByteOrderMark) {
    put("bom.txt", "\xEF\xBB\xBFhi");
    put("utf16.txt", "\xFF\xFE");
    auto text = rt::fileReadText(path("bom.txt"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->view(), "\xEF\xBB\xBFhi");
    EXPECT_EQ(rt_file_read_text(path("utf16.txt").raw()), nullptr);
    EXPECT_EQ(rt::lastError(), rt::Str("can't read " + dir_ + "/utf16.txt: it isn't text (UTF-8)"));
}

TEST_F(Files, FailuresNameTheVerbThePathAndTheReason) {
    put("file", "x");
    mkdir((dir_ + "/folder").c_str(), 0777);
    struct Case {
        std::function<bool()> op;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[&] { return rt_file_read_text(path("missing.json").raw()) != nullptr; },
         "can't read " + dir_ + "/missing.json: there's no such file or folder"},
        {[&] { return rt_file_read_text(path("folder").raw()) != nullptr; },
         "can't read " + dir_ + "/folder: it's a folder"},
        {[&] { return rt_file_read_text(path("file/inner").raw()) != nullptr; },
         "can't read " + dir_ + "/file/inner: part of the path isn't a folder"},
        {[&] { return rt_file_write_text(path("nowhere/x.txt").raw(), "a"_s.raw()); },
         "can't write " + dir_ + "/nowhere/x.txt: there's no such file or folder"},
        {[&] { return rt_file_write_text(path("folder").raw(), "a"_s.raw()); },
         "can't write " + dir_ + "/folder: it's a folder"},
        {[&] { return rt_file_delete(path("missing").raw()); },
         "can't delete " + dir_ + "/missing: there's no such file or folder"},
        {[&] { return rt_file_delete(path("folder").raw()); },
         "can't delete " + dir_ + "/folder: it's a folder"},
        {[&] { return rt_file_copy(path("missing").raw(), path("copy").raw()); },
         "can't copy " + dir_ + "/missing: there's no such file or folder"},
        {[&] { return rt_file_copy(path("file").raw(), path("nowhere/copy").raw()); },
         "can't copy " + dir_ + "/file: there's no such file or folder"},
        {[&] { return rt_dir_create(path("file").raw()); },
         "can't create " + dir_ + "/file: it already exists"},
        {[&] { return rt_dir_create(path("file/sub").raw()); },
         "can't create " + dir_ + "/file/sub: part of the path isn't a folder"},
    };
    for (const Case& c : cases) {
        rt::clearLastError();
        EXPECT_FALSE(c.op()) << c.message;
        EXPECT_EQ(rt::lastError().str(), c.message);
    }
}

TEST_F(Files, AFullDiskIsReportedInPlainWords) {
    // /dev/full accepts opening and fails every write with "no space left".
    EXPECT_FALSE(rt_file_write_text("/dev/full"_s.raw(), "report"_s.raw()));
    EXPECT_EQ(rt::lastError(), "can't write /dev/full: the disk is full"_s);
}

TEST_F(Files, RangedReads) {
    put("twelve", "0123456789ab");
    struct Case {
        int64_t start, count;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {0, INT64_MAX, "0123456789ab"}, {10, 5, "ab"},         {20, 5, ""}, {3, 4, "3456"}, {0, 0, ""},
        {-1, 5, std::nullopt},          {0, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        rt::StringObject* got = rt_file_read_bytes(path("twelve").raw(), c.start, c.count);
        if (!c.expected) {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(rt::lastError().str(),
                      "can't read " + dir_ + "/twelve: the start and the count can't be negative");
            continue;
        }
        ASSERT_NE(got, nullptr) << c.start;
        EXPECT_EQ(rt::Bytes::adopt(got).view(), *c.expected);
    }
}

TEST_F(Files, WholeFileReadsRefuseFilesAboveTheLimit) {
    put("big", std::string(5000, 'x'));
    auto r = rt::fileReadText(path("big"), 4096);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().str(), "can't read " + dir_ + "/big: it's larger than the limit of 4096 bytes");
    EXPECT_TRUE(rt::fileReadText(path("big"), 5000));
    EXPECT_FALSE(rt::fileReadAll(path("big"), 100));
    EXPECT_EQ(rt_file_read_bytes_limited(path("big").raw(), 100, INT64_MAX, 10), nullptr);
    // Files whose size is unknown in advance are counted as they are read.
    EXPECT_TRUE(rt::fileReadText("/proc/self/status"_s));
}

TEST_F(Files, WriteReplacesTheFileAndLeavesNoTemporaryFiles) {
    put("keep.txt", "old content that is longer");
    chmod((dir_ + "/keep.txt").c_str(), 0640);
    ASSERT_TRUE(rt::fileWriteText(path("keep.txt"), "new"_s));
    EXPECT_EQ(get("keep.txt"), "new");
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/keep.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_TRUE(rt::fileWriteBytes(path("fresh.bin"), rt::Bytes::of(std::string("\0\1\2", 3))));
    EXPECT_EQ(get("fresh.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(names(), (std::vector<std::string>{"fresh.bin", "keep.txt"}));
}

TEST_F(Files, WriteThroughALinkReplacesTheTargetAndKeepsTheLink) {
    put("target.txt", "before");
    ASSERT_EQ(symlink((dir_ + "/target.txt").c_str(), (dir_ + "/link.txt").c_str()), 0);
    ASSERT_TRUE(rt::fileWriteText(path("link.txt"), "after"_s));
    EXPECT_EQ(get("target.txt"), "after");
    struct stat st;
    ASSERT_EQ(lstat((dir_ + "/link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(Files, AWriteThatFailsHalfWayLeavesTheOldFileIntact) {
    std::string old(1000, 'o');
    put("site.json", old);
    std::string target = dir_ + "/site.json";
    // In a child, so that the file size limit and the ignored signal stay there.
    EXPECT_EXIT(std::exit(writeUnderSizeLimit(target, 4096, 100000)), testing::ExitedWithCode(7), "");
    EXPECT_EQ(get("site.json"), old);
    EXPECT_EQ(names(), (std::vector<std::string>{"site.json"}));
}

TEST_F(Files, CopyReplacesTheDestination) {
    put("a", "alpha");
    put("b", "beta, which is longer");
    ASSERT_TRUE(rt::fileCopy(path("a"), path("b")));
    EXPECT_EQ(get("b"), "alpha");
    ASSERT_TRUE(rt::fileCopy(path("a"), path("c")));
    EXPECT_EQ(get("c"), "alpha");
}

TEST_F(Files, FoldersAreCreatedWithTheirParentsAndListedBytewise) {
    rt::clearLastError();
    ASSERT_TRUE(rt::dirCreate(path("x/y/z")));
    ASSERT_TRUE(rt::dirCreate(path("x/y/z"))); // already there: still a success
    EXPECT_EQ(rt::lastError(), ""_s);
    put("b", "");
    put("A", "");
    put("a", "");
    put("\xff\xfe", ""); // not a valid name in UTF-8: skipped
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "a", "b", "x"}));
    rt_set_last_error(rt::Str("earlier").release());
    EXPECT_FALSE(rt::dirList(path("missing")));
    EXPECT_EQ(rt::lastError(), "earlier"_s);
}

TEST_F(Files, QueriesRecordNothing) {
    put("five", "12345");
    rt_set_last_error(rt::Str("earlier").release());
    EXPECT_TRUE(rt::fileExists(path("five")));
    EXPECT_TRUE(rt::fileExists(rt::Str(dir_)));
    EXPECT_FALSE(rt::fileExists(path("none")));
    EXPECT_EQ(rt::fileSize(path("five")), std::optional<int64_t>(5));
    EXPECT_EQ(rt::fileSize(path("none")), std::nullopt);
    auto modified = rt::fileModified(path("five"));
    ASSERT_TRUE(modified);
    EXPECT_NEAR(*modified, static_cast<double>(time(nullptr)), 60);
    EXPECT_EQ(rt::lastError(), "earlier"_s); // a success does not clear an earlier failure
}

TEST(LastError, IsPerThread) {
    rt_set_last_error(rt::Str("first thread").release());
    std::string seen;
    std::thread([&] {
        seen = rt::lastError().str();
        rt_set_last_error(rt::Str("worker").release());
    }).join();
    EXPECT_EQ(seen, "");
    EXPECT_EQ(rt::lastError(), "first thread"_s);
    rt::clearLastError();
    EXPECT_EQ(rt::lastError(), ""_s);
}

TEST(Paths, TextOperations) {
    struct Case {
        const char* op;
        const char* a;
        const char* b;
        const char* expected;
    };
    const Case cases[] = {
        {"join", "C:\\data\\", "\\sub\\x.txt", "C:\\data/sub\\x.txt"},
        {"join", "/home/ann/", "/plans/a.dxf", "/home/ann/plans/a.dxf"},
        {"join", "", "x", "x"},
        {"join", "dir", "", "dir/"},
        {"join", "/", "x", "/x"},
        {"name", "/a/b/file.txt", "", "file.txt"},
        {"name", "file.txt", "", "file.txt"},
        {"name", "C:\\a\\", "", ""},
        {"name", "C:\\a\\plan.dwg", "", "plan.dwg"},
        {"dir", "file.txt", "", ""},
        {"dir", "C:\\x", "", "C:"},
        {"dir", "\\x", "", ""},
        {"dir", "/x", "", "/"},
        {"dir", "/home/ann/x", "", "/home/ann"},
        {"ext", "archive.tar.gz", "", "gz"},
        {"ext", ".profile", "", ""},
        {"ext", "name.", "", ""},
        {"ext", "C:\\a.b\\file", "", ""},
        {"ext", "/a.b/file.DXF", "", "DXF"},
    };
    for (const Case& c : cases) {
        rt::Str a(c.a), b(c.b);
        std::string op = c.op;
        rt::Str got = op == "join"   ? rt::pathJoin(a, b)
                      : op == "name" ? rt::pathFileName(a)
                      : op == "dir"  ? rt::pathDirectory(a)
                                     : rt::pathExtension(a);
        EXPECT_EQ(got.str(), c.expected) << c.op << " " << c.a << " " << c.b;
    }
}

TEST(SpecialFolders, FollowTheEnvironment) {
    std::string saved = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    bool had = getenv("TMPDIR") != nullptr;
    setenv("TMPDIR", "/var/tmp//", 1);
    EXPECT_EQ(rt::tempDir(), "/var/tmp"_s);
    if (had)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_FALSE(rt::currentDir().empty());

    std::string base = rt::tempDir().str() + "/rt_appdata_" + std::to_string(getpid());
    std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    bool hadXdg = getenv("XDG_DATA_HOME") != nullptr;
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    EXPECT_EQ(rt::appDataDir("Zedarez"_s).str(), base + "/Zedarez");
    struct stat st;
    EXPECT_EQ(stat((base + "/Zedarez").c_str(), &st), 0);
    EXPECT_EQ(rt::appDataDir("/abs/elsewhere/that/cannot/be/made"_s), "/abs/elsewhere/that/cannot/be/made"_s);
    // A relative $XDG_DATA_HOME is ignored in favour of ~/.local/share.
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", (base + "/home/").c_str(), 1);
    EXPECT_EQ(rt::appDataDir("Zedarez"_s).str(), base + "/home/.local/share/Zedarez");
    EXPECT_EQ(stat((base + "/home/.local/share/Zedarez").c_str(), &st), 0);
    setenv("HOME", savedHome.c_str(), 1);
    if (hadXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::system(("rm -rf '" + base + "'").c_str());
}

} // namespace
