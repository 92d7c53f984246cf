#pragma once

#include "FakeClipboard.h"
#include "FakeSpeechVoice.h"
#include "frmDocument.h"
#include "FileCommands.h"
#include "frmMain.h"
#include "DocumentTable.h"
#include "TextDocument.h"

#include <QCloseEvent>
#include <QList>
#include <QPointer>
#include <memory>

// Makes main windows whose document windows speak through recording voices
// and which use a clipboard held in memory.
class MainWindowFixture
{
public:
    // Its messages and save questions are caught here, never shown: the
    // question is answered with answer.
    frmMain *make(QWidget *parent = nullptr)
    {
        auto *window = new frmMain(parent, &clipboard, [this] {
            auto *voice = new FakeSpeechVoice;
            voices.append(voice);
            return voice;
        });
        window->fileCommands()->setMessagePresenter(
            [this](QMessageBox::Icon, const QString &text) { messages.append(text); });
        window->fileCommands()->setQuestionPresenter([this](const QString &text) {
            questions.append(text);
            return answer;
        });
        return window;
    }

    // Deletes a window made here without a save question on the way out.
    static void discard(frmMain *&window)
    {
        for (int slot = 1; slot <= DocumentTable::SlotCount; ++slot)
            if (frmDocument *doc = window->document(slot))
                doc->textDocument().setChanged(false);
        delete window;
        window = nullptr;
    }

    // The voice of a document window made through this fixture.
    static FakeSpeechVoice *voiceOf(frmDocument *doc)
    {
        return doc ? dynamic_cast<FakeSpeechVoice *>(doc->Voice()) : nullptr;
    }

    FakeClipboard clipboard;
    QList<QPointer<FakeSpeechVoice>> voices;
    QStringList messages;
    QStringList questions;
    QMessageBox::StandardButton answer = QMessageBox::No;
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
