// The platform layer on its own: filters and the real Qt file dialog, the three kinds of message box, the
// default error box and the guard around handlers, window creation, the shell's web page opening and the
// glyph bitmaps.
#include "fixtures.h"

#include "core/errors.h"
#include "Buttons.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "WinApi.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QRawFont>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

// Stands in for the desktop's handlers of web and other addresses.
class Desktop : public QObject {
    Q_OBJECT
public:
    // The addresses in the order they arrived. init() empties the list before each test row, so a
    // row sees only what it caused itself.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this slot by its name, given as the string "Open" in initTestCase(),
    // so a rename here must be repeated there; the compiler would not notice the mismatch.
    void Open(const QUrl& url) { opened << url; }
};

namespace {

// Label and pattern alternate between the bars, so this string holds two entries. The pattern in
// square brackets belongs to the label and is shown as text; only the part after the next bar
// selects files.
const QString kBitmapFilter = QStringLiteral("Bitmap[*.bmp]|*.bmp|Any File[*.*]|*.*");
const QString kLcmFilter = QStringLiteral("LCM File[*.lcm]|*.lcm|Any File[*.*]|*.*");
// The title the application object reports, which createForm() checks, and the caption expected on
// boxes that are given none of their own.
const QString kTitle = QStringLiteral("tst_platform");

// Adds nothing to the base form; it gives CreateForm a form whose constructor succeeds.
class GoodForm : public platform::TForm {};

class FailingForm : public platform::TForm {
public:
    // Throws during construction, so no form ever comes into being and CreateForm has to deal with
    // a failure halfway through.
    FailingForm() { throw dotforge::EReadError(); }
};

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer because init() and cleanup() make and destroy one around every test row; no
    // main form or other state carries over.
    std::unique_ptr<platform::TApplication> app_;
    // Shared by the whole run, so a file written by one row is still there for the next. Tests
    // that depend on the exact contents of a folder make their own, as listing() does.
    QTemporaryDir dir_;
    Desktop desktop_;

    // Picks an entry of the dialog's list of file types with the arrow keys, as a person would; the dialog
    // applies an entry only when it is picked, not when it is set.
    static void PickEntry(QComboBox* types, int index) {
        // The arrow keys are sent to the list itself, and the focus makes it the widget that would
        // receive them from a keyboard.
        types->setFocus();
        // One of the two loops runs, or neither if the entry is already current, in which case
        // nothing is picked. The index must exist in the list: at the last entry Down moves
        // nothing, and the loop would not end.
        while (types->currentIndex() < index) {
            QTest::keyClick(types, Qt::Key_Down);
        }
        while (types->currentIndex() > index) {
            QTest::keyClick(types, Qt::Key_Up);
        }
    }

private slots:
    void initTestCase() {
        fixtures::QuietOffscreenWarnings();
        // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
        // without a usable folder.
        QVERIFY(dir_.isValid());
        // Schemes that the shell call must refuse are registered too. If such an address slipped
        // through, it would be recorded in desktop_ and counted by shellExecute(), instead of
        // starting a program on the machine.
        for (const char* scheme : {"http", "https", "file", "ftp", "mailto", "javascript"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop_, "Open");
        }
    }

    void cleanupTestCase() {
        // The same list as in initTestCase(). The handlers are removed while desktop_ still
        // exists, so Qt is not left with a pointer to a destroyed object.
        for (const char* scheme : {"http", "https", "file", "ftp", "mailto", "javascript"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    void init() {
        desktop_.opened.clear();
        // The new object is built before the assignment drops the old one, so cleanup() must
        // already have emptied app_, or two application objects would exist for a moment.
        app_ = std::make_unique<platform::TApplication>();
    }

    void cleanup() { app_.reset(); }

    // ---- File dialogs ----------------------------------------------------------------------------------

    void nameFilters_data() {
        // The labels are what the user reads in the list; the qtFilters are the strings handed to
        // Qt, which takes the patterns from the last pair of round brackets.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("qtFilters");
        // The pattern *.* turns into a single star, because to Qt *.* would demand a dot in the
        // name and leave out files such as "no-dot", which listing() expects to see.
        QTest::newRow("bitmap") << kBitmapFilter << QStringList{"Bitmap[*.bmp]", "Any File[*.*]"}
                                << QStringList{"Bitmap[*.bmp] (*.bmp)", "Any File[*.*] (*)"};
        QTest::newRow("lcm") << kLcmFilter << QStringList{"LCM File[*.lcm]", "Any File[*.*]"}
                             << QStringList{"LCM File[*.lcm] (*.lcm)", "Any File[*.*] (*)"};
        // Semicolons separate patterns in the filter string, spaces in Qt's form: *.bmp;*.dib
        // becomes (*.bmp *.dib).
        QTest::newRow("several patterns")
            << "Pictures|*.bmp;*.dib" << QStringList{"Pictures"} << QStringList{"Pictures (*.bmp *.dib)"};
    }

    void nameFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, qtFilters);
        QCOMPARE(platform::FilterLabels(filter), labels);
        QCOMPARE(platform::QtNameFilters(filter), qtFilters);
    }

    void fileDialogSetUp_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("filter");
        // Counted from 1, as FilterIndex is; the list widget counts from 0.
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("fileName"); // relative to the test folder; empty: none
        QTest::newRow("open, first use") << false << kBitmapFilter << 1 << "";
        QTest::newRow("open, second entry, a name") << false << kBitmapFilter << 2 << "logo.bmp";
        QTest::newRow("save, first use") << true << kLcmFilter << 1 << "";
        QTest::newRow("save, derived name") << true << kLcmFilter << 1 << "logo.lcm";
        QTest::newRow("save, second entry") << true << kLcmFilter << 2 << "out";
    }

    void fileDialogSetUp() {
        QFETCH(bool, save);
        QFETCH(QString, filter);
        QFETCH(int, filterIndex);
        QFETCH(QString, fileName);

        // Declared before the dialog, so it is destroyed after it.
        QObject owner;
        std::unique_ptr<platform::TFileDialog> dialog;
        if (save) {
            dialog = std::make_unique<platform::TSaveDialog>(&owner);
        } else {
            dialog = std::make_unique<platform::TOpenDialog>(&owner);
        }
        dialog->Filter = filter;
        dialog->FilterIndex = filterIndex;
        // An empty name has to stay empty: filePath("") would return the folder itself, and the
        // dialog would be given a name after all.
        const QString path = fileName.isEmpty() ? QString() : dir_.filePath(fileName);
        dialog->FileName = fixtures::Encoded(path);

        // MakeDialog builds the dialog without running it, so its settings can be read here with
        // no event loop and no user.
        const std::unique_ptr<QFileDialog> shown = dialog->MakeDialog();
        QCOMPARE(shown->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // AnyFile also accepts names of files that do not exist, even when opening;
        // fileDialogTyped() relies on this for "not-there.bmp".
        QCOMPARE(shown->fileMode(), QFileDialog::AnyFile);
        // The tests find the file type list and the name field by their object names, and those
        // widgets exist only in Qt's own dialog, not in the desktop's.
        QVERIFY(shown->testOption(QFileDialog::DontUseNativeDialog));
        // Qt asks no question before an existing file is chosen for saving. With one, the row
        // "save over an existing file" in fileDialogTyped() would stop at a second box.
        QCOMPARE(shown->testOption(QFileDialog::DontConfirmOverwrite), save);
        // With a default suffix Qt would extend a typed name by itself, and "target" would not
        // come back as typed.
        QVERIFY(shown->defaultSuffix().isEmpty());
        QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
        // The list of file types shows the labels exactly as written, the remembered one chosen.
        auto* types = shown->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // The object name is one that Qt's dialog gives its own child widget. Should it change,
        // this check fails here rather than the loop below crashing on a null pointer.
        QVERIFY(types);
        QStringList entries;
        for (int i = 0; i < types->count(); ++i) {
            entries << types->itemText(i);
        }
        QCOMPARE(entries, platform::FilterLabels(filter));
        // FilterIndex 2 must select row 1 of the list, since one counts from 1 and the other from
        // 0.
        QCOMPARE(types->currentIndex(), filterIndex - 1);
        if (!path.isEmpty()) {
            QCOMPARE(shown->selectedFiles(), QStringList{path});
            // The field shows the bare file name; the folder is only part of the selected path.
            QCOMPARE(shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), fileName);
        }
    }

    // The real dialog, answered by typing into it.
    void fileDialogTyped_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        // The entry to pick, counted from 1. The dialogs start on entry 1, so the rows with 2 show
        // that a choice made by the user finds its way back into FilterIndex.
        QTest::addColumn<int>("entry");
        QTest::newRow("open a file that does not exist") << false << "not-there.bmp" << 2;
        QTest::newRow("open in a folder that does not exist") << false << "no-folder/picture.bmp" << 1;
        QTest::newRow("save without an extension") << true << "target" << 1;
        QTest::newRow("save over an existing file") << true << "existing.lcm" << 2;
    }

    void fileDialogTyped() {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QFETCH(int, entry);
        // Written afresh for every row, because the folder is shared; the later check for "old"
        // then speaks about this row alone.
        QVERIFY(fixtures::Write(dir_.filePath("existing.lcm"), "old"));

        QObject owner;
        std::unique_ptr<platform::TFileDialog> dialog;
        if (save) {
            dialog = std::make_unique<platform::TSaveDialog>(&owner);
        } else {
            dialog = std::make_unique<platform::TOpenDialog>(&owner);
        }
        dialog->Filter = save ? kLcmFilter : kBitmapFilter;
        // The file "start" need not exist. Its path makes the dialog open in the test folder,
        // against which the typed names are resolved.
        dialog->FileName = fixtures::Encoded(dir_.filePath("start"));

        // Execute returns only when the dialog has closed, so the answer must be arranged
        // beforehand.
        fixtures::WhenModal([&](QWidget* modal) {
            auto* types = modal->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!types || !name) {
                // Closing the dialog lets Execute return false, and the test fails at the check
                // below instead of waiting for an answer that will not come.
                modal->close();
                return;
            }
            // Typed as a person types: into the focused name field of the active dialog.
            modal->activateWindow();
            if (!QTest::qWaitForWindowActive(modal)) {
                modal->close();
                return;
            }
            // The entry comes before the name: in a save dialog, picking an entry can rewrite the
            // name field, as filterSwitchInSaveDialog() shows, and would alter what had been
            // typed.
            PickEntry(types, entry - 1);
            name->setFocus();
            // The field still holds "start"; without this the typed characters would be added to
            // it.
            name->clear();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY(dialog->Execute());
        // The name comes back as typed, below the test folder: "target" gains no extension
        // although the .lcm entry is picked, and "no-folder/picture.bmp" is accepted without its
        // folder.
        QCOMPARE(QString::fromStdString(dialog->FileName), dir_.filePath(typed));
        QCOMPARE(dialog->FilterIndex, entry);
        // Choosing a file to save over yields only its name; the dialog itself leaves the contents
        // alone.
        QCOMPARE(fixtures::Read(dir_.filePath("existing.lcm")), QByteArray("old"));

        // Cancelled, the dialog changes nothing.
        const std::string fileName = dialog->FileName;
        // The second run picks the first entry before Esc. In the rows that ended on entry 2, a
        // choice that leaked out of a cancelled dialog would show up as FilterIndex 1.
        fixtures::WhenModal([](QWidget* modal) {
            if (auto* types = modal->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                PickEntry(types, 0);
            }
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QVERIFY(!dialog->Execute());
        QCOMPARE(dialog->FileName, fileName);
        QCOMPARE(dialog->FilterIndex, entry);
    }

    // Picking another entry in the save dialog keeps a sane name: the entry's plain extension, never a
    // pattern.
    void filterSwitchInSaveDialog() {
        QObject owner;
        platform::TSaveDialog dialog(&owner);
        dialog.Filter = kLcmFilter;
        // Starts on the entry for any file, so that picking the first is a real change; picking
        // the current entry would press no key and rename nothing.
        dialog.FilterIndex = 2;
        dialog.FileName = fixtures::Encoded(dir_.filePath("picture.txt"));
        QString shownAfterSwitch;
        fixtures::WhenModal([&](QWidget* modal) {
            auto* types = modal->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (types && name) {
                PickEntry(types, 0);
                // Read while the dialog is open, because the text field is gone once Execute
                // returns. The .txt gives way to .lcm, the extension of the entry just picked.
                shownAfterSwitch = name->text();
            }
            modal->close();
        });
        QVERIFY(!dialog.Execute());
        QCOMPARE(shownAfterSwitch, QStringLiteral("picture.lcm"));
    }

    void listing_data() {
        QTest::addColumn<int>("entry");
        // In the order of QStringList::sort, which compares character codes: capitals come before
        // small letters, so "UPPER.BMP" stands before "lower.bmp".
        QTest::addColumn<QStringList>("listed");
        // Whatever the case of the extension, as on the filter's home system.
        QTest::newRow("Bitmap[*.bmp]") << 1 << QStringList{"Mixed.Bmp", "UPPER.BMP", "lower.bmp"};
        // Every file, a name without a dot included.
        QTest::newRow("Any File[*.*]") << 2
                                       << QStringList{"Mixed.Bmp", "UPPER.BMP", "lower.bmp", "no-dot", "other.txt"};
    }

    void listing() {
        QFETCH(int, entry);
        QFETCH(QStringList, listed);
        // A folder of its own, since files left in dir_ by other tests would appear in the list.
        QTemporaryDir folder;
        for (const char* name : {"lower.bmp", "UPPER.BMP", "Mixed.Bmp", "other.txt", "no-dot"}) {
            QVERIFY(fixtures::Write(folder.filePath(QString::fromLatin1(name)), "x"));
        }
        QObject owner;
        platform::TOpenDialog dialog(&owner);
        dialog.Filter = kBitmapFilter;
        dialog.FilterIndex = entry;
        dialog.FileName = fixtures::Encoded(folder.filePath("lower.bmp"));
        QStringList shown;
        fixtures::WhenModal([&](QWidget* modal) {
            auto* view = modal->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            // The folder is read in the background; wait until all it should list is in.
            const auto rows = [&] { return view->model()->rowCount(view->rootIndex()); };
            // The null test must come first, because rows() uses the view. The wait ends as soon
            // as enough rows are in; surplus ones still fail the comparison below, and a timeout
            // leaves the list empty, which fails it too.
            if (view && QTest::qWaitFor([&] { return rows() >= listed.size(); })) {
                for (int row = 0; row < rows(); ++row) {
                    shown << view->model()->index(row, 0, view->rootIndex()).data().toString();
                }
            }
            modal->close();
        });
        QVERIFY(!dialog.Execute());
        // The dialog's own sorting is not under test, so both lists are brought into one order.
        shown.sort();
        QCOMPARE(shown, listed);
    }

    void fileDialogLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("1 byte") << 1 << true;
        // The limit lies between this row and the next: 259 bytes are taken, 260 are refused.
        QTest::newRow("259 bytes") << 259 << true;
        QTest::newRow("260 bytes") << 260 << false;
        QTest::newRow("4000 bytes") << 4000 << false;
    }

    void fileDialogLimit() {
        QFETCH(int, length);
        QFETCH(bool, taken);
        fixtures::Person person;
        QObject owner;
        platform::TOpenDialog dialog(&owner);
        dialog.Filter = kBitmapFilter;
        // Six bytes, a length that none of the rows uses, so the size alone tells whether the old
        // name was kept.
        dialog.FileName = "before";
        // Answers with a name of the given length and entry 2. A refused name must not leave half
        // a result: neither the name nor the entry may change, so FilterIndex stays at 1.
        person.Choose(std::string(static_cast<std::size_t>(length), 'p'), 2);
        QCOMPARE(dialog.Execute(), taken);
        QCOMPARE(dialog.FileName.size(), taken ? static_cast<std::size_t>(length) : std::string("before").size());
        QCOMPARE(dialog.FilterIndex, taken ? 2 : 1);
    }

    // ---- Message boxes ---------------------------------------------------------------------------------

    void boxes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("MessageDlg") << "MessageDlg"
                                    << "Error" << int(QMessageBox::Critical) << "檔案開啟失敗!!";
        QTest::newRow("ShowMessage") << "ShowMessage" << kTitle << int(QMessageBox::NoIcon) << "檔案轉換成功!!";
        // The file name contains tags, which must appear literally in the box. The final full stop
        // is added by ShowException, by the rule that fullStop() tests.
        QTest::newRow("ShowException") << "ShowException" << kTitle << int(QMessageBox::Critical)
                                       << "Cannot open file /gone/<b>logo</b>.bmp.";
    }

    void boxes() {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QString, text);
        // Created before the call, so that the box it asks for ends up in person.boxes and nobody
        // has to press a button.
        fixtures::Person person;
        if (kind == "MessageDlg") {
            QCOMPARE(platform::MessageDlg(text, platform::mtError, platform::mbOK, 0), int(platform::mrOk));
        } else if (kind == "ShowMessage") {
            platform::ShowMessage(text);
        } else {
            app_->ShowException(dotforge::EFOpenError("/gone/<b>logo</b>.bmp"));
        }
        QCOMPARE(person.boxes.size(), std::size_t{1});
        // Refers into person.boxes, so it stays valid only while that list is unchanged.
        const platform::BoxRequest& request = person.boxes.front();
        QCOMPARE(request.caption, caption);
        QCOMPARE(int(request.icon), icon);
        QCOMPARE(request.text, text);

        // The box Qt shows for it: one OK button that Enter and Esc both press, the text never read as markup.
        const std::unique_ptr<QMessageBox> box = platform::MakeBox(request);
        QCOMPARE(box->windowTitle(), caption);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().front()->text(), QStringLiteral("OK"));
        QVERIFY(box->buttons().front()->icon().isNull());
        QCOMPARE(box->defaultButton(), box->buttons().front());
        QCOMPARE(box->escapeButton(), box->buttons().front());
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY(!box->parentWidget());
        // In the face of the windows' captions, which holds every character of the text: no second face
        // stands in for the Chinese ones.
        const QRawFont face = QRawFont::fromFont(box->font());
        // Goes through the text in UTF-16 units. The texts here need one unit per character; a
        // character beyond that range would arrive as two halves, which no font supports.
        for (const QChar c : text) {
            // The raw font answers for one face alone, without the substitutes Qt would use when
            // drawing. On failure the message names the character and the face.
            QVERIFY2(c.isSpace() || face.supportsCharacter(c), qPrintable(QString(c) + u' ' + face.familyName()));
        }
    }

    // ---- The style ----------------------------------------------------------------------------------------

    // The overflow arrows of menu bars and tool bars are drawn when first asked for, and then exactly as the
    // style draws them; the style's other pictures are its own.
    void overflowArrowsAsTheStyleDrawsThem() {
        auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(proxy);
        // A fresh style of the same kind as the one beneath the proxy. It knows nothing of the
        // proxy, so its pictures serve as the standard.
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(proxy->baseStyle()->name()));
        QVERIFY(plain);
        QMenuBar bar; // builds its overflow button with the arrow
        for (const QStyle::StandardPixmap which :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
              QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton}) {
            const QIcon shown = QApplication::style()->standardIcon(which);
            const QIcon drawn = plain->standardIcon(which);
            QCOMPARE(shown.isNull(), drawn.isNull());
            QCOMPARE(shown.availableSizes(), drawn.availableSizes());
            for (const int side : {10, 16, 32}) {
                QCOMPARE(shown.actualSize(QSize(side, side)), drawn.actualSize(QSize(side, side)));
                // The second ratio stands for a high-density screen: side 16 at ratio 2 asks for a
                // picture of up to 32 by 32 pixels.
                for (const qreal ratio : {1.0, 2.0}) {
                    QCOMPARE(shown.pixmap(QSize(side, side), ratio).toImage(),
                             drawn.pixmap(QSize(side, side), ratio).toImage());
                }
                QImage painted(side, side, QImage::Format_ARGB32_Premultiplied);
                QImage expected = painted;
                // A new QImage has undefined contents, so both are cleared before painting, or
                // leftover bytes could make equal arrows differ.
                painted.fill(Qt::transparent);
                expected.fill(Qt::transparent);
                QPainter onPainted(&painted);
                shown.paint(&onPainted, painted.rect());
                QPainter onExpected(&expected);
                drawn.paint(&onExpected, expected.rect());
                // Both painters are ended before the images are compared, so that the drawing is
                // complete and neither image is still in use.
                onPainted.end();
                onExpected.end();
                QVERIFY2(painted == expected, qPrintable(QStringLiteral("%1 %2").arg(int(which)).arg(side)));
            }
        }
        // Asked for right to left, an arrow points the other way, as the style has it, even when it is first
        // drawn after the application has turned back.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The direction must be noted here, when the icon is asked for; the picture itself is not
        // drawn until pixmap() is called below.
        const QIcon askedRightToLeft = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        // Turned back before anything is drawn, which is the case under test, and also so that
        // later tests run left to right.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        const QImage mirrored = askedRightToLeft.pixmap(16).toImage();
        // Carries the direction to the plain style, which can then draw the mirrored arrow while
        // the application itself runs left to right.
        QStyleOption rightToLeft;
        rightToLeft.direction = Qt::RightToLeft;
        QCOMPARE(mirrored,
                 plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft).pixmap(16).toImage());
        // Shows that the two directions really differ; otherwise the comparison above would also
        // pass for an arrow that ignores the direction.
        QVERIFY(mirrored != plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage());

        // A second application object keeps the style as it is.
        app_.reset();
        app_ = std::make_unique<platform::TApplication>();
        // Compares the pointers: the very same style object must remain, not an equal new one
        // wrapped around the first.
        QCOMPARE(QApplication::style(), static_cast<QStyle*>(proxy));
    }

    // However short its text, a box is wide enough for its whole title, in the bold face of title bars, with
    // room for the icon and the close button beside it.
    void boxesShowTheirWholeTitle_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("the success box") << kTitle << "檔案轉換成功!!";
        QTest::newRow("a one-letter text") << "Error"
                                           << "x";
        QTest::newRow("a long title") << "a title much longer than the text of the box it names"
                                      << "ok";
    }

    void boxesShowTheirWholeTitle() {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        const std::unique_ptr<QMessageBox> box = platform::MakeBox({caption, QMessageBox::NoIcon, text});
        // MakeBox returns an application-modal box, as boxes() checks. It is measured here as an
        // ordinary window that needs no answer.
        box->setWindowModality(Qt::NonModal);
        box->show();
        // The width is settled only when the box has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int bar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // The three bar heights are the room for icon and close button. With a title 100 pixels
        // wide in bold and a bar of 20, the box must measure at least 160.
        QVERIFY2(box->width() >= QFontMetrics(bold).horizontalAdvance(caption) + 3 * bar,
                 qPrintable(QString::number(box->width())));
        // The text is still the box's one text, and the button still the one button.
        QCOMPARE(box->text(), text);
        QCOMPARE(box->buttons().size(), 1);
        box->close();
    }

    void fullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The rows fit one rule: a full stop is added if the last character's code is above that
        // of the full stop, hexadecimal 2E. The digit 2 (32) and the question mark (3F) get one;
        // the space (20), the exclamation mark (21) and the full stop itself do not.
        QTest::newRow("letter") << "Stream read error"
                                << "Stream read error.";
        QTest::newRow("digit") << "error 42"
                               << "error 42.";
        QTest::newRow("question mark") << "why?"
                                       << "why?.";
        QTest::newRow("Chinese") << "圖形錯誤"
                                 << "圖形錯誤.";
        QTest::newRow("space") << "Cannot open file "
                               << "Cannot open file ";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        QTest::newRow("exclamation mark") << "stop!"
                                          << "stop!";
        // There is no last character to look at, and the text stays empty.
        QTest::newRow("empty") << ""
                               << "";
    }

    void fullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        fixtures::Person person;
        app_->ShowException(dotforge::Exception(message.toStdString()));
        QCOMPARE(person.boxes.size(), std::size_t{1});
        QCOMPARE(person.boxes.front().text, shown);
    }

    void guard_data() {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << "nothing" << 0 << "";
        QTest::newRow("loader failure") << "EInvalidGraphic" << 1 << "Bitmap image is not valid.";
        QTest::newRow("other standard failure") << "runtime_error" << 1 << "out of order.";
        // A thrown int carries no message, so a box appears with an empty text rather than none at
        // all.
        QTest::newRow("any other object") << "int" << 1 << "";
    }

    void guard() {
        QFETCH(QString, thrown);
        QFETCH(int, boxes);
        QFETCH(QString, text);
        fixtures::Person person;
        bool after = false;
        // Guard runs the function at once and swallows what it throws; the checks below are
        // reached in every row.
        app_->Guard([&] {
            if (thrown == "EInvalidGraphic") {
                throw dotforge::EInvalidGraphic();
            }
            if (thrown == "runtime_error") {
                throw std::runtime_error("out of order");
            }
            if (thrown == "int") {
                throw 42;
            }
            // Reached only when nothing was thrown, so the flag tells whether the function ran to
            // its end.
            after = true;
        });
        QCOMPARE(after, thrown == "nothing");
        QCOMPARE(person.boxes.size(), std::size_t(boxes));
        // Without a box the list is empty, and front() must not be called on it.
        if (boxes) {
            QCOMPARE(person.boxes.front().caption, kTitle);
            QCOMPARE(person.boxes.front().icon, QMessageBox::Critical);
            QCOMPARE(person.boxes.front().text, text);
        }
    }

    // A failure inside a connected handler is reported and goes no further.
    void connectedHandler() {
        fixtures::Person person;
        struct Form : platform::TForm {
            int runs = 0;
            void Click(QObject* /*Sender*/) {
                ++runs;
                // With an empty file name the message ends in a space, so by the rule in
                // fullStop() it gets no full stop.
                throw dotforge::EFOpenError("");
            }
        } form;
        auto* button = new platform::TButton(form.ClientArea(), QStringLiteral("go"));
        // Connect puts the guard around the handler. Qt does not support exceptions that travel
        // through its signal delivery, so the failure has to be caught before it gets back to the
        // button.
        platform::Connect(button, &QPushButton::clicked, &form, &Form::Click);
        QTest::mouseClick(button, Qt::LeftButton);
        // The second click shows that the connection and the button still work after the first
        // failure.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(form.runs, 2);
        QCOMPARE(person.boxes.size(), std::size_t{2});
        QCOMPARE(person.boxes.back().text, QStringLiteral("Cannot open file "));
        // The button has come back up, so the failure did not cut its own handling of the click
        // short.
        QVERIFY(!button->isDown());
    }

    // ---- Application object ----------------------------------------------------------------------------

    void createForm() {
        GoodForm* main = nullptr;
        // CreateForm stores the new form through the reference it is given. The first form created
        // becomes the main form.
        app_->CreateForm(main);
        QVERIFY(main);
        QCOMPARE(app_->MainForm(), main);

        // Used only as a value that is not null, and not dereferenced: if it is null afterwards,
        // CreateForm must have cleared it.
        FailingForm* failing = reinterpret_cast<FailingForm*>(main); // anything but null
        QVERIFY_THROWS_EXCEPTION(dotforge::EReadError, app_->CreateForm(failing));
        QCOMPARE(failing, nullptr);

        GoodForm* second = nullptr;
        app_->CreateForm(second);
        QVERIFY(second && second != main);
        // A later form, or a failed attempt in between, does not take the place of the main form.
        QCOMPARE(app_->MainForm(), main);
        QVERIFY(!second->isVisible());
        QCOMPARE(app_->Title(), kTitle);
    }

    void runEndsWithTheMainWindow() {
        GoodForm* main = nullptr;
        GoodForm* other = nullptr;
        app_->CreateForm(main);
        app_->CreateForm(other);
        // A timer of zero fires once the event loop is running, so the windows are closed from
        // inside Run and not before it.
        QTimer::singleShot(0, [&] {
            // Closing another window does not end the loop; closing the main window does.
            other->show();
            other->close();
            main->close();
        });
        QTimer guard;
        guard.setSingleShot(true);
        // If closing the main window does not end the loop, Run returns 99 after 20 seconds and
        // the comparison fails, instead of the test hanging.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(20000);
        QCOMPARE(app_->Run(), 0);
        QVERIFY(!main->isVisible());
    }

    void centringKeepsTheCornerOnScreen_data() {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("fits");
        QTest::newRow("smaller than the screen") << QSize(300, 200) << true;
        // Relies on a screen smaller than 3000 by 2000, as the offscreen one is expected to be; on
        // a larger one the form would simply be centred.
        QTest::newRow("larger than the screen") << QSize(3000, 2000) << false;
    }

    void centringKeepsTheCornerOnScreen() {
        QFETCH(QSize, client);
        QFETCH(bool, fits);
        GoodForm form;
        form.SetBorderStyle(platform::TBorderStyle::bsDialog);
        form.SetClientSize(client.width(), client.height());
        form.SetPosition(platform::TPosition::poScreenCenter);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QRect shown;
        fixtures::WhenModal([&](QWidget* modal) {
            // Taken while the form is open and with its frame included, since the frame's corner
            // is what must stay reachable.
            shown = modal->frameGeometry();
            modal->close();
        });
        // Closed without a button having been pressed, the form reports mrCancel.
        QCOMPARE(form.ShowModal(), int(platform::mrCancel));
        if (fits) {
            // QRect rounds its centre to whole pixels, so QRectF is used to keep the halves; one
            // pixel is allowed because an odd remainder cannot be split evenly.
            QVERIFY(std::abs(QRectF(shown).center().x() - QRectF(screen).center().x()) <= 1);
            QVERIFY(std::abs(QRectF(shown).center().y() - QRectF(screen).center().y()) <= 1);
        } else {
            // On a screen 800 pixels wide, plain centring would put the left edge at (800 - 3000)
            // / 2 = -1100, so the position has to be held at the screen's corner.
            QCOMPARE(shown.topLeft(), screen.topLeft());
        }
    }

    // ---- Shell -----------------------------------------------------------------------------------------

    void shellExecute_data() {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "open"
                               << "https://dotforge.example.org/" << true;
        QTest::newRow("http with a query") << "open"
                                           << "http://dotforge.example.org/a?b=c" << true;
        // QUrl turns scheme and host into small letters when it parses, so the address is
        // recognised as https, and the comparison with QUrl(address) below still holds.
        QTest::newRow("scheme in capitals") << "open"
                                            << "HTTPS://DOTFORGE.EXAMPLE.ORG/" << true;
        QTest::newRow("local file") << "open"
                                    << "file:///etc/passwd" << false;
        QTest::newRow("program path") << "open"
                                      << "/usr/bin/xterm" << false;
        QTest::newRow("script") << "open"
                                << "javascript:alert(1)" << false;
        QTest::newRow("mail") << "open"
                              << "mailto:someone@example.org" << false;
        QTest::newRow("ftp") << "open"
                             << "ftp://dotforge.example.org/" << false;
        // The scheme is accepted elsewhere, but without a host there is no page to open.
        QTest::newRow("no host") << "open"
                                 << "https://" << false;
        QTest::newRow("empty") << "open"
                               << "" << false;
        // The address is one that "open" accepts, so the refusal can only come from the verb.
        QTest::newRow("another verb") << "edit"
                                      << "https://dotforge.example.org/" << false;
    }

    void shellExecute() {
        QFETCH(QString, verb);
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // Kept in a variable because the call receives a bare pointer into its bytes.
        const QByteArray file = address.toUtf8();
        const long result = platform::ShellExecuteA(nullptr, verb.toLatin1().constData(), file.constData(), nullptr,
                                                    nullptr, platform::SW_SHOWDEFAULT);
        // By the Windows convention for ShellExecute, a result above 32 means success and a lower
        // one an error.
        QCOMPARE(result > 32, opened);
        // A failing result is not enough: a refused address must not have reached a handler
        // either.
        QCOMPARE(desktop_.opened.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(desktop_.opened.front(), QUrl(address));
        }
    }

    void messageBeep() {
        fixtures::Person person;
        QVERIFY(platform::MessageBeep(0));
        QCOMPARE(person.events, QStringList{"beep"});
    }

    // ---- Controls --------------------------------------------------------------------------------------

    void glyph() {
        // Two 2 x 2 glyphs side by side; the lower-left pixel's olive is the transparent colour.
        QImage bitmap(4, 2, QImage::Format_RGB32);
        const QRgb olive = qRgb(128, 128, 0);
        const QRgb red = qRgb(255, 0, 0);
        const QRgb grey = qRgb(128, 128, 128);
        bitmap.setPixel(0, 0, red);
        bitmap.setPixel(1, 0, olive);
        bitmap.setPixel(0, 1, olive);
        bitmap.setPixel(1, 1, red);
        bitmap.setPixel(2, 0, grey);
        bitmap.setPixel(3, 0, olive);
        bitmap.setPixel(2, 1, grey);
        bitmap.setPixel(3, 1, grey);

        // The arguments give the number of glyphs and the index of the wanted one: 4 pixels over 2
        // glyphs make each 2 wide, and glyph 0 covers columns 0 and 1.
        const QImage normal = platform::GlyphImage(bitmap, 2, 0);
        QCOMPARE(normal.size(), QSize(2, 2));
        QCOMPARE(normal.pixel(0, 0), red | 0xFF000000u);
        // Only the alpha is compared; the colour beneath a fully transparent pixel makes no
        // difference.
        QCOMPARE(qAlpha(normal.pixel(1, 0)), 0);
        QCOMPARE(qAlpha(normal.pixel(0, 1)), 0);
        QCOMPARE(normal.pixel(1, 1), red | 0xFF000000u);

        const QImage disabled = platform::GlyphImage(bitmap, 2, 1);
        // The transparent colour comes from the corner of the whole bitmap, not of the single
        // glyph. The second glyph's own lower-left pixel is grey, and taking that would make this
        // grey pixel transparent.
        QCOMPARE(disabled.pixel(0, 0), grey | 0xFF000000u);
        // Column 1 of the second glyph is column 3 of the bitmap, where the olive pixel lies.
        QCOMPARE(qAlpha(disabled.pixel(1, 0)), 0);
        QCOMPARE(disabled.pixel(1, 1), grey | 0xFF000000u);
    }

    void staticText() {
        QWidget parent;
        // Declared after its parent, so it is destroyed first and leaves the parent's list of
        // children; the other way round, the parent would delete an object on the stack.
        platform::TStaticText text(&parent, QStringLiteral("<b>a&b</b>"));
        QCOMPARE(text.focusPolicy(), Qt::NoFocus);
        QCOMPARE(text.textFormat(), Qt::PlainText);
        QCOMPARE(text.textInteractionFlags(), Qt::NoTextInteraction);
        text.SetAutoSize(true);
        const QSize small = text.size();
        // The label must follow the longer caption by itself, as automatic sizing was switched on
        // before and is not asked for again.
        text.SetCaption(QStringLiteral("a much longer caption than before"));
        QVERIFY(text.width() > small.width());
        QCOMPARE(text.size(), text.sizeHint());
    }
};

// Creates the QApplication first and then the test object, so widgets can be made in the tests.
// The moc output included after it is needed because classes with Q_OBJECT are defined in this
// source file and not in a header.
QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
