// SPDX-License-Identifier: MIT
#include "rendering/highlight/HighlightQuery.h"

#include <tree_sitter/api.h>

namespace kavex::rendering {
namespace {

// Compiles a tree-sitter highlight query and applies its text predicates, which the library only
// hands out as steps and leaves to the caller to judge. compile() resolves each capture name to a
// style and sorts the predicate steps of each pattern into records, or marks the pattern
// unsupported. accepts() looks these up by the match's pattern index and compares the captured
// text. It must be given the same text that was parsed, because node offsets are used to cut the
// pieces out of it.
QString stringOf(const TSQuery* query, uint32_t id) {
    uint32_t length = 0;
    const char* text = ts_query_string_value_for_id(query, id, &length);
    return QString::fromUtf8(text, qsizetype(length));
}

QStringView textOf(TSNode node, QStringView text) {
    // The code was parsed as UTF-16, so byte offsets are twice the character offsets.
    const qsizetype from = qsizetype(ts_node_start_byte(node) / 2);
    const qsizetype to = qsizetype(ts_node_end_byte(node) / 2);
    // Bytes 8 to 14 become characters 4 to 7. The length is clamped because QStringView::mid()
    // takes -1 as the rest of the text.
    return text.mid(from, std::max<qsizetype>(0, to - from));
}

} // namespace

HighlightQuery::~HighlightQuery() {
    if (_query)
        ts_query_delete(_query);
}

std::unique_ptr<HighlightQuery> HighlightQuery::compile(const TSLanguage* grammar,
                                                        const QByteArray& source, QString* error) {
    uint32_t errorOffset = 0;
    TSQueryError errorType = TSQueryErrorNone;
    TSQuery* query = ts_query_new(grammar, source.constData(), uint32_t(source.size()),
                                  &errorOffset, &errorType);
    if (!query) {
        if (error)
            *error = QStringLiteral("query error %1 at %2: %3")
                         .arg(int(errorType))
                         .arg(errorOffset)
                         .arg(QString::fromUtf8(source.mid(errorOffset, 60)));
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<HighlightQuery> result(new HighlightQuery);
    result->_query = query;
    const uint32_t captures = ts_query_capture_count(query);
    // Capture ids run from 0 without gaps, so a position in _styles is the id that captureStyle()
    // indexes with.
    for (uint32_t i = 0; i < captures; ++i) {
        uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, i, &length);
        result->_styles.push_back(
            HighlightScopes::styleOfCapture(QString::fromUtf8(name, qsizetype(length))));
    }
    const uint32_t patterns = ts_query_pattern_count(query);
    // Both tables get an entry per pattern, even one without predicates, because accepts() indexes
    // them directly.
    result->_predicates.resize(patterns);
    result->_unsupported.resize(patterns, false);
    for (uint32_t pattern = 0; pattern < patterns; ++pattern) {
        uint32_t count = 0;
        const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(query, pattern, &count);
        uint32_t i = 0;
        // The steps lie in one flat list, each predicate closed by a Done step: (#eq? @a "x") is
        // name, capture, string, Done, so i is 0, end is 3 and the next predicate starts at 4.
        while (i < count) {
            uint32_t end = i;
            while (end < count && steps[end].type != TSQueryPredicateStepTypeDone)
                ++end;
            if (end > i + 1 && steps[i].type == TSQueryPredicateStepTypeString &&
                steps[i + 1].type == TSQueryPredicateStepTypeCapture) {
                QString name = stringOf(query, steps[i].value_id);
                Predicate predicate;
                predicate.capture = steps[i + 1].value_id;
                predicate.negated = name.startsWith(QLatin1String("not-"));
                if (predicate.negated)
                    name = name.mid(4);
                for (uint32_t k = i + 2; k < end; ++k) {
                    if (steps[k].type == TSQueryPredicateStepTypeCapture)
                        predicate.otherCapture = steps[k].value_id;
                    else
                        predicate.values.append(stringOf(query, steps[k].value_id));
                }
                bool known = true;
                if (name == QLatin1String("eq?")) {
                    predicate.op = Predicate::Op::Eq;
                } else if (name == QLatin1String("match?") && !predicate.values.isEmpty()) {
                    // Without a string there is no expression to build, so a bare match? falls
                    // through to the unsupported case below.
                    predicate.op = Predicate::Op::Match;
                    predicate.regex = QRegularExpression(predicate.values.front());
                } else if (name == QLatin1String("any-of?")) {
                    predicate.op = Predicate::Op::AnyOf;
                } else if (name.endsWith(QLatin1Char('?'))) {
                    known = false; // an editor's own test: skip the pattern
                } else {
                    known = true; // directives such as #set! do not filter
                    // The continue skips the step at the bottom of the loop, so i has to move past
                    // Done here or the loop would never end.
                    i = end + 1;
                    continue;
                }
                if (!known)
                    result->_unsupported[pattern] = true;
                else
                    result->_predicates[pattern].push_back(std::move(predicate));
            }
            i = end + 1;
        }
    }
    return result;
}

bool HighlightQuery::accepts(const TSQueryMatch& match, QStringView text) const {
    if (_unsupported[match.pattern_index])
        return false;
    for (const Predicate& predicate : _predicates[match.pattern_index]) {
        QStringView value;
        QStringView other;
        bool found = false;
        // The scan runs to the end, so when several nodes share a capture the last one is
        // compared.
        for (uint16_t i = 0; i < match.capture_count; ++i) {
            if (match.captures[i].index == predicate.capture) {
                value = textOf(match.captures[i].node, text);
                found = true;
            }
            if (predicate.otherCapture && match.captures[i].index == *predicate.otherCapture)
                other = textOf(match.captures[i].node, text);
        }
        // A capture absent from the match, such as an optional node, leaves its predicate without
        // effect.
        if (!found)
            continue;
        bool ok = false;
        switch (predicate.op) {
        case Predicate::Op::Eq:
            ok = predicate.otherCapture
                     ? value == other
                     : (!predicate.values.isEmpty() && value == predicate.values.front());
            break;
        case Predicate::Op::Match:
            ok = predicate.regex.match(value).hasMatch();
            break;
        case Predicate::Op::AnyOf:
            ok = predicate.values.contains(value.toString());
            break;
        }
        // A plain test must hold and a negated one must fail: not-eq? on equal text makes ok and
        // negated both true, which rejects the match.
        if (ok == predicate.negated)
            return false;
    }
    return true;
}

} // namespace kavex::rendering
