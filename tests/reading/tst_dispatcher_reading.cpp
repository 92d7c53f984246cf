#include "FakeDocumentHost.h"
#include "PrivateDispatcher.h"
#include "ReadingButtons.h"
#include "ReadingController.h"
#include "RichTextBox.h"
#include "RoutingVoice.h"
#include "VoiceSettingsPanel.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// A document window read by a voice of a private speech-dispatcher: the
// voice is picked in "Sprecher", every word is highlighted as its mark
// comes, the sentence keys move the reading, and a speech-dispatcher that
// is killed ends the reading with a word on the status bar, while
// espeak-ng's voices read on.
class TestDispatcherReading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_doc.reset(); }
    void eachWordIsHighlightedAsItsMarkComes();
    void theSentenceKeysMoveTheReading();
    void aKilledDispatcherEndsTheReadingWithAMessage();

private:
    void choose(const QString &voice);
    // The text of the message box the reading shows, closed then; empty without one.
    QString takeMessage();
    bool messageShown() const;
    void read(const QString &text);

    QTemporaryDir m_folder{QDir::current().absoluteFilePath(QStringLiteral("dispatcher-XXXXXX"))};
    std::unique_ptr<PrivateDispatcher> m_dispatcher;
    FakeDocumentHost m_host;
    std::unique_ptr<frmDocument> m_doc;
    QString m_text;
    QList<QPair<int, int>> m_highlights;
};

void TestDispatcherReading::initTestCase()
{
    QFile::remove(mdlRegistry::storeFilePath());
    QVERIFY(m_folder.isValid());
    m_dispatcher = std::make_unique<PrivateDispatcher>(m_folder.path());
    QVERIFY2(m_dispatcher->start(), "speech-dispatcher did not start (scripts/install-deps installs it)");
    m_doc = std::make_unique<frmDocument>(&m_host);   // its own voice
    RoutingVoice::startEngines();                     // as the main window does once on screen
    QTRY_VERIFY_WITH_TIMEOUT(m_doc->Voice()->isReady(), 30000);
    // espeak-ng's voices at once, speech-dispatcher's when they are listed.
    QTRY_VERIFY(m_doc->settingsPanel()->VoiceCB()->count() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_doc->settingsPanel()->VoiceCB()->findText(QStringLiteral("German (espeak-ng)")) >= 0, 30000);
    connect(m_doc->rtfText(), &RichTextBox::SelChange, this, [this] {
        const int length = m_doc->rtfText()->SelLength();
        // Not the rest of the text, which is selected as the reading begins.
        if (length > 0 && length < m_text.size())
            m_highlights.append({m_doc->rtfText()->SelStart(), length});
    });
}

void TestDispatcherReading::choose(const QString &voice)
{
    QComboBox *list = m_doc->settingsPanel()->VoiceCB();
    const int index = list->findText(voice);
    QVERIFY2(index >= 0, qPrintable(voice));
    list->setCurrentIndex(index);
    QCOMPARE(m_host.panel(2), QStringLiteral("Sprecher: ") + voice);
}

bool TestDispatcherReading::messageShown() const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(w) && w->objectName() == QLatin1String("ReadingFailedBox") && w->isVisible())
            return true;
    return false;
}

QString TestDispatcherReading::takeMessage()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->objectName() == QLatin1String("ReadingFailedBox") && box->isVisible()) {
            const QString text = box->text();
            box->button(QMessageBox::Ok)->click();   // as the user does
            return text;
        }
    }
    return QString();
}

void TestDispatcherReading::read(const QString &text)
{
    m_text = text;
    m_doc->rtfText()->setText(text);
    m_doc->rtfText()->setSelStart(0);
    m_highlights.clear();
    m_doc->SpeakBtn_Click();
    QVERIFY(m_doc->reading()->isSpeaking());
}

void TestDispatcherReading::eachWordIsHighlightedAsItsMarkComes()
{
    choose(QStringLiteral("German (espeak-ng)"));
    read(QStringLiteral("Guten Tag. Hier liest Vorlesa."));
    QTRY_VERIFY_WITH_TIMEOUT(!m_doc->reading()->isSpeaking(), 30000);
    QCOMPARE(m_host.panel(1), QStringLiteral("Vorlesen beendet"));
    // The module's first sentence whole, until its marks show; then each word.
    const QList<QPair<int, int>> expected{{0, 10}, {0, 5}, {6, 4}, {11, 4}, {16, 5}, {22, 8}};
    QCOMPARE(m_highlights, expected);
}

void TestDispatcherReading::theSentenceKeysMoveTheReading()
{
    choose(QStringLiteral("German (espeak-ng)"));
    QStringList sentences;
    for (int i = 1; i <= 8; ++i)
        sentences << QStringLiteral("Das ist der Satz Nummer %1 in diesem Text.").arg(i);
    read(sentences.join(QLatin1Char(' ')));
    QTRY_VERIFY_WITH_TIMEOUT(m_highlights.size() >= 2, 20000);
    m_doc->reading()->skipSentences(1);   // Strg+F9
    const int second = int(m_text.indexOf(QStringLiteral("Das ist der Satz Nummer 2")));
    QTRY_VERIFY_WITH_TIMEOUT(m_highlights.last().first == second, 20000);
    m_doc->reading()->skipSentences(-1);   // Strg+F8
    QTRY_VERIFY_WITH_TIMEOUT(m_highlights.last().first == 0, 20000);
    m_doc->StopBtn_Click();
    QVERIFY(!m_doc->reading()->isSpeaking());
}

void TestDispatcherReading::aKilledDispatcherEndsTheReadingWithAMessage()
{
    choose(QStringLiteral("German (espeak-ng)"));
    QStringList sentences;
    for (int i = 1; i <= 8; ++i)
        sentences << QStringLiteral("Das ist der Satz Nummer %1 in diesem Text.").arg(i);
    read(sentences.join(QLatin1Char(' ')));
    QTRY_VERIFY_WITH_TIMEOUT(m_highlights.size() >= 2, 20000);
    m_dispatcher->kill();
    QTRY_VERIFY_WITH_TIMEOUT(!m_doc->reading()->isSpeaking(), 10000);
    QTRY_COMPARE(m_host.panel(1), QStringLiteral("Vorlesen abgebrochen"));
    QVERIFY(messageShown());
    QCOMPARE(takeMessage(), QStringLiteral("Die Verbindung zu speech-dispatcher ist abgebrochen; das Vorlesen ist "
                                           "beendet. Die Stimmen von espeak-ng lesen weiter."));
    QVERIFY(m_doc->readingButtons()->SpeakBtn()->isEnabled());
    // Lesen with it again does not begin, and says why.
    m_doc->SpeakBtn_Click();
    QVERIFY(!m_doc->reading()->isSpeaking());
    QTRY_VERIFY(messageShown());
    QVERIFY(takeMessage().contains(QStringLiteral("speech-dispatcher ist nicht erreichbar")));

    choose(QStringLiteral("Deutsch (de)"));
    read(QStringLiteral("Guten Tag. Hier liest Vorlesa."));
    QTRY_VERIFY_WITH_TIMEOUT(!m_doc->reading()->isSpeaking(), 30000);
    QCOMPARE(m_highlights.size(), 5);

    // speech-dispatcher back: its voice reads again.
    QVERIFY(m_dispatcher->start());
    choose(QStringLiteral("German (espeak-ng)"));
    read(QStringLiteral("Guten Tag. Hier liest Vorlesa."));
    QTRY_VERIFY_WITH_TIMEOUT(!m_doc->reading()->isSpeaking(), 30000);
    QCOMPARE(m_highlights.size(), 5);
}

QTEST_MAIN(TestDispatcherReading)
#include "tst_dispatcher_reading.moc"
