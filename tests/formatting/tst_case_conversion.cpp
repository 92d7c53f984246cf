/*
 * Checks the three conversions of CaseConversion on plain strings, one row per input with its
 * lower, upper and word-case result. Word case raises a letter at the start of the text and after
 * white space and lowers the rest.
 */
#include "CaseConversion.h"

#include <QtTest>

class CaseConversionTest : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
};

void CaseConversionTest::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("word");

    QTest::newRow("mixed") << "hALLO wELT" << "hallo welt" << "HALLO WELT" << "Hallo Welt";
    QTest::newRow("comma is no separator") << "eins,zwei" << "eins,zwei" << "EINS,ZWEI" << "Eins,zwei";
    // Apostrophe and hyphen start no new word. Upper case writes "ß" as "SS", so that result is
    // one character longer than the text.
    QTest::newRow("umlauts and apostrophe") << "ÄPFEL und o'neil-straße." << "äpfel und o'neil-straße."
                                            << "ÄPFEL UND O'NEIL-STRASSE." << "Äpfel Und O'neil-straße.";
    QTest::newRow("line breaks and tabs") << "eins\r\nzwei\tdrei\fvier" << "eins\r\nzwei\tdrei\fvier"
                                          << "EINS\r\nZWEI\tDREI\fVIER" << "Eins\r\nZwei\tDrei\fVier";
    // Upper case grows from 2 to 3 characters here, while word case leaves the leading "ß" alone.
    QTest::newRow("sharp s at a word start keeps its length") << "ßa" << "ßa" << "SSA" << "ßa";
    QTest::newRow("empty") << "" << "" << "" << "";
}

void CaseConversionTest::conversions()
{
    QFETCH(QString, text);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, word);
    QCOMPARE(CaseConversion::lower(text), lower);
    QCOMPARE(CaseConversion::upper(text), upper);
    QCOMPARE(CaseConversion::wordCase(text), word);
}

QTEST_APPLESS_MAIN(CaseConversionTest)
#include "tst_case_conversion.moc"
