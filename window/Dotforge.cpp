// The entry routine: builds the main window and the hidden About box, runs the message loop until the main
// window is closed. Whatever fails on the way is shown once in the default error box; the program always
// ends with exit code 0.
#include "About.h"
#include "Main.h"

#include "core/io/interrupts.h"
#include "Forms.h"

using platform::Application;

int main(int argc, char* argv[]) {
    // Ended by a signal while a target is written, the program leaves no half of it behind.
    dotforge::RemoveTemporaryFilesOnSignals();
    platform::TApplication application(argc, argv);
    try {
        Application->Initialize();
        Application->CreateForm(Main_Form);
        Application->CreateForm(AboutBox);
        Application->Run();
    } catch (...) {
        Application->HandleException();
    }
    return 0;
}
