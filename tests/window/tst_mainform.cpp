// The main window driven through its real widgets: its look, the choosing of source and target, the convert
// command from every route with its boxes and files, the combo boxes, the drop of a picture, and every way
// of closing it.
#include "About.h"
#include "Main.h"
#include "fixtures.h"
#include "windows.h"

#include "Pipeline.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRawFont>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using fixtures::Person;

namespace {

// The success box and the boxes for a source that cannot be opened or read are expected under this
// title, while the window's own title is "Dotforge". The other failures are captioned "Error".
const QString kTitle = QStringLiteral("tst_mainform");
const QString kSuccess = QStringLiteral("檔案轉換成功!!");
// Stands in the target file before a conversion. At 75 bytes it is longer than the longest output
// written over it, the 70-byte C array of CArray3x1(), so a target that was overwritten without
// being cut to length would keep a tail and fail the comparison. In convertFailure() it must
// survive unchanged.
const QByteArray kJunk = "an earlier file that is longer than every output of these tests, 0123456789";

// Takes ints so that values above 127, such as 0xFF, can be listed without a narrowing error. The
// bytes are appended one at a time, so a zero is kept as data, where a plain C string would end at
// it.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int v : values) {
        bytes.append(static_cast<char>(v));
    }
    return bytes;
}

// The whole file expected from Picture3x1(), down to the CR LF pairs, the seven blanks of indent
// and the two blanks at the end. The array is called PIC whatever the source's name is:
// convertFailure() expects the same name for good.bmp.
QByteArray CArray3x1() {
    return "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFF};  ";
}
// The same three bytes as CArray3x1() in the listing form. Hex digits are upper case and no zero
// is put in front of a value that begins with a letter, so 0xAB is written ABh.
QByteArray Asm3x1() {
    return "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh";
}
// Six different indices, so a flipped or mirrored picture cannot pass for the right one. In the
// 256-colour layout the binary output is these indices in the same order, 1 to 6.
QByteArray Colour3x2() {
    return fixtures::Bmp(3, 2, {1, 2, 3, 4, 5, 6});
}
// Ten rows are more than the eight pixels of one byte, so each of the three columns needs two
// bytes when packed: 3 x 2 = 6, the size that the expected outputs state.
QByteArray Mono3x10() {
    return fixtures::Bmp(3, 10, fixtures::MonoExample());
}
// One row whose values show how numbers are printed: 12 has digits alone, AB has letters, and FF
// is the highest byte.
QByteArray Picture3x1() {
    return fixtures::Bmp(3, 1, {0x12, 0xAB, 0xFF});
}

// The caption a user reads on a control, with a button's or label's "&" still in it. A widget of
// another kind gives an empty string, which captionsInOneFace() relies on when it passes every
// child widget through here.
QString Text(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->currentText();
    }
    return {};
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and around every row of its data,
// so a case starts from newly started windows and empty file names. The cases act on the global
// Main_Form and AboutBox, and a fixtures::Person answers the file dialogs and boxes and records
// them.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Filled by StartWindows() in init() and handed to EndWindows() in cleanup(), so it is valid
    // just for the length of one case.
    std::unique_ptr<platform::TApplication> app_;
    // One folder for the whole run, shared by the cases and removed with its contents when the
    // test object is destroyed.
    QTemporaryDir dir_;
    // Is not reset between cases, which is what keeps the names from Fresh() unique across the
    // run: "1-picture.bmp", then "2-picture.bmp".
    int serial_ = 0;

    // A new file name in the test folder for each use, so no case sees another's files.
    QString Fresh(const QString& name) { return dir_.filePath(QString::number(++serial_) + u'-' + name); }

    // Finds a control by the name used in the data tables. The table is built again at each call
    // because the windows are started anew for each case, and pointers kept from an earlier case
    // would no longer be good. An unknown name makes at() throw.
    QWidget* Control(const QString& name) const {
        TMain_Form* f = Main_Form;
        const std::map<QString, QWidget*> controls{
            {"Source_B", f->Source_B},   {"Source_ST", f->Source_ST},     {"Target_B", f->Target_B},
            {"Target_ST", f->Target_ST}, {"StaticText1", f->StaticText1}, {"StaticText2", f->StaticText2},
            {"Module_CB", f->Module_CB}, {"Output_CB", f->Output_CB},     {"Convert_BB", f->Convert_BB},
            {"Exit_BB", f->Exit_BB},
        };
        return controls.at(name);
    }

    // Qt matches shortcuts and menu mnemonics against the active window, so the tests that send
    // keys call this first. It returns false if the window is not active within Qt Test's time
    // limit.
    bool Activate() {
        Main_Form->show();
        Main_Form->activateWindow();
        return QTest::qWaitForWindowActive(Main_Form);
    }

    // -1 by deleting a character, as a user would; other indices by picking the item from the list.
    void Select(platform::TComboBox* combo, int index) {
        if (index == -1) {
            // Index -1 is the state in which the text matches no item. Backspace gets there from
            // the first item: "KORVEL-A (256Color)" loses its bracket, and "C" becomes empty.
            combo->setFocus();
            // Moves the cursor to the end without selecting. With the whole text selected,
            // Backspace would delete all of it instead of one character.
            combo->lineEdit()->end(false);
            QTest::keyClick(combo, Qt::Key_Backspace);
        } else {
            combo->setCurrentIndex(index);
        }
    }

    // Picks the source through Source_B and its dialog.
    void ChooseSource(Person& person, const QString& path) {
        // The answer has to be given before the click, because the dialog is asked for and
        // answered inside mouseClick(). When the click returns, the choice has already been taken
        // over.
        person.Choose(fixtures::Encoded(path));
        QTest::mouseClick(Main_Form->Source_B, Qt::LeftButton);
    }

    // Runs the whole command inside the call: when it returns, the box has been answered and the
    // target file can be read. That holds while a Person answers the boxes; a real box would block
    // here.
    void StartConvert(const QString& route) {
        if (route == "button") {
            QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        } else if (route == "menu") {
            Main_Form->Convert->trigger();
        } else if (route == "Alt+C") {
            // This route needs the active window for its mnemonic. The click and the triggered
            // action work without it.
            QVERIFY(Activate());
            QTest::keyClick(Main_Form, Qt::Key_C, Qt::AltModifier);
        } else {
            QFAIL("unknown route");
        }
    }

private slots:
    void initTestCase() {
        fixtures::QuietOffscreenWarnings();
        // Without a valid folder the names from Fresh() would not point into a folder of the
        // test's own.
        QVERIFY(dir_.isValid());
    }

    // The two file names are globals of the program and outlive its windows. Left from an earlier
    // case they would, for example, give "nothing chosen" in convertFailure() a source.
    void init() {
        dotforge::SourceFileName.clear();
        dotforge::TargetFileName.clear();
        QVERIFY(fixtures::StartWindows(app_));
    }

    void cleanup() { fixtures::EndWindows(app_); }

    // ---- Look ------------------------------------------------------------------------------------------

    void window() {
        QCOMPARE(Main_Form->windowTitle(), QStringLiteral("Dotforge"));
        QCOMPARE(app_->MainForm(), Main_Form);
        QCOMPARE(Main_Form->ClientArea()->size(), QSize(484, 155));
        // The client area begins directly under the menu bar, so the 484 x 155 above does not
        // include the bar's height.
        QCOMPARE(Main_Form->ClientArea()->mapTo(Main_Form, QPoint(0, 0)), QPoint(0, Main_Form->MainMenu1->height()));
        QCOMPARE(Main_Form->pos(), QPoint(265, 156));
        // The mask leaves just the window type, so this demands an ordinary top-level window and
        // not a dialog or tool window. The next check makes sure it can be resized.
        QCOMPARE(Main_Form->windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(!(Main_Form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint));
        QCOMPARE(Main_Form->palette().color(QPalette::Window), Main_Form->palette().color(QPalette::Button));
        QCOMPARE(QFontInfo(Main_Form->font()).pixelSize(), 11);
        QVERIFY(!Main_Form->DefaultButton());
        // In a Qt dialog either flag lets Enter press a button that does not have the focus. Here
        // no push button may have one, so Enter cannot start a conversion or quit unasked.
        for (const QPushButton* button : Main_Form->findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->text()));
        }

        // Resizing moves nothing: the controls hang on the top-left corner.
        const QRect before = Main_Form->Exit_BB->geometry();
        // Far larger than the designed 484 x 155, so a control tied to the right or bottom edge
        // would have to move. Exit_BB is the one nearest that corner.
        Main_Form->resize(900, 500);
        QCOMPARE(Main_Form->Exit_BB->geometry(), before);
    }

    // Every caption of both windows, the menu bar's included, is in one face that holds all its characters, so
    // that nothing is drawn from a fallback face found character by character (or not at all).
    void captionsInOneFace() {
        // The search goes through all levels of children. Widgets without a caption come along
        // too, and their empty text checks nothing.
        QList<QWidget*> controls = Main_Form->findChildren<QWidget*>();
        controls += AboutBox->findChildren<QWidget*>();
        int checked = 0;
        const auto check = [&checked](const QFont& font, const QString& text) {
            // QRawFont stands for the single face that the font resolves to. Asking it directly
            // leaves out Qt's fallback, which would otherwise find a missing character in another
            // face and hide the gap.
            const QRawFont face = QRawFont::fromFont(font);
            for (const QChar c : text) {
                // "&" marks the mnemonic and is not drawn as a character, and blanks need no
                // glyph.
                if (c != u'&' && !c.isSpace()) {
                    QVERIFY2(face.supportsCharacter(c), qPrintable(text + u' ' + face.familyName()));
                    ++checked;
                }
            }
        };
        for (const QWidget* control : controls) {
            check(control->font(), Text(control));
            // And no caption is cut: a button's caption and glyph, and a static text, fit the control.
            const auto* button = qobject_cast<const QAbstractButton*>(control);
            const auto* label = qobject_cast<const QLabel*>(control);
            if ((button || label) && !Text(control).isEmpty()) {
                // A button with a glyph needs its width and a gap of 4 beside the caption. For
                // Convert_BB that is 16 + 4 = 20; two characters of 13 pixels each would bring it
                // to 46, within the button's 75.
                const int glyph = button && !button->icon().isNull() ? button->iconSize().width() + 4 : 0;
                const int needed = QFontMetrics(control->font()).horizontalAdvance(Text(control)) + glyph;
                QVERIFY2(needed <= control->contentsRect().width(),
                         qPrintable(Text(control) + QStringLiteral(": %1 > %2").arg(needed).arg(control->width())));
            }
        }
        // The captions in the bar belong to actions, which are not widgets, so findChildren() does
        // not deliver their text. They are checked in the font of the bar that draws them.
        for (const QAction* item : Main_Form->MainMenu1->actions()) {
            check(Main_Form->MainMenu1->font(), item->text());
        }
        // Keeps the test from passing because it found hardly any captions to check.
        QVERIFY(checked > 60);
    }

    // Positions are relative to the client area. In the rows with autoSize set just the top-left
    // corner is compared, so their 60 x 20 is not a requirement.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelHeight");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("color"); // invalid: the system's window-text colour
        QTest::addColumn<bool>("takesFocus");

        const QColor text;
        QTest::newRow("Source_B") << "Source_B" << QRect(8, 40, 75, 25) << false << "來源圖檔" << 13 << false << text
                                  << true;
        QTest::newRow("Source_ST") << "Source_ST" << QRect(96, 48, 377, 17) << false << "" << 11 << false << text
                                   << false;
        QTest::newRow("Target_B") << "Target_B" << QRect(8, 80, 75, 25) << false << "目標檔案" << 13 << false << text
                                  << true;
        QTest::newRow("Target_ST") << "Target_ST" << QRect(96, 88, 377, 17) << false << "" << 11 << false << text
                                   << false;
        QTest::newRow("StaticText1") << "StaticText1" << QRect(16, 8, 60, 20) << true << "模組名稱" << 13 << false
                                     << QColor(0, 0, 128) << false;
        QTest::newRow("StaticText2") << "StaticText2" << QRect(264, 8, 60, 20) << true << "輸出格式" << 13 << false
                                     << QColor(128, 0, 0) << false;
        QTest::newRow("Module_CB") << "Module_CB" << QRect(88, 8, 145, 21) << false << "KORVEL-A (256Color)" << 11
                                   << false << text << true;
        QTest::newRow("Output_CB") << "Output_CB" << QRect(336, 8, 73, 21) << false << "C" << 11 << false << text
                                   << true;
        QTest::newRow("Convert_BB") << "Convert_BB" << QRect(312, 120, 75, 25) << false << "轉換" << 13 << true
                                    << QColor(0, 128, 0) << true;
        QTest::newRow("Exit_BB") << "Exit_BB" << QRect(400, 120, 75, 25) << false << "離開" << 13 << true
                                 << QColor(0, 0, 0) << true;
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, autoSize);
        QFETCH(QString, text);
        QFETCH(int, pixelHeight);
        QFETCH(bool, bold);
        QFETCH(QColor, color);
        QFETCH(bool, takesFocus);

        QWidget* control = Control(name);
        QCOMPARE(control->parentWidget(), Main_Form->ClientArea());
        // An auto-sized text takes its size from its font and caption, so it is compared with its
        // own size hint and not with fixed numbers.
        if (autoSize) {
            QCOMPARE(control->pos(), geometry.topLeft());
            QCOMPARE(control->size(), control->sizeHint());
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
        QCOMPARE(Text(control), text);
        // QFontInfo tells the size of the font that is really used, where QFont would repeat the
        // size that was asked for.
        QCOMPARE(QFontInfo(control->font()).pixelSize(), pixelHeight);
        QCOMPARE(control->font().bold(), bold);
        const QColor expected = color.isValid() ? color : QApplication::palette().color(QPalette::WindowText);
        // Buttons and labels draw their text with different palette roles. Going through
        // foregroundRole() reads the colour that applies to the control at hand.
        QCOMPARE(control->palette().color(control->foregroundRole()), expected);
        QCOMPARE(control->focusPolicy() != Qt::NoFocus, takesFocus);
    }

    void pathTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Source_ST") << "Source_ST";
        QTest::newRow("Target_ST") << "Target_ST";
    }

    void pathTexts() {
        QFETCH(QString, name);
        auto* text = qobject_cast<platform::TStaticText*>(Control(name));
        QVERIFY(text);
        // The tile bevel: a lowered outer and a raised inner edge.
        QCOMPARE(text->frameShape(), QFrame::Box);
        QCOMPARE(text->frameShadow(), QFrame::Sunken);
        // A path may contain characters that look like markup, such as "<b>". As plain text they
        // are shown as they are; chooseSource() has a row for this.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QVERIFY(!text->wordWrap());
        // A long path keeps the control's size and is cut off on its one line.
        text->SetCaption(QString(400, u'x'));
        QCOMPARE(text->size(), QSize(377, 17));
    }

    // Starts on Source_B and ends there again after six presses, so the ring is closed and the
    // static texts are not in it. The key presses in tst_endtoend.cpp count on this order: two
    // tabs to Module_CB, three to Output_CB, five to Exit_BB.
    void tabOrder() {
        QVERIFY(Activate());
        QCOMPARE(QApplication::focusWidget(), Main_Form->Source_B);
        const QList<QWidget*> expected{Main_Form->Target_B,   Main_Form->Module_CB, Main_Form->Output_CB,
                                       Main_Form->Convert_BB, Main_Form->Exit_BB,   Main_Form->Source_B};
        for (QWidget* next : expected) {
            // The key goes to whichever control has the focus at that moment, as from a keyboard,
            // so each step depends on the one before it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void comboBoxes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("Module_CB") << "Module_CB" << QStringList{"KORVEL-A (256Color)", "KORVEL-B (Mono)"};
        QTest::newRow("Output_CB") << "Output_CB" << QStringList{"C", "Asm", "Binary"};
    }

    void comboBoxes() {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        auto* combo = qobject_cast<platform::TComboBox*>(Control(name));
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) {
            shown << combo->itemText(i);
        }
        QCOMPARE(shown, items);
        QCOMPARE(combo->ItemIndex(), 0);
        QCOMPARE(combo->maxVisibleItems(), 8);
        QCOMPARE(combo->view()->sizeHintForRow(0), 13);
        // With another policy, Enter on typed text could add that text as an item, and the index
        // would no longer stand for the fixed choices listed above.
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
    }

    void menuBar() {
        TMain_Form* f = Main_Form;
        QCOMPARE(f->Menu(), f->MainMenu1);
        const QList<QAction*> bar = f->MainMenu1->actions();
        // The preview's item comes last, after the items the window was designed with.
        QCOMPARE(bar, (QList<QAction*>{f->File, f->Convert, f->Module, f->Output, f->About, f->Preview}));
        QStringList captions;
        for (const QAction* item : bar) {
            captions << item->text();
        }
        // The letter after "&" is what Alt combines with. convert(), dropDown(), aboutCommand()
        // and closeRoutes() press C, M, O, A and F accordingly.
        QCOMPARE(captions, (QStringList{"&F檔案", "&C轉換", "&M模組", "&O格式", "&A關於", "&P預覽"}));
        QVERIFY(f->File->menu());
        // These items act at once when triggered and open no menu. Module and Output drop down the
        // list of their combo box instead, as dropDown() shows.
        for (const QAction* item : {f->Convert, f->Module, f->Output, f->About, f->Preview}) {
            QVERIFY2(!item->menu(), qPrintable(item->text()));
        }

        const QList<QAction*> file = f->File->menu()->actions();
        // Exit has to stay last: the keyboard route in closeRoutes() opens this menu, presses Up
        // once and then Enter.
        QCOMPARE(file, (QList<QAction*>{f->Source, f->Target, f->N1, f->Exit}));
        QCOMPARE(f->Source->text(), QStringLiteral("來源圖檔"));
        QCOMPARE(f->Target->text(), QStringLiteral("目標圖檔"));
        QVERIFY(f->N1->isSeparator());
        QCOMPARE(f->Exit->text(), QStringLiteral("離開"));
        QCOMPARE(f->Source->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(f->Target->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
        QCOMPARE(f->Exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    }

    void glyphs_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Convert_BB") << "Convert_BB";
        QTest::newRow("Exit_BB") << "Exit_BB";
    }

    void glyphs() {
        QFETCH(QString, name);
        auto* button = qobject_cast<platform::TBitBtn*>(Control(name));
        QVERIFY(button);
        QCOMPARE(button->iconSize(), QSize(16, 16));
        // The ratio is given as 1.0, so the picture is 16 x 16 real pixels whatever the screen's
        // density is.
        const QImage normal = button->icon().pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
        const QImage disabled = button->icon().pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        // The olive of the lower-left corner is transparent; the drawing itself is opaque.
        QCOMPARE(qAlpha(normal.pixel(0, 15)), 0);
        int opaque = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The comparison counts as 1 or 0, so this adds up the fully opaque pixels among
                // the 256.
                opaque += qAlpha(normal.pixel(x, y)) == 255;
                // QColor compares alpha too, so this finds olive that is still opaque anywhere,
                // not just in the corner.
                QVERIFY(normal.pixelColor(x, y) != QColor(128, 128, 0));
            }
        }
        QVERIFY2(opaque >= 40, "the glyph is nearly empty");
        QVERIFY(disabled != normal);

        // On screens of two and three times the density, each pixel of the drawing repeated: as sharp as at 1x.
        for (const int ratio : {2, 3}) {
            const QImage dense = button->icon().pixmap(QSize(16, 16), ratio, QIcon::Normal).toImage();
            QCOMPARE(dense.size(), QSize(16, 16) * ratio);
            for (int y = 0; y < dense.height(); ++y) {
                for (int x = 0; x < dense.width(); ++x) {
                    // The integer division maps a block of dense pixels onto one pixel of the
                    // drawing. At ratio 3, columns 3, 4 and 5 must all equal column 1, so any
                    // smoothing between neighbours fails.
                    QCOMPARE(dense.pixel(x, y), normal.pixel(x / ratio, y / ratio));
                }
            }
        }
    }

    // The bitmaps as stored: the application icon and the two glyph bitmaps, each of at most 16 colours.
    void bitmaps_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("oliveCorner");
        QTest::newRow("application icon") << "dotforge.xpm" << QSize(32, 32) << false;
        QTest::newRow("Convert_BB glyphs") << "convert_glyph.xpm" << QSize(32, 16) << true;
        QTest::newRow("Exit_BB glyphs") << "exit_glyph.xpm" << QSize(32, 16) << true;
    }

    void bitmaps() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(bool, oliveCorner);
        // Reads the files in the source tree and not the icons made from them. A file that is
        // missing or unreadable gives a null image, which the size check catches.
        const QImage bitmap(QStringLiteral(DOTFORGE_SOURCE_DIR "/resources/") + file);
        QCOMPARE(bitmap.size(), size);
        QSet<QRgb> colours;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                // Transparent pixels show no colour and are left out of the count.
                if (qAlpha(bitmap.pixel(x, y)) != 0) {
                    colours.insert(bitmap.pixel(x, y));
                }
            }
        }
        QVERIFY2(colours.size() > 4 && colours.size() <= 16, qPrintable(QString::number(colours.size())));
        if (oliveCorner) {
            // In the file the corner is still opaque olive. It is the button's icon that has it
            // transparent, which glyphs() checks.
            QCOMPARE(bitmap.pixelColor(0, size.height() - 1), QColor(128, 128, 0));
        }
    }

    // ---- Choosing the source and the target -------------------------------------------------------------

    void chooseSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain") << "/pics/logo.bmp"
                               << "/pics/logo.lcm";
        QTest::newRow("only the last extension") << "/pics/a.b.bmp"
                                                 << "/pics/a.b.lcm";
        // The dot belongs to the folder and not to the name, so nothing is replaced and ".lcm" is
        // added at the end.
        QTest::newRow("dotted folder, no extension") << "/my.data/logo"
                                                     << "/my.data/logo.lcm";
        QTest::newRow("name that is only an extension") << "/pics/.bmp"
                                                        << "/pics/.lcm";
        // A final dot has nothing after it and does not count as an extension. The new one is
        // added behind it, which gives "..lcm" here and "...lcm" in the next row.
        QTest::newRow("ends in .") << "/pics/."
                                   << "/pics/..lcm";
        QTest::newRow("ends in ..") << "/pics/.."
                                    << "/pics/...lcm";
        QTest::newRow("upper-case extension") << "/pics/LOGO.BMP"
                                              << "/pics/LOGO.lcm";
        // Paths in Windows form are carried through as plain text, and just the extension changes.
        QTest::newRow("drive and backslashes") << "C:\\pics\\logo.bmp"
                                               << "C:\\pics\\logo.lcm";
        QTest::newRow("network path") << "\\\\server\\share\\logo.bmp"
                                      << "\\\\server\\share\\logo.lcm";
        QTest::newRow("Chinese names") << "/圖片/標誌.bmp"
                                       << "/圖片/標誌.lcm";
        QTest::newRow("markup and mnemonics shown as they are") << "/pics/<b>a&b</b>.bmp"
                                                                << "/pics/<b>a&b</b>.lcm";
    }

    void chooseSource() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        // From here on this object takes the user's place: it supplies the answers queued with
        // Choose() and Cancel() and records the requests and boxes that the window makes.
        Person person;
        ChooseSource(person, source);

        QCOMPARE(person.requests.size(), std::size_t{1});
        QVERIFY(!person.requests[0].save);
        QCOMPARE(person.requests[0].filter, QStringLiteral("Bitmap[*.bmp]|*.bmp|Any File[*.*]|*.*"));
        // One choice must reach several places together: both global names, both texts in the
        // window and the name held by the target dialog.
        QCOMPARE(QString::fromStdString(dotforge::SourceFileName), source);
        QCOMPARE(QString::fromStdString(dotforge::TargetFileName), target);
        QCOMPARE(Main_Form->Source_ST->text(), source);
        QCOMPARE(Main_Form->Target_ST->text(), target);
        QCOMPARE(QString::fromStdString(Main_Form->Target_SD->FileName), target);

        // The target dialog now opens on the derived name.
        person.Cancel();
        QTest::mouseClick(Main_Form->Target_B, Qt::LeftButton);
        QCOMPARE(person.requests.size(), std::size_t{2});
        QVERIFY(person.requests[1].save);
        QCOMPARE(person.requests[1].filter, QStringLiteral("LCM File[*.lcm]|*.lcm|Any File[*.*]|*.*"));
        QCOMPARE(QString::fromStdString(person.requests[1].fileName), target);
        QVERIFY(person.boxes.empty());
    }

    void chooseRoutes_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("save");
        QTest::newRow("Source_B") << "Source_B" << false;
        QTest::newRow("menu Source") << "menu Source" << false;
        QTest::newRow("Ctrl+S") << "Ctrl+S" << false;
        QTest::newRow("Ctrl+S while typing in a combo box") << "Ctrl+S in combo" << false;
        QTest::newRow("Target_B") << "Target_B" << true;
        QTest::newRow("menu Target") << "menu Target" << true;
        QTest::newRow("Ctrl+T") << "Ctrl+T" << true;
    }

    void chooseRoutes() {
        QFETCH(QString, route);
        QFETCH(bool, save);
        Person person;
        // The file is never created. Choosing a name only records it, and no test of the picture
        // takes place at this point.
        const QString chosen = Fresh(save ? "chosen.lcm" : "chosen.bmp");
        person.Choose(fixtures::Encoded(chosen));
        QVERIFY(Activate());
        if (route == "Source_B") {
            QTest::mouseClick(Main_Form->Source_B, Qt::LeftButton);
        } else if (route == "Target_B") {
            QTest::mouseClick(Main_Form->Target_B, Qt::LeftButton);
        } else if (route == "menu Source") {
            Main_Form->Source->trigger();
        } else if (route == "menu Target") {
            Main_Form->Target->trigger();
        } else if (route == "Ctrl+S") {
            QTest::keyClick(Main_Form, Qt::Key_S, Qt::ControlModifier);
        } else if (route == "Ctrl+T") {
            QTest::keyClick(Main_Form, Qt::Key_T, Qt::ControlModifier);
        } else if (route == "Ctrl+S in combo") {
            // The edit field of the combo box has the focus and receives the key first. The
            // shortcut must still reach the menu command.
            Main_Form->Module_CB->setFocus();
            QTest::keyClick(Main_Form->Module_CB, Qt::Key_S, Qt::ControlModifier);
        }
        // Exactly one request: a key handled by both the field's window and the menu would ask
        // twice.
        QCOMPARE(person.requests.size(), std::size_t{1});
        QCOMPARE(person.requests[0].save, save);
        QCOMPARE(QString::fromStdString(save ? dotforge::TargetFileName : dotforge::SourceFileName), chosen);
        QCOMPARE((save ? Main_Form->Target_ST : Main_Form->Source_ST)->text(), chosen);
        // The dependence goes one way. A chosen source also sets the target, but a chosen target
        // leaves the source empty.
        if (save) {
            QVERIFY(dotforge::SourceFileName.empty());
            QVERIFY(Main_Form->Source_ST->text().isEmpty());
        }
    }

    void longPath_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("taken");
        // 259 bytes is the longest path a dialog hands back.
        QTest::newRow("259 bytes") << "/" + QString(254, u'a') + ".bmp" << true;
        // 1 + 255 + 4 = 260, one byte above the limit; the row before it has 1 + 254 + 4 = 259.
        QTest::newRow("260 bytes") << "/" + QString(255, u'a') + ".bmp" << false;
        // The limit counts bytes of the encoded path and not characters: 1 + 84 x 3 + 6 = 259
        // bytes in 91 characters. The next row has 1 + 85 x 3 + 5 = 261.
        QTest::newRow("259 bytes with three-byte characters") << "/" + QString(84, u'圖') + "ab.bmp" << true;
        QTest::newRow("261 bytes with three-byte characters") << "/" + QString(85, u'圖') + "a.bmp" << false;
    }

    void longPath() {
        QFETCH(QString, source);
        QFETCH(bool, taken);
        Person person;
        ChooseSource(person, source);
        QCOMPARE(!dotforge::SourceFileName.empty(), taken);
        if (taken) {
            // chopped(4) takes off ".bmp". The new extension is just as long, so the target of a
            // 259-byte source has 259 bytes as well.
            QCOMPARE(QString::fromStdString(dotforge::TargetFileName), source.chopped(4) + ".lcm");
        } else {
            // A path that is too long has the same effect as a cancelled dialog: no name, no text
            // and no remembered file name.
            QVERIFY(dotforge::TargetFileName.empty());
            QVERIFY(Main_Form->Source_ST->text().isEmpty());
            QVERIFY(Main_Form->Source_OD->FileName.empty());
        }
    }

    void cancelledDialog_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("source dialog cancelled") << "Source_B";
        QTest::newRow("target dialog cancelled") << "Target_B";
    }

    void cancelledDialog() {
        QFETCH(QString, button);
        Person person;
        const QString source = Fresh("first.bmp");
        const QString target = Fresh("chosen.out");
        // The second argument is the filter entry picked along with the name. It differs from the
        // initial 1, so a reset by the cancelled dialog would show.
        person.Choose(fixtures::Encoded(source), 2);
        QTest::mouseClick(Main_Form->Source_B, Qt::LeftButton);
        person.Choose(fixtures::Encoded(target), 2);
        QTest::mouseClick(Main_Form->Target_B, Qt::LeftButton);

        // Gathers everything a dialog can change into one list of eight strings, so that a single
        // comparison covers it and a failure names the entry that differs.
        const auto state = [] {
            const TMain_Form* f = Main_Form;
            return QStringList{QString::fromStdString(dotforge::SourceFileName),
                               QString::fromStdString(dotforge::TargetFileName),
                               f->Source_ST->text(),
                               f->Target_ST->text(),
                               QString::fromStdString(f->Source_OD->FileName),
                               QString::number(f->Source_OD->FilterIndex),
                               QString::fromStdString(f->Target_SD->FileName),
                               QString::number(f->Target_SD->FilterIndex)};
        };
        const QStringList before = state();
        // Makes sure the two choices were really taken over. Otherwise the comparison after the
        // cancelled dialog could succeed on empty values.
        QCOMPARE(before, (QStringList{source, target, source, target, source, "2", target, "2"}));

        // Clears the two requests made so far, so the count below is that of the cancelled dialog
        // alone.
        person.Forget();
        person.Cancel();
        QTest::mouseClick(qobject_cast<QAbstractButton*>(Control(button)), Qt::LeftButton);
        QCOMPARE(person.requests.size(), std::size_t{1});
        QCOMPARE(state(), before);
        QVERIFY(person.boxes.empty());
    }

    // Opens four dialogs in turn: source, target, source, target. A request records what the
    // dialog was opened with, not what was answered, so each entry shows the effect of the answers
    // before it.
    void dialogMemory() {
        Person person;
        const QString first = Fresh("first.bmp");
        const QString target = Fresh("target");
        const QString second = Fresh("second.bmp");

        person.Choose(fixtures::Encoded(first), 2);
        // Calls the handler itself with the button as its sender. chooseRoutes() covers the ways
        // that lead to it.
        Main_Form->Source_BClick(Main_Form->Source_B);
        person.Choose(fixtures::Encoded(target), 2);
        Main_Form->Target_BClick(Main_Form->Target_B);
        person.Choose(fixtures::Encoded(second));
        Main_Form->Source_BClick(Main_Form->Source_B);
        person.Cancel();
        Main_Form->Target_BClick(Main_Form->Target_B);

        QCOMPARE(person.requests.size(), std::size_t{4});
        const auto& r = person.requests;
        // First use: empty name, first filter entry.
        QCOMPARE(r[0].fileName, std::string());
        QCOMPARE(r[0].filterIndex, 1);
        // The target dialog opens on the derived name, on its own first entry.
        QCOMPARE(QString::fromStdString(r[1].fileName), first.chopped(4) + ".lcm");
        QCOMPARE(r[1].filterIndex, 1);
        // Each dialog opens on its last name and the entry chosen when it was last confirmed.
        QCOMPARE(QString::fromStdString(r[2].fileName), first);
        QCOMPARE(r[2].filterIndex, 2);
        // A new source replaces the chosen target; the target dialog keeps its entry.
        QCOMPARE(QString::fromStdString(r[3].fileName), second.chopped(4) + ".lcm");
        QCOMPARE(r[3].filterIndex, 2);
        QCOMPARE(QString::fromStdString(dotforge::TargetFileName), second.chopped(4) + ".lcm");
        QCOMPARE(Main_Form->Target_ST->text(), second.chopped(4) + ".lcm");
    }

    void chooseTarget() {
        Person person;
        const QString source = Fresh("picture.bmp");
        // The source comes first because choosing one replaces the target with the derived name;
        // the other way round the typed target would be lost.
        ChooseSource(person, source);
        // A name typed without an extension stays as typed.
        const QString target = Fresh("no-extension");
        person.Choose(fixtures::Encoded(target));
        QTest::mouseClick(Main_Form->Target_B, Qt::LeftButton);
        QCOMPARE(QString::fromStdString(dotforge::TargetFileName), target);
        QCOMPARE(Main_Form->Target_ST->text(), target);
        QCOMPARE(QString::fromStdString(dotforge::SourceFileName), source);
        QCOMPARE(Main_Form->Source_ST->text(), source);
        QVERIFY(person.boxes.empty());
    }

    // A named pipe that nothing reads: the open would wait for a reader for ever, and the window with it.
    void pipeTargetWithoutReader() {
        Person person;
        const QString source = Fresh("picture.bmp");
        // A picture that converts, so the target is the one thing that can fail.
        QVERIFY(fixtures::Write(source, Colour3x2()));
        const QString pipe = Fresh("pipe.lcm");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        ChooseSource(person, source);
        person.Choose(fixtures::Encoded(pipe));
        QTest::mouseClick(Main_Form->Target_B, Qt::LeftButton);
        // Clears the dialogs from the record, so what follows belongs to the convert command.
        person.Forget();

        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        // A failure shows a box without a beep; a success gives a beep and then a box.
        QCOMPARE(person.events, QStringList{"box"});
        QCOMPARE(person.boxes.front().caption, QStringLiteral("Error"));
        QCOMPARE(person.boxes.front().text, QStringLiteral("檔案開啟失敗!!"));
        struct stat info {};
        QVERIFY(stat(QFile::encodeName(pipe).constData(), &info) == 0 && S_ISFIFO(info.st_mode)); // still the pipe
    }

    // The window's target may be its source: the picture is read whole, then the file becomes the output.
    void targetIsTheSource() {
        Person person;
        const QString source = Fresh("picture.bmp");
        QVERIFY(fixtures::Write(source, Colour3x2()));
        ChooseSource(person, source);
        person.Choose(fixtures::Encoded(source));
        QTest::mouseClick(Main_Form->Target_B, Qt::LeftButton);
        // Item 2 is Binary, whose output is the bare pixel data and easy to tell from the bitmap
        // it replaces.
        Select(Main_Form->Output_CB, 2);
        person.Forget();

        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        QCOMPARE(person.events, (QStringList{"beep", "box"}));
        // Just the six bytes are left, with nothing of the bitmap's header or of its longer tail.
        QCOMPARE(fixtures::Read(source), Bytes({1, 2, 3, 4, 5, 6}));
    }

    // ---- The convert command ----------------------------------------------------------------------------

    void convert_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("output");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("256 colours, Binary, button") << "button" << Colour3x2() << 0 << 2 << Bytes({1, 2, 3, 4, 5, 6});
        // Three columns with two bytes each, as the ten rows do not fit into one byte. This is the
        // same result as in the rows for module -1.
        QTest::newRow("mono, Binary, menu") << "menu" << Mono3x10() << 1 << 2 << Bytes({0xFF, 1, 0, 3, 0, 2});
        QTest::newRow("C array, Alt+C") << "Alt+C" << Picture3x1() << 0 << 0 << CArray3x1();
        QTest::newRow("Asm listing, button") << "button" << Picture3x1() << 0 << 1 << Asm3x1();
        // Index -1 means that the text in the combo box matches no item. For the module it behaves
        // like item 1, so the colour layout needs exactly item 0. For the output it behaves like
        // Asm, while C and Binary need exactly 0 and 2.
        QTest::newRow("module -1 packs mono, button")
            << "button" << Mono3x10() << -1 << 2 << Bytes({0xFF, 1, 0, 3, 0, 2});
        QTest::newRow("output -1 writes Asm, menu") << "menu" << Picture3x1() << 0 << -1 << Asm3x1();
        QTest::newRow("both -1, Alt+C") << "Alt+C" << Mono3x10() << -1 << -1
                                        << QByteArray(
                                               "PIC    ; 3 x 10 (size: 6) \r\n\r\n       db FFh,01h,00h,03h,00h,02h");
    }

    void convert() {
        QFETCH(QString, route);
        QFETCH(QByteArray, picture);
        QFETCH(int, module);
        QFETCH(int, output);
        QFETCH(QByteArray, expected);

        Person person;
        const QString source = Fresh("picture.bmp");
        const QString target = source.chopped(4) + ".lcm";
        QVERIFY(fixtures::Write(source, picture));
        // An older file under the target's name is replaced without a question: the record at the
        // end holds the beep and one box.
        QVERIFY(fixtures::Write(target, kJunk));
        ChooseSource(person, source);
        Select(Main_Form->Module_CB, module);
        Select(Main_Form->Output_CB, output);
        // Checks that Select() got the intended state, above all for -1, which it reaches through
        // a key press.
        QCOMPARE(Main_Form->Module_CB->ItemIndex(), module);
        QCOMPARE(Main_Form->Output_CB->ItemIndex(), output);

        StartConvert(route);
        QCOMPARE(fixtures::Read(target), expected);
        QCOMPARE(fixtures::Read(source), picture);
        // Compares the order as well: the sound comes first, and there is one of each.
        QCOMPARE(person.events, (QStringList{"beep", "box"}));
        QCOMPARE(person.boxes.front().caption, kTitle);
        QCOMPARE(person.boxes.front().icon, QMessageBox::NoIcon);
        QCOMPARE(person.boxes.front().text, kSuccess);
    }

    void convertFailure_data() {
        QTest::addColumn<QByteArray>("picture"); // null: no source file
        QTest::addColumn<bool>("chooseSource");
        QTest::addColumn<QString>("target");  // empty: the derived one
        QTest::addColumn<QString>("caption"); // "<title>": the application's title
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text"); // %1: the source path

        // Failures in opening or reading the source are shown under the application's title. A
        // picture of the wrong depth or size and a target that cannot be opened are shown under
        // "Error".
        const int error = QMessageBox::Critical;
        QTest::newRow("nothing chosen") << QByteArray() << false << ""
                                        << "<title>" << error << "Cannot open file ";
        QTest::newRow("source missing") << QByteArray() << true << ""
                                        << "<title>" << error << "Cannot open file %1.";
        // The length is given because the text contains zeros and would otherwise end after "BM".
        // Ten bytes are fewer than the 14 of a bitmap's file header, so reading stops short.
        QTest::newRow("10-byte file") << QByteArray("BM\0\0\0\0\0\0\0\0", 10) << true << ""
                                      << "<title>" << error << "Stream read error.";
        // At 21 bytes the file is long enough for the file header but does not begin with "BM", so
        // it is refused for its content and not for its length.
        QTest::newRow("text named .bmp") << QByteArray("not a picture at all\n") << true << ""
                                         << "<title>" << error << "Bitmap image is not valid.";
        QTest::newRow("24 bits per pixel") << fixtures::Bmp(2, 2, {}, 24) << true << ""
                                           << "Error" << error << "請使用 256 色 Bitmap 圖形檔!!";
        // One pixel too wide with a height of 1; the next row is one pixel too high with a width
        // of 1. Each side of the limit is thus tested on its own.
        QTest::newRow("321 x 1") << fixtures::Bmp(321, 1, std::vector<std::uint8_t>(321, 0)) << true << ""
                                 << "Error" << error << "圖形大小超過 320 x 200!!";
        QTest::newRow("1 x 201") << fixtures::Bmp(1, 201, std::vector<std::uint8_t>(201, 0)) << true << ""
                                 << "Error" << error << "圖形大小超過 320 x 200!!";
        QTest::newRow("target folder missing") << Colour3x2() << true << "no-such-folder/out.lcm"
                                               << "Error" << error << "檔案開啟失敗!!";
        // "." in the test folder is that folder itself, which exists but cannot be opened for
        // writing as a file.
        QTest::newRow("target is a folder") << Colour3x2() << true << "."
                                            << "Error" << error << "檔案開啟失敗!!";
    }

    void convertFailure() {
        QFETCH(QByteArray, picture);
        QFETCH(bool, chooseSource);
        QFETCH(QString, target);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QString, text);

        Person person;
        const QString source = Fresh("picture.bmp");
        const QString derived = source.chopped(4) + ".lcm";
        // A null array means that the source is not created at all. An empty but non-null array
        // would create a file of zero bytes.
        if (!picture.isNull()) {
            QVERIFY(fixtures::Write(source, picture));
        }
        // Written in every row, also in those with another target, because no failure may touch
        // the derived file.
        QVERIFY(fixtures::Write(derived, kJunk));
        if (chooseSource) {
            ChooseSource(person, source);
        }
        if (!target.isEmpty()) {
            person.Choose(fixtures::Encoded(dir_.filePath(target)));
            QTest::mouseClick(Main_Form->Target_B, Qt::LeftButton);
        }
        // Empties the record, so the events and boxes compared below come from the convert command
        // alone.
        person.Forget();

        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        QCOMPARE(person.events, QStringList{"box"});
        QCOMPARE(person.boxes.front().caption, caption == "<title>" ? kTitle : caption);
        QCOMPARE(int(person.boxes.front().icon), icon);
        // The path is filled in only where there is a place for it, as QString::arg() warns when
        // the marker is missing.
        QCOMPARE(person.boxes.front().text, text.contains("%1") ? text.arg(source) : text);
        // A failed conversion must leave the earlier output byte for byte, neither emptied nor
        // removed.
        QCOMPARE(fixtures::Read(derived), kJunk);

        // The window goes on working: a good picture converts.
        QVERIFY(Main_Form->isVisible() && Main_Form->isEnabled());
        QVERIFY(!QApplication::activeModalWidget());
        const QString good = Fresh("good.bmp");
        QVERIFY(fixtures::Write(good, Colour3x2()));
        ChooseSource(person, good);
        // Drops the failure's box from the record, so that front() below is the success box.
        person.Forget();
        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);
        QCOMPARE(person.events, (QStringList{"beep", "box"}));
        QCOMPARE(person.boxes.front().text, kSuccess);
        // Both combo boxes still stand on their first items: the C array of the 256-colour layout.
        QCOMPARE(
            fixtures::Read(good.chopped(4) + ".lcm"),
            QByteArray("const unsigned char PIC[6]={ /* 3 x 2 */ \r\n\r\n       0x01,0x02,0x03,0x04,0x05,0x06};  "));
    }

    // The boxes as Qt shows them, closed by key presses.
    void realBoxes_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("error box, Enter")
            << "target missing" << int(Qt::Key_Return) << "Error" << int(QMessageBox::Critical) << "檔案開啟失敗!!";
        QTest::newRow("error box, Esc") << "target missing" << int(Qt::Key_Escape) << "Error"
                                        << int(QMessageBox::Critical) << "檔案開啟失敗!!";
        QTest::newRow("information box, Enter")
            << "good" << int(Qt::Key_Return) << kTitle << int(QMessageBox::NoIcon) << kSuccess;
        QTest::newRow("information box, Esc")
            << "good" << int(Qt::Key_Escape) << kTitle << int(QMessageBox::NoIcon) << kSuccess;
        QTest::newRow("failure box, Enter") << "source missing" << int(Qt::Key_Return) << kTitle
                                            << int(QMessageBox::Critical) << "Cannot open file %1.";
    }

    void realBoxes() {
        QFETCH(QString, situation);
        QFETCH(int, key);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QString, text);

        Person person;
        // Takes away the hook that answers the boxes, so a real QMessageBox appears. The file
        // dialogs are still answered by the Person.
        platform::seams::SetBoxHook({});
        const QString source = Fresh("picture.bmp");
        if (situation != "source missing") {
            QVERIFY(fixtures::Write(source, Colour3x2()));
        }
        ChooseSource(person, source);
        if (situation == "target missing") {
            person.Choose(fixtures::Encoded(dir_.filePath("no-such-folder/x.lcm")));
            QTest::mouseClick(Main_Form->Target_B, Qt::LeftButton);
        }

        QString shownCaption;
        QString shownText;
        // No icon has this value, while NoIcon is 0. A box that never came up therefore cannot
        // pass for one without an icon.
        int shownIcon = -1;
        QStringList buttons;
        bool closed = false;
        // Has to be set up before the click: the click does not return until the box is closed,
        // and this function is what closes it from inside the box's event loop.
        fixtures::WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                // Some other modal window is closed at once so that the click can return. closed
                // stays false and the test fails instead of hanging.
                modal->close();
                return;
            }
            shownCaption = box->windowTitle();
            shownText = box->text();
            shownIcon = box->icon();
            for (const QAbstractButton* button : box->buttons()) {
                buttons << button->text();
            }
            // With a single OK button Enter and Esc must lead to the same one. A difference is
            // added to the list as text, so the comparison of the buttons fails and says why.
            if (box->defaultButton() != box->escapeButton()) {
                buttons << "<default and cancel button differ>";
            }
            QTest::keyClick(box, Qt::Key(key));
            // Read straight after the key, so it is the key that closed the box and not something
            // later.
            closed = !box->isVisible();
        });
        QTest::mouseClick(Main_Form->Convert_BB, Qt::LeftButton);

        QVERIFY(closed);
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(shownText, text.contains("%1") ? text.arg(source) : text);
        QCOMPARE(buttons, QStringList{"OK"});
        QVERIFY(!QApplication::activeModalWidget());
    }

    // ---- Combo boxes -----------------------------------------------------------------------------------

    void typing_data() {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<bool>("selectAll"); // else the cursor stands at the end, nothing selected
        QTest::addColumn<QString>("keys");   // <bs> Backspace, <down> arrow down, anything else typed
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");

        QTest::newRow("Backspace at the end") << "Module_CB" << false << "<bs>" << -1 << "KORVEL-A (256Color";
        QTest::newRow("Backspace over all") << "Module_CB" << true << "<bs>" << -1 << "";
        // One letter completes to the first item that begins with it, whatever its case, and the
        // text takes the item's own spelling.
        QTest::newRow("k completes any case") << "Module_CB" << true << "k" << 0 << "KORVEL-A (256Color)";
        // Up to "korvel-" both items fit and the first one is taken. The "b" then rules it out and
        // the index moves to 1.
        QTest::newRow("typed to the second item") << "Module_CB" << true << "korvel-b" << 1 << "KORVEL-B (Mono)";
        QTest::newRow("text of no item") << "Module_CB" << true << "x" << -1 << "x";
        QTest::newRow("arrow down") << "Module_CB" << false << "<down>" << 1 << "KORVEL-B (Mono)";
        QTest::newRow("Output Backspace") << "Output_CB" << false << "<bs>" << -1 << "";
        QTest::newRow("b is Binary") << "Output_CB" << true << "b" << 2 << "Binary";
        QTest::newRow("a is Asm") << "Output_CB" << true << "a" << 1 << "Asm";
        // Traced: "a" gives "Asm" with "sm" added, "s" leaves just "m" as the added part, and
        // Backspace removes that part. What remains is "As" in the item's spelling, which is no
        // item, so the index is -1.
        QTest::newRow("Backspace removes the completion") << "Output_CB" << true << "as<bs>" << -1 << "As";
        // Backspace does not switch completion off: the "m" typed after it makes the text whole
        // again, and the index returns to 1.
        QTest::newRow("completed again after Backspace") << "Output_CB" << true << "as<bs>m" << 1 << "Asm";
        QTest::newRow("Output text of no item") << "Output_CB" << true << "z" << -1 << "z";
    }

    void typing() {
        QFETCH(QString, combo);
        QFETCH(bool, selectAll);
        QFETCH(QString, keys);
        QFETCH(int, index);
        QFETCH(QString, text);

        auto* box = qobject_cast<platform::TComboBox*>(Control(combo));
        QVERIFY(Activate());
        box->setFocus();
        if (selectAll) {
            box->lineEdit()->selectAll();
        } else {
            box->lineEdit()->end(false);
        }
        // Splits the script into keys, so "as<bs>m" becomes "as", "<bs>" and "m". A stretch of
        // ordinary characters stays one token and is typed letter by letter.
        static const QRegularExpression tokens(QStringLiteral("<bs>|<down>|[^<]+"));
        for (const QRegularExpressionMatch& token : tokens.globalMatch(keys)) {
            if (token.captured() == "<bs>") {
                QTest::keyClick(box, Qt::Key_Backspace);
            } else if (token.captured() == "<down>") {
                QTest::keyClick(box, Qt::Key_Down);
            } else {
                QTest::keyClicks(box, token.captured());
            }
        }
        QCOMPARE(box->ItemIndex(), index);
        QCOMPARE(box->lineEdit()->text(), text);
    }

    void dropDown_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("combo");
        QTest::newRow("menu Module") << "menu Module"
                                     << "Module_CB";
        QTest::newRow("Alt+M") << "Alt+M"
                               << "Module_CB";
        QTest::newRow("menu Output") << "menu Output"
                                     << "Output_CB";
        QTest::newRow("Alt+O") << "Alt+O"
                               << "Output_CB";
    }

    void dropDown() {
        QFETCH(QString, route);
        QFETCH(QString, combo);
        auto* box = qobject_cast<platform::TComboBox*>(Control(combo));
        // The list that must stay closed, so a command wired to the wrong combo box is noticed.
        auto* other = combo == "Module_CB" ? Main_Form->Output_CB : Main_Form->Module_CB;
        QAction* item = combo == "Module_CB" ? Main_Form->Module : Main_Form->Output;
        QVERIFY(Activate());
        QVERIFY(!box->DroppedDown());
        if (route.startsWith("menu")) {
            item->trigger();
        } else {
            QTest::keyClick(Main_Form, route.endsWith('M') ? Qt::Key_M : Qt::Key_O, Qt::AltModifier);
        }
        QVERIFY(box->DroppedDown());
        // Asked again, an open list stays open.
        item->trigger();
        QVERIFY(box->DroppedDown());
        QVERIFY(!other->DroppedDown());
        // Closes the list before the case ends, so that no popup is still open when the windows
        // are taken down.
        box->SetDroppedDown(false);
        QVERIFY(!box->DroppedDown());
    }

    // ---- About command ---------------------------------------------------------------------------------

    void aboutCommand_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("menu About") << "menu";
        QTest::newRow("Alt+A") << "Alt+A";
    }

    void aboutCommand() {
        QFETCH(QString, route);
        Person person;
        QVERIFY(Activate());
        bool modal = false;
        // Set up before the command is given, because the About box is modal and the command does
        // not return until its OK button is clicked here.
        fixtures::WhenModal([&](QWidget* shown) {
            modal = shown == AboutBox;
            QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
        });
        if (route == "menu") {
            Main_Form->About->trigger();
        } else {
            QTest::keyClick(Main_Form, Qt::Key_A, Qt::AltModifier);
        }
        QVERIFY(modal);
        QVERIFY(!AboutBox->isVisible());
        QVERIFY(Main_Form->isVisible());
        // Opening the box has no side effects on the files or on the boxes shown.
        QVERIFY(dotforge::SourceFileName.empty());
        QVERIFY(person.boxes.empty());
    }

    // ---- Dropping a picture ----------------------------------------------------------------------------

    void dropFile_data() {
        QTest::addColumn<QStringList>("names"); // made in the test folder; "folder:" makes a folder
        QTest::addColumn<bool>("taken");
        QTest::newRow("a .bmp file") << QStringList{"dropped.bmp"} << true;
        QTest::newRow("upper-case .BMP") << QStringList{"DROPPED.BMP"} << true;
        QTest::newRow("a .png file") << QStringList{"dropped.png"} << true;
        QTest::newRow("upper-case .PNG") << QStringList{"DROPPED.PNG"} << true;
        QTest::newRow("not a .bmp or .png name") << QStringList{"notes.txt"} << false;
        // Just the last extension counts, and ".gz" is not one that is taken.
        QTest::newRow("a .bmp.gz name") << QStringList{"dropped.bmp.gz"} << false;
        QTest::newRow("two files") << QStringList{"one.bmp", "two.bmp"} << false;
        // The name alone is not enough; the thing dropped must also be a file.
        QTest::newRow("a folder named .bmp") << QStringList{"folder:pictures.bmp"} << false;
        // The name alone has 260 + 4 = 264 bytes, so the path is too long wherever the test folder
        // lies.
        QTest::newRow("path longer than 259 bytes") << QStringList{QString(260, u'n') + ".bmp"} << false;
    }

    void dropFile() {
        QFETCH(QStringList, names);
        QFETCH(bool, taken);
        QList<QUrl> urls;
        for (const QString& name : names) {
            if (name.startsWith("folder:")) {
                const QString folder = Fresh(name.mid(7));
                QVERIFY(QDir().mkpath(folder));
                urls << QUrl::fromLocalFile(folder);
            } else {
                // The longest names exceed what a file system takes; the drop is refused by length alone.
                const QString path = name.size() > 200 ? dir_.filePath(name) : Fresh(name);
                if (name.size() <= 200) {
                    QVERIFY(fixtures::Write(path, Colour3x2()));
                }
                urls << QUrl::fromLocalFile(path);
            }
        }
        // The events below just point to this data and do not own it, so it has to live until both
        // have been delivered.
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls(urls);
        // Dropped onto a control: the window takes the drop for it.
        QWidget* onto = Main_Form->Source_ST;
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &enter);
        // Sent whatever the answer to the first event was. In the refused cases the drop itself
        // must therefore leave everything unchanged too.
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &drop);

        const QString path = urls.front().toLocalFile();
        if (taken) {
            // A dropped picture ends in the same state as one chosen through the dialog, including
            // the names the two dialogs will open with next.
            QCOMPARE(QString::fromStdString(dotforge::SourceFileName), path);
            // Both extensions that are taken, ".bmp" and ".png", have four characters, so the same
            // cut serves for either.
            QCOMPARE(QString::fromStdString(dotforge::TargetFileName), path.chopped(4) + ".lcm");
            QCOMPARE(Main_Form->Source_ST->text(), path);
            QCOMPARE(Main_Form->Target_ST->text(), path.chopped(4) + ".lcm");
            QCOMPARE(QString::fromStdString(Main_Form->Source_OD->FileName), path);
            QCOMPARE(QString::fromStdString(Main_Form->Target_SD->FileName), path.chopped(4) + ".lcm");
        } else {
            QVERIFY(dotforge::SourceFileName.empty());
            QVERIFY(dotforge::TargetFileName.empty());
            QVERIFY(Main_Form->Source_ST->text().isEmpty());
            QVERIFY(Main_Form->Source_OD->FileName.empty());
        }
    }

    // ---- Closing ---------------------------------------------------------------------------------------

    void closeRoutes_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("Exit_BB") << "Exit_BB";
        QTest::newRow("menu Exit") << "menu Exit";
        QTest::newRow("Ctrl+X") << "Ctrl+X";
        QTest::newRow("Ctrl+X while typing in a combo box") << "Ctrl+X in combo";
        QTest::newRow("Alt+F, then the last item") << "Alt+F";
        QTest::newRow("close box") << "close box";
    }

    void closeRoutes() {
        QFETCH(QString, route);
        Person person;
        // Runs once the event loop in Run() has started, so the route has a loop to end. The
        // captured locals stay alive because Run() returns before this function does.
        QTimer::singleShot(0, Main_Form, [&] {
            QVERIFY(Activate());
            if (route == "Exit_BB") {
                QTest::mouseClick(Main_Form->Exit_BB, Qt::LeftButton);
            } else if (route == "menu Exit") {
                Main_Form->Exit->trigger();
            } else if (route == "Ctrl+X") {
                QTest::keyClick(Main_Form, Qt::Key_X, Qt::ControlModifier);
            } else if (route == "Ctrl+X in combo") {
                Main_Form->Output_CB->setFocus();
                // With the text selected, Ctrl+X would also make sense as "cut" in the edit field.
                // The menu's shortcut has to win.
                Main_Form->Output_CB->lineEdit()->selectAll();
                QTest::keyClick(Main_Form->Output_CB, Qt::Key_X, Qt::ControlModifier);
            } else if (route == "Alt+F") {
                QTest::keyClick(Main_Form, Qt::Key_F, Qt::AltModifier);
                QVERIFY(QApplication::activePopupWidget());
                // In a menu that has just been opened, Up goes round to the last item, which
                // menuBar() requires to be Exit.
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Up);
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
            } else if (route == "close box") {
                // Goes through the native window, as the close box of a title bar does, and not
                // through the widget's own close().
                Main_Form->windowHandle()->close();
            }
        });
        // A guard against a route that fails to end the loop: the test then fails instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        // The code differs from the 0 expected from Run(), so ending this way makes the comparison
        // fail.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(20000);

        // Returns when the route has closed the main window; 0 is the exit code of an ordinary
        // end.
        QCOMPARE(app_->Run(), 0);
        QVERIFY(!Main_Form->isVisible());
        QVERIFY(person.boxes.empty());
        QVERIFY(person.requests.empty());
    }
};

// Creates the QApplication that the real widgets need, unlike the guiless main of the end-to-end
// test, and then runs the test functions. The .moc file is included because the class with
// Q_OBJECT stands in this source file and not in a header.
QTEST_MAIN(MainFormTest)
#include "tst_mainform.moc"
