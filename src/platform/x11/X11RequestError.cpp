// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11RequestError.h"

#include <array>
#include <string_view>

namespace vesk::platform {

namespace {

// The core protocol's errors by code (1 to 17).
constexpr std::array<std::string_view, 18> errorNames{"Success",     "BadRequest", "BadValue",
                                                      "BadWindow",   "BadPixmap",  "BadAtom",
                                                      "BadCursor",   "BadFont",    "BadMatch",
                                                      "BadDrawable", "BadAccess",  "BadAlloc",
                                                      "BadColor",    "BadGC",      "BadIDChoice",
                                                      "BadName",     "BadLength",  "BadImplementation"};

// The core protocol's requests by major code (1 to 127).
constexpr std::array<std::string_view, 128> requestNames{"",
                                                         "CreateWindow",
                                                         "ChangeWindowAttributes",
                                                         "GetWindowAttributes",
                                                         "DestroyWindow",
                                                         "DestroySubwindows",
                                                         "ChangeSaveSet",
                                                         "ReparentWindow",
                                                         "MapWindow",
                                                         "MapSubwindows",
                                                         "UnmapWindow",
                                                         "UnmapSubwindows",
                                                         "ConfigureWindow",
                                                         "CirculateWindow",
                                                         "GetGeometry",
                                                         "QueryTree",
                                                         "InternAtom",
                                                         "GetAtomName",
                                                         "ChangeProperty",
                                                         "DeleteProperty",
                                                         "GetProperty",
                                                         "ListProperties",
                                                         "SetSelectionOwner",
                                                         "GetSelectionOwner",
                                                         "ConvertSelection",
                                                         "SendEvent",
                                                         "GrabPointer",
                                                         "UngrabPointer",
                                                         "GrabButton",
                                                         "UngrabButton",
                                                         "ChangeActivePointerGrab",
                                                         "GrabKeyboard",
                                                         "UngrabKeyboard",
                                                         "GrabKey",
                                                         "UngrabKey",
                                                         "AllowEvents",
                                                         "GrabServer",
                                                         "UngrabServer",
                                                         "QueryPointer",
                                                         "GetMotionEvents",
                                                         "TranslateCoordinates",
                                                         "WarpPointer",
                                                         "SetInputFocus",
                                                         "GetInputFocus",
                                                         "QueryKeymap",
                                                         "OpenFont",
                                                         "CloseFont",
                                                         "QueryFont",
                                                         "QueryTextExtents",
                                                         "ListFonts",
                                                         "ListFontsWithInfo",
                                                         "SetFontPath",
                                                         "GetFontPath",
                                                         "CreatePixmap",
                                                         "FreePixmap",
                                                         "CreateGC",
                                                         "ChangeGC",
                                                         "CopyGC",
                                                         "SetDashes",
                                                         "SetClipRectangles",
                                                         "FreeGC",
                                                         "ClearArea",
                                                         "CopyArea",
                                                         "CopyPlane",
                                                         "PolyPoint",
                                                         "PolyLine",
                                                         "PolySegment",
                                                         "PolyRectangle",
                                                         "PolyArc",
                                                         "FillPoly",
                                                         "PolyFillRectangle",
                                                         "PolyFillArc",
                                                         "PutImage",
                                                         "GetImage",
                                                         "PolyText8",
                                                         "PolyText16",
                                                         "ImageText8",
                                                         "ImageText16",
                                                         "CreateColormap",
                                                         "FreeColormap",
                                                         "CopyColormapAndFree",
                                                         "InstallColormap",
                                                         "UninstallColormap",
                                                         "ListInstalledColormaps",
                                                         "AllocColor",
                                                         "AllocNamedColor",
                                                         "AllocColorCells",
                                                         "AllocColorPlanes",
                                                         "FreeColors",
                                                         "StoreColors",
                                                         "StoreNamedColor",
                                                         "QueryColors",
                                                         "LookupColor",
                                                         "CreateCursor",
                                                         "CreateGlyphCursor",
                                                         "FreeCursor",
                                                         "RecolorCursor",
                                                         "QueryBestSize",
                                                         "QueryExtension",
                                                         "ListExtensions",
                                                         "ChangeKeyboardMapping",
                                                         "GetKeyboardMapping",
                                                         "ChangeKeyboardControl",
                                                         "GetKeyboardControl",
                                                         "Bell",
                                                         "ChangePointerControl",
                                                         "GetPointerControl",
                                                         "SetScreenSaver",
                                                         "GetScreenSaver",
                                                         "ChangeHosts",
                                                         "ListHosts",
                                                         "SetAccessControl",
                                                         "SetCloseDownMode",
                                                         "KillClient",
                                                         "RotateProperties",
                                                         "ForceScreenSaver",
                                                         "SetPointerMapping",
                                                         "GetPointerMapping",
                                                         "SetModifierMapping",
                                                         "GetModifierMapping",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "NoOperation"};

QString text(std::string_view name)
{
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace

QString X11RequestError::errorName(std::uint8_t code)
{
    if (code > 0 && code < errorNames.size())
        return text(errorNames[code]);
    return QStringLiteral("an extension's error");
}

QString X11RequestError::requestName(std::uint8_t majorCode, std::uint16_t minorCode)
{
    if (majorCode < requestNames.size() && !requestNames[majorCode].empty())
        return text(requestNames[majorCode]);
    return QStringLiteral("an extension's request %1.%2").arg(majorCode).arg(minorCode);
}

QString X11RequestError::describe(const xcb_generic_error_t& error)
{
    return QStringLiteral("%1 (%2) in %3 (%4), resource 0x%5, sequence %6")
        .arg(errorName(error.error_code))
        .arg(error.error_code)
        .arg(requestName(error.major_code, error.minor_code))
        .arg(error.major_code)
        .arg(error.resource_id, 0, 16)
        .arg(error.sequence);
}

} // namespace vesk::platform
