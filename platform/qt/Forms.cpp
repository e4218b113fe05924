/*
 * Runs the program's windows on top of Qt: thin calls on controls, a form with modal showing, a
 * default button and file drops, and the application object that owns the forms. The first form
 * adopted becomes the main one; Run shows it and enters Qt's loop, and its closeEvent closes the
 * forms it owns and ends that loop through Terminate. ShowModal instead waits in a loop of its
 * own, which modalLoop_ makes known to SetModalResult and closeEvent so that either can end it.
 * The global Application pointer is set by Prepare and cleared by the destructor.
 */
#include "Forms.h"

#include "Dialogs.h"
#include "Graphics.h"

#include "core/errors.h"
#include "platform/common/Failures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace platform {

TApplication* Application = nullptr;

// ---- Controls ---------------------------------------------------------------------------------------------

void SetBounds(TControl* control, const TRect& bounds) {
    control->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void MoveTo(TControl* control, TPoint at) {
    control->move(at.x, at.y);
}

void SetFont(TControl* control, const TFont& font) {
    control->setFont(font);
}

void SetFocus(TControl* control) {
    control->setFocus();
}

void SetEnabled(TControl* control, bool enabled) {
    control->setEnabled(enabled);
}

void SetVisible(TControl* control, bool visible) {
    control->setVisible(visible);
}

bool IsVisible(const TControl* control) {
    return control->isVisible();
}

TSize PreferredSize(const TControl* control) {
    const QSize size = control->sizeHint();
    return {size.width(), size.height()};
}

int PreferredHeight(const TControl* control, int width) {
    // The width matters only to controls whose height depends on it, such as wrapped text; for
    // others the size hint decides.
    return control->hasHeightForWidth() ? control->heightForWidth(width) : control->sizeHint().height();
}

double PixelRatio(const TControl* control) {
    return control->devicePixelRatioF();
}

std::string DisplayPath(const std::string& path) {
    // Takes the bytes of a path in the file system's encoding and returns UTF-8, the form that
    // QString::fromStdString expects.
    return QFile::decodeName(QByteArray::fromStdString(path)).toStdString();
}

// ---- TForm ------------------------------------------------------------------------------------------------

TForm::TForm(QWidget* owner) : QWidget(owner, Qt::Window), client_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(client_, 1);

    // The face colour of buttons, and the window font all controls inherit unless given their own.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(SansSerif(11));
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    // Qt links two controls at a time, so a list of a, b, c becomes the pairs a-b and b-c. A list
    // of one control changes nothing.
    TControl* previous = nullptr;
    for (TControl* control : controls) {
        if (previous) {
            setTabOrder(previous, control);
        }
        previous = control;
    }
}

void TForm::SetDefaultButton(QPushButton* button) {
    defaultButton_ = button;
    if (button) {
        // Drawn as the default button too.
        button->setDefault(true);
    }
}

void TForm::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    if (style == TBorderStyle::bsDialog) {
        // Qt hides a visible window when its flags change, so the style belongs before the window
        // is shown.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    } else {
        setWindowFlags(Qt::Window);
    }
}

void TForm::SetClientSize(int width, int height) {
    // The window has to hold the menu bar as well: a client height of 300 under a bar of 22 makes
    // a window of 322. Set the menu first, or its height is not counted and the bar takes its room
    // from the client area.
    const int menuHeight = menu_ ? menu_->sizeHint().height() : 0;
    client_->resize(width, height);
    if (borderStyle_ == TBorderStyle::bsDialog) {
        setFixedSize(width, height + menuHeight);
    } else {
        resize(width, height + menuHeight);
    }
}

void TForm::SetMenu(QMenuBar* menu) {
    menu_ = menu;
    // The menu bar keeps the size of the desktop's menu font, as menus do everywhere, not the window's design
    // font; its Chinese captions take the captions' face.
    menu->setFont(InCaptionFace(QApplication::font(menu)));
    layout()->setMenuBar(menu);
}

void TForm::AcceptFileDrops(QStringList patterns) {
    dropPatterns_ = std::move(patterns);
    // An empty list turns dropping off again.
    setAcceptDrops(!dropPatterns_.isEmpty());
}

void TForm::AcceptFileDrops(const std::vector<std::string>& patterns) {
    QStringList list;
    for (const std::string& pattern : patterns) {
        list << QString::fromStdString(pattern);
    }
    AcceptFileDrops(std::move(list));
}

void TForm::OnFileDrop(std::function<void(const std::string& path)> handler) {
    // Each call adds a connection, so a second handler runs besides the first one. The form is
    // also the context object, which ends the connection with the form.
    connect(this, &TForm::FileDropped, this,
            [handler = std::move(handler)](const QString& path) { handler(QFile::encodeName(path).toStdString()); });
}

TRect TForm::FrameBounds() const {
    const QRect frame = frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

TRect TForm::WorkArea() const {
    const QScreen* shown = screen();
    if (!shown) {
        return FrameBounds();
    }
    const QRect area = shown->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

void TForm::BringUp() {
    show();
    raise();
    activateWindow();
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

namespace {

// Centred on the primary screen, but a window larger than the screen keeps its top-left corner on it.
void CentreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    // On a screen starting at 0 and 1000 wide, a window of 1200 would get -100; the maximum brings
    // it back to 0.
    window.move(std::max(area.left(), area.left() + (area.width() - outer.width()) / 2),
                std::max(area.top(), area.top() + (area.height() - outer.height()) / 2));
}

} // namespace

int TForm::ShowModal() {
    // Only the first modal showing is centred. Later ones return to where the window stood when
    // the last one ended.
    const bool centre = position_ == TPosition::poScreenCenter && !shownBefore_;
    if (centre) {
        CentreOnScreen(*this);
    } else if (position_ == TPosition::poScreenCenter) {
        move(lastPosition_);
    }
    // Reset before show(), because show() runs FormShow, which may already set a result.
    modalResult_ = mrNone;
    // Qt applies a change of modality only to a hidden window, so this comes before show() and the
    // reset below comes after hide().
    setWindowModality(Qt::ApplicationModal);
    show();
    // The frame is known only once the window is up; centre it again with the frame counted in.
    if (centre) {
        CentreOnScreen(*this);
    }
    raise();
    activateWindow();

    QEventLoop loop;
    modalLoop_ = &loop;
    // A result set while the window was being shown found no loop to quit, and quitting a loop
    // that has not started has no effect. Entering it now would wait on a window that already has
    // its answer.
    if (modalResult_ == mrNone) {
        loop.exec(QEventLoop::DialogExec);
    }
    modalLoop_ = nullptr;

    shownBefore_ = true;
    lastPosition_ = pos();
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::Close() {
    close();
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    // Setting mrNone only stores it and leaves the window up. Outside ShowModal a result is stored
    // without hiding anything.
    if (result != mrNone && modalLoop_) {
        hide();
        modalLoop_->quit();
    }
}

void TForm::closeEvent(QCloseEvent* event) {
    event->accept();
    if (modalLoop_) {
        // A result given before the close is kept; a plain close, by Esc or the caption button,
        // counts as mrCancel. The return below keeps a modal close from reaching the code that
        // ends the program.
        if (modalResult_ == mrNone) {
            modalResult_ = mrCancel;
        }
        modalLoop_->quit();
        return;
    }
    // Closing the main window, by whatever route, ends the program; nothing is asked. The windows it owns
    // close with it.
    if (Application && Application->MainForm() == this) {
        for (TForm* owned : findChildren<TForm*>(Qt::FindDirectChildrenOnly)) {
            owned->close();
        }
        Application->Terminate();
    }
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Qt passes a key up to the form when the focused control leaves it unhandled, so a control
    // that uses Esc or Enter itself keeps it.
    if (escapeCloses_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With the button hidden or disabled, Enter goes on to the base class instead of being
    // swallowed.
    if (enter && event->modifiers() == Qt::NoModifier && defaultButton_ && defaultButton_->isVisible() &&
        defaultButton_->isEnabled()) {
        defaultButton_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns the path of the one file a drag may drop here, or an empty string to refuse it. Both
// dragEnterEvent and dropEvent ask it, so they follow the same rule.
QString TForm::DroppableFile(const QMimeData* data) const {
    if (dropPatterns_.isEmpty() || !data || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    const QString path = urls.front().toLocalFile();
    const QFileInfo info(path);
    if (info.isDir()) {
        return {};
    }
    for (const QString& pattern : dropPatterns_) {
        // The wildcard must match the whole file name, without its folder and in either case:
        // "*.png" takes "A.PNG" but not "a.png.txt".
        if (QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive).match(info.fileName()).hasMatch()) {
            return path;
        }
    }
    return {};
}

void TForm::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppableFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TForm::dropEvent(QDropEvent* event) {
    const QString path = DroppableFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit FileDropped(path);
}

// ---- TApplication -----------------------------------------------------------------------------------------

TApplication::TApplication(int& argc, char** argv) {
    if (!QApplication::instance()) {
        // QApplication keeps a reference to argc, so the caller's variable must outlive this
        // object. When an instance exists already, qt_ stays null and that instance is left to its
        // owner.
        qt_ = std::make_unique<QApplication>(argc, argv);
    }
    Prepare();
}

TApplication::TApplication() {
    Q_ASSERT(QApplication::instance());
    Prepare();
}

// What every window of the program shares: the main window alone decides when the program ends, not the count
// of visible windows; texts are in the captions' face (message boxes and dialogs too, where Chinese texts would
// otherwise mix two faces); the style's overflow arrows are drawn on first use.
void TApplication::Prepare() {
    Application = this;
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(InCaptionFace(QApplication::font()));
    DeferOverflowIcons();
}

TApplication::~TApplication() {
    // Done here rather than left to the members, so that the forms go while Application is still
    // set.
    DestroyForms();
    // A later TApplication may have taken the pointer over; then it stays as it is.
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Initialize() {
    // Read by the built-in XPM reader alone: a reader left to guess the format first loads every image plugin
    // to ask each of them, a few milliseconds of start-up.
    QImageReader reader(QStringLiteral(":/MAINICON"), "xpm");
    reader.setAutoDetectImageFormat(false);
    if (const QImage icon = reader.read(); !icon.isNull()) {
        QIcon shown;
        AddSharpPixmaps(shown, icon);
        QApplication::setWindowIcon(shown);
    }
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    // The order of adoption counts: the first form becomes the main one, and DestroyForms works
    // backwards from the last.
    if (!mainForm_) {
        mainForm_ = form.get();
    }
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    if (!mainForm_) {
        return 0;
    }
    mainForm_->show();
    if (qEnvironmentVariableIsSet("DOTFORGE_QUIT_WHEN_SHOWN")) {
        // For start-up measurements (bench/startup.sh): leave as soon as the shown window has been handled.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QApplication::exec();
}

void TApplication::Terminate() {
    // Makes the exec() in Run return 0; with no loop running it has no effect.
    QCoreApplication::exit(0);
}

// Guard calls this from its catch block. As it is noexcept, an exception that got out of the error
// box itself would end the program.
void TApplication::HandleException() noexcept {
    ShowCaught([this](const dotforge::Exception& failure) { ShowException(failure); });
}

void TApplication::ShowException(const dotforge::Exception& failure) {
    ShowBox({Title(), QMessageBox::Critical, QString::fromStdString(dotforge::WithFullStop(failure.Message()))});
}

QString TApplication::Title() const {
    // Only the last extension is dropped: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TApplication::DestroyForms() {
    // Cleared first, so that MainForm() does not return a form that is being destroyed.
    mainForm_ = nullptr;
    while (!forms_.empty()) {
        // Going backwards, a form whose Qt parent is an earlier form is deleted before that
        // parent. The other way round, the parent would delete it and its unique_ptr would do so
        // again.
        forms_.pop_back();
    }
}

} // namespace platform
