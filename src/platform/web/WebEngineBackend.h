#pragma once

#include "WebView.h"

#include <QtPlugin>

class QWidget;

// The entry point of the web engine's plugin: it makes page views.
class WebEngineBackend
{
public:
    virtual ~WebEngineBackend() = default;

    // A new view as a child widget of parent, which owns it. The view
    // reports through events.
    virtual WebView *createView(QWidget *parent, const WebView::Events &events) = 0;
};

#define WebEngineBackend_iid "org.vorlesa.WebEngineBackend/1"
Q_DECLARE_INTERFACE(WebEngineBackend, WebEngineBackend_iid)
