#pragma once

namespace zunedi::gui {

/// Screen layouts are given in twips; 15 twips make one pixel.
inline constexpr int TwipsPorPixel = 15;
/// Twips to pixels, to the nearest pixel.
constexpr int Pixeis(int twips)
{
    return (twips + TwipsPorPixel / 2) / TwipsPorPixel;
}
constexpr int Twips(int pixeis)
{
    return pixeis * TwipsPorPixel;
}

} // namespace zunedi::gui
