#include "Main.h"

#include "About.h"

#include "Pipeline.h"
#include "Preview.h"

#include "core/io/split_path.h"
#include "core/kinds.h"
#include "core/read/readers.h"

#include "Graphics.h"
#include "WinApi.h"

#include <vector>

// The glyph bitmaps of the two bitmap buttons.
#include "resources/convert_glyph.xpm"
#include "resources/exit_glyph.xpm"

using namespace platform;

TMain_Form* Main_Form = nullptr;

namespace {

// What the convert command came to, as this window tells it: a beep and the information box on success, the
// error box otherwise.
void Present(dotforge::Outcome outcome) {
    const std::string text(dotforge::OutcomeText(outcome));
    if (outcome == dotforge::Outcome::Converted) {
        MessageBeep(0);
        ShowMessage(text);
    } else {
        MessageDlg(text, mtError, mbOK, 0);
    }
}

// The combo-box items of a table of kinds, in its order.
template <typename Rows> std::vector<std::string> Items(const Rows& rows) {
    std::vector<std::string> items;
    for (const auto& row : rows) {
        items.emplace_back(row.item);
    }
    return items;
}

// The names of the pictures the intake reads, from the core's table of kinds: what a drop may bring.
std::vector<std::string> PicturePatterns() {
    std::vector<std::string> patterns;
    for (const dotforge::ReaderRow& row : dotforge::Readers()) {
        if (row.indexed != nullptr) {
            for (const std::string_view pattern : row.patterns) {
                patterns.emplace_back(pattern);
            }
        }
    }
    return patterns;
}

// The preview, once opened, shows the current source for the module the selection stands for.
void FollowInPreview(const TMain_Form& form) {
    if (Preview_Form) {
        Preview_Form->Follow(dotforge::SourceFileName,
                             dotforge::SelectionFromIndices(form.Module_CB->ItemIndex(), 0).module);
    }
}

// The source named by Source_OD becomes the source; the target is derived from it. Paths are kept in the file
// system's encoding, exactly as the dialogs hand them over, and only decoded for display.
void TakeSource(TMain_Form& form) {
    dotforge::SourceFileName = form.Source_OD->FileName;
    form.Source_ST->SetCaption(DisplayPath(dotforge::SourceFileName));
    dotforge::TargetFileName = dotforge::DeriveTargetName(form.Source_OD->FileName);
    form.Target_SD->FileName = dotforge::TargetFileName;
    form.Target_ST->SetCaption(DisplayPath(dotforge::TargetFileName));
    FollowInPreview(form);
}

void BuildMainMenu(TMain_Form& form) {
    form.MainMenu1 = NewMainMenu(form);

    form.File = AddSubmenu(form.MainMenu1, "&F檔案");
    form.Source = AddItem(form.File, "來源圖檔", ShortCut('S', ssCtrl));
    form.Target = AddItem(form.File, "目標圖檔", ShortCut('T', ssCtrl));
    form.N1 = AddSeparator(form.File);
    form.Exit = AddItem(form.File, "離開", ShortCut('X', ssCtrl));

    // Items without a submenu run their command straight from the bar.
    form.Convert = AddItem(form.MainMenu1, "&C轉換");
    form.Module = AddItem(form.MainMenu1, "&M模組");
    form.Output = AddItem(form.MainMenu1, "&O格式");
    form.About = AddItem(form.MainMenu1, "&A關於");
    form.Preview = AddItem(form.MainMenu1, "&P預覽");

    form.SetMenu(form.MainMenu1);
}

} // namespace

TMain_Form::TMain_Form(TControl* Owner) : TForm(Owner) {
    SetCaption("Dotforge");
    TControl* client = ClientArea();
    const TFont font13 = SansSerif(13);
    const TFont font13Bold = SansSerif(13, true);

    Source_B = new TButton(client, "來源圖檔");
    SetBounds(Source_B, {8, 40, 75, 25});
    SetFont(Source_B, font13);

    Source_ST = new TStaticText(client);
    SetBounds(Source_ST, {96, 48, 377, 17});
    Source_ST->SetBevelKind(TBevelKind::bkTile);

    Target_B = new TButton(client, "目標檔案");
    SetBounds(Target_B, {8, 80, 75, 25});
    SetFont(Target_B, font13);

    Target_ST = new TStaticText(client);
    SetBounds(Target_ST, {96, 88, 377, 17});
    Target_ST->SetBevelKind(TBevelKind::bkTile);

    StaticText1 = new TStaticText(client, "模組名稱");
    SetBounds(StaticText1, {16, 8, 60, 20});
    SetFont(StaticText1, font13);
    SetFontColor(StaticText1, clNavy);
    StaticText1->SetAutoSize(true);

    StaticText2 = new TStaticText(client, "輸出格式");
    SetBounds(StaticText2, {264, 8, 60, 20});
    SetFont(StaticText2, font13);
    SetFontColor(StaticText2, clMaroon);
    StaticText2->SetAutoSize(true);

    Module_CB = new TComboBox(client, Items(dotforge::WindowModules()));
    SetBounds(Module_CB, {88, 8, 145, 21});

    Output_CB = new TComboBox(client, Items(dotforge::WindowFormats()));
    SetBounds(Output_CB, {336, 8, 73, 21});

    Convert_BB = new TBitBtn(client, "轉換");
    SetBounds(Convert_BB, {312, 120, 75, 25});
    SetFont(Convert_BB, font13Bold);
    SetFontColor(Convert_BB, clGreen);
    Convert_BB->SetGlyph(BitmapFromXpm(convert_glyph), 2);

    Exit_BB = new TBitBtn(client, "離開");
    SetBounds(Exit_BB, {400, 120, 75, 25});
    SetFont(Exit_BB, font13Bold);
    SetFontColor(Exit_BB, clBlack);
    Exit_BB->SetGlyph(BitmapFromXpm(exit_glyph), 2);

    Source_OD = new TOpenDialog(this);
    Source_OD->Filter = "Bitmap[*.bmp]|*.bmp|Any File[*.*]|*.*";
    Target_SD = new TSaveDialog(this);
    Target_SD->Filter = "LCM File[*.lcm]|*.lcm|Any File[*.*]|*.*";

    BuildMainMenu(*this);

    // Designed as a 492 x 201 window on a desktop with a 4-pixel sizing frame, a 19-pixel caption and a
    // 19-pixel menu bar: the area below the menu bar is 484 x 155. The desktop adds its own frame.
    SetClientSize(484, 155);
    MoveTo(this, {265, 156});

    SetTabOrder({Source_B, Target_B, Module_CB, Output_CB, Convert_BB, Exit_BB});
    SetFocus(Source_B);

    Connect(Source_B, this, &TMain_Form::Source_BClick);
    Connect(Target_B, this, &TMain_Form::Target_BClick);
    Connect(Convert_BB, this, &TMain_Form::Convert_BBClick);
    Connect(Exit_BB, this, &TMain_Form::Exit_BBClick);
    Connect(Source, this, &TMain_Form::Source_BClick);
    Connect(Target, this, &TMain_Form::Target_BClick);
    Connect(Exit, this, &TMain_Form::Exit_BBClick);
    Connect(Convert, this, &TMain_Form::Convert_BBClick);
    Connect(Module, this, &TMain_Form::ModuleClick);
    Connect(Output, this, &TMain_Form::OutputClick);
    Connect(About, this, &TMain_Form::AboutClick);
    Connect(Preview, this, &TMain_Form::PreviewClick);
    Connect(Module_CB, this, &TMain_Form::Module_CBChange);

    AcceptFileDrops(PicturePatterns());
    ConnectFileDrop(this, this, &TMain_Form::FormFileDrop);
}

void TMain_Form::Exit_BBClick(TObject* /*Sender*/) {
    Close();
}

void TMain_Form::AboutClick(TObject* /*Sender*/) {
    if (AboutBox) {
        AboutBox->ShowModal();
    }
}

void TMain_Form::Source_BClick(TObject* /*Sender*/) {
    if (!Source_OD->Execute()) {
        return;
    }
    TakeSource(*this);
}

void TMain_Form::Target_BClick(TObject* /*Sender*/) {
    if (!Target_SD->Execute()) {
        return;
    }
    dotforge::TargetFileName = Target_SD->FileName;
    Target_ST->SetCaption(DisplayPath(dotforge::TargetFileName));
}

void TMain_Form::ModuleClick(TObject* /*Sender*/) {
    if (!Module_CB->DroppedDown()) {
        Module_CB->SetDroppedDown(true);
    }
}

void TMain_Form::OutputClick(TObject* /*Sender*/) {
    if (!Output_CB->DroppedDown()) {
        Output_CB->SetDroppedDown(true);
    }
}

void TMain_Form::Convert_BBClick(TObject* /*Sender*/) {
    // The selection indices are taken for a module and a format here, once; -1 has its meaning too.
    const dotforge::Selection chosen = dotforge::SelectionFromIndices(Module_CB->ItemIndex(), Output_CB->ItemIndex());
    const dotforge::ConvertReport report = dotforge::ConvertCommand(chosen.module, chosen.format);
    // What the conversion noticed goes to the preview, when it is open; the boxes stay the command's own.
    if (Preview_Form) {
        Preview_Form->Tell(report);
    }
    Present(report.outcome);
}

void TMain_Form::PreviewClick(TObject* /*Sender*/) {
    if (!Preview_Form) {
        // Owned by this window: it closes with it and goes with it.
        Preview_Form = new TPreview_Form(this);
        FollowInPreview(*this);
    }
    Preview_Form->ShowBeside(*this);
}

void TMain_Form::Module_CBChange(TObject* /*Sender*/) {
    FollowInPreview(*this);
}

void TMain_Form::FormFileDrop(TObject* /*Sender*/, const std::string& Path) {
    // The same limit as the dialog's: a longer path cannot be chosen.
    if (Path.empty() || Path.size() > TFileDialog::kMaxPath) {
        return;
    }
    Source_OD->FileName = Path;
    TakeSource(*this);
}
