/*
 * Shows each dialog on a real X display and reads back the properties that a window manager would
 * use to choose its buttons. The reading goes over a second xcb connection, so it sees what has
 * reached the X server and not what Qt holds in memory. One data-driven test covers the three
 * dialogs; the rows differ in whether closing must be offered.
 */
#include "AboutBox.h"
#include "frmFind.h"
#include "openmsg.h"

#include <QGuiApplication>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

// The Motif hints a window manager reads for a window's buttons.
constexpr quint32 HintsFunctions = 1u << 0;
// The two Hints bits tell which of the later fields count; a field whose bit is clear has no
// meaning.
constexpr quint32 HintsDecorations = 1u << 1;
// With an All bit set, the other bits name what is left out instead of what is offered, so the
// test wants it clear.
constexpr quint32 FunctionAll = 1u << 0;
constexpr quint32 FunctionMinimize = 1u << 3;
constexpr quint32 FunctionMaximize = 1u << 4;
constexpr quint32 FunctionClose = 1u << 5;
constexpr quint32 DecorAll = 1u << 0;
constexpr quint32 DecorMinimize = 1u << 5;
constexpr quint32 DecorMaximize = 1u << 6;

// A window's properties as the window manager reads them, on a connection
// of its own.
class XWindowProperties
{
public:
    // xcb_connect() returns an object even when it fails, so ok() must be asked before anything is
    // read.
    XWindowProperties() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XWindowProperties() { xcb_disconnect(m_connection); }
    bool ok() const { return !xcb_connection_has_error(m_connection); }

    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    // Reads at most 64 words of 32 bits. The length is given in bytes, so 20 bytes make 5 values.
    // A property that is absent or of another format gives an empty list.
    QList<quint32> values(xcb_window_t window, const char *name) const
    {
        QList<quint32> out;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                out << data[i];
        }
        free(reply);
        return out;
    }

private:
    xcb_connection_t *m_connection;
};

} // namespace

// The about box and the second-start dialog ask for a dialog without
// minimise and maximise buttons: the window type, the transient owner that
// keeps them off task bars, the Motif hints and a fixed size.
class TestDialogDecorations : public QObject
{
    Q_OBJECT
private slots:
    void dialogsAskForNoMinimiseOrMaximise_data();
    void dialogsAskForNoMinimiseOrMaximise();
};

void TestDialogDecorations::dialogsAskForNoMinimiseOrMaximise_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("closable");
    QTest::newRow("about box, no title-bar buttons") << "AboutBox" << false;
    QTest::newRow("second-start dialog, closable") << "openmsg" << true;
    QTest::newRow("find dialog, closable") << "frmFind" << true;
}

void TestDialogDecorations::dialogsAskForNoMinimiseOrMaximise()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    QFETCH(QString, dialog);
    QFETCH(bool, closable);
    QWidget owner;   // outlives the dialog it owns
    std::unique_ptr<QDialog> box;
    if (dialog == QLatin1String("AboutBox")) {
        box = std::make_unique<AboutBox>();
    } else if (dialog == QLatin1String("frmFind")) {
        owner.show();
        box = std::make_unique<frmFind>([]() -> FindTarget * { return nullptr; }, &owner);
    } else
        box = std::make_unique<openmsg>();
    // The unique_ptr owns the dialog; deleting itself on close would free it twice.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->show();
    // Once exposed, the window is mapped and its properties can be read from the other connection.
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));

    XWindowProperties x;
    QVERIFY(x.ok());
    const auto window = xcb_window_t(box->winId());
    const QList<quint32> types = x.values(window, "_NET_WM_WINDOW_TYPE");
    QVERIFY(!types.isEmpty());
    QCOMPARE(types.first(), x.atom("_NET_WM_WINDOW_TYPE_DIALOG"));
    // Only the find dialog was given an owner; the other two must carry the property without one.
    QVERIFY2(!x.values(window, "WM_TRANSIENT_FOR").isEmpty(), "a dialog of its program, kept off task bars");

    const QList<quint32> motif = x.values(window, "_MOTIF_WM_HINTS");
    QVERIFY(motif.size() >= 3);
    const quint32 flags = motif[0], functions = motif[1], decorations = motif[2];
    QVERIFY2(flags & HintsFunctions, "the functions are not given");
    // For example, 0x20 (close alone) passes for a closable dialog, while 0x28 fails because it
    // adds minimise.
    QVERIFY(!(functions & (FunctionAll | FunctionMinimize | FunctionMaximize)));
    QCOMPARE(bool(functions & FunctionClose), closable);
    if (flags & HintsDecorations)
        QVERIFY(!(decorations & (DecorAll | DecorMinimize | DecorMaximize)));

    // A window of fixed size: nothing to maximise it to.
    const QList<quint32> normal = x.values(window, "WM_NORMAL_HINTS");
    // Word 0 holds the flags, words 5 and 6 the minimum width and height, words 7 and 8 the
    // maximum. Index 8 is read below, hence nine words; equal pairs mean that the size cannot
    // change.
    QVERIFY(normal.size() >= 9);
    constexpr quint32 MinSize = 1u << 4, MaxSize = 1u << 5;
    QVERIFY((normal[0] & MinSize) && (normal[0] & MaxSize));
    QCOMPARE(normal[5], normal[7]);
    QCOMPARE(normal[6], normal[8]);
}

QTEST_MAIN(TestDialogDecorations)
#include "tst_dialog_decorations.moc"
