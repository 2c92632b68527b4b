#pragma once
// The one mapping from the design's symbol names ("sun.max.fill", "checklist") to the
// ligature names of the Material Icons font, with a fallback for names it lacks.
#include <QString>
#include <QStringList>

namespace ts::design {

inline constexpr const char* kFallbackSymbol = "help_outline";
// The family the icons are drawn with.
inline constexpr const char* kSymbolFontFamily = "Material Icons";
inline constexpr const char* kSymbolFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// The ligature that draws a design symbol. A name the table lacks is tried without its
// ".fill" parts, then without its last part, then gives kFallbackSymbol.
QString materialIconName(QStringView symbol);
// Whether the symbol resolves to an icon of the table (not the fallback).
bool hasMaterialIcon(QStringView symbol);
// The design names the table lists.
QStringList symbolNames();

// Every ligature the table can give (tests check the font draws each as one glyph).
QStringList materialIconNames();

}  // namespace ts::design
