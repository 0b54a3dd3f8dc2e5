#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <system_error>

// A temporary folder removed with all it holds, also names that are not UTF-8: QTemporaryDir
// has no QString for those and would leave them behind.
class TemporaryFolder : public QTemporaryDir {
public:
    ~TemporaryFolder() {
        if (!isValid())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(path()).toStdString(), ignored);
    }
};
