#pragma once

#include "WebEngineBackend.h"

#include <QObject>

// The plugin's root object: makes QtWebEngine page views.
class EngineBackend : public QObject, public WebEngineBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebEngineBackend_iid)
    Q_INTERFACES(WebEngineBackend)
public:
    WebView *createView(QWidget *parent, const WebView::Events &events) override;
};
