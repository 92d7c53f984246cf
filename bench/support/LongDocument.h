#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A German text shaped like a real book: a title line, then paragraphs of
// three to seven sentences of about 85 characters each, one paragraph a
// line; with a heading, "Zweiter Teil" on a line of its own halfway (a
// place to find). The same paragraphs come in the same order every run.
namespace LongDocument {

inline const char *middleHeading() { return "Zweiter Teil"; }

inline QByteArray german(int paragraphs, bool heading = false)
{
    static const char *const sentences[] = {
        "Die Sonne stand schon hoch über den Dächern der Stadt, als wir endlich aufbrachen. ",
        "Auf dem Marktplatz verkauften die Händler Äpfel, Birnen und frische Kräuter vom Land. ",
        "Niemand wusste genau, wie lange die Reise dauern würde, doch alle waren guter Dinge. ",
        "Hinter der alten Brücke begann der Weg, der durch dichte Wälder zum Fluss hinabführte. ",
        "Große Vögel kreisten über den Feldern und riefen einander mit heiseren Stimmen zu. ",
        "Am Abend erreichten wir ein kleines Gasthaus, in dem ein Feuer im Ofen brannte. ",
        "Der Wirt brachte Brot, Käse und einen Krug Wasser und fragte nach unserem Ziel. ",
        "In der Nacht zog ein Gewitter auf, und der Regen trommelte lange auf das Dach. ",
        "Am Morgen lag Nebel über dem Tal, und die Wiesen glänzten feucht im ersten Licht. ",
        "Wir folgten dem Ufer nach Norden, wo die Berge näher rückten und die Luft kühler wurde. ",
        "Ein alter Schäfer zeigte uns den Pfad über den Pass und wünschte uns eine gute Reise. ",
    };
    constexpr int count = int(sizeof sentences / sizeof *sentences);
    QByteArray text = "Die Reise nach Norden\n";
    text.reserve(qsizetype(paragraphs) * 440 + 64);
    quint32 state = 12345;
    int next = 0;
    for (int p = 0; p < paragraphs; ++p) {
        if (heading && p == paragraphs / 2)
            text += QByteArray(middleHeading()) + '\n';
        state = state * 1103515245u + 12345u;
        const int length = 3 + int((state >> 16) % 5);
        for (int s = 0; s < length; ++s)
            text += sentences[next++ % count];
        text.chop(1);
        text += '\n';
    }
    return text;
}

// Writes the text of the given number of paragraphs; cut to at most
// maxBytes at a paragraph's end when maxBytes > 0.
inline bool write(const QString &path, int paragraphs, qsizetype maxBytes = 0, bool heading = false)
{
    QByteArray text = german(paragraphs, heading);
    if (maxBytes > 0 && text.size() > maxBytes)
        text.truncate(text.lastIndexOf('\n', maxBytes - 1) + 1);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

} // namespace LongDocument
