/*
 * Tests sharedStandardIcon, which hands out one QIcon per style and glyph. Repeated calls give the
 * same cacheKey, different glyphs give different keys, and the shared icon renders the same pixels
 * as the style's own standardIcon at several sizes while being a separate icon. A style built at
 * the address of a destroyed one must not receive the earlier style's icon.
 */
#include "tests/support/TestRegistry.h"
#include "widgets/StandardIcons.h"

#include <QApplication>
#include <QCommonStyle>
#include <QTest>

#include <new>

class TestStandardIcons : public QObject {
    Q_OBJECT
private slots:
    // Buttons asking for the same glyph share one icon that looks like the style's own.
    void sharedAndAlike_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("arrow up") << int(QStyle::SP_ArrowUp);
        QTest::newRow("arrow down") << int(QStyle::SP_ArrowDown);
        QTest::newRow("apply") << int(QStyle::SP_DialogApplyButton);
    }
    void sharedAndAlike()
    {
        QFETCH(int, which);
        const auto glyph = QStyle::StandardPixmap(which);
        QStyle* style = QApplication::style();
        const QIcon first = sharedStandardIcon(style, glyph);
        QVERIFY(!first.isNull());
        // An equal cacheKey shows that the second call returns the same icon, not a new one.
        QCOMPARE(sharedStandardIcon(style, glyph).cacheKey(), first.cacheKey());
        const QIcon own = style->standardIcon(glyph);
        // The shared icon is not the one the style returns itself, yet must look the same.
        QVERIFY(own.cacheKey() != first.cacheKey());
        for (int side : {16, 17, 22, 32}) {
            const QImage shared = first.pixmap(side).toImage();
            QVERIFY(!shared.isNull());
            QCOMPARE(shared, own.pixmap(side).toImage());
        }
    }
    void glyphsStayApart()
    {
        QStyle* style = QApplication::style();
        QVERIFY(sharedStandardIcon(style, QStyle::SP_ArrowUp).cacheKey()
                != sharedStandardIcon(style, QStyle::SP_ArrowDown).cacheKey());
    }
    // A style made where a destroyed one stood gets icons of its own, not the old style's.
    void destroyedStyleForgotten()
    {
        // Placement new into one buffer gives the second style exactly the address of the first.
        alignas(QCommonStyle) unsigned char place[sizeof(QCommonStyle)];
        auto* before = new (place) QCommonStyle;
        const qint64 old = sharedStandardIcon(before, QStyle::SP_ArrowUp).cacheKey();
        QCOMPARE(sharedStandardIcon(before, QStyle::SP_ArrowUp).cacheKey(), old);
        // Destroying the style has to drop its stored icons before another style takes the same
        // address.
        before->~QCommonStyle();
        auto* after = new (place) QCommonStyle;
        QVERIFY(sharedStandardIcon(after, QStyle::SP_ArrowUp).cacheKey() != old);
        after->~QCommonStyle();
    }
};

TINTARO_REGISTER_TEST(TestStandardIcons);

#include "test_standardicons.moc"
