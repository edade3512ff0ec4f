#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace shellgolden {

// A reference file of tests/data/shell, as stations already in service write it; a file that cannot
// be read fails the test.
inline QByteArray Golden(const char* name) {
    QFile f(QStringLiteral(ZOLT_TEST_DATA "/shell/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

}  // namespace shellgolden
