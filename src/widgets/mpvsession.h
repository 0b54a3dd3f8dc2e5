#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <atomic>

struct mpv_handle;
struct mpv_event;

// One libmpv player core. mpv wakes us from its own threads and the events are then read on this
// object's thread, so the user interface never waits on playback; commands go out
// asynchronously.
//
// Only the file of the latest load() is reported: the start, load, end and failure events of a
// file it replaced, or of one unloaded, are dropped. Property values are always passed on, as
// they are the core's current state and mpv reports a value only when it changes.
class MpvSession : public QObject {
    Q_OBJECT
public:
    // audioOutputs is mpv's "ao" list, e.g. "pulse,alsa,null".
    explicit MpvSession(const QString& audioOutputs, QObject* parent = nullptr);
    ~MpvSession() override;

    // False when mpv could not be created, for the reason failure() gives; every call is then a
    // no-op.
    bool isValid() const { return m_mpv != nullptr; }
    QString failure() const { return m_failure; }
    mpv_handle* handle() const { return m_mpv; }

    // Replaces whatever plays by path, which starts playing (unless "pause" is set).
    void load(const QString& path);
    // Unloads the file: its decoders and the file itself are released.
    void unload();
    // Between fileStarted and the end of the latest load's file.
    bool hasFile() const { return m_stage == Stage::Running; }

    // Sets a property from a bool, an integer, a double or a string, asynchronously.
    void set(const char* name, const QVariant& value);
    void command(const QStringList& arguments);
    // Reports the property through propertyChanged, with QVariant() while it is unavailable.
    void observe(const char* name);

signals:
    void fileStarted();
    void fileLoaded();
    // The file stopped playing without an error (stopped, unloaded or replaced).
    void fileEnded();
    void fileFailed(const QString& reason);
    void propertyChanged(const QString& name, const QVariant& value);

private:
    enum class Stage { Idle, Requested, Accepted, Running };

    static void wakeUp(void* self);
    void readEvents();
    void handleEvent(const mpv_event& event);

    mpv_handle* m_mpv = nullptr;
    QString m_failure; // why m_mpv could not be made
    std::atomic<bool> m_wakePending{false};
    Stage m_stage = Stage::Idle;
    quint64 m_loadId = 0;    // reply id of the latest load command
    QString m_lastError;     // mpv's last error message while the latest load's file ran
    quint64 m_observeId = 0; // reply id of the last observed property
};
