// SPDX-License-Identifier: MIT
#include "rendering/highlight/CodeLanguages.h"

#include "rendering/highlight/HighlightQuery.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>

#include <mutex>

extern "C" {
// Maps the name on a code fence to a tree-sitter grammar and its highlight query. find() turns an
// alias into a language name and looks it up in the table the constructor fills; query() loads and
// compiles that language's query on first use and keeps the outcome, good or bad, for later calls.
// The table is read without a lock because nothing here changes it after construction, while the
// two hashes of outcomes share one mutex. A new language needs its grammar function declared here,
// a table entry and a query resource of the same name.
const TSLanguage* tree_sitter_bash();
const TSLanguage* tree_sitter_c();
const TSLanguage* tree_sitter_cpp();
const TSLanguage* tree_sitter_c_sharp();
const TSLanguage* tree_sitter_css();
const TSLanguage* tree_sitter_go();
const TSLanguage* tree_sitter_html();
const TSLanguage* tree_sitter_java();
const TSLanguage* tree_sitter_javascript();
const TSLanguage* tree_sitter_json();
const TSLanguage* tree_sitter_kotlin();
const TSLanguage* tree_sitter_lua();
const TSLanguage* tree_sitter_php();
const TSLanguage* tree_sitter_python();
const TSLanguage* tree_sitter_ruby();
const TSLanguage* tree_sitter_rust();
const TSLanguage* tree_sitter_sql();
const TSLanguage* tree_sitter_swift();
const TSLanguage* tree_sitter_toml();
const TSLanguage* tree_sitter_typescript();
const TSLanguage* tree_sitter_tsx();
const TSLanguage* tree_sitter_yaml();
}

namespace kavex::rendering {
namespace {

Q_LOGGING_CATEGORY(lcHighlight, "kavex.rendering.highlight")

struct Alias {
    // Must be lower case, since find() lowers the name before comparing.
    const char* alias;
    // Must equal a name in _languages; an alias of an alias is not followed.
    const char* name;
};

// What fences call the languages, beside their own names.
constexpr Alias kAliases[] = {
    {"sh", "bash"},        {"shell", "bash"},       {"zsh", "bash"},
    {"console", "bash"},   {"shellscript", "bash"}, {"h", "c"},
    {"c++", "cpp"},        {"cc", "cpp"},           {"cxx", "cpp"},
    {"hpp", "cpp"},        {"c#", "c_sharp"},       {"csharp", "c_sharp"},
    {"cs", "c_sharp"},     {"golang", "go"},        {"xml", "html"},
    {"htm", "html"},       {"xhtml", "html"},       {"svg", "html"},
    {"js", "javascript"},  {"jsx", "javascript"},   {"mjs", "javascript"},
    {"cjs", "javascript"}, {"node", "javascript"},  {"jsonc", "json"},
    {"json5", "json"},     {"kt", "kotlin"},        {"kts", "kotlin"},
    {"py", "python"},      {"python3", "python"},   {"py3", "python"},
    {"rb", "ruby"},        {"rs", "rust"},          {"postgresql", "sql"},
    {"mysql", "sql"},      {"sqlite", "sql"},       {"plsql", "sql"},
    {"ts", "typescript"},  {"mts", "typescript"},   {"yml", "yaml"},
    {"php3", "php"},       {"php8", "php"},
};

// Guards both hashes below.
std::mutex gQueriesMutex;
QHash<QString, std::shared_ptr<HighlightQuery>> gQueries;
// Only the presence of a key counts: a language listed here is not tried again, so its warning is
// logged once.
QHash<QString, bool> gFailed;

} // namespace

// Each name does three jobs: find() compares against it, the hashes use it as their key, and it
// names the .scm resource.
CodeLanguages::CodeLanguages() {
    _languages = {
        {QStringLiteral("bash"), tree_sitter_bash()},
        {QStringLiteral("c"), tree_sitter_c()},
        {QStringLiteral("cpp"), tree_sitter_cpp()},
        {QStringLiteral("c_sharp"), tree_sitter_c_sharp()},
        {QStringLiteral("css"), tree_sitter_css()},
        {QStringLiteral("go"), tree_sitter_go()},
        {QStringLiteral("html"), tree_sitter_html()},
        {QStringLiteral("java"), tree_sitter_java()},
        {QStringLiteral("javascript"), tree_sitter_javascript()},
        {QStringLiteral("json"), tree_sitter_json()},
        {QStringLiteral("kotlin"), tree_sitter_kotlin()},
        {QStringLiteral("lua"), tree_sitter_lua()},
        {QStringLiteral("php"), tree_sitter_php()},
        {QStringLiteral("python"), tree_sitter_python()},
        {QStringLiteral("ruby"), tree_sitter_ruby()},
        {QStringLiteral("rust"), tree_sitter_rust()},
        {QStringLiteral("sql"), tree_sitter_sql()},
        {QStringLiteral("swift"), tree_sitter_swift()},
        {QStringLiteral("toml"), tree_sitter_toml()},
        {QStringLiteral("typescript"), tree_sitter_typescript()},
        {QStringLiteral("tsx"), tree_sitter_tsx()},
        {QStringLiteral("yaml"), tree_sitter_yaml()},
    };
}

// Built on the first call; C++ runs this initialisation once even when several threads arrive
// together.
const CodeLanguages& CodeLanguages::instance() {
    static const CodeLanguages languages;
    return languages;
}

// " PY " is trimmed and lowered to "py", then becomes "python" through the alias table. The result
// points into _languages; an empty or unknown name gives null.
const CodeLanguages::Language* CodeLanguages::find(QStringView name) const {
    QString key = name.trimmed().toString().toLower();
    for (const Alias& alias : kAliases) {
        if (key == QLatin1String(alias.alias)) {
            key = QLatin1String(alias.name);
            break;
        }
    }
    for (const Language& language : _languages) {
        if (language.name == key)
            return &language;
    }
    return nullptr;
}

// The lock is held through loading and compiling, so threads asking for one new language at once
// compile it a single time; requests for other languages wait meanwhile.
const HighlightQuery* CodeLanguages::query(const Language& language) const {
    std::lock_guard lock(gQueriesMutex);
    if (auto found = gQueries.constFind(language.name); found != gQueries.constEnd())
        return found->get();
    if (gFailed.contains(language.name))
        return nullptr;
    QFile file(QStringLiteral(":/kavex/highlight/%1.scm").arg(language.name));
    QString error;
    std::shared_ptr<HighlightQuery> query;
    if (file.open(QIODevice::ReadOnly))
        query = HighlightQuery::compile(language.grammar, file.readAll(), &error);
    else
        error = QStringLiteral("no query file");
    // Reached both when the resource cannot be opened and when the query does not compile; error
    // tells them apart in the log.
    if (!query) {
        qCWarning(lcHighlight) << "highlighting off for" << language.name << error;
        gFailed.insert(language.name, true);
        return nullptr;
    }
    gQueries.insert(language.name, query);
    // The raw pointer stays good after the lock is released: entries are never removed, and a
    // rehash moves the shared_ptr, not the query it owns.
    return query.get();
}

} // namespace kavex::rendering
