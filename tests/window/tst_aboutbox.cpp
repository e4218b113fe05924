// The About box: its look, the keys and buttons that close it (and Esc, which does not), where it comes up,
// and the link to the maker's web page.
#include "About.h"
#include "AboutSettings.h"
#include "Main.h"
#include "fixtures.h"
#include "windows.h"

#include <QDesktopServices>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <memory>

// Stands in for the desktop's web browser: records each address handed to it.
class Browser : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they arrived. init() empties the list before every test function and
    // data row, so counts start from zero.
    QList<QUrl> opened;

public slots:
    // Has to be a slot taking a QUrl: setUrlHandler() is given the name "Open" and Qt looks it up
    // at run time.
    void Open(const QUrl& url) { opened << url; }
};

// Qt Test runs init() before and cleanup() after every test function and every data row, so a test
// that needs several showings of the same box, such as position(), makes them all within one
// function.
class AboutBoxTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<platform::TApplication> app_;
    // A member and not a local, because the handlers registered in initTestCase() point at it
    // until cleanupTestCase() removes them.
    Browser browser_;

    // Looks a control up by the name used in the data rows. The map is built anew from the current
    // AboutBox on every call, so no pointer outlives the windows of one test. An unknown name
    // throws std::out_of_range from at() instead of yielding a null pointer.
    QWidget* Control(const QString& name) const {
        TAboutBox* a = AboutBox;
        const std::map<QString, QWidget*> controls{
            {"Panel1", a->Panel1},           {"ProgramIcon", a->ProgramIcon}, {"OKButton", a->OKButton},
            {"StaticText1", a->StaticText1}, {"StaticText3", a->StaticText3}, {"StaticText4", a->StaticText4},
            {"StaticText5", a->StaticText5}, {"Label1", a->Label1},           {"StaticText6", a->StaticText6},
        };
        return controls.at(name);
    }

    // Shows the box modally and runs `act` inside; returns the modal result once the box is closed.
    int ShowWhile(const std::function<void()>& act) {
        // Armed before ShowModal(), which blocks until the box is closed; the timer behind
        // WhenModal() then fires inside that modal loop. Capturing by reference works because this
        // frame is still alive while ShowModal() runs.
        fixtures::WhenModal([&](QWidget* modal) {
            // Some other modal window came up first: it is closed and `act` is not run on it.
            if (modal != AboutBox) {
                modal->close();
                return;
            }
            AboutBox->activateWindow();
            // Key events and QApplication::focusWidget() depend on the window being active, so
            // `act` is skipped if activation times out.
            if (QTest::qWaitForWindowActive(AboutBox)) {
                act();
            }
            // Ends the modal loop when `act` left the box open, as the Esc and link tests do. The
            // result is then that of the OK button, so a returned mrOk alone does not prove that
            // `act` closed the box.
            if (AboutBox->isVisible()) {
                QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
            }
        });
        return AboutBox->ShowModal();
    }

private slots:
    void initTestCase() {
        fixtures::QuietOffscreenWarnings();
        // QDesktopServices::openUrl() now calls browser_ for both schemes, so no real browser
        // starts during the tests.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser_, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "Open");
    }

    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void init() {
        browser_.opened.clear();
        // A failed check here makes Qt Test skip the test function, which would otherwise use
        // windows that were not built.
        QVERIFY(fixtures::StartWindows(app_));
    }

    void cleanup() { fixtures::EndWindows(app_); }

    void window() {
        QVERIFY(!AboutBox->isVisible());
        QCOMPARE(app_->MainForm(), Main_Form);
        QCOMPARE(AboutBox->windowTitle(), QStringLiteral("關於"));
        QCOMPARE(AboutBox->ClientArea()->size(), QSize(298, 213));
        // A dialog border: fixed size, only the close box.
        QCOMPARE(AboutBox->minimumSize(), QSize(298, 213));
        // Minimum and maximum both equal to the client size are what keep the user from resizing
        // the box.
        QCOMPARE(AboutBox->maximumSize(), QSize(298, 213));
        const Qt::WindowFlags flags = AboutBox->windowFlags();
        // The type shares its bits with the window hints, so it is masked out before being
        // compared; the hints are tested one by one below.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(AboutBox->palette().color(QPalette::Window), AboutBox->palette().color(QPalette::Button));
        // QFontInfo reports the font really in use, while QFont would only repeat what was asked
        // for.
        QCOMPARE(QFontInfo(AboutBox->font()).pixelSize(), 11);

        QCOMPARE(AboutBox->DefaultButton(), AboutBox->OKButton);
        QVERIFY(AboutBox->OKButton->isDefault());
        QCOMPARE(AboutBox->OKButton->ModalResult, int(platform::mrOk));
        // The OK button is the only control that takes the focus.
        for (QWidget* child : AboutBox->ClientArea()->findChildren<QWidget*>()) {
            // Checks both directions at once: OKButton must accept the focus and every other child
            // must refuse it. findChildren() is recursive, so the controls inside Panel1 are
            // covered too.
            QCOMPARE(child->focusPolicy() != Qt::NoFocus, child == AboutBox->OKButton);
        }

        QCOMPARE(AboutBox->Panel1->BevelOuter(), platform::TPanelBevel::bvLowered);
        QCOMPARE(AboutBox->Panel1->BevelInner(), platform::TPanelBevel::bvRaised);
        QCOMPARE(AboutBox->Panel1->palette().color(QPalette::Window), AboutBox->palette().color(QPalette::Window));

        // Drawn at the screen's density: 115 x 100 on the screen, with as many pixels as the screen has there.
        const QImage& picture = AboutBox->ProgramIcon->Picture();
        // A fractional density is rounded up to the next whole ratio: at 1.25 the ratio is 2, and
        // the picture must measure 230 x 200 pixels.
        const int ratio = static_cast<int>(std::ceil(AboutBox->devicePixelRatioF()));
        QCOMPARE(picture.devicePixelRatio(), qreal(ratio));
        QCOMPARE(picture.size(), QSize(115, 100) * ratio);
        QCOMPARE(picture.depth(), 24);
        QVERIFY(AboutBox->ProgramIcon->hasScaledContents());
        // A drawing, not a blank: it holds many colours.
        QSet<QRgb> colours;
        // Every third pixel in both directions is enough of a sample: at ratio 1 that is 34 rows
        // of 39 pixels, 1326 in all.
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3) {
                colours.insert(picture.pixel(x, y));
            }
        }
        QVERIFY(colours.size() > 20);
    }

    // At twice the density the picture is drawn again with twice the pixels, not enlarged: it is the same picture
    // (each 2 x 2 block near the 1x pixel's colour), with finer detail than a repeated 1x pixel could give.
    void pictureAtTwiceTheDensity() {
        const QImage once = platform::ToQImage(AboutPicture(1), 1);
        const QImage twice = platform::ToQImage(AboutPicture(2), 2);
        QCOMPARE(once.size(), QSize(115, 100));
        QCOMPARE(twice.size(), QSize(230, 200));
        int near = 0;
        int finer = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 115; ++x) {
                const QRgb a = twice.pixel(2 * x, 2 * y), b = twice.pixel(2 * x + 1, 2 * y),
                           c = twice.pixel(2 * x, 2 * y + 1), d = twice.pixel(2 * x + 1, 2 * y + 1);
                // Average of one colour channel over the 2 x 2 block, with the fraction dropped:
                // 100, 110, 120 and 131 add up to 461 and give 115.
                const auto mean = [&](int (*channel)(QRgb)) {
                    return (channel(a) + channel(b) + channel(c) + channel(d)) / 4;
                };
                const QRgb one = once.pixel(x, y);
                // Adds 1 when all three channels lie within 24 of the 1x pixel. A mean of 115
                // still matches 139 but not 140.
                near += std::abs(mean(qRed) - qRed(one)) <= 24 && std::abs(mean(qGreen) - qGreen(one)) <= 24 &&
                        std::abs(mean(qBlue) - qBlue(one)) <= 24;
                // Adds 1 when the four pixels of the block are not all alike. Plain enlargement by
                // repeating pixels would leave this count at 0.
                finer += !(a == b && b == c && c == d);
            }
        }
        // 95 percent of the 11500 pixels, that is 10925. Multiplying before dividing keeps the
        // integer arithmetic exact.
        QVERIFY2(near >= 115 * 100 * 95 / 100, qPrintable(QString::number(near)));
        QVERIFY2(finer >= 200, qPrintable(QString::number(finer)));
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry"); // static texts size themselves: only the position counts
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color"); // invalid: the system's window-text colour
        QTest::addColumn<bool>("underline");

        // Default-constructed, hence an invalid colour, which controls() replaces with the
        // palette's window-text colour.
        const QColor text;
        const QString notice = QString::fromUtf8(dotforge::about::kOwnerNotice);
        const QString owner = QString::fromUtf8(dotforge::about::kOwnerName);
        const QString host = QString::fromUtf8(dotforge::about::kWebHost);
        // Values follow the order of the addColumn() calls. A parent of "window" stands for the
        // client area, and positions are relative to the parent. The text is compared for static
        // texts and buttons, so the empty one given for the panel and the picture is not checked.
        QTest::newRow("Panel1") << "Panel1"
                                << "window" << QRect(8, 8, 281, 161) << "" << text << false;
        QTest::newRow("ProgramIcon") << "ProgramIcon"
                                     << "Panel1" << QRect(8, 8, 115, 100) << "" << text << false;
        QTest::newRow("StaticText6") << "StaticText6"
                                     << "Panel1" << QRect(128, 16, 118, 20) << "Dotforge" << text << false;
        QTest::newRow("StaticText1") << "StaticText1"
                                     << "Panel1" << QRect(128, 40, 62, 20) << "版本  v1.1" << QColor(0, 128, 0)
                                     << false;
        QTest::newRow("StaticText3") << "StaticText3"
                                     << "Panel1" << QRect(16, 112, 105, 20) << notice << text << false;
        QTest::newRow("StaticText4") << "StaticText4"
                                     << "Panel1" << QRect(128, 112, 144, 20) << owner << QColor(0, 0, 128) << false;
        QTest::newRow("StaticText5") << "StaticText5"
                                     << "Panel1" << QRect(16, 136, 32, 20) << "網站" << QColor(128, 0, 0) << false;
        QTest::newRow("Label1") << "Label1"
                                << "Panel1" << QRect(64, 136, 129, 20) << host << QColor(0, 0, 255) << true;
        QTest::newRow("OKButton") << "OKButton"
                                  << "window" << QRect(111, 180, 75, 25) << "確定" << text << false;
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(bool, underline);

        QWidget* control = Control(name);
        QCOMPARE(control->parentWidget(), parent == "window" ? AboutBox->ClientArea() : AboutBox->Panel1);
        if (auto* label = qobject_cast<platform::TStaticText*>(control)) {
            QCOMPARE(label->pos(), geometry.topLeft());
            // The width and height in the data row are not used here, since the size follows from
            // the font that the machine provides.
            QCOMPARE(label->size(), label->sizeHint());
            QCOMPARE(label->text(), text);
            QCOMPARE(QFontInfo(label->font()).pixelSize(), 13);
            QCOMPARE(label->font().underline(), underline);
            const QColor expected = color.isValid() ? color : QApplication::palette().color(QPalette::WindowText);
            QCOMPARE(label->palette().color(label->foregroundRole()), expected);
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
        // Separate from the chain above, because a button has its geometry checked in the else
        // branch and its text here.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
            QCOMPARE(QFontInfo(button->font()).pixelSize(), 13);
        }
        QCOMPARE(control->cursor().shape(), name == "Label1" ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void closing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << "Enter" << true << int(platform::mrOk);
        QTest::newRow("Return on the keypad") << "keypad Enter" << true << int(platform::mrOk);
        QTest::newRow("Space on the OK button") << "Space" << true << int(platform::mrOk);
        QTest::newRow("OK button clicked") << "click OK" << true << int(platform::mrOk);
        QTest::newRow("close box") << "close box" << true << int(platform::mrCancel);
        // Esc leaves the box open, so the mrOk expected here comes from the closing click in
        // ShowWhile().
        QTest::newRow("Esc does nothing") << "Esc" << false << int(platform::mrOk);
    }

    void closing() {
        QFETCH(QString, action);
        QFETCH(bool, closes);
        QFETCH(int, result);
        bool stillShown = false;
        // A QCOMPARE that fails inside the lambda records the failure and leaves the lambda alone;
        // ShowWhile() still closes the box and the checks below still run.
        const int returned = ShowWhile([&] {
            QWidget* focus = QApplication::focusWidget();
            QCOMPARE(focus, AboutBox->OKButton);
            if (action == "Enter") {
                QTest::keyClick(focus, Qt::Key_Return);
            } else if (action == "keypad Enter") {
                QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
            } else if (action == "Space") {
                QTest::keyClick(focus, Qt::Key_Space);
            } else if (action == "click OK") {
                QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
            } else if (action == "close box") {
                // Closes through the QWindow, not through a button, so no button's ModalResult is
                // involved and mrCancel is expected.
                AboutBox->windowHandle()->close();
            } else if (action == "Esc") {
                QTest::keyClick(focus, Qt::Key_Escape);
            }
            // Read inside `act`, before ShowWhile() can click OK; after ShowModal() returns the
            // box is hidden in either case.
            stillShown = AboutBox->isVisible();
        });
        QCOMPARE(stillShown, !closes);
        QCOMPARE(returned, result);
        QVERIFY(!AboutBox->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        // Closing the box never ends the program: the main window is still there.
        QVERIFY(Main_Form->isVisible());
    }

    void enterWithoutFocus() {
        // Enter presses the default button even when the focus is nowhere in particular.
        bool closed = false;
        const int returned = ShowWhile([&] {
            AboutBox->OKButton->clearFocus();
            // Sent to the box itself, as no child holds the focus to receive it.
            QTest::keyClick(AboutBox, Qt::Key_Return);
            closed = !AboutBox->isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(returned, int(platform::mrOk));
    }

    void position() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QPoint first;
        ShowWhile([&] {
            // QRectF keeps half pixels that QRect::center() would round away. A frame 213 high on
            // a screen 800 high leaves 587 to share out, 293 and 294, so the centres differ by
            // half a pixel.
            const QRectF frame = AboutBox->frameGeometry();
            first = (frame.center() - QRectF(screen).center()).toPoint();
            AboutBox->move(screen.left() + 10, screen.top() + 20);
        });
        // Centred, to the pixel that an odd difference in size leaves over.
        QVERIFY2(std::abs(first.x()) <= 1 && std::abs(first.y()) <= 1, "the first showing is centred on the screen");

        // Later showings come back where the user left the box.
        QPoint second;
        ShowWhile([&] {
            // The position is read before the next move, so it shows where the box came up. pos()
            // and move() both count from the frame's corner and can be compared directly.
            second = AboutBox->pos();
            AboutBox->move(screen.left() + 200, screen.top() + 30);
        });
        QCOMPARE(second, QPoint(screen.left() + 10, screen.top() + 20));
        QPoint third;
        ShowWhile([&] { third = AboutBox->pos(); });
        QCOMPARE(third, QPoint(screen.left() + 200, screen.top() + 30));
    }

    void link() {
        int opensSeen = 0;
        bool stillShown = false;
        ShowWhile([&] {
            // Each click asks again; the box stays open.
            QTest::mouseClick(AboutBox->Label1, Qt::LeftButton);
            QTest::mouseClick(AboutBox->Label1, Qt::LeftButton);
            // Counted while the box is still open, which shows that the address is handed over at
            // the click and not on closing.
            opensSeen = static_cast<int>(browser_.opened.size());
            stillShown = AboutBox->isVisible();
        });
        // Comes before front() and back() on purpose: a failed check returns from the test, so
        // they are not called on an empty list.
        QCOMPARE(opensSeen, 2);
        QVERIFY(stillShown);
        QCOMPARE(browser_.opened.front(), QUrl(QString::fromUtf8(dotforge::about::kWebAddress)));
        QCOMPARE(browser_.opened.back(), browser_.opened.front());
    }

    void linkNeedsAWholeClick() {
        ShowWhile([&] {
            // Pressed on the link but released elsewhere: no click.
            QTest::mousePress(AboutBox->Label1, Qt::LeftButton);
            // The point is relative to Label1, so (-5, -5) lies just outside its top left corner.
            QTest::mouseRelease(AboutBox->Label1, Qt::LeftButton, {}, QPoint(-5, -5));
            // The right button does not follow links.
            QTest::mouseClick(AboutBox->Label1, Qt::RightButton);
        });
        QVERIFY(browser_.opened.isEmpty());
    }

    void otherClicks_data() {
        QTest::addColumn<QString>("name");
        // Label1 and OKButton are left out because they do react to a click.
        for (const char* name :
             {"ProgramIcon", "StaticText6", "StaticText1", "StaticText3", "StaticText4", "StaticText5", "Panel1"}) {
            QTest::newRow(name) << name;
        }
    }

    void otherClicks() {
        QFETCH(QString, name);
        bool stillShown = false;
        ShowWhile([&] {
            QTest::mouseClick(Control(name), Qt::LeftButton);
            stillShown = AboutBox->isVisible();
        });
        QVERIFY(stillShown);
        QVERIFY(browser_.opened.isEmpty());
    }
};

// Creates the QApplication that the widgets need before running the private slots of the test
// class.
QTEST_MAIN(AboutBoxTest)
#include "tst_aboutbox.moc"
