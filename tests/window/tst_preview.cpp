// The preview window beside the main window: opened from the menu bar, following the source, the drop and the
// module selection, showing refusals inside itself, redrawn at the largest scale that fits, saving the PNG the
// command-line preview writes, and closing with the main window. It never changes what the main window holds.
#include "About.h"
#include "Main.h"
#include "Preview.h"
#include "fixtures.h"
#include "windows.h"

#include "Pipeline.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using fixtures::Person;

namespace {

const QString kHint = QStringLiteral("尚未選擇來源圖檔：請在主視窗選擇，或把圖檔拖進主視窗。");

// The looks' colours, as the command line's preview documents them.
const QColor kLcdInk(0x1E, 0x2A, 0x1A);
const QColor kLcdBackground(0x9B, 0xB0, 0x8A);

// Index i of the test pictures' colour table is red 3i, green 2i, blue i.
QColor TableColour(int index) {
    return QColor(3 * index % 256, 2 * index % 256, index);
}

// The colour of module pixel (x, y) in the panel's picture.
QColor ModulePixel(int x, int y) {
    const TPreviewPanel* panel = Preview_Form->Panel;
    const dotforge::Rgb rgb = panel->Rendered().At(x * panel->Scale(), y * panel->Scale());
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<platform::TApplication> app_;
    QTemporaryDir dir_;
    int serial_ = 0;

    QString Fresh(const QString& name) { return dir_.filePath(QString::number(++serial_) + u'-' + name); }

    QString Picture(const QByteArray& bytes, const QString& name = QStringLiteral("picture.bmp")) {
        const QString path = Fresh(name);
        return fixtures::Write(path, bytes) ? path : QString();
    }

    void ChooseSource(Person& person, const QString& path) {
        person.Choose(fixtures::Encoded(path));
        QTest::mouseClick(Main_Form->Source_B, Qt::LeftButton);
    }

    void Drop(const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main_Form, &enter);
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main_Form, &drop);
    }

    bool OpenPreview() {
        Main_Form->Preview->trigger();
        return Preview_Form && QTest::qWaitForWindowExposed(Preview_Form);
    }

    // Runs the command-line program; its exit code, or -1 when it did not run to its end.
    int Cli(const QStringList& arguments) {
        QProcess cli;
        cli.start(QStringLiteral(DOTFORGE_CLI), arguments);
        if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return cli.exitCode();
    }

private slots:
    void initTestCase() {
        fixtures::QuietOffscreenWarnings();
        QVERIFY(dir_.isValid());
    }

    void init() {
        dotforge::SourceFileName.clear();
        dotforge::TargetFileName.clear();
        QVERIFY(fixtures::StartWindows(app_));
    }

    void cleanup() {
        fixtures::EndWindows(app_);
        QVERIFY(!Preview_Form);
    }

    void opensBesideWithTheHint() {
        QVERIFY(!Preview_Form); // nothing is built for it until it is asked for
        QCOMPARE(Main_Form->Preview->text(), QStringLiteral("&P預覽"));
        QVERIFY(OpenPreview());
        QCOMPARE(Preview_Form->windowTitle(), QStringLiteral("預覽"));
        QVERIFY(!Preview_Form->isModal());
        QCOMPARE(QString::fromStdString(Preview_Form->Panel->Message()), kHint);
        QVERIFY(Preview_Form->Panel->Picture().isNull());
        QVERIFY(!Preview_Form->Save_B->isEnabled());
        // On the screen, and wholly so where it fits. (The test screen is too small for the two side by side; the
        // end-to-end test sees them beside each other on a larger one.)
        const QRect area = Preview_Form->screen()->availableGeometry();
        const QRect frame = Preview_Form->frameGeometry();
        QVERIFY(area.contains(frame.topLeft()));
        if (frame.width() <= area.width() && frame.height() <= area.height()) {
            QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                          .arg(frame.x())
                                                          .arg(frame.y())
                                                          .arg(frame.width())
                                                          .arg(frame.height())
                                                          .arg(area.width())
                                                          .arg(area.height())));
        }

        // Asked for again, the same window comes up where it was left.
        TPreview_Form* first = Preview_Form;
        Preview_Form->close();
        Preview_Form->move(Preview_Form->pos() + QPoint(5, 7));
        const QPoint left = Preview_Form->pos();
        QVERIFY(OpenPreview());
        QCOMPARE(Preview_Form, first);
        QCOMPARE(Preview_Form->pos(), left);
    }

    void followsSourceDropAndModule() {
        Person person;
        const QString colours = Picture(fixtures::Bmp(2, 1, {5, 255}));
        ChooseSource(person, colours);
        QVERIFY(OpenPreview()); // opened after the choice: it shows the current source at once
        QCOMPARE(Main_Form->Module_CB->ItemIndex(), 0);
        QCOMPARE(ModulePixel(0, 0), TableColour(5));
        QCOMPARE(ModulePixel(1, 0), TableColour(255));

        // A dropped picture replaces it, at once.
        const QString dropped = Picture(fixtures::Bmp(1, 2, {7, 9}), QStringLiteral("dropped.bmp"));
        Drop(dropped);
        QCOMPARE(Preview_Form->Panel->Rendered().width, Preview_Form->Panel->Scale());
        QCOMPARE(ModulePixel(0, 0), TableColour(7));
        QCOMPARE(ModulePixel(0, 1), TableColour(9));

        // The monochrome module: index 255 is unlit, every other index lit.
        ChooseSource(person, colours);
        Main_Form->Module_CB->setCurrentIndex(1);
        QCOMPARE(ModulePixel(0, 0), kLcdInk);
        QCOMPARE(ModulePixel(1, 0), kLcdBackground);

        // Back to the 256-colour module, then no selection at all (Backspace), which the conversion takes for the
        // monochrome module.
        Main_Form->Module_CB->setCurrentIndex(0);
        QCOMPARE(ModulePixel(0, 0), TableColour(5));
        Main_Form->Module_CB->setFocus();
        Main_Form->Module_CB->lineEdit()->end(false);
        QTest::keyClick(Main_Form->Module_CB, Qt::Key_Backspace);
        QCOMPARE(Main_Form->Module_CB->ItemIndex(), -1);
        QCOMPARE(ModulePixel(0, 0), kLcdInk);
        QCOMPARE(ModulePixel(1, 0), kLcdBackground);

        // A source chosen while the preview is closed is shown when it opens again.
        Preview_Form->close();
        Main_Form->Module_CB->setCurrentIndex(0);
        Drop(dropped);
        QVERIFY(OpenPreview());
        QCOMPARE(ModulePixel(0, 1), TableColour(9));
        QVERIFY(person.boxes.empty());
        QVERIFY(!person.events.contains(QStringLiteral("beep")));
    }

    void refusalsShownInside_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("24 bits a pixel") << fixtures::Bmp(2, 2, {}, 24)
                                         << QStringLiteral("請使用 256 色 Bitmap 圖形檔!!");
        QTest::newRow("wider than 320") << fixtures::Bmp(321, 1, std::vector<std::uint8_t>(321, 1))
                                        << QStringLiteral("圖形大小超過 320 x 200!!");
        QTest::newRow("no pixels") << fixtures::Bmp(0, 0) << QStringLiteral("圖形沒有任何像素，沒有東西可以預覽。");
        QTest::newRow("not a picture") << QByteArray("BM but nothing more") << QString();
        QTest::newRow("missing") << QByteArray() << QString();
    }

    void refusalsShownInside() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Person person;
        const QString path = bytes.isEmpty() ? Fresh(QStringLiteral("missing.bmp")) : Picture(bytes);
        QVERIFY(OpenPreview());
        ChooseSource(person, path);
        const TPreviewPanel* panel = Preview_Form->Panel;
        QVERIFY(panel->Picture().isNull());
        QVERIFY(!Preview_Form->Save_B->isEnabled());
        const QString shown = QString::fromStdString(panel->Message());
        if (message.isEmpty()) {
            // The loader's own words, as the main window's error box would give them.
            QVERIFY2(!shown.isEmpty() && shown != kHint, qPrintable(shown));
        } else {
            QCOMPARE(shown, message);
        }
        QVERIFY(person.boxes.empty());
        QVERIFY(person.events.isEmpty());

        // A picture that converts replaces the message.
        ChooseSource(person, Picture(fixtures::Bmp(1, 1, {3})));
        QVERIFY(panel->Message().empty());
        QCOMPARE(ModulePixel(0, 0), TableColour(3));
    }

    void largestScaleThatFits() {
        Person person;
        ChooseSource(person, Picture(fixtures::Bmp(40, 25, std::vector<std::uint8_t>(1000, 2))));
        QVERIFY(OpenPreview());
        for (const QSize size : {QSize(400, 300), QSize(700, 500), QSize(200, 160), QSize(1400, 1000)}) {
            Preview_Form->resize(size);
            QCoreApplication::processEvents();
            const TPreviewPanel* panel = Preview_Form->Panel;
            const int scale = panel->Scale();
            const QSize room = panel->size() * panel->devicePixelRatio();
            QVERIFY2(40 * scale <= room.width() && 25 * scale <= room.height(), qPrintable(QString::number(scale)));
            QVERIFY2(scale == dotforge::kMaxScale || 40 * (scale + 1) > room.width() ||
                         25 * (scale + 1) > room.height(),
                     qPrintable(QString::number(scale)));
            QCOMPARE(panel->Rendered().width, 40 * scale);
            QCOMPARE(panel->Rendered().height, 25 * scale);
        }
    }

    void savesWhatTheCommandLineWrites_data() {
        QTest::addColumn<int>("module"); // the main window's selection index
        QTest::addColumn<int>("look");   // the preview's item
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("cliModule");
        QTest::addColumn<QString>("cliLook");
        QTest::newRow("256 colours, LCD") << 0 << 0 << false << "color"
                                          << "lcd";
        QTest::newRow("256 colours, paper, grid") << 0 << 2 << true << "color"
                                                  << "paper";
        QTest::newRow("monochrome, LCD, grid") << 1 << 0 << true << "mono"
                                               << "lcd";
        QTest::newRow("monochrome, OLED") << 1 << 1 << false << "mono"
                                          << "oled";
        QTest::newRow("no module selected, paper") << -1 << 2 << false << "mono"
                                                   << "paper";
    }

    void savesWhatTheCommandLineWrites() {
        QFETCH(int, module);
        QFETCH(int, look);
        QFETCH(bool, grid);
        QFETCH(QString, cliModule);
        QFETCH(QString, cliLook);
        Person person;
        const QString source = Picture(fixtures::Bmp(3, 10, fixtures::MonoExample()));
        ChooseSource(person, source);
        if (module == -1) {
            Main_Form->Module_CB->setFocus();
            Main_Form->Module_CB->lineEdit()->end(false);
            QTest::keyClick(Main_Form->Module_CB, Qt::Key_Backspace);
        } else {
            Main_Form->Module_CB->setCurrentIndex(module);
        }
        QVERIFY(OpenPreview());
        Preview_Form->Look_CB->setCurrentIndex(look);
        Preview_Form->Grid_CB->SetChecked(grid);
        const int scale = Preview_Form->Panel->Scale();
        QVERIFY(scale >= dotforge::kMinGridScale); // so that the grid is drawn

        // The save dialog suggests the name the command line would use, beside the source.
        const QString saved = Fresh(QStringLiteral("saved.png"));
        person.Choose(fixtures::Encoded(saved));
        QTest::mouseClick(Preview_Form->Save_B, Qt::LeftButton);
        QCOMPARE(person.requests.back().save, true);
        QCOMPARE(QString::fromStdString(person.requests.back().fileName), source.chopped(4) + ".preview.png");
        QVERIFY(person.boxes.empty());

        const QString written = Fresh(QStringLiteral("cli.png"));
        QStringList arguments{"preview", "-m",    cliModule, "--look", cliLook, "--scale", QString::number(scale),
                              "-o",      written, source};
        if (grid) {
            arguments << "--grid";
        }
        QCOMPARE(Cli(arguments), 0);
        const QImage fromCli(written);
        QVERIFY(!fromCli.isNull());
        QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB888), fromCli.convertToFormat(QImage::Format_RGB888));
        QCOMPARE(fixtures::Read(saved), fixtures::Read(written)); // the same encoder: the same bytes

        // Neither the names nor the selections moved, and no target was written.
        QCOMPARE(QString::fromStdString(dotforge::SourceFileName), source);
        QCOMPARE(QString::fromStdString(dotforge::TargetFileName), source.chopped(4) + ".lcm");
        QVERIFY(!QFile::exists(source.chopped(4) + ".lcm"));
        QCOMPARE(Main_Form->Module_CB->ItemIndex(), module);
        QCOMPARE(Main_Form->Output_CB->ItemIndex(), 0);
    }

    void saveRefusals() {
        Person person;
        const QByteArray bytes = fixtures::Bmp(2, 1, {5, 255});
        const QString source = Picture(bytes);
        ChooseSource(person, source);
        QVERIFY(OpenPreview());

        // Never over the source picture itself.
        person.Choose(fixtures::Encoded(source));
        QTest::mouseClick(Preview_Form->Save_B, Qt::LeftButton);
        QCOMPARE(person.boxes.size(), std::size_t{1});
        QCOMPARE(person.boxes.back().caption, QStringLiteral("Error"));
        QCOMPARE(person.boxes.back().text, QStringLiteral("預覽不會寫到來源圖檔上，請換一個檔名。"));
        QCOMPARE(fixtures::Read(source), bytes);

        // Nor over another name of it: a hard link.
        person.Forget();
        const QString link = dir_.filePath(QStringLiteral("hard link.bmp"));
        QCOMPARE(::link(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()), 0);
        person.Choose(fixtures::Encoded(link));
        QTest::mouseClick(Preview_Form->Save_B, Qt::LeftButton);
        QCOMPARE(person.boxes.size(), std::size_t{1});
        QCOMPARE(person.boxes.back().text, QStringLiteral("預覽不會寫到來源圖檔上，請換一個檔名。"));
        QCOMPARE(fixtures::Read(source), bytes);

        // A named pipe that nothing reads fails to open at once rather than freeze the window.
        person.Forget();
        const QString pipe = dir_.filePath(QStringLiteral("pipe.png"));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        person.Choose(fixtures::Encoded(pipe));
        QTest::mouseClick(Preview_Form->Save_B, Qt::LeftButton);
        QCOMPARE(person.boxes.size(), std::size_t{1});
        QCOMPARE(person.boxes.back().text, QStringLiteral("檔案開啟失敗!!"));

        // A folder that does not exist: the window's own message for a file it cannot open.
        person.Forget();
        person.Choose(fixtures::Encoded(dir_.filePath(QStringLiteral("no such folder/saved.png"))));
        QTest::mouseClick(Preview_Form->Save_B, Qt::LeftButton);
        QCOMPARE(person.boxes.size(), std::size_t{1});
        QCOMPARE(person.boxes.back().text, QStringLiteral("檔案開啟失敗!!"));

        // Cancelled: nothing written, nothing said.
        person.Forget();
        person.Cancel();
        QTest::mouseClick(Preview_Form->Save_B, Qt::LeftButton);
        QVERIFY(person.boxes.empty());
    }

    // Beside the main window where it fits without covering it (right, left, below, above), else on the side
    // with the most room; on the screen in any case.
    void placement_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QPoint>("expected");
        const QRect designed(265, 156, 500, 240); // the main window's frame where it was designed to stand
        QTest::newRow("right, on a wide screen") << QRect(0, 0, 1920, 1080) << designed << QPoint(773, 156);
        QTest::newRow("below, on 1024 x 768") << QRect(0, 0, 1024, 768) << designed << QPoint(265, 404);
        QTest::newRow("left, the main window at the right edge")
            << QRect(0, 0, 1920, 1080) << QRect(1500, 100, 400, 240) << QPoint(1132, 100);
        QTest::newRow("above, the main window at the bottom")
            << QRect(0, 0, 1000, 800) << QRect(320, 460, 400, 300) << QPoint(320, 122);
        QTest::newRow("most room, nowhere fits") << QRect(0, 0, 800, 600) << designed << QPoint(0, 156);
        QTest::newRow("on a second screen") << QRect(1920, 0, 1280, 1024) << QRect(2000, 50, 500, 240)
                                            << QPoint(2508, 50);
    }

    void placement() {
        QFETCH(QRect, area);
        QFETCH(QRect, main);
        QFETCH(QPoint, expected);
        const QSize size(360, 330);
        const platform::TPoint placed =
            PreviewPlacement({main.x(), main.y(), main.width(), main.height()}, {size.width(), size.height()},
                             {area.x(), area.y(), area.width(), area.height()});
        const QPoint at(placed.x, placed.y);
        QCOMPARE(at, expected);
        QVERIFY(area.contains(QRect(at, size)) || size.width() > area.width() || size.height() > area.height());
    }

    // However small the window is made, the picture keeps its least area and the row of controls stays whole,
    // the save button at its right end, inside the window.
    void leastSize() {
        QVERIFY(OpenPreview());
        Preview_Form->resize(10, 10);
        QTest::qWait(20);
        const QWidget* client = Preview_Form->ClientArea();
        QVERIFY2(
            Preview_Form->Panel->width() >= 160 && Preview_Form->Panel->height() >= 100,
            qPrintable(QStringLiteral("%1 x %2").arg(Preview_Form->Panel->width()).arg(Preview_Form->Panel->height())));
        QVERIFY(Preview_Form->Save_B->geometry().right() < client->width());
        QVERIFY(Preview_Form->Save_B->geometry().left() > Preview_Form->Grid_CB->geometry().right());
        QVERIFY(Preview_Form->Panel->geometry().bottom() < client->height());
    }

    // What the main window's conversion noticed shows under the preview, and goes with the next conversion.
    void tellsWhatTheConversionNoticed() {
        Person person;
        QVERIFY(OpenPreview());
        QVERIFY(Preview_Form->Notice_ST->isHidden());

        // Monochrome, and no pixel of index 255: every pixel lit.
        ChooseSource(person, Picture(fixtures::Bmp(2, 1, {1, 2})));
        Main_Form->Module_CB->setCurrentIndex(1);
        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        QCOMPARE(person.boxes.back().text, QStringLiteral("檔案轉換成功!!"));
        QVERIFY(Preview_Form->Notice_ST->isVisibleTo(Preview_Form));
        QVERIFY(Preview_Form->Notice_ST->Caption().contains(QStringLiteral("255")));

        // A picture in true colour: the refusal is the box's, the way out the preview's.
        person.Forget();
        ChooseSource(person, Picture(fixtures::Bmp(2, 2, {}, 24)));
        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        QCOMPARE(person.boxes.back().text, QStringLiteral("請使用 256 色 Bitmap 圖形檔!!"));
        QVERIFY(Preview_Form->Notice_ST->Caption().contains(QStringLiteral("--threshold")));

        // A run-length BMP: saved uncompressed, the window takes it as it is.
        person.Forget();
        dotforge::testing::BmpLayout runs;
        runs.width = 2;
        runs.height = 1;
        runs.compression = 1; // BI_RLE8: a run of two of index 1, then the end of the picture
        runs.rawPixels = std::vector<std::uint8_t>{2, 1, 0, 1};
        const std::vector<std::uint8_t> file = dotforge::testing::MakeBmp(runs);
        ChooseSource(person, Picture(QByteArray(reinterpret_cast<const char*>(file.data()),
                                                static_cast<qsizetype>(file.size()))));
        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        QCOMPARE(person.boxes.back().text, QStringLiteral("請使用 256 色 Bitmap 圖形檔!!"));
        QVERIFY(Preview_Form->Notice_ST->Caption().contains(QStringLiteral("RLE")));

        // Nothing to say: the notice goes.
        person.Forget();
        ChooseSource(person, Picture(fixtures::Bmp(2, 1, {1, 255})));
        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        QCOMPARE(person.boxes.back().text, QStringLiteral("檔案轉換成功!!"));
        QVERIFY(Preview_Form->Notice_ST->isHidden());
    }

    void closesWithTheMainWindow() {
        QVERIFY(OpenPreview());
        QVERIFY(Preview_Form->isVisible());
        Main_Form->close();
        QVERIFY(!Preview_Form->isVisible());
        QVERIFY(Main_Form->isHidden());
    }

    void escapeClosesOnlyThePreview() {
        QVERIFY(OpenPreview());
        QTest::keyClick(Preview_Form, Qt::Key_Escape);
        QVERIFY(!Preview_Form->isVisible());
        QVERIFY(Main_Form->isVisible());
    }
};

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
