#pragma once
// The benchmarks' reading of the process's own memory: a field of /proc/self/status in MiB.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

namespace velmora::bench {

// "VmRSS" (resident now), "VmHWM" (the peak), ...; 0 when it cannot be read.
inline double proc_status_mib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

inline double rss_mib() { return proc_status_mib("VmRSS"); }

}  // namespace velmora::bench
