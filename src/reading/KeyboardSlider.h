#pragma once

#include <QSlider>

// A slider that tells when the user moves its thumb with the keyboard
// (arrows, Page Up and Down, Home and End), apart from values the program
// sets and clicks on the track: for the user, keys move the thumb as
// dragging it does.
class KeyboardSlider : public QSlider
{
    Q_OBJECT
public:
    explicit KeyboardSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    // After a key has moved the thumb to value; a key that leaves it where
    // it stands says nothing.
    void movedByKey(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
