#include "core/platform/compoundfile.h"

#include "core/platform/xlsdetail.h"

#include <QString>

namespace zunedi::xlsdetail {

namespace {

constexpr quint32 SectorSize = 512;
constexpr quint32 EntriesPerSector = SectorSize / 4;
constexpr quint32 HeaderDifatEntries = 109;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr qsizetype MiniStreamCutoff = 4096;

} // namespace

// Builds the compound-file wrapper around one "Workbook" stream of `used` bytes. The caller writes
// head, then the stream, then `padding` zero bytes, then tail. The stream takes sectors 0 onward.
// Behind it come the FAT sectors, any DIFAT sectors and a single directory sector, and the
// header's sector numbers refer to that layout. Streams shorter than the mini-stream cutoff are
// padded up to it, so no mini FAT or mini stream is ever needed.
Envelope compoundFile(qsizetype used)
{
    // For example, used = 1000 gives streamSize 4096, 8 stream sectors and padding 3096.
    const qsizetype streamSize = std::max<qsizetype>(used, MiniStreamCutoff);
    const auto streamSectors = quint32((streamSize + SectorSize - 1) / SectorSize);
    Envelope env;
    env.padding = qsizetype(streamSectors) * SectorSize - used;

    // Sectors: the stream, the FAT, the DIFAT (only past 109 FAT sectors),
    // then one directory sector. The FAT describes itself too, so its size
    // is found by iterating.
    quint32 fatSectors = 1, difatSectors = 0;
    // For 8 stream sectors: total = 8 + 1 + 0 + 1 = 10, which needs one FAT sector and no DIFAT,
    // so the first pass already matches and the loop ends. The FAT then sits at sector 8 and the
    // directory at sector 9.
    for (;;) {
        const quint32 total = streamSectors + fatSectors + difatSectors + 1;
        const quint32 fat = (total + EntriesPerSector - 1) / EntriesPerSector;
        const quint32 difat =
            fat > HeaderDifatEntries
                ? (fat - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 fatStart = streamSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 directorySector = difatStart + difatSectors;

    Out fat(qsizetype(fatSectors + difatSectors + 1) * SectorSize);
    // Each stream sector points to the next, and the last one ends the chain.
    for (quint32 i = 0; i + 1 < streamSectors; ++i)
        fat.u32(i + 1);
    fat.u32(EndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat.u32(FatSect);
    for (quint32 i = 0; i < difatSectors; ++i)
        fat.u32(DifSect);
    fat.u32(EndOfChain); // directory
    // The rest of the last FAT sector is marked free. Because the FAT size was rounded up from the
    // sector total, all used entries fit before this point.
    while (fat.pos() < qsizetype(fatSectors) * SectorSize)
        fat.u32(FreeSect);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    quint32 listed = std::min(fatSectors, HeaderDifatEntries);
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 k = 0; k < EntriesPerSector - 1; ++k)
            fat.u32(listed < fatSectors ? fatStart + listed++ : FreeSect);
        fat.u32(d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
    }

    // Writes one 128-byte directory entry: the UTF-16 name at 0, its byte length at 64, then type,
    // colour, left, right and child links, with start sector at 116 and size at 120.
    const auto entry = [&fat](const QString &name, quint8 type, quint32 child, quint32 start,
                              quint32 size) {
        const qsizetype at = fat.pos();
        fat.zeros(128);
        fat.patch32(at + 68, NoStream); // no siblings
        fat.patch32(at + 72, NoStream);
        fat.patch32(at + 76, child);
        if (name.isEmpty())
            return; // unused entry
        qToLittleEndian<quint16>(name.constData(), name.size(), fat.ptr(at));
        fat.patch16(at + 64, quint16(name.size() * 2 + 2)); // with the terminating zero
        fat.patch8(at + 66, type);
        fat.patch8(at + 67, 1); // black
        fat.patch32(at + 116, start);
        fat.patch32(at + 120, size);
    };
    // The root's child 1 is the Workbook entry. It has no mini stream, so its start is
    // end-of-chain and its size is 0.
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(streamSize));
    // Two empty entries fill the directory sector up to 4 × 128 = 512 bytes.
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);
    env.tail = fat.finish();

    Out header(SectorSize);
    // The fixed compound-file signature that every such file begins with.
    static constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.take(8), Signature, 8);
    header.zeros(16);   // class id
    header.u16(0x003E); // minor version
    header.u16(0x0003); // version 3: 512-byte sectors
    header.u16(0xFFFE); // little-endian
    header.u16(9);      // sector size 2^9
    header.u16(6);      // mini sector size 2^6
    header.zeros(6);
    header.u32(0); // directory sectors (always 0 in version 3)
    header.u32(fatSectors);
    header.u32(directorySector);
    header.u32(0); // transactions unused
    header.u32(quint32(MiniStreamCutoff));
    header.u32(EndOfChain); // no mini FAT
    header.u32(0);
    // The first DIFAT sector, or end-of-chain when the 109 header slots already hold every FAT
    // sector.
    header.u32(difatSectors ? difatStart : EndOfChain);
    header.u32(difatSectors);
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        header.u32(i < fatSectors ? fatStart + i : FreeSect);
    env.head = header.finish();

    return env;
}

} // namespace zunedi::xlsdetail
