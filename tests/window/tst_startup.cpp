// The entry routine's start-up: whatever fails while the windows are built is shown once in the default
// error box, the main window never comes up, and the program still ends with exit code 0. The program under
// test is the real entry routine and platform layer with stand-in windows that fail on demand.
#include "fixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fixtures::QuietOffscreenWarnings(); }

    void startup_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("output");

        const QString title = QFileInfo(QStringLiteral(DOTFORGE_FAILING_START)).completeBaseName();
        const int error = QMessageBox::Critical;
        QTest::newRow("nothing fails") << "" << QStringList{"main window shown, closing it"};
        QTest::newRow("main window fails")
            << "main"
            << QStringList{
                   QString("box|%1|%2|Stream read error.|main window none|about box none").arg(title).arg(error)};
        QTest::newRow("main window throws what is no exception")
            << "main, not an exception"
            << QStringList{QString("box|%1|%2||main window none|about box none").arg(title).arg(error)};
        QTest::newRow("About box fails") << "about"
                                         << QStringList{QString("box|%1|%2|Bitmap image is not valid.|main window "
                                                                "hidden|about box none")
                                                            .arg(title)
                                                            .arg(error)};
    }

    void startup() {
        QFETCH(QString, failing);
        QFETCH(QStringList, output);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DOTFORGE_FAILING_WINDOW"), failing);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(DOTFORGE_FAILING_START), {});
        QVERIFY2(program.waitForFinished(60000), "the program did not end");

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, output);
    }

    // The real program shows its main window without loading a single image plugin: asking each plugin about
    // a picture of no stated format is what made a menu bar load them all, and a desktop may have dozens.
    void noImagePluginLoaded() {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DOTFORGE_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
        // The dynamic loader names every library it loads, on standard error.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(DOTFORGE_PROGRAM), {});
        QVERIFY2(program.waitForFinished(60000), "the program did not end");
        QCOMPARE(program.exitCode(), 0);

        const QStringList loaded = QString::fromUtf8(program.readAllStandardError())
                                       .split(u'\n')
                                       .filter(QRegularExpression(QStringLiteral("file=\\S+ \\[0\\];  dynamically")));
        QVERIFY2(!loaded.filter(QStringLiteral("platforms/")).isEmpty(), "no loading was traced");
        QCOMPARE(loaded.filter(QStringLiteral("imageformats/")), QStringList{});
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
