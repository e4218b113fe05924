// Stand-ins for the two windows, linked with the real entry routine and platform layer into a program of
// its own for the start-up test. Each fails on demand; every box the program shows is printed on standard
// output, together with which windows exist at that moment.
#include "About.h"
#include "Main.h"

#include "core/errors.h"
#include "Seams.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

TMain_Form* Main_Form = nullptr;
TAboutBox* AboutBox = nullptr;

namespace {

std::string FailingWindow() {
    const char* window = std::getenv("DOTFORGE_FAILING_WINDOW");
    return window ? window : "";
}

void PrintBoxes() {
    platform::seams::SetBoxHook([](const platform::BoxRequest& box) {
        const char* mainWindow = !Main_Form ? "none" : Main_Form->isVisible() ? "shown" : "hidden";
        std::printf("box|%s|%d|%s|main window %s|about box %s\n", box.caption.toUtf8().constData(), int(box.icon),
                    box.text.toUtf8().constData(), mainWindow, AboutBox ? "built" : "none");
        std::fflush(stdout);
    });
}

} // namespace

TMain_Form::TMain_Form(QWidget* Owner) : TForm(Owner) {
    PrintBoxes();
    const std::string failing = FailingWindow();
    if (failing == "main") {
        throw dotforge::EReadError();
    }
    if (failing == "main, not an exception") {
        throw 42;
    }
}

TAboutBox::TAboutBox(QWidget* Owner) : TForm(Owner) {
    if (FailingWindow() == "about") {
        throw dotforge::EInvalidGraphic();
    }
    // Start-up went through: the user closes the main window as soon as it is up.
    QTimer::singleShot(0, [] {
        std::printf("main window %s, closing it\n", Main_Form->isVisible() ? "shown" : "hidden");
        std::fflush(stdout);
        Main_Form->Close();
    });
}
