/*
 * Answers the program's notion of "now" from one of three sources, tried in order: a value fixed
 * inside the process, then the ZUNEDI_NOW environment variable, then the system clock cut to whole
 * seconds. aposSegundo builds on now() and setFixed, so both share the one static instant.
 * preparaHoraLocal is separate and only touches the process environment.
 */
#include "core/platform/clock.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include <optional>

namespace zunedi {

namespace {
std::optional<QDateTime> &fixedInstant()
{
    // A function-local static, so the fixed instant is shared by every caller and lives until the
    // process ends.
    static std::optional<QDateTime> instant;
    return instant;
}
} // namespace

QDateTime Clock::now()
{
    if (fixedInstant())
        return *fixedInstant();
    const QString env = qEnvironmentVariable("ZUNEDI_NOW");
    if (!env.isEmpty()) {
        // An unparsable ZUNEDI_NOW is ignored and the system clock is used.
        const QDateTime dt = QDateTime::fromString(env, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (dt.isValid())
            return dt;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Whole seconds: file names and stamps never show more.
    return QDateTime(now.date(),
                     QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

QDateTime Clock::aposSegundo(const QDateTime &instante)
{
    const bool fixo =
        fixedInstant().has_value() || QDateTime::fromString(qEnvironmentVariable("ZUNEDI_NOW"),
                                                            QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                          .isValid();
    if (fixo) {
        // Once fixed here, the in-process value takes priority over ZUNEDI_NOW from then on, so
        // repeated calls keep advancing one second each.
        setFixed(instante.addSecs(1));
        return now();
    }
    for (;;) {
        const QDateTime t = now();
        if (t > instante)
            return t;
        // Sleeps to the next second boundary: at 250 ms it waits 750 ms, and at 0 ms a full 1000;
        // the floor of 1 keeps the wait from ever being zero.
        QThread::msleep(ulong(std::max(1, 1000 - QTime::currentTime().msec())));
    }
}

void Clock::setFixed(const QDateTime &instant)
{
    if (instant.isValid())
        fixedInstant() = instant;
    else
        fixedInstant().reset();
}

void preparaHoraLocal()
{
#ifdef Q_OS_LINUX
    // The leading ":" marks the value as a file to read rather than a zone rule.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

} // namespace zunedi
