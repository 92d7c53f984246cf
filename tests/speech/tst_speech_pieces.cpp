/*
 * Feeds marked-up texts holding control characters or a lone surrogate to the text source and
 * inspects the bytes meant for the synthesizer. Each row gives a text and a fragment that must
 * appear in the joined pieces, with a space where each bad character stood. The offsets that lead
 * back to the caller's text are counted for each piece as well.
 */
#include "SpeechTextSource.h"
#include "SpeechTypes.h"

#include <QtTest>

namespace {

QList<SpeechPiece> piecesOf(const QString &text, qint32 flags)
{
    SpeechTextSource source(text, flags, QStringLiteral("de"), 0, VoiceMatcher({}));
    QList<SpeechPiece> pieces;
    // The cap ends the loop even if a source never reached its end; the test then fails instead of
    // hanging.
    while (!source.atEnd() && pieces.size() < 10000)
        pieces << source.next();
    return pieces;
}

} // namespace

// What the synthesizer is handed for a text: its pieces, their markup and
// their way back to the caller's offsets.
class TestSpeechPieces : public QObject
{
    Q_OBJECT
private slots:
    void nothingUnsendableReachesTheSynthesizer_data();
    void nothingUnsendableReachesTheSynthesizer();
};

void TestSpeechPieces::nothingUnsendableReachesTheSynthesizer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // QString keeps its length apart from its content, so a NUL can stand in the middle of a text
    // without cutting it short.
    const QString nul(QChar(0));
    QTest::newRow("text") << QStringLiteral("<speak>a") + nul + QStringLiteral("b\u0007c</speak>") << QByteArray("a b c");
    QTest::newRow("mark name") << QStringLiteral("<speak>a<mark name=\"x") + nul + QStringLiteral("y\u001b\"/>b</speak>")
                               << QByteArray("<mark name=\"x y \"/>");
    QTest::newRow("bookmark") << QStringLiteral("<speak>a<bookmark mark=\"") + nul + QStringLiteral("\"/>b</speak>")
                              << QByteArray("<mark name=\" \"/>");
    // U+0085 lies above the ASCII range, yet it must become a space like the lower control
    // characters.
    QTest::newRow("break time") << QStringLiteral("<speak>a<break time=\"1") + nul + QStringLiteral("s\u0085\"/>b</speak>")
                                << QByteArray("<break time=\"1 s \"/>");
    QTest::newRow("break strength") << QStringLiteral("<speak>a<break strength=\"we\u0001ak\"/>b</speak>")
                                    << QByteArray("<break strength=\"we ak\"/>");
    // Half of a surrogate pair is no character and has no valid UTF-8 form, so it too has to turn
    // into a space.
    QTest::newRow("lone surrogate") << QStringLiteral("<speak>a<mark name=\"") + QChar(0xD800) + QStringLiteral("\"/>b</speak>")
                                    << QByteArray("<mark name=\" \"/>");
    QTest::newRow("sub alias") << QStringLiteral("<speak><sub alias=\"a") + nul + QStringLiteral("b\">x</sub></speak>")
                               << QByteArray("a b");
}

void TestSpeechPieces::nothingUnsendableReachesTheSynthesizer()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QByteArray all;
    for (const SpeechPiece &p : piecesOf(text, SVSFIsXML)) {
        QVERIFY(p.ssml);
        all += p.utf8;
        // One offset for every code point, and one for the end.
        QCOMPARE(p.offsets.size(), QString::fromUtf8(p.utf8).toUcs4().size() + 1);
    }
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise look
    // negative and fail. U+0085 is encoded in two such bytes, so this loop cannot notice it; the
    // search for the expected fragment does.
    for (char c : all)
        QVERIFY2(uchar(c) >= 0x20 || c == '\n', qPrintable(QString::fromLatin1(all.toPercentEncoding("<>/=\" "))));
    QVERIFY2(all.contains(expected), all.constData());
}

QTEST_GUILESS_MAIN(TestSpeechPieces)
#include "tst_speech_pieces.moc"
