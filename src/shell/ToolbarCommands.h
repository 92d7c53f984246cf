#pragma once

#include <QObject>

#include <functional>

class MainActions;
class DocumentInFront;

// The main toolbar's buttons: each runs its menu entry's command, found by
// the button's key; the Web button shows the document's saved file in the
// document window's web view.
class ToolbarCommands : public QObject
{
    Q_OBJECT
public:
    using MessagePresenter = std::function<void(const QString &text)>;

    ToolbarCommands(DocumentInFront &window, MainActions &actions, QObject *parent = nullptr);

    void connectActions(MainActions &actions);

    // Messages go to a message box with the program's title; tests catch
    // them here instead.
    void setMessagePresenter(MessagePresenter presenter) { m_present = std::move(presenter); }

public slots:
    // A button's click by its key; exact, case-sensitive keys only.
    void tbToolBar_ButtonClick(const QString &key);
    void Web_Click();

private:
    void showMessage(const QString &text);

    DocumentInFront &m_window;
    MainActions &m_actions;
    MessagePresenter m_present;
};
