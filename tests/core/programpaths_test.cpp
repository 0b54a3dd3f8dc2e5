/*
 * Checks that the program directory comes from LUMETRA_HOME when that variable is set and not
 * empty, and from the executable's folder otherwise, and that the config path is built under the
 * chosen directory. Built only off Windows, since it calls setenv and unsetenv.
 */
#include "core/config/programpaths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#ifndef _WIN32

namespace lumetra {
namespace {

// Sets LUMETRA_HOME for one test and puts back what was there.
class ProgramDirectoryTest : public testing::Test {
protected:
    // Saves the variable before the test changes it; TearDown then restores it, or removes it if
    // it was not there.
    void SetUp() override {
        if (const char* value = std::getenv("LUMETRA_HOME")) {
            m_saved = value;
        }
    }
    void TearDown() override {
        if (m_saved) {
            setenv("LUMETRA_HOME", m_saved->c_str(), 1);
        } else {
            unsetenv("LUMETRA_HOME");
        }
    }

    std::optional<std::string> m_saved;
};

TEST_F(ProgramDirectoryTest, HomeVariableWinsWhenNotEmpty) {
    const std::filesystem::path exeDir = "/opt/lumetra/bin";

    unsetenv("LUMETRA_HOME");
    EXPECT_EQ(resolveProgramDirectory(exeDir), exeDir);

    setenv("LUMETRA_HOME", "", 1);
    EXPECT_EQ(resolveProgramDirectory(exeDir), exeDir);

    setenv("LUMETRA_HOME", "/home/u/lumetra", 1);
    EXPECT_EQ(resolveProgramDirectory(exeDir), "/home/u/lumetra");
    EXPECT_EQ(ProgramPaths::under(resolveProgramDirectory(exeDir)).ConfigPath,
              "/home/u/lumetra/ini/config.ini");
}

} // namespace
} // namespace lumetra

#endif
