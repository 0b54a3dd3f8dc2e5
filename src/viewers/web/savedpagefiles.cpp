#include "viewers/web/savedpagefiles.h"

#include "loaders/localpath.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool moveSavedPage(const QString& from, const QString& to, QString* error) {
    std::error_code failure;
    const fs::path target = localPath(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(localPath(from), failure)) {
        const fs::path destination = target / entry.path().filename();
        // rename() replaces a file in one step, but not a folder that holds anything.
        if (entry.is_directory(failure) && fs::is_directory(destination, failure))
            fs::remove_all(destination, failure);
        fs::rename(entry.path(), destination, failure);
        if (failure)
            break;
    }
    if (failure && error != nullptr)
        *error = QString::fromLocal8Bit(failure.message());
    return !failure;
}
