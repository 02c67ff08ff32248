/*
 * Writes timestamped diagnostic lines to a size-limited set of rotating files in one folder. All
 * calls share one global state under a mutex, so any thread may log. OpenDiagnosticLog must
 * succeed before Log writes anything, and until then, or after CloseDiagnosticLog, each line is
 * dropped. When the next line would push the current file past its byte limit, the files shift one
 * index up, the oldest is deleted, and an empty current file is started.
 */
#include "DiagnosticLog.h"

#include "Utf8Cut.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>

namespace brisko::platform {
namespace {

// An empty folder is the closed state that Log checks first.
struct LogState {
    std::mutex mutex;
    std::filesystem::path folder; // empty: closed
    std::size_t fileBytes = kLogFileBytes;
    int files = kLogFiles;
    std::ofstream out;
    // Starts from the file's size on disk, so a file left by an earlier run counts toward the
    // limit.
    std::size_t written = 0; // bytes in the file being written
};

LogState& State() {
    static LogState state;
    return state;
}

std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void OpenCurrent(LogState& state) {
    std::error_code error;
    const std::filesystem::path file = LogFile(state.folder, 0);
    // A missing file reports an error here and is counted as empty.
    state.written = static_cast<std::size_t>(std::filesystem::file_size(file, error));
    if (error) {
        state.written = 0;
    }
    state.out.open(file, std::ios::binary | std::ios::app);
}

// With files = 3, .2 is deleted, .1 becomes .2, the base file becomes .1, and a new empty base
// file is opened. With files = 1 the base file is just deleted and reopened. Failed removes and
// renames are ignored.
void Rotate(LogState& state) {
    state.out.close();
    std::error_code ignored;
    std::filesystem::remove(LogFile(state.folder, state.files - 1), ignored);
    for (int index = state.files - 2; index >= 0; --index) {
        std::filesystem::rename(LogFile(state.folder, index), LogFile(state.folder, index + 1), ignored);
    }
    OpenCurrent(state);
}

} // namespace

std::filesystem::path LogFile(const std::filesystem::path& folder, int index) {
    return folder / (index == 0 ? std::string("BriskoDerereve.log")
                                : "BriskoDerereve." + std::to_string(index) + ".log");
}

void OpenDiagnosticLog(const std::filesystem::path& folder, std::size_t fileBytes, int files) {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.out.close();
    state.folder.clear();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return;
    }
    state.folder = folder;
    state.fileBytes = fileBytes;
    // At least one file, so Rotate always has an index to drop.
    state.files = files < 1 ? 1 : files;
    OpenCurrent(state);
    // A stream that failed to open closes the log again, so Log stays silent.
    if (!state.out) {
        state.folder.clear();
    }
}

void CloseDiagnosticLog() {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.out.close();
    state.folder.clear();
}

void Log(std::string_view text) {
    try {
        LogState& state = State();
        const std::lock_guard lock(state.mutex);
        if (state.folder.empty()) {
            return;
        }
        // Its end included; escapes only lengthen a text, so the text is cut before them too.
        const std::size_t most = std::min(kLogLineBytes, state.fileBytes);
        std::string line = Stamp();
        // One event, one line: a result text's own line breaks are kept visible, not obeyed.
        for (const char c : CutUtf8(text, most)) {
            line += c == '\n'   ? std::string_view("\\n")
                    : c == '\r' ? std::string_view("\\r")
                                : std::string_view(&c, 1);
        }
        // When too long, the line is cut so that the ellipsis plus the newline bring it back to
        // exactly `most` bytes.
        if (line.size() + 1 > most) {
            constexpr std::string_view kCut = "…";
            line = std::string(CutUtf8(line, most > kCut.size() + 1 ? most - kCut.size() - 1 : 0));
            line += kCut;
        }
        line += '\n';
        // Rotation needs a non-empty file, so a line longer than fileBytes goes alone into a fresh
        // file instead of rotating again and again.
        if (state.written > 0 && state.written + line.size() > state.fileBytes) {
            Rotate(state);
        }
        state.out << line;
        state.out.flush();
        state.written += line.size();
    } catch (...) {
        // the log never fails what it records
    }
}

std::string LogText(std::string_view text) {
    std::string kept(CutUtf8(text, kLogTextBytes));
    // The ellipsis marks only text that was actually shortened.
    if (kept.size() < text.size()) {
        kept += "…";
    }
    return kept;
}

void LogFailure(std::string_view service, std::string_view method, std::string_view pathAndQuery, long status,
                std::string_view text) {
    std::string line(service);
    line += ' ';
    line += method;
    line += ' ';
    // The query string is dropped and only the path is kept; a status of zero or less is written
    // as "-".
    line += pathAndQuery.substr(0, pathAndQuery.find('?'));
    line += " HTTP ";
    line += status > 0 ? std::to_string(status) : std::string("-");
    line += ": ";
    line += LogText(text);
    Log(line);
}

} // namespace brisko::platform
