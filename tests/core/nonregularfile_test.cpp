#include "core/hex/fileblockreader.h"
#include "core/io/atomicfile.h"
#include "core/io/filedescriptor.h"
#include "core/text/hexdump.h"
#include "core/text/textfile.h"
#include "nonregularfiles.h"
#include "tempfolder.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace lumetra {
namespace {

// Every reader that opens a file the user picked, reduced to the error code it ends with
// (0 when it opened the file).
struct Reader {
    const char* name;
    std::function<int(const fs::path&)> open;
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"FileDescriptor",
         [](const fs::path& p) {
             const auto file = FileDescriptor::openForReading(p);
             return file ? 0 : file.error().code;
         }},
        {"readWholeFile",
         [](const fs::path& p) {
             const auto bytes = readWholeFile(p);
             return bytes ? 0 : bytes.error().code;
         }},
        {"readTextFile",
         [](const fs::path& p) {
             const auto text = readTextFile(p, 1 << 20);
             if (!text)
                 return text.error().code;
             return text->openError ? text->openError->code : 0;
         }},
        {"FileBlockReader",
         [](const fs::path& p) {
             const auto file = FileBlockReader::open(p);
             return file ? 0 : file.error().code;
         }},
    };
    return all;
}

class NonRegularFileTest : public testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(NonRegularFileTest, FifoWithoutWriterIsRefusedAtOnce) {
    const fs::path fifo = m_folder.path() / "pipe";
    ASSERT_TRUE(makeFifo(fifo));
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        FifoWatchdog watchdog(fifo, 3s);
        const int code = reader.open(fifo);
        watchdog.disarm();
        EXPECT_FALSE(watchdog.fired()) << "blocked in open()";
        EXPECT_EQ(code, ENODEV);
    }
}

TEST_F(NonRegularFileTest, SocketsDevicesAndFoldersAreRefused) {
    const fs::path socketPath = m_folder.path() / "socket";
    const SocketFile socket(socketPath);
    ASSERT_TRUE(socket.ok());
    struct Case {
        const char* name;
        fs::path path;
        std::vector<int> codes; // a socket cannot even be opened: ENXIO
    };
    const Case cases[] = {
        {"socket", socketPath, {ENXIO, ENODEV}},
        {"character device", "/dev/null", {ENODEV}},
        {"folder", m_folder.path(), {EISDIR}},
        {"missing", m_folder.path() / "missing", {ENOENT}},
    };
    for (const Reader& reader : readers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + c.name);
            const int code = reader.open(c.path);
            EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), code), c.codes.end()) << code;
        }
    }
}

TEST_F(NonRegularFileTest, RegularFileReadsAsBeforeAfterTheNonBlockingOpen) {
    const fs::path file = m_folder.put("a.txt", "line one\r\nline two");
    const auto bytes = readWholeFile(file);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(*bytes, "line one\r\nline two");
    const auto descriptor = FileDescriptor::openForReading(file);
    ASSERT_TRUE(descriptor.ok());
    EXPECT_EQ(::fcntl(descriptor->get(), F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(NonRegularFileTest, HexDumpOfAFifoFailsWithoutWritingTheTarget) {
    const fs::path fifo = m_folder.path() / "pipe";
    ASSERT_TRUE(makeFifo(fifo));
    FifoWatchdog watchdog(fifo, 3s);
    const Status dumped = writeHexDump(fifo, m_folder.path() / "dump.txt");
    watchdog.disarm();
    EXPECT_FALSE(watchdog.fired()) << "blocked in open()";
    EXPECT_FALSE(dumped.ok());
    EXPECT_FALSE(fs::exists(m_folder.path() / "dump.txt"));
}

} // namespace
} // namespace lumetra
