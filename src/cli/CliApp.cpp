// SPDX-License-Identifier: MIT
#include "CliApp.h"

#include "AskCommand.h"
#include "ChatPairs.h"
#include "CliError.h"
#include "ExportCommand.h"
#include "application/extensions/ChatDateSections.h"
#include "application/functions/GptModelChoice.h"
#include "application/functions/RedirectLinks.h"
#include "application/use_case/auth/GetAuthStatusUseCase.h"
#include "application/use_case/auth/GetRawUserIdUseCase.h"
#include "application/use_case/auth/LogOutUseCase.h"
#include "application/use_case/chat/ChatUseCases.h"
#include "application/use_case/config/GetConfigUseCase.h"
#include "application/use_case/gpt_model/GptModelUseCases.h"
#include "application/use_case/user/GetUserInfoUseCase.h"
#include "main/ConfigureDependencies.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>

namespace kavex::cli {

namespace {

// Runs one kavex-cli command from its arguments to an exit status. run() takes off the program
// name, answers the general help and rejects unknown commands; _dispatch() then parses the rest,
// calls _configure() and hands over to the method or command class for that name. _configure()
// fills _settings and _registry, which the handlers read, so it has to come before them. Handlers
// write results to _out and report failure by throwing; run() turns a CliError into its own exit
// status and other errors into 1, with a line on _err. A new command needs entries in kUsage,
// commandHelp(), isCommand() and _dispatch().
const char* const kUsage = R"(Usage: kavex-cli <command> [options]

Commands:
  models                 list the models the backend offers (* marks the selection)
  chats                  list your chats under their date headings
  show CHAT_ID           print a chat's questions and answers
  export CHAT_ID         write a chat as Markdown (to stdout or --output FILE)
  ask [options] QUESTION ask a question and stream the answer
  login-url              print the address of the website's sign-in page
  logout                 sign out of the account (the anonymous identity stays)
  whoami                 show the identity in use and its profile

Run "kavex-cli <command> --help" for a command's options.
The backend comes from the application's deployment settings (KAVEX_BASE_URL, ...);
identities and the selected model are shared with the Kavex application.
)";

// Commands with options or a CHAT_ID have a full text of their own; the rest share one pattern
// filled from the hash below. A name missing from the hash yields an empty description, because
// value() falls back to an empty string.
QString commandHelp(const QString& command) {
    if (command == u"ask") {
        return QStringLiteral(
            R"(Usage: kavex-cli ask [--chat ID] [--model ID] [--image FILE] QUESTION

Streams the answer to stdout, then prints "chat: ID" with the chat it was stored in.
  --chat ID     continue that chat: its stored pairs are sent as history
  --model ID    ask this model (the stored selection is left as it is); without it
                the stored selection is used, or a default is chosen and stored
  --image FILE  attach a PNG, JPEG or WebP picture (at most 20 MB)
Ctrl+C stops the answer on the backend and exits with status 130.
)");
    }
    if (command == u"export") {
        return QStringLiteral(
            R"(Usage: kavex-cli export [--output FILE] CHAT_ID

Writes the chat as Markdown: its name as the heading, each question quoted, each answer
as written with its formulas as $...$ and $$...$$.
  --output FILE  write to FILE and save the questions' pictures beside it as
                 FILE's name plus "-1.png", "-2.jpg", ... (linked by file name);
                 without it the document goes to stdout and links the pictures'
                 backend addresses
A picture that cannot be saved stays linked by its address; the file is written and
the command ends with status 1, naming the questions whose pictures are missing.
)");
    }
    if (command == u"show") {
        return QStringLiteral(
            "Usage: kavex-cli show CHAT_ID\n\nPrints the chat's questions (after \"> \") and "
            "answers, oldest first.\n");
    }
    static const QHash<QString, QString> oneLine{
        {QStringLiteral("models"),
         QStringLiteral("lists the visible models, largest weight first; * marks the "
                        "selection")},
        {QStringLiteral("chats"),
         QStringLiteral("lists your chats as ID<TAB>NAME under their date headings")},
        {QStringLiteral("login-url"),
         QStringLiteral("prints the address of the website's sign-in page")},
        {QStringLiteral("logout"),
         QStringLiteral("clears the account id; requests go out under the anonymous id")},
        {QStringLiteral("whoami"),
         QStringLiteral("prints the sign-in status, the id in use and its profile")},
    };
    return QStringLiteral("Usage: kavex-cli %1\n\n%2.\n").arg(command, oneLine.value(command));
}

// Names accepted here must each have a branch in _dispatch(), whose last lines treat whatever is
// left over as "ask".
bool isCommand(const QString& command) {
    static const QStringList commands{u"models"_qs, u"chats"_qs,     u"show"_qs,   u"ask"_qs,
                                      u"export"_qs, u"login-url"_qs, u"logout"_qs, u"whoami"_qs};
    return commands.contains(command);
}

// Keeps an error on a single stderr line even when its text spans several: "a\nb\n" becomes "a b".
QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace

// Holds references to both streams, so they have to outlive this object and any run() still in
// progress.
CliApp::CliApp(QTextStream& out, QTextStream& err)
    : _out(out)
    , _err(err) {}

// Expects at least the program name in the list, since removeFirst() needs an element to remove.
// CliError, ApiError and other standard exceptions end here as a message and an exit status.
QCoro::Task<int> CliApp::run(QStringList arguments) {
    arguments.removeFirst();
    // Asking for help is a success and goes to stdout with status 0; giving no command at all is a
    // usage error, so the same text goes to stderr with status 2.
    if (arguments.isEmpty() || arguments.first() == u"--help" || arguments.first() == u"-h" ||
        arguments.first() == u"help") {
        (arguments.isEmpty() ? _err : _out) << kUsage;
        co_return arguments.isEmpty() ? CliError::kUsage : 0;
    }
    const QString command = arguments.takeFirst();
    try {
        if (!isCommand(command)) {
            throw CliError(
                QStringLiteral("unknown command \"%1\" (see: kavex-cli --help)").arg(command),
                CliError::kUsage);
        }
        // Awaited inside the try block, so that errors thrown after a suspension still reach the
        // handlers below. The wait also keeps command and arguments alive in this frame while
        // _dispatch() holds references to them.
        co_return co_await _dispatch(command, arguments);
    } catch (const CliError& error) {
        _err << "kavex-cli: " << oneLine(QString::fromStdString(error.what())) << '\n';
        co_return error.exitCode();
    } catch (const ApiError& error) {
        // Only a Status cause means that the backend replied; any other cause is shown with the
        // configured address, which helps to spot a wrong setting.
        const QString reason =
            error.cause() == ApiError::Cause::Status
                ? QStringLiteral("the backend answered with status %1").arg(error.httpStatus())
                : QStringLiteral("cannot reach the backend at %1").arg(_settings.baseUrl);
        _err << "kavex-cli: " << reason << " (" << oneLine(error.message()) << ")\n";
        co_return CliError::kFailure;
    } catch (const std::exception& error) {
        _err << "kavex-cli: " << oneLine(QString::fromUtf8(error.what())) << '\n';
        co_return CliError::kFailure;
    }
}

// Checks the command line completely before configuring anything, then picks the handler by name.
// Usage mistakes are thrown as CliError with status 2.
QCoro::Task<int> CliApp::_dispatch(const QString& command, const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{u"h"_qs, u"help"_qs});
    const QCommandLineOption chat(u"chat"_qs, QString(), u"ID"_qs);
    const QCommandLineOption model(u"model"_qs, QString(), u"ID"_qs);
    const QCommandLineOption image(u"image"_qs, QString(), u"FILE"_qs);
    const QCommandLineOption output(u"output"_qs, QString(), u"FILE"_qs);
    parser.addOption(help);
    // Options are registered per command, so one that belongs elsewhere is refused as unknown:
    // "chats --model x" ends in the parse error below.
    if (command == u"ask") {
        parser.addOptions({chat, model, image});
    }
    if (command == u"export") {
        parser.addOption(output);
    }
    // parse() takes the program name as its first element, hence the one put back here. Unlike
    // process(), it returns errors to the caller instead of ending the program, so they pass
    // through run() like the others.
    if (!parser.parse(QStringList{u"kavex-cli"_qs} + arguments)) {
        throw CliError(parser.errorText() +
                           QStringLiteral(" (see: kavex-cli %1 --help)").arg(command),
                       CliError::kUsage);
    }
    // Comes before the argument count, so that "show --help" works without a CHAT_ID.
    if (parser.isSet(help)) {
        _out << commandHelp(command);
        co_return 0;
    }
    const QStringList positional = parser.positionalArguments();
    // "show" and "export" take exactly one positional argument and the others none, so "chats foo"
    // fails with 1 against 0. "ask" is exempt because its question may arrive as several words.
    const qsizetype wanted = command == u"show" || command == u"export" ? 1 : 0;
    if (command != u"ask" && positional.size() != wanted) {
        throw CliError(QStringLiteral("wrong arguments (see: kavex-cli %1 --help)").arg(command),
                       CliError::kUsage);
    }
    // The words are joined as they will be sent, so a question made only of blanks, such as ask "
    // ", counts as missing.
    if (command == u"ask" && positional.join(QLatin1Char(' ')).trimmed().isEmpty()) {
        throw CliError(QStringLiteral("no question given (see: kavex-cli ask --help)"),
                       CliError::kUsage);
    }

    // Help and usage errors have returned by now and need no settings. From here on the handlers
    // resolve their use cases from _registry, which this call fills.
    co_await _configure();
    if (command == u"models") {
        co_return co_await _models();
    }
    if (command == u"chats") {
        co_return co_await _chats();
    }
    if (command == u"show") {
        co_return co_await _show(positional.first());
    }
    if (command == u"export") {
        // Left empty, it tells the exporter to write to stdout.
        std::optional<QString> outputPath;
        if (parser.isSet(output)) {
            outputPath = parser.value(output);
        }
        ExportCommand exporter(_registry, _out, _err);
        co_return co_await exporter.run(positional.first(), outputPath);
    }
    if (command == u"login-url") {
        co_return _loginUrl();
    }
    if (command == u"logout") {
        co_return _logout();
    }
    if (command == u"whoami") {
        co_return co_await _whoami();
    }
    // Only "ask" gets this far: isCommand() admits eight names and the other seven have returned
    // above. Unquoted words form one question, so "ask what is Qt" sends "what is Qt".
    AskCommand::Options options;
    options.question = positional.join(QLatin1Char(' '));
    // Keeps an option that was not given (nullopt) apart from one given with an empty value.
    auto value = [&parser](const QCommandLineOption& option) {
        return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
    };
    options.chatId = value(chat);
    options.modelId = value(model);
    options.imagePath = value(image);
    co_return co_await AskCommand(_registry, _out, _err).run(options);
}

QCoro::Task<> CliApp::_configure() {
    // Kept in a member, because _loginUrl() and the error messages read the addresses later; it is
    // set before the registry is built from it.
    _settings = DeploymentSettings::load(QProcessEnvironment::systemEnvironment());
    co_await configureDependencies(_registry, _settings);
}

// Prints ID, tab and title behind a marker two characters wide, so that the ids line up: "* a" for
// the selection, "  b" for the rest. Without a stored selection, or when it is not among the
// visible models, no line is starred.
QCoro::Task<int> CliApp::_models() {
    const QList<GptModel> visible =
        GptModelChoice::filterModels(co_await _registry.get<GetGptModelsUseCase>()->execute());
    const std::optional<GptModel> selected = _registry.get<GetSelectedGptModelUseCase>()->execute();
    for (const GptModel& model : visible) {
        _out << (selected && selected->id == model.id ? "* " : "  ") << model.id << '\t'
             << model.title << '\n';
    }
    co_return 0;
}

// An empty list is ambiguous, so it costs a second request whose error leaves through run(). If
// that request succeeds, the history counts as empty and the status is 0.
QCoro::Task<int> CliApp::_chats() {
    const QList<ChatInfo> chats = co_await _registry.get<GetChatsInfoUseCase>()->execute();
    if (chats.isEmpty()) {
        // The chat list reads every failure as "no chats"; ask once more where a failure
        // is reported, so that an unreachable backend is not shown as an empty history.
        (void)co_await _registry.get<GetConfigUseCase>()->execute();
    }
    for (const ChatDateSection& section : groupChatsByDate(chats, QDateTime::currentDateTime())) {
        _out << section.label << '\n';
        for (const ChatInfo& chat : section.chats) {
            _out << "  " << chat.id << '\t' << chat.name << '\n';
        }
    }
    co_return 0;
}

// An unknown id leaves as the CliError from chatPairs(); a chat without pairs prints nothing and
// still returns 0.
QCoro::Task<int> CliApp::_show(const QString& chatId) {
    const QList<MessageResponse> pairs = co_await chatPairs(_registry, chatId);
    for (const MessageResponse& pair : pairs) {
        _out << "> " << pair.question << "\n\n" << pair.response << "\n\n";
    }
    co_return 0;
}

// Builds the address from the settings alone and sends no request, but still depends on
// _configure() having run.
int CliApp::_loginUrl() {
    _out << RedirectLinks::loginUrl(_settings.websiteOrigin).toString() << '\n';
    return 0;
}

int CliApp::_logout() {
    _registry.get<LogOutUseCase>()->execute();
    _out << "signed out\n";
    return 0;
}

// Prints what is known step by step, so the status and id are already in _out when fetching the
// profile fails.
QCoro::Task<int> CliApp::_whoami() {
    const AuthStatus status = _registry.get<GetAuthStatusUseCase>()->execute();
    const std::optional<QString> id = co_await _registry.get<GetRawUserIdUseCase>()->execute();
    _out << "status: "
         << (status == AuthStatus::loggedIn       ? "signed in"
             : status == AuthStatus::skippedLogin ? "anonymous"
                                                  : "no identity yet")
         << '\n';
    // Without an id there is no profile to ask for; that is a normal state, not an error.
    if (!id) {
        co_return 0;
    }
    _out << "id: " << *id << '\n';
    const ProfileFetch fetch = co_await _registry.get<GetUserInfoUseCase>()->executeDetailed();
    // A profile may lack its email or name; the label is then printed with nothing after it.
    if (fetch.profile) {
        _out << "email: " << fetch.profile->email.value_or(QString()) << '\n';
        _out << "name: " << fetch.profile->name.value_or(QString()) << '\n';
        co_return 0;
    }
    // The backend not knowing the account is an answer and ends with 0. Having neither a profile
    // nor this flag means that the fetch failed, which the throw below turns into status 1.
    if (fetch.accountUnknown) {
        _out << "profile: none\n";
        co_return 0;
    }
    throw CliError(
        QStringLiteral("the profile could not be fetched from %1").arg(_settings.baseUrl));
}

} // namespace kavex::cli
