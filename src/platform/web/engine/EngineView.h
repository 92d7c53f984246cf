#pragma once

#include "WebView.h"

#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <QWebEngineView>

class QWebEngineDownloadRequest;

// The page view over QtWebEngine. Links that ask for a new window open in
// the same view: the document window has only the one.
class EngineView : public QWebEngineView, public WebView
{
    Q_OBJECT
public:
    EngineView(QWidget *parent, const WebView::Events &events);

    QWidget *widget() override { return this; }
    void load(const QUrl &url) override { QWebEngineView::load(url); }
    void setHtml(const QString &html, const QUrl &baseUrl) override { QWebEngineView::setHtml(html, baseUrl); }
    void back() override { QWebEngineView::back(); }
    void forward() override { QWebEngineView::forward(); }
    void stop() override { QWebEngineView::stop(); }
    void reload() override { QWebEngineView::reload(); }
    QUrl url() const override { return QWebEngineView::url(); }
    QString title() const override { return QWebEngineView::title(); }
    QString selectedText() const override { return QWebEngineView::selectedText(); }
    void selectAll() override;
    void viewerSelectedText(const TextReady &ready) override;
    void viewerPageInView(const PageReady &ready) override;
    void toPlainText(const TextReady &ready) override;
    void runJavaScript(const QString &script) override;
    void save(const QString &path, const Finished &done) override;
    void print(QPrinter *printer, const Finished &done) override;

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return this; }

private:
    void tellFocusInPage();
    // Posts {type: question} to the PDF viewer and hands on field of its
    // {type: reply}; nothing (an invalid value) when it does not answer in
    // time or the view shows no PDF.
    void askViewer(const QString &question, const QString &reply, const QString &field,
                   const std::function<void(const QVariant &)> &ready);
    void handleDownload(QWebEngineDownloadRequest *request);

    // How long the engine's events of a focus change take to arrive, with
    // room to spare (they come some 40 ms after the widget's).
    static constexpr int FocusSettleMs = 300;
    QTimer m_focusSettled;
    WebView::Events m_events;
    // The save this view has asked for, until its download arrives.
    QString m_pendingSavePath;
    Finished m_pendingSaveDone;
    Finished m_printDone;
};
