#pragma once
// Accepted requests whose "ROVEZOR" mark, or whose "accepted" history event, could not be written when
// the platform accepted (the database locked past its wait, a full disk): kept in memory and written by
// the next pass. One per program, shared by every requester, from any thread.
#include "Database.h"

#include <mutex>
#include <string>
#include <vector>

namespace brisko::courier {

class PendingMarks {
public:
    struct Mark {
        long long id = 0;     // PEDIDOS.ID
        std::string key;      // the claim the request was sent on
        std::string idPedido; // for the history
        bool marked = false;  // "ROVEZOR" written
        bool noted = false;   // the history's "accepted" written
    };

    void Keep(Mark mark);
    // Whether the order was accepted and its mark is still to be written.
    bool Holds(long long id) const;
    std::vector<long long> Ids() const;
    bool Empty() const;

    // Writes what it can on `db` and forgets what is written. Never throws: answers the first write
    // that failed, in the engine's words, or the empty text.
    std::string Write(store::Database& db);

private:
    mutable std::mutex mutex_;
    std::mutex writing_; // one writer at a time, without holding readers up while it waits for the disk
    std::vector<Mark> marks_;
};

} // namespace brisko::courier
