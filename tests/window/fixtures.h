// Shared by the window tests: BMP pictures written in code, and a stand-in for the person at the screen who
// reads the boxes, hears the beep and answers the file dialogs.
#pragma once

#include "Seams.h"
#include "support/bmp_writer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

// A BMP file with a 40-byte information header, made by the tests' shared BMP writer. `indices` holds the
// palette indices top row first; 8 bits per pixel unless bitsPerPixel says otherwise, in which case `indices`
// is ignored.
inline QByteArray Bmp(int width, int height, const std::vector<std::uint8_t>& indices = {}, int bitsPerPixel = 8,
                      bool topDown = false) {
    dotforge::testing::BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.topDown = topDown;
    layout.bitCount = static_cast<std::uint16_t>(bitsPerPixel);
    layout.pixel = [&indices, width](int x, int y) { return indices.at(static_cast<std::size_t>(y * width + x)); };
    const std::vector<std::uint8_t> file = dotforge::testing::MakeBmp(layout);
    return {reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())};
}

inline bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline std::string Encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The worked example of the monochrome layout: 3 x 10, column 0 all index 0, column 1 index 7 in row 0 and
// 255 below, column 2 index 255 except 254 in row 9. Packs to FF 01 00 03 00 02.
inline std::vector<std::uint8_t> MonoExample() {
    std::vector<std::uint8_t> indices;
    for (int row = 0; row < 10; ++row) {
        indices.push_back(0);
        indices.push_back(row == 0 ? 7 : 255);
        indices.push_back(row == 9 ? 254 : 255);
    }
    return indices;
}

// Takes the place of the person at the screen while it exists: every box is recorded and closed, every
// beep counted, every file dialog answered from the queue (nothing queued cancels it).
class Person {
public:
    Person() {
        platform::seams::SetBoxHook([this](const platform::BoxRequest& box) {
            boxes.push_back(box);
            events << QStringLiteral("box");
        });
        platform::seams::SetBeepHook([this] { events << QStringLiteral("beep"); });
        platform::seams::SetFileDialogHook([this](const platform::seams::FileDialogRequest& request) {
            requests.push_back(request);
            std::optional<platform::seams::FileDialogAnswer> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        });
    }
    ~Person() {
        platform::seams::SetBoxHook({});
        platform::seams::SetBeepHook({});
        platform::seams::SetFileDialogHook({});
    }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    void Choose(const std::string& fileName, int filterIndex = 1) { answers.push_back({{fileName, filterIndex}}); }
    void Cancel() { answers.push_back(std::nullopt); }
    void Forget() {
        boxes.clear();
        events.clear();
        requests.clear();
    }

    std::vector<platform::BoxRequest> boxes;
    QStringList events;
    std::vector<platform::seams::FileDialogRequest> requests;
    std::deque<std::optional<platform::seams::FileDialogAnswer>> answers;
};

} // namespace fixtures

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace fixtures {

// Runs `act` on the next modal window that comes up, from inside its modal loop. The caller then opens the
// window; `act` must close it. Gives up (and leaves the window to the test's time-out) only if no modal
// window ever appears.
inline void WhenModal(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
}

} // namespace fixtures

namespace fixtures {

// The offscreen platform warns about every window feature it lacks (raise, keyboard grabs, size hints);
// those lines say nothing about the program, so they are dropped and everything else passes on.
inline void QuietOffscreenWarnings() {
    static QtMessageHandler next = nullptr;
    next = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(QLatin1String("This plugin does not support"))) {
            return;
        }
        next(type, context, message);
    });
}

} // namespace fixtures
