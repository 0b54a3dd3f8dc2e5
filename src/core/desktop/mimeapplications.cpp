/*
 * Lists the desktop applications that can open a sequence of types by joining the mimeapps.list
 * choices with the desktop entries installed under each data folder's applications tree.
 * applicationsFor reads every mimeapps.list into one Choices, config folders before data folders,
 * then builds Installed. It then walks the types in the order given, offering for each the first
 * installed default, then the added ids, then the entries that declare the type, sorted by name.
 * One taken set shared by all types keeps each application at its first place only.
 */
#include "core/desktop/mimeapplications.h"

#include "core/desktop/desktopfile.h"
#include "core/io/atomicfile.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace lumetra {

namespace {

// Empty when the file is missing or cannot be read: then it holds no choices or application.
std::string contentOf(const fs::path& file) {
    Result<std::string> bytes = readWholeFile(file);
    return bytes ? std::move(bytes).value() : std::string();
}

// The home folder always comes first. It is followed by the colon-separated entries of the
// variable, or of fallback when the variable is unset or empty. Empty entries are skipped, so
// "/a::/b" gives home, /a, /b.
std::vector<fs::path> folderList(const char* variable, const fs::path& home, const char* fallback) {
    std::vector<fs::path> folders{home};
    const char* value = std::getenv(variable);
    std::stringstream list(value && *value ? value : fallback);
    for (std::string folder; std::getline(list, folder, ':');) {
        if (!folder.empty()) {
            folders.emplace_back(folder);
        }
    }
    return folders;
}

// A set, non-empty variable is taken as it stands, even if relative. Otherwise the result is HOME
// joined with underHome, with / as the base when HOME is unset.
fs::path homeFolder(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && *value) {
        return value;
    }
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / underHome;
}

// The user's and the system's choices, from every mimeapps.list, the most important first.
struct Choices {
    // The defaults and added lists grow in reading order, so ids from more important files come
    // first. Removals are one union over all the files read, whatever their order.
    std::map<std::string, std::vector<std::string>> defaults;
    std::map<std::string, std::vector<std::string>> added;
    std::map<std::string, std::set<std::string>> removed;

    void read(std::string_view text) {
        forEachDesktopKey(text, [this](const DesktopKey& entry) {
            const std::string type(entry.key);
            const std::vector<std::string> ids = desktopList(entry.value);
            // Keys in any other group are ignored.
            if (entry.group == "Default Applications") {
                auto& list = defaults[type];
                list.insert(list.end(), ids.begin(), ids.end());
            } else if (entry.group == "Added Associations") {
                auto& list = added[type];
                list.insert(list.end(), ids.begin(), ids.end());
            } else if (entry.group == "Removed Associations") {
                removed[type].insert(ids.begin(), ids.end());
            }
            return true;
        });
    }
};

class Installed {
public:
    Installed(const ApplicationFolders& folders, std::string_view language) {
        for (const fs::path& data : folders.data) {
            scan(data / "applications", language);
        }
    }

    const std::map<std::string, DesktopApplication>& byId() const { return m_byId; }

private:
    // Entries in subfolders have the subfolder in their id: kde/app.desktop is kde-app.desktop.
    // An id found in a more important folder hides the same id further down.
    void scan(const fs::path& folder, std::string_view language) {
        // A missing or unreadable folder, or an error while walking it, ends the scan of that
        // folder without throwing.
        std::error_code error;
        for (auto entry = fs::recursive_directory_iterator(folder, error);
             !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            const fs::path& path = entry->path();
            if (path.extension() != ".desktop" || !entry->is_regular_file(error)) {
                continue;
            }
            std::string id = path.lexically_relative(folder).native();
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is claimed before the entry is parsed, so a file that fails to parse still
            // hides the same id in less important folders.
            if (!m_seen.insert(id).second) {
                continue;
            }
            if (auto application = parseDesktopEntry(contentOf(path), id, language)) {
                application->file = path.native();
                m_byId.emplace(id, std::move(*application));
            }
        }
    }

    std::set<std::string> m_seen; // also the hidden ones, which hide their id further down
    std::map<std::string, DesktopApplication> m_byId;
};

} // namespace

ApplicationFolders ApplicationFolders::fromEnvironment() {
    ApplicationFolders folders;
    folders.data = folderList("XDG_DATA_DIRS", homeFolder("XDG_DATA_HOME", ".local/share"),
                              "/usr/local/share:/usr/share");
    folders.config =
        folderList("XDG_CONFIG_DIRS", homeFolder("XDG_CONFIG_HOME", ".config"), "/etc/xdg");
    return folders;
}

std::vector<DesktopApplication> applicationsFor(const std::vector<std::string>& types,
                                                const ApplicationFolders& folders,
                                                std::string_view language) {
    Choices choices;
    for (const fs::path& config : folders.config) {
        choices.read(contentOf(config / "mimeapps.list"));
    }
    for (const fs::path& data : folders.data) {
        choices.read(contentOf(data / "applications" / "mimeapps.list"));
    }
    const Installed installed(folders, language);

    std::vector<DesktopApplication> found;
    std::set<std::string> taken;
    for (const std::string& type : types) {
        // operator[] adds an empty set for a type without removals. The reference stays valid for
        // the whole loop because std::map never moves its elements.
        const std::set<std::string>& removed = choices.removed[type];
        // An id is marked taken only after it passes the installed and removed checks. So an id
        // removed for this type can still be offered for a later type.
        const auto offer = [&](const std::string& id) {
            const auto application = installed.byId().find(id);
            if (application != installed.byId().end() && !removed.contains(id) &&
                taken.insert(id).second) {
                found.push_back(application->second);
            }
        };
        // Only the first installed default counts: the loop stops there even when offer rejects
        // it. For example, defaults a, b with a removed for the type yield nothing here, and b is
        // never tried.
        for (const std::string& id : choices.defaults[type]) {
            if (installed.byId().contains(id)) {
                offer(id);
                break;
            }
        }
        for (const std::string& id : choices.added[type]) {
            offer(id);
        }
        // Declaring entries must list the type exactly. std::sort is not stable, so entries with
        // equal names can come in either order.
        std::vector<const DesktopApplication*> declaring;
        for (const auto& [id, application] : installed.byId()) {
            if (std::find(application.mimeTypes.begin(), application.mimeTypes.end(), type) !=
                application.mimeTypes.end()) {
                declaring.push_back(&application);
            }
        }
        std::sort(declaring.begin(), declaring.end(),
                  [](const DesktopApplication* a, const DesktopApplication* b) {
                      return a->name < b->name;
                  });
        for (const DesktopApplication* application : declaring) {
            offer(application->id);
        }
    }
    return found;
}

} // namespace lumetra
