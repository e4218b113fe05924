#include "Preview.h"

#include "core/convert.h"
#include "core/errors.h"
#include "core/io/file_identity.h"
#include "core/io/split_path.h"
#include "core/io/targets.h"
#include "core/outcome.h"
#include "core/write/png_write.h"

#include "Graphics.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <vector>

using namespace platform;

// Null while no preview exists: TMain_Form::PreviewClick creates it and clears the pointer again
// when the window is destroyed. The main window tests it before each use.
TPreview_Form* Preview_Form = nullptr;

namespace {

// The looks in the order of the core's table, by the names the window gives them.
struct LookItem {
    dotforge::Look look;
    const char* caption;
};
// The position in this table is also the item index in Look_CB, and ChosenLook maps it back, so a
// look is added or moved here and nowhere else in the window.
constexpr std::array<LookItem, 3> kLookItems = {{
    {dotforge::Look::Lcd, "LCD"},
    {dotforge::Look::Oled, "OLED"},
    {dotforge::Look::Paper, "紙張"},
}};

const std::string kNoSourceHint = "尚未選擇來源圖檔：請在主視窗選擇，或把圖檔拖進主視窗。";
const std::string kNoPixels = "圖形沒有任何像素，沒有東西可以預覽。";
const std::string kOverSource = "預覽不會寫到來源圖檔上，請換一個檔名。";
const std::string kEveryPixelLit = "注意：沒有任何像素的索引是 255，單色模組會點亮每一個像素。"
                                   "請把背景設為索引 255。";
const std::string kByColour = "這是全彩圖檔：可用 dotforge-cli 依顏色轉換"
                              "（單色模組用 --threshold 或 --dither，256 色模組用 --palette）。";
const std::string kRunLength = "這是行程長度壓縮（RLE）的圖檔：請另存為未壓縮格式，"
                               "或用 dotforge-cli 以 --palette 或 --threshold 依顏色轉換。";

// The module list's item for a row: the main form's own item, or the panel module's name and what it serves.
std::string ModuleItem(const dotforge::ModuleRow& row) {
    if (!row.item.empty()) {
        return std::string(row.item);
    }
    return std::string(row.cliName) + " (" + std::string(row.serves.empty() ? row.help : row.serves) + ")";
}

int ModuleIndex(dotforge::Module module) {
    const auto modules = dotforge::Modules();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (modules[i].module == module) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// The refusal of a source as the window tells it; too large names the module's own largest picture.
std::string RefusalText(dotforge::Outcome refusal, dotforge::Module module) {
    const dotforge::ModuleRow& row = dotforge::RowOf(module);
    if (refusal == dotforge::Outcome::TooLarge && !row.Indexed()) {
        return "圖形大小超過 " + std::to_string(row.maxWidth) + " x " + std::to_string(row.maxHeight) + "!!";
    }
    return std::string(dotforge::OutcomeText(refusal));
}

// The window's margin, the space between the controls of a row and between the rows, and the extra space before
// the grid's check box, in the design's pixels.
constexpr int kMargin = 8;
constexpr int kSpacing = 6;
constexpr int kGroupGap = 12;
// The least the picture area takes, however small the window is made.
constexpr platform::TSize kLeastPanel{160, 100};
// The least width of the module list; its long items are cut at its edge.
constexpr int kLeastList = 120;

} // namespace

// ---- TPreviewPanel ----------------------------------------------------------------------------------------

TPreviewPanel::TPreviewPanel(TControl* parent) : TPictureBox(parent) {}

void TPreviewPanel::Show(const dotforge::PreviewSubject* subject, dotforge::Module module, dotforge::Look look,
                         bool grid) {
    subject_ = subject;
    options_.module = module;
    options_.look = look;
    options_.grid = grid;
    Render();
}

void TPreviewPanel::ShowMessage(const std::string& message) {
    subject_ = nullptr;
    rendered_ = {};
    scale_ = 0;
    SetMessage(message);
}

void TPreviewPanel::Render() {
    rendered_ = {};
    scale_ = 0;
    if (!subject_) {
        SetMessage(Message());
        return;
    }
    // Fitted in the screen's own pixels, so that every module pixel is a sharp block on any screen. A picture
    // larger than the panel is drawn at a scale of 1 and shown smaller (TPictureBox).
    const TSize area = DeviceSize();
    scale_ = std::min(dotforge::ScaleToFit(subject_->width, subject_->height, area.width, area.height),
                      std::max(dotforge::LargestScale(subject_->width, subject_->height), dotforge::kMinScale));
    dotforge::PreviewOptions options = options_;
    options.scale = scale_;
    // Below the grid's smallest scale a line would hide the module pixels; the picture goes without it.
    options.grid = options_.grid && scale_ >= dotforge::kMinGridScale;
    rendered_ = dotforge::RenderPreview(subject_->View(), subject_->colours, options);
    SetPicture(rendered_);
}

void TPreviewPanel::Resized() {
    if (subject_) {
        Render();
    }
}

// ---- TPreview_Form ----------------------------------------------------------------------------------------

TPreview_Form::TPreview_Form(TControl* Owner) : TForm(Owner) {
    SetCaption("預覽");
    TControl* client = ClientArea();
    const TFont font13 = SansSerif(13);

    Module_ST = new TStaticText(client, "模組");
    SetFont(Module_ST, font13);
    Module_ST->SetCentredVertically(true);

    std::vector<std::string> modules;
    for (const dotforge::ModuleRow& row : dotforge::Modules()) {
        modules.push_back(ModuleItem(row));
    }
    Module_CB = new TComboBox(client, modules);
    Module_CB->SetStyle(TComboBoxStyle::csDropDownList);

    Look_ST = new TStaticText(client, "外觀");
    SetFont(Look_ST, font13);
    Look_ST->SetCentredVertically(true);

    std::vector<std::string> looks;
    for (const LookItem& item : kLookItems) {
        looks.emplace_back(item.caption);
    }
    Look_CB = new TComboBox(client, looks);
    Look_CB->SetStyle(TComboBoxStyle::csDropDownList);

    Grid_CB = new TCheckBox(client, "格線");
    SetFont(Grid_CB, font13);

    Save_B = new TButton(client, "存成 PNG");
    SetFont(Save_B, font13);

    Panel = new TPreviewPanel(client);

    Notice_ST = new TStaticText(client);
    SetFont(Notice_ST, font13);
    Notice_ST->SetWordWrap(true);
    SetVisible(Notice_ST, false);

    Preview_SD = new TSaveDialog(this);
    Preview_SD->Filter = "PNG[*.png]|*.png|Any File[*.*]|*.*";

    SetClientSize(360, 300);
    SetEscapeCloses(true);
    SetEnabled(Save_B, false);
    SetTabOrder({Module_CB, Look_CB, Grid_CB, Save_B});

    Connect(Module_CB, this, &TPreview_Form::Module_CBChange);
    Connect(Look_CB, this, &TPreview_Form::LookChange);
    Connect(Grid_CB, this, &TPreview_Form::Grid_CBClick);
    Connect(Save_B, this, &TPreview_Form::Save_BClick);
    Panel->ShowMessage(kNoSourceHint);
    Arrange();
}

TPreview_Form::~TPreview_Form() {
    if (Preview_Form == this) {
        Preview_Form = nullptr;
    }
}

void TPreview_Form::Arrange() {
    const TSize client = ClientSize();
    // The module list along the top, as wide as the window lets it be.
    const TSize moduleText = PreferredSize(Module_ST);
    const TSize moduleList = PreferredSize(Module_CB);
    const int modulesRow = std::max(moduleText.height, moduleList.height);
    SetBounds(Module_ST, {kMargin, kMargin, moduleText.width, modulesRow});
    const int listLeft = kMargin + moduleText.width + kSpacing;
    SetBounds(Module_CB, {listLeft, kMargin + (modulesRow - moduleList.height) / 2,
                          std::max(client.width - kMargin - listLeft, kLeastList), moduleList.height});

    // The row of controls below it, the save button at its right end.
    const int rowTop = kMargin + modulesRow + kSpacing;
    const TSize look = PreferredSize(Look_ST);
    const TSize combo = PreferredSize(Look_CB);
    const TSize grid = PreferredSize(Grid_CB);
    const TSize save = PreferredSize(Save_B);
    const int row = std::max({look.height, combo.height, grid.height, save.height});
    const auto centred = [row, rowTop](int height) { return rowTop + (row - height) / 2; };
    int x = kMargin;
    SetBounds(Look_ST, {x, rowTop, look.width, row});
    x += look.width + kSpacing;
    SetBounds(Look_CB, {x, centred(combo.height), combo.width, combo.height});
    x += combo.width + kSpacing + kGroupGap;
    SetBounds(Grid_CB, {x, centred(grid.height), grid.width, grid.height});
    x += grid.width + kSpacing;
    SetBounds(Save_B,
              {std::max(x, client.width - kMargin - save.width), centred(save.height), save.width, save.height});

    // The notice, when there is one, along the bottom; the picture between.
    const int width = std::max(client.width - 2 * kMargin, 0);
    int bottom = client.height - kMargin;
    if (!notice_.empty()) {
        const int height = PreferredHeight(Notice_ST, width);
        bottom -= height;
        SetBounds(Notice_ST, {kMargin, bottom, width, height});
        bottom -= kSpacing;
    }
    const int top = rowTop + row + kSpacing;
    SetMinimumClientSize(
        {std::max({x + save.width + kMargin, kLeastPanel.width + 2 * kMargin, listLeft + kLeastList + kMargin}),
         top + kLeastPanel.height + client.height - bottom});
    SetBounds(Panel, {kMargin, top, width, std::max(bottom - top, 0)});
}

void TPreview_Form::FormResize() {
    Arrange();
}

void TPreview_Form::Tell(const dotforge::ConvertReport& report) {
    const std::string notice = report.everyPixelLit       ? kEveryPixelLit
                               : report.runLength         ? kRunLength
                               : report.byColourWouldRead ? kByColour
                                                          : std::string();
    notice_ = notice;
    Notice_ST->SetCaption(notice);
    SetVisible(Notice_ST, !notice.empty());
    Arrange();
}

void TPreview_Form::Follow(const std::string& source, dotforge::Module module) {
    if (source != source_) {
        // A new source suggests its own preview name, beside it.
        Preview_SD->FileName = source.empty() ? std::string() : dotforge::ReplaceExtension(source, ".preview.png");
    }
    source_ = source;
    if (module != followed_) {
        // The main window's module changed: the list follows it, and the user's own choice here gives way.
        followed_ = module;
        module_ = module;
        // Module_CBChange sees the module shown already and does nothing more.
        Module_CB->SetItemIndex(ModuleIndex(module));
    }
    stale_ = true;
    if (IsVisible(this)) {
        Load();
    }
}

void TPreview_Form::Module_CBChange(TObject* /*Sender*/) {
    const int index = Module_CB->ItemIndex();
    const auto modules = dotforge::Modules();
    if (index < 0 || static_cast<std::size_t>(index) >= modules.size() ||
        modules[static_cast<std::size_t>(index)].module == module_) {
        return;
    }
    module_ = modules[static_cast<std::size_t>(index)].module;
    stale_ = true;
    if (IsVisible(this)) {
        Load();
    }
}

TPoint PreviewPlacement(const TRect& main, TSize size, const TRect& area) {
    constexpr int kGap = 8;
    struct Side {
        TPoint at;  // the window's top-left corner there
        int room;   // the room there, along the way out from the main window
        int needed; // what the window takes of it
    };
    // Right and left keep the main window's top; below and above its left edge.
    const Side sides[] = {
        {{main.Right() + kGap, main.top}, area.Right() - main.Right() - kGap, size.width},
        {{main.left - kGap - size.width, main.top}, main.left - area.left - kGap, size.width},
        {{main.left, main.Bottom() + kGap}, area.Bottom() - main.Bottom() - kGap, size.height},
        {{main.left, main.top - kGap - size.height}, main.top - area.top - kGap, size.height},
    };
    const Side* chosen = nullptr;
    for (const Side& side : sides) {
        if (side.room >= side.needed) {
            chosen = &side;
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = std::max_element(std::begin(sides), std::end(sides),
                                  [](const Side& a, const Side& b) { return a.room < b.room; });
    }
    // On the screen in any case; along the side, moved only as far as the screen asks.
    return {std::clamp(chosen->at.x, area.left, std::max(area.left, area.Right() - size.width)),
            std::clamp(chosen->at.y, area.top, std::max(area.top, area.Bottom() - size.height))};
}

namespace {

// Beside the main window on the screen it stands on.
TPoint BesidePosition(const TForm& main, TSize size) {
    return PreviewPlacement(main.FrameBounds(), size, main.WorkArea());
}

TSize FrameSize(const TForm& form) {
    const TRect frame = form.FrameBounds();
    return {frame.width, frame.height};
}

} // namespace

void TPreview_Form::ShowBeside(const TForm& main) {
    const bool first = !placed_;
    placed_ = true;
    if (first) {
        MoveTo(this, BesidePosition(main, FrameSize(*this)));
    }
    BringUp();
    // The frame and the layout's final size are known only once the window is up; place it again with them.
    if (first) {
        MoveTo(this, BesidePosition(main, FrameSize(*this)));
    }
}

void TPreview_Form::FormShow() {
    if (stale_) {
        Application->Guard([this] { Load(); });
    }
}

void TPreview_Form::Load() {
    stale_ = false;
    // The panel lets go of the picture it draws before that picture goes.
    Panel->ShowMessage({});
    subject_.reset();
    if (source_.empty()) {
        Panel->ShowMessage(kNoSourceHint);
        SetEnabled(Save_B, false);
        return;
    }
    std::string refusal;
    try {
        auto pixels = std::make_unique<std::array<std::uint8_t, dotforge::kBufferSize>>();
        dotforge::PreviewSubject subject = dotforge::LoadPreviewSubject(source_, module_, {}, *pixels);
        if (!subject.Accepted()) {
            refusal = RefusalText(*subject.refusal, module_);
        } else if (subject.Empty()) {
            refusal = kNoPixels;
        } else {
            subject_ = std::move(subject);
        }
    } catch (const dotforge::Exception& failure) {
        refusal = dotforge::WithFullStop(failure.Message());
    } catch (const std::exception& failure) {
        refusal = dotforge::WithFullStop(failure.what());
    }
    if (!subject_) {
        Panel->ShowMessage(refusal);
        SetEnabled(Save_B, false);
        return;
    }
    Redraw();
    SetEnabled(Save_B, true);
}

void TPreview_Form::Redraw() {
    // Does nothing while a message is shown. Changes of look or grid come straight here and reuse
    // the loaded subject without reading the file.
    if (subject_) {
        Panel->Show(&*subject_, module_, ChosenLook(), Grid_CB->Checked());
    }
}

dotforge::Look TPreview_Form::ChosenLook() const {
    const int index = Look_CB->ItemIndex();
    // Qt reports -1 when nothing is selected; that and an index past the table fall back to the
    // LCD look.
    return index >= 0 && index < static_cast<int>(kLookItems.size()) ? kLookItems[static_cast<std::size_t>(index)].look
                                                                     : dotforge::Look::Lcd;
}

void TPreview_Form::LookChange(TObject* /*Sender*/) {
    Redraw();
}

void TPreview_Form::Grid_CBClick(TObject* /*Sender*/) {
    Redraw();
}

void TPreview_Form::Save_BClick(TObject* /*Sender*/) {
    if (Panel->Rendered().rgb.empty() || !Preview_SD->Execute()) {
        return;
    }
    if (dotforge::FileKey(Preview_SD->FileName) == dotforge::FileKey(source_)) {
        MessageDlg(kOverSource, mtError, mbOK, 0);
        return;
    }
    const dotforge::RgbImage& image = Panel->Rendered();
    dotforge::FileTarget target(Preview_SD->FileName, dotforge::FileTarget::PipeWait::Never);
    const dotforge::Outcome outcome =
        dotforge::WriteWhole(target, [&](dotforge::OutputStream& stream) { dotforge::WritePngRgb(image, stream); });
    if (outcome != dotforge::Outcome::Converted) {
        MessageDlg(std::string(dotforge::OutcomeText(outcome)), mtError, mbOK, 0);
    }
}
