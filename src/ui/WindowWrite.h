#pragma once
// The window's own writes (its settings, its preferences): the window never freezes under another
// program's lock, and no control is left showing a value that was not stored.
#include "BackgroundCall.h"
#include "Database.h"

#include <QPointer>

#include <filesystem>
#include <initializer_list>
#include <vector>

class QWidget;

namespace brisko::ui {

// Disables the controls for as long as it lives, then enables them again and gives the focus back
// to the one that had it.
class ControlsWait {
public:
    explicit ControlsWait(std::initializer_list<QWidget*> controls);
    ~ControlsWait();
    ControlsWait(const ControlsWait&) = delete;
    ControlsWait& operator=(const ControlsWait&) = delete;

private:
    std::vector<QPointer<QWidget>> controls_;
    QPointer<QWidget> focus_;
};

// Runs `write(db)` on the window's connection without waiting for a lock. When that fails (another
// connection holds the lock, say) it runs `write` again on a helper thread, on a connection of its
// own that waits for the lock as long as every other connection does (store::kBusyTimeout), while
// the window keeps painting and the object `waiting()` makes (a ControlsWait, say) lives. `write`
// must leave nothing behind when it fails (one transaction). Throws the helper's DatabaseError when
// the write still fails: the caller then shows the stored value and the error.
template <class Waiting, class Write>
void WriteFromWindow(store::Database& db, Waiting&& waiting, Write&& write) {
    {
        struct Restore {
            store::Database& db;
            std::chrono::milliseconds wait;
            ~Restore() { db.SetBusyTimeout(wait); }
        } restore{db, db.BusyTimeout()};
        db.SetBusyTimeout(std::chrono::milliseconds{0});
        try {
            write(db);
            return;
        } catch (const DatabaseError&) {
            // tried again below, waiting
        }
    }
    const std::filesystem::path file = db.File();
    const auto wait = waiting();
    RunInBackground([&] {
        store::Database own(file);
        write(own);
        return true;
    });
}

} // namespace brisko::ui
