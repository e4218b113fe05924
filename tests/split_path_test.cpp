/*
 * Checks how SplitPath divides a path into drive, directory, name and extension, and what
 * DeriveTargetName builds from the same text. A table of named cases covers the grammar with short
 * paths. The separate limit tests build long strings whose lengths put a cut at a chosen byte of a
 * three-byte character.
 */
#include "core/io/split_path.h"

#include <gtest/gtest.h>

#include <string>

namespace dotforge::testing {
namespace {

struct SplitCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    std::string path;
    PathParts parts;
    std::string target;
};
// Found by argument-dependent lookup, so it must stay in the namespace of SplitCase; failures then
// show the case name.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, PartsAndDerivedTarget) {
    const SplitCase& c = GetParam();
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.parts.drive);
    EXPECT_EQ(parts.directory, c.parts.directory);
    EXPECT_EQ(parts.name, c.parts.name);
    EXPECT_EQ(parts.extension, c.parts.extension);
    EXPECT_EQ(DeriveTargetName(c.path), c.target);
}

// A last component of "." or ".." belongs to the directory, so "/pics/." gives the target
// "/pics/." + ".lcm" = "/pics/..lcm". A colon marks a drive only as the second byte.
INSTANTIATE_TEST_SUITE_P(
    Paths, Split,
    ::testing::Values(
        SplitCase{"UnixPath", "/home/pics/logo.bmp", {"", "/home/pics/", "logo", ".bmp"}, "/home/pics/logo.lcm"},
        SplitCase{"DrivePath", "C:\\pics\\logo.bmp", {"C:", "\\pics\\", "logo", ".bmp"}, "C:\\pics\\logo.lcm"},
        SplitCase{"OnlyLastExtension", "/pics/a.b.bmp", {"", "/pics/", "a.b", ".bmp"}, "/pics/a.b.lcm"},
        SplitCase{"DottedFolderNoExtension", "/my.data/logo", {"", "/my.data/", "logo", ""}, "/my.data/logo.lcm"},
        SplitCase{"NetworkPath",
                  "\\\\server\\share\\pic.bmp",
                  {"", "\\\\server\\share\\", "pic", ".bmp"},
                  "\\\\server\\share\\pic.lcm"},
        SplitCase{"OnlyAnExtension", "/pics/.bmp", {"", "/pics/", "", ".bmp"}, "/pics/.lcm"},
        SplitCase{"Dot", "/pics/.", {"", "/pics/.", "", ""}, "/pics/..lcm"},
        SplitCase{"DotDot", "/pics/..", {"", "/pics/..", "", ""}, "/pics/...lcm"},
        SplitCase{"DotAlone", ".", {"", ".", "", ""}, "..lcm"},
        SplitCase{"DriveDotDot", "C:..", {"C:", "..", "", ""}, "C:...lcm"},
        SplitCase{"TrailingDot", "/pics/logo.", {"", "/pics/", "logo", "."}, "/pics/logo.lcm"},
        SplitCase{"BareName", "logo", {"", "", "logo", ""}, "logo.lcm"},
        SplitCase{"Empty", "", {"", "", "", ""}, ".lcm"},
        SplitCase{"ColonElsewhere", "/a:b/c:d.bmp", {"", "/a:b/", "c:d", ".bmp"}, "/a:b/c:d.lcm"},
        SplitCase{"WildcardsAreOrdinary", "/p/*?.bmp", {"", "/p/", "*?", ".bmp"}, "/p/*?.lcm"},
        SplitCase{"MultiByteNames", "/圖片.相簿/標誌.bmp", {"", "/圖片.相簿/", "標誌", ".bmp"}, "/圖片.相簿/標誌.lcm"}),
    [](const auto& info) { return std::string(info.param.name); });

// UTF-8 continuation bytes have the form 10xxxxxx, so a cut before any other byte, or at the end,
// splits no character.
bool IsCharacterBoundary(const std::string& whole, std::size_t at) {
    return at >= whole.size() || (static_cast<unsigned char>(whole[at]) & 0xC0) != 0x80;
}

// Long paths are cut at 260 bytes, and each part at 255, never inside a UTF-8 sequence.
TEST(SplitLimits, PathCutFallsBetweenCharacters) {
    const std::string han = "漢"; // three bytes
    // The folder takes 152 bytes, leaving 108 for the name. Prefixes 0, 1 and 2 shift the
    // characters so that the kept lengths are 260, 258 and 259.
    for (std::size_t prefix = 0; prefix < 3; ++prefix) {
        std::string name(prefix, 'n');
        while (name.size() < 200) {
            name += han;
        }
        const std::string path = "/" + std::string(150, 'f') + "/" + name + ".bmp";
        const PathParts parts = SplitPath(path);
        const std::string joined = parts.drive + parts.directory + parts.name + parts.extension;
        EXPECT_LE(joined.size(), 260u);
        EXPECT_GE(joined.size(), 258u);
        EXPECT_EQ(path.compare(0, joined.size(), joined), 0) << "not a prefix of the path";
        EXPECT_TRUE(IsCharacterBoundary(path, joined.size()));
        EXPECT_EQ(parts.extension, ""); // the extension lay beyond the cut
    }
}

TEST(SplitLimits, PartCutFallsBetweenCharacters) {
    const std::string han = "漢";
    std::string name = "ab";
    while (name.size() < 254) {
        name += han;
    }
    // The lengths below depend on this: 2 + 84 * 3 = 254, one byte short of the part limit. The
    // paths stay under 260 bytes, so only that limit acts.
    ASSERT_EQ(name.size(), 254u);
    EXPECT_EQ(SplitPath(name + han).name, name); // 255 would cut the last character in two
    EXPECT_EQ(SplitPath(name + "x" + han).name, name + "x");
    // Stray continuation bytes that start no sequence count one byte each.
    EXPECT_EQ(SplitPath(std::string(254, 'x') + "\x80\x80").name.size(), 255u);
}

TEST(SplitLimits, WithinTheLimitsTheConcatenationGivesBackThePath) {
    // 3 + 200 + 1 + 40 + 7 = 251 bytes, with the directory at 202, so neither limit applies.
    const std::string path = "C:/" + std::string(200, 'f') + "/" + std::string(40, 'n') + ".bitmap";
    ASSERT_LE(path.size(), 260u);
    const PathParts parts = SplitPath(path);
    EXPECT_EQ(parts.drive + parts.directory + parts.name + parts.extension, path);
}

} // namespace
} // namespace dotforge::testing
