/*
 * Paints the cards' pictures with QPainter onto transparent pixmaps at fixed sizes: 128×75 for the
 * logo and 79×73 for the courier buttons. CardPixmap paints all six on first use and keeps them in
 * a static array indexed by the enum's value, so the array order must follow CardPicture's order.
 * The error and sending pictures are built on top of the plain courier card.
 */
#include "CardArtwork.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace brisko::ui {

namespace {

constexpr QSize kLogoSize{128, 75};
constexpr QSize kButtonSize{79, 73};

const QColor kMarketplacePurple{0x7B, 0x1F, 0xA2};
const QColor kCourierGreen{0x2E, 0xA0, 0x4F};
const QColor kFailureRed{0xC6, 0x28, 0x28};

// QPixmap contents start undefined; the transparent fill lets the card's own background show
// around the rounded shapes.
QPixmap Blank(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The 100×59 badge is centred in 128×75: (128−100)/2 = 14, (75−59)/2 = 8. The two text lines are
// placed by moving the top of the rectangle: by −6 for the large word and by +30 for the small one
// (centre y 52.5).
QPixmap PaintLogo() {
    QPixmap pixmap = Blank(kLogoSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(14, 8, 100, 59);
    p.setPen(Qt::NoPen);
    p.setBrush(kMarketplacePurple);
    p.drawRoundedRect(badge, 14, 14);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(badge.adjusted(0, -6, 0, 0), Qt::AlignCenter, QStringLiteral("aiq"));
    font.setPixelSize(12);
    p.setFont(font);
    p.drawText(badge.adjusted(0, 30, 0, 0), Qt::AlignCenter, QStringLiteral("fome"));
    return pixmap;
}

// Draws a teardrop from two mirrored cubic curves, from the tip up to a top 2.1×size above, with
// the caller's pen and brush. save/restore keeps the caller's brush after the green dot. For size
// 7 at (16, 26), the top is at y 11.3 and the dot is at y 16.55 with radius 2.24.
void DrawPin(QPainter& p, QPointF tip, qreal size) {
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(tip + QPointF(-size, -size * 1.1), tip + QPointF(-size * 0.7, -size * 2.1),
                tip + QPointF(0, -size * 2.1));
    pin.cubicTo(tip + QPointF(size * 0.7, -size * 2.1), tip + QPointF(size, -size * 1.1), tip);
    p.drawPath(pin);
    p.save();
    p.setBrush(kCourierGreen);
    p.drawEllipse(tip + QPointF(0, -size * 1.35), size * 0.32, size * 0.32);
    p.restore();
}

// The 75×69 rounded card at (2, 2) leaves a 2 px margin inside 79×73. The colour parameter lets
// the error picture reuse the whole drawing.
QPixmap PaintEntregador(const QColor& card = kCourierGreen) {
    QPixmap pixmap = Blank(kButtonSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(card);
    p.drawRoundedRect(QRectF(2, 2, 75, 69), 12, 12);

    p.setBrush(Qt::white);
    DrawPin(p, {16, 26}, 7);
    DrawPin(p, {63, 20}, 6);

    // Scooter: wheels, floor board, front fork and the delivery box behind the rider.
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Two wheels of radius 6.5, 36 px apart, joined by the floor board from x 28 to 50.
    p.drawEllipse(QPointF(22, 55), 6.5, 6.5);
    p.drawEllipse(QPointF(58, 55), 6.5, 6.5);
    p.drawLine(QPointF(28, 50), QPointF(50, 50));
    p.drawLine(QPointF(50, 50), QPointF(56, 32));
    p.drawLine(QPointF(53, 32), QPointF(60, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(15, 34, 14, 13), 2, 2);

    // Rider: helmet, body and arm to the handlebar.
    p.drawEllipse(QPointF(41, 24), 5.5, 5.5);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(39, 31), QPointF(36, 45));
    p.drawLine(QPointF(36, 45), QPointF(46, 48));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(39, 34), QPointF(54, 33));
    return pixmap;
}

// The courier on a red card with a white warning badge: the request failed or got no answer.
QPixmap PaintEntregadorErro() {
    // The badge circle at (64, 14) with radius 10 overlaps the top right corner of the red card.
    // The exclamation mark is a stroke plus a single point, which the round-capped 3.2 px pen
    // draws as a dot.
    QPixmap pixmap = PaintEntregador(kFailureRed);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF badge(64, 14);
    p.setPen(QPen(kFailureRed, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(badge, 10, 10);
    p.setPen(QPen(kFailureRed, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(badge + QPointF(0, -5.5), badge + QPointF(0, 1.5));
    p.drawPoint(badge + QPointF(0, 5.5));
    return pixmap;
}

// The courier faded, with three dots under it: a request is on its way to the platform.
QPixmap PaintEnviando() {
    QPixmap pixmap = Blank(kButtonSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole green courier is drawn at 45% opacity; the dots are then drawn fully opaque, 12.5
    // px apart, at y 64.
    p.setOpacity(0.45);
    p.drawPixmap(0, 0, PaintEntregador());
    p.setOpacity(1);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (const qreal x : {27.0, 39.5, 52.0}) {
        p.drawEllipse(QPointF(x, 64), 3.5, 3.5);
    }
    return pixmap;
}

// Only a green check on a transparent ground: no card is painted.
QPixmap PaintOk() {
    QPixmap pixmap = Blank(kButtonSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kCourierGreen, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath check;
    check.moveTo(18, 38);
    check.lineTo(34, 54);
    check.lineTo(62, 20);
    p.drawPath(check);
    return pixmap;
}

// White strokes on a transparent ground, so the picture depends on the card drawn beneath it. The
// dial is centred at (46, 40) with radius 22.
QPixmap PaintSolicitando() {
    QPixmap pixmap = Blank(kButtonSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(46, 40);
    constexpr qreal kRadius = 22;
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, kRadius, kRadius);
    // Crown and side button of the stopwatch.
    p.drawLine(centre + QPointF(0, -kRadius), centre + QPointF(0, -kRadius - 6));
    p.drawLine(centre + QPointF(-6, -kRadius - 7), centre + QPointF(6, -kRadius - 7));
    // The side button sits at 45°: 16 ≈ 22·0.707.
    p.drawLine(centre + QPointF(16, -16), centre + QPointF(20, -20));
    // Hand at a quarter past.
    p.drawLine(centre, centre + QPointF(0, -14));
    p.drawLine(centre, centre + QPointF(10, 4));
    // Speed lines trailing to the left.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    constexpr std::array<qreal, 3> kRows{-10, 0, 10};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const qreal y = centre.y() + kRows[i];
        const qreal length = i == 1 ? 14 : 9;
        // Each line ends 6 px left of the dial (x 18); the middle one is 14 px long, the others 9.
        p.drawLine(QPointF(centre.x() - kRadius - 6 - length, y), QPointF(centre.x() - kRadius - 6, y));
    }
    return pixmap;
}

} // namespace

// Every enumerator has a case; the trailing return yields an empty string for any other value.
QString CardPictureName(CardPicture picture) {
    switch (picture) {
    case CardPicture::LogoAiqfome:
        return QStringLiteral("logoAiqfome");
    case CardPicture::Entregador4:
        return QStringLiteral("entregador 4");
    case CardPicture::Ok:
        return QStringLiteral("OK");
    case CardPicture::Solicitando:
        return QStringLiteral("Solicitando");
    case CardPicture::Enviando:
        return QStringLiteral("enviando");
    case CardPicture::EntregadorErro:
        return QStringLiteral("entregador erro");
    }
    return {};
}

// The function-local static is painted once on the first call, and its initialisation is
// thread-safe in C++11. The index is the enumerator's value.
const QPixmap& CardPixmap(CardPicture picture) {
    static const std::array<QPixmap, 6> kPictures{PaintLogo(),     PaintEntregador(),
                                                  PaintOk(),       PaintSolicitando(),
                                                  PaintEnviando(), PaintEntregadorErro()};
    return kPictures[static_cast<std::size_t>(picture)];
}

} // namespace brisko::ui
