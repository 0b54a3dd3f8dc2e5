#pragma once

#include "core/archive/archiveextractor.h"
#include "referencedecoder.h"
#include "scopedvariable.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace lumetra {

// What the events of an extraction reported.
struct ExtractRecorder {
    std::vector<int> progress;
    std::vector<std::string> done;
    std::map<std::string, std::string> errors;
    std::vector<std::string> crcFailed;

    ExtractEvents events() {
        ExtractEvents events;
        events.progress = [this](int percent) { progress.push_back(percent); };
        events.entryDone = [this](const std::string& entry, bool crc, const std::string& error) {
            done.push_back(entry);
            if (!error.empty()) {
                errors[entry] = error;
            }
            if (crc) {
                crcFailed.push_back(entry);
            }
        };
        return events;
    }
};

// A folder with a.txt, docs/readme.txt (both dated 2021-03-04 05:06:07 UTC) and locked.txt to
// pack with Debian's tools; extractions go to out/ unless the options say otherwise.
class ArchiveExtractFixture : public testing::Test {
protected:
    void SetUp() override {
        m_folder.put("a.txt", "hello\n");
        std::filesystem::create_directory(m_folder.path() / "docs");
        m_folder.put("docs/readme.txt", "read me\n");
        m_folder.put("locked.txt", "plain\n");
        ASSERT_TRUE(runIn(path(), "touch -d '2021-03-04 05:06:07 UTC' a.txt docs/readme.txt"));
    }
    std::filesystem::path path() const { return m_folder.path(); }
    std::filesystem::path target() const { return m_folder.path() / "out"; }

    ExtractResult extract(const std::string& archive, ExtractOptions options = {},
                          const ExtractEvents& events = {}) {
        if (options.targetFolder.empty()) {
            options.targetFolder = target();
        }
        return extractArchive(path() / archive, options, events);
    }

    // Runs a python3 script that writes an archive the tools would not make.
    void python(const std::string& script) {
        m_folder.put("make.py", script);
        ASSERT_TRUE(runIn(path(), "python3 make.py"));
    }

    TempFolder m_folder;
};

} // namespace lumetra
