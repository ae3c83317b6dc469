// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>

namespace kavex::server {

// Reads a server-sent event stream chunk by chunk and hands back the "data" of each
// complete event. Other fields and comments are skipped. A line longer than the limit
// makes the stream invalid, so that a broken upstream cannot grow the buffer forever.
class SseParser {
public:
    explicit SseParser(qsizetype maxLine = 4 << 20)
        : _maxLine(maxLine) {}

    // Returns false once the stream is invalid.
    bool feed(const QByteArray& chunk, QList<QByteArray>& events);

private:
    void _line(QByteArray line, QList<QByteArray>& events);

    qsizetype _maxLine;
    QByteArray _pending;
    QByteArray _data;
    bool _hasData = false;
    bool _invalid = false;
};

} // namespace kavex::server
