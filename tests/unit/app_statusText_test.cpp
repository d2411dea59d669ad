// SPDX-License-Identifier: MIT
// Shortening a file name in the middle: its start and end stay, it keeps
// no more bytes than asked, and a character of several bytes is never cut.
#include <gtest/gtest.h>

#include <string>

#include "app/statusText.h"

namespace tumbla {
namespace {

// Whether every character of the text is whole: no lead byte without its
// continuation bytes, no continuation byte without its lead.
bool wholeCharacters(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

TEST(statusText, aNameIsShortenedInTheMiddleWithinItsBytesAndNeverInsideACharacter) {
    struct shortenCase {
        std::string name;
        std::size_t keep;
        std::string expected;  // "" where only the rules are checked
    };
    const std::string accents =
        "/home/\xc3\xa9t\xc3\xa9/\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.tumbla";
    const std::string wide =
        "/\xe5\x9b\xb3\xe5\x9b\xb3\xe5\x9b\xb3\xe5\x9b\xb3\xe5\x9b\xb3/"
        "\xf0\x9f\x99\x82\xf0\x9f\x99\x82.tumbla";
    const shortenCase cases[] = {
        {"/short.tumbla", 20, "/short.tumbla"},  // fits: unchanged
        {"/short.tumbla", 13, "/short.tumbla"},
        {"/a/long/folder/name.tumbla", 13, "/a/lo...umbla"},
        {"/a/long/folder/name.tumbla", 12, "/a/lo...mbla"},
        {accents, 10, ""},
        {accents, 11, ""},
        {wide, 9, ""},
        {wide, 14, ""},
    };
    for (const shortenCase& c : cases) {
        const std::string shown = shortenedInTheMiddle(c.name, c.keep);
        SCOPED_TRACE(c.name + " to " + std::to_string(c.keep) + ": " + shown);
        if (!c.expected.empty()) {
            EXPECT_EQ(shown, c.expected);
        }
        EXPECT_TRUE(wholeCharacters(shown));
        if (c.name.size() <= c.keep) continue;
        EXPECT_LE(shown.size(), c.keep);
        const std::size_t dots = shown.find("...");
        ASSERT_NE(dots, std::string::npos);
        EXPECT_EQ(c.name.substr(0, dots), shown.substr(0, dots)) << "the start is kept";
        const std::string tail = shown.substr(dots + 3);
        EXPECT_EQ(c.name.substr(c.name.size() - tail.size()), tail) << "the end is kept";
    }
}

}  // namespace
}  // namespace tumbla
