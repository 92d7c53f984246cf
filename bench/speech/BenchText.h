/*
 * Makes text of a wanted length by repeating six fixed sentences, so every run speaks the same
 * words, and reduces timings to a median. A raw run hands its text over in a temporary file,
 * starts the program named by the RAW_ESPEAK macro, which the build must define as a string
 * literal, and reads back the numbers it prints. It blocks until that program ends or ten minutes
 * pass.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>

// German running text for the speech benchmarks, and the raw-library runs.
namespace BenchText {

inline QString german(qsizetype minChars)
{
    static const char *const sentences[] = {
        "Die Sonne stand schon hoch über den Dächern der Stadt, als wir endlich aufbrachen. ",
        "Auf dem Marktplatz verkauften die Händler Äpfel, Birnen und frische Kräuter aus dem Umland. ",
        "Niemand wusste genau, wie lange die Reise dauern würde, doch alle waren guter Dinge. ",
        "Hinter der alten Brücke begann der Weg, der durch dichte Wälder zum Fluss hinunterführte. ",
        "Große Vögel kreisten über den Feldern und riefen einander mit heiseren Stimmen zu. ",
        "Am Abend erreichten wir ein kleines Gasthaus, in dem ein Feuer im Ofen brannte. ",
    };
    QString text;
    text.reserve(minChars + 200);
    for (int i = 0; text.size() < minChars; ++i)
        text += QString::fromUtf8(sentences[i % 6]);
    return text;
}

inline QString germanWords(int words)
{
    // Nine characters a word is more than these sentences average, so the text is long enough to
    // cut. The cut falls before the space: 2 words give "Die Sonne".
    QString text = german(qsizetype(words) * 9);
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') && ++n == words)
            return text.left(i);
    }
    return text;
}

// Sorts its own copy. An even count gives the upper middle value: 1, 2, 3, 4 give 3.
inline double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Runs the raw-library program on a text and returns its printed numbers.
inline QList<double> raw(const QString &mode, const QString &text, int runs = 1)
{
    const QString path = QStringLiteral("/tmp/vorlesa-bench-%1.txt").arg(QCoreApplication::applicationPid());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral(RAW_ESPEAK), {mode, path, QString::number(runs)});
    p.waitForFinished(600000);
    // Removed only after the wait, since the program is given this path.
    QFile::remove(path);
    QList<double> out;
    for (const QString &s : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << s.toDouble();
    return out;
}

} // namespace BenchText
