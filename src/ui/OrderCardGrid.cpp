/*
 * A list view of order cards that owns its model and delegate and deals in order IDs for the
 * current card. Its setters forward data to OrderCardModel. The delegate's courier click becomes
 * courierRequested, carrying a copy of the row and its date line, and the logo click is relayed as
 * it is. Row changes go through MakeCurrent, which selects and scrolls. The mouse wheel, over the
 * cards or over the scroll bar, moves the current card instead of scrolling the list.
 */
#include "OrderCardGrid.h"

#include "LocalTime.h"
#include "OrderCardDelegate.h"
#include "OrderCardModel.h"
#include "TextoLegivel.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace brisko::ui {

namespace {

// The minimum height fits four whole cards.
constexpr int kVisibleCards = 4;
// One notch of a standard mouse wheel reports 120 units of angle delta.
constexpr int kWheelStep = 120;

} // namespace

OrderCardGrid::OrderCardGrid(QWidget* parent) : QListView(parent), model_(new OrderCardModel(this)) {
    setObjectName(QStringLiteral("DBCtrlGrid1"));
    setModel(model_);
    auto* delegate = new OrderCardDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &OrderCardDelegate::courierClicked, this, &OrderCardGrid::OnCourierClicked);
    connect(delegate, &OrderCardDelegate::logoClicked, this, &OrderCardGrid::logoClicked);

    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setResizeMode(QListView::Adjust);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The scroll bar moves one whole card at a time.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // No horizontal scrolling is needed, since sizeHint makes each card as wide as the viewport.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumHeight(kVisibleCards * OrderCardDelegate::kCardHeight);
    // The filter sends the scroll bar's wheel events to this view's wheelEvent.
    verticalScrollBar()->installEventFilter(this);
}

void OrderCardGrid::SetOrders(std::vector<store::Pedido> rows) {
    model_->SetOrders(std::move(rows));
}

int OrderCardGrid::RowCount() const {
    return model_->rowCount();
}

void OrderCardGrid::SetHeld(std::map<std::string, store::PedidoRetido> holds) {
    model_->SetHeld(std::move(holds));
}

void OrderCardGrid::SetRequests(const std::vector<store::Solicitacao>& requests,
                                const std::vector<long long>& acceptedUnwritten) {
    model_->SetRequests(requests, acceptedUnwritten);
}

void OrderCardGrid::SetAutomatic(bool on) {
    model_->SetAutomatic(on);
}

long long OrderCardGrid::CurrentId() const {
    const QModelIndex current = currentIndex();
    // 0 when no row is current.
    return current.isValid() ? model_->Order(current.row()).ID : 0;
}

bool OrderCardGrid::SelectId(long long id) {
    const int row = model_->RowOf(id);
    if (row < 0) {
        return false;
    }
    MakeCurrent(row);
    return true;
}

void OrderCardGrid::SelectLast() {
    // An empty list is left untouched.
    if (RowCount() == 0) {
        return;
    }
    MakeCurrent(RowCount() - 1);
    scrollToBottom();
}

void OrderCardGrid::MoveCurrent(int rows) {
    if (RowCount() == 0) {
        return;
    }
    const QModelIndex current = currentIndex();
    // With no current row, the move counts from the first row. The target is clamped: on ten rows,
    // +5 from row 8 lands on row 9, and -3 from row 1 lands on row 0.
    const int from = current.isValid() ? current.row() : 0;
    MakeCurrent(std::clamp(from + rows, 0, RowCount() - 1));
}

QString OrderCardGrid::DateLine(const std::string& datahora) {
    // An unreadable date keeps the stored text, so the operator still sees what arrived.
    const std::optional<LocalDateTime> moment = ParseIsoDateTime(datahora);
    return QStringLiteral("🕗 ") +
           (moment ? QString::fromStdString(FormatBrDateTime(*moment)) : TextoLegivel(datahora));
}

void OrderCardGrid::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Integer division drops partial notches: a delta of 240 moves two rows, and 100 moves none,
    // since small deltas are not summed between events. A positive delta (away from the user)
    // moves towards earlier rows.
    const int rows = std::abs(delta) / kWheelStep;
    MoveCurrent(delta > 0 ? -rows : rows);
    // Always accepted, so the view itself never scrolls from the wheel.
    event->accept();
}

bool OrderCardGrid::eventFilter(QObject* watched, QEvent* event) {
    // The scroll bar is part of the grid: the wheel over it moves the current card as well, rather
    // than scrolling the cards away from it.
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Claiming the event keeps the scroll bar from also scrolling the list.
        return true;
    }
    return QListView::eventFilter(watched, event);
}

void OrderCardGrid::MakeCurrent(int row) {
    const QModelIndex index = model_->index(row);
    // ClearAndSelect makes the row both the current one and the only selected one.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void OrderCardGrid::OnCourierClicked(const QModelIndex& index) {
    // The clicked card becomes current first, so the receiver's current row is the clicked one.
    MakeCurrent(index.row());
    // A copy: the receiver may refresh the list while its dialog is open.
    const store::Pedido row = model_->Order(index.row());
    emit courierRequested(row, DateLine(row.DATAHORA));
}

} // namespace brisko::ui
