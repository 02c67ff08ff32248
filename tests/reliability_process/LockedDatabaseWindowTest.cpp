// The database file held by another process while the signed-in window runs: the window thread
// keeps answering, the status bar says what is wrong, and the order that came during the lock is
// imported once the file is free again. A settings change and a manual mark under the lock wait for
// it as every other connection does, the window answering meanwhile: a lock that goes in time lets
// them through, one that stays fails them with the engine's words and the stored value back.
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "OrderCardGrid.h"
#include "StallMeter.h"
#include "Store.h"
#include "TestDatabase.h"
#include "WriteLockHolder.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <iostream>

namespace brisko::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLogin = "loja-trava";
constexpr const char* kSenha = "senha-trava";

class LockedDatabaseWindowTest : public MainWindowTest {};

TEST_F(LockedDatabaseWindowTest, WindowKeepsAnsweringShowsTheLockAndImportsAfterwards) {
    marketplace.AddAccount(kLogin, kSenha);
    StoreAccount(kLogin, kSenha);
    Open();
    SignIn();
    auto* countdown = Main<QLabel>("StatusBar1Panel0");
    auto* status = Main<QLabel>("StatusBar1Panel1");
    // Lock just before a pass, so that the pass meets the lock.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return countdown->text() == QStringLiteral("Proxima Verificação em 3 segundos"); }, 40'000));

    StallMeter meter;
    QElapsedTimer held;
    held.start();
    {
        WriteLockHolder lock(dbFile);
        marketplace.AddOrder(kLogin, sim::MarketplaceSimulator::SampleOrder("5500321", 5min));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return status->text().contains(QStringLiteral("locked")); }, 30'000))
            << "status: " << status->text().toStdString();
        // The lock stays its whole 30 s, the window's events running meanwhile.
        QTest::qWait(static_cast<int>(std::max<qint64>(0, 30000 - held.elapsed())));
        std::cout << "status during the lock: " << status->text().toStdString() << "\n";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("PEDIDOS") == 1; }, 60'000)) << "the order was lost";
    std::cout << "worst lateness of the window thread's 1 ms timer: " << meter.WorstMs() << " ms\n";
    // Not a speed figure: a window stuck behind the lock would miss its timer for seconds.
    EXPECT_LT(meter.WorstMs(), 2000);
}

TEST_F(LockedDatabaseWindowTest, SettingsAndAManualMarkUnderTheLockFailWithoutFreezingTheWindow) {
    StoreAccount("", "");
    const long long id = InsertOrderAt(Db(), {"5500777", std::nullopt}, "-5 minutes");
    Db().Prepare("UPDATE PEDIDOS SET ENDERECO = 'Rua Augusta, 500', LATITUDE = '-23.5534', "
                 "LONGITUDE = '-46.6528' WHERE ID = :ID")
        .Bind(":ID", id)
        .Step();
    Open();
    SignIn();
    // The dialog as a card opens it, shown without a loop of its own; its estimate settles first.
    ui::TFEntrega* entrega = DeliveryDialog();
    ASSERT_NE(entrega, nullptr);
    entrega->Fill(*store::PedidoPorId(Db(), id), ui::OrderCardGrid::DateLine("2026-01-01 10:00:00"));
    entrega->show();
    auto* delivered = entrega->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !store::PedidoPorId(Db(), id)->TAXAENTREGA.empty() && delivered->isEnabled(); },
        10'000));

    auto* minutes = Main<QLineEdit>("ComboBoxAgendar");
    const auto storedMinutes = [&] {
        return store::LeConfiguracao(Db()).value_or(store::Configuracao{}).TEMPOAGENDAMENTO;
    };
    StallMeter meter;
    {
        // A lock shorter than the wait: the save waits, the box disabled, and goes through.
        WriteLockHolder lock(dbFile);
        lock.ReleaseAfter(1500ms);
        bool disabledMeanwhile = false;
        QTimer::singleShot(700, [&] { disabledMeanwhile = !minutes->isEnabled(); });
        minutes->setText(QStringLiteral("45")); // as if typed: saved at once
        EXPECT_TRUE(disabledMeanwhile);
        EXPECT_EQ(storedMinutes(), "45");
        EXPECT_EQ(minutes->text(), QStringLiteral("45"));
        EXPECT_TRUE(minutes->isEnabled());
    }
    std::cout << "settings save under a 1.5 s lock: worst lateness " << meter.WorstMs() << " ms\n";
    WriteLockHolder lock(dbFile);
    {
        // A lock longer than the wait: the save fails, and the box shows the stored value again.
        ModalAnswerer answerer(QMessageBox::Ok);
        minutes->setText(QStringLiteral("50"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.Seen().has_value(); }, 20'000))
            << "the settings save never failed";
        EXPECT_TRUE(answerer.Seen()->text.contains(QStringLiteral("locked")))
            << answerer.Seen()->text.toStdString();
        EXPECT_EQ(storedMinutes(), "45");
        EXPECT_EQ(minutes->text(), QStringLiteral("45"));
        EXPECT_TRUE(minutes->isEnabled());
    }
    std::cout << "settings save under the lock: worst lateness " << meter.WorstMs() << " ms\n";
    EXPECT_LT(meter.WorstMs(), 2000);
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        delivered->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.Seen().has_value(); }, 20'000))
            << "the mark never failed";
        EXPECT_TRUE(answerer.Seen()->text.contains(QStringLiteral("locked")))
            << answerer.Seen()->text.toStdString();
    }
    EXPECT_TRUE(entrega->isVisible()) << "the dialog closed as if the order were marked";
    std::cout << "manual mark under the lock: worst lateness " << meter.WorstMs() << " ms\n";
    // Not a speed figure: the window's own connection would have waited the 5 s busy time-out.
    EXPECT_LT(meter.WorstMs(), 2000);

    lock.Release();
    delivered->click();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return store::PedidoPorId(Db(), id)->ID_MCH == "JA ENTREGUE"; }, 10'000));
    EXPECT_FALSE(entrega->isVisible());
}

} // namespace
} // namespace brisko::test
