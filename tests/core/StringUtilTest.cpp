/*
 * Checks three path helpers that work in place or into bounded buffers. One is a case-insensitive
 * search that lowercases both of its arguments. One copies the name after the last backslash into
 * a fixed-size buffer. One removes everything up to and including a run directory marker.
 */
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(StringUtil, StrStrNoCaseLowerCasesBothInPlace) {
    char text[] = "Scenes\\Menu\\\xC0rt.PNG";
    char pattern[] = "MENU";
    // Both arguments are lowercased in place, so each must be a writable array. The match offset
    // of 7 is the length of the leading scenes folder plus its backslash.
    char* found = StrStrNoCase(text, pattern);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found - text, 7);
    EXPECT_STREQ(text, "scenes\\menu\\\xC0rt.png"); // bytes above ASCII are left alone
    EXPECT_STREQ(pattern, "menu");

    char other[] = "Journal";
    char missing[] = "X";
    EXPECT_EQ(StrStrNoCase(other, missing), nullptr);
    // A miss still leaves the searched text lowercased.
    EXPECT_STREQ(other, "journal");
}

TEST(StringUtil, GetFileNameOfPath) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"scenes\\menu\\menu.scn", "menu.scn"},
        {"menu.scn", "menu.scn"},
        {"scenes\\", ""},
        {"a/b.png", "a/b.png"}, // only backslashes separate
    };
    for (const Case& c : cases) {
        char out[32];
        GetFileNameOfPath(out, sizeof out, c.path);
        EXPECT_STREQ(out, c.name) << c.path;
    }
    char small[4];
    GetFileNameOfPath(small, sizeof small, "x\\longname");
    // With a four-byte buffer, only three characters of the name fit before the terminator.
    EXPECT_STREQ(small, "lon");
}

TEST(StringUtil, StripRunPrefix) {
    struct Case {
        const char* path;
        const char* result;
    } cases[] = {
        {"/home/player/game/run/movies/intro.ogv", "movies/intro.ogv"},
        {"C:\\game\\run\\movies\\intro.ogv", "movies\\intro.ogv"},
        {"movies\\intro.ogv", "movies\\intro.ogv"},
        {"C:\\run\\x/y.ogv", "C:\\run\\x/y.ogv"}, // holds a slash, so only "/run/" is looked for
        {"/run/a/run/b", "a/run/b"},              // the first marker counts
        {"/games/runner/a.ogv", "/games/runner/a.ogv"},
    };
    for (const Case& c : cases) {
        char path[256];
        // The path is copied into a writable buffer because StripRunPrefix rewrites it in place.
        std::snprintf(path, sizeof path, "%s", c.path);
        StripRunPrefix(path);
        EXPECT_STREQ(path, c.result) << c.path;
    }
}
