// Unit Main: the main window. The user picks the source picture and the target file, the module kind and
// the output format, and starts the conversion. The two file names live in the window's program-wide values
// (Pipeline.h), which the convert command hands to the core.
#pragma once

#include "Buttons.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <string>

class TMain_Form : public platform::TForm {
public:
    explicit TMain_Form(platform::TControl* Owner = nullptr);

    platform::TButton* Source_B = nullptr;
    platform::TStaticText* Source_ST = nullptr;
    platform::TButton* Target_B = nullptr;
    platform::TStaticText* Target_ST = nullptr;
    platform::TStaticText* StaticText1 = nullptr;
    platform::TStaticText* StaticText2 = nullptr;
    platform::TComboBox* Module_CB = nullptr;
    platform::TComboBox* Output_CB = nullptr;
    platform::TBitBtn* Convert_BB = nullptr;
    platform::TBitBtn* Exit_BB = nullptr;
    platform::TOpenDialog* Source_OD = nullptr;
    platform::TSaveDialog* Target_SD = nullptr;
    platform::TMainMenu* MainMenu1 = nullptr;
    platform::TMenuItem* File = nullptr;
    platform::TMenuItem* Module = nullptr;
    platform::TMenuItem* Source = nullptr;
    platform::TMenuItem* Target = nullptr;
    platform::TMenuItem* N1 = nullptr;
    platform::TMenuItem* Exit = nullptr;
    platform::TMenuItem* Output = nullptr;
    platform::TMenuItem* About = nullptr;
    platform::TMenuItem* Convert = nullptr;
    platform::TMenuItem* Preview = nullptr;

    void Exit_BBClick(platform::TObject* Sender);
    void AboutClick(platform::TObject* Sender);
    void Source_BClick(platform::TObject* Sender);
    void Target_BClick(platform::TObject* Sender);
    void ModuleClick(platform::TObject* Sender);
    void OutputClick(platform::TObject* Sender);
    void Convert_BBClick(platform::TObject* Sender);
    // Opens the preview beside this window; it then follows the source and the module selection.
    void PreviewClick(platform::TObject* Sender);
    void Module_CBChange(platform::TObject* Sender);
    // A picture file dropped onto the window is taken as if chosen with Source_B; the path in the file system's
    // encoding.
    void FormFileDrop(platform::TObject* Sender, const std::string& Path);
};

extern TMain_Form* Main_Form;
