// A second reference for the window's start-up: the bare window with a single Chinese caption in it, drawn in
// Qt's default font. What any window with Chinese text pays on top of the bare window (fontconfig's start, one
// face loaded, the text laid out) shows here, apart from the rest of the program's window.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("來源圖檔"), &window));
    window.show();
    if (qEnvironmentVariableIsSet("DOTFORGE_QUIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
