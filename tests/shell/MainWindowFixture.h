#pragma once

#include "FakeClipboard.h"
#include "FakeSpeechVoice.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QCloseEvent>
#include <QList>
#include <QPointer>
#include <memory>

// Makes main windows whose document windows speak through recording voices
// and which use a clipboard held in memory.
class MainWindowFixture
{
public:
    frmMain *make(QWidget *parent = nullptr)
    {
        return new frmMain(parent, &clipboard, [this] {
            auto *voice = new FakeSpeechVoice;
            voices.append(voice);
            return voice;
        });
    }

    // The voice of a document window made through this fixture.
    static FakeSpeechVoice *voiceOf(frmDocument *doc)
    {
        return doc ? dynamic_cast<FakeSpeechVoice *>(doc->Voice()) : nullptr;
    }

    FakeClipboard clipboard;
    QList<QPointer<FakeSpeechVoice>> voices;
};

// Stands for the user's Cancel in a document window's closing.
class CancelClose : public QObject
{
public:
    using QObject::QObject;
    int refused = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        ++refused;
        return true;
    }
};
