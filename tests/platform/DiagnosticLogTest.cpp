// The diagnostic log's files: lines with their time, one event per line, and a bounded number of
// bounded files however much is written.
#include "DiagnosticLog.h"
#include "DigitShape.h"
#include "TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace brisko::platform {
namespace {

namespace fs = std::filesystem;
using test::DigitShape;
using ::testing::HasSubstr;

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DiagnosticLogTest, KeepsAFewSmallFilesTheNewestLinesInTheFirst) {
    test::TempFolder folder;
    const fs::path logs = folder / "log";
    constexpr std::size_t kBytes = 2000;
    OpenDiagnosticLog(logs, kBytes, 3);
    for (int i = 0; i < 200; ++i) {
        Log("linha " + std::to_string(i));
    }
    LogFailure("plataforma", "GET", "/api/integracao/estimarEntrega?endereco_desejado=Rua%20X", 500,
               "falhou\r\nde novo");
    CloseDiagnosticLog();
    Log("depois de fechado");

    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
        ++files;
        EXPECT_LE(fs::file_size(entry.path()), kBytes) << entry.path();
    }
    EXPECT_EQ(files, 3);
    const std::string newest = Contents(LogFile(logs, 0));
    EXPECT_THAT(newest, HasSubstr("linha 199\n"));
    EXPECT_THAT(newest,
                HasSubstr(" plataforma GET /api/integracao/estimarEntrega HTTP 500: falhou\\r\\nde novo\n"));
    EXPECT_THAT(newest, ::testing::Not(HasSubstr("depois de fechado")));
    EXPECT_EQ(DigitShape(newest.substr(0, newest.find(" linha "))), "9999-99-99 99:99:99.999");
    EXPECT_THAT(Contents(LogFile(logs, 2)), ::testing::Not(HasSubstr("linha 0\n"))); // the oldest went
}

// Whether `text` is whole UTF-8: every character complete.
bool WholeUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        if (length == 0 || at + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// A marketplace error body of megabytes, as the pass's last status and as a failed call's text:
// three 3 MiB lines once made three 3 MiB files. Every line is cut on a character, so the folder
// holds at most its files of their size.
TEST(DiagnosticLogTest, HoldsItsFilesOfTheirSizeWhateverItIsGivenAndCutsOnACharacter) {
    test::TempFolder folder;
    const fs::path logs = folder / "log";
    OpenDiagnosticLog(logs);
    std::string huge = "a"; // every "ã" then starts at an odd byte: a cut at an even count splits one
    while (huge.size() < (std::size_t{3} << 20)) {
        huge += "ã";
    }
    for (int i = 0; i < 3; ++i) {
        Log("passo em 12 ms: " + huge);
    }
    LogFailure("marketplace", "GET", "/alfredo/orders/search?page=1", 500, huge);
    CloseDiagnosticLog();

    std::uintmax_t total = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
        total += fs::file_size(entry.path());
        EXPECT_LE(fs::file_size(entry.path()), kLogFileBytes) << entry.path();
    }
    EXPECT_LE(total, kLogFiles * kLogFileBytes);
    std::istringstream lines(Contents(LogFile(logs, 0)));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_LE(line.size() + 1, kLogLineBytes);
        EXPECT_TRUE(WholeUtf8(line));
        EXPECT_TRUE(line.ends_with("ã…")) << line.substr(line.size() - 10);
        if (line.find(" marketplace GET /alfredo/orders/search HTTP 500: ") != std::string::npos) {
            const std::string text = line.substr(line.find(": a") + 2);
            EXPECT_LE(text.size(), kLogTextBytes + std::string("…").size());
            EXPECT_GE(text.size(), kLogTextBytes - 1 + std::string("…").size());
        }
    }
    EXPECT_EQ(count, 4);
    EXPECT_EQ(LogText("Zé"), "Zé");
}

} // namespace
} // namespace brisko::platform
