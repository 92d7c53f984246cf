#include "FileCommands.h"

#include "CommandsByName.h"
#include "DocumentFileLoader.h"
#include "MainActions.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QAction>
#include <QMessageBox>

FileCommands::FileCommands(frmMain &window)
    : QObject(&window)
    , m_window(window)
{
}

const QStringList &FileCommands::notYetAvailable()
{
    static const QStringList names{
        QStringLiteral("mnuFileOpen"), QStringLiteral("mnuFileSave"), QStringLiteral("mnuFileSaveAs"),
        QStringLiteral("mnuFilePrint"), QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Print"),
    };
    return names;
}

void FileCommands::connectActions(MainActions &actions)
{
    auto on = [this, &actions](const char *name, auto handler) {
        connect(actions.action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("mnuFileNew", [this] { mnuFileNew_Click(); });
    on("New", [this] { mnuFileNew_Click(); });
    on("mnuFileClose", [this] { mnuFileClose_Click(); });
    on("mnuFileExit", [this] { mnuFileExit_Click(); });
    on("mnuTrayExit", [this] { mnuFileExit_Click(); });
}

frmDocument *FileCommands::mnuFileNew_Click()
{
    CommandsByName::invoke(m_window.activeDocument(), "StopBtn_Click");
    DocumentTable &documents = m_window.documents();
    documents.NewDocumentSlot = documents.FindFreeDocumentSlot();
    if (documents.NewDocumentSlot == -1)
        return nullptr;
    frmDocument *doc = m_window.createDocumentWindow(documents.NewDocumentSlot);
    CommandsByName::invoke(doc, "control_pos");
    ++documents.DocumentCount;
    m_window.setMenu();
    m_window.bindUndoEngine(doc);
    doc->prepareForTyping();
    return doc;
}

bool FileCommands::LoadDocumentFile(const QString &path)
{
    if (DocumentFileLoader::kindOf(path) != DocumentFileLoader::Kind::PlainText)
        return false; // Rich text and word-processor documents come with the Open command.
    mnuFileNew_Click();
    frmDocument *doc = m_window.activeDocument();
    if (DocumentFileLoader::isSpecialFile(path)) {
        // Refused before it is opened, which would wait for a writer; the
        // user learns why the window stays empty.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorlesa"), DocumentFileLoader::notADocument(path),
                        QMessageBox::Ok, &m_window);
        box.exec();
        return false;
    }
    return doc && doc->load(path);
}

void FileCommands::mnuFileClose_Click()
{
    if (frmDocument *doc = m_window.document(m_window.ActiveDocumentIndex()))
        m_window.closeDocumentWindow(doc);
}

void FileCommands::mnuFileExit_Click()
{
    m_window.close();
}
