// SPDX-License-Identifier: MIT
#include "providers/SseParser.h"

namespace kavex::server {

// Cuts incoming bytes into lines and gathers "data:" lines until a blank line closes the event.
// The unfinished line waits in _pending and the unfinished event in _data, so a chunk may break
// anywhere.
bool SseParser::feed(const QByteArray& chunk, QList<QByteArray>& events) {
    if (_invalid) {
        return false;
    }
    _pending += chunk;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = _pending.indexOf('\n', start);
        if (end < 0) {
            break;
        }
        QByteArray line = _pending.mid(start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        _line(std::move(line), events);
        start = end + 1;
    }
    _pending.remove(0, start);
    // Checked after the loop, so events this chunk completed are in the list even when false is
    // returned.
    if (_pending.size() > _maxLine || _data.size() > _maxLine) {
        _invalid = true;
    }
    return !_invalid;
}

void SseParser::_line(QByteArray line, QList<QByteArray>& events) {
    if (line.isEmpty()) {
        if (_hasData) {
            events.append(_data);
        }
        _data.clear();
        _hasData = false;
        return;
    }
    if (!line.startsWith("data:")) {
        return; // comments, "event:", "id:", "retry:"
    }
    QByteArray value = line.mid(5);
    if (value.startsWith(' ')) {
        value.remove(0, 1);
    }
    // "data: a" then "data: b" gives "a\nb"; the flag lets an empty first line count too.
    if (_hasData) {
        _data += '\n';
    }
    _data += value;
    _hasData = true;
}

} // namespace kavex::server
