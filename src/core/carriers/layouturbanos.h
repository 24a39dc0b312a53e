#pragma once

#include "core/platform/layoutregisto.h"

/// The records of the Urbanos fixed-width files: the delivery notes
/// ("…_DN_…": FIL, L01 per document, L02 per line, L03) and the material
/// master ("…_MM_…": FIL, PC1 and PC2 per line, PC9). cl_urbanos writes
/// every field through these descriptions; a preview reads the files with them.
namespace zunedi::carriers::urbanos {

const LayoutRegisto &registoFIL(); ///< first line of both files
const LayoutRegisto &registoL01(); ///< a delivery note
const LayoutRegisto &registoL02(); ///< a line of a delivery note
const LayoutRegisto &registoL03(); ///< last line of the delivery-notes file
const LayoutRegisto &registoPC1(); ///< an article
const LayoutRegisto &registoPC2(); ///< an article's bar code
const LayoutRegisto &registoPC9(); ///< last line of the material file

const LayoutFicheiro &ficheiroDN();
const LayoutFicheiro &ficheiroMM();

} // namespace zunedi::carriers::urbanos
