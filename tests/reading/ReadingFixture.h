/*
 * Puts a frmDocument between a FakeDocumentHost and a FakeSpeechVoice, so that a test can drive
 * the window and then read what reached either side. load() must come first, since the accessors
 * and select() reach through doc.
 */
#pragma once

#include "FakeDocumentHost.h"
#include "FakeSpeechVoice.h"
#include "ButtonStrip.h"
#include "ReadingButtons.h"
#include "ReadingController.h"
#include "RichTextBox.h"
#include "VoiceSettingsPanel.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <memory>

// A document window on a scripted voice and a recording host. The voice's
// lists can be changed before the window loads.
struct ReadingFixture
{
    FakeDocumentHost host;
    FakeSpeechVoice voice;
    // Declared after host and voice, so it is destroyed before them; the window holds pointers to
    // both.
    std::unique_ptr<frmDocument> doc;

    static void clearStore() { QFile::remove(mdlRegistry::storeFilePath()); }

    frmDocument *load()
    {
        doc = std::make_unique<frmDocument>(&host, nullptr, &voice);
        doc->setTag(QStringLiteral("1"));
        // Drops what the window asked of the voice while loading, so tests count their own calls
        // alone.
        voice.clearCalls();
        return doc.get();
    }

    ReadingController *reading() const { return doc->reading(); }
    ReadingButtons *buttons() const { return doc->readingButtons(); }
    VoiceSettingsPanel *panel() const { return doc->settingsPanel(); }
    RichTextBox *text() const { return doc->rtfText(); }
    QAbstractButton *readClipbdBtn() const { return doc->buttonStrip()->ReadClipbdBtn(); }

    void select(int start, int length)
    {
        text()->setSelStart(start);
        text()->setSelLength(length);
    }
};
