/*
 * These tests cover upgrading the store's file from its first schema. The fixture writes a
 * first-schema file and puts rows in each of its tables, then keeps a text snapshot of those rows.
 * Each test runs Migrate or MigrateAtOpen and compares the schema version, the tables present, the
 * snapshot and sometimes the raw bytes of the file and its -wal. Migrate returns the version it
 * found: 0 for a fresh first-schema file, and the newest version for a file that is already
 * current.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "Store.h"
#include "TempFolder.h"
#include "TestDatabase.h"

namespace brisko::test {
namespace {

namespace fs = std::filesystem;
using store::Database;

// Every row of every table of the first schema, as text, in a fixed order.
std::string FirstSchemaRows(Database& db) {
    std::string rows;
    store::Statement tables =
        db.Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name IN "
                   "('EMPRESA','CONFIGURACAO','CONFIGDELIVERY','PEDIDOS') ORDER BY name");
    while (tables.Step()) {
        const std::string table = tables.Text("name");
        std::string columns;
        store::Statement info = db.Prepare("SELECT name FROM pragma_table_info(:T)");
        info.Bind(":T", table);
        while (info.Step()) {
            columns += (columns.empty() ? "" : "||'|'||") + std::string("quote(") + info.Text("name") + ")";
        }
        store::Statement row = db.Prepare("SELECT " + columns + " AS R FROM " + table + " ORDER BY rowid");
        while (row.Step()) {
            rows += table + ": " + row.Text("R") + "\n";
        }
    }
    return rows;
}

// This puts one row in each of three tables, plus three orders: one with no state an hour ago, one
// requested 30 hours ago, and one in the error state with no date.
void FillEveryTable(Database& db) {
    db.Execute("INSERT INTO EMPRESA (IDROVEZOR,NOME,STATUS,EMAIL,SENHA) "
               "VALUES ('77','Pizzaria São João','A','loja@example.com','s3nh@')");
    // There is no column list here, so this insert depends on the first schema having exactly six
    // CONFIGURACAO columns.
    db.Execute("INSERT INTO CONFIGURACAO VALUES ('PADRAO',1,'20','Moto','[1]','Não')");
    db.Execute("INSERT INTO CONFIGDELIVERY (IDORIGEM,ORIGEM,EMPRESA,LOGIN,SENHA,TOKEN,VALIDADE) "
               "VALUES (1,'AIQFOME','12','int@example.com','x','tok','2026-12-31')");
    InsertOrderAt(db, {"1001", std::nullopt}, "-1 hours");
    InsertOrderAt(db, {"1002", std::string("ROVEZOR")}, "-30 hours");
    InsertOrderWithText(db, {"1003", std::string("ERRO ROVEZOR")}, std::nullopt);
}

// If the file cannot be opened, such as an absent -wal, nothing is copied and the result is empty,
// so the comparisons still work.
std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool HasTable(Database& db, const std::string& table) {
    store::Statement found = db.Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=:N");
    found.Bind(":N", table);
    return found.Step();
}

class MigrationTest : public ::testing::Test {
protected:
    // folder_ is declared before file_, so it exists when file_ is initialised from it; the
    // snapshot is taken only after the rows are in.
    MigrationTest() {
        FirstSchemaDatabase(file_);
        db_ = std::make_unique<Database>(file_);
        FillEveryTable(*db_);
        rows_ = FirstSchemaRows(*db_);
    }

    TempFolder folder_;
    fs::path file_ = folder_ / "BANCO.db";
    std::unique_ptr<Database> db_;
    std::string rows_;
};

TEST_F(MigrationTest, UpgradesAFileOfTheFirstSchemaInPlaceKeepingEveryRow) {
    ASSERT_EQ(store::SchemaVersion(*db_), 0);
    EXPECT_EQ(store::Migrate(*db_), 0);
    EXPECT_EQ(store::SchemaVersion(*db_), store::NewestSchemaVersion());
    EXPECT_TRUE(HasTable(*db_, "PREFERENCIAS"));
    EXPECT_EQ(FirstSchemaRows(*db_), rows_);
    // The new table works: a preference is stored, replaced and read back.
    EXPECT_EQ(store::LePreferencia(*db_, "SOM"), std::nullopt);
    // Writing the same key twice keeps only the second value.
    store::GravaPreferencia(*db_, "SOM", "1");
    store::GravaPreferencia(*db_, "SOM", "0");
    EXPECT_EQ(store::LePreferencia(*db_, "SOM"), "0");

    // Another connection (the next start) finds it current and writes nothing.
    db_.reset();
    const std::string before = FileBytes(file_) + FileBytes(fs::path(file_.string() + "-wal"));
    Database again(file_);
    EXPECT_EQ(store::Migrate(again), store::NewestSchemaVersion());
    EXPECT_EQ(FileBytes(file_) + FileBytes(fs::path(file_.string() + "-wal")), before);
    EXPECT_EQ(FirstSchemaRows(again), rows_);
}

TEST_F(MigrationTest, AFailingScriptLeavesTheFileAsItWas) {
    // The planted script comes after every shipped one, so it runs after PREFERENCIAS is created.
    // Afterwards, the absence of PREFERENCIAS and version 0 show that all scripts of one run are
    // rolled back together.
    std::vector<store::MigrationScript> scripts = store::MigrationScripts();
    const int planted = store::NewestSchemaVersion() + 1;
    scripts.push_back({planted, "planted.sql",
                       "CREATE TABLE PLANTADA (A TEXT); INSERT INTO PEDIDOS (ORIGEM) VALUES (1);"
                       "PRAGMA user_version = " +
                           std::to_string(planted) + ";"});
    try {
        store::Migrate(*db_, scripts);
        FAIL() << "a script that breaks a constraint was applied";
    } catch (const DatabaseError& e) {
        // The error must name the failing script by its file name.
        EXPECT_NE(std::string(e.what()).find("planted.sql"), std::string::npos) << e.what();
    }
    EXPECT_EQ(store::SchemaVersion(*db_), 0);
    EXPECT_FALSE(HasTable(*db_, "PREFERENCIAS"));
    EXPECT_FALSE(HasTable(*db_, "PLANTADA"));
    EXPECT_EQ(FirstSchemaRows(*db_), rows_);

    // A script that forgets to set its version is refused the same way.
    scripts.back().sql = "CREATE TABLE PLANTADA (A TEXT);";
    EXPECT_THROW(store::Migrate(*db_, scripts), DatabaseError);
    EXPECT_EQ(store::SchemaVersion(*db_), 0);
    EXPECT_FALSE(HasTable(*db_, "PLANTADA"));
}

// The first start after an update upgrades the file on the window's connection, which waits only a
// moment for a lock: another program's lock is waited for as any other connection waits, and once
// more, before the start gives up. The connection's own wait comes back afterwards.
TEST_F(MigrationTest, AtOpenALockIsWaitedForTwiceTheBusyTimeOutBeforeGivingUp) {
    using namespace std::chrono_literals;
    // The fixture's connection is dropped so that it holds no lock during the cases.
    db_.reset();
    struct Case {
        const char* what;
        std::chrono::milliseconds held;
        bool upgraded;
    };
    // With a 1000 ms wait, a lock held for 1500 ms outlasts one wait but not two, and 4000 ms
    // outlasts both.
    constexpr std::chrono::milliseconds kWait = 1000ms;
    const Case cases[] = {
        {"held past one wait, gone within the second", 1500ms, true},
        {"held past both waits", 4000ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file and its side files are removed, so each case starts from a fresh version-0
        // file.
        for (const char* side : {"", "-wal", "-shm"}) {
            fs::remove(file_.string() + side);
        }
        FirstSchemaDatabase(file_);
        // The promise holds back the main thread until the other connection has taken its write
        // lock with BEGIN IMMEDIATE.
        std::promise<void> taken;
        std::thread other([&] {
            Database holder(file_);
            holder.Execute("BEGIN IMMEDIATE");
            taken.set_value();
            std::this_thread::sleep_for(c.held);
            holder.Execute("ROLLBACK");
        });
        taken.get_future().wait();
        // The window's own 300 ms busy timeout must be back in place after MigrateAtOpen, as
        // checked below.
        Database window(file_, 300ms);
        try {
            EXPECT_EQ(store::MigrateAtOpen(window, kWait), 0);
            EXPECT_TRUE(c.upgraded);
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(c.upgraded) << e.what();
            EXPECT_STREQ(e.what(), "database is locked");
        }
        // The join comes before the checks, and before the case ends, because the thread refers to
        // c and taken by reference.
        other.join();
        EXPECT_EQ(window.BusyTimeout(), 300ms);
        EXPECT_EQ(store::SchemaVersion(window), c.upgraded ? store::NewestSchemaVersion() : 0);
    }
}

TEST_F(MigrationTest, AFileNewerThanTheProgramIsRefusedUntouched) {
    const int newer = store::NewestSchemaVersion() + 1;
    // The file is marked newer than any script this program has.
    db_->Execute("PRAGMA user_version = " + std::to_string(newer));
    db_.reset();
    const std::string before = FileBytes(file_) + FileBytes(fs::path(file_.string() + "-wal"));
    {
        Database db(file_);
        try {
            store::Migrate(db);
            FAIL() << "a newer file was accepted";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("versão mais nova do programa"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(store::SchemaVersion(db), newer);
    }
    EXPECT_EQ(FileBytes(file_) + FileBytes(fs::path(file_.string() + "-wal")), before);
}

} // namespace
} // namespace brisko::test
