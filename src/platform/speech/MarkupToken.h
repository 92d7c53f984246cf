#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One token of speech markup; begin and end are UTF-16 offsets of the
// caller's string.
struct MarkupToken
{
    enum Kind { Text, Entity, StartTag, EndTag, EmptyTag, Skipped, Error, End };
    Kind kind = End;
    qint32 begin = 0;
    qint32 end = 0;
    QString name;                               // element name, lower case
    QList<QPair<QString, QString>> attributes;  // names lower case, values decoded
    QString decoded;                            // the character an entity stands for

    QString attribute(const QString &key) const
    {
        for (const auto &a : attributes)
            if (a.first == key)
                return a.second;
        return QString();
    }
};
