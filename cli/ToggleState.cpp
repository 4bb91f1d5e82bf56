#include "cli/ToggleState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cli {

namespace {
const QString FileName = QStringLiteral("tintaro-send.toggle");
}

QString defaultToggleFile()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + u'/' + FileName;
    return QDir::homePath() + QStringLiteral("/.cache/") + FileName;
}

ToggleState loadToggleState(const QString& path)
{
    ToggleState state;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return state;
    // "rc5=0" and "frame=1", one per line; anything else is ignored.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray l = line.trimmed();
        if (l == "rc5=1")
            state.standard = true;
        else if (l == "frame=1")
            state.extended = true;
    }
    return state;
}

Result<void, QString> saveToggleState(const QString& path, const ToggleState& state)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray content = QByteArrayLiteral("rc5=") + (state.standard ? "1" : "0") +
                               QByteArrayLiteral("\nframe=") + (state.extended ? "1" : "0") + '\n';
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return {};
    return Failure{QStringLiteral("%1: %2").arg(path, file.errorString())};
}

} // namespace cli
