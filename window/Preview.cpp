#include "Preview.h"

#include "core/convert.h"
#include "core/errors.h"
#include "core/io/file_identity.h"
#include "core/outcome.h"
#include "core/write/png_write.h"
#include "core/io/split_path.h"
#include "core/io/targets.h"

#include "Graphics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>

using namespace platform;

TPreview_Form* Preview_Form = nullptr;

namespace {

// The looks in the order of the core's table, by the names the window gives them.
struct LookItem {
    dotforge::Look look;
    const char* caption;
};
constexpr std::array<LookItem, 3> kLookItems = {{
    {dotforge::Look::Lcd, "LCD"},
    {dotforge::Look::Oled, "OLED"},
    {dotforge::Look::Paper, "紙張"},
}};

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The module list's item for a row: the main form's own item, or the panel module's name and what it serves.
QString ModuleItem(const dotforge::ModuleRow& row) {
    if (!row.item.empty()) {
        return FromUtf8(row.item);
    }
    return FromUtf8(row.cliName) + QStringLiteral(" (") + FromUtf8(row.serves.empty() ? row.help : row.serves) +
           QStringLiteral(")");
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
QString RefusalText(dotforge::Outcome refusal, dotforge::Module module) {
    const dotforge::ModuleRow& row = dotforge::RowOf(module);
    if (refusal == dotforge::Outcome::TooLarge && !row.Indexed()) {
        return QStringLiteral("圖形大小超過 %1 x %2!!").arg(row.maxWidth).arg(row.maxHeight);
    }
    return FromUtf8(dotforge::OutcomeText(refusal));
}

const QString kNoSourceHint = QStringLiteral("尚未選擇來源圖檔：請在主視窗選擇，或把圖檔拖進主視窗。");
const QString kNoPixels = QStringLiteral("圖形沒有任何像素，沒有東西可以預覽。");
const QString kOverSource = QStringLiteral("預覽不會寫到來源圖檔上，請換一個檔名。");
const QString kEveryPixelLit = QStringLiteral("注意：沒有任何像素的索引是 255，單色模組會點亮每一個像素。"
                                              "請把背景設為索引 255。");
const QString kByColour = QStringLiteral("這是全彩圖檔：可用 dotforge-cli 依顏色轉換"
                                         "（單色模組用 --threshold 或 --dither，256 色模組用 --palette）。");
const QString kRunLength = QStringLiteral("這是行程長度壓縮（RLE）的圖檔：請另存為未壓縮格式，"
                                          "或用 dotforge-cli 以 --palette 或 --threshold 依顏色轉換。");

} // namespace

// ---- TPreviewPanel ----------------------------------------------------------------------------------------

TPreviewPanel::TPreviewPanel(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TPreviewPanel::Show(const dotforge::PreviewSubject* subject, dotforge::Module module, dotforge::Look look,
                         bool grid) {
    subject_ = subject;
    options_.module = module;
    options_.look = look;
    options_.grid = grid;
    message_.clear();
    Render();
}

void TPreviewPanel::ShowMessage(const QString& message) {
    subject_ = nullptr;
    message_ = message;
    Render();
}

void TPreviewPanel::Render() {
    rendered_ = {};
    picture_ = {};
    scale_ = 0;
    if (subject_) {
        // Fitted in the screen's own pixels, so that every module pixel is a sharp block on any screen.
        const qreal ratio = devicePixelRatioF();
        // A picture larger than the panel is drawn at a scale of 1 and shown smaller (paintEvent).
        scale_ = std::min(dotforge::ScaleToFit(subject_->width, subject_->height, static_cast<int>(width() * ratio),
                                               static_cast<int>(height() * ratio)),
                          std::max(dotforge::LargestScale(subject_->width, subject_->height), dotforge::kMinScale));
        dotforge::PreviewOptions options = options_;
        options.scale = scale_;
        // Below the grid's smallest scale a line would hide the module pixels; the picture goes without it.
        options.grid = options_.grid && scale_ >= dotforge::kMinGridScale;
        rendered_ = dotforge::RenderPreview(subject_->View(), subject_->colours, options);
        picture_ =
            QImage(rendered_.rgb.data(), rendered_.width, rendered_.height, rendered_.width * 3, QImage::Format_RGB888)
                .copy();
        picture_.setDevicePixelRatio(ratio);
    }
    update();
}

void TPreviewPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!picture_.isNull()) {
        QSizeF size = picture_.deviceIndependentSize();
        if (size.width() > width() || size.height() > height()) {
            // Larger than the panel even at a scale of 1: shown whole, smaller, smoothly.
            size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        painter.drawImage(
            QRectF(QPointF(std::floor((width() - size.width()) / 2), std::floor((height() - size.height()) / 2)), size),
            picture_);
        return;
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, message_);
}

void TPreviewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (subject_) {
        // Called by Qt's event loop: nothing may leave it as an exception.
        Application->Guard([this] { Render(); });
    }
}

// ---- TPreview_Form ----------------------------------------------------------------------------------------

TPreview_Form::TPreview_Form(QWidget* Owner) : TForm(Owner) {
    setWindowTitle(QStringLiteral("預覽"));
    QWidget* client = ClientArea();
    const QFont font13 = SansSerif(13);

    Module_ST = new TStaticText(client, QStringLiteral("模組"));
    Module_ST->setFont(font13);
    Module_ST->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QStringList modules;
    for (const dotforge::ModuleRow& row : dotforge::Modules()) {
        modules << ModuleItem(row);
    }
    Module_CB = new TComboBox(client, modules);
    Module_CB->SetStyle(TComboBoxStyle::csDropDownList);
    Module_ST->setBuddy(Module_CB);

    Look_ST = new TStaticText(client, QStringLiteral("外觀"));
    Look_ST->setFont(font13);
    Look_ST->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QStringList looks;
    for (const LookItem& item : kLookItems) {
        looks << QString::fromUtf8(item.caption);
    }
    Look_CB = new TComboBox(client, looks);
    Look_CB->SetStyle(TComboBoxStyle::csDropDownList);
    Look_ST->setBuddy(Look_CB);

    Grid_CB = new TCheckBox(client, QStringLiteral("格線"));
    Grid_CB->setFont(font13);

    Save_B = new TButton(client, QStringLiteral("存成 PNG"));
    Save_B->setFont(font13);

    Panel = new TPreviewPanel(client);

    Notice_ST = new TStaticText(client);
    Notice_ST->setFont(font13);
    Notice_ST->setWordWrap(true);
    Notice_ST->hide();

    Preview_SD = new TSaveDialog(this);
    Preview_SD->Filter = QStringLiteral("PNG[*.png]|*.png|Any File[*.*]|*.*");

    auto* modulesRow = new QHBoxLayout;
    modulesRow->addWidget(Module_ST);
    modulesRow->addWidget(Module_CB, 1);
    auto* controls = new QHBoxLayout;
    controls->addWidget(Look_ST);
    controls->addWidget(Look_CB);
    controls->addSpacing(12);
    controls->addWidget(Grid_CB);
    controls->addStretch(1);
    controls->addWidget(Save_B);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(modulesRow);
    layout->addLayout(controls);
    layout->addWidget(Panel, 1);
    layout->addWidget(Notice_ST);

    SetClientSize(360, 300);
    Save_B->setEnabled(false);

    Connect(Module_CB, &QComboBox::currentIndexChanged, this, &TPreview_Form::Module_CBChange);
    Connect(Look_CB, &QComboBox::currentIndexChanged, this, &TPreview_Form::LookChange);
    Connect(Grid_CB, &QCheckBox::toggled, this, &TPreview_Form::Grid_CBClick);
    Connect(Save_B, &QPushButton::clicked, this, &TPreview_Form::Save_BClick);
    Panel->ShowMessage(kNoSourceHint);
}

void TPreview_Form::Tell(const dotforge::ConvertReport& report) {
    const QString notice = report.everyPixelLit       ? kEveryPixelLit
                           : report.runLength         ? kRunLength
                           : report.byColourWouldRead ? kByColour
                                                      : QString();
    Notice_ST->SetCaption(notice);
    Notice_ST->setVisible(!notice.isEmpty());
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
    if (isVisible()) {
        Load();
    }
}

void TPreview_Form::Module_CBChange(QObject* /*Sender*/) {
    const int index = Module_CB->ItemIndex();
    const auto modules = dotforge::Modules();
    if (index < 0 || static_cast<std::size_t>(index) >= modules.size() ||
        modules[static_cast<std::size_t>(index)].module == module_) {
        return;
    }
    module_ = modules[static_cast<std::size_t>(index)].module;
    stale_ = true;
    if (isVisible()) {
        Load();
    }
}

QPoint PreviewPlacement(const QRect& main, QSize size, const QRect& area) {
    constexpr int kGap = 8;
    struct Side {
        QPoint at;  // the window's top-left corner there
        int room;   // the room there, along the way out from the main window
        int needed; // what the window takes of it
    };
    // Right and left keep the main window's top; below and above its left edge.
    const Side sides[] = {
        {{main.right() + 1 + kGap, main.top()}, area.right() - main.right() - kGap, size.width()},
        {{main.left() - kGap - size.width(), main.top()}, main.left() - area.left() - kGap, size.width()},
        {{main.left(), main.bottom() + 1 + kGap}, area.bottom() - main.bottom() - kGap, size.height()},
        {{main.left(), main.top() - kGap - size.height()}, main.top() - area.top() - kGap, size.height()},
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
    return {std::clamp(chosen->at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
            std::clamp(chosen->at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

namespace {

// Beside the main window on the screen it stands on.
QPoint BesidePosition(const QWidget& main, QSize size) {
    const QScreen* screen = main.screen();
    const QRect outer = main.frameGeometry();
    return screen ? PreviewPlacement(outer, size, screen->availableGeometry())
                  : QPoint(outer.right() + 9, outer.top());
}

} // namespace

void TPreview_Form::ShowBeside(const QWidget& main) {
    const bool first = !placed_;
    placed_ = true;
    if (first) {
        move(BesidePosition(main, frameGeometry().size()));
    }
    show();
    // The frame and the layout's final size are known only once the window is up; place it again with them.
    if (first) {
        move(BesidePosition(main, frameGeometry().size()));
    }
    raise();
    activateWindow();
}

void TPreview_Form::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    if (stale_) {
        Application->Guard([this] { Load(); });
    }
}

void TPreview_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

void TPreview_Form::Load() {
    stale_ = false;
    // The panel lets go of the picture it draws before that picture goes.
    Panel->ShowMessage({});
    subject_.reset();
    if (source_.empty()) {
        Panel->ShowMessage(kNoSourceHint);
        Save_B->setEnabled(false);
        return;
    }
    QString refusal;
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
        refusal = FromUtf8(dotforge::WithFullStop(failure.Message()));
    } catch (const std::exception& failure) {
        refusal = FromUtf8(dotforge::WithFullStop(failure.what()));
    }
    if (!subject_) {
        Panel->ShowMessage(refusal);
        Save_B->setEnabled(false);
        return;
    }
    Redraw();
    Save_B->setEnabled(true);
}

void TPreview_Form::Redraw() {
    if (subject_) {
        Panel->Show(&*subject_, module_, ChosenLook(), Grid_CB->Checked());
    }
}

dotforge::Look TPreview_Form::ChosenLook() const {
    const int index = Look_CB->ItemIndex();
    return index >= 0 && index < static_cast<int>(kLookItems.size()) ? kLookItems[static_cast<std::size_t>(index)].look
                                                                     : dotforge::Look::Lcd;
}

void TPreview_Form::LookChange(QObject* /*Sender*/) {
    Redraw();
}

void TPreview_Form::Grid_CBClick(QObject* /*Sender*/) {
    Redraw();
}

void TPreview_Form::Save_BClick(QObject* /*Sender*/) {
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
        MessageDlg(FromUtf8(dotforge::OutcomeText(outcome)), mtError, mbOK, 0);
    }
}
