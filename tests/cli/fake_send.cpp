// tintaro-send over the fake transmitter, for trying command lines (the README's examples)
// without hardware: runs one command line, prints its standard output and error as the program
// would, its exit code, and every report the fake received.
//
//   fake_send TOGGLE-FILE [tintaro-send arguments...]
#include "TintaroSend.h"
#include "tests/support/FakeHidBackend.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: fake_send TOGGLE-FILE [ARGUMENTS...]\n";
        return 2;
    }
    args.removeFirst();
    const QString toggleFile = args.takeFirst();

    FakeHidBackend fake;
    FakeHidBackend::Device transmitter;
    transmitter.info.path = QStringLiteral("/dev/hidraw0");
    transmitter.info.vendorId = 0x16C0;
    transmitter.info.productId = 0x05DF;
    transmitter.product = QStringLiteral("RU5-Dadezuviriz");
    fake.plug(transmitter);

    QTextStream out(stdout);
    QTextStream err(stderr);
    cli::Environment env;
    env.backend = &fake;
    env.out = &out;
    env.err = &err;
    env.toggleFile = toggleFile;
    env.openCheck = [](const QString&) -> Result<void, int> { return {}; };
    env.pause = [](int) {};
    const int code = cli::runTintaroSend(args, env);
    out.flush();
    err.flush();
    QTextStream log(stderr);
    log << "[exit " << code << ", " << fake.sent.size() << " reports]\n";
    for (const auto& r : fake.sent)
        log << "[report " << QByteArray(reinterpret_cast<const char*>(r.bytes.data()), qsizetype(r.bytes.size())).toHex(' ')
            << "]\n";
    return code;
}
