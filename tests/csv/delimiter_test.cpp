// The check of the CSV option characters: one ASCII byte, never a line break.
#include "csv/read.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace rt::literals;

namespace {

TEST(CheckDelimiter, GivesTheByteOfOneAsciiCharacter) {
    EXPECT_EQ(csv::checkDelimiter(","_s, "separator"_s), 44);
    EXPECT_EQ(csv::checkDelimiter(";"_s, "separator"_s), 59);
    EXPECT_EQ(csv::checkDelimiter("\t"_s, "separator"_s), 9);
    EXPECT_EQ(csv::checkDelimiter("\""_s, "quote"_s), 34);
    EXPECT_EQ(csv::checkDelimiter("'"_s, "quote"_s), 39);
}

// The message line goes to standard output; the death tests send it to standard error to match it.
#define EXPECT_OPTION_FAULT(text, what, message)                                                             \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            dup2(2, 1);                                                                                      \
            csv::checkDelimiter(text, what);                                                                 \
        },                                                                                                   \
        ::testing::ExitedWithCode(1), message)

TEST(CheckDelimiterDeathTest, RefusesAnythingButOneAsciiCharacter) {
    EXPECT_OPTION_FAULT(""_s, "separator"_s,
                        "^csv: the separator must be one ASCII character, like \",\" or \";\", not \"\"\n$");
    EXPECT_OPTION_FAULT("§"_s, "separator"_s,
                        "^csv: the separator must be one ASCII character, like \",\" or \";\", not \"§\"\n$");
    EXPECT_OPTION_FAULT(",;"_s, "quote"_s,
                        "^csv: the quote must be one ASCII character, like \",\" or \";\", not \",;\"\n$");
}

TEST(CheckDelimiterDeathTest, RefusesLineBreaks) {
    EXPECT_OPTION_FAULT("\r"_s, "quote"_s, "^csv: the quote can't be a line break\n$");
    EXPECT_OPTION_FAULT("\n"_s, "separator"_s, "^csv: the separator can't be a line break\n$");
}

} // namespace
