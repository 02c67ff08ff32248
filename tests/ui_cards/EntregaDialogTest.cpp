// The delivery request dialog against the dispatch simulator over HTTPS and a real database file.
#include "BuildConstants.h"
#include "CourierState.h"
#include "DeliveryOptions.h"
#include "DispatchSimulator.h"
#include "Json.h"
#include "ModalAnswerer.h"
#include "ResultText.h"
#include "SolicitaEntrega.h"
#include "Store.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "UEntrega.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brisko::ui {
namespace {

using namespace std::chrono_literals;
using test::ModalAnswerer;
using ::testing::HasSubstr;

// Drives the delivery request dialog (TFEntrega) end to end against a local dispatch simulator and
// a fresh database file in a temporary folder. The fixture starts the simulator, attaches the
// dialog to the database and simulator, and stores a demo company and one order. Each test then
// shows the dialog, changes its lists or presses its buttons, and checks three things: the
// requests the simulator recorded, the dialog's widgets, and the order row read back from the
// database. Message boxes are answered by ModalAnswerer objects made before the press or showing
// that opens them, because the dialog waits on the platform inside its own event loop.
constexpr const char* kEstimatePath = "/api/integracao/estimarEntrega";
constexpr const char* kOpenPath = "/api/integracao/abrirEntrega";

// The store every test starts from, except where a test replaces it. Its payment codes F, D, X and
// C become the four payment entries and its two categories become the category list, in the order
// written here. Its address and LAT/LNG become the estimate's _partida fields.
store::Empresa DemoStore() {
    store::Empresa e;
    e.IDROVEZOR = "1207";
    e.NOME = "Empório São Jorge";
    e.ENDERECO = "Avenida Paulista, 1578";
    e.BAIRRO = "Bela Vista";
    e.CIDADE = "São Paulo";
    e.UF = "SP";
    e.LAT = "-23.561414";
    e.LNG = "-46.655881";
    e.STATUS = "A";
    e.TIPOSPAGAMENTOS = "[F] [D] [X] [C] ";
    e.CATEGORIAS = "[Moto] [Bike] ";
    e.AUTOCONNECT = "N";
    e.EMAIL = "loja@demo.com";
    e.SENHA = "demo123";
    return e;
}

// Reads every item text of a combo box in order, so a test can compare a list's whole content at
// once; an empty box gives an empty list.
QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        entries << list->itemText(i);
    }
    return entries;
}

// Members are built in declaration order, so folder exists before db is opened in it. They are
// destroyed in reverse, so the dialog goes before the simulator and the database it was attached
// to.
class EntregaDialogTest : public ::testing::Test {
protected:
    // The database has to be made in the initialiser list, from folder, because store::Database is
    // only built from a path to an existing file.
    EntregaDialogTest() : db(FreshDatabaseIn(folder)) {}

    // The simulator must be running before its BaseUrl is read into the endpoint. The store row
    // and the order are written after Attach but before any showing, so the first Fill reads them.
    void SetUp() override {
        ASSERT_TRUE(platform.Start());
        endpoint.baseUrl = platform.BaseUrl();
        endpoint.caFile = sim::TestCaFile().string();
        endpoint.connectTimeout = 5s;
        endpoint.readTimeout = 5s;
        dialog.Attach(db, build::kDispatchApiKey, endpoint);
        store::SubstituiEmpresa(db, DemoStore());
        orderId = InsertOrder("4711", "Rua Augusta, 500");
    }

    // Only a visible dialog is rejected, so a test that failed with the dialog still open leaves
    // nothing on screen for the next one.
    void TearDown() override {
        if (dialog.isVisible()) {
            dialog.reject();
        }
    }

    // The customer name carries HTML tags on purpose, so tests can check it is shown and sent as
    // literal text. The new row's ID is read back by IDPEDIDO; a failed Step is recorded as a test
    // failure.
    long long InsertOrder(const std::string& idPedido, const std::string& endereco) {
        store::InserePedido(db, {test::EngineTime(db, ""), idPedido, "Maria <b>Souza</b>", "(11) 99999-0000",
                                 endereco, "-23.5534", "-46.6528"});
        auto find = db.Prepare("SELECT ID FROM PEDIDOS WHERE IDPEDIDO = :IDPEDIDO");
        find.Bind("IDPEDIDO", idPedido);
        EXPECT_TRUE(find.Step());
        return find.Integer("ID");
    }

    // Reads the order again on each call, so checks see what the dialog wrote to the database, not
    // a copy from before.
    store::Pedido Row() { return store::PedidoPorId(db, orderId).value(); }

    // Copies the simulator's log on each call and keeps requests whose path matches exactly, so
    // counts taken later include calls made since.
    std::vector<sim::RecordedRequest> RequestsTo(const std::string& path) const {
        std::vector<sim::RecordedRequest> found;
        for (const sim::RecordedRequest& r : platform.Requests()) {
            if (r.path == path) {
                found.push_back(r);
            }
        }
        return found;
    }

    // Searches all descendants of the dialog by object name. A missing widget is a non-fatal
    // failure naming it, and null is returned.
    template <class T> T* Find(const char* name) {
        auto* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Waits until the dialog has made `estimates` estimate calls in all and has its answer.
    bool Settled(std::size_t estimates) {
        // Both conditions are needed. The count alone can be reached before the answer is handled,
        // and Button4 is also enabled before a call starts. Together they show the call was made
        // and has finished. Returns false after 10 s.
        return QTest::qWaitFor(
            [&] {
                return RequestsTo(kEstimatePath).size() == estimates &&
                       Find<QPushButton>("Button4")->isEnabled();
            },
            10'000);
    }

    // Shows the dialog for the order without blocking the test, as the card's button would.
    void Show(std::size_t estimatesBefore = 0) {
        // A showing asks for exactly one estimate, so a reopening passes the count made so far.
        // The ASSERT inside leaves only Show, not the calling test.
        dialog.Fill(Row(), QStringLiteral("🕗 22/05/2024 14:30:00"));
        dialog.show();
        ASSERT_TRUE(Settled(estimatesBefore + 1));
    }

    // Presses a button and answers the question it asks with `answer`; what the question showed.
    // `then` answers the message that follows Yes (the press returns only once it is closed).
    test::SeenBox Ask(const char* button, QMessageBox::StandardButton answer,
                      std::unique_ptr<ModalAnswerer>* then = nullptr) {
        // The answerer must exist before the click, since the press does not return while its
        // question is open. When the question is answered, the callback stores a second answerer
        // in *then, which answers Ok to the box that follows; with no then, nothing follows.
        ModalAnswerer answerer(answer, [then] {
            if (then != nullptr) {
                *then = std::make_unique<ModalAnswerer>(QMessageBox::Ok);
            }
        });
        // The click runs the dialog's whole handling, questions and platform call included, before
        // it returns.
        Find<QPushButton>(button)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.Seen().has_value(); }, 10'000)) << button;
        // If no question appeared within 10 s, an empty SeenBox is returned, so the caller's
        // checks fail instead of reading an empty optional.
        return answerer.Seen().value_or(test::SeenBox{});
    }

    // Presses a button and answers the message box it leads to; answers the box's text.
    QString PressAndAnswer(const char* button) {
        // Made before the click for the same reason as in Ask. If no box appeared within 10 s, the
        // result is an empty string.
        ModalAnswerer answerer(QMessageBox::Ok);
        Find<QPushButton>(button)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.Seen().has_value(); }, 10'000)) << button;
        return answerer.Seen() ? answerer.Seen()->text : QString();
    }

    // Declared before db, so it is built first and removed only after the database has been
    // closed.
    test::TempFolder folder;
    store::Database db;
    // Built with the same API key that SetUp passes to Attach.
    sim::DispatchSimulator platform{build::kDispatchApiKey};
    TFEntrega dialog;
    dispatch::Endpoint endpoint;
    long long orderId = 0;

private:
    // The file is always named BANCO.db. The helper-connection test renames it by this name to
    // make new connections fail.
    static store::Database FreshDatabaseIn(const test::TempFolder& where) {
        test::FreshDatabase(where / "BANCO.db");
        return store::Database(where / "BANCO.db");
    }
};

TEST_F(EntregaDialogTest, ShowingFillsTheDialogAndShowsTheStoredEstimate) {
    // Before any showing, the fee label reads R$0,00.
    EXPECT_EQ(Find<QLabel>("Label1")->text(), QStringLiteral("R$0,00"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Solicitar entrega"));
    Show();

    EXPECT_EQ(Find<QLabel>("Label_IDPEDIDO")->text(), QStringLiteral("🧾 aiqfome 4711"));
    EXPECT_EQ(Find<QLabel>("LabelDATAHORA")->text(), QStringLiteral("🕗 22/05/2024 14:30:00"));
    EXPECT_EQ(Find<QLabel>("Label6CLIENTE")->text(), QStringLiteral("👤 Maria <b>Souza</b>"));
    // Plain text format keeps the tags in the name from being rendered as bold.
    EXPECT_EQ(Find<QLabel>("Label6CLIENTE")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Find<QLabel>("LabelENDERECO")->text(), QStringLiteral("📍 Rua Augusta, 500"));
    // The payment entries follow the order of the store's codes, F D X C, and the first one is
    // selected.
    EXPECT_EQ(Entries(Find<QComboBox>("ComboBoxPagamentos")),
              QStringList({"Faturado", "Dinheiro", "Pix", "Credito (Maquina)"}));
    EXPECT_EQ(Find<QComboBox>("ComboBoxPagamentos")->currentIndex(), 0);
    EXPECT_EQ(Entries(Find<QComboBox>("ComboBoxCategorias")), QStringList({"Moto", "Bike"}));
    EXPECT_EQ(Find<QComboBox>("ComboBoxCategorias")->currentIndex(), 0);
    // The scheduling list has 23 entries, and 5 is the one selected.
    EXPECT_EQ(Find<QComboBox>("ComboBoxAgendar")->count(), 23);
    EXPECT_EQ(Find<QComboBox>("ComboBoxAgendar")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(Entries(Find<QComboBox>("ComboBoxRetorno")), QStringList({"Não", "Sim"}));
    EXPECT_EQ(Find<QComboBox>("ComboBoxRetorno")->currentText(), QStringLiteral("Não"));

    // One estimate for the showing, not one per entry filled in.
    const auto estimates = platform.Estimates();
    // Filling five lists could trigger five estimates; one showing has to give exactly one.
    ASSERT_EQ(estimates.size(), 1u);
    // The order holds only an address and coordinates, so the _desejado neighbourhood, city and
    // state equal the store's. There are no stops, Moto is the first category, and return is off.
    const std::map<std::string, std::string> expected{
        {"endereco_partida", "Avenida Paulista, 1578"},
        {"bairro_partida", "Bela Vista"},
        {"cidade_partida", "São Paulo"},
        {"estado_partida", "SP"},
        {"lat_partida", "-23.561414"},
        {"lng_partida", "-46.655881"},
        {"endereco_desejado", "Rua Augusta, 500"},
        {"bairro_desejado", "Bela Vista"},
        {"cidade_desejado", "São Paulo"},
        {"estado_desejado", "SP"},
        {"lat_desejado", "-23.5534"},
        {"lng_desejado", "-46.6528"},
        {"latlng_paradas", ""},
        {"categoria_nome", "Moto"},
        {"com_retorno", "false"},
    };
    EXPECT_EQ(estimates[0], expected);
    // The showing's estimate is written to the order row, and the label shows "R$ " followed by
    // that stored text unchanged.
    const std::string taxa = Row().TAXAENTREGA;
    EXPECT_FALSE(taxa.empty());
    EXPECT_EQ(Find<QLabel>("Label1")->text(), QStringLiteral("R$ ") + QString::fromStdString(taxa));
}

TEST_F(EntregaDialogTest, CarriesItsFixedTextsAndOneSize) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Solicitar entrega"));
    EXPECT_EQ(dialog.size(), QSize(405, 393));
    // Minimum equal to maximum means the dialog cannot be resized by the user.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    QStringList captions; // the unnamed labels, top to bottom
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->objectName().isEmpty()) {
            captions << label->text();
        }
    }
    EXPECT_EQ(captions,
              QStringList({"Categoria", "Pagamento", "Agendar", "min", "Retorno", "TAXA DE ENTREGA"}));
    EXPECT_EQ(Find<QPushButton>("Button1")->text(), QStringLiteral("Já foi entregue"));
    EXPECT_EQ(Find<QPushButton>("Button4")->text(), QStringLiteral("Solicitar entrega"));
}

// The minutes change at index 5 and the payment change are made together, yet only one estimate
// follows. That shows the minutes change asked for nothing.
TEST_F(EntregaDialogTest, ChoicesAskForANewEstimateExceptTheMinutes) {
    Show();
    Find<QComboBox>("ComboBoxAgendar")->setCurrentIndex(5);
    Find<QComboBox>("ComboBoxPagamentos")->setCurrentIndex(2);
    ASSERT_TRUE(Settled(2));
    Find<QComboBox>("ComboBoxCategorias")->setCurrentIndex(1);
    ASSERT_TRUE(Settled(3));
    Find<QComboBox>("ComboBoxRetorno")->setCurrentText(QStringLiteral("Sim"));
    ASSERT_TRUE(Settled(4));
    // A change asks at once (the call waits in its own loop), so the count is final here.
    Find<QComboBox>("ComboBoxAgendar")->setCurrentIndex(7);
    EXPECT_EQ(RequestsTo(kEstimatePath).size(), 4u);

    // The last estimate carries both the second category and return on.
    const auto last = platform.Estimates().back();
    EXPECT_EQ(last.at("categoria_nome"), "Bike");
    EXPECT_EQ(last.at("com_retorno"), "true");
}

// Closing by the close box emits closed once and leaves the order unmarked (ID_MCH empty).
// Reopening keeps the minutes and return choices but goes back to the first payment and category,
// and the new estimate uses them.
TEST_F(EntregaDialogTest, SecondShowingKeepsMinutesAndReturnAndSelectsTheFirstPaymentAndCategoryAgain) {
    QSignalSpy closed(&dialog, &TFEntrega::closed);
    Show();
    Find<QComboBox>("ComboBoxAgendar")->setCurrentText(QStringLiteral("30"));
    Find<QComboBox>("ComboBoxRetorno")->setCurrentText(QStringLiteral("Sim"));
    ASSERT_TRUE(Settled(2));
    Find<QComboBox>("ComboBoxPagamentos")->setCurrentIndex(3);
    ASSERT_TRUE(Settled(3));
    Find<QComboBox>("ComboBoxCategorias")->setCurrentIndex(1);
    ASSERT_TRUE(Settled(4));
    EXPECT_TRUE(dialog.close()); // the close box
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Row().ID_MCH, "");

    Show(4);
    EXPECT_EQ(Find<QComboBox>("ComboBoxAgendar")->currentText(), QStringLiteral("30"));
    EXPECT_EQ(Find<QComboBox>("ComboBoxRetorno")->currentText(), QStringLiteral("Sim"));
    EXPECT_EQ(Find<QComboBox>("ComboBoxPagamentos")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("ComboBoxCategorias")->currentIndex(), 0);
    EXPECT_EQ(platform.Estimates().back().at("com_retorno"), "true");
    EXPECT_EQ(platform.Estimates().back().at("categoria_nome"), "Moto");
}

// A successful request hides the dialog, emits closed once, and writes ROVEZOR to ID_MCH. The one
// open request carries the choices made.
TEST_F(EntregaDialogTest, RequestSendsTheChoicesAndMarksTheOrder) {
    QSignalSpy closed(&dialog, &TFEntrega::closed);
    Show();
    Find<QComboBox>("ComboBoxRetorno")->setCurrentText(QStringLiteral("Sim"));
    ASSERT_TRUE(Settled(2));
    Find<QComboBox>("ComboBoxPagamentos")->setCurrentText(QStringLiteral("Pix"));
    ASSERT_TRUE(Settled(3));

    EXPECT_EQ(PressAndAnswer("Button4"), QStringLiteral("Entrega solicitada com sucesso!"));

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Row().ID_MCH, "ROVEZOR");
    const auto opened = RequestsTo(kOpenPath);
    ASSERT_EQ(opened.size(), 1u);
    const std::optional<net::JsonValue> document = net::ParseJson(opened[0].body);
    ASSERT_TRUE(document.has_value()) << opened[0].body;
    // The return flag is checked on the raw body, as JSON true, rather than through the parsed
    // document.
    EXPECT_THAT(opened[0].body, HasSubstr(R"("retorno": true)"));
    // Choosing Pix sends its store code X.
    EXPECT_EQ(document->Find("forma_pagamento")->Text(), "X");
    EXPECT_EQ(document->Find("categoria_nome")->Text(), "Moto");
    EXPECT_EQ(document->Find("empresa_id")->Text(), "1207");
    const net::JsonValue& parada = document->Find("paradas")->Items().front();
    // The external id is the same text the order label shows after its emoji. The customer name is
    // sent with its tags unchanged.
    EXPECT_EQ(parada.Find("id_externo")->Text(), "aiqfome 4711");
    EXPECT_EQ(parada.Find("nome_cliente_parada")->Text(), "Maria <b>Souza</b>");
}

TEST_F(EntregaDialogTest, RefusedRequestKeepsTheDialogOpenAndASecondTryMarksTheOrderOnce) {
    Show();
    // The refusal is a normal answer whose body lists errors. Since the second press below
    // succeeds, the scripted answer serves only the first open request.
    platform.Script("POST", kOpenPath,
                    sim::Answer().WithBody(R"({"response":{"erros":["Sem entregadores na região"]}})"));

    // A refusal shows "Erro: " followed by the platform's error text. The dialog stays open and
    // the order stays unmarked, so the same dialog can try again.
    const QString refusal = PressAndAnswer("Button4");
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Erro: "))) << refusal.toStdString();
    EXPECT_THAT(refusal.toStdString(), HasSubstr("Sem entregadores na região"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Row().ID_MCH, "");

    EXPECT_EQ(PressAndAnswer("Button4"), QStringLiteral("Entrega solicitada com sucesso!"));
    EXPECT_EQ(Row().ID_MCH, "ROVEZOR");
    EXPECT_EQ(RequestsTo(kOpenPath).size(), 2u);
    // Two open requests were sent but only one delivery exists on the simulator, and the order is
    // marked once.
    EXPECT_EQ(platform.Deliveries().size(), 1u);
}

// Once the order has been reserved in the database, each press gives the already-requested message
// without a call, and the dialog stays open. The same happens after reopening. The row then reads
// ERRO ROVEZOR from the reservation, and the dialog does not change it.
TEST_F(EntregaDialogTest, AnOrderWhoseRequestIsOnItsWayIsNotRequestedAgain) {
    Show();
    // The pass took it while the dialog was open.
    ASSERT_TRUE(store::ReservaPedido(db, {orderId, "", std::nullopt, false, {}}));
    for (int press = 0; press < 2; ++press) {
        EXPECT_EQ(PressAndAnswer("Button4").toStdString(), courier::kAlreadyRequestedMessage);
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.close();
    // Opened from the card while the pass's request is on its way: the card read "ERRO ROVEZOR".
    Show(1);
    EXPECT_EQ(PressAndAnswer("Button4").toStdString(), courier::kAlreadyRequestedMessage);
    EXPECT_TRUE(RequestsTo(kOpenPath).empty());
    EXPECT_EQ(Row().ID_MCH, "ERRO ROVEZOR");
}

// A request that got no answer may have been accepted: the next press asks first, No by default,
// and only Yes sends, once.
TEST_F(EntregaDialogTest, ARequestLeftWithoutAnAnswerIsAskedAgainOnlyAfterYes) {
    // A 502 answer counts as no answer. The message is "Erro: ", then the body, then a line saying
    // the platform may have accepted the request. The row is set to ERRO ROVEZOR rather than left
    // empty.
    Show();
    platform.Script("POST", kOpenPath, sim::Answer().WithStatus(502).WithBody("Bad gateway"));
    const QString unanswered = PressAndAnswer("Button4");
    EXPECT_EQ(unanswered, QStringLiteral("Erro: Bad gateway\n") +
                              QString::fromUtf8(courier::kMayHaveBeenAcceptedLine.data()));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Row().ID_MCH, "ERRO ROVEZOR") << "the platform may have opened it: never pending again";

    // The next press asks first, with No as the default button. Answering No sends nothing and
    // keeps the dialog open.
    const test::SeenBox no = Ask("Button4", QMessageBox::No);
    EXPECT_EQ(no.text.toStdString(), courier::kAskAfterUnanswered);
    EXPECT_EQ(no.defaultButton, QMessageBox::No);
    EXPECT_EQ(RequestsTo(kOpenPath).size(), 1u);
    EXPECT_TRUE(dialog.isVisible());

    // The operator looked at the platform and asks again.
    std::unique_ptr<ModalAnswerer> success;
    // Only Yes sends the second open request. Its success box is answered by the answerer Ask
    // stored in success.
    EXPECT_EQ(Ask("Button4", QMessageBox::Yes, &success).text.toStdString(), courier::kAskAfterUnanswered);
    ASSERT_TRUE(success && QTest::qWaitFor([&] { return success->Seen().has_value(); }, 10'000));
    EXPECT_EQ(success->Seen()->text, QStringLiteral("Entrega solicitada com sucesso!"));
    EXPECT_EQ(Row().ID_MCH, "ROVEZOR");
    EXPECT_EQ(RequestsTo(kOpenPath).size(), 2u);
}

// A second courier for a requested order only on purpose: one question, No by default.
TEST_F(EntregaDialogTest, ARequestedOrderGetsASecondCourierOnlyAfterYes) {
    // An order already marked as requested gets the same ask-first flow, with a different
    // question. No sends nothing; Yes sends exactly one request.
    store::MarcaRovezor(db, orderId);
    Show();
    const test::SeenBox no = Ask("Button4", QMessageBox::No);
    EXPECT_EQ(no.text.toStdString(), courier::kAskAfterRequested);
    EXPECT_EQ(no.defaultButton, QMessageBox::No);
    EXPECT_TRUE(RequestsTo(kOpenPath).empty());

    std::unique_ptr<ModalAnswerer> success;
    Ask("Button4", QMessageBox::Yes, &success);
    ASSERT_TRUE(success && QTest::qWaitFor([&] { return success->Seen().has_value(); }, 10'000));
    EXPECT_EQ(success->Seen()->text, QStringLiteral("Entrega solicitada com sucesso!"));
    EXPECT_EQ(RequestsTo(kOpenPath).size(), 1u);
    EXPECT_EQ(Row().ID_MCH, "ROVEZOR");
}

// Accepted is accepted: the mark cannot be written (here refused by a trigger), yet the operator
// sees the success, and the next pass writes the mark.
TEST_F(EntregaDialogTest, AnAcceptanceWhoseMarkCannotBeWrittenShowsTheSuccess) {
    // The dialog is attached again with a shared PendingMarks and a local endpoint that has no
    // timeouts set, hiding the fixture's endpoint. The trigger refuses only the ROVEZOR value, so
    // other writes to ID_MCH still go through.
    const auto marks = std::make_shared<courier::PendingMarks>();
    dispatch::Endpoint endpoint;
    endpoint.baseUrl = platform.BaseUrl();
    endpoint.caFile = sim::TestCaFile().string();
    dialog.Attach(db, build::kDispatchApiKey, endpoint, marks);
    db.Execute("CREATE TRIGGER no_mark BEFORE UPDATE OF ID_MCH ON PEDIDOS WHEN NEW.ID_MCH = 'ROVEZOR' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QSignalSpy told(&dialog, &TFEntrega::historyFailed);
    Show();
    // The platform accepted, so the success box shows and the dialog closes even though the mark
    // failed. The mark waits in marks, the row keeps ERRO ROVEZOR, and historyFailed carries the
    // database's error text.
    EXPECT_EQ(PressAndAnswer("Button4"), QStringLiteral("Entrega solicitada com sucesso!"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(marks->Holds(orderId));
    EXPECT_EQ(Row().ID_MCH, "ERRO ROVEZOR");
    ASSERT_EQ(told.count(), 1);
    EXPECT_THAT(told.at(0).at(0).toString().toStdString(), HasSubstr("refused"));

    db.Execute("DROP TRIGGER no_mark");
    // Once the trigger is gone, Write stores the pending mark and returns an empty string, without
    // any new platform call.
    EXPECT_EQ(marks->Write(db), "");
    EXPECT_EQ(Row().ID_MCH, "ROVEZOR");
    EXPECT_EQ(RequestsTo(kOpenPath).size(), 1u);
}

TEST_F(EntregaDialogTest, StoreWithoutKnownPaymentsStillEstimatesButRequestsNothing) {
    store::Empresa semCodigo = DemoStore();
    // Neither code is a known payment code, so the payment list stays empty. The showing still
    // settles, so the estimate does not depend on a payment.
    semCodigo.TIPOSPAGAMENTOS = "[Z] [7] ";
    store::SubstituiEmpresa(db, semCodigo);
    Show();
    EXPECT_EQ(Find<QComboBox>("ComboBoxPagamentos")->count(), 0);
    EXPECT_EQ(Find<QComboBox>("ComboBoxPagamentos")->currentText(), QString());

    // Pressing with no payment selected gives the not-specified message and sends nothing.
    EXPECT_EQ(PressAndAnswer("Button4").toStdString(), courier::kPaymentNotSpecifiedMessage);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(RequestsTo(kOpenPath).empty());
    EXPECT_EQ(Row().ID_MCH, "");
}

// "R$0,00" would read as a free delivery, and a fee left from an earlier opening may be another
// order's: a failed estimate shows that this order's fee is not known, unless it is on show.
TEST_F(EntregaDialogTest, FailedEstimateShowsTheAnswerAndNeverAFeeThatIsNotThisOrders) {
    // A second order, so the test can check that a fee from one opening is never shown for another
    // order.
    const long long other = InsertOrder("4712", "Rua Frei Caneca, 77");
    // Called before each failing call, because the scripted answer does not outlast the call it
    // answers.
    const auto failEstimates = [&] {
        platform.Script(
            "GET", kEstimatePath,
            sim::Answer().WithStatus(422).WithBody(R"({"errors":[{"message":"Endereço não atendido"}]})"));
    };
    // Opens `id` with a failing estimate; answers the message shown.
    const auto openFailing = [&](long long id, std::size_t estimatesBefore) {
        failEstimates();
        ModalAnswerer answerer(QMessageBox::Ok);
        dialog.Fill(store::PedidoPorId(db, id).value(), QStringLiteral("🕗 22/05/2024 14:30:00"));
        dialog.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.Seen().has_value(); }, 10'000));
        EXPECT_TRUE(Settled(estimatesBefore + 1));
        return answerer.Seen() ? answerer.Seen()->text : QString();
    };
    // Shown in place of a fee whenever this order's fee is not known.
    const QString noFee = QStringLiteral("—");

    EXPECT_THAT(openFailing(orderId, 0).toStdString(), HasSubstr("Endereço não atendido"));
    EXPECT_EQ(Find<QLabel>("Label1")->text(), noFee) << "first opening";
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();

    Show(1); // this order's fee now shows
    const QString fee = Find<QLabel>("Label1")->text();
    EXPECT_EQ(fee, QStringLiteral("R$ ") + QString::fromStdString(Row().TAXAENTREGA));
    // With this order's fee already on show, a failed re-estimate after a category change leaves
    // that fee on the label.
    failEstimates();
    ModalAnswerer answerer(QMessageBox::Ok);
    Find<QComboBox>("ComboBoxCategorias")->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.Seen().has_value(); }, 10'000));
    ASSERT_TRUE(Settled(3));
    EXPECT_EQ(Find<QLabel>("Label1")->text(), fee) << "the same order's fee stays";
    dialog.close();

    // Counts so far: 1 failed, 1 from Show(1), 1 failed re-estimate. So another order's failing
    // opening brings the total to 4, and the next one to 5.
    openFailing(other, 3);
    EXPECT_EQ(Find<QLabel>("Label1")->text(), noFee) << "another order";
    dialog.close();
    // The row still holds the earlier fee, yet after a failed estimate on a new opening the label
    // shows the dash.
    openFailing(orderId, 4);
    EXPECT_EQ(Find<QLabel>("Label1")->text(), noFee) << "back to the first order, whose fee is gone";
}

TEST_F(EntregaDialogTest, HelperConnectionThatCannotOpenFailsWithTheGenericText) {
    Show();
    // The window's connection stays open; a new one finds no file.
    std::filesystem::rename(folder / "BANCO.db", folder / "BANCO.fora");
    ModalAnswerer answerer(QMessageBox::Ok);
    Find<QComboBox>("ComboBoxCategorias")->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.Seen().has_value(); }, 10'000));
    std::filesystem::rename(folder / "BANCO.fora", folder / "BANCO.db");
    const std::string shown = answerer.Seen()->text.toStdString();
    // The shown text starts with the generic failure prefix and includes SQLite's own error.
    EXPECT_TRUE(shown.starts_with(net::GenericFailure(""))) << shown;
    EXPECT_THAT(shown, HasSubstr("unable to open database file"));
    EXPECT_EQ(RequestsTo(kEstimatePath).size(), 1u);
}

// Disabled during each platform call, the controls lose the focus; it comes back where it was.
TEST_F(EntregaDialogTest, FocusReturnsToItsControlAfterEveryPlatformCall) {
    Show();
    // After the showing's estimate, focus lands on the scheduling list.
    EXPECT_EQ(dialog.focusWidget(), Find<QWidget>("ComboBoxAgendar")) << "after the first estimate";

    auto* categorias = Find<QComboBox>("ComboBoxCategorias");
    categorias->setFocus();
    // A key press, not setCurrentIndex, so the change comes from the user while the list has
    // focus. Focus must come back to the same list once the estimate is done.
    QTest::keyClick(categorias, Qt::Key_Down); // the operator's choice asks for an estimate
    ASSERT_TRUE(Settled(2));
    EXPECT_EQ(dialog.focusWidget(), categorias) << "after an estimate asked for by a list";

    platform.Script("POST", kOpenPath,
                    sim::Answer().WithBody(R"({"response":{"erros":["Sem entregadores na região"]}})"));
    PressAndAnswer("Button4");
    EXPECT_TRUE(dialog.isVisible());
    // After a refused request, focus goes back to the scheduling list, not to the button that was
    // pressed.
    EXPECT_EQ(dialog.focusWidget(), Find<QWidget>("ComboBoxAgendar")) << "after a refused request";
}

// Restoring a minimised dialog sends it a show event of the window system's: the choices stay and
// no new estimate is asked for.
TEST_F(EntregaDialogTest, RestoredFromMinimisedIsNotANewShowing) {
    Show();
    Find<QComboBox>("ComboBoxPagamentos")->setCurrentIndex(2);
    ASSERT_TRUE(Settled(2));
    // The window is minimised and restored. The 300 ms wait gives any estimate the restore would
    // cause time to appear; the count stays 2 and the payment choice is kept.
    dialog.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    dialog.setWindowState(Qt::WindowNoState);
    QTest::qWait(300);
    EXPECT_EQ(RequestsTo(kEstimatePath).size(), 2u);
    EXPECT_EQ(Find<QComboBox>("ComboBoxPagamentos")->currentIndex(), 2);
}

TEST_F(EntregaDialogTest, ControlsWaitAndTheDialogStaysOpenWhileThePlatformAnswers) {
    // The 600 ms delay keeps the call open long enough for the 20 ms timer to look in at least
    // once while the dialog waits.
    platform.Script("GET", kEstimatePath,
                    sim::Answer().WithDelay(600ms).WithBody(
                        R"({"response":{"estimativa_valor":12.34,"desejado":{"lat":"1","lng":"2"}}})"));
    // The wait runs its own event loop, so the look is taken from a timer inside it.
    struct Seen {
        // The defaults fail all three checks if the timer never sees a wait.
        bool waited = false, allDisabled = false, closed = true;
    } seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Acts only once, on the first tick where the dialog is visible with Button4 disabled,
        // which means a call is in progress.
        if (seen.waited || !dialog.isVisible() || Find<QPushButton>("Button4")->isEnabled()) {
            return;
        }
        seen.waited = true;
        seen.allDisabled = true;
        for (const char* name : {"Button1", "ComboBoxCategorias", "ComboBoxPagamentos", "ComboBoxRetorno"}) {
            seen.allDisabled = seen.allDisabled && !Find<QWidget>(name)->isEnabled();
        }
        // Both close and reject are tried during the wait; the dialog must stay visible through
        // both.
        dialog.close();
        dialog.reject(); // the Escape key
        seen.closed = !dialog.isVisible();
    });
    look.start(20);
    Show();
    EXPECT_TRUE(seen.waited);
    EXPECT_TRUE(seen.allDisabled);
    EXPECT_FALSE(seen.closed);
    EXPECT_TRUE(dialog.isVisible());
    // The scripted estimativa_valor 12.34 is shown after "R$ " with its dot as written.
    EXPECT_EQ(Find<QLabel>("Label1")->text(), QStringLiteral("R$ 12.34"));
}

TEST_F(EntregaDialogTest, AlreadyDeliveredMarksARequestedOrderWithoutCallingThePlatform) {
    // Button1 marks the already-requested order as JA ENTREGUE and closes the dialog once, without
    // any open request.
    store::MarcaRovezor(db, orderId);
    QSignalSpy closed(&dialog, &TFEntrega::closed);
    bool pressed = false;
    // OpenFor blocks until the dialog closes, so the press comes from inside its loop.
    QTimer press;
    // Presses Button1 only after the showing's single estimate has settled, then stops the timer
    // so it presses once.
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (dialog.isVisible() && Find<QPushButton>("Button4")->isEnabled() &&
            RequestsTo(kEstimatePath).size() == 1) {
            press.stop();
            pressed = true;
            Find<QPushButton>("Button1")->click();
        }
    });
    press.start(20);
    QTimer::singleShot(10s, &dialog, &QDialog::reject); // a stuck dialog fails instead of hanging

    dialog.OpenFor(Row(), QStringLiteral("🕗 22/05/2024 14:30:00"));

    EXPECT_TRUE(pressed);
    EXPECT_EQ(Row().ID_MCH, "JA ENTREGUE");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(RequestsTo(kOpenPath).empty());
}

// The dialog opens as specified, centred on the screen the main window is on; its small switch between the
// buttons shows the order's history under them, the dialog growing by the list and staying centred, every
// control where it was; off again, and at the next showing, it is the specified dialog again.
TEST_F(EntregaDialogTest, TheHistoryShowsOnDemandAndTheDialogStaysCentredOnTheScreen) {
    // An owner window is placed at a fixed spot, so the check that the dialog centres on the
    // owner's screen is not passed just by a default placement.
    QWidget owner;
    owner.setGeometry(130, 70, 886, 565);
    owner.show();
    TFEntrega own(&owner);
    own.Attach(db, build::kDispatchApiKey, endpoint);
    const auto find = [&](const char* name) { return own.findChild<QWidget*>(QString::fromLatin1(name)); };
    const char* kControls[] = {"Panel1",
                               "ComboBoxCategorias",
                               "ComboBoxPagamentos",
                               "ComboBoxAgendar",
                               "ComboBoxRetorno",
                               "Label1",
                               "Button1",
                               "Button4"};
    // Writes one history event for the order. An empty string means it was stored.
    ASSERT_EQ(store::AnotaEvento(db, {"4711", store::kEventoImportado, "Maria <b>Souza</b>"}), "");
    // True when the dialog's frame centre is within 1 pixel of the centre of the available area of
    // the screen the owner is on.
    const auto centred = [&] {
        const QPoint gap = own.frameGeometry().center() - owner.screen()->availableGeometry().center();
        return std::abs(gap.x()) <= 1 && std::abs(gap.y()) <= 1;
    };
    own.Fill(Row(), QStringLiteral("🕗 22/05/2024 14:30:00"));
    own.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RequestsTo(kEstimatePath).size() == 1 && find("Button4")->isEnabled(); }, 10'000));

    EXPECT_EQ(own.size(), QSize(405, 393));
    EXPECT_TRUE(centred()) << own.frameGeometry().center().x() << "," << own.frameGeometry().center().y();
    auto* list = own.findChild<QTreeWidget*>(QStringLiteral("ListaHistorico"));
    auto* toggle = own.findChild<QToolButton*>(QStringLiteral("BotaoHistorico"));
    ASSERT_TRUE(list && toggle);
    EXPECT_FALSE(list->isVisible());
    // The switch sits in the room between the two buttons, on their row.
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_GT(toggle->geometry().left(), find("Button1")->geometry().right());
    EXPECT_LT(toggle->geometry().right(), find("Button4")->geometry().left());
    EXPECT_GE(toggle->geometry().top(), find("Button1")->geometry().top());
    EXPECT_LE(toggle->geometry().bottom(), find("Button1")->geometry().bottom());
    // Records where the main controls sit before the history opens, to compare them with their
    // positions afterwards.
    std::vector<QRect> placed;
    for (const char* name : kControls) {
        placed.push_back(find(name)->geometry());
    }

    // The history shows the stored event first, then the fee estimated at the showing with its
    // category. Entries cannot be edited. The dialog grows only in height, stays centred, and
    // keeps every control where it was, with the list below the buttons.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Importado"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Maria <b>Souza</b>"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Taxa estimada"));
    EXPECT_EQ(list->topLevelItem(1)->text(2),
              QString::fromStdString(store::TaxaEmReais(Row().TAXAENTREGA)) + QStringLiteral(" (Moto)"));
    EXPECT_TRUE(list->topLevelItem(1)->text(2).startsWith(QStringLiteral("R$ ")));
    EXPECT_EQ(list->topLevelItem(1)->flags() & Qt::ItemIsEditable, Qt::ItemFlags{});
    EXPECT_EQ(own.width(), 405);
    EXPECT_GT(own.height(), 393);
    EXPECT_TRUE(centred());
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        EXPECT_EQ(find(kControls[i])->geometry(), placed[i]) << kControls[i];
    }
    EXPECT_GT(list->geometry().top(), find("Button1")->geometry().bottom());

    // Switching the history off gives back the fixed size, still centred.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(own.size(), QSize(405, 393));
    EXPECT_TRUE(centred());

    // Open with the history, closed, shown again: the specified dialog.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Closing with the history open and showing again unchecks the switch and restores the fixed
    // size. The second showing brings the estimate count to 2.
    own.reject();
    own.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RequestsTo(kEstimatePath).size() == 2 && find("Button4")->isEnabled(); }, 10'000));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(own.size(), QSize(405, 393));
    EXPECT_TRUE(centred());
    own.reject();
}

TEST_F(EntregaDialogTest, AHistoryThatCannotBeWrittenIsToldAndChangesNothingElse) {
    // The trigger makes every history write fail. The fee is still shown, and historyFailed gives
    // the error text after "Histórico não gravado: ".
    db.Execute("CREATE TRIGGER no_history BEFORE INSERT ON HISTORICO "
               "BEGIN SELECT RAISE(ABORT, 'history refused'); END");
    QSignalSpy told(&dialog, &TFEntrega::historyFailed);
    Show();
    EXPECT_EQ(Find<QLabel>("Label1")->text(),
              QStringLiteral("R$ ") + QString::fromStdString(Row().TAXAENTREGA));
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).toString(), QStringLiteral("Histórico não gravado: history refused"));

    // The request still succeeds and marks the order. Its history write fails as well, which makes
    // the second signal.
    EXPECT_EQ(PressAndAnswer("Button4"), QStringLiteral("Entrega solicitada com sucesso!"));
    EXPECT_EQ(Row().ID_MCH, "ROVEZOR");
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(dialog.size(), QSize(405, 393)); // no history to show
}

} // namespace
} // namespace brisko::ui
