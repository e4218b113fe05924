// The layer's answers to its own tests, the same in every layer (Seams.h).
#include "Seams.h"

#include "Menus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform::seams {

BoxSeen Seen(const BoxRequest& request) {
    return {request.caption.toStdString(), request.icon == QMessageBox::Critical, request.text.toStdString()};
}

TRect DeviceBounds(const TControl* control) {
    const double ratio = control->devicePixelRatioF();
    const QRect shown = control->geometry();
    const auto device = [ratio](int length) { return static_cast<int>(length * ratio + 0.5); };
    return {device(shown.x()), device(shown.y()), device(shown.x() + shown.width()) - device(shown.x()),
            device(shown.y() + shown.height()) - device(shown.y())};
}

void TypeInto(TComboBox* combo, const std::string& keys) {
    combo->setFocus();
    for (const QChar c : QString::fromStdString(keys)) {
        const bool backspace = c == u'\b';
        const int key = backspace ? Qt::Key_Backspace : c.toUpper().unicode();
        const QString text = backspace ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(combo, &press);
        QApplication::sendEvent(combo, &release);
    }
}

FieldSeen Field(const TComboBox* combo) {
    const QLineEdit* field = combo->lineEdit();
    return field ? FieldSeen{field->text().toStdString(), field->selectedText().toStdString()}
                 : FieldSeen{combo->currentText().toStdString(), {}};
}

std::string ShortCutShown(char key, unsigned shift) {
    return ShortCut(key, shift).toString(QKeySequence::PortableText).toStdString();
}

} // namespace platform::seams
