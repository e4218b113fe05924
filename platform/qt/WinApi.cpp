#include "WinApi.h"

#include "Seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstring>

namespace platform {

namespace {

// The results the shell gives: success above 32, and the two refusals this layer can meet.
constexpr long kOpened = 42;
constexpr long kAccessDenied = 5;
constexpr long kNoAssociation = 31;

} // namespace

bool MessageBeep(unsigned /*type: always the default sound*/) {
    if (seams::HookSlot<seams::BeepHook>()) {
        seams::HookSlot<seams::BeepHook>()();
    } else {
        QApplication::beep();
    }
    return true;
}

long ShellExecuteA(QObject* /*owner*/, const char* operation, const char* file, const char* /*parameters*/,
                   const char* /*directory*/, int /*showCommand*/) {
    if (!operation || std::strcmp(operation, "open") != 0 || !file) {
        return kAccessDenied;
    }
    const QUrl url(QString::fromUtf8(file), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return kAccessDenied;
    }
    return QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

} // namespace platform
