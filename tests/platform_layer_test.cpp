// The platform layer's own behaviour, the same whichever layer the build takes (platform/qt/ on Linux,
// platform/win32/ on Windows, run under wine): the controls' places in the screen's pixels, typing into a combo
// box, the shortcuts' texts, what the message boxes and the default error report say. Only the layer's names and
// the seams the layers share are used here.
#include "Buttons.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "Seams.h"
#include "StdCtrls.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::seams::BoxSeen;

// One application object for the suite, made at its start: a test listing makes none.
class Layer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "platform_layer_tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<platform::TApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application_.reset(); }

    void SetUp() override {
        form_ = std::make_unique<platform::TForm>();
        form_->SetClientSize(484, 155);
        platform::seams::SetBoxHook(
            [this](const platform::BoxRequest& box) { boxes_.push_back(platform::seams::Seen(box)); });
    }
    void TearDown() override {
        platform::seams::SetBoxHook({});
        form_.reset();
    }

    int Dpi() const { return static_cast<int>(platform::PixelRatio(form_.get()) * platform::kDesignDpi + 0.5); }

    static std::unique_ptr<platform::TApplication> application_;
    std::unique_ptr<platform::TForm> form_;
    std::vector<BoxSeen> boxes_;
};
std::unique_ptr<platform::TApplication> Layer::application_;

const std::vector<std::string> kModules = {"KORVEL-A (256Color)", "KORVEL-B (Mono)"};

// ---- Geometry ---------------------------------------------------------------------------------------------

enum class Kind { Button, BitButton, PathText, ComboBox, CheckBox };

struct GeometryCase {
    const char* name;
    Kind kind;
    platform::TRect design;
};

class Geometry : public Layer, public testing::WithParamInterface<GeometryCase> {};

// Each kind of control stands where the design puts it, scaled to the screen, its height too: a combo box takes
// the table's height rather than its font's.
TEST_P(Geometry, ControlsStandWhereTheDesignPutsThem) {
    const GeometryCase& c = GetParam();
    platform::TControl* client = form_->ClientArea();
    platform::TControl* control = nullptr;
    switch (c.kind) {
    case Kind::Button:
        control = new platform::TButton(client, "來源圖檔");
        break;
    case Kind::BitButton:
        control = new platform::TBitBtn(client, "轉換");
        break;
    case Kind::PathText: {
        auto* text = new platform::TStaticText(client);
        text->SetBevelKind(platform::TBevelKind::bkTile);
        control = text;
        break;
    }
    case Kind::ComboBox:
        control = new platform::TComboBox(client, kModules);
        break;
    case Kind::CheckBox:
        control = new platform::TCheckBox(client, "格線");
        break;
    }
    platform::SetBounds(control, c.design);
    EXPECT_EQ(platform::seams::DeviceBounds(control), platform::Scaled(c.design, Dpi()));
}

INSTANTIATE_TEST_SUITE_P(MainForm, Geometry,
                         testing::Values(GeometryCase{"SourceButton", Kind::Button, {8, 40, 75, 25}},
                                         GeometryCase{"ConvertButton", Kind::BitButton, {312, 120, 75, 25}},
                                         GeometryCase{"SourcePath", Kind::PathText, {96, 48, 377, 17}},
                                         GeometryCase{"ModuleList", Kind::ComboBox, {88, 8, 145, 21}},
                                         GeometryCase{"FormatList", Kind::ComboBox, {336, 8, 73, 21}},
                                         GeometryCase{"GridBox", Kind::CheckBox, {200, 60, 60, 17}}),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// ---- Typing into a combo box ------------------------------------------------------------------------------

struct TypingCase {
    const char* name;
    const char* keys;
    int index;
    const char* text;
    const char* selected;
};

class Typing : public Layer, public testing::WithParamInterface<TypingCase> {};

// Typing selects the first item begun so (any case) and completes it in the item's own case, the rest selected; an
// edit that leaves no such item, or that only deletes, selects none and keeps the text. Changes are told.
TEST_P(Typing, SelectsAndCompletesAsTyped) {
    const TypingCase& c = GetParam();
    auto* combo = new platform::TComboBox(form_->ClientArea(), kModules);
    platform::SetBounds(combo, {88, 8, 145, 21});
    combo->SetItemIndex(-1);
    // The changes of selection, as a window's handler hears them.
    struct Listener : platform::TForm {
        int changes = 0;
        int last = -1;
        void Changed(platform::TObject* Sender) {
            ++changes;
            last = static_cast<platform::TComboBox*>(Sender)->ItemIndex();
        }
    } listener;
    platform::Connect(combo, &listener, &Listener::Changed);
    platform::seams::TypeInto(combo, c.keys);
    EXPECT_EQ(combo->ItemIndex(), c.index);
    const platform::seams::FieldSeen field = platform::seams::Field(combo);
    EXPECT_EQ(field.text, c.text);
    EXPECT_EQ(field.selected, c.selected);
    if (c.index >= 0) {
        EXPECT_GE(listener.changes, 1);
    }
    EXPECT_EQ(listener.last, c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Combo, Typing,
    testing::Values(TypingCase{"FirstLetter", "k", 0, "KORVEL-A (256Color)", "ORVEL-A (256Color)"},
                    TypingCase{"AnyCase", "korvel-b", 1, "KORVEL-B (Mono)", " (Mono)"},
                    TypingCase{"NoItem", "x", -1, "x", ""}, TypingCase{"PastEveryItem", "kx", -1, "Kx", ""},
                    TypingCase{"BackspaceKeepsTheText", "k\b", -1, "K", ""},
                    TypingCase{"TypedAgainAfterBackspace", "korvel-\bb", 1, "KORVEL-B (Mono)", " (Mono)"}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// ---- Shortcuts --------------------------------------------------------------------------------------------

TEST_F(Layer, ShortcutsReadAsTheMenusShowThem) {
    EXPECT_EQ(platform::seams::ShortCutShown('S', platform::ssCtrl), "Ctrl+S");
    EXPECT_EQ(platform::seams::ShortCutShown('T', platform::ssCtrl), "Ctrl+T");
    EXPECT_EQ(platform::seams::ShortCutShown('X', platform::ssCtrl), "Ctrl+X");
    EXPECT_EQ(platform::seams::ShortCutShown('P', platform::ssCtrl | platform::ssShift), "Ctrl+Shift+P");
}

// ---- Boxes ------------------------------------------------------------------------------------------------

TEST_F(Layer, BoxesSayWhatTheyAreGiven) {
    platform::MessageDlg(std::string("無法開啟檔案"), platform::mtError, platform::mbOK, 0);
    platform::ShowMessage(std::string("轉換完成"));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].caption, "Error");
    EXPECT_TRUE(boxes_[0].error);
    EXPECT_EQ(boxes_[0].text, "無法開啟檔案");
    EXPECT_EQ(boxes_[1].caption, "platform_layer_tests");
    EXPECT_FALSE(boxes_[1].error);
    EXPECT_EQ(boxes_[1].text, "轉換完成");
}

// A failure caught by the guard goes to the default error report: the program's title, the error icon, the
// message with its full stop; the handler's caller goes on.
TEST_F(Layer, TheGuardReportsEachFailureOnce) {
    bool after = false;
    platform::Application->Guard([] { throw dotforge::Exception("Stream read error"); });
    platform::Application->Guard([] { throw std::runtime_error("out of memory."); });
    platform::Application->Guard([&] { after = true; });
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].caption, "platform_layer_tests");
    EXPECT_TRUE(boxes_[0].error);
    EXPECT_EQ(boxes_[0].text, "Stream read error.");
    EXPECT_EQ(boxes_[1].text, "out of memory.");
    EXPECT_TRUE(after);
}

} // namespace
