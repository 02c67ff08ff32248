// Sets up the window's alert states and saves their pictures in the folder named by the first
// argument: the line telling failed automatic requests, the preferences of the alerts, a card held
// because its fee could not be known, and the delivery dialog without and with its history.
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" alert_pictures docs/images
#include "MainWindowFixture.h"

#include "DarkStyle.h"
#include "OrderCardDelegate.h"
#include "Store.h"
#include "TestDatabase.h"
#include "TestSession.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brisko::test {
namespace {

QString pictureFolder;

class AlertPictures : public MainWindowTest {
protected:
    void Save(QWidget* widget, const char* name) {
        ASSERT_TRUE(widget->grab().save(pictureFolder + QLatin1Char('/') + QString::fromLatin1(name)));
    }
};

// A platform refusing three orders in one pass: one alert on the line, naming how many.
TEST_F(AlertPictures, FailedRequestLine) {
    StoreAccount("", "");
    for (const char* id : {"5150", "5151", "5152"}) {
        InsertOrderAt(Db(), {id, std::nullopt}, "-10 minutes");
    }
    for (int i = 0; i < 3; ++i) {
        dispatch.Script(
            "POST", "/api/integracao/abrirEntrega",
            sim::Answer().WithBody(R"({"response":{"erros":["Endereço fora da área de entrega"]}})"));
    }
    Open();
    SignIn();
    auto* box = Main<QCheckBox>("CheckBoxRebimentoAutomatico");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    form->PassoImediato();
    auto* line = Main<QLabel>("LabelAlerta");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return line->isVisible() && line->toolTip().startsWith(QStringLiteral("3 solicitações")); },
        15'000))
        << line->toolTip().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("Label6PEDIDOS").startsWith(QLatin1Char('3')); }, 5'000));
    form->AtualizaListaImediata(); // the cards show the failed requests' picture
    QTest::qWait(300);
    Save(form.get(), "alert-banner-failed-request.png");
}

// The fee ceiling on and the platform not answering the estimate: the card says the fee is unknown.
TEST_F(AlertPictures, HeldCardWithAnUnknownFee) {
    StoreAccount("", "");
    InsertOrderAt(Db(), {"7101", std::nullopt}, "-6 minutes");
    ASSERT_TRUE(store::GravaTetoTaxa(Db(), "15,00"));
    store::RetemPedido(Db(), "7101", "", 1500, "Sem Conexão - Verifique sua Internet! ,Read timed out");
    Open();
    SignIn();
    auto* box = Main<QCheckBox>("CheckBoxRebimentoAutomatico");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    auto* line = Main<QLabel>("LabelAlerta");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return line->isVisible() && line->toolTip().contains("7101"); }, 15'000));
    QTest::qWait(300);
    Save(form.get(), "held-card-unknown-fee.png");
}

// The delivery dialog as specified, then with its history shown on demand.
TEST_F(AlertPictures, DeliveryDialogWithoutAndWithItsHistory) {
    StoreAccount("", "");
    InsertOrderAt(Db(), {"7102", std::nullopt}, "-8 minutes");
    Db().Execute("UPDATE PEDIDOS SET CLIENTE = 'Dona Conceição', ENDERECO = 'Rua das Flores, 10 - Centro', "
                 "LATITUDE = '-23.55', LONGITUDE = '-46.63' WHERE IDPEDIDO = '7102'");
    for (const char* evento : {"Importado", "Solicitação automática enviada", "Sem resposta da plataforma"}) {
        ASSERT_EQ(store::AnotaEvento(Db(), {"7102", evento}), "");
    }
    Open();
    SignIn();
    auto* grid = Main<QAbstractItemView>("DBCtrlGrid1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isVisible() && grid->model()->rowCount() == 1; }, 10'000));
    // The card's button opens the dialog modally: pictured once its estimate is in, then again with
    // the history switched on.
    int step = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* entrega = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* button = entrega != nullptr ? entrega->findChild<QWidget*>(QStringLiteral("Button4")) : nullptr;
        if (button == nullptr || !button->isEnabled()) {
            return;
        }
        if (step == 0) {
            Save(entrega, "delivery-dialog.png");
            entrega->findChild<QToolButton*>(QStringLiteral("BotaoHistorico"))->click();
            step = 1;
        } else if (step == 1) {
            Save(entrega, "delivery-dialog-history.png");
            entrega->reject();
            step = 2;
        }
    });
    poll.start(300);
    const QRect card = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      ui::OrderCardDelegate::CourierButtonRect(card).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return step == 2; }, 30'000));
}

TEST_F(AlertPictures, Preferences) {
    StoreAccount("", "");
    Open();
    SignIn();
    QTest::mouseClick(Main<QToolButton>("ButtonPreferencias"), Qt::LeftButton);
    auto* dialog = form->findChild<QDialog*>(QStringLiteral("FPreferencias"));
    ASSERT_TRUE(dialog && dialog->isVisible());
    auto* som = dialog->findChild<QCheckBox*>(QStringLiteral("CheckBoxSom"));
    QTest::mouseClick(som, Qt::LeftButton, {}, QPoint(5, som->height() / 2));
    QTest::qWait(300);
    Save(dialog, "preferences.png");
    Save(form.get(), "preferences-button.png");
}

} // namespace
} // namespace brisko::test

int main(int argc, char** argv) {
    QTemporaryDir session;
    brisko::test::UseSessionFolder(session);
    QApplication app(argc, argv);
    brisko::ui::ApplyDarkStyle(app);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        return 2;
    }
    brisko::test::pictureFolder = QString::fromLocal8Bit(argv[1]);
    return RUN_ALL_TESTS();
}
