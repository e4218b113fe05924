// What both platform layers take alike: the designs' lengths at other densities, and what typing into a combo
// box selects and completes.
#include "platform/common/ComboTyping.h"
#include "platform/common/Geometry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using platform::ComboEdit;
using platform::Scaled;
using platform::TRect;

// A case's name as gtest takes it: letters, digits and underscores.
template <class Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        // The cast keeps a char above 127 from reaching std::isalnum as a negative number, which
        // is undefined. Names that differ only in punctuation come out alike, and gtest refuses
        // duplicates.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

struct LengthCase {
    const char* name;
    int pixels;
    int dpi;
    int expected;
};

// The expected length is pixels * dpi / 96, rounded: 75 at 144 is 112.5 and gives 113, 13 at 120
// is 16.25 and gives 16, -3 at 144 is -4.5 and gives -5.
const LengthCase kLengths[] = {
    {"as designed", 75, 96, 75},
    {"half again", 75, 144, 113},
    {"half again, half a pixel rounds up", 25, 144, 38},
    {"twice", 75, 192, 150},
    {"a quarter more", 13, 120, 16},
    {"zero", 0, 192, 0},
    {"negative, half away from zero", -3, 144, -5},
};

class ScaledLength : public testing::TestWithParam<LengthCase> {};

TEST_P(ScaledLength, RoundsToTheNearestPixel) {
    EXPECT_EQ(Scaled(GetParam().pixels, GetParam().dpi), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Geometry, ScaledLength, testing::ValuesIn(kLengths), CaseName<LengthCase>);

// A rectangle is written left, top, width, height, but its edges are what is scaled. At 144 the
// right edge 83 becomes 124.5, so 125, and less the left edge 12 that leaves a width of 113.
TEST(ScaledRect, ScalesTheEdges) {
    // The main window's source button: its right and bottom edges at 83 and 65.
    EXPECT_EQ(Scaled(TRect{8, 40, 75, 25}, 144), (TRect{12, 60, 113, 38}));
    EXPECT_EQ(Scaled(TRect{8, 40, 75, 25}, 192), (TRect{16, 80, 150, 50}));
    EXPECT_EQ(Scaled(TRect{8, 40, 75, 25}, 96), (TRect{8, 40, 75, 25}));
}

TEST(ScaledRect, ControlsThatTouchStillTouch) {
    // One-pixel and odd-sized neighbours, where scaling each size by itself would leave gaps or overlaps.
    const TRect first{3, 5, 1, 7};
    const TRect second{4, 12, 3, 1};
    // At 108 the shared edge 4 scales to 4.5 and rounds to 5 for both. The first width of 1,
    // scaled alone, would stay 1 and end at 4, one pixel short.
    for (const int dpi : {96, 108, 120, 144, 168, 192, 240}) {
        SCOPED_TRACE(dpi);
        EXPECT_EQ(Scaled(first, dpi).Right(), Scaled(second, dpi).left);
        EXPECT_EQ(Scaled(first, dpi).Bottom(), Scaled(second, dpi).top);
    }
}

// ---- Typing into a combo box ------------------------------------------------------------------------------

bool BeginsWithAnyCase(const std::string& item, const std::string& typed) {
    if (typed.size() > item.size()) {
        return false;
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(item[i])) != std::tolower(static_cast<unsigned char>(typed[i]))) {
            return false;
        }
    }
    // Empty text begins every item, so TypedIntoCombo itself has to see that "everything deleted"
    // selects nothing.
    return true;
}

// lengthBefore less selectedBefore is what a key leaves of the old text, and typed is longer than
// that in each row that selects an item. With 5 and 4, "al" is 2 against 1, so a key was typed;
// "A" is 1 against 1, so something was only deleted.
struct TypingCase {
    const char* name;
    std::string typed;
    std::size_t lengthBefore;
    std::size_t selectedBefore;
    int index;
    std::size_t selectionStart;
    std::size_t selectionEnd;
};

// The order matters: "bet" has to take Beta at 1, although Bet at 3 matches it in full.
const std::vector<std::string> kItems = {"Alpha", "Beta", "alphabet", "Bet"};

const TypingCase kTyping[] = {
    {"first letter completes the first item", "a", 0, 0, 0, 1, 5},
    {"any case", "BE", 1, 0, 1, 2, 4},
    {"the first of several items", "bet", 2, 0, 1, 3, 4},
    {"typing on past one item finds the next", "alphab", 5, 0, 2, 6, 8},
    {"a key typed over the completion", "al", 5, 4, 0, 2, 5},
    {"the whole item typed", "Beta", 3, 0, 1, 4, 4},
    {"no item begins so", "x", 0, 0, -1, 0, 0},
    {"Backspace over the completion", "A", 5, 4, -1, 0, 0},
    {"Backspace at the end", "Alph", 5, 0, -1, 0, 0},
    {"everything deleted", "", 5, 5, -1, 0, 0},
    {"a letter typed over all, replacing it", "b", 5, 5, 1, 1, 4},
};

class Typing : public testing::TestWithParam<TypingCase> {};

TEST_P(Typing, SelectsAndCompletes) {
    const TypingCase& c = GetParam();
    const ComboEdit edit =
        platform::TypedIntoCombo(kItems, c.typed, c.lengthBefore, c.selectedBefore, BeginsWithAnyCase);
    // On a match the selection runs from the typed length to the item's length, as 6 to 8 for
    // "alphab" in alphabet; with no match both ends are 0.
    EXPECT_EQ(edit.index, c.index);
    EXPECT_EQ(edit.selectionStart, c.selectionStart);
    EXPECT_EQ(edit.selectionEnd, c.selectionEnd);
}

INSTANTIATE_TEST_SUITE_P(ComboBox, Typing, testing::ValuesIn(kTyping), CaseName<TypingCase>);

TEST(Typing, NoItemsNoSelection) {
    const std::vector<std::string> none;
    EXPECT_EQ(platform::TypedIntoCombo(none, std::string("a"), 0, 0, BeginsWithAnyCase).index, -1);
}

} // namespace
