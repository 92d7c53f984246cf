/*
 * Drives a whole document window with the Piper voice: the voice is picked in the settings panel's
 * list, the text is put into the text box and the speak button's handler is called. Speech runs
 * while the event loop turns, and each selection change in the text box is recorded. At the end
 * the recorded words have to match the words of the text.
 */
#include "FakeDocumentHost.h"
#include "PiperTestVoice.h"
#include "ReadingController.h"
#include "RichTextBox.h"
#include "SpVoice.h"
#include "VoiceSettingsPanel.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

// A document window reading with a Piper voice chosen in "Sprecher", as a
// user does: every word is lit in order while it is heard.
class TestPiperReading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Settings stored by an earlier run are removed before a window can read them, so the
        // first voice really is the default.
        QFile::remove(mdlRegistry::storeFilePath());
        QString message;
        const PiperTestVoice::Result fetched = PiperTestVoice::fetch(&message);
        if (fetched == PiperTestVoice::Unreachable)
            QSKIP(qPrintable(QStringLiteral("The Piper voice cannot be fetched, the model hub is not reachable: ") + message));
        QVERIFY2(fetched == PiperTestVoice::Ready, qPrintable(message));
    }

    void readsWithThePiperVoiceChosenInTheList()
    {
        FakeDocumentHost host;
        frmDocument doc(&host);
        SpVoice::startEngine();
        // The list is looked at only once the engine is ready.
        QTRY_VERIFY(doc.Voice()->isReady());
        QComboBox *voices = doc.settingsPanel()->VoiceCB();
        const QString piper = QStringLiteral("en_US-ljspeech-medium (Piper)");
        // Listed after espeak-ng's voices; the first stays the default.
        QCOMPARE(voices->itemText(voices->count() - 1), piper);
        QCOMPARE(voices->currentIndex(), 0);
        // Normal rate and full volume; then the Piper voice.
        doc.settingsPanel()->ResetBtn()->click();
        voices->setCurrentIndex(voices->count() - 1);
        QCOMPARE(host.panel(2), QStringLiteral("Sprecher: ") + piper);

        const QString text = QStringLiteral("Good morning. Here is a reading with a neural voice.");
        doc.rtfText()->setText(text);
        doc.rtfText()->setSelStart(0);
        QStringList lit;
        // A word being read shows as a selection, "Good" for instance as start 0, length 4. An
        // empty selection is only a caret and one of full length is the whole text, so neither is
        // recorded.
        connect(doc.rtfText(), &RichTextBox::SelChange, this, [&] {
            if (doc.rtfText()->SelLength() > 0 && doc.rtfText()->SelLength() < text.size())
                lit << text.mid(doc.rtfText()->SelStart(), doc.rtfText()->SelLength());
        });
        doc.SpeakBtn_Click();
        QVERIFY(doc.reading()->isSpeaking());
        QTRY_VERIFY_WITH_TIMEOUT(!doc.reading()->isSpeaking(), 60000);
        QStringList words;
        static const QRegularExpression word(QStringLiteral("\\w+"));
        for (auto it = word.globalMatch(text); it.hasNext();)
            words << it.next().captured();
        // Compared as lists: "a" stands twice in the text and has to be lit twice.
        QCOMPARE(lit, words);
    }
};

QTEST_MAIN(TestPiperReading)
#include "tst_piper_reading.moc"
