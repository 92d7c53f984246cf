#pragma once

#include <QString>
#include <functional>

class QWidget;

// The file part of the main window's shared common dialog dlgCommonDialog:
// its FileName keeps its value between uses, Filter is written as
// "description|pattern|..." and Flags as the common dialog's bits (2 asks
// before overwriting, 4 hides the read-only box). A cancel leaves FileName
// "".
class CommonDialog
{
public:
    static constexpr int OverwritePrompt = 2;
    static constexpr int HideReadOnly = 4;

    enum class Kind { Open, Save };
    // Shows the dialog; answers the chosen name, "" for a cancel. Tests put
    // their own in place of the file dialog.
    using Presenter = std::function<QString(Kind kind, const CommonDialog &dialog)>;

    explicit CommonDialog(QWidget *parent = nullptr);

    QString FileName;
    QString Filter;
    int Flags = 0;

    void ShowOpen() { show(Kind::Open); }
    void ShowSave() { show(Kind::Save); }

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

    // The filter as a file dialog takes it: "description (patterns);;...".
    static QString qtFilter(const QString &filter);

private:
    void show(Kind kind);
    QString showFileDialog(Kind kind) const;

    QWidget *m_parent = nullptr;
    Presenter m_presenter;
};
