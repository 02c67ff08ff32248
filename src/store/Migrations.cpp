#include "Migrations.h"

#include <sqlite3.h>

namespace brisko::store {
namespace {

int Newest(const std::vector<MigrationScript>& scripts) {
    // Relies on the scripts being in version order, so the last one holds the newest; no scripts
    // means version 0.
    return scripts.empty() ? 0 : scripts.back().version;
}

void RunScript(Database& db, const MigrationScript& script) {
    char* error = nullptr;
    // sqlite3_exec runs every statement in the script text, which may hold several.
    if (sqlite3_exec(db.Handle(), script.sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The engine allocates the error text; it is copied before sqlite3_free releases it.
        const std::string message = error ? error : sqlite3_errmsg(db.Handle());
        sqlite3_free(error);
        throw DatabaseError("Falha ao atualizar o banco de dados (" + script.name + "): " + message);
    }
    // A script that runs but leaves a different user_version is refused; the throw unwinds the
    // transaction, so all earlier scripts are rolled back too.
    if (SchemaVersion(db) != script.version) {
        throw DatabaseError("Falha ao atualizar o banco de dados (" + script.name +
                            "): a versão gravada não é " + std::to_string(script.version));
    }
}

} // namespace

int NewestSchemaVersion() {
    return Newest(MigrationScripts());
}

int SchemaVersion(Database& db) {
    Statement statement = db.Prepare("PRAGMA user_version");
    statement.Step();
    return static_cast<int>(statement.Integer("user_version"));
}

int Migrate(Database& db) {
    return Migrate(db, MigrationScripts());
}

int Migrate(Database& db, const std::vector<MigrationScript>& scripts) {
    const int newest = Newest(scripts);
    const auto refuseNewer = [newest](int found) {
        return DatabaseError("O banco de dados é de uma versão mais nova do programa (esquema " +
                             std::to_string(found) + "; este programa conhece até o " +
                             std::to_string(newest) +
                             "). Instale a versão mais nova do programa; o banco de dados não foi alterado.");
    };
    const int found = SchemaVersion(db);
    if (found > newest) {
        throw refuseNewer(found);
    }
    if (found == newest) {
        return found;
    }
    // Another copy of the program may have upgraded the file between the read above and the lock.
    Transaction transaction(db);
    // Read again under the write lock. Example: found is 3, and another program upgrades the file
    // to 5 before the lock; locked is then 5, and only scripts above 5 run.
    const int locked = SchemaVersion(db);
    if (locked > newest) {
        throw refuseNewer(locked);
    }
    for (const MigrationScript& script : scripts) {
        if (script.version > locked) {
            RunScript(db, script);
        }
    }
    transaction.Commit();
    // Answers the version read before the lock, which may differ from the one actually upgraded
    // from.
    return found;
}

int MigrateAtOpen(Database& db, std::chrono::milliseconds wait) {
    const std::chrono::milliseconds own = db.BusyTimeout();
    db.SetBusyTimeout(wait);
    struct OwnWaitBack {
        Database& db;
        std::chrono::milliseconds own;
        // Restores the connection's own wait whether Migrate returns or throws.
        ~OwnWaitBack() { db.SetBusyTimeout(own); }
    } back{db, own};
    // At most two tries: a second busy failure, or any failure that is not busy, is rethrown.
    for (int tries = 1;; ++tries) {
        try {
            return Migrate(db);
        } catch (const DatabaseError&) {
            // The engine's code of the call that failed: a lock still held is worth one more wait.
            if (tries == 2 || (sqlite3_errcode(db.Handle()) & 0xFF) != SQLITE_BUSY) {
                throw;
            }
        }
    }
}

} // namespace brisko::store
