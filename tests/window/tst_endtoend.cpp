// The real program in a real X server, driven by real key presses: Xvfb runs the display, xdotool types.
// A person's session from start to end: choose the source by typing its path into the file dialog, pick
// the output format, convert, read the success box, quit. And every keyboard route that ends the program.
#include "fixtures.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <optional>
#include <vector>

namespace {

// How long any single step may take before the test gives up on it; a step normally takes milliseconds, and
// the sanitizer build's start a few seconds while the other tests keep both cores busy. The limit only stops a
// test that hangs, and says nothing about speed.
constexpr int kStepLimitMs = 60000;

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private:
    QProcess server_;
    QString display_;
    QString xdotool_;
    QString import_;
    QTemporaryDir dir_;

    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // No desktop's theme or native dialogs: the program's own look and Qt's own file dialog.
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        environment.remove(QStringLiteral("DESKTOP_SESSION"));
        return environment;
    }

    // Runs xdotool; its standard output, or nothing when it failed or took too long.
    std::optional<QString> Xdotool(const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(Environment());
        tool.start(xdotool_, arguments);
        if (!tool.waitForFinished(kStepLimitMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            tool.kill();
            tool.waitForFinished();
            return {};
        }
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // The visible windows whose title is exactly `title`. xdotool matches titles without regard to case, and
    // the program's boxes are titled "dotforge" while its window is "Dotforge", so each match is checked.
    QStringList Windows(const QString& title) {
        QProcess search;
        search.setProcessEnvironment(Environment());
        search.start(xdotool_, {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(title)});
        search.waitForFinished(kStepLimitMs);
        QStringList exact;
        for (const QString& id : QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            if (Xdotool({"getwindowname", id}) == title) {
                exact << id;
            }
        }
        return exact;
    }

    // The id of the window titled `title`, once it is up; empty if it never comes. When it is to be shown by
    // `program`, a program that ends first is reported with what it said, rather than waited for.
    QString WaitForWindow(const QString& title, QProcess* program = nullptr) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kStepLimitMs) {
            const QStringList found = Windows(title);
            if (!found.isEmpty()) {
                return found.front();
            }
            if (!program) {
                QThread::msleep(20);
            } else if (program->state() == QProcess::NotRunning || program->waitForFinished(20)) {
                const QString end = program->exitStatus() == QProcess::CrashExit
                                        ? QStringLiteral("it crashed")
                                        : QStringLiteral("exit status %1").arg(program->exitCode());
                qWarning("the program ended before its window %s showed (%s): %s", qPrintable(title),
                         qPrintable(end), program->readAllStandardError().constData());
                return {};
            }
        }
        return {};
    }

    bool WaitUntilGone(const QString& title) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kStepLimitMs) {
            if (Windows(title).isEmpty()) {
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    // Gives a window the keyboard focus, as a click on it would. The server runs without a window manager,
    // so nothing else hands the focus to a window that comes up.
    bool Focus(const QString& window) { return Xdotool({"windowfocus", "--sync", window}).has_value(); }

    bool Keys(const QStringList& keys) { return Xdotool(QStringList{"key", "--delay", "30"} + keys).has_value(); }

    bool Type(const QString& text) { return Xdotool({"type", "--delay", "20", text}).has_value(); }

    // The window as the screen shows it; a null image when it could not be taken.
    QImage Screenshot(const QString& window) {
        QProcess grab;
        grab.setProcessEnvironment(Environment());
        grab.start(import_, {"-window", window, "ppm:-"});
        if (!grab.waitForFinished(kStepLimitMs) || grab.exitCode() != 0) {
            return {};
        }
        return QImage::fromData(grab.readAllStandardOutput(), "PPM");
    }

    // Left, top, width and height of a window on the screen, as xdotool gives them.
    QRect Geometry(const QString& window) {
        const std::optional<QString> shell = Xdotool({"getwindowgeometry", "--shell", window});
        QRect geometry;
        for (const QString& line : shell.value_or(QString()).split(u'\n')) {
            const QString value = line.section(u'=', 1);
            if (line.startsWith("X=")) {
                geometry.moveLeft(value.toInt());
            } else if (line.startsWith("Y=")) {
                geometry.moveTop(value.toInt());
            } else if (line.startsWith("WIDTH=")) {
                geometry.setWidth(value.toInt());
            } else if (line.startsWith("HEIGHT=")) {
                geometry.setHeight(value.toInt());
            }
        }
        return geometry;
    }

    // Starts the program and chooses `source` through Ctrl+S and the open dialog, typing its path; the main
    // window, or empty when a step failed.
    QString StartWithSource(QProcess& program, const QString& source) {
        const QString main = StartMainWindow(program);
        if (main.isEmpty() || !Focus(main)) {
            return {};
        }
        TypeSource(main, source);
        return QTest::currentTestFailed() ? QString() : main;
    }

    void TypeSource(const QString& main, const QString& source) {
        QVERIFY(Keys({"ctrl+s"}));
        const QString dialog = WaitForWindow(QStringLiteral("Open"));
        QVERIFY2(!dialog.isEmpty(), "the open dialog did not come up");
        QVERIFY(Focus(dialog));
        QVERIFY(Type(source));
        QVERIFY(Keys({"Return"}));
        QVERIFY2(WaitUntilGone(QStringLiteral("Open")), "the open dialog stayed open");
        QVERIFY(Focus(main));
    }

    void Start(QProcess& program) {
        program.setProcessEnvironment(Environment());
        program.setWorkingDirectory(dir_.path());
        program.start(QStringLiteral(DOTFORGE_PROGRAM), {});
        QVERIFY2(program.waitForStarted(kStepLimitMs), "build/dotforge does not start");
    }

    // Starts the program and returns its main window once it is up; empty if it never comes.
    QString StartMainWindow(QProcess& program) {
        Start(program);
        return WaitForWindow(QStringLiteral("Dotforge"), &program);
    }

    // Starts an X server; its display name, or empty when it did not come up. The server picks a free display
    // itself and writes its number once it accepts clients. What it says on standard error (the keymap
    // compiler's warnings at every key the test types) is let go: in a pipe that nobody reads it would fill the
    // pipe, and the server would stop answering its clients mid-test.
    //
    // -noreset: by default the server starts afresh whenever its last client leaves, and a client that connects
    // during that reset is turned away. Between the test's steps the last client is often an xdotool that has
    // just finished, so now and then the program, starting, met "could not connect to display" and never
    // showed its window (about one start in seventy). It also keeps the root window's properties, which the
    // test sets with xprop, from one client to the next.
    QString StartServer(QProcess& server, const QStringList& options) {
        server.setStandardErrorFile(QProcess::nullDevice());
        // Wide enough for the preview window beside the main window.
        server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                     QStringList{"-displayfd", "1", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"} +
                         options);
        if (!server.waitForStarted(kStepLimitMs)) {
            return {};
        }
        QString number;
        while (!number.contains(u'\n') && server.waitForReadyRead(kStepLimitMs)) {
            number += QString::fromLatin1(server.readAllStandardOutput());
        }
        return number.contains(u'\n') ? u':' + number.trimmed() : QString();
    }

    void Finish(QProcess& program) {
        QVERIFY2(program.waitForFinished(kStepLimitMs), "the program is still running");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        import_ = QStandardPaths::findExecutable(QStringLiteral("import"));
        QVERIFY2(!xvfb.isEmpty() && !xdotool_.isEmpty() && !import_.isEmpty() &&
                     !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty(),
                 "Xvfb, xdotool, xprop and ImageMagick's import are needed; scripts/setup.sh installs them");

        display_ = StartServer(server_, {});
        QVERIFY2(!display_.isEmpty(), "Xvfb did not come up");
    }

    void cleanupTestCase() {
        server_.terminate();
        server_.waitForFinished(kStepLimitMs);
    }

    void chooseConvertAndQuit() {
        const QString source = dir_.filePath(QStringLiteral("typed picture.bmp"));
        const QString target = dir_.filePath(QStringLiteral("typed picture.lcm"));
        QVERIFY(fixtures::Write(source, fixtures::Bmp(3, 2, {1, 2, 3, 4, 5, 6})));

        // Ctrl+S opens the source dialog; the path is typed into its name field.
        QProcess program;
        const QString main = StartWithSource(program, source);
        QVERIFY2(!main.isEmpty(), "the source could not be chosen");

        // From Source_B three tabs reach Output_CB; "b" completes to Binary. Alt+C converts.
        QVERIFY(Keys({"Tab", "Tab", "Tab", "b", "alt+c"}));
        const QString box = WaitForWindow(QStringLiteral("dotforge"));
        QVERIFY2(!box.isEmpty(), "the success box did not come up");
        QCOMPARE(fixtures::Read(target), QByteArray("\x01\x02\x03\x04\x05\x06"));
        QCOMPARE(fixtures::Read(source), fixtures::Bmp(3, 2, {1, 2, 3, 4, 5, 6}));

        QVERIFY(Focus(box));
        QVERIFY(Keys({"Return"}));
        QVERIFY2(WaitUntilGone(QStringLiteral("dotforge")), "the success box stayed open");
        QVERIFY(Focus(main));
        QVERIFY(Keys({"ctrl+x"}));
        Finish(program);
    }

    // Alt+P opens the preview beside the main window; it shows the monochrome module's picture on the LCD look:
    // the left half of the picture lit, the right half not.
    void previewByAltP() {
        const QString source = dir_.filePath(QStringLiteral("half lit.bmp"));
        std::vector<std::uint8_t> indices;
        for (int i = 0; i < 16 * 8; ++i) {
            indices.push_back(i % 16 < 8 ? 0 : 255);
        }
        QVERIFY(fixtures::Write(source, fixtures::Bmp(16, 8, indices)));

        QProcess program;
        const QString main = StartWithSource(program, source);
        QVERIFY2(!main.isEmpty(), "the source could not be chosen");
        // Two tabs from Source_B reach Module_CB; Down picks the monochrome module.
        QVERIFY(Keys({"Tab", "Tab", "Down", "alt+p"}));
        const QString preview = WaitForWindow(QStringLiteral("預覽"));
        QVERIFY2(!preview.isEmpty(), "the preview did not come up");
        QVERIFY(!Geometry(preview).intersects(Geometry(main)));

        // The module's picture is the one area in the LCD's ink and background colours.
        const QRgb ink = qRgb(0x1E, 0x2A, 0x1A);
        const QRgb background = qRgb(0x9B, 0xB0, 0x8A);
        QRect drawn;
        QElapsedTimer clock;
        clock.start();
        while (drawn.isEmpty() && clock.elapsed() < kStepLimitMs) {
            const QImage shot = Screenshot(preview);
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb pixel = shot.pixel(x, y) | 0xFF000000u;
                    if (pixel == ink || pixel == background) {
                        drawn |= QRect(x, y, 1, 1);
                    }
                }
            }
            if (!drawn.isEmpty()) {
                QCOMPARE(drawn.width(), 2 * drawn.height()); // 16 x 8 at a whole scale
                const int middle = drawn.top() + drawn.height() / 2;
                QCOMPARE(shot.pixel(drawn.left() + drawn.width() / 4, middle) | 0xFF000000u, ink);
                QCOMPARE(shot.pixel(drawn.left() + drawn.width() * 3 / 4, middle) | 0xFF000000u, background);
            } else {
                QThread::msleep(50);
            }
        }
        QVERIFY2(!drawn.isEmpty(), "the preview shows no module picture");

        // Closing the main window closes the preview and ends the program.
        QVERIFY(Focus(main));
        QVERIFY(Keys({"ctrl+x"}));
        Finish(program);
        QVERIFY(Windows(QStringLiteral("預覽")).isEmpty());
    }

    // On a 192-dpi screen (the desktop's font density set to 192, as desktops do for such screens) the window
    // comes up at twice its size, as a whole.
    void twiceTheDensity() {
        QProcess program;
        QString main = StartMainWindow(program);
        QVERIFY2(!main.isEmpty(), "the main window did not come up");
        const QRect designed = Geometry(main);
        program.kill();
        program.waitForFinished(kStepLimitMs);

        QProcess dense;
        const QString designedDisplay = display_;
        display_ = StartServer(dense, {"-dpi", "192"});
        const auto restore = qScopeGuard([&] {
            display_ = designedDisplay;
            dense.terminate();
            dense.waitForFinished(kStepLimitMs);
        });
        QVERIFY2(!display_.isEmpty(), "the second Xvfb did not come up");
        QProcess resources;
        resources.setProcessEnvironment(Environment());
        resources.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                        {"-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", "Xft.dpi:\t192\n"});
        QVERIFY2(resources.waitForFinished(kStepLimitMs) && resources.exitCode() == 0, "xprop failed");

        main = StartMainWindow(program);
        QVERIFY2(!main.isEmpty(), "the main window did not come up at 192 dpi");
        const QRect twice = Geometry(main);
        QCOMPARE(twice.size(), designed.size() * 2);
        QVERIFY(Focus(main));
        QVERIFY(Keys({"ctrl+x"}));
        Finish(program);
    }

    void quitRoutes_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("Ctrl+X") << QStringList{"ctrl+x"};
        QTest::newRow("Exit_BB by Tab and Space") << QStringList{"Tab", "Tab", "Tab", "Tab", "Tab", "space"};
        QTest::newRow("Exit_BB by Tab and Enter") << QStringList{"Tab", "Tab", "Tab", "Tab", "Tab", "Return"};
        QTest::newRow("File menu, last item") << QStringList{"alt+f", "Up", "Return"};
    }

    void quitRoutes() {
        QFETCH(QStringList, keys);
        QProcess program;
        const QString main = StartMainWindow(program);
        QVERIFY2(!main.isEmpty(), "the main window did not come up");
        QVERIFY(Focus(main));
        QVERIFY(Keys(keys));
        Finish(program);
    }
};

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
