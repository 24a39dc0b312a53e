#pragma once

#include "core/platform/layoutseparado.h"

#include <QList>
#include <QString>

/// The records of the separated carrier files. Each writer builds its lines
/// through these descriptions, and a preview names the columns with them.
namespace zunedi::carriers::layouts {

/// CTT "Ctt_yyyymmdd_hhMMss.txt": 32 fields, each closed by "+".
const LayoutSeparado &ctt();
/// Tape and CTM ("TAPE_…txt", "CTM_…txt"): 15 fields, each closed by ";".
const LayoutSeparado &tape();
/// CARF and GoExpress ("CARF_…txt", "GOExpress_…txt"): 17 fields between ";".
const LayoutSeparado &carf();
/// Torrestir shipments ("EDI…txt"): 55 blank- or zero-padded fields, each closed by ";".
const LayoutSeparado &torrestirEnvios();
/// Torrestir consignees ("DEST.txt"): 12 blank-padded fields, each closed by ";".
const LayoutSeparado &torrestirDestinatarios();
/// Torres Tir entries ("edi" + branch + postal code + time + ".txt"): 10 fields between ";".
const LayoutSeparado &torresTirEntradas();
/// Torres Tir shipments ("recolha" + postal code + time + ".txt"): 20 fields between ";".
const LayoutSeparado &torresTirSaidas();
/// Urbanos and TAS control file ("Control_…csv"): a title line, then 9 fields between ";".
const LayoutSeparado &controlo();

/// Every description above.
QList<const LayoutSeparado *> todos();

} // namespace zunedi::carriers::layouts
