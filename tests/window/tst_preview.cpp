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

    // The preview's own module list holds every module and starts at the main window's choice.
    void startsAtTheMainFormsChoice_data() {
        QTest::addColumn<int>("mainIndex");
        QTest::addColumn<int>("shownIndex");
        QTest::newRow("256 colours") << 0 << 0;
        QTest::newRow("mono") << 1 << 1;
        QTest::newRow("no selection") << -1 << 1; // the conversion takes it for the monochrome module
    }

    void startsAtTheMainFormsChoice() {
        QFETCH(int, mainIndex);
        QFETCH(int, shownIndex);
        Main_Form->Module_CB->setCurrentIndex(mainIndex);
        QVERIFY(OpenPreview());
        const platform::TComboBox* list = Preview_Form->Module_CB;
        QCOMPARE(list->count(), static_cast<int>(dotforge::Modules().size()));
        QCOMPARE(list->itemText(0), QStringLiteral("KORVEL-A (256Color)"));
        QCOMPARE(list->itemText(1), QStringLiteral("KORVEL-B (Mono)"));
        QCOMPARE(list->itemText(8), QStringLiteral("rgb565 (TFT_eSPI, LVGL, memory-mapped frame buffers)"));
        QCOMPARE(list->ItemIndex(), shownIndex);
        QCOMPARE(Preview_Form->ShownModule(), dotforge::Modules()[static_cast<std::size_t>(shownIndex)].module);
        QCOMPARE(Main_Form->Module_CB->ItemIndex(), mainIndex);
    }

    // A module chosen in the preview stays through a new source, and gives way when the main window's changes.
    void followsTheMainFormsModule() {
        Person person;
        ChooseSource(person, Picture(fixtures::Bmp(2, 1, {5, 255})));
        QVERIFY(OpenPreview());
        Preview_Form->Module_CB->setCurrentIndex(8); // rgb565
        QCOMPARE(Preview_Form->ShownModule(), dotforge::Module::Rgb565);
        QCOMPARE(Main_Form->Module_CB->ItemIndex(), 0); // the main window keeps its own
        ChooseSource(person, Picture(fixtures::Bmp(2, 1, {255, 5})));
        QCOMPARE(Preview_Form->ShownModule(), dotforge::Module::Rgb565);
        QCOMPARE(ModulePixel(1, 0), QColor(8, 8, 0));
        Main_Form->Module_CB->setCurrentIndex(1);
        QCOMPARE(Preview_Form->Module_CB->ItemIndex(), 1);
        QCOMPARE(ModulePixel(0, 0), kLcdBackground);
        QCOMPARE(ModulePixel(1, 0), kLcdInk);
        Main_Form->Module_CB->setCurrentIndex(0);
        QCOMPARE(Preview_Form->Module_CB->ItemIndex(), 0);
        QCOMPARE(ModulePixel(1, 0), TableColour(5));
    }

    // Choosing a module in the preview draws the picture as that module shows it: index 5 is red 15, green 10,
    // blue 5 (luma 11), index 255 is 253, 254, 255 (luma 254).
    void choosingAnotherModuleRedraws_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        const QColor white(255, 255, 255);
        QTest::newRow("color") << 0 << TableColour(5) << TableColour(255);
        QTest::newRow("mono") << 1 << kLcdInk << kLcdBackground;
        QTest::newRow("mono-rows") << 2 << kLcdInk << kLcdBackground;
        QTest::newRow("mono-rows-lsb") << 3 << kLcdInk << kLcdBackground;
        QTest::newRow("gray2") << 4 << kLcdInk << kLcdBackground; // levels 0 and 3
        QTest::newRow("gray4") << 5 << kLcdInk << kLcdBackground; // levels 0 and 15
        QTest::newRow("gray8") << 6 << QColor(35, 48, 31) << QColor(155, 175, 138);
        QTest::newRow("rgb332") << 7 << QColor(0, 0, 0) << white;
        QTest::newRow("rgb565") << 8 << QColor(8, 8, 0) << white;
        QTest::newRow("rgb565be") << 9 << QColor(8, 8, 0) << white;
        QTest::newRow("rgb888") << 10 << QColor(15, 10, 5) << QColor(253, 254, 255);
    }

    void choosingAnotherModuleRedraws() {
        QFETCH(int, index);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        Person person;
        ChooseSource(person, Picture(fixtures::Bmp(2, 1, {5, 255})));
        QVERIFY(OpenPreview());
        // From another module first, so that the choice is a change.
        Preview_Form->Module_CB->setCurrentIndex(index == 10 ? 9 : 10);
        Preview_Form->Module_CB->setCurrentIndex(index);
        QCOMPARE(ModulePixel(0, 0), dark);
        QCOMPARE(ModulePixel(1, 0), light);
        QCOMPARE(Main_Form->Module_CB->ItemIndex(), 0);
        QVERIFY(person.boxes.empty());
    }

    // A picture past the main window's 320 x 200 is refused there but previews on a panel module, shown whole.
    void largePanelPicturePreviews_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("rgb565 400 x 300") << 8 << 400 << 300;
        QTest::newRow("gray4 800 x 480") << 5 << 800 << 480;
        QTest::newRow("mono-rows 4096 x 3") << 2 << 4096 << 3;
    }

    void largePanelPicturePreviews() {
        QFETCH(int, index);
        QFETCH(int, width);
        QFETCH(int, height);
        Person person;
        const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        ChooseSource(person, Picture(fixtures::Bmp(width, height, std::vector<std::uint8_t>(pixels, 2))));
        QVERIFY(OpenPreview());
        const TPreviewPanel* panel = Preview_Form->Panel;
        QCOMPARE(QString::fromStdString(panel->Message()), QStringLiteral("圖形大小超過 320 x 200!!"));
        Preview_Form->Module_CB->setCurrentIndex(index);
        QVERIFY2(!panel->Picture().isNull(), panel->Message().c_str());
        QVERIFY(panel->Scale() >= dotforge::kMinScale);
        QCOMPARE(panel->Rendered().width, width * panel->Scale());
        QCOMPARE(panel->Rendered().height, height * panel->Scale());
        QVERIFY(Preview_Form->Save_B->isEnabled());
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
