#pragma once

#include <QObject>
#include <QPointer>

class frmDocument;
class frmMain;

// Reports the start-up's progress on standard output for the start-up
// benchmark, which times the shipped program from outside: "READY" once the
// first paint of the first document's text has gone out, "RSS <kB>" once
// the speech engine is up as well; then it closes the main window. Made
// only when VORLESA_REPORT_FIRST_PAINT is set.
class FirstPaintReport : public QObject
{
public:
    static bool wanted();
    FirstPaintReport(frmMain *window, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void waitForEngine();

    QPointer<frmMain> m_window;
    QPointer<frmDocument> m_document;
    bool m_seen = false;
};
