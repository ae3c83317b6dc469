// SPDX-License-Identifier: MIT
// Small measuring aids the benchmark drivers share: ports, file limits, memory of a
// process and percentiles of a sample.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <algorithm>
#include <sys/resource.h>
#include <vector>

namespace kavex::bench {

// Many loopback connections need more descriptors than the soft limit allows.
inline void raiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A kilobyte figure such as "VmRSS:" or "VmHWM:" from /proc/<process>/status; -1 when
// it cannot be read.
inline long statusKb(const QString& process, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// This process's resident set, in kilobytes; -1 when unknown.
inline long residentKb() {
    return statusKb(QStringLiteral("self"), "VmRSS:");
}

// A process's peak resident set, in megabytes; 0 when unknown.
inline double peakRssMb(qint64 pid) {
    const long kb = statusKb(QString::number(pid), "VmHWM:");
    return kb < 0 ? 0 : double(kb) / 1024.0;
}

// The value below which the fraction `p` of the sample lies; 0 for an empty one.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

} // namespace kavex::bench
