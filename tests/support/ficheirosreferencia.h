#pragma once

// Byte-for-byte comparison with the reference files in tests/data. A missing
// reference is written from the actual output (for review before commit) and
// the test fails saying so; ZUNEDI_UPDATE_REFERENCES=1 rewrites them all.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

namespace zunedi::testes {

inline QByteArray leBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Empty when equal; otherwise what differs and how to regenerate.
inline QString comparaReferencia(const QByteArray &actual, const QString &name)
{
    const QString ref = QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u'/' + name;
    const bool update = qEnvironmentVariableIntValue("ZUNEDI_UPDATE_REFERENCES") == 1;
    if (update || !QFileInfo::exists(ref)) {
        QDir().mkpath(QFileInfo(ref).absolutePath());
        QFile f(ref);
        if (f.open(QIODevice::WriteOnly))
            f.write(actual);
        if (!update)
            return QStringLiteral(
                       "reference %1 was missing and has been written: review it and commit it")
                .arg(ref);
        return {};
    }
    const QByteArray expected = leBytes(ref);
    if (expected == actual)
        return {};
    qsizetype i = 0;
    while (i < expected.size() && i < actual.size() && expected.at(i) == actual.at(i))
        ++i;
    const qsizetype lineStart = expected.lastIndexOf('\n', i) + 1;
    return QStringLiteral(
               "%1 differs at byte %2\n  expected: %3\n  actual:   %4\n"
               "regenerate with: ZUNEDI_UPDATE_REFERENCES=1 ctest -R <test> (then review the diff)")
        .arg(ref)
        .arg(i)
        .arg(QString::fromLatin1(expected.mid(lineStart, 160).toPercentEncoding(" +,/:;=-")),
             QString::fromLatin1(actual.mid(lineStart, 160).toPercentEncoding(" +,/:;=-")));
}

} // namespace zunedi::testes

#define ZUNEDI_COMPARE_REFERENCE(actual, name)                                                     \
    do {                                                                                           \
        const QString zunediDiff = zunedi::testes::comparaReferencia((actual), (name));            \
        QVERIFY2(zunediDiff.isEmpty(), qPrintable(zunediDiff));                                    \
    } while (false)
