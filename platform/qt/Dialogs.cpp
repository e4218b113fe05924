#include "Dialogs.h"

#include "Forms.h"
#include "Seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QStyle>

namespace platform {

namespace {

// A pattern as the filter's home system reads it, where "*.*" matches a name without any dot as well. (Qt's
// file dialog already matches names without regard to case, as that system does.)
QString QtPattern(const QString& pattern) {
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

// The least width a box takes so that the desktop can show its whole title: the title in a bold face, as title
// bars write it, and room for the window's icon and its close button.
int TitleWidth(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(font).horizontalAdvance(caption) + 4 * bar;
}

} // namespace

// ---- Message boxes ----------------------------------------------------------------------------------------

std::unique_ptr<QMessageBox> MakeBox(const BoxRequest& request) {
    auto box = std::make_unique<QMessageBox>(request.icon, request.caption, request.text, QMessageBox::Ok);
    // Paths and failure messages are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    // Some styles decorate standard buttons with an icon; the box shows the word alone.
    ok->setIcon(QIcon());
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    // A short text would make the box narrower than its title, which the desktop then cuts. A row that takes
    // no height keeps it wide enough; text and button stay where the box puts them.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(TitleWidth(request.caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

void ShowBox(const BoxRequest& request) {
    if (seams::HookSlot<seams::BoxHook>()) {
        seams::HookSlot<seams::BoxHook>()(request);
        return;
    }
    // Without a parent the box comes up in the middle of the screen.
    MakeBox(request)->exec();
}

int MessageDlg(const QString& message, TMsgDlgType /*type: mtError is the only one*/, unsigned /*buttons*/,
               int /*helpContext*/) {
    ShowBox({QStringLiteral("Error"), QMessageBox::Critical, message});
    return mrOk;
}

void ShowMessage(const QString& message) {
    const QString title = Application ? Application->Title() : QCoreApplication::applicationName();
    ShowBox({title, QMessageBox::NoIcon, message});
}

// ---- File dialogs -----------------------------------------------------------------------------------------

QStringList FilterLabels(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList labels;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        labels << parts[i];
    }
    return labels;
}

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            patterns << QtPattern(pattern.trimmed());
        }
        // The dialog hides the part in parentheses and lists the label alone.
        filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

TFileDialog::TFileDialog(QObject* owner, bool save) : QObject(owner), save_(save) {}

std::unique_ptr<QFileDialog> TFileDialog::MakeDialog() const {
    auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow());
    // Qt's own dialog on every desktop, so that it lists the filter labels as written and behaves the same.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A name that does not exist yet, in a folder that may not exist either, is taken as typed.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (save_) {
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    const QStringList filters = QtNameFilters(Filter);
    dialog->setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) {
        dialog->selectNameFilter(filters[FilterIndex - 1]);
    }
    if (!FileName.empty()) {
        dialog->selectFile(QFile::decodeName(QByteArray::fromStdString(FileName)));
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

bool TFileDialog::Execute() {
    std::optional<seams::FileDialogAnswer> answer;
    if (seams::HookSlot<seams::FileDialogHook>()) {
        answer = seams::HookSlot<seams::FileDialogHook>()({save_, Filter, FileName, FilterIndex});
    } else {
        const std::unique_ptr<QFileDialog> dialog = MakeDialog();
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            // With the details hidden, Qt may name the chosen entry by its label alone.
            const QString chosen = dialog->selectedNameFilter();
            qsizetype entry = dialog->nameFilters().indexOf(chosen);
            if (entry < 0) {
                entry = FilterLabels(Filter).indexOf(chosen.trimmed());
            }
            answer = seams::FileDialogAnswer{QFile::encodeName(dialog->selectedFiles().constFirst()).toStdString(),
                                             entry < 0 ? FilterIndex : static_cast<int>(entry) + 1};
        }
    }
    // The program's paths stay within the length its path handling is made for.
    if (!answer || answer->fileName.empty() || answer->fileName.size() > kMaxPath) {
        return false;
    }
    FileName = std::move(answer->fileName);
    FilterIndex = answer->filterIndex;
    return true;
}

} // namespace platform
