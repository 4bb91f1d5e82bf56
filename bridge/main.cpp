// tintaro-bridge: the modules as lights of a home-automation system, over MQTT.
#include "Bridge.h"
#include "BridgeConfig.h"
#include "BridgeLog.h"
#include "base/StandardOutput.h"
#include "base/Version.h"
#include "hidraw/HidapiBackend.h"
#include "emulator/EmulatedHid.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleText.h"
#include "link/DevicePath.h"
#include "sequence/HeaderValues.h"
#include "udev/UdevWatcher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitConfig = 2 };

// Returns the local host name, or an empty QString when gethostname fails. The buffer starts
// zeroed and gethostname may use at most 255 of its 256 bytes, so the last byte always stays a
// terminating zero, even if the name is cut short.
QString hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}

// Writes the message to stderr after the program's name and returns ExitConfig (2), so each caller
// can return it straight from main. Argument errors, configuration errors, password-file errors
// and a failed bridge start all end with this code.
int configError(const QString& message)
{
    QTextStream(stderr) << "tintaro-bridge: " << message << '\n';
    return ExitConfig;
}

// The help in German like the other two programs; Qt's own help prints English headings.
QString helpText(const QString& description, const QList<QCommandLineOption>& options)
{
    // Builds the left column for each option, such as "-h, --help" or "--config DATEI": a
    // one-character name gets one dash, a longer one gets two, and the value name follows after a
    // space. Every column is then padded to the widest one, so "-h, --help" (10 characters) gets
    // four spaces to line up with "--config DATEI" (14 characters).
    QStringList left;
    for (const QCommandLineOption& option : options) {
        QStringList names;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        left << names.join(QStringLiteral(", "))
                    + (option.valueName().isEmpty() ? QString() : QLatin1Char(' ') + option.valueName());
    }
    qsizetype width = 0;
    for (const QString& l : left)
        width = std::max(width, l.size());
    QString text = QStringLiteral("Aufruf: tintaro-bridge [Optionen]\n%1\n\nOptionen:\n").arg(description);
    for (qsizetype i = 0; i < options.size(); ++i)
        text += QStringLiteral("  %1  %2\n").arg(left[i], -int(width)).arg(options[i].description());
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // SIGTERM (systemd) and SIGINT end the bridge through the event loop, so it says "offline"
    // and disconnects cleanly. Blocked before any thread exists, read from a signalfd.
    sigset_t stopSignals;
    // The mask set here is inherited by every thread created later, QCoreApplication's included.
    // No thread then takes the default action for SIGTERM or SIGINT; the signals stay pending
    // until the signalfd below reads them.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Help and version leave through exit(): a lost output is caught there.
    stdoutput::guard("tintaro-bridge");

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tintaro-bridge"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TINTARO_VERSION));

    QCommandLineParser parser;
    const QString description =
        QStringLiteral("Meldet die RGB-Module als Lampen bei einem MQTT-Broker an (Home-Assistant-Discovery).");
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("zeigt diese Hilfe und endet"));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("zeigt die Versionsnummer und endet"));
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Konfigurationsdatei (Vorgabe %1).").arg(bridge::DefaultConfigFile),
                                          QStringLiteral("DATEI"));
    const QCommandLineOption brokerOption(QStringLiteral("broker"), QStringLiteral("Broker, überschreibt [mqtt] broker."),
                                          QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption nodeOption(QStringLiteral("node"), QStringLiteral("Knotenname, überschreibt [mqtt] node."),
                                        QStringLiteral("N"));
    const QCommandLineOption deviceOption(QStringLiteral("device"), QStringLiteral("Nur der Sender an diesem hidraw-Pfad."),
                                          QStringLiteral("PFAD"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Prüft Datei und Optionen und endet (0 gut, 2 mit Grund)."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Jeden Befehl protokollieren."));
    const QCommandLineOption virtualOption(QStringLiteral("virtual"),
                                           QStringLiteral("Nachgebildete Module statt des USB-Senders."));
    const QList<QCommandLineOption> options = {helpOption,  versionOption, configOption, brokerOption,
                                               nodeOption, deviceOption,  checkOption,  verboseOption,
                                               virtualOption};
    parser.addOptions(options);
    // An unknown option or a missing value ends the program with exit code 2 and Qt's error text.
    if (!parser.parse(QCoreApplication::arguments()))
        return configError(parser.errorText());
    // Help is checked before version, and both before the positional check, so "--help extra"
    // still prints the help and exits 0.
    if (parser.isSet(helpOption))
        return stdoutput::print("tintaro-bridge", helpText(description, options), ExitOk);
    if (parser.isSet(versionOption))
        return stdoutput::print("tintaro-bridge", QStringLiteral("tintaro-bridge " TINTARO_VERSION "\n"), ExitOk);
    if (!parser.positionalArguments().isEmpty())
        return configError(QStringLiteral("unerwartetes Argument „%1“").arg(parser.positionalArguments().first()));
    // --verbose switches on the debug level of the tintaro.bridge logging category.
    if (parser.isSet(verboseOption))
        QLoggingCategory::setFilterRules(QStringLiteral("tintaro.bridge.debug=true"));

    // loadConfig is told whether the path came from --config or is the default file.
    const bool explicitFile = parser.isSet(configOption);
    const QString file = explicitFile ? parser.value(configOption) : bridge::DefaultConfigFile;
    auto loaded = bridge::loadConfig(file, explicitFile);
    if (!loaded)
        return configError(loaded.error());
    // QCommandLineParser::value returns an empty string for an option that is not set, so an
    // override is empty unless --broker or --node was given.
    bridge::ConfigOverrides overrides;
    overrides.broker = parser.value(brokerOption);
    overrides.node = parser.value(nodeOption);
    const auto config = bridge::finishConfig(*loaded, overrides, hostName());
    if (!config)
        return configError(config.error());
    bridge::BridgeSetup setup;
    setup.devicePath = parser.value(deviceOption);
    setup.version = QStringLiteral(TINTARO_VERSION);
    // The password file is read only when the configuration names one. Because this happens before
    // --check is handled, --check also fails with code 2 when that file cannot be read.
    if (!config->passwordFile.isEmpty()) {
        const auto password = bridge::readPasswordFile(config->passwordFile);
        if (!password)
            return configError(password.error());
        setup.password = *password;
    }
    // --check stops after the file, the overrides and the password file have all been accepted. It
    // prints the node, host, effective port and a TLS mark, and nothing is opened or connected.
    if (parser.isSet(checkOption)) {
        return stdoutput::print("tintaro-bridge", QStringLiteral("Konfiguration in Ordnung: Knoten %1, Broker %2:%3%4\n")
                                                      .arg(config->node, config->host)
                                                      .arg(config->effectivePort())
                                                      .arg(config->tls() ? QStringLiteral(" (TLS)") : QString()),
                                ExitOk);
    }

    // Both the hidapi backend and the udev watcher are built even in virtual mode. The watcher is
    // handed to the bridge only for a real transmitter.
    HidapiBackend hid;
    UdevWatcher watcher(QStringLiteral("udev"));
    // Virtual: the lights drive emulated modules; each command's result goes to the log.
    const bool virtualModules = parser.isSet(virtualOption) || config->virtualTransmitter;
    // The virtual transmitter has no device node to open; a real one must open for this user.
    if (!virtualModules)
        setup.openCheck = checkDeviceOpens;
    // Each emulated module gets the step count of the variant configured for it, indexed in step
    // with config->modules.
    emulator::ModuleEmulator modules;
    emulator::VirtualTransmitterBackend virtualBackend(modules);
    for (int m = 0; m < emulator::ModuleCount; ++m)
        modules.setSteps(m, variantMaxSteps(config->modules[std::size_t(m)].variant));
    // The reference picks one of two objects that live on main's stack until it returns, so the
    // bridge's backend stays valid for the whole event loop.
    HidBackend& backend = virtualModules ? static_cast<HidBackend&>(virtualBackend) : hid;
    // The lights' states are then read back from the emulated modules.
    if (virtualModules)
        setup.emulator = &modules;
    bridge::Bridge bridge(*config, setup, backend, virtualModules ? nullptr : &watcher);
    // In virtual mode, each finished command logs one line per emulated module with its current
    // state.
    if (virtualModules)
        QObject::connect(&bridge, &bridge::Bridge::commandDone, &app, [&modules] {
            for (int m = 0; m < emulator::ModuleCount; ++m)
                qCInfo(bridgeLog).noquote() << emulator::moduleLine(modules, m);
        });
    // A failed start is reported like a configuration error and exits with code 2.
    if (const auto started = bridge.start(); !started)
        return configError(started.error());

    // The signalfd delivers the two signals blocked at the top of main. It is non-blocking so the
    // read in the handler never stalls the event loop, and close-on-exec so the descriptor is not
    // inherited.
    const int signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    QSocketNotifier stopNotifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        // info is zeroed first, so a read that fills nothing logs signal 0.
        signalfd_siginfo info{};
        [[maybe_unused]] const ssize_t got = ::read(signalFd, &info, sizeof info);
        qCInfo(bridgeLog) << "beendet durch Signal" << info.ssi_signo;
        bridge.stop();
        QCoreApplication::quit();
    });
    // Any non-zero result of the event loop becomes ExitFailed (1).
    const int code = app.exec();
    ::close(signalFd);
    return code == 0 ? ExitOk : ExitFailed;
}
