// Unit About: the About box with the program's title, version, picture, owner notice and a link to the
// maker's web page. Built hidden at start-up and shown modally by the main window's About command.
#pragma once

#include "core/inspect/preview.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TAboutBox : public platform::TForm {
public:
    explicit TAboutBox(platform::TControl* Owner = nullptr);

    platform::TPanel* Panel1 = nullptr;
    platform::TImage* ProgramIcon = nullptr;
    platform::TButton* OKButton = nullptr;
    platform::TStaticText* StaticText1 = nullptr;
    platform::TStaticText* StaticText3 = nullptr;
    platform::TStaticText* StaticText4 = nullptr;
    platform::TStaticText* StaticText5 = nullptr;
    platform::TLabel* Label1 = nullptr;
    platform::TStaticText* StaticText6 = nullptr;

    void Label1Click(platform::TObject* Sender);
};

extern TAboutBox* AboutBox;

// The picture of the box: 115 x 100 pixels, 3 bytes a pixel, drawn for a screen of `ratio` times the usual
// density (then `ratio` times as many pixels each way, for the same size on the screen).
dotforge::RgbImage AboutPicture(int ratio = 1);
