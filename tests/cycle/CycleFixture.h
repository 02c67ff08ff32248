/*
 * Builds the shared fixture for the cycle tests. Each test gets a freshly made database file in
 * its own temporary folder, and both simulators are started over HTTPS with the test CA and
 * five-second timeouts. The store is signed in through a real LoginEmpresa call, after which the
 * platform's request log is cleared. WindowRecorder stands in for the window: its outlets append
 * "kind:text" events under one mutex and answer reads of the panel and of the scheduling inputs,
 * so tests inspect them after a pass. Helpers add accounts and pending orders, run one automatic
 * scheduling, and read back order marks, requests by path and delivered order ids.
 */
#pragma once
// A fresh database file with the demo store signed in, both simulators on 127.0.0.1 over HTTPS,
// and window outlets that record what a pass does to the window, from whichever thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AgendamentoAutomatico.h"
#include "BuildConstants.h"
#include "DispatchSimulator.h"
#include "IntegrationPass.h"
#include "MarketplaceSimulator.h"
#include "Store.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "URovezor.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace brisko::test {

// Credentials registered in the marketplace simulator during SetUp; tests hand the same pair to
// AddAccount so the stored account matches the simulator's.
inline constexpr const char* kMarketLogin = "loja";
inline constexpr const char* kMarketPassword = "segredo";
// Path of the platform's open-delivery call; tests script answers for it and filter recorded
// requests by it.
inline constexpr const char* kOpenPath = "/api/integracao/abrirEntrega";

// The window as a pass sees it. Events are kept in order as "kind:text".
class WindowRecorder {
public:
    // The choices of a store that may schedule: signed in, ticked, a payment and category it accepts.
    WindowRecorder() {
        inputs.signedIn = true;
        inputs.automatic = true;
        inputs.paymentName = "Dinheiro";
        inputs.categoryName = "Moto";
        inputs.returnText = "Não";
        // Read by the scheduling as the pickup offset; SchedulingTest checks sent times against
        // PickupTime(now, 120) and puts non-numeric text here to get EConvertError.
        inputs.minutesText = "120";
    }

    cycle::PassOutlets Outlets() {
        cycle::PassOutlets o;
        // Returns the panel under the lock, so a pass on another thread sees the latest text set
        // by either status or SetPanel.
        o.readStatus = [this] {
            const std::lock_guard lock(mutex_);
            return panel_;
        };
        // Record takes the same non-recursive mutex itself, so the event is recorded before the
        // guard for panel_ is taken; holding one guard across both would deadlock.
        o.status = [this](const std::string& text) {
            Record("status", text);
            const std::lock_guard lock(mutex_);
            panel_ = text;
        };
        o.showWarning = [this](const std::string& text) { Record("warning", text); };
        o.hideWarning = [this] { Record("hideWarning", ""); };
        o.bringAccountDialog = [this] { Record("accountDialog", ""); };
        // Records the call, then returns a copy of inputs taken under the lock, so the pass works
        // from the choices the test set beforehand.
        o.snapshot = [this] {
            Record("snapshot", "");
            const std::lock_guard lock(mutex_);
            return inputs;
        };
        o.message = [this](const std::string& text) { Record("message", text); };
        o.handBack = [this] { Record("handBack", ""); };
        o.writeFailed = [this](const std::string& text) { Record("writeFailed", text); };
        return o;
    }

    courier::SchedulingOutlets SchedulingOutlets() {
        const cycle::PassOutlets o = Outlets();
        // Reuses the recording lambdas for status, message and writeFailed and leaves the third
        // member value-initialized, so scheduling through this path records only those three
        // kinds.
        return {o.status, o.message, {}, o.writeFailed};
    }

    void SetPanel(std::string text) {
        const std::lock_guard lock(mutex_);
        panel_ = std::move(text);
    }

    // Returns a copy taken under the lock, so callers can iterate while a pass keeps appending.
    std::vector<std::string> Events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    // The texts of one kind of event, in order.
    std::vector<std::string> Texts(const std::string& kind) const {
        std::vector<std::string> texts;
        for (const std::string& event : Events()) {
            // Matching the prefix with its colon keeps kind "status" from catching "statusX:...";
            // compare clamps the length on shorter events, which then just fail to match.
            if (event.compare(0, kind.size() + 1, kind + ":") == 0) {
                texts.push_back(event.substr(kind.size() + 1));
            }
        }
        return texts;
    }
    std::size_t Count(const std::string& kind) const { return Texts(kind).size(); }

    courier::SchedulingInputs inputs; // what the snapshot answers; set before the pass

private:
    void Record(const std::string& kind, const std::string& text) {
        const std::lock_guard lock(mutex_);
        events_.push_back(kind + ":" + text);
    }

    // Mutable so the const readers Events and Texts can lock it; it guards panel_ and events_.
    mutable std::mutex mutex_;
    std::string panel_;
    std::vector<std::string> events_;
};

class CycleTest : public ::testing::Test {
protected:
    // The comma operator creates the fresh database before file_ takes the path and db opens it;
    // folder_ is declared ahead of both, so it already exists here.
    CycleTest() : file_((FreshDatabase(folder_ / "BANCO.db"), folder_ / "BANCO.db")), db(file_) {}

    void SetUp() override {
        // ASSERT in SetUp stops the test if a simulator fails to start, before any BaseUrl is
        // read.
        ASSERT_TRUE(platform.Start());
        ASSERT_TRUE(market.Start());
        market.AddAccount(kMarketLogin, kMarketPassword);
        services.dispatch.baseUrl = platform.BaseUrl();
        services.dispatch.caFile = sim::TestCaFile().string();
        services.dispatch.connectTimeout = std::chrono::seconds(5);
        services.dispatch.readTimeout = std::chrono::seconds(5);
        services.marketplace.baseUrl = market.BaseUrl();
        services.marketplace.caFile = sim::TestCaFile().string();
        services.marketplace.connectTimeout = std::chrono::seconds(5);
        services.marketplace.readTimeout = std::chrono::seconds(5);
        // The store's record comes from a real sign-in at the platform.
        ASSERT_EQ(dispatch::LoginEmpresa(services.dispatchApiKey, "loja@demo.com", "demo123", false, db,
                                         services.dispatch),
                  "TRUE");
        // Drops the sign-in traffic so tests that count platform requests start from zero.
        platform.ClearRequests();
    }

    long long AddAccount(const std::string& login, const std::string& password) {
        // Credentials are written only when login or password is non-empty; AddAccount("", "")
        // leaves an account row without them.
        const long long id = store::InsereConfigDeliveryVazia(db);
        if (!login.empty() || !password.empty()) {
            store::GravaContaConfigDelivery(db, id, login, password);
        }
        return id;
    }

    long long AddPending(const std::string& idPedido) {
        // The order id with std::nullopt as its mark and an empty third argument.
        return InsertOrderAt(db, {idPedido, std::nullopt}, "");
    }

    void Schedule() {
        // One automatic scheduling with window.inputs as they stand; Schedule dereferences
        // services.marks, so it must point at a live object.
        courier::AbrirEntregaAgendarAutomatico(window.inputs, db, services.dispatchApiKey,
                                               window.SchedulingOutlets(), services.dispatch,
                                               *services.marks);
    }

    // ID_MCH of every order, in ID order.
    std::vector<std::string> Marks() {
        std::vector<std::string> marks;
        // ORDER BY ID keeps marks in insertion order, which the ElementsAre checks rely on.
        store::Statement row = db.Prepare("SELECT ID_MCH FROM PEDIDOS ORDER BY ID");
        while (row.Step()) {
            marks.push_back(row.Text("ID_MCH"));
        }
        return marks;
    }

    // The requests of that path the simulator received, in order.
    static std::vector<sim::RecordedRequest> RequestsTo(const sim::SimServer& server,
                                                        const std::string& path) {
        std::vector<sim::RecordedRequest> found;
        for (const sim::RecordedRequest& request : server.Requests()) {
            if (request.path == path) {
                found.push_back(request);
            }
        }
        return found;
    }

    // Ids as the platform stored them, e.g. "aiqfome 404" for order 404.
    std::vector<std::string> SentOrderIds() {
        std::vector<std::string> ids;
        for (const sim::SimDelivery& delivery : platform.Deliveries()) {
            ids.push_back(delivery.idExterno);
        }
        return ids;
    }

private:
    TempFolder folder_;

protected:
    const std::filesystem::path file_;
    store::Database db;
    sim::DispatchSimulator platform{build::kDispatchApiKey};
    sim::MarketplaceSimulator market;
    cycle::PassServices services;
    WindowRecorder window;
};

} // namespace brisko::test
