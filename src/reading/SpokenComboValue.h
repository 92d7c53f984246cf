#pragma once

#include <QObject>

class QComboBox;

// Makes a closed list box's entry heard by screen readers. Qt 6.4 gives a
// combo box no selection a screen reader can ask for its entry, and Orca
// takes a combo box's name change for noise: it names the box by its label
// alone, and an entry chosen with the arrow keys or a typed letter goes by
// in silence. With this, the box is named by its label and its entry
// ("Sprecher: Deutsch (de)"), and it tells of a new entry as a change of
// its value, which screen readers speak. An editable box (an address box)
// is named by its label alone: Qt names it by the text typed into it.
// Attach it before anything names the box: a box's accessible interface,
// once made, stays.
class SpokenComboValue : public QObject
{
    Q_OBJECT
public:
    explicit SpokenComboValue(QComboBox *box);

    // The name a screen reader hears: the box's accessible name and its
    // entry, or either alone when the other is empty; an editable box's
    // accessible name.
    static QString spokenName(const QComboBox *box);

private:
    void entryChanged();

    QComboBox *m_box;
};
