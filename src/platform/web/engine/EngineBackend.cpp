/*
 * Hands out each EngineView as a plain WebView, free of engine types.
 */
#include "EngineBackend.h"

#include "EngineView.h"

WebView *EngineBackend::createView(QWidget *parent, const WebView::Events &events)
{
    return new EngineView(parent, events);
}
