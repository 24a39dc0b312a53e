#pragma once

#include <QDateTime>

namespace zunedi {

/// The current date and time for file names, stamps and "today" filters.
/// When `ZUNEDI_NOW` holds "yyyy-MM-ddTHH:mm:ss" that instant is used, so
/// scripted runs and tests give the same files every time.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    /// The time once the clock has passed the second of `instante`: waits for
    /// the next second. A fixed clock is moved on by that second instead, so
    /// scripted runs and tests stay repeatable.
    static QDateTime aposSegundo(const QDateTime &instante);
    /// Fixes the clock for the rest of the process (tests); an invalid value
    /// returns to the environment or the system clock.
    static void setFixed(const QDateTime &instant);
};

/// Called once at program start: on Linux, with no TZ set, the C library
/// looks at /etc/localtime again on every local-time conversion (one per date
/// read from the database); naming that same file in TZ makes it read once.
/// The zone is unchanged.
void preparaHoraLocal();

} // namespace zunedi
