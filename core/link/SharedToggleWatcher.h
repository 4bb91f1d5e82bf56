// SharedToggleWatcher: the transmitter's shared toggle bits as other programs move them.
#pragma once

#include "link/DeviceLock.h"

#include <QFileSystemWatcher>
#include <QObject>

#include <memory>
#include <optional>

class Transmitter;

// Tells when the shared toggle bits of the transmitter's device change, whoever wrote them,
// without taking the lock and without waiting: inotify on the holder and toggle files beside
// the lock (and on their folder, for files that appear). Each change is read back through
// the lock's own trusted reading; a link among the files only brings a needless re-read.
class SharedToggleWatcher : public QObject {
    Q_OBJECT
public:
    // Follows the transmitter's device; watches nothing until the first refresh().
    explicit SharedToggleWatcher(Transmitter& transmitter, QObject* parent = nullptr);

public slots:
    // Follows a new device and reads the bits again; togglesChanged when they differ.
    void refresh();

signals:
    void togglesChanged(const SharedToggles& toggles);

private:
    void watchFiles();

    Transmitter& m_transmitter;
    std::shared_ptr<DeviceLock> m_lock;   // the lock whose files are watched
    QFileSystemWatcher m_watcher;
    std::optional<SharedToggles> m_last;
};
