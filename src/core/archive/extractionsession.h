#pragma once

#include "core/archive/archiveextractor.h"
#include "core/archive/extractiontarget.h"

#include <optional>
#include <string>
#include <unordered_set>

namespace lumetra {

// The decisions every way of extracting shares: which entries, where they go, refusals,
// existing files, counting, progress and cancelling.
class ExtractionSession {
public:
    ExtractionSession(const ExtractOptions& options, const ExtractEvents& events,
                      ExtractResult& result, const ExtractionTarget& target);

    const ExtractOptions& options() const { return m_options; }
    const ExtractionTarget& target() const { return m_target; }

    // Whether the entry at path is among options().members (or below a folder named there).
    bool selected(const std::string& path) const;

    // Where the entry goes, relative to the target: its path, or its name alone without stored
    // folders (empty for a folder entry then, and for the root folder ".": nothing to do).
    std::string destination(const std::string& path, bool isDirectory) const;

    enum class Decision { Write, Skip, Refused, Stop };
    // For an entry about to be written at relative: refuses (and reports) unsafe names and paths
    // through symbolic links; settles existing files by the options or by asking.
    Decision decide(const std::string& entryPath, const std::string& relative, bool isDirectory,
                    bool isSymlink);

    void refuse(const std::string& entryPath, const std::string& why);
    void succeeded(const std::string& entryPath);
    void failed(const std::string& entryPath, bool crcFailed, const std::string& error);

    // Polls events.cancelled; once it said true, stays true and the result carries ECANCELED.
    bool cancelled();
    // Ends the extraction early with error (the first one counts).
    void stop(Error error);
    // Ends it before anything was written: the archive turned out to be of a kind that is not
    // extracted.
    void unsupported();
    bool stopped() const { return m_stopped; }

    // Reports percent when it is higher than what was reported before.
    void progress(int percent);

    // events.password, nullopt when it is not set.
    std::optional<std::string> askPassword(const std::string& entryPath) const;

private:
    const ExtractOptions& m_options;
    const ExtractEvents& m_events;
    ExtractResult& m_result;
    const ExtractionTarget& m_target;
    std::unordered_set<std::string> m_members;
    std::optional<OverwriteAnswer> m_rememberedAnswer;
    int m_lastPercent = -1;
    bool m_stopped = false;
};

} // namespace lumetra
