// One courier per order: every request claims its order before it is sent, so that what the
// platform answers, another request for the same order, a failing statement or the program closing
// can never lead to a second courier.
#include "CycleFixture.h"

#include "CourierState.h"
#include "SilentListener.h"
#include "SolicitaEntrega.h"
#include "WriteLockHolder.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace brisko::test {
namespace {

using namespace std::chrono_literals;
using courier::Requester;
using courier::RequestOutcome;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

class ClaimTest : public CycleTest {
protected:
    courier::CourierAnswer Request(const store::Pedido& pedido, Requester requester) {
        return RequestOn(db, pedido, requester, services.dispatch);
    }

    // seenKey and takeOver: what the delivery dialog read of the order's last request, and whether
    // the operator confirmed a new request after one without an answer.
    courier::CourierAnswer RequestOn(store::Database& on, const store::Pedido& pedido, Requester requester,
                                     const dispatch::Endpoint& endpoint,
                                     std::optional<std::string> seenKey = std::nullopt,
                                     bool takeOver = false) {
        courier::CourierRequest request;
        request.options = {"D", false, "Moto", 30};
        request.pickup = {"01/01/2030", "10:00"};
        request.requester = requester;
        request.seenKey = std::move(seenKey);
        request.takeOverStale = takeOver;
        return courier::SolicitaEntrega(on, *store::LeEmpresa(on), pedido, request, services.dispatchApiKey,
                                        endpoint, *services.marks);
    }

    store::Pedido Row(long long id) { return store::PedidoPorId(db, id).value(); }

    // The order's last request as stored: its state, or "" for none.
    std::string RequestState(long long id) {
        const std::optional<store::Solicitacao> last = store::LeSolicitacao(db, id);
        return last ? last->ESTADO : std::string();
    }
    std::string SeenKey(long long id) {
        const std::optional<store::Solicitacao> last = store::LeSolicitacao(db, id);
        return last ? last->CHAVE : std::string();
    }

    std::size_t Requests() { return RequestsTo(platform, kOpenPath).size(); }

    // Polls `done` until it holds or ten seconds passed.
    static bool WaitFor(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Sets the flag from another thread once `when` holds.
    static std::thread SetWhen(std::shared_ptr<std::atomic<bool>> flag, std::function<bool()> when) {
        return std::thread([flag, when] {
            while (!when()) {
                std::this_thread::sleep_for(5ms);
            }
            flag->store(true);
        });
    }
};

TEST_F(ClaimTest, WhatEachAnswerLeavesOnTheOrder) {
    sim::SimServer stopped;
    ASSERT_TRUE(stopped.Start());
    dispatch::Endpoint unreachable = services.dispatch;
    unreachable.baseUrl = stopped.BaseUrl();
    stopped.Stop();

    struct Case {
        const char* what;
        std::optional<sim::Answer> answer; // nothing: the simulator's own acceptance
        bool reachable;
        RequestOutcome outcome;
        const char* automaticLeaves;
        const char* operatorLeaves;
        const char* request; // the request's recorded state, for both requesters
    };
    const std::string maybeAccepted = "\n" + std::string(courier::kMayHaveBeenAcceptedLine);
    const Case cases[] = {
        {"accepted", std::nullopt, true, RequestOutcome::Accepted, "ROVEZOR", "ROVEZOR", "ACEITA"},
        {"reasons in a 200", sim::Answer().WithBody(R"({"response":{"erros":["Fora da área"]}})"), true,
         RequestOutcome::Refused, "ERRO ROVEZOR", "", "RECUSADA"},
        {"a 422", sim::Answer().WithStatus(422).WithBody(R"({"errors":[{"message":"Inválido"}]})"), true,
         RequestOutcome::Refused, "ERRO ROVEZOR", "", "RECUSADA"},
        {"never sent: nobody listens", std::nullopt, false, RequestOutcome::Refused, "ERRO ROVEZOR", "",
         "RECUSADA"},
        {"a 500", sim::Answer().WithStatus(500).WithBody("{}"), true, RequestOutcome::Unanswered,
         "ERRO ROVEZOR", "ERRO ROVEZOR", "SEM RESPOSTA"},
        {"a 200 that cannot be read", sim::Answer().WithBody(R"({"response":{}})"), true,
         RequestOutcome::Unanswered, "ERRO ROVEZOR", "ERRO ROVEZOR", "SEM RESPOSTA"},
        {"dropped mid-answer", sim::Answer().WithBody(R"({"response":)").DroppedAfterHeaders(), true,
         RequestOutcome::Unanswered, "ERRO ROVEZOR", "ERRO ROVEZOR", "SEM RESPOSTA"},
        {"no answer within the time-out", sim::Answer().WithDelay(3s).WithBody("{}"), true,
         RequestOutcome::Unanswered, "ERRO ROVEZOR", "ERRO ROVEZOR", "SEM RESPOSTA"},
    };
    int order = 0;
    for (const Case& c : cases) {
        for (const Requester requester : {Requester::Automatic, Requester::Operator}) {
            const bool automatic = requester == Requester::Automatic;
            SCOPED_TRACE(std::string(c.what) + (automatic ? ", automatic" : ", by the operator"));
            const long long id = AddPending(std::to_string(6000 + ++order));
            if (c.answer) {
                platform.Script("POST", kOpenPath, *c.answer);
            }
            const std::size_t before = Requests();
            // A short read time-out for the answer that is held back; the others have time to spare.
            dispatch::Endpoint endpoint = c.reachable ? services.dispatch : unreachable;
            endpoint.readTimeout = c.answer && c.answer->delay.count() > 0 ? 1s : 10s;
            const courier::CourierAnswer answer = RequestOn(db, Row(id), requester, endpoint);

            EXPECT_EQ(answer.outcome, c.outcome);
            const std::string leaves = automatic ? c.automaticLeaves : c.operatorLeaves;
            EXPECT_EQ(Row(id).ID_MCH, leaves);
            EXPECT_EQ(answer.state, leaves);
            EXPECT_EQ(RequestState(id), c.request);
            EXPECT_EQ(Requests() - before, c.reachable ? 1u : 0u);
            if (c.outcome == RequestOutcome::Accepted) {
                EXPECT_EQ(answer.text, "TRUE");
            } else if (c.outcome == RequestOutcome::Unanswered && !automatic) {
                EXPECT_THAT(answer.text, EndsWith(maybeAccepted));
            } else {
                EXPECT_THAT(answer.text, Not(HasSubstr(courier::kMayHaveBeenAcceptedLine)));
            }
        }
    }
    // The automatic pass sends again only what the operator's certain refusals put back.
    const std::size_t putBack = store::PedidosPendentes(db).size();
    EXPECT_EQ(putBack, 3u);
    const std::size_t before = Requests();
    Schedule();
    EXPECT_EQ(Requests() - before, putBack);
    std::map<std::string, int> accepted;
    for (const std::string& id : SentOrderIds()) {
        EXPECT_EQ(++accepted[id], 1) << id << " got a second courier";
    }
}

TEST_F(ClaimTest, AnOrderClaimedMeanwhileIsNotSentAgain) {
    for (const Requester requester : {Requester::Automatic, Requester::Operator}) {
        const long long id = AddPending(requester == Requester::Automatic ? "7001" : "7002");
        const store::Pedido readAsPending = Row(id);
        ASSERT_TRUE(
            store::ReservaPedido(db, {id, "", std::nullopt, false, {}})); // another request took it first
        const courier::CourierAnswer answer = Request(readAsPending, requester);
        EXPECT_EQ(answer.outcome, RequestOutcome::NotClaimed);
        EXPECT_EQ(answer.text, courier::kAlreadyRequestedMessage);
        EXPECT_EQ(Row(id).ID_MCH, "ERRO ROVEZOR");
    }
    EXPECT_EQ(Requests(), 0u);

    // The operator may ask again for an order that is in the error state when the dialog opens.
    const long long failed = InsertOrderAt(db, {"7003", std::string("ERRO ROVEZOR")}, "");
    EXPECT_EQ(Request(Row(failed), Requester::Operator).outcome, RequestOutcome::Accepted);
    EXPECT_EQ(Row(failed).ID_MCH, "ROVEZOR");
}

TEST_F(ClaimTest, RequestsRacingForOneOrderSendOneCourierWhateverStateItWasReadIn) {
    struct Case {
        const char* idPedido;
        std::optional<std::string> stored;
        const char* lastRequest; // "": none
    };
    const Case cases[] = {
        {"7101", std::nullopt, ""},
        {"7102", std::string("ERRO ROVEZOR"), "RECUSADA"}, // a refusal, asked again by hand
        {"7103", std::string("ERRO ROVEZOR"), ""},         // the error state of an older version
        {"7104", std::string("ROVEZOR"), "ACEITA"},        // a second courier on purpose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idPedido);
        const long long id = InsertOrderAt(db, {c.idPedido, c.stored}, "");
        if (*c.lastRequest != '\0') {
            db.Prepare("INSERT INTO SOLICITACOES (PEDIDO, ESTADO, CHAVE, DATAHORA) VALUES "
                       "(:ID, :ESTADO, 'before', strftime('%Y-%m-%d %H:%M:%S', 'now', '-1 hours'))")
                .Bind(":ID", id)
                .Bind(":ESTADO", c.lastRequest)
                .Step();
        }
        const store::Pedido read = Row(id);
        const std::string seen = SeenKey(id);
        const std::size_t before = Requests();
        constexpr int kRacers = 6;
        std::vector<courier::CourierAnswer> answers(kRacers);
        std::vector<std::thread> racers;
        for (int i = 0; i < kRacers; ++i) {
            racers.emplace_back([&, i] {
                store::Database own(file_); // every racer on a connection of its own, as copies would be
                // The pass sends pending orders only; the dialog claims what it read.
                const bool pass = read.ID_MCH.empty() && i % 2 == 0;
                answers[static_cast<std::size_t>(i)] =
                    pass ? RequestOn(own, read, Requester::Automatic, services.dispatch)
                         : RequestOn(own, read, Requester::Operator, services.dispatch, seen, true);
            });
        }
        for (std::thread& racer : racers) {
            racer.join();
        }
        int accepted = 0;
        int notClaimed = 0;
        for (const courier::CourierAnswer& answer : answers) {
            accepted += answer.outcome == RequestOutcome::Accepted ? 1 : 0;
            notClaimed += answer.outcome == RequestOutcome::NotClaimed ? 1 : 0;
        }
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(notClaimed, kRacers - 1);
        EXPECT_EQ(Requests() - before, 1u);
        EXPECT_EQ(Row(id).ID_MCH, "ROVEZOR");
    }
}

// Read in "ERRO ROVEZOR" while the automatic pass's request for it waits for the platform: the
// operator's request (automatic scheduling unticked meanwhile) sends nothing.
TEST_F(ClaimTest, AnOrderWhoseRequestIsOnItsWayIsNotSentByHand) {
    const long long id = AddPending("7151");
    platform.SetAnswerDelay(1s, kOpenPath);
    std::thread pass([this] { Schedule(); });
    ASSERT_TRUE(WaitFor([this] { return Requests() == 1; }));
    store::Database own(file_);
    const store::Pedido read = *store::PedidoPorId(own, id);
    EXPECT_EQ(read.ID_MCH, "ERRO ROVEZOR");
    EXPECT_EQ(courier::CourierStateOf(read.ID_MCH, store::LeSolicitacao(own, id), false),
              courier::CourierState::OnItsWay);
    for (const bool takeOver : {false, true}) {
        const courier::CourierAnswer byHand =
            RequestOn(own, read, Requester::Operator, services.dispatch, SeenKey(id), takeOver);
        EXPECT_EQ(byHand.outcome, RequestOutcome::NotClaimed);
        EXPECT_EQ(byHand.text, courier::kAlreadyRequestedMessage);
    }
    pass.join();
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(Row(id).ID_MCH, "ROVEZOR");
}

// A kill or a power cut between the sending and the outcome leaves the claim on its way. Past its
// validity it reads as a request without an answer: never sent again by itself; by hand only once
// the operator confirmed, and then once.
TEST_F(ClaimTest, AClaimLeftOnItsWayIsNeverSentByItselfAndByHandOnlyOnPurpose) {
    const long long id = AddPending("7161");
    const auto key = store::ReservaPedido(db, {id, "", std::nullopt, false, {}});
    ASSERT_TRUE(key);
    db.Execute("UPDATE SOLICITACOES SET DATAHORA = strftime('%Y-%m-%d %H:%M:%S', 'now', '-181 seconds')");
    const store::Pedido read = Row(id);
    EXPECT_EQ(courier::CourierStateOf(read.ID_MCH, store::LeSolicitacao(db, id), false),
              courier::CourierState::Unanswered);

    Schedule();
    EXPECT_EQ(RequestOn(db, read, Requester::Operator, services.dispatch, *key, false).outcome,
              RequestOutcome::NotClaimed);
    EXPECT_EQ(Requests(), 0u);

    EXPECT_EQ(RequestOn(db, read, Requester::Operator, services.dispatch, *key, true).outcome,
              RequestOutcome::Accepted);
    EXPECT_EQ(RequestOn(db, read, Requester::Operator, services.dispatch, *key, true).outcome,
              RequestOutcome::NotClaimed);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(Row(id).ID_MCH, "ROVEZOR");
}

TEST_F(ClaimTest, AClaimThatFailsAtAnyStatementSendsNothingAndLeavesNothing) {
    const long long scratch = AddPending("7200");
    db.FailNthStatement(0);
    ASSERT_TRUE(store::ReservaPedido(db, {scratch, "", std::nullopt, false, {}}));
    const long long claimStatements = db.StatementsRun();
    for (long long n = 1; n <= claimStatements; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n));
        const long long id = AddPending("720" + std::to_string(n));
        db.FailNthStatement(n);
        EXPECT_THROW(Request(Row(id), Requester::Automatic), DatabaseError);
        EXPECT_EQ(Row(id).ID_MCH, "");
        EXPECT_EQ(RequestState(id), "");
    }
    EXPECT_EQ(Requests(), 0u);
}

// Accepted is accepted: the platform opened a delivery while another program held the write lock
// past the requester's wait. The outcome is the acceptance, for both requesters; the mark is written
// by the next pass, once; nothing is ever sent again for the order.
TEST_F(ClaimTest, AnAcceptanceWhoseMarkCannotBeWrittenIsAcceptedAndMarkedByTheNextPass) {
    AddAccount(kMarketLogin, kMarketPassword);
    platform.SetAnswerDelay(1500ms, kOpenPath);
    for (const Requester requester : {Requester::Automatic, Requester::Operator}) {
        const bool automatic = requester == Requester::Automatic;
        SCOPED_TRACE(automatic ? "automatic" : "by the operator");
        const long long id = AddPending(automatic ? "7251" : "7252");
        const std::size_t before = Requests();
        // The requester's connection waits a short while for a lock, as the window's does.
        store::Database connection(file_, 200ms);
        std::unique_ptr<WriteLockHolder> lock;
        std::thread locker([&] {
            WaitFor([&] { return Requests() == before + 1; });
            lock = std::make_unique<WriteLockHolder>(file_);
        });
        courier::RequestOutcome outcome{};
        std::string state;
        if (automatic) {
            window.inputs.automatic = true;
            std::vector<RequestOutcome> told;
            courier::SchedulingOutlets outlets = window.SchedulingOutlets();
            outlets.answered = [&](const store::Pedido&, RequestOutcome o, const std::string&) {
                told.push_back(o);
            };
            courier::AbrirEntregaAgendarAutomatico(window.inputs, connection, services.dispatchApiKey,
                                                   outlets, services.dispatch, *services.marks);
            ASSERT_EQ(told.size(), 1u);
            outcome = told[0];
            EXPECT_THAT(window.Texts("status"),
                        ::testing::Each(::testing::Not(::testing::StartsWith("Erro: "))));
        } else {
            const courier::CourierAnswer answer =
                RequestOn(connection, *store::PedidoPorId(connection, id), requester, services.dispatch, "");
            outcome = answer.outcome;
            state = answer.state;
            EXPECT_EQ(answer.text, "TRUE");
            EXPECT_THAT(answer.writeFailure, HasSubstr("database is locked"));
        }
        locker.join();
        EXPECT_EQ(outcome, RequestOutcome::Accepted);
        if (!automatic) {
            EXPECT_EQ(state, "ROVEZOR");
        }
        EXPECT_TRUE(services.marks->Holds(id));
        EXPECT_EQ(Row(id).ID_MCH, "ERRO ROVEZOR") << "not written while the lock lasts";
        EXPECT_EQ(courier::CourierStateOf(Row(id).ID_MCH, store::LeSolicitacao(db, id), true),
                  courier::CourierState::Requested);
        lock->Release();

        // The next pass writes the mark and its history first, and sends nothing for the order.
        window.inputs.automatic = true;
        cycle::RunIntegrationPass(db, services, window.Outlets());
        EXPECT_FALSE(services.marks->Holds(id));
        EXPECT_TRUE(services.marks->Empty());
        EXPECT_EQ(Row(id).ID_MCH, "ROVEZOR");
        EXPECT_EQ(RequestState(id), "ACEITA");
        const std::vector<store::LinhaHistorico> history = store::HistoricoDoPedido(db, Row(id).IDPEDIDO);
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.back().EVENTO, store::kEventoAceita);
        cycle::RunIntegrationPass(db, services, window.Outlets());
        EXPECT_EQ(Requests() - before, 1u);
    }
    std::map<std::string, int> accepted;
    for (const std::string& id : SentOrderIds()) {
        EXPECT_EQ(++accepted[id], 1) << id << " got a second courier";
    }
}

TEST_F(ClaimTest, ClosingSendsNothingNewAndFinishesARequestAlreadySent) {
    const auto closing = std::make_shared<std::atomic<bool>>(true);
    services.dispatch.abandon = closing;
    const long long before = AddPending("7301");
    EXPECT_EQ(Request(Row(before), Requester::Automatic).outcome, RequestOutcome::Abandoned);
    EXPECT_EQ(Row(before).ID_MCH, "");

    // Closed while the platform's connection is still being made: nothing left, the claim undone.
    SilentListener handshakeNeverEnds;
    dispatch::Endpoint connecting = services.dispatch;
    connecting.baseUrl = handshakeNeverEnds.BaseUrl();
    closing->store(false);
    std::thread closer([closing] {
        std::this_thread::sleep_for(300ms);
        closing->store(true);
    });
    const long long whileConnecting = AddPending("7302");
    EXPECT_EQ(RequestOn(db, Row(whileConnecting), Requester::Automatic, connecting).outcome,
              RequestOutcome::Abandoned);
    closer.join();
    EXPECT_EQ(Row(whileConnecting).ID_MCH, "");

    // Closed once the request is on its way: its answer is waited for and marked.
    closing->store(false);
    platform.SetAnswerDelay(1s);
    const long long underWay = AddPending("7303");
    std::thread closeWhenSent = SetWhen(closing, [this] { return Requests() == 1; });
    EXPECT_EQ(Request(Row(underWay), Requester::Automatic).outcome, RequestOutcome::Accepted);
    closeWhenSent.join();
    EXPECT_EQ(Row(underWay).ID_MCH, "ROVEZOR");
    EXPECT_THAT(SentOrderIds(), ElementsAre("aiqfome 7303"));
}

TEST_F(ClaimTest, ClosingDuringSchedulingFinishesTheRequestUnderWayAndStartsNoOther) {
    AddPending("7401");
    AddPending("7402");
    AddPending("7403");
    const auto closing = std::make_shared<std::atomic<bool>>(false);
    services.dispatch.abandon = closing;
    platform.SetAnswerDelay(1s);
    std::thread closeWhenSent = SetWhen(closing, [this] { return Requests() == 1; });
    Schedule();
    closeWhenSent.join();
    EXPECT_THAT(Marks(), ElementsAre("ROVEZOR", "", ""));
    EXPECT_THAT(SentOrderIds(), ElementsAre("aiqfome 7401"));
    EXPECT_THAT(window.Events(), ::testing::IsEmpty());
}

} // namespace
} // namespace brisko::test
