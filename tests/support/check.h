// QVERIFY for helpers that answer bool. A QVERIFY inside a void helper only leaves the helper,
// and the test goes on as if nothing failed; a helper that checks with CHECK reports the failure
// where it happened and returns false, which the caller's QVERIFY turns into the test's end.
#pragma once

#include <QTest>

#define CHECK(statement)                                                                                     \
    do {                                                                                                     \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__)) return false; \
    } while (false)

// QTRY_VERIFY_WITH_TIMEOUT's counterpart for such helpers.
#define CHECK_SOON(statement, timeoutMs)                                                                     \
    do {                                                                                                     \
        if (!QTest::qWaitFor([&]() -> bool { return static_cast<bool>(statement); }, timeoutMs))             \
            CHECK(statement);                                                                                \
    } while (false)
