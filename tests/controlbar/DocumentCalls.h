#pragma once

#include <QObject>
#include <QStringList>

// A document window stand-in that records the commands called on it by name.
class DocumentCalls : public QObject
{
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void ReadClipbdBtn_Click() { calls << QStringLiteral("ReadClipbdBtn_Click"); }
    void StopBtn_Click() { calls << QStringLiteral("StopBtn_Click"); }
    void PauseBtn_Click() { calls << QStringLiteral("PauseBtn_Click"); }
    void PauseBtn1_Click() { calls << QStringLiteral("PauseBtn1_Click"); }
    void DockSaveToWave_Click() { calls << QStringLiteral("DockSaveToWave_Click"); }
    void Play_Click() { calls << QStringLiteral("Play_Click"); }
};
