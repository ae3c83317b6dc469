// SPDX-License-Identifier: MIT
#include "core/Errors.h"
#include "infrastructure/storage/AppConfigStorage.h"
#include "infrastructure/storage/GptModelsStorage.h"
#include "infrastructure/storage/UserStorage.h"
#include "support/RunTask.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kavex;
using kavex::test::runTask;

namespace {

// Checks what the storages for ids, the selected model and the configuration hold after a write,
// what their streams deliver, and what is left after a restart. A restart is played by opening
// another store on the same path and building a new storage over it, so whatever that storage
// knows came from the file. Opening and writing are coroutines; the tests block on them, here and
// with QCoro::waitFor, before they read anything back. Streams are observed through collect, which
// returns the delivered values as a list.
std::shared_ptr<PreferenceStore> openStore(const QString& file) {
    return QCoro::waitFor(PreferenceStore::open(file));
}

// Listens first, then runs the optional action, then lets events run, so the list holds replayed
// values followed by those the action published. The listener writes into values by reference;
// subscription is declared after it and so is destroyed first.
template <class T>
QList<T> collect(const Stream<T>& stream, const std::function<void()>& during = {}) {
    QList<T> values;
    auto subscription = stream.listen([&](const T& v) { values.append(v); });
    if (during) {
        during();
    }
    // The second round gives work queued during the first a chance to run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return values;
}

// The title has a comma and Cyrillic letters and the svg has quotes. These need care in an INI
// file or in JSON text, so an equal model after a restart shows that the escaping works both ways.
GptModelDto sampleModel() {
    return {QStringLiteral("Модель, с запятой"),
            QStringLiteral("gpt-4o"),
            QStringLiteral("<svg a=\"1\"/>"),
            4.5,
            3,
            QStringLiteral("desc"),
            true,
            false};
}

} // namespace

class TestStorages : public QObject {
    Q_OBJECT
private:
    // The folder is shared by the tests of this class and removed with the object. Tests stay
    // apart by using different file names, so a new test needs a name of its own.
    QTemporaryDir _dir;
    QString file(const char* name) const { return _dir.filePath(QLatin1String(name)); }

private slots:
    void freshInstallationHoldsNothing() {
        auto store = openStore(file("fresh.ini"));
        UserStorage users(store);
        GptModelsStorage models(store);
        AppConfigStorage config;
        QVERIFY(!users.getUserId());
        QVERIFY(!users.getTempUserId());
        QVERIFY(!models.getModel());
        QVERIFY(!config.getConfig());

        // These two streams deliver at once even when nothing is held: the list has one entry, and
        // that entry is an empty optional. This is not the same as an empty list, which is what
        // userIdStream gives in the next test.
        const auto temp = collect(users.tempUserIdStream());
        QCOMPARE(temp.size(), 1); // one empty value
        QVERIFY(!temp.first());
        const auto configs = collect(config.configStream());
        QCOMPARE(configs.size(), 1);
        QVERIFY(!configs.first());
    }

    void userIdStreamIsSilentUntilSetDuringTheRun() {
        const QString path = file("signed-in.ini");
        // The temporary storage and its store last until the end of this statement, so the write
        // has finished before the file is opened again.
        QCoro::waitFor(UserStorage(openStore(path)).setUserId(QStringLiteral("account-1")));

        UserStorage users(openStore(path)); // a restart
        QCOMPARE(users.getUserId(), QStringLiteral("account-1"));
        // The getter knows the stored id, but the stream does not replay it. A listener hears
        // about changes made during this run and has to ask the getter for the id held at start.
        QVERIFY(collect(users.userIdStream()).isEmpty());

        const auto values = collect(users.userIdStream(), [&] {
            QCoro::waitFor(users.setUserId(std::nullopt));
            QVERIFY(!users.getUserId()); // the in-memory copy changes at once
        });
        QCOMPARE(values.size(), 1);
        QVERIFY(!values.first());
        // A fresh store on the same path shows that the id is gone from the file too, not just
        // from memory.
        QVERIFY(!UserStorage(openStore(path)).getUserId());
    }

    void clearingAnAbsentIdPublishesAnEmptyValueAndChangesNothing() {
        const QString path = file("anon.ini");
        QCoro::waitFor(UserStorage(openStore(path)).setTempUserId(QStringLiteral("temp-1")));
        UserStorage users(openStore(path));
        // There is no user id to remove, yet the call still publishes an empty value, and a
        // listener that comes later receives it.
        QCoro::waitFor(users.setUserId(std::nullopt));
        const auto values = collect(users.userIdStream()); // replayed
        QCOMPARE(values.size(), 1);
        QVERIFY(!values.first());
        // Clearing the user id must leave the temporary id in the same file alone.
        QCOMPARE(UserStorage(openStore(path)).getTempUserId(), QStringLiteral("temp-1"));
    }

    void tempIdStreamStartsFromTheStoredValueAtFirstUse() {
        const QString path = file("temp.ini");
        UserStorage users(openStore(path));
        // Set before the stream is first asked for, so "t-1" is the starting value and no empty
        // one comes before it. "t-2" then arrives as a change.
        QCoro::waitFor(users.setTempUserId(QStringLiteral("t-1")));
        const auto values = collect(users.tempUserIdStream(), [&] {
            QCoro::waitFor(users.setTempUserId(QStringLiteral("t-2")));
        });
        QCOMPARE(values,
                 (QList<std::optional<QString>>{QStringLiteral("t-1"), QStringLiteral("t-2")}));
    }

    void selectedModelSurvivesARestart() {
        const QString path = file("model.ini");
        {
            GptModelsStorage models(openStore(path));
            const auto values = collect(models.modelStream(),
                                        [&] { QCoro::waitFor(models.setModel(sampleModel())); });
            QCOMPARE(values.size(), 2); // the empty seed, then the model
            QCOMPARE(values.last(), sampleModel());
        }
        // The first storage went away with the block above, so this model can come from the file
        // alone.
        GptModelsStorage restarted(openStore(path));
        QCOMPARE(restarted.getModel(), sampleModel());
        // With a stored model the stream starts from it: one entry, and no empty seed as on the
        // first run.
        const auto seeded = collect(restarted.modelStream());
        QCOMPARE(seeded, QList<std::optional<GptModelDto>>{sampleModel()});
    }

    // The rows fail at different depths: text that is not JSON, JSON that is not an object, an
    // object without a title, and a title that is a number.
    void unusableStoredModelReadsAsNothingAndStaysInPlace_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "gpt-4o";
        QTest::newRow("json array") << "[1,2]";
        QTest::newRow("missing title") << R"({"id":"x","svg":"","stars":1,"take":1})";
        QTest::newRow("wrong type") << R"({"title":1,"id":"x","svg":"","stars":1,"take":1})";
    }
    void unusableStoredModelReadsAsNothingAndStaysInPlace() {
        QFETCH(QString, stored);
        const QString path = file("broken.ini");
        auto store = openStore(path);
        QCoro::waitFor(store->setString(GptModelsStorage::kModelKey, stored));
        // Has to be registered before the storage is made. QtTest also fails the test if the
        // announced warning does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("stored model is unusable")));
        GptModelsStorage models(openStore(path));
        QVERIFY(!models.getModel());
        // The raw text is read through another store: a value that cannot be used is neither
        // deleted nor overwritten.
        QCOMPARE(openStore(path)->getString(GptModelsStorage::kModelKey), stored);
    }

    void selectedModelIsReadFromMemoryAfterStart() {
        auto store = openStore(file("memory.ini"));
        GptModelsStorage models(store);
        QCoro::waitFor(models.setModel(sampleModel()));
        // Whatever else writes under the key later, each question reads the selection held.
        QCoro::waitFor(store->setString(GptModelsStorage::kModelKey, QStringLiteral("gpt-4o")));
        // The store now holds plain text that would read as no model, so getting the sample back
        // proves that the getter did not go to the store again.
        QCOMPARE(models.getModel(), sampleModel());
    }

    void rejectedWriteFailsAfterPublishing() {
        const QString path = file("unwritable");
        QVERIFY(
            QDir().mkpath(path)); // a folder where the file should be: even root cannot write it
        UserStorage users(openStore(path));
        const auto values = collect(users.tempUserIdStream(), [&] {
            // The task reports the failed write, but the new value has already gone to listeners
            // and to the in-memory copy, and it is not rolled back. A caller that catches
            // StorageError must expect the id to be in use until the next start.
            QVERIFY_THROWS_EXCEPTION(StorageError,
                                     runTask(users.setTempUserId(QStringLiteral("t-9"))));
        });
        QCOMPARE(values.last(), QStringLiteral("t-9"));
        QCOMPARE(users.getTempUserId(), QStringLiteral("t-9"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("rejected")));
        QCoro::waitFor(users.setUserId(std::nullopt)); // a failed removal is only logged
    }

    void theIdentityFileIsPrivateToItsOwner_data() {
        QTest::addColumn<bool>("existedOpen");
        QTest::newRow("made by the store") << false;
        QTest::newRow("left readable by others before") << true;
    }
    void theIdentityFileIsPrivateToItsOwner() {
        QFETCH(bool, existedOpen);
        const QString path = file(existedOpen ? "open.ini" : "private.ini");
        // Every group and other bit. Masking the permissions with it must leave nothing, whatever
        // the owner may do.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        if (existedOpen) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // QSettings keeps keys without a group under [General], so the store finds this
            // user_id as one of its own.
            old.write("[General]\nuser_id=acc1\n");
            old.close();
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::ReadOther));
        }
        UserStorage users(openStore(path));
        // Checked before the first write: opening alone must take the access away from a file that
        // others could read.
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        runTask(users.setTempUserId(QStringLiteral("temp-user-c0123456789abcd")));
        // Differs from the earlier "acc1" in case alone, so the last comparison also shows that
        // the old value was really replaced.
        runTask(users.setUserId(QStringLiteral("Acc1")));
        // Asked again after two writes, because a write that replaces the file could bring wider
        // permissions back.
        const QFile::Permissions after = QFile::permissions(path);
        QCOMPARE(after & others, QFile::Permissions());
        QVERIFY(after.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(openStore(path)->getString(UserStorage::kUserIdKey), QStringLiteral("Acc1"));
    }

    void preferenceOfAnotherTypeIsIgnored() {
        const QString path = file("typed.ini");
        {
            // The block ends before the store opens the file: QSettings writes its pending changes
            // when it is destroyed.
            QSettings raw(path, QSettings::IniFormat);
            // A list of two strings is not text, so the id counts as absent and a warning names
            // the key.
            raw.setValue(UserStorage::kUserIdKey,
                         QStringList{QStringLiteral("a"), QStringLiteral("b")});
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("user_id.*not text")));
        QVERIFY(!UserStorage(openStore(path)).getUserId());
    }

    void configLivesInMemoryOnly() {
        AppConfigStorage config;
        config.setConfig({5});
        QCOMPARE(config.getConfig(), AppConfig{5});
        // A second storage starts empty, so the configuration is not shared between objects or
        // kept on disk.
        QVERIFY(!AppConfigStorage().getConfig());
    }
};

QTEST_GUILESS_MAIN(TestStorages)
#include "tst_storages.moc"
