/*
 * Runs bash scripts through runChildOnTerminal, which starts a child on a terminal and types the
 * given answer when it prompts for a password. Each test then checks what the child read, its exit
 * code, and that it ended in time. Scripts live in the fixture's temporary folder and report what
 * they read by writing the answer file there.
 */
#include "core/io/terminalchild.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// Scripts that read from their terminal as a program asking for a password does.
class TerminalChildTest : public testing::Test {
protected:
    void SetUp() override {
        if (!haveCommand("bash")) {
            GTEST_SKIP() << "bash runs the scripts";
        }
    }
    // Adds a bash shebang and makes the script executable by its owner; reusing a name overwrites
    // the earlier script.
    fs::path script(const std::string& name, const std::string& body) {
        const fs::path file = m_folder.put(name, "#!/bin/bash\n" + body);
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }
    fs::path answerFile() const { return m_folder.path() / "answer"; }

    TempFolder m_folder;
};

// The third script exits 7 only if its input is a terminal, which shows it ran on one; its printed
// lines that contain the prompt word are not reads and get no answer.
TEST_F(TerminalChildTest, TypesTheAnswerAtEachPrompt) {
    const struct {
        const char* what;
        std::string body;
        std::string typed; // what the script wrote down
        int exitCode;
    } cases[] = {
        {"asked once",
         "read -r -s -p 'Password (will not be shown): ' p; printf '%s' \"$p\" > '" +
             answerFile().string() + "'",
         "Sesame 4711", 0},
        {"asked twice",
         "for i in 1 2; do read -r -s -p 'Password: ' p; printf '%s|' \"$p\" >> '" +
             answerFile().string() + "'; done",
         "Sesame 4711|Sesame 4711|", 0},
        {"never asked, lines that merely mention it",
         "echo 'Password: none needed'; echo 'file Password:x'; [ -t 0 ] && exit 7", "", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, because a missing file reads as empty and the third case expects
        // nothing written.
        fs::remove(answerFile());
        const ChildOutcome outcome =
            runChildOnTerminal(script("ask.sh", c.body), {}, "Sesame 4711");
        EXPECT_TRUE(outcome.started);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(readFile(answerFile()), c.typed);
    }
}

// Control characters are typed as they are, not taken as keys (Ctrl+C, Ctrl+U, Ctrl+D).
TEST_F(TerminalChildTest, ControlCharactersAreNotKeys) {
    const std::string answer = std::string("a\x03") + "b\x15" + "c\x04" + "d";
    const ChildOutcome outcome =
        runChildOnTerminal(script("ask.sh", "read -r -s -p 'Password: ' p; printf '%s' \"$p\" > '" +
                                                answerFile().string() + "'"),
                           {}, answer);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(readFile(answerFile()), answer);
}

// A program that keeps asking, or an answer that could not be typed as one line, ends without
// a hang.
TEST_F(TerminalChildTest, EndsWithoutHanging) {
    const fs::path asker = script("ask.sh", "while read -r -s -p 'Password: ' p; do :; done");
    const auto start = std::chrono::steady_clock::now();
    const ChildOutcome forever = runChildOnTerminal(asker, {}, "wrong");
    EXPECT_TRUE(forever.started);
    // The 20-second bound keeps an endlessly asking script from passing by hanging.
    EXPECT_EQ(forever.exitCode, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    const ChildOutcome twoLines = runChildOnTerminal(asker, {}, "first\nsecond");
    // An answer that holds a newline is refused before any child starts.
    EXPECT_FALSE(twoLines.started);

    int polls = 0;
    // The callback returns true from its third call on, which stops a script that would otherwise
    // sleep 30 seconds.
    const ChildOutcome cancelled = runChildOnTerminal(script("sleep.sh", "sleep 30"), {}, "x",
                                                      [&polls] { return ++polls > 2; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.exitCode, -1);
}

} // namespace
} // namespace lumetra
