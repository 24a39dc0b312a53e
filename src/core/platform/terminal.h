#pragma once

#include <memory>

namespace zunedi {

/// While it lives, what is typed on the terminal (a console on Windows) is
/// not shown: for reading a password from stdin. Nothing changes when stdin
/// is not a terminal (a pipe, a file).
class EcoDesligado
{
public:
    EcoDesligado();
    ~EcoDesligado();
    EcoDesligado(const EcoDesligado &) = delete;
    EcoDesligado &operator=(const EcoDesligado &) = delete;

    /// Whether stdin is a terminal.
    bool terminal() const { return m_antes != nullptr; }

private:
    struct Modo; // the terminal's settings before
    std::unique_ptr<Modo> m_antes;
};

} // namespace zunedi
