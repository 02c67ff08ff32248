// A text from outside cut where it is logged or stored: never inside a UTF-8 character, never more
// than the bytes asked for, and as much of it as fits.
#include "Utf8Cut.h"

#include <gtest/gtest.h>

#include <string>

namespace brisko::platform {
namespace {

TEST(Utf8Cut, KeepsTheLongestStartThatEndsOnACharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxBytes;
        std::string kept;
    };
    const Case cases[] = {
        {"shorter than the cut", "Zé", 10, "Zé"},
        {"exactly the cut", "Zé", 3, "Zé"},
        {"ASCII", "abcdef", 4, "abcd"},
        {"after a whole two-byte character", "aéb", 3, "aé"},
        {"inside a two-byte character", "aéb", 2, "a"},
        {"inside a three-byte character, after its first byte", "a€b", 2, "a"},
        {"inside a three-byte character, after its second byte", "a€b", 3, "a"},
        {"after a whole three-byte character", "a€b", 4, "a€"},
        {"inside a four-byte character, each byte", "a🛵b", 2, "a"},
        {"inside a four-byte character, third byte", "a🛵b", 3, "a"},
        {"inside a four-byte character, fourth byte", "a🛵b", 4, "a"},
        {"after a whole four-byte character", "a🛵b", 5, "a🛵"},
        {"nothing fits", "é", 1, ""},
        {"nothing asked", "abc", 0, ""},
        {"a stray continuation byte counts as a character",
         "aé\x80\x80"
         "b",
         4, "aé\x80"},
        {"a lead byte without its continuation",
         "a\xC3"
         "bc",
         2, "a\xC3"},
        {"a run of continuation bytes", std::string("a") + std::string(6, '\x80'), 5,
         std::string("a") + std::string(4, '\x80')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutUtf8(c.text, c.maxBytes), c.kept) << c.what;
    }
}

} // namespace
} // namespace brisko::platform
