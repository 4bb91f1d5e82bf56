// The Result shape of the core's fallible operations: the value and the reason stay apart even
// when they have the same type, and reading the wrong side throws instead of reading garbage.
#include "base/Result.h"
#include "tests/support/TestRegistry.h"

#include <QString>
#include <QTest>

#include <cerrno>
#include <optional>
#include <variant>

class TestResult : public QObject {
    Q_OBJECT
private slots:
    void valueAndReasonOfOneTypeStayApart();
    void successWithoutValue();
};

namespace {
// As an operation returns them: the value implicitly, the reason wrapped.
Result<QString, QString> named(bool ok)
{
    if (!ok)
        return Failure{QStringLiteral("kein Name")};
    return QStringLiteral("Name");
}

Result<void, int> sent(int error)
{
    if (error)
        return Failure{error};
    return {};
}
} // namespace

void TestResult::valueAndReasonOfOneTypeStayApart()
{
    const auto good = named(true);
    QVERIFY(good.ok());
    QVERIFY(static_cast<bool>(good));
    QCOMPARE(*good, QStringLiteral("Name"));
    QCOMPARE(good->size(), 4);
    QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, good.error());

    const auto bad = named(false);
    QVERIFY(!bad.ok());
    QVERIFY(!bad);
    QCOMPARE(bad.error(), QStringLiteral("kein Name"));
    QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, *bad);
}

void TestResult::successWithoutValue()
{
    const auto good = sent(0);
    QVERIFY(good.ok());
    QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, good.error());

    const auto refused = sent(EACCES);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error(), EACCES);
}

TINTARO_REGISTER_TEST(TestResult);
#include "test_result.moc"
