#include "shell/identity.hpp"

#include "rt/env.hpp"

#include <gtest/gtest.h>

using namespace rt::literals;

TEST(AppIdentity, IsReadBackWholeAndInOrder) {
    zed::shell::setAppIdentity();
    const rt::List<rt::Str> info = rt::appInfo();
    ASSERT_EQ(info.size(), 7);
    EXPECT_EQ(info[0], "Zedarez"_s);
    EXPECT_EQ(info[1], "com.viridov.zedarez"_s);
    EXPECT_EQ(info[2], "0.2.1"_s);
    EXPECT_EQ(info[3], "2"_s);
    EXPECT_EQ(info[4], "Civil engineering design: survey, surfaces, roads, grading, pipes and parcels"_s);
    EXPECT_EQ(info[5], "Viridov"_s);
    // One line that names the year and the company.
    const std::string legal = info[6].str();
    EXPECT_EQ(legal.find('\n'), std::string::npos);
    EXPECT_NE(legal.find("2026"), std::string::npos);
    EXPECT_NE(legal.find("Viridov"), std::string::npos);
}
