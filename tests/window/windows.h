// The program's two windows as start-up makes them, for the tests that drive them in-process.
#pragma once

#include "About.h"
#include "Main.h"
#include "Forms.h"

#include <QTest>

#include <memory>

namespace fixtures {

// Builds the application object, the main window and the hidden About box, and shows the main window.
// False when the window did not come up.
inline bool StartWindows(std::unique_ptr<platform::TApplication>& app) {
    app = std::make_unique<platform::TApplication>();
    app->CreateForm(Main_Form);
    app->CreateForm(AboutBox);
    Main_Form->show();
    return QTest::qWaitForWindowExposed(Main_Form);
}

// Destroys both windows with the application object, as the end of the program does.
inline void EndWindows(std::unique_ptr<platform::TApplication>& app) {
    app.reset();
    Main_Form = nullptr;
    AboutBox = nullptr;
}

} // namespace fixtures
