#pragma once
// The order rows behind the cards, and what each card shows, as item roles.
#include "CardArtwork.h"
#include "CourierState.h"
#include "Pedidos.h"
#include "Solicitacoes.h"
#include "TetoTaxa.h"

#include <QAbstractListModel>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace brisko::ui {

class OrderCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        OrderLineRole = Qt::UserRole + 1, // "🧾 " + IDPEDIDO (also the display role)
        DateLineRole,                     // "🕗 " + the date as the card shows it
        ClientLineRole,                   // "👤 " + CLIENTE
        AddressLineRole,                  // "📍 " + ENDERECO
        CourierPictureRole,               // int: the CardPicture of the courier button
        CourierActiveRole,                // bool: the courier button opens the dialog
        IdRole,                           // qlonglong: PEDIDOS.ID
        HeldLineRole,   // "RETIDO R$ 25,00" or "TAXA DESCONHECIDA" when the fee ceiling holds the order
        CourierTipRole, // the courier button's tool tip: its name, then where the request stands
    };

    explicit OrderCardModel(QObject* parent = nullptr);

    void SetOrders(std::vector<store::Pedido> rows);
    void SetAutomatic(bool on);
    // The holds of the orders the fee ceiling holds, by IDPEDIDO.
    void SetHeld(std::map<std::string, store::PedidoRetido> holds);
    // The orders' last courier requests, and the orders accepted whose mark is still to be written.
    void SetRequests(const std::vector<store::Solicitacao>& requests,
                     const std::vector<long long>& acceptedUnwritten);

    const store::Pedido& Order(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    int RowOf(long long id) const; // -1 when absent

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    courier::CourierState StateOf(const store::Pedido& row) const;
    CardPicture CourierPicture(const store::Pedido& row) const;
    QString CourierTip(const store::Pedido& row) const;
    QString HeldLine(const store::Pedido& row) const;
    void RedrawAll(const QList<int>& roles);

    std::vector<store::Pedido> rows_;
    bool automatic_ = false;
    std::map<std::string, store::PedidoRetido> held_;
    std::map<long long, store::Solicitacao> requests_;
    std::set<long long> acceptedUnwritten_;
};

} // namespace brisko::ui
