/*
 * Holds the order rows and three kinds of per-order side data: fee-ceiling holds keyed by
 * IDPEDIDO, the last courier request keyed by order ID, and the set of accepted orders whose mark
 * is still unwritten. It turns these into the text, picture or flag each card role returns.
 * SetOrders resets the whole model. The other setters compare their input with what is held and
 * return early when nothing changed; otherwise they emit dataChanged across all rows for just the
 * roles their data feeds. data looks everything up on each call, so the setters may come in any
 * order.
 */
#include "OrderCardModel.h"

#include "OrderCardGrid.h"
#include "TetoTaxa.h"
#include "TextoLegivel.h"

#include <optional>

namespace brisko::ui {

namespace {

// A card line is the prefix followed by the stored value passed through TextoLegivel.
QString Line(const char* prefix, const std::string& value) {
    return QString::fromUtf8(prefix) + TextoLegivel(value);
}

} // namespace

OrderCardModel::OrderCardModel(QObject* parent) : QAbstractListModel(parent) {}

void OrderCardModel::SetOrders(std::vector<store::Pedido> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void OrderCardModel::RedrawAll(const QList<int>& roles) {
    // An empty list has no range to report: index(0) to index(-1) would not be valid indexes.
    if (!rows_.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1), roles);
    }
}

void OrderCardModel::SetAutomatic(bool on) {
    // An unchanged flag causes no repaint; a changed one touches only the picture and
    // button-active roles.
    if (automatic_ == on) {
        return;
    }
    automatic_ = on;
    RedrawAll({CourierPictureRole, CourierActiveRole});
}

void OrderCardModel::SetHeld(std::map<std::string, store::PedidoRetido> holds) {
    // Comparing before moving avoids redrawing every card when a refresh brings the same holds.
    if (held_ == holds) {
        return;
    }
    held_ = std::move(holds);
    RedrawAll({HeldLineRole});
}

void OrderCardModel::SetRequests(const std::vector<store::Solicitacao>& requests,
                                 const std::vector<long long>& acceptedUnwritten) {
    std::map<long long, store::Solicitacao> byOrder;
    for (const store::Solicitacao& request : requests) {
        // emplace keeps the first request seen for an order, so when two share a PEDIDO, the
        // earlier one in the vector wins.
        byOrder.emplace(request.PEDIDO, request);
    }
    std::set<long long> accepted(acceptedUnwritten.begin(), acceptedUnwritten.end());
    // Both sides are compared in their stored forms, so the same requests in a different order, or
    // a repeated accepted ID, count as no change.
    if (byOrder == requests_ && accepted == acceptedUnwritten_) {
        return;
    }
    requests_ = std::move(byOrder);
    acceptedUnwritten_ = std::move(accepted);
    RedrawAll({CourierPictureRole, CourierTipRole});
}

QString OrderCardModel::HeldLine(const store::Pedido& row) const {
    const auto held = held_.find(row.IDPEDIDO);
    // An order with an ID_MCH shows no hold band, even when the ceiling lists it.
    if (held == held_.end() || !row.ID_MCH.empty()) {
        return {};
    }
    // An unknown fee gets its own text; otherwise TaxaEmReais formats the fee.
    if (held->second.TaxaDesconhecida()) {
        return QStringLiteral("TAXA DESCONHECIDA");
    }
    return QStringLiteral("RETIDO ") + TextoLegivel(store::TaxaEmReais(held->second.TAXA));
}

int OrderCardModel::RowOf(long long id) const {
    // Linear search by PEDIDOS.ID; the first matching row is returned.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].ID == id) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

int OrderCardModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

courier::CourierState OrderCardModel::StateOf(const store::Pedido& row) const {
    const auto request = requests_.find(row.ID);
    // CourierStateOf decides the state from the order's ID_MCH, its last request if there is one,
    // and whether its ID is in the accepted-unwritten set.
    return courier::CourierStateOf(
        row.ID_MCH,
        request == requests_.end() ? std::nullopt : std::optional<store::Solicitacao>(request->second),
        acceptedUnwritten_.contains(row.ID));
}

CardPicture OrderCardModel::CourierPicture(const store::Pedido& row) const {
    switch (StateOf(row)) {
    case courier::CourierState::Pending:
        // Pending shows a different picture under automatic scheduling than under manual;
        // Requested and Delivered both fall through to Ok.
        return automatic_ ? CardPicture::Solicitando : CardPicture::Entregador4;
    case courier::CourierState::OnItsWay:
        return CardPicture::Enviando;
    case courier::CourierState::Refused:
    case courier::CourierState::Unanswered:
        return CardPicture::EntregadorErro;
    case courier::CourierState::Requested:
    case courier::CourierState::Delivered:
        break;
    }
    return CardPicture::Ok;
}

QString OrderCardModel::CourierTip(const store::Pedido& row) const {
    QString tip = QStringLiteral("Solicitar entregador");
    const auto request = requests_.find(row.ID);
    // With no request, the answer is empty; it feeds only the refused and unanswered texts.
    const std::string answer = request == requests_.end() ? std::string() : request->second.RESPOSTA;
    switch (StateOf(row)) {
    case courier::CourierState::OnItsWay:
        tip += QStringLiteral("\nSolicitação enviada à plataforma: aguardando a resposta.");
        break;
    case courier::CourierState::Refused:
        tip += QStringLiteral("\nA solicitação foi recusada: ") + TextoLegivel(answer);
        break;
    case courier::CourierState::Unanswered:
        tip += QStringLiteral("\nA solicitação ficou sem resposta da plataforma e pode ter sido aceita: "
                              "confira a página de gestão de pedidos.");
        // The platform's answer, when there is one, follows the advice on its own line.
        if (!answer.empty()) {
            tip += QStringLiteral("\n") + TextoLegivel(answer);
        }
        break;
    case courier::CourierState::Requested:
        tip += QStringLiteral("\nEntregador solicitado.");
        break;
    case courier::CourierState::Pending:
    case courier::CourierState::Delivered:
        break;
    }
    // The request's RETIRADA, when stored, is added whatever the state.
    if (request != requests_.end() && !request->second.RETIRADA.empty()) {
        tip += QStringLiteral("\nRetirada pedida para ") + TextoLegivel(request->second.RETIRADA);
    }
    return tip;
}

QVariant OrderCardModel::data(const QModelIndex& index, int role) const {
    // An index past the rows yields an empty value instead of reaching the bounds check in Order.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const store::Pedido& row = Order(index.row());
    switch (role) {
    // The display role returns the same text as the order line.
    case Qt::DisplayRole:
    case OrderLineRole:
        return Line("🧾 ", row.IDPEDIDO);
    case DateLineRole:
        return OrderCardGrid::DateLine(row.DATAHORA);
    case ClientLineRole:
        return Line("👤 ", row.CLIENTE);
    case AddressLineRole:
        return Line("📍 ", row.ENDERECO);
    case CourierPictureRole:
        return static_cast<int>(CourierPicture(row));
    case CourierActiveRole:
        // Active exactly when automatic scheduling is off, whatever the order's state.
        return !automatic_;
    case IdRole:
        return static_cast<qlonglong>(row.ID);
    case HeldLineRole:
        return HeldLine(row);
    case CourierTipRole:
        return CourierTip(row);
    default:
        return {};
    }
}

} // namespace brisko::ui
