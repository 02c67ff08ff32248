// Start-at-logon entries outside Windows: the current user's desktop entry, with the program path
// quoted, or the installed launcher's; never the machine's, and the machine's one an earlier version
// wrote for the program goes; a root that cannot be written is skipped without a word.
#include "Platform.h"
#include "PlatformTestSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace brisko::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedEnv;
using test::TempFolder;

std::string EntryFor(const std::string& execLine) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=BriskoDerereve\n" +
           execLine +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

class AutostartTest : public ::testing::Test {
protected:
    fs::path UserEntry() const { return roots / "user" / "autostart" / "BriskoDerereve.desktop"; }
    fs::path MachineEntry() const { return roots / "machine" / "autostart" / "BriskoDerereve.desktop"; }
    // A path that can never be a folder, whoever runs the tests: its parent is a regular file.
    fs::path Unwritable() const {
        test::WriteFile(roots / "plain-file", "");
        return roots / "plain-file" / "xdg";
    }

    TempFolder roots;
    ScopedEnv configHome{"XDG_CONFIG_HOME", (roots / "user").string()};
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", (roots / "machine").string() + ":" + (roots / "second").string()};
    ScopedEnv launcher{"BRISKO_LAUNCHER", std::nullopt};
};

TEST_F(AutostartTest, WritesTheUsersEntryNamingTheProgramAndNeverTheMachines) {
    WriteAutostartEntry("/opt/Brisko Derereve/BriskoDerereve");

    EXPECT_EQ(ReadFile(UserEntry()), EntryFor("Exec=\"/opt/Brisko Derereve/BriskoDerereve\" --autostart"));
    EXPECT_FALSE(fs::exists(roots / "machine"));
    EXPECT_FALSE(fs::exists(roots / "second"));
}

// An earlier version, run as root, wrote the machine's entry naming a user's copy: every logon then
// ran a file that user can replace. It goes; the machine's entry of another program stays.
TEST_F(AutostartTest, TheMachinesEntryAnEarlierVersionWroteForThisProgramGoes) {
    struct Case {
        const char* what;
        std::string machineEntry;
        bool kept;
    };
    const Case cases[] = {
        {"names this program",
         EntryFor("Exec=\"/home/ana/.local/share/BriskoDerereve/BriskoDerereve\" --autostart"), false},
        {"names another copy",
         EntryFor("Exec=\"/home/rui/.local/share/BriskoDerereve/BriskoDerereve\" --autostart"), true},
        {"names another program", EntryFor("Exec=/usr/bin/outro"), true},
    };
    for (const Case& c : cases) {
        fs::create_directories(MachineEntry().parent_path());
        test::WriteFile(MachineEntry(), c.machineEntry);
        WriteAutostartEntry("/home/ana/.local/share/BriskoDerereve/BriskoDerereve");
        EXPECT_EQ(fs::exists(MachineEntry()), c.kept) << c.what;
        EXPECT_TRUE(fs::exists(UserEntry())) << c.what;
    }
}

// Started by the installed launcher, the copy's entry names the launcher: the next logon starts what
// is installed then, the copy brought up to date, or nothing once the package is gone.
TEST_F(AutostartTest, TheEntryNamesTheInstalledLauncherThatStartedTheCopy) {
    const std::string copy = "/home/ana/.local/share/BriskoDerereve/BriskoDerereve";
    fs::create_directories(MachineEntry().parent_path());
    test::WriteFile(MachineEntry(), EntryFor("Exec=\"" + copy + "\" --autostart"));
    {
        ScopedEnv launcher("BRISKO_LAUNCHER", "/usr/bin/briskoderereve");
        WriteAutostartEntry(copy);
    }
    EXPECT_EQ(ReadFile(UserEntry()), EntryFor("Exec=\"/usr/bin/briskoderereve\" --autostart"));
    EXPECT_FALSE(fs::exists(MachineEntry()));

    // A relative path names nothing: the copy itself is named.
    ScopedEnv relative("BRISKO_LAUNCHER", "bin/briskoderereve");
    WriteAutostartEntry(copy);
    EXPECT_EQ(ReadFile(UserEntry()), EntryFor("Exec=\"" + copy + "\" --autostart"));
}

TEST_F(AutostartTest, ReplacesAnEarlierEntryCompletely) {
    fs::create_directories(UserEntry().parent_path());
    test::WriteFile(UserEntry(), std::string(4096, 'x'));

    WriteAutostartEntry("/opt/brisko/BriskoDerereve");

    EXPECT_EQ(ReadFile(UserEntry()), EntryFor("Exec=\"/opt/brisko/BriskoDerereve\" --autostart"));
    EXPECT_EQ(std::distance(fs::directory_iterator(UserEntry().parent_path()), fs::directory_iterator()), 1)
        << "no partial file is left behind";
}

TEST_F(AutostartTest, ProgramPathIsQuotedSoThatNoCharacterChangesTheCommand) {
    struct Case {
        const char* path;
        const char* execLine;
    };
    // Inside quotes " ` $ \ take a backslash; the entry file then doubles every backslash; % is
    // doubled so that it never reads as a field code such as %u.
    const Case cases[] = {
        {"/opt/a b/BriskoDerereve", R"(Exec="/opt/a b/BriskoDerereve" --autostart)"},
        {"/opt/$HOME/BriskoDerereve", R"(Exec="/opt/\\$HOME/BriskoDerereve" --autostart)"},
        {"/opt/say \"hi\"/B", R"(Exec="/opt/say \\"hi\\"/B" --autostart)"},
        {"/opt/`id`/B", R"(Exec="/opt/\\`id\\`/B" --autostart)"},
        {"/opt/back\\slash/B", R"(Exec="/opt/back\\\\slash/B" --autostart)"},
        {"/opt/100%u/B", R"(Exec="/opt/100%%u/B" --autostart)"},
        {"/opt/two\nlines/B", R"(Exec="/opt/two\nlines/B" --autostart)"},
        {"/opt/Padaria São João/B", R"(Exec="/opt/Padaria São João/B" --autostart)"},
    };
    for (const Case& c : cases) {
        WriteAutostartEntry(c.path);
        EXPECT_EQ(ReadFile(UserEntry()), EntryFor(c.execLine)) << c.path;
    }
}

TEST_F(AutostartTest, RootThatCannotBeWrittenIsSkipped) {
    {
        ScopedEnv machine("XDG_CONFIG_DIRS", Unwritable().string());
        EXPECT_NO_THROW(WriteAutostartEntry("/opt/brisko/BriskoDerereve"));
        EXPECT_TRUE(fs::exists(UserEntry()));
    }
    fs::remove(UserEntry());
    {
        ScopedEnv user("XDG_CONFIG_HOME", Unwritable().string());
        EXPECT_NO_THROW(WriteAutostartEntry("/opt/brisko/BriskoDerereve"));
        EXPECT_FALSE(fs::exists(UserEntry()));
    }
}

TEST_F(AutostartTest, UserRootFallsBackToHomeConfigAndNeverTheCurrentFolder) {
    TempFolder workDir;
    const fs::path previous = fs::current_path();
    fs::current_path(workDir.Path());
    {
        ScopedEnv relative("XDG_CONFIG_HOME", "relative-config");
        ScopedEnv home("HOME", (roots / "home").string());
        WriteAutostartEntry("/opt/brisko/BriskoDerereve");
    }
    fs::current_path(previous);

    EXPECT_TRUE(fs::exists(roots / "home" / ".config" / "autostart" / "BriskoDerereve.desktop"));
    EXPECT_TRUE(fs::is_empty(workDir.Path()));
}

} // namespace
} // namespace brisko::platform
