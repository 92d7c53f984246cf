#include "frmDockDemo.h"

#include "AppFolder.h"
#include "ApplicationIcon.h"
#include "CommandsByName.h"
#include "Twips.h"
#include "clsDockingHandler.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {

// Looks at the top state after a show: every 200 ms for two seconds.
constexpr int kOnTopChecks = 10;
constexpr int kOnTopCheckInterval = 200;

// Caption, title bar with a control box and minimise button; the border is
// fixed (a fixed size) and there is no maximise button.
constexpr Qt::WindowFlags BarFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                     Qt::WindowCloseButtonHint;

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, int left, int width,
                        int height)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(caption);
    button->setGeometry(Twips::toPixels(left, 0, width, height));
    return button;
}

// A plain widget reads as a filler; the bar is a window of its own, and a
// screen reader says so when it comes up.
QAccessibleInterface *barAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("frmDockDemo") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

} // namespace

frmDockDemo::frmDockDemo(QWidget *mainWindow, ActiveDocument activeDocument, MayHide mayHide, QWidget *parent)
    : QWidget(parent, BarFlags)
    , m_mainWindow(mainWindow)
    , m_activeDocument(std::move(activeDocument))
    , m_mayHide(std::move(mayHide))
{
    static const bool barAccessibleInstalled = [] {
        QAccessible::installFactory(barAccessible);
        return true;
    }();
    Q_UNUSED(barAccessibleInstalled);
    setObjectName(QStringLiteral("frmDockDemo"));
    setWindowTitle(QStringLiteral("Vorlesa"));
    setAccessibleName(QStringLiteral("Vorlesa"));
    setWindowIcon(ApplicationIcon::icon());
    // The main window decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xe0, 0xe0, 0xe0));
    setPalette(grey);
    setAutoFillBackground(true);
    setFixedSize(Twips::toPixelsX(8415), Twips::toPixelsY(330));

    createButtons();
    createSnapDistanceControls();

    // Where the desktop would put a new window of its own accord is not
    // known before it is shown: the middle of the work area stands for it.
    const QRect area = m_windowSystem.workArea(this);
    if (!area.isEmpty())
        move(area.x() + (area.width() - width()) / 2, area.y());

    Form_Load();
}

frmDockDemo::~frmDockDemo() = default;

void frmDockDemo::createButtons()
{
    m_readClipbd = makeButton(this, "ReadClipbdBtn", QStringLiteral("Zwischenablage vorlesen"), 0, 1935, 350);
    m_stop = makeButton(this, "StopBtn", QStringLiteral("Stop"), 2040, 645, 350);
    m_pause = makeButton(this, "PauseBtn", QStringLiteral("Pause"), 2760, 1125, 350);
    m_resume = makeButton(this, "PauseBtn1", QStringLiteral("Wiederholen"), 2760, 1125, 350);
    m_speakToFile = makeButton(this, "SpeaktofileBtn", QStringLiteral("In Datei speichern"), 3960, 1485, 350);
    m_play = makeButton(this, "Play", QStringLiteral("Datei wiedergeben"), 5520, 1485, 350);
    m_command4 = makeButton(this, "Command4", QStringLiteral("Hauptfenster"), 7080, 1215, 375);

    m_stop->setEnabled(false);
    m_pause->setEnabled(false);
    m_resume->hide();

    connect(m_readClipbd, &QPushButton::clicked, this, &frmDockDemo::ReadClipbdBtn_Click);
    connect(m_stop, &QPushButton::clicked, this, &frmDockDemo::StopBtn_Click);
    connect(m_pause, &QPushButton::clicked, this, &frmDockDemo::PauseBtn_Click);
    connect(m_resume, &QPushButton::clicked, this, &frmDockDemo::PauseBtn1_Click);
    connect(m_speakToFile, &QPushButton::clicked, this, &frmDockDemo::SpeaktofileBtn_Click);
    connect(m_play, &QPushButton::clicked, this, &frmDockDemo::Play_Click);
    connect(m_command4, &QPushButton::clicked, this, &frmDockDemo::Command4_Click);
}

// The snap distance in pixels; kept on the bar though never shown.
void frmDockDemo::createSnapDistanceControls()
{
    m_snapScroll = new QScrollBar(Qt::Horizontal, this);
    m_snapScroll->setObjectName(QStringLiteral("hscrollSnapDistance"));
    m_snapScroll->setAccessibleName(tr("Einrastabstand"));
    m_snapScroll->setRange(3, 30);
    m_snapScroll->setPageStep(5);
    m_snapScroll->hide();
    m_snapLabel = new QLabel(this);
    m_snapLabel->setObjectName(QStringLiteral("lblSnapDistance"));
    m_snapLabel->setAccessibleName(tr("Einrastabstand"));
    m_snapLabel->hide();
    // Both the change and the scroll of the bar.
    connect(m_snapScroll, &QScrollBar::valueChanged, this, &frmDockDemo::hscrollSnapDistance_Change);
}

clsDockingHandler *frmDockDemo::DockHandler()
{
    if (!m_dockHandler)
        m_dockHandler = std::make_unique<clsDockingHandler>();
    return m_dockHandler.get();
}

// Load handling; each step is attempted on its own.
void frmDockDemo::Form_Load()
{
    DockHandler()->setParentForm(this);
    m_skin.LoadSkin(AppFolder::file(QStringLiteral("\\winaqua2.skn")));

    const int pixels = int(std::lround(DockHandler()->SnapDistance() / Twips::twipsPerPixelX()));
    if (m_snapScroll->value() != pixels)
        m_snapScroll->setValue(pixels);
    else
        hscrollSnapDistance_Change();

    DockHandler()->setAlwaysOnTop(true);
    if (m_skin.isLoaded())
        m_skin.ApplySkin(this);
    move(frameGeometry().x(), Twips::toPixelsY(10));
}

void frmDockDemo::hscrollSnapDistance_Change()
{
    const int value = m_snapScroll->value();
    DockHandler()->setSnapDistance(int(std::lround(value * Twips::twipsPerPixelX())));
    m_snapLabel->setText(QString::number(value));
}

void frmDockDemo::showReadingState(bool speaking, bool paused)
{
    m_stop->setEnabled(speaking);
    m_pause->setEnabled(speaking);
    m_resume->setVisible(paused);
    m_pause->setVisible(!paused);
}

QRect frmDockDemo::dockingFrame() const
{
    return frameGeometry();
}

QRect frmDockDemo::dockingWorkArea() const
{
    return m_windowSystem.workArea(this);
}

void frmDockDemo::dockingPlace(const QRect &frame, bool onTop)
{
    m_windowSystem.place(this, frame, onTop);
}

QPointF frmDockDemo::pointerInTwips(const QMouseEvent *event) const
{
    const QPointF inside = event->globalPosition() - QPointF(geometry().topLeft());
    return {inside.x() * Twips::twipsPerPixelX(), inside.y() * Twips::twipsPerPixelY()};
}

void frmDockDemo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = pointerInTwips(event);
    DockHandler()->StartDockDrag(float(at.x()), float(at.y()));
}

void frmDockDemo::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF at = pointerInTwips(event);
    DockHandler()->UpdateDockDrag(float(at.x()), float(at.y()));
}

void frmDockDemo::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Hidden, the bar has no task bar entry; with the main window hidden as
    // well, only the tray icon would be left to bring the program back.
    if (m_mayHide && m_mayHide())
        QMetaObject::invokeMethod(this, [this] {
            if (isMinimized() && m_mayHide())
                hide();
        }, Qt::QueuedConnection);
}

void frmDockDemo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_showingAnew = true;
}

bool frmDockDemo::event(QEvent *event)
{
    // Painted, the bar is mapped and in the window manager's hands. A
    // manager that saw it withdrawn a moment ago may have dropped its
    // state while Qt was mapping it anew, so the bar asks once more.
    if (event->type() == QEvent::Paint && m_showingAnew) {
        m_showingAnew = false;
        QMetaObject::invokeMethod(this, [this] {
            m_windowSystem.setAlwaysOnTop(this, DockHandler()->AlwaysOnTop());
            confirmOnTop(kOnTopChecks);
        }, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

// The manager may finish taking the withdrawn bar apart only after it has
// managed it anew, dropping the state once more; on a busy desktop that
// comes late. For a short while after each show the bar looks and asks
// again while the state is missing.
void frmDockDemo::confirmOnTop(int checks)
{
    if (checks <= 0)
        return;
    QTimer::singleShot(kOnTopCheckInterval, this, [this, checks] {
        if (!isVisible() || !DockHandler()->AlwaysOnTop())
            return;
        if (!m_windowSystem.holdsAlwaysOnTop(this))
            m_windowSystem.setAlwaysOnTop(this, true);
        confirmOnTop(checks - 1);
    });
}

void frmDockDemo::closeEvent(QCloseEvent *event)
{
    if (!m_exiting)
        showMainWindow();
    event->accept();
}

void frmDockDemo::unloadForExit()
{
    m_exiting = true;
    close();
}

void frmDockDemo::showMainWindow()
{
    if (!m_mainWindow)
        return;
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    else
        m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void frmDockDemo::sendToDocument(const char *operation)
{
    CommandsByName::invoke(m_activeDocument ? m_activeDocument() : nullptr, operation);
}

void frmDockDemo::ReadClipbdBtn_Click() { sendToDocument("ReadClipbdBtn_Click"); }
void frmDockDemo::StopBtn_Click() { sendToDocument("StopBtn_Click"); }
void frmDockDemo::PauseBtn_Click() { sendToDocument("PauseBtn_Click"); }
void frmDockDemo::PauseBtn1_Click() { sendToDocument("PauseBtn1_Click"); }
void frmDockDemo::SpeaktofileBtn_Click() { sendToDocument("DockSaveToWave_Click"); }
void frmDockDemo::Play_Click() { sendToDocument("Play_Click"); }

void frmDockDemo::Command4_Click()
{
    close();
    showMainWindow();
}
