#pragma once
// What the operator must be told while the window may be hidden behind others: which alerts are
// open, when each is due again and when it ends. Qt-free: the window feeds it what it reads and
// what the pass reports, with the time, and shows what it answers.
#include "CourierState.h"
#include "SolicitaEntrega.h"
#include "TetoTaxa.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisko::cycle {

// A new kind is one value here and one row in the table of Alertas.cpp.
enum class Alerta {
    PedidoNovo,             // imported while automatic scheduling is off: a courier must be asked for
    SolicitacaoFalhou,      // the automatic request was refused or never left
    SolicitacaoSemResposta, // the automatic request left and no answer came
    SolicitacoesFalharam,   // several automatic requests failed: told as one
    SincronizacaoFalhando,  // the marketplace sync failed three passes in a row
    SincronizacaoVoltou,    // ... and then a pass synced again
    PedidoRetido,           // its fee is above the ceiling of automatic scheduling: held back
    PedidoRetidoSemTaxa,    // its fee could not be known while a ceiling is set: held back too
};

// How one pass's marketplace sync went.
enum class Sincronizacao {
    SemConta,  // no account was tried
    Conectada, // every account tried answered "TRUE"
    Falhou,    // at least one account failed
};

// What the icon of the program tells at a glance.
enum class EstadoDosAlertas { Normal, Atencao, SincronizacaoFalhando };

struct AlertaDevida {
    Alerta tipo;
    std::string titulo;
    std::string texto;
};

// One order of the list as just read, with where its courier request stands and its hold.
struct PedidoNaLista {
    long long id = 0; // PEDIDOS.ID
    std::string idPedido;
    courier::CourierState estado = courier::CourierState::Pending;
    std::optional<store::PedidoRetido> retido{};
};

// What one automatic request of a pass came to; `texto` is the platform's.
struct RespostaDoPedido {
    long long pedido = 0; // PEDIDOS.ID
    std::string idPedido;
    courier::RequestOutcome outcome = courier::RequestOutcome::Accepted;
    std::string texto;
};

class CentralDeAlertas {
public:
    using Instante = std::chrono::steady_clock::time_point;
    // An alert about an order is due again every minute until the operator looks.
    static constexpr std::chrono::minutes kRepeticao{1};
    // A request still failed this long after the operator looked is told once more.
    static constexpr std::chrono::minutes kLembrete{10};
    static constexpr int kFalhasSeguidas = 3;

    // The store signed in: alerts about orders may open from now on.
    void Entrou() { logado_ = true; }
    // The store signed out: every alert about an order ends, and none opens or is told until the
    // next sign-in.
    void Saiu();
    // The order list as just read, with the automatic mode: opens the alert of each pending order
    // while scheduling is off and of each held one, and ends every order's alert whose order left
    // that alert's state.
    void Pedidos(const std::vector<PedidoNaLista>& pedidos, bool automatico, Instante agora);
    // What the automatic requests of one pass came to: the failed ones open one alert together.
    void Solicitacoes(const std::vector<RespostaDoPedido>& respostas, Instante agora);
    // How a pass's sync went; `texto` is the last failure's text.
    void Sincronizou(Sincronizacao resultado, const std::string& texto, Instante agora);
    // The operator looked at the window: every alert about an order ends; a failed request is told
    // once more if it is still failed kLembrete later.
    void Olhou(Instante agora);
    // No alert is shown before `ate`; the open ones stay open and come after it.
    void Pausa(Instante ate) { pausaAte_ = ate; }
    bool Pausada(Instante agora) const { return agora < pausaAte_; }
    // How the texts tell the operator to reach the platform's order-management page.
    void DefineAcessoAGestao(std::string como) { acessoGestao_ = std::move(como); }

    // The alerts due at `agora`, in the order they opened; each is due again a minute later while
    // it repeats. Failed requests due together are told as one. Nothing while signed out.
    std::vector<AlertaDevida> Devidas(Instante agora);
    // Every open alert, as Devidas tells it, without changing when any is due.
    std::vector<AlertaDevida> Abertas() const;
    EstadoDosAlertas Estado() const;
    bool Aberta(Alerta tipo, long long pedido = 0) const { return abertas_.count({tipo, pedido}) > 0; }
    bool AlgumaAberta() const { return !abertas_.empty(); }

private:
    using Chave = std::pair<Alerta, long long>;
    struct Aberta_ {
        std::string idPedido;
        std::string motivo;
        Instante devida;
        unsigned long long ordem = 0; // alerts are told in the order they opened
    };
    struct Vista_ {
        Aberta_ aberta;
        std::optional<Instante> lembrete; // when it is told once more, if still in its state
    };

    void Abre(Alerta tipo, long long pedido, const std::string& idPedido, const std::string& motivo,
              Instante agora);
    // The texts of `itens`, in the order they opened; failed requests as one when several.
    std::vector<AlertaDevida> Textos(std::vector<std::pair<Chave, Aberta_>> itens) const;

    std::map<Chave, Aberta_> abertas_;
    std::map<Chave, Vista_> vistas_; // ended by a look while their order stays in the same state
    bool logado_ = false;
    int falhasSeguidas_ = 0;
    unsigned long long aberturas_ = 0;
    Instante pausaAte_{};
    std::string acessoGestao_ = "clique no logotipo no alto da janela";
};

} // namespace brisko::cycle
