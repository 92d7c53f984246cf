#pragma once

#include "FindSession.h"

#include <QDialog>

#include <functional>

class FindTarget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The modeless find and replace dialog. Every button acts on the text box
// of whichever document window is active when it is clicked, through the
// dialog's FindSession; the caption of cmdFind shows the session's mode.
class frmFind : public QDialog
{
    Q_OBJECT
public:
    using TargetProvider = std::function<FindTarget *()>;
    using MessagePresenter = std::function<void(const QString &text)>;

    // activeTarget gives the active document's box, or null without one.
    frmFind(TargetProvider activeTarget, QWidget *owner);

    // Messages go to a message box captioned with the application title;
    // tests catch them here instead.
    void setMessagePresenter(MessagePresenter presenter) { m_present = std::move(presenter); }

    bool isExpanded() const { return m_expanded; }

public slots:
    void cmdFind_Click();
    void cmdReplace_Click();
    void cmdReplaceAll_Click();
    void cmdCancel_Click();

private:
    void createControls();
    void Form_Load();
    void setCompactLayout();
    void setExpandedLayout();
    void setReplaceButtonsEnabled(bool enabled);
    int options() const;
    QString findText() const;
    QString replaceText() const;
    // Shows what a click did: its messages, the buttons, the mode.
    void present(const FindSession::Step &step);
    static QString captionOf(FindSession::Mode mode);
    void showMessage(const QString &text);

    TargetProvider m_activeTarget;
    MessagePresenter m_present;
    FindSession m_session;
    bool m_expanded = false;

    QLabel *m_lblFind = nullptr;
    QComboBox *m_cboFind = nullptr;
    QLabel *m_lblReplace = nullptr;
    QComboBox *m_cboReplace = nullptr;
    QPushButton *m_cmdFind = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPushButton *m_cmdReplace = nullptr;
    QPushButton *m_cmdReplaceAll = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QCheckBox *m_chkWholeWord = nullptr;
    QCheckBox *m_chkMatchCase = nullptr;
};
