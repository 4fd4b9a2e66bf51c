// rt::Owned: one owner of a C library object, released exactly once by its free routine.
#include "rt/owned.hpp"

#include <gtest/gtest.h>

namespace {

struct Handle {
    int id;
};
int gFreed = 0;
int gLastFreed = 0;
void freeHandle(Handle* h) {
    ++gFreed;
    gLastFreed = h->id;
    delete h;
}
using OwnedHandle = rt::Owned<Handle, freeHandle>;

TEST(Owned, FreesOnceWhateverPathTheObjectTakes) {
    gFreed = 0;
    {
        OwnedHandle a(new Handle{1});
        OwnedHandle b = std::move(a); // moved: only b frees
        EXPECT_FALSE(a);
        EXPECT_EQ(b->id, 1);
    }
    EXPECT_EQ(gFreed, 1);

    OwnedHandle c(new Handle{2});
    c.reset(new Handle{3}); // the old object goes at once
    EXPECT_EQ(gFreed, 2);
    EXPECT_EQ(gLastFreed, 2);
    OwnedHandle d(new Handle{4});
    d = std::move(c); // d's own object goes, c's moves in
    EXPECT_EQ(gLastFreed, 4);
    Handle* given = d.release(); // handed on: nothing freed
    EXPECT_EQ(gFreed, 3);
    EXPECT_FALSE(d);
    freeHandle(given);
    EXPECT_EQ(gLastFreed, 3);
    OwnedHandle empty;
    empty.reset(); // nothing held, nothing freed
    EXPECT_EQ(gFreed, 4);
}

} // namespace
