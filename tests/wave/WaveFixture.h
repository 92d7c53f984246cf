/*
 * Holds a document window for tests of the wave-file commands and answers its dialogs, message
 * boxes and clipboard reads from plain fields. A test calls load() first, queues file names, runs
 * a command and then reads what was recorded. The accessors go through doc and are valid only
 * after load().
 */
#pragma once

#include "ComDlg.h"
#include "FakeDocumentHost.h"
#include "FakeSpeechVoice.h"
#include "ReadingController.h"
#include "RichTextBox.h"
#include "SpeakFlagBoxes.h"
#include "VoiceSettingsPanel.h"
#include "WaveFileCommands.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A document window whose wave-file dialogs and message boxes are scripted:
// each dialog shown is recorded as it was prepared and answered with the
// next name of `answers` (an empty name cancels it).
struct WaveFixture
{
    struct Shown
    {
        ComDlg::Kind kind;
        QString title;
        qint32 flags;
        QString filter;
        int filterIndex;
        QString fileName;   // as preset
        QStringList nameFilters;
        QString selectedNameFilter;
        QFileDialog::Options options;
        QFileDialog::FileMode fileMode;
    };
    struct Message
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    FakeDocumentHost host;
    FakeSpeechVoice voice;
    // Declared after host and voice, whose addresses it is given, so it is destroyed before them.
    std::unique_ptr<frmDocument> doc;
    QTemporaryDir dir;
    // Used up from the front; once empty, further dialogs are cancelled. With one name queued, the
    // first dialog gets it and the second is cancelled.
    QStringList answers;
    QList<Shown> dialogs;
    QList<Message> messages;
    QString clipboard = QStringLiteral("Text aus der Ablage");

    static void clearStore() { QFile::remove(mdlRegistry::storeFilePath()); }

    // own: the window makes its own engine voice.
    frmDocument *load(bool own = false)
    {
        // On a repeated load() the new window is built before the old one is deleted; recorded
        // dialogs and messages stay.
        doc = std::make_unique<frmDocument>(&host, nullptr, own ? nullptr : &voice);
        doc->setTag(QStringLiteral("1"));
        doc->setClipboardSource([this] { return clipboard; });
        commands()->comDlg().setRunner([this](ComDlg &d, ComDlg::Kind kind) {
            // Recorded before the answer overwrites FileName, so the entry keeps the preset name.
            dialogs.append({kind, d.DialogTitle, d.Flags, d.Filter, d.FilterIndex, d.FileName, d.nameFilters(),
                            d.selectedNameFilter(), d.options(), d.fileMode(kind)});
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (answer.isEmpty())
                return false;
            d.FileName = answer;
            return true;
        });
        commands()->setMessageBox([this](QMessageBox::Icon icon, const QString &title, const QString &text) {
            messages.append({icon, title, text});
        });
        // Drops the calls made while the window was set up, leaving a test only its own.
        voice.clearCalls();
        return doc.get();
    }

    WaveFileCommands *commands() const { return doc->waveFiles(); }
    // A save goes on after its command has returned: until it has ended.
    bool saveEnded(int timeoutMs = 60000) const
    {
        // Processes events while waiting; false means the save was still running at the timeout.
        return QTest::qWaitFor([this] { return !commands()->isSaving(); }, timeoutMs);
    }
    ReadingController *reading() const { return doc->reading(); }
    VoiceSettingsPanel *panel() const { return doc->settingsPanel(); }
    RichTextBox *text() const { return doc->rtfText(); }
    bool isFilenameChecked() const { return panel()->flagBoxes()->isChecked(SpeakFlagBoxes::IsFilename); }
    QString file(const QString &name) const { return dir.filePath(name); }

    // Counts in characters: select(0, 12) on "Erster Satz. Zweiter Satz." takes "Erster Satz.".
    void select(int start, int length)
    {
        text()->setSelStart(start);
        text()->setSelLength(length);
    }
};
