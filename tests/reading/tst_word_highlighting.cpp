/*
 * Checks how events of the speech engine act on the document form: a Word event has to select the
 * spoken word in the text box, a VoiceChange event has to move the voice list, and the others have
 * to leave the display alone. The tests build a fixture, load a form, start a reading by its
 * button where one is needed, and then emit the engine's signals by hand. An event's first
 * argument is the number of the reading, counted from 1. A highlight starts at the reading's
 * position plus the event's offset.
 */
#include "ReadingFixture.h"

#include "SpeakFlagBoxes.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QtTest>

#include <limits>

class TestWordHighlighting : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row, so no row starts with what an
    // earlier one left in the store.
    void init() { ReadingFixture::clearStore(); }

    void selectionAtTenHighlightsEachWord()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText("Vorher hin ab cd danach");
        f.select(11, 5);   // "ab cd"
        doc->SpeakBtn_Click();
        QCOMPARE(f.voice.spoken, QStringList{"ab cd"});

        // The second text is selected at 10 instead of 11, so a position kept from the first
        // reading would put both highlights one character too far.
        f.text()->setText("0123456789ab cd");
        f.select(10, 5);
        doc->StopBtn_Click();
        doc->SpeakBtn_Click();
        QCOMPARE(f.reading()->position(), 10);

        emit f.voice.Word(2, 0, 0, 2);
        QCOMPARE(f.text()->SelStart(), 10);
        QCOMPARE(f.text()->SelLength(), 2);
        QCOMPARE(f.text()->SelText(), QStringLiteral("ab"));
        emit f.voice.Word(2, 0, 3, 2);
        QCOMPARE(f.text()->SelStart(), 13);
        QCOMPARE(f.text()->SelLength(), 2);
        QCOMPARE(f.text()->SelText(), QStringLiteral("cd"));
    }

    // The engine's offsets count the spoken text's UTF-16 units with "\r\n"
    // line breaks; the highlight lands on the word itself.
    void highlightLandsOnTheWord_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("word");
        // With two units for a break and for the emoji, "Grüße" begins at 12, the emoji at 18,
        // "Köln" at 25, "Ende" at 33 and the last "ß" at 38.
        const QString text = QStringLiteral("Zeile eins\nGrüße 😀 aus Köln\n\nEnde ß");
        QTest::newRow("after a line break") << text << 0 << "Grüße";
        QTest::newRow("emoji") << text << 0 << "😀";
        QTest::newRow("after the emoji") << text << 0 << "Köln";
        QTest::newRow("after an empty line") << text << 0 << "Ende";
        QTest::newRow("sharp s, from the caret") << text << 6 << "ß";
        QTest::newRow("from a caret behind the emoji") << text << 20 << "Köln";
    }

    void highlightLandsOnTheWord()
    {
        QFETCH(QString, document);
        QFETCH(int, caret);
        QFETCH(QString, word);
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(document);
        f.text()->setSelStart(caret);
        doc->SpeakBtn_Click();
        const QString spoken = f.voice.spoken.value(0);
        // "ß" also stands in "Grüße", so the last match is taken: from caret 6 it is at 32 in the
        // spoken text, and 6 + 32 = 38. If nothing was spoken the result is -1 and the next check
        // fails.
        const int pos = spoken.lastIndexOf(word);
        QVERIFY(pos >= 0);

        emit f.voice.Word(1, 0, pos, word.size());
        QCOMPARE(f.text()->SelText(), word);
        QCOMPARE(f.text()->SelStart(), caret + pos);
    }

    void markupCountsInTheOffsets()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        const QString text = QStringLiteral("<emph>laut</emph> und <volume level=\"50\">leise</volume>");
        f.text()->setText(text);
        doc->SpeakBtn_Click();
        QCOMPARE(f.voice.lastFlags & SVSFIsXML, int(SVSFIsXML));
        // The tags stay in the count: "laut" is at 6, behind the six characters of its opening
        // tag, and "leise" is at 41.
        emit f.voice.Word(1, 0, text.indexOf("laut"), 4);
        QCOMPARE(f.text()->SelText(), QStringLiteral("laut"));
        emit f.voice.Word(1, 0, text.indexOf("leise"), 5);
        QCOMPARE(f.text()->SelText(), QStringLiteral("leise"));
    }

    // Lesen on a paused reading resumes it; the highlights go on where the
    // reading began, not at the last highlighted word.
    void resumingWithLesenKeepsThePosition()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText("0123456789ab cd ef");
        f.select(10, 8);
        doc->SpeakBtn_Click();
        emit f.voice.Word(1, 0, 3, 2);
        QCOMPARE(f.text()->SelText(), QStringLiteral("cd"));
        doc->PauseBtn_Click();
        QVERIFY(f.buttons()->SpeakBtn()->isEnabled());
        doc->SpeakBtn_Click();
        QCOMPARE(f.voice.spoken.size(), 1);
        QCOMPARE(f.reading()->position(), 10);
        // 10 + 6 = 16. Had the base moved to the highlighted "cd" at 13, this word would be sought
        // at 19, behind the 18 characters of the text.
        emit f.voice.Word(1, 0, 6, 2);
        QCOMPARE(f.text()->SelStart(), 16);
        QCOMPARE(f.text()->SelText(), QStringLiteral("ef"));
    }

    void clipboardReadingNeverHighlights()
    {
        QGuiApplication::clipboard()->setText("eins zwei drei");
        ReadingFixture f;
        frmDocument *doc = f.load();
        // Longer than the clipboard's text, so that offset 5 and length 4 would fit here too: an
        // unmoved caret cannot come from a refused range.
        f.text()->setText("Das Dokument selbst hat mehr Text");
        f.select(4, 0);
        doc->ReadClipbdBtn_Click();
        emit f.voice.Word(1, 0, 5, 4);
        QCOMPARE(f.text()->SelStart(), 4);
        QCOMPARE(f.text()->SelLength(), 0);

        // Activated while the clipboard is read: the clipboard's words are
        // still not the document's.
        doc->Form_Activate();
        emit f.voice.Word(1, 0, 5, 4);
        QCOMPARE(f.text()->SelStart(), 4);
        QCOMPARE(f.text()->SelLength(), 0);
    }

    void refusedOrSuppressedHighlightsChangeNothing_data()
    {
        // The reading begins at 5 in a text of 14 characters, so an offset of 40 leads to 45, -20
        // leads to -15, and the largest qint32 plus 5 no longer fits the type.
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("isFilename");
        QTest::newRow("wave file playing") << 0 << 4 << true;
        QTest::newRow("beyond the text") << 40 << 2 << false;
        QTest::newRow("sum overflows") << std::numeric_limits<qint32>::max() << 1 << false;
        QTest::newRow("negative") << -20 << 2 << false;
    }

    void refusedOrSuppressedHighlightsChangeNothing()
    {
        QFETCH(int, pos);
        QFETCH(int, length);
        QFETCH(bool, isFilename);
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText("Eins zwei drei");
        f.select(5, 4);
        doc->SpeakBtn_Click();
        f.panel()->flagBoxes()->setChecked(SpeakFlagBoxes::IsFilename, isFilename);
        emit f.voice.Word(1, 0, pos, length);
        QCOMPARE(f.text()->SelStart(), 5);
        QCOMPARE(f.text()->SelLength(), 4);
        // The reading goes on.
        QVERIFY(f.reading()->isSpeaking());
    }

    void voiceChangeFollowsListedVoicesOnly()
    {
        ReadingFixture f;
        f.voice.voices = SpObjectTokens({{"v/de", "Deutsch"}, {"v/qbt", "QBT Stimme"}, {"v/en", "English"}});
        f.load();
        emit f.voice.VoiceChange(1, 0, SpObjectToken("v/en", "English"));
        QCOMPARE(f.panel()->VoiceCB()->currentText(), QStringLiteral("English"));
        QCOMPARE(f.voice.calls, QStringList{"setVoice(v/en)"});
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: English"));

        f.voice.clearCalls();
        // This voice is among the engine's voices as well, yet its event must leave the box, the
        // status panel and the freshly emptied call log untouched.
        emit f.voice.VoiceChange(1, 0, SpObjectToken("v/qbt", "QBT Stimme"));
        QCOMPARE(f.panel()->VoiceCB()->currentText(), QStringLiteral("English"));
        QVERIFY(f.voice.calls.isEmpty());
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: English"));
    }

    void otherEventsChangeNothing()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText("Eins zwei");
        doc->SpeakBtn_Click();
        // Taken after the start, so that states reported by starting the reading are not charged
        // to the events below.
        const int states = f.host.readingStates.size();
        const int start = f.text()->SelStart();
        const int length = f.text()->SelLength();
        emit f.voice.Sentence(1, 0, 0, 4);
        emit f.voice.Bookmark(1, 0, "m", 1);
        emit f.voice.Phoneme(1, 0, 10, 1, 0, 2);
        emit f.voice.Viseme(1, 0, 10, 1, 0, 2);
        emit f.voice.AudioLevel(1, 0, 50);
        emit f.voice.EnginePrivate(1, 0, QVariant());
        QCOMPARE(f.host.readingStates.size(), states);
        QCOMPARE(f.text()->SelStart(), start);
        QCOMPARE(f.text()->SelLength(), length);
    }
};

QTEST_MAIN(TestWordHighlighting)
#include "tst_word_highlighting.moc"
