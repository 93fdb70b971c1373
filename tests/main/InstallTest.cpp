// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

// VESK_APP_ID, VESK_BUILD_DIR, VESK_CMAKE_COMMAND and VESK_ICON_SIZES are compile definitions; the
// tests read the build's values through them.
const QString kAppId = QStringLiteral(VESK_APP_ID);

// The outcome of one program run, read after it ended or timed out.
struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Merged channels put stderr into output as well, for failure messages and for the validator
    // check that expects no text at all.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun result;
    // waitForFinished returns false on a 60 s timeout or a failed start, and a crash gives
    // CrashExit; either way finished is false and exitCode cannot be relied on.
    result.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// The keys of a desktop entry's main group and their values.
std::map<QString, QString> desktopEntry(const QString& path)
{
    std::map<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMainGroup = false;
    // Keys are kept only inside [Desktop Entry]; any other group header stops collecting. A line
    // whose '=' is missing or first is skipped (equals > 0), translated keys such as "Comment[de]"
    // stay keys of their own, and a repeated key keeps its last value.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (const qsizetype equals = line.indexOf('='); inMainGroup && equals > 0)
            keys[line.left(equals)] = line.mid(equals + 1);
    }
    return keys;
}

// The texts of a metainfo's elements by name and language ("summary", "de";
// "" for the untranslated one); the description's paragraphs count as "p".
std::map<std::pair<QString, QString>, QString> metainfoTexts(const QString& path)
{
    std::map<std::pair<QString, QString>, QString> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    // readNextStartElement also returns false at an end element, not only at the end of the
    // document, so the !atEnd() half keeps the loop going past closing tags.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        // Container elements are stepped into rather than read, since readElementText on them
        // would swallow all their children as one text.
        if (name == "component" || name == "description")
            continue;
        const QString language = xml.attributes().value("xml:lang").toString();
        // IncludeChildElements keeps the text of inline markup, simplified() collapses whitespace,
        // and a later element of the same name and language replaces an earlier one.
        texts[{name, language}] = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }
    return texts;
}

// The build installed into a temporary prefix, as `cmake --install` does
// into /usr, /usr/local or ~/.local.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefix_.isValid());
        // The build's list of what was installed is a user's way to uninstall: it stays as it was.
        QFile manifest(QDir(QStringLiteral(VESK_BUILD_DIR)).filePath("install_manifest.txt"));
        // cmake --install rewrites install_manifest.txt in the build folder with the temporary
        // prefix's paths, so its content is saved first.
        const bool hadManifest = manifest.open(QIODevice::ReadOnly);
        const QByteArray manifestBefore = hadManifest ? manifest.readAll() : QByteArray();
        manifest.close();

        const ToolRun install =
            runTool(QStringLiteral(VESK_CMAKE_COMMAND), {"--install", VESK_BUILD_DIR, "--prefix", prefix_.path()});

        // The manifest is put back, or removed if there was none, before the asserts, so a failed
        // install leaves it as it was too.
        if (!hadManifest)
            manifest.remove();
        else if (manifest.open(QIODevice::WriteOnly | QIODevice::Truncate))
            manifest.write(manifestBefore);
        ASSERT_TRUE(install.finished);
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }

    // For example "bin/vesk" becomes the prefix path followed by "/bin/vesk".
    QString installed(const QString& relativePath) const { return QDir(prefix_.path()).filePath(relativePath); }

    // SetUp runs before each test, so each test installs into its own fresh folder, which is
    // removed with the fixture.
    QTemporaryDir prefix_;
};

TEST_F(InstallTest, ThePrefixHoldsTheProgramItsDesktopEntryMetainfoIconsAndDocuments)
{
    const QStringList expected{
        "bin/vesk",
        "share/applications/" + kAppId + ".desktop",
        "share/metainfo/" + kAppId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
        "share/vesk/demo/session-60s.json",
        "share/doc/vesk/LICENSE",
        "share/doc/vesk/README.md",
        "share/doc/vesk/docs/X11.md",
    };
    for (const QString& path : expected)
        EXPECT_TRUE(QFile::exists(installed(path))) << path.toStdString();
    EXPECT_TRUE(QFileInfo(installed("bin/vesk")).isExecutable());
    // Vesk is free software: the licence is the GNU GPL's text, version 3.
    QFile licence(installed("share/doc/vesk/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QString licenceText = QString::fromUtf8(licence.readAll());
    // Both the title and the version line must appear; on failure the first 200 characters are
    // printed.
    EXPECT_TRUE(licenceText.contains("GNU GENERAL PUBLIC LICENSE") && licenceText.contains("Version 3, 29 June 2007"))
        << licenceText.left(200).toStdString();

    // VESK_ICON_SIZES is comma-separated; each size n needs an n×n PNG, so "48" checks
    // share/icons/hicolor/48x48/apps/<id>.png.
    for (const QString& size : QStringLiteral(VESK_ICON_SIZES).split(',')) {
        const QString path = QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, kAppId);
        const QImage icon(installed(path));
        ASSERT_FALSE(icon.isNull()) << path.toStdString();
        EXPECT_EQ(icon.size(), QSize(size.toInt(), size.toInt())) << path.toStdString();
        // The symbol's tile: opaque in the middle, see-through in the corners.
        EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255) << path.toStdString();
        // The corner pixel at (0, 0) must be fully transparent, the middle one fully opaque.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << path.toStdString();
    }

    // The entry starts the installed program by its name and shows its icon,
    // in English where the user's language is none of the program's, and in
    // each of the program's other four languages.
    const std::map<QString, QString> entry = desktopEntry(installed("share/applications/" + kAppId + ".desktop"));
    // at() throws std::out_of_range for a missing key, which fails the test with an exception.
    EXPECT_EQ(entry.at("Exec"), "vesk");
    EXPECT_EQ(entry.at("Icon"), kAppId);
    EXPECT_EQ(entry.at("Name"), "Vesk");
    EXPECT_EQ(entry.at("GenericName"), "Focus Sessions");
    EXPECT_EQ(entry.at("Comment"), "Work with focus: only the applications you picked stay in sight");
    // count() is checked first so at() does not throw; each translation must differ from the
    // English value, so a copied untranslated text fails.
    for (const QString key : {"GenericName", "Comment", "Keywords"}) {
        ASSERT_TRUE(entry.count(key)) << key.toStdString();
        for (const char* language : {"de", "it", "fr", "es"}) {
            const QString translated = QStringLiteral("%1[%2]").arg(key, language);
            ASSERT_TRUE(entry.count(translated)) << translated.toStdString();
            EXPECT_NE(entry.at(translated), entry.at(key)) << translated.toStdString();
        }
    }
}

// A software centre shows the untranslated texts where the user's language is
// none of the program's: they are English, and each other language of the
// program has its own.
TEST_F(InstallTest, TheMetainfoSpeaksEnglishUntranslatedEachLanguageItsOwnAndNamesTheLicence)
{
    const auto texts = metainfoTexts(installed("share/metainfo/" + kAppId + ".metainfo.xml"));
    // A missing name or language gives an empty string, so the isEmpty check below catches an
    // absent translation.
    const auto text = [&texts](const char* name, const char* language = "") {
        const auto found = texts.find({QString::fromUtf8(name), QString::fromUtf8(language)});
        return found == texts.end() ? QString() : found->second;
    };
    EXPECT_EQ(text("project_license"), "GPL-3.0-or-later");
    EXPECT_EQ(text("summary"), "Focus sessions on the desktop");
    EXPECT_EQ(text("developer_name"), "The Vesk developers");
    EXPECT_TRUE(text("p").startsWith("Vesk helps you stay with one thing")) << text("p").toStdString();
    for (const char* name : {"summary", "developer_name", "p"}) {
        for (const char* language : {"de", "it", "fr", "es"}) {
            EXPECT_FALSE(text(name, language).isEmpty()) << name << "[" << language << "]";
            EXPECT_NE(text(name, language), text(name)) << name << "[" << language << "]";
        }
    }
}

TEST_F(InstallTest, TheDesktopEntryAndTheMetainfoPassTheirValidators)
{
    const QString desktopValidator = QStandardPaths::findExecutable("desktop-file-validate");
    const QString appstream = QStandardPaths::findExecutable("appstreamcli");
    // Both tools are external programs; the test is skipped rather than failed where they are not
    // installed.
    if (desktopValidator.isEmpty() || appstream.isEmpty())
        GTEST_SKIP() << "needs desktop-file-validate and appstreamcli (Debian packages desktop-file-utils, appstream)";

    // Their messages in English, whatever the machine's language.
    QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
    // LANGUAGE would override LC_ALL for translated messages, so it is removed; C.UTF-8 keeps them
    // in English.
    english.remove("LANGUAGE");
    english.insert("LC_ALL", "C.UTF-8");
    const ToolRun entry = runTool(desktopValidator, {installed("share/applications/" + kAppId + ".desktop")}, english);
    ASSERT_TRUE(entry.finished);
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString();
    // The validator prints nothing when all is well, so any text, even a warning with exit code 0,
    // fails.
    EXPECT_EQ(entry.output, QString()) << "no warnings either";

    const ToolRun metainfo =
        runTool(appstream,
                {"validate", "--no-net", "--explain", installed("share/metainfo/" + kAppId + ".metainfo.xml")},
                english);
    ASSERT_TRUE(metainfo.finished);
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.toStdString();
    EXPECT_TRUE(metainfo.output.contains("Validation was successful")) << metainfo.output.toStdString();
    // The whole installed tree, as a software centre reads it: the entry the metainfo launches is there.
    const ToolRun tree = runTool(appstream, {"validate-tree", "--no-net", prefix_.path()}, english);
    ASSERT_TRUE(tree.finished);
    EXPECT_EQ(tree.exitCode, 0) << tree.output.toStdString();
}

TEST_F(InstallTest, TheInstalledProgramRunsTheDemoHeadless)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the display variables and platform override gone, the run cannot reach a desktop
    // session.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    // Data, config, runtime and log folders all point into the temporary home, so the run writes
    // nothing into the user's own.
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", home.path());
    environment.insert("VESK_LOGS_DIR", home.filePath("logs"));
    // Run from elsewhere: nothing may come from the build or source folders.
    const ToolRun demo = runTool(installed("bin/vesk"),
                                 {"--script", installed("share/vesk/demo/session-60s.json"), "--report",
                                  home.filePath("demo/report.json")},
                                 environment);
    ASSERT_TRUE(demo.finished);
    EXPECT_EQ(demo.exitCode, 0) << demo.output.toStdString();
    // The demo's summary line must show the 60 s session ended by its timer.
    EXPECT_TRUE(demo.output.contains("60 s with org.example.TextEditor, ended: timerExpired"))
        << demo.output.toStdString();

    QFile reportFile(home.filePath("demo/report.json"));
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(reportFile.readAll()).object();
    const QJsonArray sessions = report.value("sessions").toArray();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].toObject().value("endReason").toString(), "timerExpired");
    // The report must also hold at least one screenshot entry.
    EXPECT_FALSE(report.value("screenshots").toObject().isEmpty());
}

} // namespace
