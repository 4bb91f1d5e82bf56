/*
 * Keeps a QFileSystemWatcher on the state folder of the transmitter's current DeviceLock and on
 * the files there that carry the lock's state prefix. A device change, file change or folder
 * change calls refresh. It re-reads the bits with peekToggles and emits togglesChanged only when
 * they differ from the last reading.
 */
#include "link/SharedToggleWatcher.h"

#include "link/Transmitter.h"

#include <QDir>
#include <QFileInfo>

SharedToggleWatcher::SharedToggleWatcher(Transmitter& transmitter, QObject* parent)
    : QObject(parent), m_transmitter(transmitter)
{
    connect(&m_transmitter, &Transmitter::deviceChanged, this, &SharedToggleWatcher::refresh);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SharedToggleWatcher::refresh);
    // A new file (another user's first write) is watched from then on.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchFiles();
        refresh();
    });
}

void SharedToggleWatcher::watchFiles()
{
    if (!m_lock || m_lock->stateFolder().isEmpty())
        return;
    const QDir folder(m_lock->stateFolder());
    const QStringList watched = m_watcher.files();
    // Hidden and system entries are listed too; symbolic links are skipped, and paths already
    // watched are not added twice.
    for (const QFileInfo& file :
         folder.entryInfoList({m_lock->stateFilePrefix() + u'*'}, QDir::Files | QDir::System | QDir::Hidden)) {
        if (file.isSymLink() || watched.contains(file.filePath()))
            continue;
        m_watcher.addPath(file.filePath());
    }
}

void SharedToggleWatcher::refresh()
{
    const std::shared_ptr<DeviceLock> lock = m_transmitter.deviceLock();
    // Any change of lock, including to none, drops every watched path and forgets the last
    // reading. The first successful reading of the new lock is therefore always emitted.
    if (lock != m_lock) {
        if (!m_watcher.files().isEmpty())
            m_watcher.removePaths(m_watcher.files());
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        m_lock = lock;
        m_last.reset();
        // Watching starts only when the device has a lock node and the state folder exists as a
        // directory.
        if (m_lock && !m_lock->lockPath().isEmpty() && !m_lock->stateFolder().isEmpty() &&
            QFileInfo(m_lock->stateFolder()).isDir()) {
            m_watcher.addPath(m_lock->stateFolder());
            watchFiles();
        }
    }
    if (!m_lock)
        return;
    const std::optional<SharedToggles> now = m_lock->peekToggles();
    // A failed peek keeps the previous reading and emits nothing.
    if (!now || now == m_last)
        return;
    m_last = now;
    emit togglesChanged(*now);
}
