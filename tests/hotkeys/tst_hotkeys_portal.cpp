/*
 * Checks how GlobalHotKeys uses the desktop portal's global shortcuts on a private D-Bus session
 * bus. FakePortal answers the calls on the thread of a PortalThread, while the test registers hot
 * keys on the main thread and sends Activated signals through the fake. A WindowProcedureChain
 * collects the resulting WM_HOTKEY messages, whose wParam is the hot-key id. The case without a
 * portal comes first, while the service name is not yet on the bus.
 */
#include "PrivateSessionBus.h"
#include "GlobalHotKeys.h"
#include "WindowProcedureChain.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <unistd.h>

#include <vector>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// A map nested in a received D-Bus message arrives as a still marshalled QDBusArgument, on which
// toMap() would give an empty map, so it has to be demarshalled first.
QVariantMap toMap(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// The desktop portal's GlobalShortcuts as far as a client sees it: session
// and bind requests answered through Request objects, Activated signals,
// Session.Close.
class FakePortal : public QDBusVirtualObject
{
public:
    explicit FakePortal(QDBusConnection connection)
        : m_connection(connection)
    {
    }

    QString introspect(const QString &) const override { return {}; }

    // Runs on the portal's thread. Returning false makes Qt D-Bus answer the caller with an error,
    // so an unknown member fails at once.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        QMutexLocker lock(&m_mutex);
        const QList<QVariant> args = message.arguments();
        // The unique bus name becomes a path element: ":1.42" loses its colon and turns into
        // "1_42", as dots are not allowed in object paths.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        if (message.member() == QLatin1String("Get")) {
            m_connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
        } else if (message.member() == QLatin1String("CreateSession")) {
            const QVariantMap options = toMap(args.value(0));
            session = QStringLiteral("%1/session/%2/%3").arg(kPath, sender,
                                                              options.value(QStringLiteral("session_handle_token")).toString());
            answer(message, sender, options, {{QStringLiteral("session_handle"), session}});
        } else if (message.member() == QLatin1String("BindShortcuts")) {
            // Counts calls, not shortcuts, so the test can tell one bind with five entries from
            // five binds with one.
            ++bindCalls;
            const QDBusArgument list = args.value(1).value<QDBusArgument>();
            // The list is an array of (id, options) structures; each begin needs its matching end,
            // and the fields must be read in this order.
            list.beginArray();
            while (!list.atEnd()) {
                QString id;
                QVariantMap options;
                list.beginStructure();
                list >> id >> options;
                list.endStructure();
                bound.insert(id, options.value(QStringLiteral("preferred_trigger")).toString());
            }
            list.endArray();
            answer(message, sender, toMap(args.value(3)), {});
        } else if (message.member() == QLatin1String("Close") && message.path() == session) {
            closed = true;
            m_connection.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }

    void activate(const QString &sessionPath, const QString &shortcutId)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(sessionPath)) << shortcutId << qulonglong(0) << QVariantMap();
        m_connection.send(signal);
    }

    // Written on the portal's thread, read by the test.
    QString sessionPath() const { QMutexLocker lock(&m_mutex); return session; }
    QMap<QString, QString> boundShortcuts() const { QMutexLocker lock(&m_mutex); return bound; }
    int bindCount() const { QMutexLocker lock(&m_mutex); return bindCalls; }
    bool isClosed() const { QMutexLocker lock(&m_mutex); return closed; }

private:
    // Held for the whole of handleMessage. QMutex is not recursive, so handleMessage and answer
    // must use the fields directly; calling a getter such as sessionPath() there would deadlock.
    mutable QMutex m_mutex;
    QString session;
    QMap<QString, QString> bound;
    int bindCalls = 0;
    bool closed = false;

    // Gives the portal's two-step answer: the method reply names a Request object, then a Response
    // signal from that object carries the results. With sender 1_42 and handle_token t the object
    // is /org/freedesktop/portal/desktop/request/1_42/t, a path the client can work out before it
    // calls.
    void answer(const QDBusMessage &call, const QString &sender, const QVariantMap &options, const QVariantMap &results)
    {
        const QString request = QStringLiteral("%1/request/%2/%3").arg(kPath, sender,
                                                                        options.value(QStringLiteral("handle_token")).toString());
        m_connection.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << uint(0) << results;
        m_connection.send(response);
    }

    QDBusConnection m_connection;
};

// The portal runs on a thread of its own, as it would in its own process:
// the client's blocking calls must find it answering.
class PortalThread : public QThread
{
public:
    // Points to a local of run(): valid once ready has been acquired and until the event loop is
    // told to quit.
    FakePortal *portal = nullptr;
    QSemaphore ready;

    // Also covers a failed QVERIFY, which returns from the test early: a QThread must not be
    // destroyed while it still runs.
    ~PortalThread() override
    {
        quit();
        wait();
    }

    void run() override
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        FakePortal fake(bus);
        // SubPath is needed for Close, which is addressed to the session object below kPath and
        // not to kPath itself. The object is registered before the service name, so whoever sees
        // the name gets answers.
        bus.registerVirtualObject(kPath, &fake, QDBusConnection::SubPath);
        bus.registerService(kService);
        portal = &fake;
        ready.release();
        exec();
        bus.unregisterService(kService);
        bus.unregisterObject(kPath, QDBusConnection::UnregisterTree);
        portal = nullptr;
    }
};

} // namespace

class TestHotKeysPortal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        qputenv("WAYLAND_DISPLAY", "wayland-test");
    }

    void waylandWithoutThePortalGetsNoKeys()
    {
        WindowProcedureChain chain(nullptr);
        GlobalHotKeys keys(chain);
        QCOMPARE(keys.backendName(), QStringLiteral("none"));
        QVERIFY(!keys.RegisterHotKey(0, Qt::ControlModifier, Qt::Key_F5));
    }

    void portalShortcutsArriveAsHotKeyMessages()
    {
        PortalThread thread;
        thread.start();
        thread.ready.acquire();
        FakePortal &portal = *thread.portal;

        QList<quintptr> hotKeys;
        WindowProcedureChain chain(nullptr);
        chain.SetWindowProc([&](QWidget *, quint32 message, quintptr wParam, qintptr) -> qintptr {
            if (message == WindowMessages::WM_HOTKEY)
                hotKeys << wParam;
            return 0;
        });
        {
            // The block destroys keys while the portal is still running, so that there is someone
            // to receive the session's Close call.
            GlobalHotKeys keys(chain);
            QCOMPARE(keys.backendName(), QStringLiteral("portal"));
            for (int id = 0; id < 5; ++id)
                QVERIFY(keys.RegisterHotKey(id, Qt::ControlModifier, Qt::Key(Qt::Key_F5 + id)));

            const QMap<QString, QString> expected{{QStringLiteral("vorlesa-hotkey-0"), QStringLiteral("CTRL+F5")},
                                                  {QStringLiteral("vorlesa-hotkey-1"), QStringLiteral("CTRL+F6")},
                                                  {QStringLiteral("vorlesa-hotkey-2"), QStringLiteral("CTRL+F7")},
                                                  {QStringLiteral("vorlesa-hotkey-3"), QStringLiteral("CTRL+F8")},
                                                  {QStringLiteral("vorlesa-hotkey-4"), QStringLiteral("CTRL+F9")}};
            QTRY_COMPARE(portal.boundShortcuts(), expected);
            QCOMPARE(portal.bindCount(), 1);

            portal.activate(portal.sessionPath(), QStringLiteral("vorlesa-hotkey-1"));
            QTRY_COMPARE(hotKeys, QList<quintptr>{1});
            portal.activate(QStringLiteral("/org/freedesktop/portal/desktop/session/other/x"),
                            QStringLiteral("vorlesa-hotkey-0"));
            QVERIFY(keys.UnregisterHotKey(2));
            // Signals from one connection arrive in order, so if the unregistered id 2 got through
            // it would stand before the 0: the list would be 1, 2, 0 and never match.
            portal.activate(portal.sessionPath(), QStringLiteral("vorlesa-hotkey-2"));
            portal.activate(portal.sessionPath(), QStringLiteral("vorlesa-hotkey-0"));
            QTRY_COMPARE(hotKeys, (QList<quintptr>{1, 0}));
            QVERIFY(!portal.isClosed());
        }
        QTRY_VERIFY(portal.isClosed()); // shutdown closes the session
        thread.quit();
        thread.wait();
    }
};

// The portal needs a session bus; the test brings its own.
int main(int argc, char **argv)
{
    // Has to come before the application and the first sessionBus() call, because Qt opens that
    // connection once and keeps it.
    if (!runOnPrivateSessionBus(argc, argv))
        return 1;
    QGuiApplication app(argc, argv);
    TestHotKeysPortal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeys_portal.moc"
