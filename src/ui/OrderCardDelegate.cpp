/*
 * Paints each order card of the list and turns clicks and tool-tip requests on it into actions. A
 * card is split across its width into three areas computed from its rectangle alone: the logo at
 * the left, the text lines in the middle, and a panel at the right holding the centred courier
 * button. paint, editorEvent and helpEvent all use the same rectangle functions, so what is drawn
 * and what is hit-tested agree. The text lines' layout comes from CardLines and their shown text
 * from ShownText, while each value is read from an OrderCardModel role.
 */
#include "OrderCardDelegate.h"

#include "CardArtwork.h"
#include "OrderCardLines.h"
#include "OrderCardModel.h"
#include "PlainText.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace brisko::ui {

namespace {

// Widths in pixels of the logo area and the button panel; the text area gets whatever lies between
// them.
constexpr int kLogoWidth = 128;
constexpr int kButtonPanelWidth = 122;
constexpr QSize kButtonSize{79, 73};
constexpr int kHeldBandHeight = 17;
const QColor kHeldColour(0xF2, 0xB1, 0x34);

} // namespace

// The logo area spans the card's full height and its first 128 pixels of width.
QRect OrderCardDelegate::LogoRect(const QRect& card) {
    return {card.left(), card.top(), kLogoWidth, card.height()};
}

// A card 600 pixels wide leaves 350 pixels of text area between the logo and the button panel.
QRect OrderCardDelegate::TextRect(const QRect& card) {
    return card.adjusted(kLogoWidth, 0, -kButtonPanelWidth, 0);
}

// card.right() is the last pixel column, so right()+1 is the card's edge; the button is centred in
// the panel both ways. For a card at 0,0 that is 600 by 100: the panel starts at 478 and the
// button at x 499, y 13.
QRect OrderCardDelegate::CourierButtonRect(const QRect& card) {
    const int panelLeft = card.right() + 1 - kButtonPanelWidth;
    return {panelLeft + (kButtonPanelWidth - kButtonSize.width()) / 2,
            card.top() + (card.height() - kButtonSize.height()) / 2, kButtonSize.width(),
            kButtonSize.height()};
}

void OrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QRect card = option.rect;
    // save and restore keep the pen, brush, font and render hints set below from reaching the next
    // card the view paints.
    painter->save();
    painter->fillRect(card, option.palette.window());
    painter->drawPixmap(LogoRect(card).topLeft(), CardPixmap(CardPicture::LogoAiqfome));

    // QPainter::drawText never reads markup, so names and addresses appear exactly as stored.
    painter->setPen(option.palette.color(QPalette::WindowText));
    for (const CardLine& line : CardLines(TextRect(card))) {
        painter->setFont(line.font);
        painter->drawText(line.rect, line.flags, ShownText(line, index.data(line.role).toString()));
    }

    // The model returns the picture as an int; the cast back to CardPicture selects the pixmap.
    const auto picture = static_cast<CardPicture>(index.data(OrderCardModel::CourierPictureRole).toInt());
    painter->drawPixmap(CourierButtonRect(card).topLeft(), CardPixmap(picture));

    // An order the fee ceiling holds: a band across the foot of the logo, the card's lines untouched.
    if (const QString held = index.data(OrderCardModel::HeldLineRole).toString(); !held.isEmpty()) {
        const QRect logo = LogoRect(card);
        // Inset 4 pixels on each side of the logo and raised 3 pixels above its bottom: 120 pixels
        // wide on the 128-pixel logo.
        const QRect band(logo.left() + 4, logo.bottom() - kHeldBandHeight - 3, logo.width() - 8,
                         kHeldBandHeight);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kHeldColour);
        painter->drawRoundedRect(band, 4, 4);
        // Smaller type for a longer text, so that it stays whole on the band.
        QFont font = painter->font();
        font.setBold(true);
        // Tries 11 down to 8 pixels and stops at the first size whose text fits the band less 4
        // pixels; when none fits, the loop ends with 8.
        for (int size = 11; size >= 8; --size) {
            font.setPixelSize(size);
            if (QFontMetrics(font).horizontalAdvance(held) <= band.width() - 4) {
                break;
            }
        }
        painter->setFont(font);
        painter->setPen(Qt::black);
        painter->drawText(band, Qt::AlignCenter, held);
    }
    painter->restore();
}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A card spans the list's visible width, so a scroll bar never hides its courier button.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Without a view, the fixed kCardWidth is used; the height is always kCardHeight.
    return {view != nullptr ? view->viewport()->width() : kCardWidth, kCardHeight};
}

bool OrderCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Anything but a button release goes to the base class handling.
    if (event->type() != QEvent::MouseButtonRelease) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Releases of other buttons are neither acted on nor claimed.
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint at = mouse->position().toPoint();
    if (CourierButtonRect(option.rect).contains(at)) {
        // The release is claimed whether or not the button is active; the model reports it
        // inactive while automatic scheduling is on, and then no signal goes out.
        if (index.data(OrderCardModel::CourierActiveRole).toBool()) {
            emit courierClicked(index);
        }
        return true;
    }
    // A release anywhere else on the card is left unclaimed.
    if (LogoRect(option.rect).contains(at)) {
        emit logoClicked();
        return true;
    }
    return false;
}

bool OrderCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    if (CourierButtonRect(option.rect).contains(event->pos())) {
        // Its name, then where the request stands in the platform's own words.
        ShowPlainToolTip(event->globalPos(), index.data(OrderCardModel::CourierTipRole).toString(), view);
        return true;
    }
    // A line cut to its width shows its whole text as the tip.
    for (const CardLine& line : CardLines(TextRect(option.rect))) {
        const QString text = index.data(line.role).toString();
        // ShownText differing from the stored text means the line was shortened to fit; passing
        // the line's rectangle hides the tip once the mouse leaves that line.
        if (line.rect.contains(event->pos()) && ShownText(line, text) != text) {
            ShowPlainToolTip(event->globalPos(), text, view, line.rect); // the customer's own text
            return true;
        }
    }
    // Anywhere else, a tip already shown is hidden, and returning true keeps the base class from
    // showing one of its own.
    QToolTip::hideText();
    return true;
}

} // namespace brisko::ui
