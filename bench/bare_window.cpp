// The floor for the window's start-up: a bare Qt Widgets main window, nothing in it. Like the real window
// it quits as soon as it has been shown when DOTFORGE_QUIT_WHEN_SHOWN is set, so that the time from process
// start to exit measures start-up and nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    if (qEnvironmentVariableIsSet("DOTFORGE_QUIT_WHEN_SHOWN")) {
        // Runs once the event loop has handled what show() queued.
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
