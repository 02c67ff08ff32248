// The alerts the operator gets: when each opens, when it is due again and when it ends, on a clock
// the test moves by hand.
#include "Alertas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace brisko::test {
namespace {

using namespace std::chrono_literals;
using courier::CourierState;
using courier::RequestOutcome;
using cycle::Alerta;
using cycle::EstadoDosAlertas;
using cycle::Sincronizacao;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

cycle::PedidoNaLista Order(long long id, CourierState state = CourierState::Pending,
                           std::optional<store::PedidoRetido> hold = std::nullopt) {
    return {id, std::to_string(9000 + id), state, std::move(hold)};
}

store::PedidoRetido Above(long long id, const char* fee) {
    return {std::to_string(9000 + id), fee, 1500};
}

store::PedidoRetido Unknown(long long id, const char* why) {
    return {std::to_string(9000 + id), "", 1500, why};
}

cycle::RespostaDoPedido Answer(long long id, RequestOutcome outcome, const char* text) {
    return {id, std::to_string(9000 + id), outcome, text};
}

class AlertasTest : public ::testing::Test {
protected:
    AlertasTest() { central.Entrou(); }

    // The kinds of the alerts due `after` the test's start.
    std::vector<Alerta> DueAt(std::chrono::seconds after) {
        std::vector<Alerta> kinds;
        for (const cycle::AlertaDevida& alerta : central.Devidas(start + after)) {
            kinds.push_back(alerta.tipo);
        }
        return kinds;
    }
    std::vector<cycle::AlertaDevida> TextsAt(std::chrono::seconds after) {
        return central.Devidas(start + after);
    }
    void List(std::vector<cycle::PedidoNaLista> rows, bool automatic, std::chrono::seconds after) {
        central.Pedidos(rows, automatic, start + after);
    }
    void Pass(std::vector<cycle::RespostaDoPedido> answers, std::chrono::seconds after) {
        central.Solicitacoes(answers, start + after);
    }

    const cycle::CentralDeAlertas::Instante start{std::chrono::hours(1)};
    cycle::CentralDeAlertas central;
};

// Every alert about an order, by kind: how it opens (the list read, or a pass's answers, with the
// order in its state on the list), that it repeats every minute until the operator looks, and what
// a look and a sign-out do to it. Only a failed request is told once more ten minutes after a look.
TEST_F(AlertasTest, EveryOrderAlertEndsWhenTheOperatorLooksAndAtSignOut) {
    struct Kind {
        Alerta tipo;
        bool automatic;
        cycle::PedidoNaLista order;
        std::optional<RequestOutcome> answered; // the pass's outcome that opens it, if any
        bool remindedAfterALook;
    };
    const Kind kinds[] = {
        {Alerta::PedidoNovo, false, Order(1), std::nullopt, false},
        {Alerta::SolicitacaoFalhou, true, Order(1, CourierState::Refused), RequestOutcome::Refused, true},
        {Alerta::SolicitacaoSemResposta, true, Order(1, CourierState::Unanswered), RequestOutcome::Unanswered,
         true},
        {Alerta::PedidoRetido, true, Order(1, CourierState::Pending, Above(1, "21.9")), std::nullopt, false},
        {Alerta::PedidoRetidoSemTaxa, true, Order(1, CourierState::Pending, Unknown(1, "Read timed out")),
         std::nullopt, false},
    };
    enum class Event { Look, SignOut };
    for (const Kind& kind : kinds) {
        for (const Event event : {Event::Look, Event::SignOut}) {
            SCOPED_TRACE(static_cast<int>(kind.tipo) * 10 + static_cast<int>(event));
            cycle::CentralDeAlertas c;
            c.Entrou();
            const auto list = [&](std::chrono::seconds at) {
                c.Pedidos({kind.order}, kind.automatic, start + at);
            };
            const auto due = [&](std::chrono::seconds at) {
                std::vector<Alerta> kinds;
                for (const auto& alerta : c.Devidas(start + at)) {
                    kinds.push_back(alerta.tipo);
                }
                return kinds;
            };
            list(0s);
            if (kind.answered) {
                c.Solicitacoes({Answer(1, *kind.answered, "Fora da área")}, start);
            }
            ASSERT_THAT(due(0s), ElementsAre(kind.tipo));
            EXPECT_EQ(c.Estado(), EstadoDosAlertas::Atencao);
            EXPECT_THAT(due(59s), IsEmpty());
            list(59s); // the same order read again opens nothing new
            EXPECT_THAT(due(60s), ElementsAre(kind.tipo)) << "repeats while nobody looks";

            if (event == Event::Look) {
                c.Olhou(start + 61s);
            } else {
                c.Saiu();
                list(62s); // read while signed out: nothing opens
                if (kind.answered) {
                    c.Solicitacoes({Answer(1, *kind.answered, "Fora da área")},
                                   start + 62s); // a pass ending late
                }
                c.Entrou(); // signed in again: what ended stays ended
            }
            EXPECT_EQ(c.Estado(), EstadoDosAlertas::Normal);
            list(5min);                         // still in its state: seen, so not told again
            EXPECT_THAT(due(11min), IsEmpty()); // the look came at 61 s
            const bool reminded = event == Event::Look && kind.remindedAfterALook;
            EXPECT_EQ(due(12min), reminded ? std::vector<Alerta>{kind.tipo} : std::vector<Alerta>{})
                << "ten minutes after";
            EXPECT_THAT(due(13min), IsEmpty()) << "told once more at most";
            EXPECT_THAT(due(30min), IsEmpty());
        }
    }
}

TEST_F(AlertasTest, AnOrderAlertEndsWhenItsOrderLeavesItsStateAndTheReminderWithIt) {
    // A new order requested by hand, or marked delivered, or gone from the list.
    for (const CourierState state :
         {CourierState::Requested, CourierState::Delivered, CourierState::OnItsWay}) {
        cycle::CentralDeAlertas c;
        c.Entrou();
        c.Pedidos({Order(1)}, false, start);
        c.Pedidos({Order(1, state)}, false, start + 10s);
        EXPECT_THAT(c.Devidas(start + 10min), IsEmpty());
        EXPECT_EQ(c.Estado(), EstadoDosAlertas::Normal);
    }
    List({Order(1)}, false, 0s);
    List({}, false, 1s);
    EXPECT_THAT(DueAt(10min), IsEmpty());

    // Switched on while one was open: scheduling takes the order, the alert ends; none opens for it.
    List({Order(2)}, false, 11min);
    List({Order(2)}, true, 11min + 1s);
    EXPECT_THAT(DueAt(12min), IsEmpty());

    // A failed request seen, then requested by hand before the ten minutes: no reminder.
    List({Order(7, CourierState::Refused)}, true, 20min);
    Pass({Answer(7, RequestOutcome::Refused, "Fora da área")}, 20min);
    EXPECT_THAT(DueAt(20min), ElementsAre(Alerta::SolicitacaoFalhou));
    central.Olhou(start + 21min);
    List({Order(7, CourierState::Requested)}, false, 25min);
    EXPECT_THAT(DueAt(31min), IsEmpty());

    // The held order's alert ends when the hold goes (the ceiling changed) or scheduling is off.
    List({Order(8, CourierState::Pending, Above(8, "40"))}, true, 40min);
    EXPECT_THAT(DueAt(40min), ElementsAre(Alerta::PedidoRetido));
    List({Order(8)}, true, 41min);
    EXPECT_THAT(DueAt(45min), IsEmpty());
}

// Each automatic request's outcome: only a refusal or no answer opens an alert, naming the order
// and the reason, with advice that works while scheduling is on.
TEST_F(AlertasTest, WhatEachAutomaticRequestOutcomeOpensAndWhatItAdvises) {
    struct Case {
        RequestOutcome outcome;
        std::vector<Alerta> opens;
        const char* says; // in the text, when an alert opens
    };
    const Case cases[] = {
        {RequestOutcome::Accepted, {}, ""},
        {RequestOutcome::NotClaimed, {}, ""},
        {RequestOutcome::Abandoned, {}, ""},
        {RequestOutcome::Refused, {Alerta::SolicitacaoFalhou}, "falhou: Fora da área."},
        {RequestOutcome::Unanswered, {Alerta::SolicitacaoSemResposta}, "pode ter sido aceita"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        cycle::CentralDeAlertas fresh;
        fresh.Entrou();
        fresh.Solicitacoes({Answer(7, c.outcome, "Fora da área")}, start);
        std::vector<Alerta> kinds;
        for (const auto& alerta : fresh.Devidas(start)) {
            kinds.push_back(alerta.tipo);
            EXPECT_THAT(alerta.texto, HasSubstr("aiqfome 9007"));
            EXPECT_THAT(alerta.texto, HasSubstr(c.says));
            EXPECT_THAT(alerta.texto, HasSubstr("desmarque \"Agendar automático\" e use o botão do cartão"));
            EXPECT_THAT(alerta.texto, HasSubstr("página de gestão de pedidos (clique no logotipo"));
        }
        EXPECT_EQ(kinds, c.opens);
    }
    // With a tray, the advice names its menu.
    cycle::CentralDeAlertas tray;
    tray.Entrou();
    tray.DefineAcessoAGestao("menu do ícone da bandeja");
    tray.Solicitacoes({Answer(7, RequestOutcome::Refused, "x")}, start);
    EXPECT_THAT(tray.Devidas(start).at(0).texto, HasSubstr("(menu do ícone da bandeja)"));

    // A held order's advice: scheduling off then the card, or another ceiling; an unknown fee says
    // why and when it is estimated again.
    List({Order(1, CourierState::Pending, Above(1, "21.9")),
          Order(2, CourierState::Pending,
                Unknown(2, "Sem Conexão - Verifique sua Internet! ,Read timed out"))},
         true, 0s);
    const auto held = TextsAt(0s);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_THAT(held[0].texto, HasSubstr("aiqfome 9001 (R$ 21,90) passa do teto"));
    EXPECT_THAT(held[0].texto, HasSubstr("desmarque \"Agendar automático\" e use o botão do cartão"));
    EXPECT_THAT(held[1].texto, HasSubstr("aiqfome 9002 não pôde ser conhecida: Sem Conexão"));
    EXPECT_THAT(held[1].texto, HasSubstr("nova estimativa vem em 5 minutos"));
}

// A platform outage: every pending order of the pass fails. One alert tells how many, the first
// reason and every order, and so does its reminder; a later failure joins the alert still open.
TEST_F(AlertasTest, SeveralFailuresAreOneAlertWithHowManyAndTheFirstReason) {
    const char* outage = "Sem Conexão - Verifique sua Internet! ,Could not connect to server";
    List({Order(1, CourierState::Unanswered), Order(2, CourierState::Refused),
          Order(3, CourierState::Unanswered), Order(4, CourierState::Requested)},
         true, 0s);
    Pass({Answer(1, RequestOutcome::Unanswered, outage), Answer(2, RequestOutcome::Refused, "Fora da área"),
          Answer(3, RequestOutcome::Unanswered, outage), Answer(4, RequestOutcome::Accepted, "TRUE")},
         0s);
    const auto first = TextsAt(0s);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].tipo, Alerta::SolicitacoesFalharam);
    EXPECT_THAT(first[0].texto,
                StartsWith("3 solicitações automáticas falharam: Sem Conexão - Verifique sua "
                           "Internet! ,Could not connect to server. Pedidos aiqfome 9001, 9002, "
                           "9003."));
    EXPECT_THAT(DueAt(60s), ElementsAre(Alerta::SolicitacoesFalharam));

    // The next pass fails one more while nobody looked: told at once, all four together.
    List({Order(1, CourierState::Unanswered), Order(2, CourierState::Refused),
          Order(3, CourierState::Unanswered), Order(5, CourierState::Unanswered)},
         true, 90s);
    Pass({Answer(5, RequestOutcome::Unanswered, outage)}, 90s);
    const auto joined = TextsAt(90s);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_THAT(joined[0].texto, StartsWith("4 solicitações automáticas falharam"));
    EXPECT_THAT(joined[0].texto, HasSubstr("9005"));

    // Seen; order 2 requested by hand meanwhile: the reminder tells the three still failed.
    central.Olhou(start + 2min);
    List({Order(1, CourierState::Unanswered), Order(2, CourierState::Requested),
          Order(3, CourierState::Unanswered), Order(5, CourierState::Unanswered)},
         true, 5min);
    EXPECT_THAT(DueAt(11min), IsEmpty());
    const auto reminder = TextsAt(12min);
    ASSERT_EQ(reminder.size(), 1u);
    EXPECT_THAT(reminder[0].texto, StartsWith("3 solicitações automáticas falharam"));
    EXPECT_THAT(reminder[0].texto, Not(HasSubstr("9002")));
    EXPECT_THAT(DueAt(30min), IsEmpty());

    // Every other kind stays one alert per order.
    central.Olhou(start + 31min);
    List({Order(11), Order(12)}, false, 32min);
    EXPECT_THAT(DueAt(32min), ElementsAre(Alerta::PedidoNovo, Alerta::PedidoNovo));
}

TEST_F(AlertasTest, TheSyncAlertComesAtTheThirdFailedPassInARowAndOnceMoreWhenItRecovers) {
    const auto pass = [&](Sincronizacao result, std::chrono::seconds at) {
        central.Sincronizou(result,
                            result == Sincronizacao::Falhou ? "Sem Conexão - Verifique sua Internet! ,x" : "",
                            start + at);
        return DueAt(at);
    };
    EXPECT_THAT(pass(Sincronizacao::Falhou, 0s), IsEmpty());
    EXPECT_THAT(pass(Sincronizacao::Falhou, 30s), IsEmpty());
    EXPECT_THAT(pass(Sincronizacao::Conectada, 60s), IsEmpty()); // the run is broken
    EXPECT_THAT(pass(Sincronizacao::Falhou, 90s), IsEmpty());
    EXPECT_THAT(pass(Sincronizacao::Falhou, 120s), IsEmpty());
    EXPECT_THAT(pass(Sincronizacao::SemConta, 150s), IsEmpty()); // no account tried: neither way
    central.Sincronizou(Sincronizacao::Falhou, "Sem Conexão - Verifique sua Internet! ,x", start + 180s);
    central.Olhou(start + 180s); // a look does not end it before it is told
    const auto failing = central.Devidas(start + 180s);
    ASSERT_EQ(failing.size(), 1u);
    EXPECT_EQ(failing[0].tipo, Alerta::SincronizacaoFalhando);
    EXPECT_THAT(failing[0].texto, HasSubstr("Sem Conexão"));
    EXPECT_EQ(central.Estado(), EstadoDosAlertas::SincronizacaoFalhando);
    EXPECT_THAT(pass(Sincronizacao::Falhou, 210s), IsEmpty()); // told once, the icon keeps telling
    EXPECT_THAT(DueAt(10min), IsEmpty());

    EXPECT_THAT(pass(Sincronizacao::Conectada, 11min), ElementsAre(Alerta::SincronizacaoVoltou));
    EXPECT_EQ(central.Estado(), EstadoDosAlertas::Normal);
    EXPECT_THAT(pass(Sincronizacao::Conectada, 12min), IsEmpty());
}

TEST_F(AlertasTest, APauseHoldsEveryAlertForItsTimeAndTheyComeAfterIt) {
    List({Order(1)}, false, 0s);
    central.Pausa(start + 15min);
    EXPECT_THAT(DueAt(0s), IsEmpty());
    EXPECT_THAT(DueAt(14min), IsEmpty());
    EXPECT_THAT(DueAt(15min), ElementsAre(Alerta::PedidoNovo));
}

} // namespace
} // namespace brisko::test
