/*
 * Draws the About box's picture in code and lays the box out around it. AboutPicture paints back
 * to front, from sky and pins to board, bezel and glass, and asks SceneDotLit for the state of
 * each dot on the glass. The constructor renders the picture once, at the density the screen has
 * then, and places it with the texts on Panel1. A click on the web label ends in Label1Click,
 * which opens the address.
 */
#include "About.h"

#include "AboutSettings.h"

#include "Graphics.h"
#include "WinApi.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace platform;

// Null until the entry routine has built the box with CreateForm, which is why
// TMain_Form::AboutClick tests it before showing.
TAboutBox* AboutBox = nullptr;

namespace {

// The scene on the module's glass, one entry per dot: a sun over two hills.
bool SceneDotLit(int x, int y) {
    // The sun is centred between rows 3 and 4, so it covers rows 1 to 6: at x = 21, row 1 is 2.5
    // away and lit, row 0 is 3.5 away and dark.
    if (std::hypot(x - 21.0, y - 3.5) <= 2.6) {
        return true;
    }
    // Rows count downwards, so each value is the row where a hill's slope begins, one row lower
    // per column from its peak. The big hill peaks at column 8 in row 4, the small one at column
    // 18 in row 8, and they meet at column 15, where both give 11.
    const int bigHill = 4 + std::abs(x - 8);
    const int smallHill = 8 + std::abs(x - 18);
    // The last test keeps the two bottom rows lit where the slopes run out: at x = 26 the small
    // hill would begin at row 16, below the glass.
    return y >= std::min(bigHill, smallHill) || y >= 14;
}

} // namespace

QImage AboutPicture(int ratio) {
    // A ratio of zero or less would make an image without pixels, on which nothing can be painted.
    ratio = std::max(ratio, 1);
    QImage image(115 * ratio, 100 * ratio, QImage::Format_ARGB32_Premultiplied);
    // The drawing is in the picture's own 115 x 100 units, whatever the density.
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 100);
    sky.setColorAt(0, QColor(236, 241, 247));
    sky.setColorAt(1, QColor(196, 208, 222));
    // A new QImage has undefined pixels. The sky covers all of them and is opaque, so the
    // conversion to RGB888 at the end loses no transparency.
    p.fillRect(QRect(0, 0, 115, 100), sky);

    // Pin header along the top edge of the board.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(QRectF(24, 13, 67, 6));
    for (int i = 0; i < 16; ++i) {
        QLinearGradient gold(0, 4, 0, 16);
        gold.setColorAt(0, QColor(255, 226, 120));
        gold.setColorAt(1, QColor(176, 128, 20));
        p.setBrush(gold);
        // Pins are 2 wide and 4 apart: the last one starts at 26 + 15 * 4 = 86, still inside the
        // header, which ends at 91.
        p.drawRect(QRectF(26 + i * 4, 4, 2, 12));
    }

    // The board.
    QPainterPath board;
    // The half-unit offsets put the middle of the 1-unit outline on pixel centres, so at ratio 1
    // its straight edges fill whole pixels instead of smearing over two.
    board.addRoundedRect(QRectF(4.5, 17.5, 106, 76), 4, 4);
    QLinearGradient pcb(0, 17, 0, 94);
    pcb.setColorAt(0, QColor(46, 140, 70));
    pcb.setColorAt(1, QColor(20, 92, 44));
    p.setBrush(pcb);
    p.setPen(QPen(QColor(12, 60, 28), 1));
    p.drawPath(board);
    for (const QPointF hole : {QPointF(10, 23), QPointF(105, 23), QPointF(10, 88), QPointF(105, 88)}) {
        p.setBrush(QColor(214, 214, 204));
        p.setPen(Qt::NoPen);
        p.drawEllipse(hole, 3.5, 3.5);
        p.setBrush(QColor(30, 36, 30));
        p.drawEllipse(hole, 1.8, 1.8);
    }
    // A few traces, so the board reads as one.
    p.setPen(QPen(QColor(92, 180, 110, 150), 1));
    for (int i = 0; i < 6; ++i) {
        p.drawLine(QPointF(30 + i * 8, 19), QPointF(30 + i * 8, 25));
    }

    // Metal bezel.
    QLinearGradient metal(0, 27, 0, 86);
    metal.setColorAt(0, QColor(226, 228, 232));
    metal.setColorAt(1, QColor(120, 124, 132));
    p.setBrush(metal);
    p.setPen(QPen(QColor(60, 62, 66), 1));
    p.drawRoundedRect(QRectF(12.5, 27.5, 90, 58), 2, 2);

    // The glass with its dot matrix: 27 x 16 dots of 2 pixels, 3 pixels apart.
    const QRectF glass(17, 32, 81, 48);
    QLinearGradient blue(0, glass.top(), 0, glass.bottom());
    blue.setColorAt(0, QColor(44, 86, 230));
    blue.setColorAt(1, QColor(18, 44, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRect(glass);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 27; ++x) {
            const bool lit = SceneDotLit(x, y);
            p.fillRect(QRect(static_cast<int>(glass.left()) + 1 + x * 3, static_cast<int>(glass.top()) + y * 3, 2, 2),
                       lit ? QColor(236, 244, 255) : QColor(58, 100, 236));
        }
    }
    // A soft reflection across the upper part of the glass.
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shine(glass.topLeft(), glass.bottomRight());
    shine.setColorAt(0, QColor(255, 255, 255, 70));
    // From 45 percent of the diagonal on, the reflection is fully transparent, so the lower right
    // of the glass keeps its colours.
    shine.setColorAt(0.45, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRect(glass);
    p.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

TAboutBox::TAboutBox(QWidget* Owner) : TForm(Owner) {
    setWindowTitle(QStringLiteral("關於"));
    SetBorderStyle(TBorderStyle::bsDialog);
    SetClientSize(298, 213);
    SetPosition(TPosition::poScreenCenter);
    const QFont font13 = SansSerif(13);

    Panel1 = new TPanel(ClientArea());
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->SetBevels(TPanelBevel::bvLowered, TPanelBevel::bvRaised);

    ProgramIcon = new TImage(Panel1);
    ProgramIcon->setGeometry(8, 8, 115, 100);
    // As sharp as the screen can show it: drawn at its density, rounded up to a whole multiple.
    ProgramIcon->SetPicture(AboutPicture(static_cast<int>(std::ceil(devicePixelRatioF()))));

    OKButton = new TButton(ClientArea(), QStringLiteral("確定"));
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setFont(font13);
    OKButton->ModalResult = mrOk;
    OKButton->setDefault(true);
    SetDefaultButton(OKButton);

    // Positions are relative to Panel1, not to the window.
    const auto text = [&](int left, int top, const QString& caption, const QColor& color) {
        auto* control = new TStaticText(Panel1, caption);
        control->move(left, top);
        control->setFont(font13);
        SetFontColor(control, color);
        control->SetAutoSize(true);
        return control;
    };
    const QColor windowText = palette().color(QPalette::WindowText);
    StaticText1 = text(128, 40, QStringLiteral("版本  v1.1"), clGreen);
    StaticText3 = text(16, 112, QString::fromUtf8(dotforge::about::kOwnerNotice), windowText);
    StaticText4 = text(128, 112, QString::fromUtf8(dotforge::about::kOwnerName), clNavy);
    StaticText5 = text(16, 136, QStringLiteral("網站"), clMaroon);
    StaticText6 = text(128, 16, QStringLiteral("Dotforge"), windowText);

    Label1 = new TLabel(Panel1, QString::fromUtf8(dotforge::about::kWebHost));
    Label1->move(64, 136);
    Label1->setFont(SansSerif(13, false, true));
    SetFontColor(Label1, clBlue);
    Label1->SetAutoSize(true);
    Label1->setCursor(Qt::PointingHandCursor);

    OKButton->setFocus();
    Connect(Label1, &TLabel::Click, this, &TAboutBox::Label1Click);
}

void TAboutBox::Label1Click(QObject* /*Sender*/) {
    // The address opened and the host name shown on the label are separate constants, so a change
    // of site has to touch both.
    ShellExecuteA(nullptr, "open", dotforge::about::kWebAddress, nullptr, nullptr, SW_SHOWDEFAULT);
}
