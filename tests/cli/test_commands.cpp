// The direct commands and the reset through the fake transmitter: the exact reports, the echo
// lines, the toggles kept between runs, the pacing and a refused report.
#include "tests/cli/CliRig.h"
#include "tests/support/TestRegistry.h"

#include "cli/ToggleState.h"

#include <QTest>

#include <cerrno>

class TestCliCommands : public QObject {
    Q_OBJECT
private slots:
    void reports_data();
    void reports();
    void quietSendsWithoutEcho();
    void togglesAlternateAcrossRuns_data();
    void togglesAlternateAcrossRuns();
    void standardAndExtendedTogglesAreSeparate();
    void toggleOptionSetsTheBitForOneSend();
    void toggleFileUnderRuntimeDirElseCache();
    void resetIsPacedWithRepeatAndDelay();
    void directCommandsAreNotPaced();
    void refusedReportStopsTheRun_data();
    void refusedReportStopsTheRun();
};

void TestCliCommands::reports_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("echo");

    // Fresh toggle state: both bits clear.
    QTest::newRow("rc5 R+") << QStringList{"rc5", "0", "18"} << QStringList{"00 0e c0 48 00 00 00"}
                            << QStringList{"RC5-Daten: 0E C0 48 "};
    QTest::newRow("rc5 toggle 1") << QStringList{"--toggle", "1", "rc5", "0", "18"}
                                  << QStringList{"00 0e e0 48 00 00 00"} << QStringList{"RC5-Daten: 0E E0 48 "};
    QTest::newRow("rc5 31 63") << QStringList{"rc5", "31", "63"} << QStringList{"00 0e df fc 00 00 00"}
                               << QStringList{"RC5-Daten: 0E DF FC "};
    QTest::newRow("rc5 ignores module") << QStringList{"--module", "3", "rc5", "5", "1"}
                                        << QStringList{"00 0e c5 04 00 00 00"}
                                        << QStringList{"RC5-Daten: 0E C5 04 "};
    QTest::newRow("frame module 2 channel 1") << QStringList{"--module", "2", "frame", "1", "200"}
                                              << QStringList{"00 10 89 c8 00 00 00"}
                                              << QStringList{"RC5-Daten: 10 89 C8 "};
    QTest::newRow("frame all channel 3 toggle") << QStringList{"--toggle", "1", "frame", "3", "0"}
                                                << QStringList{"00 10 bf 00 00 00 00"}
                                                << QStringList{"RC5-Daten: 10 BF 00 "};
    QTest::newRow("frame module 0 store mode") << QStringList{"--module", "0", "frame", "3", "144"}
                                               << QStringList{"00 10 83 90 00 00 00"}
                                               << QStringList{"RC5-Daten: 10 83 90 "};
    QTest::newRow("rgb module 2") << QStringList{"--module", "2", "rgb", "255", "128", "0"}
                                  << QStringList{"00 10 88 ff 00 00 00", "00 10 89 80 00 00 00",
                                                 "00 10 8a 00 00 00 00"}
                                  << QStringList{"RC5-Daten: 10 88 FF ", "RC5-Daten: 10 89 80 ",
                                                 "RC5-Daten: 10 8A 00 "};
    QTest::newRow("rgb module 3 red, toggle 1") << QStringList{"--module=3", "--toggle=1", "rgb", "255", "0", "0"}
                                                << QStringList{"00 10 ac ff 00 00 00", "00 10 ad 00 00 00 00",
                                                               "00 10 ae 00 00 00 00"}
                                                << QStringList{"RC5-Daten: 10 AC FF ", "RC5-Daten: 10 AD 00 ",
                                                               "RC5-Daten: 10 AE 00 "};
    QTest::newRow("mode 3 module 1") << QStringList{"--module", "1", "mode", "3"}
                                     << QStringList{"00 10 87 83 00 00 00"} << QStringList{"RC5-Daten: 10 87 83 "};
    QTest::newRow("mode 2 all") << QStringList{"mode", "2"} << QStringList{"00 10 9f 82 00 00 00"}
                                << QStringList{"RC5-Daten: 10 9F 82 "};
    QTest::newRow("mode 9") << QStringList{"mode", "9"} << QStringList{"00 10 9f 89 00 00 00"}
                            << QStringList{"RC5-Daten: 10 9F 89 "};
    QTest::newRow("mode 0 store") << QStringList{"mode", "0", "--store"}
                                  << QStringList{"00 10 9f 80 00 00 00", "00 10 bf 90 00 00 00"}
                                  << QStringList{"RC5-Daten: 10 9F 80 ", "RC5-Daten: 10 BF 90 "};
    QTest::newRow("reset all") << QStringList{"reset"}
                               << QStringList{"00 10 bf 80 00 00 00", "00 10 bf 80 00 00 00",
                                              "00 10 9f 00 00 00 00", "00 10 9f 00 00 00 00"}
                               << QStringList{"RC5-Daten: 10 BF 80 ", "RC5-Daten: 10 BF 80 ",
                                              "RC5-Daten: 10 9F 00 ", "RC5-Daten: 10 9F 00 "};
    QTest::newRow("reset module 0 once") << QStringList{"--repeat", "1", "--module", "0", "reset"}
                                         << QStringList{"00 10 a3 80 00 00 00", "00 10 83 00 00 00 00"}
                                         << QStringList{"RC5-Daten: 10 A3 80 ", "RC5-Daten: 10 83 00 "};
}

void TestCliCommands::reports()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, reports);
    QFETCH(QStringList, echo);
    CliRig rig;
    rig.fake.plugTransmitter();
    const CliRun r = rig.run(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(rig.reports(), reports);
    QCOMPARE(r.out, echo.join(u'\n') + u'\n');
}

void TestCliCommands::quietSendsWithoutEcho()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    const CliRun r = rig.run({"--quiet", "rgb", "1", "2", "3"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(rig.reports(),
             (QStringList{"00 10 9c 01 00 00 00", "00 10 9d 02 00 00 00", "00 10 9e 03 00 00 00"}));
}

void TestCliCommands::togglesAlternateAcrossRuns_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::newRow("rc5") << QStringList{"rc5", "0", "18"} << QStringList{"00 0e c0 48 00 00 00"}
                         << QStringList{"00 0e e0 48 00 00 00"};
    QTest::newRow("frame") << QStringList{"frame", "3", "144"} << QStringList{"00 10 9f 90 00 00 00"}
                           << QStringList{"00 10 bf 90 00 00 00"};
    QTest::newRow("rgb") << QStringList{"--module", "0", "rgb", "9", "8", "7"}
                         << QStringList{"00 10 80 09 00 00 00", "00 10 81 08 00 00 00", "00 10 82 07 00 00 00"}
                         << QStringList{"00 10 a0 09 00 00 00", "00 10 a1 08 00 00 00", "00 10 a2 07 00 00 00"};
    QTest::newRow("mode") << QStringList{"--module", "1", "mode", "3"} << QStringList{"00 10 87 83 00 00 00"}
                          << QStringList{"00 10 a7 83 00 00 00"};
    // Two clicks per run: the second run starts where the first one's store left the bit.
    QTest::newRow("mode store") << QStringList{"mode", "1", "--store"}
                                << QStringList{"00 10 9f 81 00 00 00", "00 10 bf 90 00 00 00"}
                                << QStringList{"00 10 9f 81 00 00 00", "00 10 bf 90 00 00 00"};
}

void TestCliCommands::togglesAlternateAcrossRuns()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    CliRig rig;
    rig.fake.plugTransmitter();
    QCOMPARE(rig.run(args).code, 0);
    QCOMPARE(rig.reports(), first);
    rig.fake.sent.clear();
    QCOMPARE(rig.run(args).code, 0);
    QCOMPARE(rig.reports(), second);
}

void TestCliCommands::standardAndExtendedTogglesAreSeparate()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    rig.run({"rc5", "0", "1"});
    rig.run({"frame", "0", "1"});
    rig.run({"rc5", "0", "1"});
    rig.run({"reset"});  // reset carries its own toggles and leaves both bits alone
    rig.run({"frame", "0", "1"});
    rig.run({"rc5", "0", "1"});
    QCOMPARE(rig.reports(), (QStringList{"00 0e c0 04 00 00 00", "00 10 9c 01 00 00 00", "00 0e e0 04 00 00 00",
                                         "00 10 bf 80 00 00 00", "00 10 bf 80 00 00 00", "00 10 9f 00 00 00 00",
                                         "00 10 9f 00 00 00 00", "00 10 bc 01 00 00 00", "00 0e c0 04 00 00 00"}));
    QCOMPARE(cli::loadToggleState(rig.toggleFile), (cli::ToggleState{true, false}));
}

void TestCliCommands::toggleOptionSetsTheBitForOneSend()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    rig.run({"--toggle", "1", "frame", "0", "1"});
    rig.run({"frame", "0", "1"});       // the bit inverted after the forced one: 0
    rig.run({"--toggle", "0", "frame", "0", "1"});
    rig.run({"frame", "0", "1"});       // 1
    QCOMPARE(rig.reports(), (QStringList{"00 10 bc 01 00 00 00", "00 10 9c 01 00 00 00", "00 10 9c 01 00 00 00",
                                         "00 10 bc 01 00 00 00"}));
}

void TestCliCommands::toggleFileUnderRuntimeDirElseCache()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    const QString withRuntime = cli::defaultToggleFile();
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", dir.path().toLocal8Bit());
    const QString withoutRuntime = cli::defaultToggleFile();
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_RUNTIME_DIR", runtime);
    restore("HOME", home);
    QCOMPARE(withRuntime, dir.path() + QStringLiteral("/tintaro-send.toggle"));
    QCOMPARE(withoutRuntime, dir.path() + QStringLiteral("/.cache/tintaro-send.toggle"));

    // The cache folder is made when it is missing.
    QVERIFY(cli::saveToggleState(withoutRuntime, {true, false}).ok());
    QCOMPARE(cli::loadToggleState(withoutRuntime), (cli::ToggleState{true, false}));
}

void TestCliCommands::resetIsPacedWithRepeatAndDelay()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    QCOMPARE(rig.run({"--repeat", "3", "--delay", "40", "--module", "6", "reset"}).code, 0);
    QCOMPARE(rig.reports(), repeated("00 10 bb 80 00 00 00", 3) + repeated("00 10 9b 00 00 00 00", 3));
    QCOMPARE(rig.pauses, (std::vector<int>{40, 40, 40, 40, 40, 40}));
}

void TestCliCommands::directCommandsAreNotPaced()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    rig.run({"--repeat", "5", "--delay", "100", "rgb", "1", "2", "3"});
    rig.run({"--repeat", "5", "--delay", "100", "mode", "1", "--store"});
    rig.run({"--repeat", "5", "--delay", "100", "rc5", "1", "2"});
    QCOMPARE(rig.reports().size(), 6);
    QCOMPARE(rig.pauses, std::vector<int>{});
}

void TestCliCommands::refusedReportStopsTheRun_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("line");
    QTest::newRow("rc5 EPIPE") << QStringList{"rc5", "0", "1"} << EPIPE
                               << QStringLiteral("SET FEATURE ERROR: Broken pipe (20)");
    QTest::newRow("rgb EIO") << QStringList{"rgb", "1", "2", "3"} << EIO
                             << QStringLiteral("SET FEATURE ERROR: Input/output error (5)");
    QTest::newRow("reset ENODEV") << QStringList{"reset"} << ENODEV
                                  << QStringLiteral("SET FEATURE ERROR: No such device (13)");
    QTest::newRow("mode store EACCES") << QStringList{"mode", "1", "--store"} << EACCES
                                       << QStringLiteral("SET FEATURE ERROR: Permission denied (D)");
}

void TestCliCommands::refusedReportStopsTheRun()
{
    QFETCH(QStringList, args);
    QFETCH(int, errorCode);
    QFETCH(QString, line);
    CliRig rig;
    const QString id = rig.fake.plugTransmitter();
    rig.fake.setFailErrno(id, errorCode);
    const CliRun r = rig.run(args);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, line + u'\n');
    QCOMPARE(r.out, QString());
    QCOMPARE(rig.fake.attempts, 1);
}

TINTARO_REGISTER_TEST(TestCliCommands);
#include "test_commands.moc"
