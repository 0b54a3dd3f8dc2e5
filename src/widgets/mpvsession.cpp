/*
 * Drives one libmpv core through the functions MpvLibrary looks up at run time. The constructor
 * creates and configures the core and registers wakeUp, which runs on mpv's threads and queues
 * readEvents on this object's thread. readEvents drains the pending events into handleEvent, which
 * emits propertyChanged for observed properties. handleEvent also moves m_stage through Idle,
 * Requested, Accepted and Running, so that file events reach the signals only for the latest load.
 * Loads, commands and property writes are sent asynchronously. When the core failed to start they
 * do nothing, except load, which reports m_failure through fileFailed.
 */
#include "widgets/mpvsession.h"

#include "widgets/mpvlibrary.h"

#include <QFile>
#include <clocale>
#include <vector>

namespace {

// Converts an mpv node tree to a QVariant, recursing into arrays and maps; a format not listed
// here gives an invalid QVariant. The strings are copied into QString values, so the result can be
// kept after the event that carried the node.
QVariant fromNode(const mpv_node& node) {
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return static_cast<qlonglong>(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(fromNode(node.u.list->values[i]));
        return list;
    }
    // A map uses the same list struct as an array, with keys holding num names parallel to values;
    // if a key repeats, QVariantMap::insert keeps the last value.
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), fromNode(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

} // namespace

MpvSession::MpvSession(const QString& audioOutputs, QObject* parent) : QObject(parent) {
    // mpv refuses to start unless numbers are formatted the C way; QApplication set the user's.
    std::setlocale(LC_NUMERIC, "C");
    // On failure m_mpv stays null, so isValid() is false and the other members return early.
    const MpvLibrary* mpv = MpvLibrary::get();
    if (mpv == nullptr) {
        m_failure = QStringLiteral("Cannot load libmpv: %1").arg(MpvLibrary::loadError());
        return;
    }
    m_mpv = mpv->create();
    if (m_mpv == nullptr) {
        m_failure = QStringLiteral("Cannot start mpv");
        return;
    }
    // The UTF-8 bytes are held in a named array because options keeps a pointer into them until
    // set_option_string has read it.
    const QByteArray ao = audioOutputs.toUtf8();
    const std::pair<const char*, const char*> options[] = {
        {"vo", "libmpv"},
        {"ao", ao.constData()},
        {"idle", "yes"},
        // Plays once and stays on the last frame, without pausing, so the end is told apart.
        {"keep-open", "yes"},
        {"keep-open-pause", "no"},
        {"loop-file", "no"},
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"input-cursor", "no"},
        {"terminal", "no"},
        {"resume-playback", "no"},
        {"load-auto-profiles", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        // No look into the file's folder for subtitles or covers: a large folder would delay the
        // first frame.
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
    };
    // Options are set before initialize reads them; the result of each call is ignored, so one
    // rejected option does not stop the start.
    for (const auto& [name, value] : options)
        mpv->set_option_string(m_mpv, name, value);
    // The half-made core is destroyed here and m_mpv is set back to null, so the destructor skips
    // it.
    if (mpv->initialize(m_mpv) < 0) {
        mpv->terminate_destroy(m_mpv);
        m_mpv = nullptr;
        m_failure = QStringLiteral("Cannot start mpv");
        return;
    }
    // Only error-level messages arrive; handleEvent keeps the latest one as the detail of a file's
    // failure.
    mpv->request_log_messages(m_mpv, "error");
    // this is passed as the callback's argument, which is how the static wakeUp finds its session.
    mpv->set_wakeup_callback(m_mpv, &MpvSession::wakeUp, this);
}

MpvSession::~MpvSession() {
    if (m_mpv == nullptr)
        return;
    // Once this returns no wake-up is under way, so none reaches a destroyed object.
    MpvLibrary::get()->set_wakeup_callback(m_mpv, nullptr, nullptr);
    MpvLibrary::get()->terminate_destroy(m_mpv);
}

// Called on one of mpv's threads.
void MpvSession::wakeUp(void* self) {
    auto* session = static_cast<MpvSession*>(self);
    // exchange returns the previous value, so only the first wake-up after a drain queues
    // readEvents; the ones that follow while that call is queued are absorbed, because it reads
    // every pending event.
    if (!session->m_wakePending.exchange(true))
        QMetaObject::invokeMethod(session, &MpvSession::readEvents, Qt::QueuedConnection);
}

void MpvSession::readEvents() {
    // The flag is cleared before reading, so a wake-up that comes during the loop queues another
    // pass rather than being lost.
    m_wakePending = false;
    while (m_mpv != nullptr) {
        // A timeout of 0 returns at once, and MPV_EVENT_NONE marks an empty queue.
        const mpv_event* event = MpvLibrary::get()->wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvSession::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        QVariant value;
        // observe asks for MPV_FORMAT_NODE; any other format, such as none while the property is
        // unavailable, is passed on as an invalid QVariant.
        if (property->format == MPV_FORMAT_NODE)
            value = fromNode(*static_cast<const mpv_node*>(property->data));
        emit propertyChanged(QString::fromUtf8(property->name), value);
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        // mpv answers the load after it has replaced the playlist and before the new file
        // starts: what starts from here on is that file.
        if (m_stage == Stage::Requested && event.reply_userdata == m_loadId) {
            // Going back to Idle makes handleEvent drop any later start or end event of the
            // refused file. Example: load A takes id 1 and load B takes id 2 before A's reply
            // arrives; reply 1 then fails the id test, and the stage stays Requested until reply
            // 2.
            if (event.error < 0) {
                m_stage = Stage::Idle;
                emit fileFailed(QString::fromUtf8(MpvLibrary::get()->error_string(event.error)));
            } else {
                m_stage = Stage::Accepted;
            }
        }
        break;
    case MPV_EVENT_START_FILE:
        // A START_FILE in any other stage belongs to a replaced or unloaded file and is dropped.
        if (m_stage == Stage::Accepted) {
            m_stage = Stage::Running;
            // The message of the previous file is cleared, so a failure reports only this file's
            // error.
            m_lastError.clear();
            emit fileStarted();
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        if (m_stage == Stage::Running)
            emit fileLoaded();
        break;
    case MPV_EVENT_LOG_MESSAGE:
        // Only the latest error line is kept; trimmed() strips the line break at its end.
        if (m_stage == Stage::Running)
            m_lastError =
                QString::fromUtf8(static_cast<const mpv_event_log_message*>(event.data)->text)
                    .trimmed();
        break;
    case MPV_EVENT_END_FILE: {
        if (m_stage != Stage::Running)
            break;
        // The stage is set to Idle before the signals are emitted, so a slot that calls load()
        // leaves Requested in place.
        m_stage = Stage::Idle;
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            // The failure text is mpv's text for the error code, followed by ": " and the last
            // logged error when there is one.
            QString reason = QString::fromUtf8(MpvLibrary::get()->error_string(end->error));
            if (!m_lastError.isEmpty())
                reason += ": " + m_lastError;
            emit fileFailed(reason);
        } else {
            emit fileEnded();
        }
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        // Only a "quit" from outside ends the core; nothing can be played after it.
        if (m_stage == Stage::Running)
            emit fileEnded();
        m_stage = Stage::Idle;
        break;
    default:
        break;
    }
}

void MpvSession::load(const QString& path) {
    if (m_mpv == nullptr) {
        // Without a core the failure is reported at once, through the same signal that a file mpv
        // cannot play would use.
        emit fileFailed(m_failure);
        return;
    }
    // Paths go to mpv as the file system's bytes, not necessarily UTF-8.
    const QByteArray file = QFile::encodeName(path);
    const char* arguments[] = {"loadfile", file.constData(), "replace", nullptr};
    // The stage is set before the command goes out, so the reply, read later on this thread, can
    // be matched. m_loadId is incremented first, so no load uses id 0, which is the id command()
    // and set() send.
    m_stage = Stage::Requested;
    MpvLibrary::get()->command_async(m_mpv, ++m_loadId, arguments);
}

void MpvSession::unload() {
    // Setting Idle first means the END_FILE produced by the stop is dropped, and no fileEnded is
    // emitted for it.
    m_stage = Stage::Idle;
    command({QStringLiteral("stop")});
}

void MpvSession::set(const char* name, const QVariant& value) {
    if (m_mpv == nullptr)
        return;
    // Int and LongLong are both sent as INT64; any other type goes as the UTF-8 of toString().
    switch (value.typeId()) {
    case QMetaType::Bool: {
        int flag = value.toBool() ? 1 : 0;
        MpvLibrary::get()->set_property_async(m_mpv, 0, name, MPV_FORMAT_FLAG, &flag);
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong: {
        int64_t number = value.toLongLong();
        MpvLibrary::get()->set_property_async(m_mpv, 0, name, MPV_FORMAT_INT64, &number);
        break;
    }
    case QMetaType::Double: {
        double number = value.toDouble();
        MpvLibrary::get()->set_property_async(m_mpv, 0, name, MPV_FORMAT_DOUBLE, &number);
        break;
    }
    default: {
        // text must outlive the call. MPV_FORMAT_STRING takes the address of a char pointer, so
        // data is passed by address.
        const QByteArray text = value.toString().toUtf8();
        const char* data = text.constData();
        MpvLibrary::get()->set_property_async(m_mpv, 0, name, MPV_FORMAT_STRING, &data);
        break;
    }
    }
}

void MpvSession::command(const QStringList& arguments) {
    if (m_mpv == nullptr)
        return;
    // Pointers are taken only after bytes has stopped growing, so none of them refers to an
    // element that a reallocation moved.
    std::vector<QByteArray> bytes;
    std::vector<const char*> pointers;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    for (const QByteArray& argument : bytes)
        pointers.push_back(argument.constData());
    // mpv's command arrays end with a null pointer.
    pointers.push_back(nullptr);
    MpvLibrary::get()->command_async(m_mpv, 0, pointers.data());
}

void MpvSession::observe(const char* name) {
    if (m_mpv == nullptr)
        return;
    // Each observation gets its own id, starting at 1; the events are told apart by the property
    // name they carry.
    MpvLibrary::get()->observe_property(m_mpv, ++m_observeId, name, MPV_FORMAT_NODE);
}
