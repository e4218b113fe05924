// Unit Preview: what the module will show, beside the main window. It follows the main window's source and
// module selection, draws the module's data as `dotforge-cli preview` draws it, and saves that picture as PNG.
// A module list of its own offers every module, so that a picture can be seen on each display before one is
// chosen; it starts at the main window's module and follows it whenever that changes. It never writes the target
// and never changes the file names or the main window's selections.
#pragma once

#include "core/convert.h"
#include "core/inspect/preview.h"
#include "core/kinds.h"

#include "Buttons.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <optional>
#include <string>

// The area the module's picture is drawn in: at the largest whole scale that fits it, in the screen's own
// pixels, centred; or one line of text when there is nothing to draw.
class TPreviewPanel : public platform::TPictureBox {
public:
    explicit TPreviewPanel(platform::TControl* parent);

    // Draws the subject with the look and grid, or the message when there is no subject.
    void Show(const dotforge::PreviewSubject* subject, dotforge::Module module, dotforge::Look look, bool grid);
    void ShowMessage(const std::string& message);

    // What is drawn: its scale (0 when a message is shown) and the message.
    int Scale() const { return scale_; }
    const std::string& Message() const { return ShownMessage(); }
    // The picture as the core drew it, 3 bytes a pixel; empty when a message is shown.
    const dotforge::RgbImage& Rendered() const { return rendered_; }

protected:
    void Resized() override;

private:
    void Render();

    const dotforge::PreviewSubject* subject_ = nullptr;
    dotforge::PreviewOptions options_;
    dotforge::RgbImage rendered_;
    int scale_ = 0;
};

class TPreview_Form : public platform::TForm {
public:
    explicit TPreview_Form(platform::TControl* Owner = nullptr);
    ~TPreview_Form() override;

    platform::TStaticText* Module_ST = nullptr;
    // Every module of the core's table, in its order: the main form's two by their items, the panel modules by
    // their names and what they serve.
    platform::TComboBox* Module_CB = nullptr;
    platform::TStaticText* Look_ST = nullptr;
    platform::TComboBox* Look_CB = nullptr;
    platform::TCheckBox* Grid_CB = nullptr;
    platform::TButton* Save_B = nullptr;
    TPreviewPanel* Panel = nullptr;
    // What the last conversion noticed about the picture; empty when nothing.
    platform::TStaticText* Notice_ST = nullptr;
    platform::TSaveDialog* Preview_SD = nullptr;

    // The source (empty when none is chosen yet) and the main window's module. Read at once while the window is
    // shown, otherwise when it is shown next. The module list takes the main window's module when it is another
    // than the last one followed; otherwise it keeps the one the user chose here.
    void Follow(const std::string& source, dotforge::Module module);
    // The module shown.
    dotforge::Module ShownModule() const { return module_; }
    // Brings the window up beside the main window the first time, where the user left it after that.
    void ShowBeside(const platform::TForm& main);
    // Says what the main window's conversion noticed (a picture every pixel of which the monochrome module
    // lights; a picture in colour that conversion by colour would take), or nothing.
    void Tell(const dotforge::ConvertReport& report);

    void Module_CBChange(platform::TObject* Sender);
    void LookChange(platform::TObject* Sender);
    void Grid_CBClick(platform::TObject* Sender);
    void Save_BClick(platform::TObject* Sender);

protected:
    void FormShow() override;
    void FormResize() override;

private:
    void Load();
    void Redraw();
    void Arrange();
    dotforge::Look ChosenLook() const;

    std::string source_;
    std::string notice_;
    dotforge::Module module_ = dotforge::Module::Colour;
    std::optional<dotforge::Module> followed_; // the main window's module, as last followed
    bool stale_ = true;
    bool placed_ = false;
    std::optional<dotforge::PreviewSubject> subject_;
};

extern TPreview_Form* Preview_Form;

// Where the preview's window of `size` goes beside the main window's frame `main` on a screen's `area`: the first
// side where it fits without covering the main window (right, left, below, above), else the side with the most
// room; on the screen in any case.
platform::TPoint PreviewPlacement(const platform::TRect& main, platform::TSize size, const platform::TRect& area);
