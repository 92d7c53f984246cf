/*
 * Builds the find and replace dialog in code and turns its button clicks into steps of m_session.
 * A click asks m_activeTarget for the text box anew, hands it to the session with the typed texts
 * and option bits, and passes the resulting step to present, which updates messages, buttons and
 * caption. The dialog starts compact and unfolds its replace row on the first click of cmdReplace.
 * The controls must exist before Form_Load runs, since it hides, fills and moves them.
 */
#include "frmFind.h"

#include "AppFolder.h"
#include "FindTarget.h"
#include "Skin.h"
#include "Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

// The first three are captions of cmdFind, picked by captionOf from the session's mode; kContinue
// is also the one it starts with.
const QString kContinue = QStringLiteral("&Suchen");
const QString kFindNext = QStringLiteral("&Find Next");
const QString kRestart = QStringLiteral("&Find");
// cmdReplace carries kExpand while a click only unfolds the dialog, and kReplace once a click
// replaces.
const QString kExpand = QStringLiteral("&Ersetzen...");
const QString kReplace = QStringLiteral("&Ersetzen");

// Sizes and positions are in twips and go through Twips before they reach a widget.
const int kClientWidth = 6240;
const int kClientHeight = 2220;
const int kButtonLeft = 4680;
const int kButtonWidth = 1395;
const int kButtonHeight = 375;
// The compact place reaches from 1575 to 1950 and would cover cmdReplaceAll, which starts at 1620.
// The expanded place ends at 1200 + 375 = 1575, 45 twips above it.
const int kReplaceTopCompact = 1575;
const int kReplaceTopExpanded = 1200;

// Takes its argument by value, so the caller's caption keeps its mnemonic. Every ampersand goes,
// as accessible names should hold only the words.
QString withoutMnemonic(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

} // namespace

frmFind::frmFind(TargetProvider activeTarget, QWidget *owner)
    // A dialog of its owner, kept off task bars, with a close button only.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      m_activeTarget(std::move(activeTarget))
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    setAccessibleName(windowTitle());
    // The user can switch documents while the dialog is open, so no handler may keep a target from
    // one click to the next.
    setModal(false);
    // Abbrechen unloads it; the next Ctrl+F makes it afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips::toPixelsX(kClientWidth), Twips::toPixelsY(kClientHeight));
    createControls();
    Form_Load();
}

void frmFind::createControls()
{
    // The label sits 45 twips below the given top, so a label and its combo box can be created
    // with the same value.
    auto label = [this](const char *name, const QString &text, int top) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAccessibleName(text);
        l->setGeometry(Twips::toPixels(120, top + 45, 1215, 255));
        return l;
    };
    auto combo = [this](const char *name, const QString &accessibleName, int top, QLabel *buddy) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        // Pressing Enter in the box must not add the typed text to its list.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setAccessibleName(accessibleName);
        c->lineEdit()->setAccessibleName(accessibleName);
        c->setGeometry(Twips::toPixels(1380, top, 3180, 315));
        buddy->setBuddy(c);
        return c;
    };
    auto button = [this](const char *name, const QString &caption, int top) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(withoutMnemonic(caption));
        b->setGeometry(Twips::toPixels(kButtonLeft, top, kButtonWidth, kButtonHeight));
        return b;
    };

    m_lblFind = label("lblFind", QStringLiteral("Suchen"), 120);
    m_cboFind = combo("cboFind", QStringLiteral("Suchen"), 120, m_lblFind);
    m_lblReplace = label("lblReplace", QStringLiteral("Ersetzen durch"), 540);
    m_cboReplace = combo("cboReplace", QStringLiteral("Ersetzen durch"), 540, m_lblReplace);

    // The labels get the room their text needs in the dialog's font; the
    // boxes keep their right edge and start after the wider label.
    const int labelRoom = std::max(m_lblFind->sizeHint().width(), m_lblReplace->sizeHint().width());
    // At 15 twips a pixel the label spans 8 to 88 and the box 92 to 303, so gap is 3. If the wider
    // text needs 100 pixels, the label ends at 107, and the box starts at 111 with width 303 - 107
    // - 3 = 193, still ending at 303.
    if (labelRoom > m_lblFind->width()) {
        const int gap = m_cboFind->x() - m_lblFind->geometry().right() - 1;
        for (auto [label, box] : {std::pair{m_lblFind, m_cboFind}, std::pair{m_lblReplace, m_cboReplace}}) {
            label->resize(labelRoom, label->height());
            const int right = box->geometry().right();
            box->setGeometry(label->geometry().right() + 1 + gap, box->y(), right - label->geometry().right() - gap,
                             box->height());
        }
    }

    m_cmdFind = button("cmdFind", kContinue, 120);
    // Enter in the dialog triggers the search.
    m_cmdFind->setDefault(true);
    m_cmdCancel = button("cmdCancel", QStringLiteral("Abbrechen"), 540);
    m_cmdReplace = button("cmdReplace", kExpand, kReplaceTopCompact);
    m_cmdReplaceAll = button("cmdReplaceAll", QStringLiteral("Alle ersetzen"), 1620);

    m_frame1 = new QGroupBox(QStringLiteral("Search Options"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setAccessibleName(m_frame1->title());
    m_frame1->setGeometry(Twips::toPixels(120, 1020, 4440, 1020));
    m_chkWholeWord = new QCheckBox(QStringLiteral("Ganzes Wort finden"), m_frame1);
    m_chkWholeWord->setObjectName(QStringLiteral("chkWholeWord"));
    m_chkWholeWord->setAccessibleName(m_chkWholeWord->text());
    m_chkWholeWord->setGeometry(Twips::toPixels(180, 300, 4080, 255));
    m_chkMatchCase = new QCheckBox(QStringLiteral("Gro?Kleinschreibung beachten"), m_frame1);
    m_chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    m_chkMatchCase->setAccessibleName(m_chkMatchCase->text());
    m_chkMatchCase->setGeometry(Twips::toPixels(180, 630, 4080, 255));

    connect(m_cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    connect(m_cmdReplace, &QPushButton::clicked, this, &frmFind::cmdReplace_Click);
    connect(m_cmdReplaceAll, &QPushButton::clicked, this, &frmFind::cmdReplaceAll_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmFind::cmdCancel_Click);
}

void frmFind::Form_Load()
{
    setCompactLayout();
    // The provider itself may be empty, and calling an empty std::function throws, so it is tested
    // before its result is.
    if (FindTarget *target = m_activeTarget ? m_activeTarget() : nullptr) {
        const QString selection = target->selText();
        m_cboFind->addItem(selection);
        m_cboFind->setCurrentText(selection);
    }
    Skin skin;
    if (skin.LoadSkin(AppFolder::file(QStringLiteral("\\winaqua2.skn"))))
        skin.ApplySkin(this);
    // Puts the dialog's middle on the owner's. With the owner's centre at (600, 400) and a dialog
    // of 416 by 148 pixels, the corner goes to (600 - 207, 400 - 73) = (393, 327). Without an
    // owner the position is left to the system.
    if (QWidget *owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        move(area.center() - rect().center());
    }
}

void frmFind::setCompactLayout()
{
    m_expanded = false;
    m_lblReplace->hide();
    m_cboReplace->hide();
    m_cmdReplaceAll->hide();
    m_cmdReplace->move(m_cmdReplace->x(), Twips::toPixelsY(kReplaceTopCompact));
}

// Nothing folds the dialog up again: the expanded layout stays until the dialog is closed.
void frmFind::setExpandedLayout()
{
    m_expanded = true;
    m_lblReplace->show();
    m_cboReplace->show();
    m_cmdReplaceAll->show();
    m_cmdReplace->move(m_cmdReplace->x(), Twips::toPixelsY(kReplaceTopExpanded));
    m_cmdReplace->setText(kReplace);
    m_cmdReplace->setAccessibleName(withoutMnemonic(kReplace));
}

void frmFind::setReplaceButtonsEnabled(bool enabled)
{
    m_cmdReplace->setEnabled(enabled);
    m_cmdReplaceAll->setEnabled(enabled);
}

// Each flag is added at most once; with neither box ticked the result is 0.
int frmFind::options() const
{
    int bits = 0;
    if (m_chkWholeWord->isChecked())
        bits += FindTarget::WholeWord;
    if (m_chkMatchCase->isChecked())
        bits += FindTarget::MatchCase;
    return bits;
}

QString frmFind::findText() const
{
    return m_cboFind->currentText();
}

QString frmFind::replaceText() const
{
    return m_cboReplace->currentText();
}

// Unlike the replace handlers, this one passes an empty search text on to the session. Without an
// active box the click changes nothing.
void frmFind::cmdFind_Click()
{
    if (FindTarget *target = m_activeTarget ? m_activeTarget() : nullptr)
        present(m_session.find(*target, findText(), options()));
}

void frmFind::cmdReplace_Click()
{
    // The first click only shows the replace row, so nothing is replaced before the user has seen
    // the replacement text.
    if (!m_expanded) {
        setExpandedLayout();
        return;
    }
    if (findText().isEmpty())
        return;
    if (FindTarget *target = m_activeTarget ? m_activeTarget() : nullptr)
        present(m_session.replace(*target, findText(), replaceText(), options()));
}

void frmFind::cmdReplaceAll_Click()
{
    if (findText().isEmpty())
        return;
    if (FindTarget *target = m_activeTarget ? m_activeTarget() : nullptr)
        present(m_session.replaceAll(*target, findText(), replaceText(), options()));
}

void frmFind::present(const FindSession::Step &step)
{
    // The message box blocks until it is dismissed, so the buttons and the caption change only
    // after the last message.
    for (const QString &message : step.messages)
        showMessage(message);
    // A step without a value leaves both replace buttons as they are.
    if (step.replaceEnabled)
        setReplaceButtonsEnabled(*step.replaceEnabled);
    const QString caption = captionOf(m_session.mode());
    m_cmdFind->setText(caption);
    m_cmdFind->setAccessibleName(withoutMnemonic(caption));
}

QString frmFind::captionOf(FindSession::Mode mode)
{
    switch (mode) {
    case FindSession::Mode::FindNext:
        return kFindNext;
    case FindSession::Mode::Restart:
        return kRestart;
    // Leaves the switch for the shared return below, which thus also covers a mode not listed
    // here.
    case FindSession::Mode::Continue:
        break;
    }
    return kContinue;
}

// Because of WA_DeleteOnClose this also destroys the dialog, and with it the session and the typed
// texts. Pointers to it must not be used afterwards.
void frmFind::cmdCancel_Click()
{
    close();
}

void frmFind::showMessage(const QString &text)
{
    // A presenter gets the text unchanged, with its "\r\n" breaks; only the message box below gets
    // plain "\n".
    if (m_present) {
        m_present(text);
        return;
    }
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox::information(this, QStringLiteral("Vorlesa"), shown);
}
