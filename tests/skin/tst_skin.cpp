#include "Skin.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A window class a skin can name, as the document window is named.
class SkinnedPanel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace

class TestSkin : public QObject
{
    Q_OBJECT

private slots:
    void loading_data();
    void loading();
    void classFaceReachesEveryWindowOfTheClass();
    void installedSkinGivesTheDocumentControlsTheirFace();

private:
    QString writeSkin(const QByteArray &text)
    {
        const QString path = m_dir.filePath(QStringLiteral("test.skn"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(text);
        return path;
    }

    QTemporaryDir m_dir;
};

// Which colours a file gives, and that a file without a usable entry is
// no skin at all, leaving the window as the desktop paints it.
void TestSkin::loading_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("window");        // expected Window colour, empty: the desktop's
    QTest::addColumn<QString>("disabledText");  // expected disabled ButtonText, empty: the desktop's

    QTest::newRow("colours") << QByteArray("[Palette]\nWindow = #e8edf3\nDisabled/ButtonText = #8a97a6\n")
                             << true << "#e8edf3" << "#8a97a6";
    QTest::newRow("unknown role and bad colour skipped")
        << QByteArray("[Palette]\nWindoww = #111111\nWindow = nocolour\nButton = #222222\n")
        << true << "" << "";
    QTest::newRow("unknown group skipped") << QByteArray("[Palette]\nSometimes/Window = #111111\n")
                                           << false << "" << "";
    QTest::newRow("empty file") << QByteArray() << false << "" << "";
    QTest::newRow("a face only") << QByteArray("[QLabel]\nFontPointSize = 8\n") << true << "" << "";
}

void TestSkin::loading()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, loaded);
    QFETCH(QString, window);
    QFETCH(QString, disabledText);

    QWidget plain;
    const QPalette desktop = plain.palette();
    QWidget skinned;
    auto *child = new QPushButton(QStringLiteral("OK"), &skinned);
    Skin skin;
    QCOMPARE(skin.LoadSkin(writeSkin(text)), loaded);
    QCOMPARE(skin.ApplySkin(&skinned), loaded);
    const QColor expectedWindow = window.isEmpty() ? desktop.color(QPalette::Window) : QColor(window);
    const QColor expectedDisabled = disabledText.isEmpty()
        ? desktop.color(QPalette::Disabled, QPalette::ButtonText) : QColor(disabledText);
    // The child has the colours through its window.
    for (const QWidget *w : {static_cast<const QWidget *>(&skinned), static_cast<const QWidget *>(child)}) {
        QCOMPARE(w->palette().color(QPalette::Active, QPalette::Window), expectedWindow);
        QCOMPARE(w->palette().color(QPalette::Disabled, QPalette::ButtonText), expectedDisabled);
    }
    // Roles the file leaves out follow the desktop.
    QCOMPARE(skinned.palette().color(QPalette::Base), desktop.color(QPalette::Base));
}

void TestSkin::classFaceReachesEveryWindowOfTheClass()
{
    Skin skin;
    QVERIFY(skin.LoadSkin(writeSkin("[SkinnedPanel]\nFontFamilies = DejaVu Sans Condensed, sans-serif\n"
                                    "FontPointSize = 8\n")));
    QWidget main;
    auto *outside = new QLabel(QStringLiteral("Status"), &main);
    auto *before = new SkinnedPanel(&main);
    auto *inBefore = new QPushButton(QStringLiteral("Lesen"), before);
    QVERIFY(skin.ApplySkin(&main));
    // Made after the skin was applied to the window around it, a panel
    // wears the face as soon as it is skinned itself.
    auto *after = new SkinnedPanel(&main);
    QVERIFY(skin.ApplySkin(after));
    auto *inAfter = new QPushButton(QStringLiteral("Lesen"), after);

    for (const QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(inBefore),
                             static_cast<QWidget *>(after), static_cast<QWidget *>(inAfter)}) {
        QCOMPARE(w->font().pointSizeF(), 8.0);
        QCOMPARE(w->font().families().value(0), QStringLiteral("DejaVu Sans Condensed"));
    }
    QCOMPARE(outside->font(), QApplication::font(outside));
    QCOMPARE(main.font(), QApplication::font(&main));
}

// The file installed with the program: what the document window relies on.
void TestSkin::installedSkinGivesTheDocumentControlsTheirFace()
{
    const QString path = qEnvironmentVariable("VORLESA_APP_DIR") + QStringLiteral("/winaqua2.skn");
    QFile installed(path);
    QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(path));
    Skin skin;
    QVERIFY(skin.LoadSkin(writeSkin(installed.readAll().replace("[frmDocument]", "[SkinnedPanel]"))));
    SkinnedPanel panel;
    auto *button = new QPushButton(&panel);
    QVERIFY(skin.ApplySkin(&panel));
    QCOMPARE(button->font().pointSizeF(), 8.0);
    QCOMPARE(panel.palette().color(QPalette::Window), QColor(QStringLiteral("#e8edf3")));
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
