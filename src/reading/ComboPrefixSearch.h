#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QComboBox;

// Typing on a closed list box jumps to the first entry that starts with
// what was typed in quick succession (case aside), blanks included: with
// a hundred entries starting "Deutsch ", the prefix that matters has a
// blank in it. A blank typed first still opens the list, as usual.
class ComboPrefixSearch : public QObject
{
    Q_OBJECT
public:
    explicit ComboPrefixSearch(QComboBox *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_box;
    QString m_typed;
    QElapsedTimer m_sinceLastKey;
};
