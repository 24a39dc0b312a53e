/*
 * Hides what is typed on stdin while an EcoDesligado lives and puts the saved settings back in its
 * destructor, through the console mode on Windows and termios elsewhere. m_antes is created only
 * when stdin is a terminal, and both the destructor and terminal() go by whether it exists.
 */
#include "core/platform/terminal.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>
#include <stdio.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace zunedi {

#ifdef Q_OS_WIN

struct EcoDesligado::Modo {
    DWORD consola = 0;
};

EcoDesligado::EcoDesligado()
{
    const HANDLE entrada = GetStdHandle(STD_INPUT_HANDLE);
    DWORD modo = 0;
    // When stdin is redirected, or is not a console (GetConsoleMode fails), m_antes stays null and
    // the destructor changes nothing.
    if (!_isatty(_fileno(stdin)) || !GetConsoleMode(entrada, &modo))
        return;
    m_antes = std::make_unique<Modo>(Modo{modo});
    // Only the echo bit is cleared; every other console mode flag stays as it was.
    SetConsoleMode(entrada, modo & ~DWORD(ENABLE_ECHO_INPUT));
}

EcoDesligado::~EcoDesligado()
{
    if (m_antes)
        SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), m_antes->consola);
}

#else

struct EcoDesligado::Modo {
    termios terminal{};
};

EcoDesligado::EcoDesligado()
{
    if (!::isatty(STDIN_FILENO))
        return;
    m_antes = std::make_unique<Modo>();
    ::tcgetattr(STDIN_FILENO, &m_antes->terminal);
    termios semEco = m_antes->terminal;
    // Only ECHO is cleared, so input still arrives line by line; TCSAFLUSH also drops anything
    // typed but not yet read.
    semEco.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco);
}

EcoDesligado::~EcoDesligado()
{
    if (m_antes)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_antes->terminal);
}

#endif

} // namespace zunedi
