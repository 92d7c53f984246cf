#include "DeferredIconStyle.h"

#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

#include <memory>

class TestDeferredIconStyle : public QObject
{
    Q_OBJECT

private slots:
    // A deferred icon is, once drawn, the icon the wrapped style gives; also
    // for a widget that is gone by then, and for copies of the icon.
    void deferredIconsAreTheStylesOwn_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("withPlainOption");
        QTest::newRow("tool bar extension") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false;
        QTest::newRow("tool bar extension, plain option") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true;
        QTest::newRow("title bar menu") << int(QStyle::SP_TitleBarMenuButton) << false;
        QTest::newRow("dialog yes") << int(QStyle::SP_DialogYesButton) << false;
    }

    void deferredIconsAreTheStylesOwn()
    {
        QFETCH(int, which);
        QFETCH(bool, withPlainOption);
        const auto pixmap = QStyle::StandardPixmap(which);
        DeferredIconStyle style(QStringLiteral("Fusion"));
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));

        auto widget = std::make_unique<QPushButton>();
        QStyleOption option;
        option.initFrom(widget.get());
        const QIcon deferred = style.standardIcon(pixmap, withPlainOption ? &option : nullptr, widget.get());
        const QIcon copy = deferred;
        widget.reset();

        const QIcon expected = plain->standardIcon(pixmap, withPlainOption ? &option : nullptr);
        QVERIFY(!expected.isNull());
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.availableSizes(), expected.availableSizes());
        QCOMPARE(deferred.pixmap(16).toImage(), expected.pixmap(16).toImage());
        QCOMPARE(copy.pixmap(32).toImage(), expected.pixmap(32).toImage());
    }

    // An option of a derived kind cannot be kept whole: that icon is read
    // at once, and is still the style's own.
    void derivedOptionIsAnsweredAtOnce()
    {
        DeferredIconStyle style(QStringLiteral("Fusion"));
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
        QStyleOptionButton option;
        const QIcon icon = style.standardIcon(QStyle::SP_DialogOkButton, &option);
        QCOMPARE(icon.pixmap(16).toImage(), plain->standardIcon(QStyle::SP_DialogOkButton, &option).pixmap(16).toImage());
    }
};

QTEST_MAIN(TestDeferredIconStyle)
#include "tst_deferred_icon_style.moc"
