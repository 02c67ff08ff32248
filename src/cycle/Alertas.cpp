#include "Alertas.h"

#include <algorithm>
#include <iterator>

namespace brisko::cycle {

namespace {

using courier::CourierState;

// What the texts advise for an order automatic scheduling did not send: the card's button works
// only with scheduling off, and the platform's page is where a request that may have been accepted
// shows. "{gestao}" is how the window reaches that page.
constexpr const char* kConselhoFalha =
    "Confira a página de gestão de pedidos ({gestao}); para solicitar de novo, desmarque \"Agendar "
    "automático\" e use o botão do cartão do pedido.";

// How each kind behaves. `emEstado`, for an alert about one order, says whether the order is still
// in the state the alert is about (the alert ends when it is not, or when the order leaves the
// list); without it the alert is not tied to an order. In the texts "{pedido}" is the order's
// number, "{motivo}" the reason given as a sentence, "{taxa}" the fee it was held with, "{conselho}"
// the advice above.
struct Tipo {
    Alerta tipo;
    const char* titulo;
    const char* texto;
    bool repete; // due again every minute while open; otherwise shown once
    bool lembra; // told once more kLembrete after a look, if its order is still in its state
    bool (*emEstado)(const PedidoNaLista& pedido, bool automatico);
};

bool Falhou(const PedidoNaLista& p, bool) {
    return p.estado == CourierState::Refused || p.estado == CourierState::Unanswered;
}

// Held by the fee ceiling while scheduling is on: with a fee above it, or with none known.
template <bool semTaxa> bool Retido(const PedidoNaLista& p, bool automatico) {
    return automatico && p.estado == CourierState::Pending && p.retido &&
           p.retido->TaxaDesconhecida() == semTaxa;
}

constexpr Tipo kTipos[] = {
    {Alerta::PedidoNovo, "Novo pedido sem entregador",
     "O pedido aiqfome {pedido} chegou e o agendamento automático está desligado. Solicite o entregador "
     "pelo botão do cartão do pedido.",
     true, false,
     [](const PedidoNaLista& p, bool automatico) {
         return p.estado == CourierState::Pending && !automatico;
     }},
    {Alerta::SolicitacaoFalhou, "Solicitação de entrega falhou",
     "A solicitação automática do pedido aiqfome {pedido} falhou: {motivo} {conselho}", true, true, Falhou},
    {Alerta::SolicitacaoSemResposta, "Solicitação sem resposta",
     "A plataforma não respondeu à solicitação automática do pedido aiqfome {pedido}, que pode ter sido "
     "aceita. {conselho}",
     true, true, Falhou},
    {Alerta::SolicitacoesFalharam, "Solicitações de entrega falharam",
     "{quantas} solicitações automáticas falharam: {motivo} Pedidos aiqfome {pedidos}. {conselho}", true,
     true, Falhou},
    {Alerta::SincronizacaoFalhando, "Sincronização com o aiqfome falhando",
     "Os pedidos do aiqfome não são lidos há três verificações seguidas: {motivo} Verifique a internet e "
     "a conta em Configurar aiqfome.",
     false, false, nullptr},
    {Alerta::SincronizacaoVoltou, "Sincronização restabelecida",
     "Os pedidos do aiqfome voltaram a ser lidos. Nada mais a fazer.", false, false, nullptr},
    {Alerta::PedidoRetido, "Pedido retido pelo teto da taxa",
     "A taxa de entrega do pedido aiqfome {pedido} ({taxa}) passa do teto do agendamento automático, e o "
     "entregador não foi solicitado. Para solicitar mesmo assim, desmarque \"Agendar automático\" e use o "
     "botão do cartão do pedido; ou mude o teto em Preferências.",
     true, false, Retido<false>},
    {Alerta::PedidoRetidoSemTaxa, "Pedido retido: taxa desconhecida",
     "A taxa de entrega do pedido aiqfome {pedido} não pôde ser conhecida: {motivo} Com o teto da taxa "
     "ligado, o entregador não foi solicitado; uma nova estimativa vem em 5 minutos. Para solicitar agora, "
     "desmarque \"Agendar automático\" e use o botão do cartão do pedido.",
     true, false, Retido<true>},
};

const Tipo& TipoDe(Alerta tipo) {
    return *std::find_if(std::begin(kTipos), std::end(kTipos),
                         [tipo](const Tipo& t) { return t.tipo == tipo; });
}

bool SobrePedido(Alerta tipo) {
    return TipoDe(tipo).emEstado != nullptr;
}

bool DeFalha(Alerta tipo) {
    return tipo == Alerta::SolicitacaoFalhou || tipo == Alerta::SolicitacaoSemResposta;
}

void Troca(std::string& texto, std::string_view marca, const std::string& valor) {
    for (auto at = texto.find(marca); at != std::string::npos; at = texto.find(marca, at + valor.size())) {
        texto.replace(at, marca.size(), valor);
    }
}

// The reason as one sentence: the platform's lines (each may start with "- ") joined by blanks.
std::string Frase(std::string motivo) {
    std::replace(motivo.begin(), motivo.end(), '\n', ' ');
    const auto inicio = motivo.find_first_not_of(" -");
    motivo.erase(0, std::min(inicio, motivo.size()));
    while (!motivo.empty() && motivo.back() == ' ') {
        motivo.pop_back();
    }
    if (motivo.empty()) {
        return "sem motivo informado.";
    }
    const char last = motivo.back();
    return (last == '.' || last == '!' || last == '?') ? motivo : motivo + ".";
}

} // namespace

void CentralDeAlertas::Abre(Alerta tipo, long long pedido, const std::string& idPedido,
                            const std::string& motivo, Instante agora) {
    if (!logado_ && SobrePedido(tipo)) {
        return; // a pass that ends after the sign-out tells nothing
    }
    const Chave chave{tipo, pedido};
    if (abertas_.count(chave) == 0 && vistas_.count(chave) == 0) {
        abertas_.emplace(chave, Aberta_{idPedido, motivo, agora, ++aberturas_});
    }
}

void CentralDeAlertas::Saiu() {
    logado_ = false;
    for (const auto& [chave, aberta] : abertas_) {
        if (SobrePedido(chave.first)) {
            vistas_[chave] = {aberta, std::nullopt};
        }
    }
    std::erase_if(abertas_, [](const auto& aberta) { return SobrePedido(aberta.first.first); });
    for (auto& [chave, vista] : vistas_) {
        vista.lembrete.reset();
    }
}

void CentralDeAlertas::Pedidos(const std::vector<PedidoNaLista>& pedidos, bool automatico, Instante agora) {
    std::map<long long, const PedidoNaLista*> porId;
    for (const PedidoNaLista& pedido : pedidos) {
        porId.emplace(pedido.id, &pedido);
    }
    const auto terminou = [&](const auto& item) {
        const Tipo& tipo = TipoDe(item.first.first);
        if (!tipo.emEstado) {
            return false;
        }
        const auto pedido = porId.find(item.first.second);
        return pedido == porId.end() || !tipo.emEstado(*pedido->second, automatico);
    };
    std::erase_if(abertas_, terminou);
    std::erase_if(vistas_, terminou);
    for (const PedidoNaLista& pedido : pedidos) {
        for (const Alerta tipo : {Alerta::PedidoNovo, Alerta::PedidoRetido, Alerta::PedidoRetidoSemTaxa}) {
            if (TipoDe(tipo).emEstado(pedido, automatico)) {
                const std::string motivo = !pedido.retido ? std::string()
                                           : pedido.retido->TaxaDesconhecida()
                                               ? pedido.retido->MOTIVO
                                               : store::TaxaEmReais(pedido.retido->TAXA);
                Abre(tipo, pedido.id, pedido.idPedido, motivo, agora);
            }
        }
    }
}

void CentralDeAlertas::Solicitacoes(const std::vector<RespostaDoPedido>& respostas, Instante agora) {
    bool falhou = false;
    for (const RespostaDoPedido& resposta : respostas) {
        if (resposta.outcome == courier::RequestOutcome::Refused) {
            Abre(Alerta::SolicitacaoFalhou, resposta.pedido, resposta.idPedido, resposta.texto, agora);
            falhou = true;
        } else if (resposta.outcome == courier::RequestOutcome::Unanswered) {
            Abre(Alerta::SolicitacaoSemResposta, resposta.pedido, resposta.idPedido, resposta.texto, agora);
            falhou = true;
        }
    }
    if (falhou) {
        // Failures still open from earlier passes come again with these, as one alert.
        for (auto& [chave, aberta] : abertas_) {
            if (DeFalha(chave.first)) {
                aberta.devida = agora;
            }
        }
    }
}

void CentralDeAlertas::Sincronizou(Sincronizacao resultado, const std::string& texto, Instante agora) {
    if (resultado == Sincronizacao::Falhou) {
        if (++falhasSeguidas_ == kFalhasSeguidas) {
            abertas_.erase({Alerta::SincronizacaoVoltou, 0});
            Abre(Alerta::SincronizacaoFalhando, 0, {}, texto, agora);
        }
    } else if (resultado == Sincronizacao::Conectada) {
        if (falhasSeguidas_ >= kFalhasSeguidas) {
            abertas_.erase({Alerta::SincronizacaoFalhando, 0});
            Abre(Alerta::SincronizacaoVoltou, 0, {}, {}, agora);
        }
        falhasSeguidas_ = 0;
    }
}

void CentralDeAlertas::Olhou(Instante agora) {
    for (auto aberta = abertas_.begin(); aberta != abertas_.end();) {
        const Tipo& tipo = TipoDe(aberta->first.first);
        if (!tipo.emEstado) {
            ++aberta; // the sync's alerts keep their own rule
            continue;
        }
        vistas_[aberta->first] = {aberta->second,
                                  tipo.lembra ? std::optional<Instante>(agora + kLembrete) : std::nullopt};
        aberta = abertas_.erase(aberta);
    }
}

std::vector<AlertaDevida> CentralDeAlertas::Devidas(Instante agora) {
    if (Pausada(agora) || !logado_) {
        return {};
    }
    std::vector<std::pair<Chave, Aberta_>> devidas;
    for (auto aberta = abertas_.begin(); aberta != abertas_.end();) {
        auto& [chave, estado] = *aberta;
        if (agora < estado.devida) {
            ++aberta;
            continue;
        }
        devidas.emplace_back(chave, estado);
        if (TipoDe(chave.first).repete) {
            estado.devida = agora + kRepeticao;
            ++aberta;
        } else {
            aberta = abertas_.erase(aberta);
        }
    }
    // Reminders: told once, and never again for that state.
    for (auto& [chave, vista] : vistas_) {
        if (vista.lembrete && *vista.lembrete <= agora) {
            devidas.emplace_back(chave, vista.aberta);
            vista.lembrete.reset();
        }
    }
    return Textos(devidas);
}

std::vector<AlertaDevida> CentralDeAlertas::Abertas() const {
    return Textos({abertas_.begin(), abertas_.end()});
}

std::vector<AlertaDevida> CentralDeAlertas::Textos(std::vector<std::pair<Chave, Aberta_>> itens) const {
    std::sort(itens.begin(), itens.end(),
              [](const auto& a, const auto& b) { return a.second.ordem < b.second.ordem; });
    std::vector<AlertaDevida> textos;
    const auto texto = [this](Alerta tipo, const Aberta_& aberta) {
        const Tipo& t = TipoDe(tipo);
        std::string text = t.texto;
        Troca(text, "{conselho}", kConselhoFalha);
        Troca(text, "{gestao}", acessoGestao_);
        Troca(text, "{pedido}", aberta.idPedido);
        Troca(text, "{taxa}", aberta.motivo);
        Troca(text, "{motivo}", Frase(aberta.motivo));
        return AlertaDevida{tipo, t.titulo, std::move(text)};
    };
    const auto falhas =
        std::count_if(itens.begin(), itens.end(), [](const auto& i) { return DeFalha(i.first.first); });
    bool falhasDitas = false;
    for (const auto& [chave, aberta] : itens) {
        if (!DeFalha(chave.first) || falhas == 1) {
            textos.push_back(texto(chave.first, aberta));
        } else if (!std::exchange(falhasDitas, true)) {
            // Several failed requests: one alert with how many, the first reason and every order.
            std::string pedidos;
            for (const auto& [outra, dela] : itens) {
                if (DeFalha(outra.first)) {
                    pedidos += (pedidos.empty() ? "" : ", ") + dela.idPedido;
                }
            }
            AlertaDevida junta = texto(Alerta::SolicitacoesFalharam, aberta);
            Troca(junta.texto, "{quantas}", std::to_string(falhas));
            Troca(junta.texto, "{pedidos}", pedidos);
            textos.push_back(std::move(junta));
        }
    }
    return textos;
}

EstadoDosAlertas CentralDeAlertas::Estado() const {
    if (falhasSeguidas_ >= kFalhasSeguidas) {
        return EstadoDosAlertas::SincronizacaoFalhando;
    }
    const bool pedidoAberto = std::any_of(abertas_.begin(), abertas_.end(),
                                          [](const auto& aberta) { return SobrePedido(aberta.first.first); });
    return pedidoAberto ? EstadoDosAlertas::Atencao : EstadoDosAlertas::Normal;
}

} // namespace brisko::cycle
