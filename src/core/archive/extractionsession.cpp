#include "core/archive/extractionsession.h"

#include "core/archive/archivepath.h"

#include <algorithm>
#include <cerrno>

namespace lumetra {

namespace {

std::string withoutTrailingSlash(std::string path) {
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

ExtractionSession::ExtractionSession(const ExtractOptions& options, const ExtractEvents& events,
                                     ExtractResult& result, const ExtractionTarget& target)
    : m_options(options), m_events(events), m_result(result), m_target(target) {
    for (const std::string& member : options.members) {
        m_members.insert(withoutTrailingSlash(member));
    }
}

bool ExtractionSession::selected(const std::string& path) const {
    if (m_members.empty()) {
        return true;
    }
    // The entry itself, or any folder above it.
    std::string prefix = withoutTrailingSlash(path);
    for (;;) {
        if (m_members.count(prefix) != 0) {
            return true;
        }
        const std::size_t slash = prefix.rfind('/');
        if (slash == std::string::npos) {
            return false;
        }
        prefix.resize(slash);
    }
}

std::string ExtractionSession::destination(const std::string& path, bool isDirectory) const {
    if (m_options.useStoredDirs) {
        std::string relative = withoutTrailingSlash(path);
        // The root folder some formats list (ISO 9660) is the target itself.
        return relative == "." ? std::string() : relative;
    }
    return isDirectory ? std::string() : std::string(entryBaseName(path));
}

ExtractionSession::Decision ExtractionSession::decide(const std::string& entryPath,
                                                      const std::string& relative, bool isDirectory,
                                                      bool isSymlink) {
    if (!isSafeEntryPath(entryPath) || !isSafeEntryPath(relative)) {
        refuse(entryPath, "Refused: the name leads outside the target folder.");
        return Decision::Refused;
    }
    // A link entry replaces a link of its name; anything else must not go through one.
    if (m_target.passesSymlink(relative, !isSymlink)) {
        refuse(entryPath, "Refused: the path goes through a symbolic link.");
        return Decision::Refused;
    }
    const auto existing = m_target.status(relative);
    if (!existing || (isDirectory && S_ISDIR(existing->st_mode))) {
        return Decision::Write;
    }
    OverwriteAnswer answer = OverwriteAnswer::No;
    const OverwriteMode mode =
        m_options.confirmOverwrites ? OverwriteMode::Ask : m_options.overwriteMode;
    if (m_rememberedAnswer) {
        answer = *m_rememberedAnswer;
    } else if (mode == OverwriteMode::Overwrite) {
        answer = OverwriteAnswer::Yes;
    } else if (mode == OverwriteMode::Ask && m_events.fileExists) {
        bool dontAskAgain = false;
        answer = m_events.fileExists((m_target.path() / relative).string(), dontAskAgain);
        if (dontAskAgain && answer != OverwriteAnswer::Cancel) {
            m_rememberedAnswer = answer;
        }
    }
    switch (answer) {
    case OverwriteAnswer::Yes:
        return Decision::Write;
    case OverwriteAnswer::No:
        ++m_result.skipped;
        return Decision::Skip;
    case OverwriteAnswer::Cancel:
        break;
    }
    stop(Error{ECANCELED, "Extraction cancelled."});
    return Decision::Stop;
}

void ExtractionSession::refuse(const std::string& entryPath, const std::string& why) {
    m_result.refused.push_back(entryPath);
    if (m_events.entryDone) {
        m_events.entryDone(entryPath, false, why);
    }
}

void ExtractionSession::succeeded(const std::string& entryPath) {
    ++m_result.extracted;
    if (m_events.entryDone) {
        m_events.entryDone(entryPath, false, {});
    }
}

void ExtractionSession::failed(const std::string& entryPath, bool crcFailed,
                               const std::string& error) {
    ++m_result.failed;
    if (m_events.entryDone) {
        m_events.entryDone(entryPath, crcFailed, error.empty() ? "Failed." : error);
    }
}

bool ExtractionSession::cancelled() {
    if (!m_stopped && m_events.cancelled && m_events.cancelled()) {
        stop(Error{ECANCELED, "Extraction cancelled."});
    }
    return m_stopped && m_result.error && m_result.error->code == ECANCELED;
}

void ExtractionSession::stop(Error error) {
    if (!m_stopped) {
        m_stopped = true;
        m_result.error = std::move(error);
    }
}

void ExtractionSession::unsupported() {
    m_stopped = true;
    m_result.unsupported = true;
}

void ExtractionSession::progress(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent > m_lastPercent) {
        m_lastPercent = percent;
        if (m_events.progress) {
            m_events.progress(percent);
        }
    }
}

std::optional<std::string> ExtractionSession::askPassword(const std::string& entryPath) const {
    if (!m_events.password) {
        return std::nullopt;
    }
    return m_events.password(entryPath);
}

} // namespace lumetra
