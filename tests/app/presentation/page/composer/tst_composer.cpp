// SPDX-License-Identifier: MIT
#include "presentation/page/composer/AttachImageButton.h"
#include "presentation/page/composer/ImageActionsBar.h"
#include "presentation/page/composer/ImageAttachment.h"
#include "presentation/page/composer/InputField.h"
#include "presentation/page/composer/SendButton.h"
#include "presentation/page/composer/UserChatInput.h"
#include "presentation/style/Animations.h"
#include "support/EncodedImage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

using namespace kavex;
namespace ia = image_attachment;

namespace {

// Real encoded bytes in the given format, so the composer's checks of the contents have a picture
// to decode.
QByteArray encoded(QSize size, const char* format) {
    return kavex::test::encodedImage(size, format, Qt::blue);
}

// The next control that takes focus after the widget, as Tab walks the window.
QWidget* nextFocusable(QWidget* from) {
    QWidget* w = from->nextInFocusChain();
    // The focus chain is a ring, so the walk stops when it comes back to where it began and then
    // returns that same widget. Only the focus policy is looked at when stepping over a control.
    while (w != from && w->focusPolicy() == Qt::NoFocus) {
        w = w->nextInFocusChain();
    }
    return w;
}

// The state the composer gets once a picture is attached. The bytes are a valid PNG, and by
// default no answer is running.
ChatState withImage(bool inProgress = false) {
    ChatState state;
    state.inProgress = inProgress;
    state.image = ImageModel{encoded({20, 20}, "PNG"), QStringLiteral("a.png")};
    return state;
}

} // namespace

// Sends keys, clicks, files and clipboard data to the composer's widgets and watches what comes
// out as signals. The composer does not keep the chat's state itself: a test hands it a ChatState,
// with a picture or with an answer in progress, and checks how the field, the send button and the
// strip of quick prompts follow. The checks for pictures are tested both directly, as free
// functions, and through picking, attaching and pasting.
class TestComposer : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. With animations off, visibility and height can be checked
    // straight after a change.
    void initTestCase() { animations::setEnabled(false); }

    void enterSendsAndShiftEnterBreaksTheLine() {
        UserChatInput input;
        input.show();
        QSignalSpy sent(&input, &UserChatInput::sendRequested);
        input.field()->insertPlainText(QStringLiteral("  Привет  "));
        QTest::keyClick(input.field(), Qt::Key_Return, Qt::ShiftModifier);
        // Shift+Enter only adds the line break. The spaces stay, since nothing is trimmed while
        // the text is being edited.
        QCOMPARE(input.field()->toPlainText(), QStringLiteral("  Привет  \n"));
        QTest::keyClick(input.field(), Qt::Key_Return);
        QCOMPARE(sent.size(), 1);
        // Trimming happens on sending: the spaces at both ends and the line break just added are
        // gone from the signal's text, and the field is emptied.
        QCOMPARE(sent.first().first().toString(), QStringLiteral("Привет"));
        QCOMPARE(input.field()->toPlainText(), QString());
    }

    void enterDuringAnAnswerLeavesTheTextAlone() {
        UserChatInput input;
        input.show();
        // The state an answer in progress puts the composer in. Enter must then neither send nor
        // clear, or the text typed while waiting would be lost.
        ChatState streaming;
        streaming.inProgress = true;
        input.setChatState(streaming);
        QSignalSpy sent(&input, &UserChatInput::sendRequested);
        input.field()->insertPlainText(QStringLiteral("Жду"));
        QTest::keyClick(input.field(), Qt::Key_Return);
        QCOMPARE(sent.size(), 0);
        QCOMPARE(input.field()->toPlainText(), QStringLiteral("Жду"));
        // Meanwhile the button stops the answer even with the text there.
        QCOMPARE(input.sendButton()->iconName(), QStringLiteral("stop"));
        QSignalSpy stopped(&input, &UserChatInput::stopRequested);
        QTest::mouseClick(input.sendButton(), Qt::LeftButton);
        QCOMPARE(stopped.size(), 1);
    }

    void heldEnterSendsOnce() {
        UserChatInput input;
        input.show();
        QSignalSpy sent(&input, &UserChatInput::sendRequested);
        input.field()->insertPlainText(QStringLiteral("Раз"));
        QTest::keyPress(input.field(), Qt::Key_Return);
        // The fifth argument marks the event as an auto-repeat, which is what a held key produces.
        // QTest's key helpers have no such parameter, so the event is built by hand.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(input.field(), &repeat);
        QTest::keyRelease(input.field(), Qt::Key_Return);
        QCOMPARE(sent.size(), 1);
        // The first press has already emptied the field, so this also shows that the repeat did
        // not put a line break into it.
        QCOMPARE(input.field()->toPlainText(), QString());
    }

    void onlyBlankTextSendsNothingUnlessAPictureIsAttached() {
        UserChatInput input;
        input.show();
        QSignalSpy sent(&input, &UserChatInput::sendRequested);
        input.field()->setPlainText(QStringLiteral("  \n "));
        QVERIFY(!input.sendButton()->isActive());
        QTest::keyClick(input.field(), Qt::Key_Return);
        QCOMPARE(sent.size(), 0);

        // The blank text is still in the field. With a picture the same Enter sends, and the text
        // in the signal is empty after trimming.
        input.setChatState(withImage());
        QVERIFY(input.sendButton()->isActive());
        QTest::keyClick(input.field(), Qt::Key_Return);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first().toString(), QString());
    }

    void theFieldGrowsToSevenLinesAndKeepsTenThousandCharacters() {
        InputField field;
        field.resize(300, 40);
        field.show();
        QCOMPARE(field.height(), 40);
        field.setPlainText(QStringLiteral("1\n2\n3"));
        QCOMPARE(field.visibleLines(), 3);
        QVERIFY(field.height() > 40);
        field.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
        // Ten lines of text, but the count stops at seven; the rest is reached by scrolling.
        QCOMPARE(field.visibleLines(), 7);
        const int tallest = field.height();
        // Twenty line breaks make twenty-one lines, and the height must not go beyond that of the
        // ten-line text.
        field.setPlainText(QString(20, u'\n'));
        QCOMPARE(field.height(), tallest);

        // Fills the field exactly to its limit, so one more typed character must leave the length
        // as it was.
        field.setPlainText(QString(InputField::kMaxLength, u'а'));
        QTest::keyClicks(&field, QStringLiteral("b"));
        QCOMPARE(field.toPlainText().size(), InputField::kMaxLength);
    }

    void quickPromptsShowOnlyWithAPictureAndAnEmptyField() {
        UserChatInput input;
        input.setQuickPrompts({QStringLiteral("Опиши"), QStringLiteral("Переведи")});
        input.show();
        // Both outcomes are allowed here, because the strip may not exist until the first picture.
        // After a picture is set the pointer is used without a check.
        QVERIFY(input.actionsBar() == nullptr || !input.actionsBar()->isVisible());
        input.setChatState(withImage());
        QVERIFY(input.actionsBar()->isVisible());
        QTest::keyClicks(input.field(), QStringLiteral("x"));
        QVERIFY(!input.actionsBar()->isVisible());
        // Hiding depends on the field's text and is undone: with the picture still attached,
        // clearing the field brings the prompts back.
        input.field()->clear();
        QVERIFY(input.actionsBar()->isVisible());

        QSignalSpy sent(&input, &UserChatInput::sendRequested);
        // A chip sends its own prompt as the text, so the second chip, index 1, gives Переведи
        // while the field is empty.
        QTest::mouseClick(input.actionsBar()->chips().at(1), Qt::LeftButton);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first().toString(), QStringLiteral("Переведи"));
    }

    // Built with the first picture rather than with the composer, the strip must still come
    // right after the field for Tab and lead on to what follows the composer.
    void theQuickPromptsBuiltWithTheFirstPictureFollowTheFieldForTab() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* input = new UserChatInput;
        // Adding the composer to the layout makes it a child of the window, which deletes it at
        // the end of the test. The line edit below is handed over in the same way.
        layout->addWidget(input);
        auto* below = new QLineEdit; // a control of the window made after the composer
        layout->addWidget(below);
        input->setQuickPrompts({QStringLiteral("Опиши"), QStringLiteral("Переведи")});
        window.show();
        QCOMPARE(input->actionsBar(), nullptr);

        // A widget created later joins the end of the window's focus chain, which here means after
        // the line edit. The strip has to be moved to come right after the field.
        input->setChatState(withImage());
        ImageActionsBar* strip = input->actionsBar();
        QVERIFY(strip != nullptr);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->actions(),
                 QStringList({QStringLiteral("Опиши"), QStringLiteral("Переведи")}));
        // The expected order is the field, the strip itself, its chips and then the line edit. The
        // strip is a stop of its own before the first chip.
        QCOMPARE(nextFocusable(input->field()), strip);
        QCOMPARE(nextFocusable(strip), strip->chips().first());
        QCOMPARE(nextFocusable(strip->chips().last()), below);

        // Other prompts rebuild the strip where it stood.
        input->setQuickPrompts({QStringLiteral("Реши")});
        // The strip is fetched again through the composer instead of through the earlier pointer,
        // since a rebuilt strip need not be the same object.
        QVERIFY(input->actionsBar()->isVisible());
        QCOMPARE(input->actionsBar()->chips().size(), 1);
        QCOMPARE(nextFocusable(input->field()), input->actionsBar());
        QCOMPARE(nextFocusable(input->actionsBar()->chips().last()), below);
    }

    void theAttachButtonFollowsTheModel() {
        UserChatInput input;
        input.show();
        QVERIFY(!input.attachButton()->isVisible());
        input.setImageInputAllowed(true);
        QVERIFY(input.attachButton()->isVisible());
    }

    void theExtensionCheckIgnoresCase_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("JPG in capitals") << "/tmp/a.JPG" << true;
        // Only the part after the last dot counts, so the b in the middle does no harm.
        QTest::newRow("jpeg") << "/tmp/a.b.jpeg" << true;
        QTest::newRow("webp") << "/tmp/a.webp" << true;
        QTest::newRow("png") << "/tmp/a.png" << true;
        QTest::newRow("heic") << "/tmp/a.heic" << false;
        // The file's name equals an allowed extension but has no dot, so comparing only the end of
        // the path would wrongly accept it.
        QTest::newRow("no extension") << "/tmp/png" << false;
    }
    void theExtensionCheckIgnoresCase() {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        QCOMPARE(ia::hasAllowedExtension(path), allowed);
    }

    void theSizeLimitIsFiveMebibytes() {
        // QTest expects this debug line and fails the test if it does not come, so the wording of
        // the log message is part of what is checked.
        QTest::ignoreMessage(QtDebugMsg, "Image size(mb): 5");
        // The limit is inclusive: 5242880 bytes pass and 5242881 do not.
        QVERIFY(ia::isAllowedLength(5 * 1024 * 1024));
        QVERIFY(!ia::isAllowedLength(5 * 1024 * 1024 + 1));
    }

    void aPickedPictureIsReencodedWithinTheBound() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Photo.PNG"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encoded({2400, 1200}, "PNG"));
        // Closed before picking, so that all the bytes are on disk when the button reads the file
        // by its path.
        file.close();
        AttachImageButton button;
        // Stands in for the file dialog, which would otherwise wait for a user.
        button.setFilePicker([path](QWidget*) { return path; });
        QSignalSpy chosen(&button, &AttachImageButton::imageChosen);
        button.pickGallery();
        QCOMPARE(chosen.size(), 1);
        const QByteArray bytes = chosen.first().at(0).toByteArray();
        // The name stays as picked, capitals and PNG included, although the bytes are JPEG by now.
        QCOMPARE(chosen.first().at(1).toString(), QStringLiteral("Photo.PNG"));
        QCOMPARE(ia::formatOf(bytes), QStringLiteral("jpeg"));
        // The longer side is brought down to 1000 and the proportions stay: 2400 by 1200 divided
        // by 2.4 gives 1000 by 500.
        QCOMPARE(QImage::fromData(bytes).size(), QSize(1000, 500));
    }

    void aFileThatIsNoPictureIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fake.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The extension is an allowed one, so it is the contents that must get this file refused.
        file.write("not a picture");
        file.close();
        AttachImageButton button;
        QSignalSpy chosen(&button, &AttachImageButton::imageChosen);
        QVERIFY(!button.attachFile(path));
        QVERIFY(!button.attachFile(dir.filePath(QStringLiteral("photo.heic"))));
        QCOMPARE(chosen.size(), 0);
    }

    void dragsOfferOnlyForOnePicture_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("offer");
        // Three answers are told apart: copy for one fitting picture, forbidden for one file of
        // another kind, and none when there is more than one file.
        QTest::newRow("one png") << QStringList{"/tmp/a.png"} << int(ia::Offer::copy);
        QTest::newRow("one pdf") << QStringList{"/tmp/a.pdf"} << int(ia::Offer::forbidden);
        QTest::newRow("two pictures")
            << QStringList{"/tmp/a.png", "/tmp/b.png"} << int(ia::Offer::none);
    }
    void dragsOfferOnlyForOnePicture() {
        QFETCH(QStringList, files);
        QFETCH(int, offer);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files) {
            // Local file URLs are what a file manager puts into a drag. Nothing here creates the
            // files, so the offer rests on their names and number.
            urls << QUrl::fromLocalFile(file);
        }
        data.setUrls(urls);
        QCOMPARE(int(ia::offerFor(data)), offer);
    }

    void aPastedPictureGetsTheSameChecks() {
        UserChatInput input;
        input.show();
        QSignalSpy chosen(&input, &UserChatInput::imageChosen);
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), encoded({30, 30}, "PNG"));
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        input.field()->paste();
        QCOMPARE(chosen.size(), 1);
        // Pasted data has no file name, so the composer supplies one. Only its ending is fixed by
        // the test.
        QVERIFY(chosen.first().at(1).toString().endsWith(QStringLiteral(".png")));
        QCOMPARE(input.field()->toPlainText(), QString());
        // A picture that only claims to be one is refused like a picked one.
        QVERIFY(!input.attachPicture("garbage", QStringLiteral("png")));
        QCOMPARE(chosen.size(), 1);
    }
};

QTEST_MAIN(TestComposer)
#include "tst_composer.moc"
