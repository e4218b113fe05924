// The entry routine: builds the main window and the hidden About box, runs the message loop until the main
// window is closed. Whatever fails on the way is shown once in the default error box; the program always
// ends with exit code 0.
#include "About.h"
#include "Main.h"

#include "platform/Forms.h"

using platform::Application;

int main(int argc, char* argv[]) {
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
