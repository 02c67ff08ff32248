#pragma once
// The courier request of each order (table SOLICITACOES): the claim that lets one request at a time
// be on its way for an order, and what became of the last one. PEDIDOS.ID_MCH keeps its values and
// meanings beside it.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"

namespace brisko::store {

// The states of a request, as stored.
inline constexpr std::string_view kSolicitacaoEnviando = "ENVIANDO";
inline constexpr std::string_view kSolicitacaoAceita = "ACEITA";
inline constexpr std::string_view kSolicitacaoRecusada = "RECUSADA";
inline constexpr std::string_view kSolicitacaoSemResposta = "SEM RESPOSTA";

// A request takes at most the opening's ceiling (connect + 3 × read time-out, 100 s). A claim still
// "ENVIANDO" after this long was left by a program that stopped, or that cannot write its outcome:
// it reads as a request sent without an answer.
inline constexpr std::chrono::seconds kValidadeReserva{180};

// One SOLICITACOES row.
struct Solicitacao {
    long long PEDIDO = 0;
    std::string ESTADO{};
    std::string CHAVE{};
    std::string RETIRADA{};
    std::string RESPOSTA{}; // at most kMaxCaracteresHistorico characters, as the history keeps them
    bool aCaminho = false;  // "ENVIANDO" and younger than kValidadeReserva

    bool operator==(const Solicitacao&) const = default;
};

// What a requester read before claiming the order.
struct Reserva {
    long long id = 0;        // PEDIDOS.ID
    std::string_view lido{}; // its ID_MCH as read (NULL reads as "")
    // The claim key of the order's last request as read: "" when it had none. Nothing: whatever
    // settled request it had (the automatic pass, which claims pending orders only).
    std::optional<std::string_view> vista{};
    bool retomaVencida = false; // a claim older than kValidadeReserva may be taken over
    std::string_view retirada{};
};

// Claims the order for one courier request, in one transaction that is on the disk when this
// returns: a SOLICITACOES row "ENVIANDO" with a new key, and ID_MCH from "" to "ERRO ROVEZOR" (other
// states stay as they are: the automatic pass sends pending orders only). Nothing changes, and
// nothing is answered, when the order is not as the requester read it, another request for it is
// on its way, or it is gone. Answers the claim's key: only a claimed order may be sent.
std::optional<std::string> ReservaPedido(Database& db, const Reserva& reserva);

// The platform accepted: "ROVEZOR", and the claim "ACEITA", in one commit that does not wait for the
// disk (a power cut that takes it back leaves the claim, which is never sent again by itself).
void MarcaAceita(Database& db, long long id, std::string_view chave);
// The platform refused for sure: the claim "RECUSADA" with its words. `devolvePara`: ID_MCH goes back
// from "ERRO ROVEZOR" to that state (the operator's request leaves the order as it was).
void MarcaRecusada(Database& db, long long id, std::string_view chave, std::string_view resposta,
                   std::optional<std::string_view> devolvePara);
// The request left and no answer came: the claim "SEM RESPOSTA" with the failure's words.
void MarcaSemResposta(Database& db, long long id, std::string_view chave, std::string_view resposta);
// Nothing was sent: the claim goes and the order is as it was read (ID_MCH back to `lido`).
void DesfazReserva(Database& db, long long id, std::string_view chave, std::string_view lido);

// The order's last request, if it had one.
std::optional<Solicitacao> LeSolicitacao(Database& db, long long id);
// The last request of every order the order list shows (the last 13 hours).
std::vector<Solicitacao> SolicitacoesRecentes(Database& db);

} // namespace brisko::store
