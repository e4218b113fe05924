#include "Main.h"

#include "About.h"

#include "Pipeline.h"
#include "Preview.h"

#include "core/io/split_path.h"
#include "core/kinds.h"
#include "core/read/readers.h"

#include "Graphics.h"
#include "WinApi.h"

#include <QFile>

// The glyph bitmaps of the two bitmap buttons.
#include "resources/convert_glyph.xpm"
#include "resources/exit_glyph.xpm"

using namespace platform;

TMain_Form* Main_Form = nullptr;

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What the convert command came to, as this window tells it: a beep and the information box on success, the
// error box otherwise.
void Present(dotforge::Outcome outcome) {
    const QString text = FromUtf8(dotforge::OutcomeText(outcome));
    if (outcome == dotforge::Outcome::Converted) {
        MessageBeep(0);
        ShowMessage(text);
    } else {
        MessageDlg(text, mtError, mbOK, 0);
    }
}

// The combo-box items of a table of kinds, in its order.
template <typename Rows> QStringList Items(const Rows& rows) {
    QStringList items;
    for (const auto& row : rows) {
        items << FromUtf8(row.item);
    }
    return items;
}

// The names of the pictures the intake reads, from the core's table of kinds: what a drop may bring.
QStringList PicturePatterns() {
    QStringList patterns;
    for (const dotforge::ReaderRow& row : dotforge::Readers()) {
        if (row.indexed != nullptr) {
            for (const std::string_view pattern : row.patterns) {
                patterns << FromUtf8(pattern);
            }
        }
    }
    return patterns;
}

// Paths are kept in the file system's encoding, exactly as the dialogs hand them over, and only decoded
// for display.
QString Shown(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The preview, once opened, shows the current source for the module the selection stands for.
void FollowInPreview(const TMain_Form& form) {
    if (Preview_Form) {
        Preview_Form->Follow(dotforge::SourceFileName,
                             dotforge::SelectionFromIndices(form.Module_CB->ItemIndex(), 0).module);
    }
}

// The source named by Source_OD becomes the source; the target is derived from it.
void TakeSource(TMain_Form& form) {
    dotforge::SourceFileName = form.Source_OD->FileName;
    form.Source_ST->SetCaption(Shown(dotforge::SourceFileName));
    dotforge::TargetFileName = dotforge::DeriveTargetName(form.Source_OD->FileName);
    form.Target_SD->FileName = dotforge::TargetFileName;
    form.Target_ST->SetCaption(Shown(dotforge::TargetFileName));
    FollowInPreview(form);
}

void BuildMainMenu(TMain_Form& form) {
    form.MainMenu1 = new TMainMenu(&form);

    auto* file = new QMenu(QStringLiteral("&F檔案"), form.MainMenu1);
    form.File = file->menuAction();
    form.Source = file->addAction(QStringLiteral("來源圖檔"));
    form.Source->setShortcut(ShortCut(Qt::Key_S, Qt::ControlModifier));
    form.Target = file->addAction(QStringLiteral("目標圖檔"));
    form.Target->setShortcut(ShortCut(Qt::Key_T, Qt::ControlModifier));
    form.N1 = file->addSeparator();
    form.Exit = file->addAction(QStringLiteral("離開"));
    form.Exit->setShortcut(ShortCut(Qt::Key_X, Qt::ControlModifier));

    // Items without a submenu run their command straight from the bar.
    form.MainMenu1->addAction(form.File);
    form.Convert = form.MainMenu1->addAction(QStringLiteral("&C轉換"));
    form.Module = form.MainMenu1->addAction(QStringLiteral("&M模組"));
    form.Output = form.MainMenu1->addAction(QStringLiteral("&O格式"));
    form.About = form.MainMenu1->addAction(QStringLiteral("&A關於"));
    form.Preview = form.MainMenu1->addAction(QStringLiteral("&P預覽"));

    form.SetMenu(form.MainMenu1);
}

} // namespace

TMain_Form::TMain_Form(QWidget* Owner) : TForm(Owner) {
    setWindowTitle(QStringLiteral("Dotforge"));
    QWidget* client = ClientArea();
    const QFont font13 = SansSerif(13);
    const QFont font13Bold = SansSerif(13, true);

    Source_B = new TButton(client, QStringLiteral("來源圖檔"));
    Source_B->setGeometry(8, 40, 75, 25);
    Source_B->setFont(font13);

    Source_ST = new TStaticText(client);
    Source_ST->setGeometry(96, 48, 377, 17);
    Source_ST->SetBevelKind(TBevelKind::bkTile);

    Target_B = new TButton(client, QStringLiteral("目標檔案"));
    Target_B->setGeometry(8, 80, 75, 25);
    Target_B->setFont(font13);

    Target_ST = new TStaticText(client);
    Target_ST->setGeometry(96, 88, 377, 17);
    Target_ST->SetBevelKind(TBevelKind::bkTile);

    StaticText1 = new TStaticText(client, QStringLiteral("模組名稱"));
    StaticText1->setGeometry(16, 8, 60, 20);
    StaticText1->setFont(font13);
    SetFontColor(StaticText1, clNavy);
    StaticText1->SetAutoSize(true);

    StaticText2 = new TStaticText(client, QStringLiteral("輸出格式"));
    StaticText2->setGeometry(264, 8, 60, 20);
    StaticText2->setFont(font13);
    SetFontColor(StaticText2, clMaroon);
    StaticText2->SetAutoSize(true);

    Module_CB = new TComboBox(client, Items(dotforge::WindowModules()));
    Module_CB->setGeometry(88, 8, 145, 21);

    Output_CB = new TComboBox(client, Items(dotforge::WindowFormats()));
    Output_CB->setGeometry(336, 8, 73, 21);

    Convert_BB = new TBitBtn(client, QStringLiteral("轉換"));
    Convert_BB->setGeometry(312, 120, 75, 25);
    Convert_BB->setFont(font13Bold);
    SetFontColor(Convert_BB, clGreen);
    Convert_BB->SetGlyph(QImage(convert_glyph), 2);

    Exit_BB = new TBitBtn(client, QStringLiteral("離開"));
    Exit_BB->setGeometry(400, 120, 75, 25);
    Exit_BB->setFont(font13Bold);
    SetFontColor(Exit_BB, clBlack);
    Exit_BB->SetGlyph(QImage(exit_glyph), 2);

    Source_OD = new TOpenDialog(this);
    Source_OD->Filter = QStringLiteral("Bitmap[*.bmp]|*.bmp|Any File[*.*]|*.*");
    Target_SD = new TSaveDialog(this);
    Target_SD->Filter = QStringLiteral("LCM File[*.lcm]|*.lcm|Any File[*.*]|*.*");

    BuildMainMenu(*this);

    // Designed as a 492 x 201 window on a desktop with a 4-pixel sizing frame, a 19-pixel caption and a
    // 19-pixel menu bar: the area below the menu bar is 484 x 155. The desktop adds its own frame.
    SetClientSize(484, 155);
    move(265, 156);

    setTabOrder(Source_B, Target_B);
    setTabOrder(Target_B, Module_CB);
    setTabOrder(Module_CB, Output_CB);
    setTabOrder(Output_CB, Convert_BB);
    setTabOrder(Convert_BB, Exit_BB);
    Source_B->setFocus();

    Connect(Source_B, &QPushButton::clicked, this, &TMain_Form::Source_BClick);
    Connect(Target_B, &QPushButton::clicked, this, &TMain_Form::Target_BClick);
    Connect(Convert_BB, &QPushButton::clicked, this, &TMain_Form::Convert_BBClick);
    Connect(Exit_BB, &QPushButton::clicked, this, &TMain_Form::Exit_BBClick);
    Connect(Source, &QAction::triggered, this, &TMain_Form::Source_BClick);
    Connect(Target, &QAction::triggered, this, &TMain_Form::Target_BClick);
    Connect(Exit, &QAction::triggered, this, &TMain_Form::Exit_BBClick);
    Connect(Convert, &QAction::triggered, this, &TMain_Form::Convert_BBClick);
    Connect(Module, &QAction::triggered, this, &TMain_Form::ModuleClick);
    Connect(Output, &QAction::triggered, this, &TMain_Form::OutputClick);
    Connect(About, &QAction::triggered, this, &TMain_Form::AboutClick);
    Connect(Preview, &QAction::triggered, this, &TMain_Form::PreviewClick);
    Connect(Module_CB, &QComboBox::currentIndexChanged, this, &TMain_Form::Module_CBChange);

    AcceptFileDrops(PicturePatterns());
    connect(this, &TForm::FileDropped, this,
            [this](const QString& path) { Application->Guard([&] { FormFileDrop(this, path); }); });
}

void TMain_Form::Exit_BBClick(QObject* /*Sender*/) {
    Close();
}

void TMain_Form::AboutClick(QObject* /*Sender*/) {
    if (AboutBox) {
        AboutBox->ShowModal();
    }
}

void TMain_Form::Source_BClick(QObject* /*Sender*/) {
    if (!Source_OD->Execute()) {
        return;
    }
    TakeSource(*this);
}

void TMain_Form::Target_BClick(QObject* /*Sender*/) {
    if (!Target_SD->Execute()) {
        return;
    }
    dotforge::TargetFileName = Target_SD->FileName;
    Target_ST->SetCaption(Shown(dotforge::TargetFileName));
}

void TMain_Form::ModuleClick(QObject* /*Sender*/) {
    if (!Module_CB->DroppedDown()) {
        Module_CB->SetDroppedDown(true);
    }
}

void TMain_Form::OutputClick(QObject* /*Sender*/) {
    if (!Output_CB->DroppedDown()) {
        Output_CB->SetDroppedDown(true);
    }
}

void TMain_Form::Convert_BBClick(QObject* /*Sender*/) {
    // The selection indices are taken for a module and a format here, once; -1 has its meaning too.
    const dotforge::Selection chosen = dotforge::SelectionFromIndices(Module_CB->ItemIndex(), Output_CB->ItemIndex());
    const dotforge::ConvertReport report = dotforge::ConvertCommand(chosen.module, chosen.format);
    // What the conversion noticed goes to the preview, when it is open; the boxes stay the command's own.
    if (Preview_Form) {
        Preview_Form->Tell(report);
    }
    Present(report.outcome);
}

void TMain_Form::PreviewClick(QObject* /*Sender*/) {
    if (!Preview_Form) {
        // Owned by this window: it closes with it and goes with it.
        Preview_Form = new TPreview_Form(this);
        connect(Preview_Form, &QObject::destroyed, [] { Preview_Form = nullptr; });
        FollowInPreview(*this);
    }
    Preview_Form->ShowBeside(*this);
}

void TMain_Form::Module_CBChange(QObject* /*Sender*/) {
    FollowInPreview(*this);
}

void TMain_Form::FormFileDrop(QObject* /*Sender*/, const QString& Path) {
    const QByteArray name = QFile::encodeName(Path);
    // The same limit as the dialog's: a longer path cannot be chosen.
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) > TFileDialog::kMaxPath) {
        return;
    }
    Source_OD->FileName = name.toStdString();
    TakeSource(*this);
}
