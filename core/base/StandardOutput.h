#pragma once
// Standard output that may be lost: a full disk, a descriptor the caller closed, a pipe whose
// reader has gone. A program says why (the failing write's own errno) and ends with 1, instead
// of ending with 0 or being killed by SIGPIPE.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace stdoutput {

// Called first in main, before anything opens a file: SIGPIPE is ignored (a closed pipe becomes
// EPIPE), and a closed descriptor 0, 1 or 2 is taken by /dev/null opened for reading, so that
// no file opened later becomes standard output and a write there fails with EBADF, as on the
// closed descriptor. At exit, what stdio still holds for standard output is flushed; when that
// fails the program says why and ends with 1. `program` prefixes the message.
void guard(const char* program);

// "<program>: die Standardausgabe kann nicht geschrieben werden: <reason>\n" on standard error.
void reportFailure(const char* program, int error);

// Writes all of `bytes` to `fd`; 0, or the errno of the write that failed.
int writeAll(int fd, QByteArrayView bytes);

// Writes `text` to standard output: exitCode when it arrived, else the failure is reported and
// the result is 1.
int print(const char* program, const QString& text, int exitCode = 0);

// A descriptor as a device for QTextStream, remembering why the first failed write failed.
class FdDevice : public QIODevice {
public:
    explicit FdDevice(int fd);
    int failure() const { return m_failure; }  // 0 while every write arrived
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    int m_fd;
    int m_failure = 0;
};

} // namespace stdoutput
