/*
 * Keeps failures of standard output visible rather than silent. guard prepares the process once.
 * All writes go through writeAll, which loops over partial writes and returns the errno of the
 * first failure. print and FdDevice both build on writeAll, and FdDevice keeps only its first
 * failure for the caller to check after flushing. An atexit handler reports output that stdio
 * still held and could not deliver.
 */
#include "base/StandardOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace stdoutput {

namespace {

const char* g_program = "";

void flushAtExit()
{
    // errno is cleared so that a failing flush which sets no errno is reported as EIO rather than
    // with a stale value.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    reportFailure(g_program, errno ? errno : EIO);
    // Exit code 1 from within exit(): _exit, as exit() must not be called again.
    std::fflush(stderr);
    ::_exit(1);
}

} // namespace

void guard(const char* program)
{
    g_program = program;
    std::signal(SIGPIPE, SIG_IGN);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Only a descriptor that fcntl reports as EBADF is filled; an open descriptor, or any
        // other error, is left alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one.
        const int taken = ::open("/dev/null", O_RDONLY);
        // A descriptor other than fd is closed again, so no stray descriptor stays open.
        if (taken >= 0 && taken != fd)
            ::close(taken);
    }
    std::atexit(flushAtExit);
}

void reportFailure(const char* program, int error)
{
    const QByteArray message = QByteArray(program) + ": die Standardausgabe kann nicht geschrieben werden: " +
                               QByteArray(std::strerror(error)) + '\n';
    writeAll(STDERR_FILENO, message);
}

int writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        // An interrupted write is retried at the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as EIO, so the loop cannot spin without progress.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

int print(const char* program, const QString& text, int exitCode)
{
    // Whatever stdio holds goes first, in order.
    std::fflush(stdout);
    if (const int error = writeAll(STDOUT_FILENO, text.toLocal8Bit())) {
        reportFailure(program, error);
        return 1;
    }
    return exitCode;
}

FdDevice::FdDevice(int fd) : m_fd(fd)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 FdDevice::writeData(const char* data, qint64 length)
{
    if (const int error = writeAll(m_fd, QByteArrayView(data, length))) {
        // Later failures do not overwrite the first reason.
        if (m_failure == 0)
            m_failure = error;
        // Returning -1 makes QTextStream set its status to WriteFailed, which main checks
        // alongside failure().
        return -1;
    }
    return length;
}

} // namespace stdoutput
