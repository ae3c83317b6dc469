// SPDX-License-Identifier: MIT
#include "presentation/page/chat/MessageListSpeech.h"

#include "presentation/page/chat/AiMessage.h"
#include "presentation/page/chat/MessageEntryText.h"
#include "presentation/page/chat/MessageListAccessible.h"
#include "presentation/page/chat/MessageListView.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QSet>

namespace kavex {

// Follows the conversation on behalf of a screen reader. After a change, entriesChanged() compares
// the entry ids with the last ones, tells the accessible list what was added, drops cached
// readings of entries that went away, and then looks whether the last entry is an answer in
// progress. New whole sentences of that answer pass through _readSentences() and _announce(), at
// once or by way of _pendingRead when the last read was too recent. _announced marks how far into
// the reading text the reader has got, so pieces do not repeat while the text grows.
MessageListSpeech::MessageListSpeech(MessageListView* view)
    : QObject(view)
    , _view(view) {
    _pendingRead.setSingleShot(true);
    connect(&_pendingRead, &QTimer::timeout, this, &MessageListSpeech::_readSentences);
}

QString MessageListSpeech::readingText(int index) {
    const MessageItem* entry = _view->item(index);
    if (!entry) {
        return {};
    }
    const QString source = entrySourceText(*entry);
    Reading& reading = _readings[entry->id()];
    // A cached text serves while the source is the same; an empty one for a non-empty source is
    // built again at the next call.
    if (reading.source != source || (reading.text.isEmpty() && !source.isEmpty())) {
        reading.source = source;
        reading.text = entryReadingText(*entry);
    }
    return reading.text;
}

void MessageListSpeech::entriesChanged() {
    bool changed = false;
    // Runs without a reader too, since it also moves _ids forward: otherwise a reader started
    // later would be told of old entries as added.
    const QList<int> added = _takeAdded(changed);
    if (QAccessible::isActive()) {
        if (auto* list = dynamic_cast<MessageListAccessible*>(
                QAccessible::queryAccessibleInterface(_view))) {
            list->entriesChanged(added);
        }
    }
    if (changed && !_readings.isEmpty()) {
        QSet<QString> present;
        for (int i = 0; i < _view->count(); ++i) {
            present.insert(_view->item(i)->id());
        }
        for (auto it = _readings.begin(); it != _readings.end();) {
            it = present.contains(it.key()) ? std::next(it) : _readings.erase(it);
        }
    }

    // The answer being generated is the last entry while the conversation is in progress.
    const int last = _view->count() - 1;
    const bool streaming =
        _view->inProgress() && last >= 0 && _view->item(last)->kind() == MessageItem::Kind::answer;
    const QString streamingId = streaming ? _view->item(last)->id() : QString();
    if (!_streamingId.isEmpty() && _streamingId != streamingId) {
        // It ended (or gave way to a new one): the reader gets the rest of it.
        for (int i = 0; i < _view->count(); ++i) {
            if (_view->item(i)->id() == _streamingId) {
                if (_listened()) {
                    // The full length, not a sentence end: the last words may have no stop, or no
                    // blank after it.
                    _announce(i, readingText(i).size());
                }
                break;
            }
        }
        _streamingId.clear();
        _pendingRead.stop();
        _sinceRead.invalidate();
    }
    if (streamingId.isEmpty()) {
        return;
    }
    if (_streamingId != streamingId) {
        _streamingId = streamingId;
        _announced = 0;
    }
    if (!_listened()) {
        return; // nobody listens: the answer is not read out, nor parsed for it
    }
    if (_interval > 0 && _sinceRead.isValid() && _sinceRead.elapsed() < _interval) {
        // With an interval of 250 ms and 100 ms gone the read comes in 150 ms; the fragments
        // arriving until then share it.
        if (!_pendingRead.isActive()) {
            _pendingRead.start(int(_interval - _sinceRead.elapsed()));
        }
        return;
    }
    _readSentences();
}

void MessageListSpeech::_readSentences() {
    const int last = _view->count() - 1;
    // Reached from the timer as well, so what held when it was started is checked again.
    if (_streamingId.isEmpty() || last < 0 || _view->item(last)->id() != _streamingId ||
        !_listened()) {
        return;
    }
    _sinceRead.start();
    const QString text = readingText(last);
    _announce(last, _lastSentenceEnd(text, _announced));
}

QList<int> MessageListSpeech::_takeAdded(bool& changed) {
    // A streamed fragment keeps every id where it was: told apart without building sets.
    bool same = _ids.size() == _view->count();
    for (int i = 0; same && i < _view->count(); ++i) {
        same = _ids[i] == _view->item(i)->id();
    }
    changed = !same;
    if (same) {
        return {};
    }
    const QSet<QString> before(_ids.cbegin(), _ids.cend());
    QStringList now;
    QList<int> added;
    now.reserve(_view->count());
    for (int i = 0; i < _view->count(); ++i) {
        now << _view->item(i)->id();
        // Ids [a, b] turning into [a, b, c] give {2}; a removal or a reordering gives no index,
        // though changed is true.
        if (!before.contains(now.back())) {
            added << i;
        }
    }
    _ids = std::move(now);
    return added;
}

bool MessageListSpeech::_listened() const {
    static const QMetaMethod signal = QMetaMethod::fromSignal(&MessageListSpeech::announced);
    return QAccessible::isActive() || isSignalConnected(signal);
}

void MessageListSpeech::_announce(int index, qsizetype upTo) {
    const QString text = readingText(index);
    // The text is rebuilt as a whole and may come out shorter than what was announced; then
    // nothing is sent until it grows past the mark.
    const qsizetype from = std::min(_announced, text.size());
    upTo = std::min(upTo, text.size());
    if (upTo <= from) {
        return;
    }
    const QString piece = text.mid(from, upTo - from);
    // Moved on before the check for blanks: a piece of spaces alone counts as read and is not
    // taken up again.
    _announced = upTo;
    if (piece.trimmed().isEmpty()) {
        return;
    }
    Q_EMIT announced(index, int(from), piece);
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(_view);
    if (QAccessibleInterface* entry = list ? list->child(index) : nullptr) {
        QAccessibleTextInsertEvent event(entry, int(from), piece);
        QAccessible::updateAccessibility(&event);
    }
}

qsizetype MessageListSpeech::_lastSentenceEnd(const QString& text, qsizetype from) {
    // A sentence is whole once a blank follows its stop; the end of a line ends one too.
    for (qsizetype i = text.size() - 1; i >= from && i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            return i + 1;
        }
        const bool stop = c == u'.' || c == u'!' || c == u'?' || c == u'…';
        // "One. Two" read from 0 gives 4, while "One." and "3.14" give 0, as no blank follows the
        // stop.
        if (stop && i + 1 < text.size() && text.at(i + 1).isSpace()) {
            return i + 1;
        }
    }
    return from;
}

} // namespace kavex
