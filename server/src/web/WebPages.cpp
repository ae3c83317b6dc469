// SPDX-License-Identifier: MIT
#include "web/WebPages.h"

namespace kavex::server::pages {

namespace {

// Builds the website's pages by filling HTML templates, with no state and no storage access. Each
// public function makes a body and hands it to one shared frame, which adds the head, navigation
// and footer. Text from the caller goes through the escaping helper before it is placed, while
// fragments built here are inserted as they are. Placeholders of a template are filled in a single
// arg() call, so a "%2" inside a user's text is not taken for a placeholder.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Escapes the title but inserts the body untouched, so a caller must pass finished HTML there and
// a raw title. Escaping the title beforehand would show "&amp;amp;" for an ampersand.
QString page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1 — Кавекс</title><link rel=\"stylesheet\" href=\"/static/style.css\">"
               "</head><body><header><a class=\"brand\" href=\"/\"><img src=\"/static/logo.svg\" "
               "alt=\"\" width=\"32\" height=\"32\">Кавекс</a><nav>"
               "<a href=\"/login\">Войти</a><a href=\"/account\">Аккаунт</a>"
               "<a href=\"/tos\">Условия</a>"
               "<a href=\"/contacts\">Поддержка</a></nav></header><main>%2</main>"
               "<footer>Кавекс — чат с моделями ИИ на вашем компьютере.</footer></body></html>\n")
        .arg(escaped(title), body);
}

// An empty error gives an empty string, so a template can hold its place for the error line at no
// cost when there is nothing to report.
QString errorLine(const QString& error) {
    return error.isEmpty()
               ? QString()
               : QStringLiteral("<p class=\"error\" role=\"alert\">%1</p>").arg(escaped(error));
}

// Only the value is escaped; the name must be a literal that needs no escaping. The value sits in
// double quotes, which toHtmlEscaped() turns into &quot;, so it cannot end the attribute early.
QString hidden(const QString& name, const QString& value) {
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
        .arg(name, escaped(value));
}

} // namespace

QString home() {
    return page(QStringLiteral("Главная"),
                QStringLiteral(
                    "<h1>Кавекс</h1>"
                    "<p>Кавекс — настольное приложение для бесед с языковыми моделями: задайте "
                    "вопрос, приложите картинку, выберите модель и читайте ответ по мере того, "
                    "как он пишется, с формулами, таблицами и подсвеченным кодом.</p>"
                    "<p>Этот сервер хранит ваши беседы и отвечает приложению. Войдите, чтобы "
                    "беседы были привязаны к аккаунту, а не к этому компьютеру.</p>"
                    "<p><a class=\"button\" href=\"/login\">Войти или зарегистрироваться</a></p>"));
}

// Lists the account's devices, one table row each. Every row is a form of its own that posts the
// device's id with the CSRF token, so a button signs out just the device it stands beside.
QString account(const AccountView& view) {
    QString rows;
    for (const DeviceLine& device : view.devices) {
        // All six parts go into one arg() call. Chained calls would search the already inserted
        // texts for placeholders again.
        rows += QStringLiteral("<tr><td>%1%2</td><td>%3</td><td>%4</td><td>"
                               "<form method=\"post\" action=\"/account/sign-out\">%5%6"
                               "<button type=\"submit\">Выйти</button></form></td></tr>")
                    .arg(device.kind == QLatin1String("web") ? QStringLiteral("Браузер")
                                                             : QStringLiteral("Приложение"),
                         device.current ? QStringLiteral(" (этот браузер)") : QString(),
                         escaped(device.createdAt), escaped(device.lastSeenAt),
                         hidden(QStringLiteral("csrf"), view.csrf),
                         hidden(QStringLiteral("device"), device.id));
    }
    // The rows are finished HTML by now and must not be escaped a second time; name and e-mail are
    // still raw. A user named "%3" is shown as such, because the three values are placed in one
    // pass.
    return page(
        QStringLiteral("Аккаунт"),
        QStringLiteral("<h1>Аккаунт</h1><p>%1, %2</p><h2>Где выполнен вход</h2>"
                       "<table class=\"devices\"><thead><tr><th>Устройство</th><th>Вход</th>"
                       "<th>Последний раз</th><th></th></tr></thead><tbody>%3</tbody></table>"
                       "<p>Выход здесь отменяет вход на устройстве: приложение на нём "
                       "продолжит без аккаунта.</p>"
                       "<p><a href=\"/contacts?topic=remove-user\">Удалить аккаунт</a></p>")
            .arg(escaped(view.name), escaped(view.email), rows));
}

QString terms() {
    return page(
        QStringLiteral("Условия использования"),
        QStringLiteral(
            "<h1>Условия использования</h1>"
            "<p>Сервер Кавекс хранит ваши вопросы, ответы моделей и приложенные картинки, "
            "чтобы показывать историю бесед. Удалённый чат удаляется вместе с его "
            "сообщениями.</p>"
            "<p>Ответы моделей могут содержать ошибки: проверяйте важные сведения. "
            "Демонстрационная модель — не ИИ, она отвечает заготовленным текстом.</p>"
            "<p>Пароли хранятся только в виде стойкой свёртки с отдельной солью для каждого "
            "аккаунта. Аккаунт можно удалить на странице "
            "<a href=\"/contacts?topic=remove-user\">удаления аккаунта</a>.</p>"));
}

// The address is used twice, in the mailto link and as its text; both places are %1 and take the
// same escaped value.
QString contacts(const QString& supportEmail) {
    return page(QStringLiteral("Поддержка"),
                QStringLiteral("<h1>Написать в поддержку</h1>"
                               "<p>Напишите нам на <a href=\"mailto:%1\">%1</a> — мы ответим "
                               "на вопросы о приложении и сервере.</p>"
                               "<p>Хотите удалить аккаунт? Это можно сделать "
                               "<a href=\"/contacts?topic=remove-user\">здесь</a>.</p>")
                    .arg(escaped(supportEmail)));
}

// Puts sign-in and sign-up on one page as two separate forms. After a refusal the caller passes
// back what may be shown again: the e-mail refills the sign-in form, the name the sign-up form.
// Passwords are never part of LoginForm, so they have to be typed anew.
QString login(const LoginForm& form) {
    // Both forms contain %2, so each carries its own copy of the token and of the place to return
    // to. The POST handlers refuse a form without the token. The maxlength and minlength values
    // below mirror limits that WebSite.cpp checks again on the server.
    const QString fields =
        hidden(QStringLiteral("csrf"), form.csrf) + hidden(QStringLiteral("from"), form.from);
    return page(
        QStringLiteral("Вход"),
        QStringLiteral(
            "<h1>Вход в Кавекс</h1>%1"
            "<div class=\"columns\"><form method=\"post\" action=\"/login\">"
            "<h2>Войти</h2>%2"
            "<label>E-mail<input type=\"email\" name=\"email\" value=\"%3\" required "
            "maxlength=\"254\" autocomplete=\"username\"></label>"
            "<label>Пароль<input type=\"password\" name=\"password\" required maxlength=\"200\" "
            "autocomplete=\"current-password\"></label>"
            "<button type=\"submit\">Войти</button></form>"
            "<form method=\"post\" action=\"/signup\"><h2>Зарегистрироваться</h2>%2"
            "<label>Имя<input type=\"text\" name=\"name\" value=\"%4\" required "
            "maxlength=\"100\" autocomplete=\"name\"></label>"
            "<label>E-mail<input type=\"email\" name=\"email\" required maxlength=\"254\" "
            "autocomplete=\"email\"></label>"
            "<label>Пароль (не короче 8 знаков)<input type=\"password\" name=\"password\" "
            "required minlength=\"8\" maxlength=\"200\" autocomplete=\"new-password\"></label>"
            "<button type=\"submit\">Создать аккаунт</button></form></div>")
            .arg(errorLine(form.error), fields, escaped(form.email), escaped(form.name)));
}

// The link is a fallback for a browser that did not follow the redirect to the app by itself. It
// is escaped like any text, which leaves its meaning unchanged, since the browser undoes the
// escaping when it reads the attribute.
QString signedIn(const QString& deepLink) {
    return page(QStringLiteral("Готово"),
                QStringLiteral("<h1>Вы вошли</h1><p>Возвращаем вас в приложение. Если оно не "
                               "открылось, нажмите кнопку.</p>"
                               "<p><a class=\"button\" href=\"%1\">Открыть Кавекс</a></p>")
                    .arg(escaped(deepLink)));
}

// Asks for the e-mail and password again and does not rely on a session. The checkbox sends
// confirm=yes only when ticked; "required" holds it back in the browser, and the handler compares
// the value once more.
QString removeAccount(const QString& csrf, const QString& error) {
    return page(
        QStringLiteral("Удаление аккаунта"),
        QStringLiteral(
            "<h1>Удалить аккаунт</h1>%1"
            "<p>Аккаунт будет удалён вместе со всеми его чатами, сообщениями и картинками. "
            "Это нельзя отменить.</p>"
            "<form method=\"post\" action=\"/contacts/remove-user\">%2"
            "<label>E-mail<input type=\"email\" name=\"email\" required maxlength=\"254\" "
            "autocomplete=\"username\"></label>"
            "<label>Пароль<input type=\"password\" name=\"password\" required maxlength=\"200\" "
            "autocomplete=\"current-password\"></label>"
            "<label class=\"check\"><input type=\"checkbox\" name=\"confirm\" value=\"yes\" "
            "required> Да, удалить аккаунт навсегда</label>"
            "<button class=\"danger\" type=\"submit\">Удалить аккаунт</button></form>")
            .arg(errorLine(error), hidden(QStringLiteral("csrf"), csrf)));
}

// Takes no arguments, since by the time it is shown there is no account left to name.
QString accountRemoved() {
    return message(QStringLiteral("Аккаунт удалён"),
                   QStringLiteral("Аккаунт и все его беседы удалены. В приложении выйдите из "
                                  "аккаунта, чтобы продолжить без него."));
}

// The title is used twice: escaped here for the heading, and passed raw to page(), which escapes
// it itself. The text is escaped too, so it can hold no links or other markup.
QString message(const QString& title, const QString& text) {
    return page(title, QStringLiteral("<h1>%1</h1><p>%2</p>").arg(escaped(title), escaped(text)));
}

} // namespace kavex::server::pages
