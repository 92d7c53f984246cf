/*
 * Detects key moves by comparing the value around QSlider's own key handling.
 */
#include "KeyboardSlider.h"

KeyboardSlider::KeyboardSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

void KeyboardSlider::keyPressEvent(QKeyEvent *event)
{
    // Read before the base call, which may change it.
    const int before = value();
    QSlider::keyPressEvent(event);
    if (value() != before)
        emit movedByKey(value());
}
