// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgDesktopEntry.h"
#include "QtPrinters.h"
#include "platform/xdg/XdgKeyFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesk::platform;

namespace {

// A refusal records a non-fatal failure and returns a default entry. The later expectations then
// fail visibly instead of std::get throwing.
XdgDesktopEntry parsed(const QByteArray& text, const XdgLocale& locale = {})
{
    auto result = XdgDesktopEntry::parse(text, locale);
    if (const auto* error = std::get_if<QString>(&result))
        ADD_FAILURE() << "refused: " << error->toStdString();
    return std::holds_alternative<XdgDesktopEntry>(result) ? std::get<XdgDesktopEntry>(result) : XdgDesktopEntry{};
}

// Returns the parser's reason, or "(accepted)", so successful parses can be compared against
// reasons in tables.
QString refusal(const QByteArray& text)
{
    const auto result = XdgDesktopEntry::parse(text, {});
    const auto* error = std::get_if<QString>(&result);
    return error ? *error : QStringLiteral("(accepted)");
}

// Starts with a comment line, gives localised names with country and modifier variants, and ends
// with an action group. The action's Name and Exec must not leak into the main entry.
const QByteArray editor = "# An editor\n"
                          "[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Text Editor\n"
                          "Name[de]=Texteditor\n"
                          "Name[de_DE]=Texteditor (Deutschland)\n"
                          "Name[de@euro]=Texteditor (Euro)\n"
                          "Name[sr@latin]=Uređivač teksta\n"
                          "Icon=org.example.Editor\n"
                          "Exec=editor --new-window %U\n"
                          "TryExec=editor\n"
                          "StartupWMClass=Editor\n"
                          "Terminal=false\n"
                          "NoDisplay=false\n"
                          "OnlyShowIn=GNOME;XFCE;\n"
                          "NotShowIn=KDE\n"
                          "MimeType=text/plain;x-scheme-handler/http;\n"
                          "\n"
                          "[Desktop Action new-window]\n"
                          "Name=New Window\n"
                          "Exec=editor --other\n";

} // namespace

TEST(XdgDesktopEntryTest, ReadsTheFieldsOfTheDesktopEntryGroupOnly)
{
    const XdgDesktopEntry entry = parsed(editor);
    EXPECT_TRUE(entry.isApplication());
    // The name and Exec come from the Desktop Entry group, not from the New Window action that
    // follows it.
    EXPECT_EQ(entry.name, "Text Editor");
    EXPECT_EQ(entry.icon, "org.example.Editor");
    EXPECT_EQ(entry.exec, "editor --new-window %U");
    EXPECT_EQ(entry.tryExec, "editor");
    EXPECT_EQ(entry.startupWMClass, "Editor");
    EXPECT_EQ(entry.onlyShowIn, (QStringList{"GNOME", "XFCE"}));
    EXPECT_EQ(entry.notShowIn, (QStringList{"KDE"}));
    EXPECT_EQ(entry.mimeTypes, (QStringList{"text/plain", "x-scheme-handler/http"}));
    EXPECT_FALSE(entry.terminal);
    EXPECT_FALSE(entry.noDisplay);
    EXPECT_FALSE(entry.hidden);
}

// Keys are tried in the order of keySuffixes: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER,
// lang. For de_AT.UTF-8@euro that is de_AT@euro, de_AT, de@euro, and de@euro is the first key
// present. sr_RS tries sr_RS and sr, neither of which exists, so the unlocalised name is used. C
// and the empty locale have no suffixes.
TEST(XdgDesktopEntryTest, TakesTheNameOfTheBestMatchingLocale)
{
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"de_DE.UTF-8@euro", "Texteditor (Deutschland)"}, // lang_COUNTRY before lang@MODIFIER
        {"de_AT.UTF-8@euro", "Texteditor (Euro)"},
        {"de_AT.UTF-8", "Texteditor"},
        {"de_DE", "Texteditor (Deutschland)"},
        {"de", "Texteditor"},
        {"sr_RS@latin", "Uređivač teksta"},
        {"sr_RS", "Text Editor"},
        {"fr_FR.UTF-8", "Text Editor"},
        {"C.UTF-8", "Text Editor"},
        {"", "Text Editor"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(parsed(editor, XdgLocale::parse(test.locale)).name, test.name) << test.locale;
}

TEST(XdgDesktopEntryTest, ParsesLocalesIntoTheirParts)
{
    // The encoding part after the dot is dropped when the locale is parsed.
    EXPECT_EQ(XdgLocale::parse("de_DE.UTF-8@euro"), (XdgLocale{"de", "DE", "euro"}));
    EXPECT_EQ(XdgLocale::parse("de_DE.UTF-8@euro").keySuffixes(),
              (QStringList{"de_DE@euro", "de_DE", "de@euro", "de"}));
    EXPECT_EQ(XdgLocale::parse("pt_BR").keySuffixes(), (QStringList{"pt_BR", "pt"}));
    EXPECT_EQ(XdgLocale::parse("POSIX").keySuffixes(), QStringList());
}

// The encoding in the key's locale is ignored as well, so Name[de_DE.ISO-8859-1] matches de_DE.
TEST(XdgDesktopEntryTest, LocalisedKeysWithAnEncodingMatchWithoutIt)
{
    const XdgDesktopEntry entry = parsed("[Desktop Entry]\nType=Application\nName=Files\n"
                                         "Name[de_DE.ISO-8859-1]=Dateien\nExec=files\n",
                                         XdgLocale::parse("de_DE.UTF-8"));
    EXPECT_EQ(entry.name, "Dateien");
}

TEST(XdgDesktopEntryTest, UndoesStringEscapesAndKeepsOthersForTheCommandLine)
{
    const XdgDesktopEntry entry = parsed("[Desktop Entry]\nType=Application\nName=A\\sB\\tC\\nD\\rE\\\\F\\x\n"
                                         "Exec=\"/opt/my app/run\" \"\\\\$HOME\" \\\\\\\\\nMimeType=a\\;b;c\\\\;d\n");
    EXPECT_EQ(entry.name, "A B\tC\nD\rE\\F\\x");
    EXPECT_EQ(entry.exec, "\"/opt/my app/run\" \"\\$HOME\" \\\\");
    EXPECT_EQ(entry.mimeTypes, (QStringList{"a;b", "c\\", "d"}));
}

// A single trailing semicolon adds no empty item, but an empty item between two semicolons is
// kept. An empty string gives an empty list.
TEST(XdgDesktopEntryTest, SplitsListsOnUnescapedSemicolons)
{
    const struct {
        const char* written;
        QStringList items;
    } cases[] = {
        {"", {}},
        {"GNOME", {"GNOME"}},
        {"GNOME;", {"GNOME"}},
        {"GNOME;KDE", {"GNOME", "KDE"}},
        {"a\\;b;c", {"a;b", "c"}},
        {"a\\sb;;c;", {"a b", "", "c"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(XdgKeyFile::splitList(test.written), test.items) << test.written;
}

// A duplicate key does not overwrite the earlier value.
TEST(XdgDesktopEntryTest, OfAKeyWrittenTwiceTheFirstCounts)
{
    const XdgDesktopEntry entry = parsed("[Desktop Entry]\nType=Application\nName=First\nExec=first\n"
                                         "Name=Second\nExec=second\n");
    EXPECT_EQ(entry.name, "First");
    EXPECT_EQ(entry.exec, "first");
}

// Only lowercase "true" counts as true, so True and 1 are false. Spaces around the equals sign and
// around the value are trimmed, and CRLF line ends are accepted.
TEST(XdgDesktopEntryTest, ReadsBooleansStrictlyAndIgnoresSpaceAroundTheEqualsSign)
{
    const XdgDesktopEntry entry = parsed("[Desktop Entry]\r\nType = Application\r\nName= Tool \r\nExec=tool\r\n"
                                         "NoDisplay=True\r\nTerminal =true\r\nHidden=1\r\n");
    EXPECT_EQ(entry.type, "Application");
    EXPECT_EQ(entry.name, "Tool");
    EXPECT_FALSE(entry.noDisplay);
    EXPECT_TRUE(entry.terminal);
    EXPECT_FALSE(entry.hidden);
}

// Line numbers in reasons count from 1. Refusals cover structural faults, a space in a key or an
// empty key, a repeated group, bytes that are not UTF-8 or include NUL, and a missing Type, Name
// or application Exec.
TEST(XdgDesktopEntryTest, RefusesMalformedFilesWithAReason)
{
    const struct {
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"", "the first group is not \"Desktop Entry\""},
        {"[Desktop Action x]\nName=X\n[Desktop Entry]\nType=Application\nName=A\nExec=a\n",
         "the first group is not \"Desktop Entry\""},
        {"Name=A\n[Desktop Entry]\n", "line 1: an entry before the first group"},
        {"[Desktop Entry]\nType=Application\nName=A\nExec=a\njust words\n",
         "line 5: neither a group header nor an entry"},
        {"[Desktop Entry\nType=Application\n", "line 1: a malformed group header"},
        {"[Desktop Entry]\nName[de=A\n", "line 2: a malformed key"},
        {"[Desktop Entry]\nNa me=A\n", "line 2: a malformed key"},
        {"[Desktop Entry]\n=A\n", "line 2: a malformed key"},
        {"[Desktop Entry]\nType=Application\n[Desktop Entry]\n", "line 3: the group \"Desktop Entry\" comes twice"},
        {"[Desktop Entry]\nType=Application\nName=\xff\xfe\nExec=a\n", "not UTF-8 text"},
        {QByteArray("[Desktop Entry]\nType=Application\nName=A") + '\0' + "B\nExec=a\n", "contains a NUL character"},
        {"[Desktop Entry]\nName=A\nExec=a\n", "no Type"},
        {"[Desktop Entry]\nType=Application\nExec=a\n", "no Name"},
        {"[Desktop Entry]\nType=Application\nName=A\n", "an application without Exec"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(refusal(test.text), test.reason) << test.text.toStdString();
}

// Hidden=true needs no other keys. DBusActivatable=true stands in for a missing Exec. A Link entry
// is accepted by the parser, even though the catalog later leaves it out.
TEST(XdgDesktopEntryTest, AcceptsAHiddenEntryWithoutOtherKeysAndADBusApplicationWithoutExec)
{
    EXPECT_TRUE(parsed("[Desktop Entry]\nHidden=true\n").hidden);
    EXPECT_TRUE(parsed("[Desktop Entry]\nType=Application\nName=A\nDBusActivatable=true\n").dbusActivatable);
    EXPECT_EQ(parsed("[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n").type, "Link");
}

TEST(XdgDesktopEntryTest, LoadsABoundedRegularFileOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString good = folder.filePath("good.desktop");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(editor);
    file.close();
    const auto loaded = XdgDesktopEntry::load(good, {});
    ASSERT_TRUE(std::holds_alternative<XdgDesktopEntry>(loaded));
    EXPECT_EQ(std::get<XdgDesktopEntry>(loaded).name, "Text Editor");

    QFile large(folder.filePath("large.desktop"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(editor);
    // The editor text plus maximumFileBytes more bytes is bound to exceed the limit, so load
    // refuses it.
    large.write(QByteArray(XdgDesktopEntry::maximumFileBytes, '#'));
    large.close();
    EXPECT_TRUE(std::holds_alternative<QString>(XdgDesktopEntry::load(large.fileName(), {})));
    // A folder, a device such as /dev/zero and a missing file are all refused with a reason rather
    // than being read.
    EXPECT_TRUE(std::holds_alternative<QString>(XdgDesktopEntry::load(folder.path(), {})));
    EXPECT_TRUE(std::holds_alternative<QString>(XdgDesktopEntry::load("/dev/zero", {})));
    EXPECT_TRUE(std::holds_alternative<QString>(XdgDesktopEntry::load(folder.filePath("missing.desktop"), {})));
}
