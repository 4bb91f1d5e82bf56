/*
 * Tests how UdevWatcher turns device events into devicesChanged signals. A burst of noteEvent
 * calls is merged by a "coalesceTimer" child into one deferred signal. A source that cannot be
 * monitored falls back to a repeating "pollTimer" child, and that fallback is logged only when the
 * HID debug category is on. A working kernel or udev monitor uses a read socket notifier and
 * creates no poll timer.
 */
#include "tests/support/TestRegistry.h"
#include "link/HidLog.h"
#include "udev/UdevWatcher.h"

#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

class TestUdevWatcher : public QObject {
    Q_OBJECT
private slots:
    void burstOfEventsGivesOneChange();
    void fallsBackToPolling();
    void logsTheFallbackOnlyWhenAsked();
    void kernelMonitor();
    void udevMonitorNeedsUdevd();
};

void TestUdevWatcher::burstOfEventsGivesOneChange()
{
    UdevWatcher watcher(QStringLiteral("kernel"));
    QSignalSpy spy(&watcher, &UdevWatcher::devicesChanged);
    watcher.noteEvent();
    watcher.noteEvent();
    watcher.noteEvent();
    // Right after the three calls nothing has fired, which shows the signal is deferred to the
    // event loop rather than emitted per event.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE(spy.count(), 1);
    auto* coalesce = watcher.findChild<QTimer*>(QStringLiteral("coalesceTimer"));
    QVERIFY(coalesce);
    QVERIFY(!coalesce->isActive());  // nothing more to come
}

void TestUdevWatcher::fallsBackToPolling()
{
    UdevWatcher standard(QStringLiteral("no such source"));
    QVERIFY(!standard.monitoring());
    auto* poll = standard.findChild<QTimer*>(QStringLiteral("pollTimer"));
    QVERIFY(poll);
    QVERIFY(poll->isActive());
    QCOMPARE(poll->interval(), 1000);
    QVERIFY(!poll->isSingleShot());

    UdevWatcher quick(QStringLiteral("no such source"), nullptr, 1);
    QSignalSpy spy(&quick, &UdevWatcher::devicesChanged);
    // With 1 as third argument, the repeating poll timer must emit at least twice within
    // QTRY_VERIFY's default wait.
    QTRY_VERIFY(spy.count() >= 2);
}

// The HID log is off unless QT_LOGGING_RULES (or a filter rule) turns tintaro.hid.debug on.
void TestUdevWatcher::logsTheFallbackOnlyWhenAsked()
{
    QVERIFY(!lcHid().isDebugEnabled());
    QLoggingCategory::setFilterRules(QStringLiteral("tintaro.hid.debug=true"));
    // The guard clears the rules on every exit, including a failed check, so later tests again
    // find the category off as checked above.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // This must come before constructing the watcher, which logs during construction; the test
    // fails if the message never appears.
    QTest::ignoreMessage(QtDebugMsg, "no no such source monitor on hidraw: polling every 1000 ms");
    UdevWatcher watcher(QStringLiteral("no such source"));
    QVERIFY(!watcher.monitoring());
}

void TestUdevWatcher::kernelMonitor()
{
    UdevWatcher watcher(QStringLiteral("kernel"));
    if (!watcher.monitoring())
        QSKIP("no netlink uevent socket available here");
    QVERIFY(!watcher.findChild<QTimer*>(QStringLiteral("pollTimer")));
    auto* notifier = watcher.findChild<QSocketNotifier*>();
    QVERIFY(notifier);
    QVERIFY(notifier->isEnabled());
    QCOMPARE(notifier->type(), QSocketNotifier::Read);
}

void TestUdevWatcher::udevMonitorNeedsUdevd()
{
    UdevWatcher watcher(QStringLiteral("udev"));
    // The udev monitor is expected to work exactly when udevd's control socket exists, and the
    // poll timer exactly when it does not.
    const bool udevd = QFile::exists(QStringLiteral("/run/udev/control"));
    QCOMPARE(watcher.monitoring(), udevd);
    QCOMPARE(watcher.findChild<QTimer*>(QStringLiteral("pollTimer")) != nullptr, !udevd);
}

TINTARO_REGISTER_TEST(TestUdevWatcher);
#include "test_udevwatcher.moc"
