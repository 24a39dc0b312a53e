#pragma once

#include <QByteArray>

namespace zunedi::xlsdetail {

// The compound file (OLE2) around a workbook stream of `used` bytes: the
// header sector before it, the zeros that fill its last sector (and bring a
// small stream up to the mini-stream cut-off, so that it need not go in the
// mini stream), and the FAT, DIFAT and directory sectors after it. The
// stream itself is never held here: a streaming writer copies it from its
// temporary file between head and padding.
struct Envelope {
    QByteArray head;
    qsizetype padding = 0;
    QByteArray tail;
};

Envelope compoundFile(qsizetype used);

} // namespace zunedi::xlsdetail
