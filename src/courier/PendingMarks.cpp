/*
 * Keeps accepted requests whose mark or history event is unwritten, behind one mutex for readers;
 * Write copies the list, writes outside that mutex, merges the flags back by id and key, then
 * drops entries done on both counts.
 */
#include "PendingMarks.h"

#include "Historico.h"
#include "Solicitacoes.h"

#include <algorithm>
#include <exception>

namespace brisko::courier {

void PendingMarks::Keep(Mark mark) {
    const std::lock_guard lock(mutex_);
    marks_.push_back(std::move(mark));
}

bool PendingMarks::Holds(long long id) const {
    const std::lock_guard lock(mutex_);
    // Only unmarked entries count here and in Ids: an entry whose mark is written but whose
    // history event is not no longer holds the order.
    return std::any_of(marks_.begin(), marks_.end(), [id](const Mark& m) { return m.id == id && !m.marked; });
}

std::vector<long long> PendingMarks::Ids() const {
    const std::lock_guard lock(mutex_);
    std::vector<long long> ids;
    for (const Mark& m : marks_) {
        if (!m.marked) {
            ids.push_back(m.id);
        }
    }
    return ids;
}

bool PendingMarks::Empty() const {
    const std::lock_guard lock(mutex_);
    return marks_.empty();
}

std::string PendingMarks::Write(store::Database& db) {
    const std::lock_guard writer(writing_);
    std::vector<Mark> written;
    {
        const std::lock_guard lock(mutex_);
        // Writing a copy lets Keep and Holds run while the disk is slow.
        written = marks_;
    }
    std::string failure;
    const auto keepFirst = [&failure](std::string text) {
        if (failure.empty()) {
            failure = std::move(text);
        }
    };
    for (Mark& mark : written) {
        if (!mark.marked) {
            try {
                store::MarcaAceita(db, mark.id, mark.key);
                mark.marked = true;
            } catch (const std::exception& e) {
                keepFirst(e.what());
            }
        }
        // The history event follows only a written mark, so an entry still unmarked stays unnoted.
        if (mark.marked && !mark.noted) {
            std::string historyFailure = store::AnotaEvento(db, {mark.idPedido, store::kEventoAceita});
            mark.noted = historyFailure.empty();
            keepFirst(std::move(historyFailure));
        }
    }
    const std::lock_guard lock(mutex_);
    for (const Mark& done : written) {
        for (Mark& mark : marks_) {
            // Matching on key as well leaves an entry kept meanwhile for the same order under
            // another claim with its own flags.
            if (mark.id == done.id && mark.key == done.key) {
                mark.marked = done.marked;
                mark.noted = done.noted;
            }
        }
    }
    std::erase_if(marks_, [](const Mark& m) { return m.marked && m.noted; });
    return failure;
}

} // namespace brisko::courier
