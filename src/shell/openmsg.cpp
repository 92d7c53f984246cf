/*
 * Lays out a fixed-size, non-modal dialog with one message and two buttons. Both button handlers
 * end in close(), and because the dialog is set to delete itself on close, that also frees it
 * together with its child widgets. The second handler emits newWindowRequested() before closing.
 */
#include "openmsg.h"

#include "AppFolder.h"
#include "ApplicationIcon.h"
#include "Twips.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

openmsg::openmsg(QWidget *parent)
    : QDialog(parent)
{
    // A dialog that can be closed but neither minimised nor maximised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("openmsg"));
    setWindowTitle(QStringLiteral("Vorlesa"));
    setAccessibleName(QStringLiteral("Vorlesa"));
    setWindowIcon(ApplicationIcon::icon());
    // Holds for the title bar's close button too. An instance on the stack must not be closed
    // while this is set.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // At 96 dots per inch a pixel is 15 twips, so this comes to 351 by 101 pixels.
    setFixedSize(Twips::toPixelsX(5265), Twips::toPixelsY(1515));

    m_msg = new QLabel(QStringLiteral("Vorlesa wurde geöffnet"), this);
    m_msg->setObjectName(QStringLiteral("msg"));
    m_msg->setAccessibleName(m_msg->text());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    m_msg->setFont(font);
    m_msg->setGeometry(Twips::toPixels(240, 240, 4575, 615));

    m_command1 = new QPushButton(QStringLiteral("OK"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setAccessibleName(m_command1->text());
    m_command1->setGeometry(Twips::toPixels(240, 960, 1335, 375));
    m_command1->setDefault(true);
    connect(m_command1, &QPushButton::clicked, this, &openmsg::Command1_Click);

    m_command2 = new QPushButton(QStringLiteral("Neues Fenster öffnen"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setAccessibleName(m_command2->text());
    m_command2->setGeometry(Twips::toPixels(2040, 960, 2175, 375));
    connect(m_command2, &QPushButton::clicked, this, &openmsg::Command2_Click);
}

void openmsg::Command1_Click()
{
    close();
}

void openmsg::Command2_Click()
{
    // Directly connected slots run to their end here, while the dialog is still open.
    emit newWindowRequested();
    close();
}
