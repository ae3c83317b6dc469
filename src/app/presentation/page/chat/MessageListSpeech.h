// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace kavex {

class MessageListView;

// What the conversation says to a screen reader: each entry's reading text, kept while the
// entry stays the same, and the streaming answer read out as it grows. A growing answer is
// announced a whole sentence at a time (never fragment by fragment) and its rest when it
// ends, as text inserted into the answer's accessible object, which is what live regions
// amount to in this Qt.
class MessageListSpeech : public QObject {
    Q_OBJECT
public:
    explicit MessageListSpeech(MessageListView* view);

    [[nodiscard]] QString readingText(int index);
    void entriesChanged();
    // A growing answer's reading text is built from the whole answer: it is built again at
    // most this often (ms) while fragments pour in, so a long answer does not cost a parse
    // per fragment. 0: at every fragment.
    void setReadingInterval(int milliseconds) { _interval = milliseconds; }
    static constexpr int kReadingInterval = 250;

signals:
    // Text handed to the reader, with where it starts in the answer's reading text.
    void announced(int index, int position, const QString& text);

private:
    struct Reading {
        QString source;
        QString text;
    };
    // A screen reader, or anyone connected to announced().
    [[nodiscard]] bool _listened() const;
    void _announce(int index, qsizetype upTo);
    // Announces the whole sentences the streaming answer has gained.
    void _readSentences();
    [[nodiscard]] static qsizetype _lastSentenceEnd(const QString& text, qsizetype from);
    // The indices of entries that were not there at the last change; changed tells whether
    // the ids changed at all.
    [[nodiscard]] QList<int> _takeAdded(bool& changed);

    MessageListView* _view;
    QHash<QString, Reading> _readings; // by message id
    QStringList _ids;                  // the entries' ids at the last change
    QString _streamingId;              // the answer being generated
    qsizetype _announced = 0;          // of its reading text, what the reader has had
    int _interval = kReadingInterval;
    QElapsedTimer _sinceRead; // since the streaming answer was last read for sentences
    QTimer _pendingRead;      // the read put off by the interval
};

} // namespace kavex
